#include "main/idle_screen.h"

#include <cmath>

#include "text/cp866.h"

namespace testoria {

namespace {

constexpr auto prompt = "Нажмите любую клавишу"_cp866;
constexpr int promptColumn = 30;
constexpr int firstPromptRow = 15;
constexpr int reminderRows = 20;
constexpr double firstPromptSeconds = 1, reminderSeconds = 2;

// The chirp of a reminder: eight short tones, high and low in turn.
constexpr double chirpTicks = 0.3;
constexpr double chirpHz[] = {1000, 100, 1000, 100, 2000, 500, 2000, 500};

void showPrompt(Console& c, int row) {
    c.clearScreen();
    c.moveCursor(row, promptColumn);
    c.writeText(prompt);
}

}  // namespace

void idleScreenStart(Station& st) {
    Console& c = st.console;
    st.state.abortFlag = 0;
    // Re-arming from inside the handler lifts the hold on the timer, so
    // the reminders run while this handler waits for the key.
    c.timerOff();
    c.onTimer(idleReminderSeconds, st.handler(idleReminderTick));
    showPrompt(c, firstPromptRow);
    c.delay(firstPromptSeconds);
    c.clearScreen();
    // Wait without taking the key: the title wait reads it.
    while (!c.keyWaiting()) c.idle();
    st.state.abortFlag = 1;
    c.timerOff();
}

void idleReminderTick(Station& st) {
    Console& c = st.console;
    const int row = static_cast<int>(std::floor(reminderRows * c.randomFraction() + 1));
    showPrompt(c, row);
    for (double hz : chirpHz) c.playTone(hz, chirpTicks);
    c.delay(reminderSeconds);
    c.clearScreen();
}

}  // namespace testoria
