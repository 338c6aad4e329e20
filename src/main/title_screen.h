// The title screen a student finds on arrival: both windows, the station's
// name and the keys of a test explained in the work area, and "НАЖМИТЕ
// <ENTER>" in the lower window. Keys typed before it was drawn are dropped.
#pragma once

#include "state/station.h"

namespace testoria {

void showTitleScreen(Station& st);

}  // namespace testoria
