// The supervisor code's budget of wrong tries, kept by the machine rather
// than by the visit: in the working folder, out of the students' reach, one
// for each student's account where the station is installed set-group-ID
// (every student has their own) and one for each terminal otherwise (the
// kiosk's students share one account), so neither the restart for the next
// student nor a new station process starts it afresh.
//
// A few wrong codes cost nothing; past them every wrong code leaves the
// station deaf for a wait that doubles (1 s, 2 s, 4 s, ... at most 60 s). One
// wrong code is forgiven for every 20 minutes without one, and the right
// code forgives them all.
#pragma once

#include <string>

#include "console/clock.h"
#include "state/station.h"

namespace testoria {

inline constexpr int freeWrongCodes = 3;
inline constexpr double forgivenAfterSeconds = 20 * 60;

struct CodeBudget {
    int misses = 0;        // wrong codes not yet forgiven
    double lastMiss = 0;   // when the last one was typed: seconds since 1970 on the station's clock
    double deafUntil = 0;  // keys are ignored until then
};

// Seconds since 1970 (UTC) of a time on the station's clock.
double secondsSince1970(const WallClock& w);

// The wait that the budget asks for after a wrong code at `now`, which it
// counts: 0 while wrong codes are free.
double spendWrongCode(CodeBudget& budget, double now);

// The budget's record in the working folder, and its name there.
std::string codeBudgetName();
CodeBudget readCodeBudget(Station& st);
void writeCodeBudget(Station& st, const CodeBudget& budget);

}  // namespace testoria
