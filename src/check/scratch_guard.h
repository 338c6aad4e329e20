// The checker's scratch folders must not outlive it, even when it is ended by
// Ctrl-C, SIGTERM or SIGHUP: one of them holds a copy of CONFIG.QZ, the
// supervisor's code with it. runRemovingScratch makes a private folder and
// runs `check` with it in a child process, which keeps its scratch folders
// there; the parent, which only waits, passes those signals on, removes that
// folder however the child ended, and then ends as the child did.
#pragma once

#include <filesystem>
#include <functional>

namespace testoria {

int runRemovingScratch(const std::function<int(const std::filesystem::path& scratch)>& check);

}  // namespace testoria
