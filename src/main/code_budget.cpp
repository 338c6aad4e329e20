#include "main/code_budget.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "console/group_access.h"
#include "main/supervisor_code.h"
#include "text/station_error.h"

namespace testoria {

namespace {

// Past this many, every wrong code waits the longest wait anyway.
constexpr int mostMisses = freeWrongCodes + 7;

}  // namespace

double secondsSince1970(const WallClock& w) {
    std::tm t{};
    t.tm_year = w.year - 1900;
    t.tm_mon = w.month - 1;
    t.tm_mday = w.day;
    t.tm_hour = w.hour;
    t.tm_min = w.minute;
    t.tm_sec = w.second;
    return static_cast<double>(::timegm(&t)) - w.utcOffsetMinutes * 60.0 + w.fraction;
}

double spendWrongCode(CodeBudget& budget, double now) {
    if (now > budget.lastMiss) {
        const double forgiven = std::floor((now - budget.lastMiss) / forgivenAfterSeconds);
        budget.misses = static_cast<int>(std::max(0.0, budget.misses - forgiven));
    }
    budget.misses = std::min(budget.misses + 1, mostMisses);
    budget.lastMiss = now;
    const double wait =
        budget.misses <= freeWrongCodes ? 0 : wrongCodeWaitSeconds(budget.misses - freeWrongCodes);
    budget.deafUntil = now + wait;
    return wait;
}

std::string codeBudgetName() {
    // The student's own account, which no student can change; else the
    // terminal the station runs on.
    std::string key = "user-" + std::to_string(::getuid());
    if (!groupAccessActive()) {
        if (const char* tty = ::ttyname(STDIN_FILENO)) {
            key = "tty";
            for (const char* p = tty; *p; ++p)
                key += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ? *p
                                                                                                        : '-';
        }
    }
    return "CODES-" + key + ".QZ";
}

CodeBudget readCodeBudget(Station& st) {
    CodeBudget budget;
    try {
        const std::string text = st.console.workingFolder().readNote(codeBudgetName());
        CodeBudget read;
        if (std::sscanf(text.c_str(), "misses %d last %lf deaf %lf", &read.misses, &read.lastMiss,
                        &read.deafUntil) == 3)
            budget = read;
    } catch (const StationError&) {
        // None yet: nothing spent.
    }
    budget.misses = std::clamp(budget.misses, 0, mostMisses);
    return budget;
}

void writeCodeBudget(Station& st, const CodeBudget& budget) {
    char text[128];
    std::snprintf(text, sizeof text, "misses %d last %.3f deaf %.3f\n", budget.misses, budget.lastMiss,
                  budget.deafUntil);
    try {
        st.console.workingFolder().writeNote(codeBudgetName(), text);
    } catch (const StationError&) {
        // The working folder is the station's own; should it refuse, the
        // wait of this code still holds.
    }
}

}  // namespace testoria
