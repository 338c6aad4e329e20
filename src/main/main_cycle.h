// The main cycle: the program's one long-running flow. Start-up, the title
// screen with its idle screen, the rules screen (and the demonstration on
// Esc), the registration, the test run, the protocol record, the final
// screen that only the supervisor's Esc and code unlock, and the exit prompt:
// Esc ends the program, any other key restarts the station for the next
// student with everything cleared.
#pragma once

#include "state/station.h"

namespace testoria {

// Runs visit after visit until the exit prompt gets Esc; the working file is
// deleted when it returns.
void mainCycle(Station& st);

// The steps of a visit, in the order mainCycle runs them.

// Normal colour, configuration read, the catalog's block list read (a
// broken one stops the station here, before the title screen), ten waiting
// keys dropped, key map built, random generator seeded from the time of day.
void startUp(Station& st);
// The title screen until a key that did not end the idle screen.
void titleScreenAndWait(Station& st);
// The rules screen and its one key; Esc runs the demonstration.
void rulesScreenAndChoice(Station& st);
// Surname, group number and faculty, each asked again while empty (an empty
// faculty asks the group number again first).
void registerStudent(Station& st);
// The final rating with the student's surname (and a warning when the
// protocol record could not be written) until the supervisor's Esc and code.
void finalScreen(Station& st);
// "ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc"; true when the key was Esc.
bool exitPrompt(Station& st);
// Everything cleared for the next student: files closed, events off, the
// whole state emptied, the working file deleted.
void restart(Station& st);

}  // namespace testoria
