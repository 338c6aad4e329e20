// The checker's scratch folders must not outlive it, even when it is ended by
// Ctrl-C, SIGTERM or SIGHUP: one of them holds a copy of CONFIG.QZ, the
// supervisor's code with it. runRemovingScratch runs `check` in a child
// process whose temporary folder (TMPDIR) is a private folder of the
// parent's; the parent, which only waits, passes those signals on, removes
// that folder however the child ended, and then ends as the child did.
#pragma once

#include <functional>

namespace testoria {

int runRemovingScratch(const std::function<int()>& check);

}  // namespace testoria
