// Keystrokes as the console delivers them: one CP866 byte, or NUL followed by
// the PC scan code for an extended key (arrows, function keys, Home, ...).
#pragma once

#include <string>

namespace testoria::keys {

// The first byte of the one-byte keys, for a look at the first of keys read
// several at a time.
inline constexpr char enterCode = '\r';
inline constexpr char escCode = '\x1b';
inline constexpr char backspaceCode = '\b';

// At a start, on the title screen and when an answer entry begins, the
// station reads away up to this many keys typed before, one pollKey each.
inline constexpr int typedAheadKeys = 10;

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
inline const std::string enter(1, enterCode);
inline const std::string esc(1, escCode);
inline const std::string backspace(1, backspaceCode);
inline const std::string tab{"\t"};

inline bool isExtended(const std::string& key) {
    return key.size() == 2 && key[0] == '\0';
}

}  // namespace testoria::keys
