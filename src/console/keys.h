// Keystrokes as the console delivers them: one CP866 byte, or NUL followed by
// the PC scan code for an extended key (arrows, function keys, Home, ...).
#pragma once

#include <string>

namespace testoria::keys {

inline const std::string up{"\0H", 2};
inline const std::string down{"\0P", 2};
inline const std::string left{"\0K", 2};
inline const std::string right{"\0M", 2};
inline const std::string home{"\0G", 2};
inline const std::string end{"\0O", 2};
inline const std::string pageUp{"\0I", 2};
inline const std::string pageDown{"\0Q", 2};
inline const std::string insert{"\0R", 2};
inline const std::string del{"\0S", 2};
inline const std::string f1{"\0;", 2};
inline const std::string enter{"\r"};
inline const std::string esc{"\x1b"};
inline const std::string backspace{"\b"};
inline const std::string tab{"\t"};

inline bool isExtended(const std::string& key) {
    return key.size() == 2 && key[0] == '\0';
}

}  // namespace testoria::keys
