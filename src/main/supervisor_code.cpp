#include "main/supervisor_code.h"

#include <algorithm>
#include <cmath>

#include "console/keys.h"
#include "main/code_budget.h"
#include "main/configuration.h"

namespace testoria {

namespace {

// A key that can be a character of the code: one byte, not a control.
bool codeCharacter(const std::string& key) {
    if (key.size() != 1) return false;
    const auto c = static_cast<unsigned char>(key[0]);
    return c >= 32 && c != 127;
}

// Deaf for `seconds` on the station's clock, ringing for every key.
void waitDeaf(Console& c, double seconds) {
    if (seconds > 0) c.ignoreKeysUntil(c.ticks() + secondsToTicks(seconds), true);
}

}  // namespace

double wrongCodeWaitSeconds(int n) {
    // 2^(n - 1) seconds until the doubling passes the longest wait.
    int doublings = std::clamp(n - 1, 0, 16);
    return std::min(longestWrongCodeWaitSeconds, firstWrongCodeWaitSeconds * std::ldexp(1.0, doublings));
}

bool supervisorCodeTyped(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    CodeBudget budget = readCodeBudget(st);
    // A wait earned before, here or by another station process on this
    // terminal, lasts to its end; a wait longer than the longest is a clock
    // set back.
    const double now = secondsSince1970(c.wallClock());
    if (budget.deafUntil - now >= secondsPerTick) {  // less is the rounding of a wait to ticks
        waitDeaf(c, std::min(budget.deafUntil - now, longestWrongCodeWaitSeconds));
        c.dropWaitingKeys();
        s.keyInput.clear();
        return false;
    }
    s.keyInput.clear();
    while (static_cast<int>(s.keyInput.size()) < supervisorCodeLength) {
        const std::string key = c.waitKeys(1);
        if (!key.empty() && key[0] == keys::escCode) {
            s.keyInput.clear();  // an Esc begins the code again
            continue;
        }
        if (!codeCharacter(key)) {
            s.keyInput = key;  // not a code: a stray key, at no cost
            return false;
        }
        s.keyInput += key;
    }
    if (s.keyInput == s.configuration.supervisorCode) {
        if (budget.misses != 0 || budget.deafUntil != 0) writeCodeBudget(st, CodeBudget{});
        return true;
    }
    ++s.wrongCodeTries;
    const double wait = spendWrongCode(budget, secondsSince1970(c.wallClock()));
    writeCodeBudget(st, budget);
    c.dropWaitingKeys();  // the rest of a paste is no try
    waitDeaf(c, wait);
    return false;
}

}  // namespace testoria
