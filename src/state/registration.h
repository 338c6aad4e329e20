// The student of the visit: surname, group number and faculty as
// registerStudent (main/main_cycle.h) asks them, each typed through keyMap,
// which buildKeyMap (registration/key_map.h) fills at start-up. Read by the
// final screen, the protocol record and the journal's rows.
#pragma once

#include <array>
#include <string>

namespace testoria {

// For each CP866 code a key sends, the character it enters; 0 ignores the key.
using KeyMap = std::array<int, 256>;

struct StudentRegistration {
    std::string surname, groupNumber, faculty;
    KeyMap keyMap{};
};

}  // namespace testoria
