// The guided demonstration offered on the rules screen: a scripted lesson
// that builds a sample question piece by piece with tones, explains the keys
// in the windows and walks a pointer down the answers (38 seconds of
// delays), then lets the student answer it with the real answer entry and
// shows the correct answers. Its rating is not counted anywhere.
#pragma once

#include "state/station.h"

namespace testoria {

// Expects both windows drawn and no event switched on. Returns with the work
// area and the message line blank and the normal colour set.
void runDemonstration(Station& st);

}  // namespace testoria
