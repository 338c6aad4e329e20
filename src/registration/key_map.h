// The keyboard translation table of the registration fields: whatever the
// keyboard mode, Shift or Caps Lock, a key enters the Cyrillic capital
// printed on it in the Russian typewriter layout (ЙЦУКЕН). Digits and the
// blank pass unchanged; every other code maps to 0, which means "ignored".
#pragma once

#include "state/registration.h"

namespace testoria {

// The table for StudentRegistration::keyMap (256 entries, CP866 codes).
KeyMap buildKeyMap();

}  // namespace testoria
