// The rules screen after the title: how a question is rated, from -100% to
// +100%, and the offer of a guided demonstration on Esc. The windows stay;
// the work area, the message line and both hint lines are rewritten.
#pragma once

#include "state/station.h"

namespace testoria {

void showRulesScreen(Station& st);

}  // namespace testoria
