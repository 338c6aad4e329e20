// For scenario tests: the keys of a student's visit on the virtual console,
// written once. Each group of keys waits for the station to ask, a second
// after the keys before it (see VirtualConsole::type).
#pragma once

#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"

namespace testoria::visit {

// Past the title screen (any key) and the rules screen (Enter), then the
// registration as typed on a Latin keyboard: "bdfyjd" is ИВАНОВ, "abp" ФИЗ.
inline void registerStudent(VirtualConsole& console, std::string_view surnameKeys = "bdfyjd",
                            std::string_view group = "101", std::string_view facultyKeys = "abp") {
    console.type("x");
    console.type("\r", 1);
    console.type(std::string(surnameKeys) + "\r", 1);
    console.type(std::string(group) + "\r", 1);
    console.type(std::string(facultyKeys) + "\r", 1);
}

// The block and the topic of the test, after the registration.
inline void chooseTopic(VirtualConsole& console, std::string_view block = "1", std::string_view topic = "1") {
    console.type(std::string(block) + "\r", 1);
    console.type(std::string(topic) + "\r", 1);
}

// The supervisor's unlock: Esc, then the code (the examples' and the
// fixtures' code is K7q), `afterSeconds` after the keys before.
inline void unlockWithCode(VirtualConsole& console, std::string_view code = "K7q", double afterSeconds = 1) {
    console.press(keys::esc, afterSeconds);
    console.type(code);
}

}  // namespace testoria::visit
