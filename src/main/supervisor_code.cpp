#include "main/supervisor_code.h"

#include <algorithm>
#include <cmath>

#include "main/configuration.h"

namespace testoria {

double wrongCodeWaitSeconds(int wrongTries) {
    // 2^(tries - 1) seconds until the doubling passes the longest wait.
    int doublings = std::clamp(wrongTries - 1, 0, 16);
    return std::min(longestWrongCodeWaitSeconds, firstWrongCodeWaitSeconds * std::ldexp(1.0, doublings));
}

bool supervisorCodeTyped(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    c.dropWaitingKeys();
    s.keyInput = c.waitKeys(supervisorCodeLength);
    if (s.keyInput == s.supervisorCode) {
        s.wrongCodeTries = 0;
        return true;
    }
    ++s.wrongCodeTries;
    c.ignoreKeysUntil(c.ticks() + secondsToTicks(wrongCodeWaitSeconds(s.wrongCodeTries)));
    return false;
}

}  // namespace testoria
