/*
 * Runs each visit as a chain of steps that hand data on through st.state: registration fills in
 * the names, the test run follows, and the final screen reads the surname and rating back. Since
 * restart empties that state, startUp has to load the configuration and key map again on every
 * pass. The title wait and the idle screen cooperate through the timer and abortFlag. The final
 * screen and exit prompt drop waiting keys first, so keys left from an earlier step cannot answer
 * them.
 */
#include "main/main_cycle.h"

#include <string>
#include <string_view>

#include "console/keys.h"
#include "content/catalog.h"
#include "content/working_file.h"
#include "demo/demonstration.h"
#include "main/configuration.h"
#include "main/exam.h"
#include "main/idle_screen.h"
#include "main/rules_screen.h"
#include "main/supervisor_code.h"
#include "main/title_screen.h"
#include "registration/field_input.h"
#include "registration/key_map.h"
#include "results/journal.h"
#include "results/protocol.h"
#include "screen/colours.h"
#include "screen/windows.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// The registration line: the prompt at (10, 24) on a blanked line, the
// field from column 39.
constexpr int fieldRow = 10, promptColumn = 24, fieldColumn = 39, promptLineBlanks = 55;

constexpr int finalNameRow = 10, finalNameColumn = 5;
constexpr int finalRatingRow = 11, finalRatingColumn = 20;
constexpr int exitPromptRow = 15, exitPromptColumn = 20;

// Tests the first byte only; the empty check comes first because a poll without a key gives an
// empty string.
bool isEsc(const std::string& key) {
    return !key.empty() && key[0] == keys::escCode;
}

// One registration field: its prompt, then enterField; the text entered.
std::string askField(Station& st, std::string_view prompt) {
    // All fields share row 10, so the 55 blanks (columns 24 to 78) wipe the previous prompt and
    // answer. Writing them moves the cursor, hence the second move before the prompt.
    Console& c = st.console;
    c.moveCursor(fieldRow, promptColumn);
    c.writeText(std::string(promptLineBlanks, ' '));
    c.moveCursor(fieldRow, promptColumn);
    c.writeText(prompt);
    c.moveCursor(fieldRow, fieldColumn);
    c.setCursorVisible(true);
    return enterField(c, st.state.registration.keyMap);
}

}  // namespace

void startUp(Station& st) {
    Console& c = st.console;
    useColour(c, normalColour);
    st.state.configuration = readConfiguration(st.console);
    appendKeptRecords(st);
    confirmCatalog(st);
    // Polling does not block when no key is waiting. Keys beyond this count stay queued and would
    // lead on from the title screen.
    for (int i = 0; i < keys::typedAheadKeys; ++i) c.pollKey();
    st.state.registration.keyMap = buildKeyMap();
    c.seedRandom(c.secondsSinceMidnight());
}

void titleScreenAndWait(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    while (true) {
        showTitleScreen(st);
        // Armed again on every round, because idleScreenStart switches the timer off when it ends.
        c.onTimer(idleScreenAfterSeconds, st.handler(idleScreenStart));
        s.waitDone = 0;
        while (s.waitDone == 0) {
            s.pressedKey = c.pollKey();
            if (s.pressedKey.empty())
                c.idle();
            else
                s.waitDone = 1;
        }
        c.timerOff();
        // A key after 3 seconds finds abortFlag still 0 and leads on. A key after 100 seconds ends
        // the idle screen, which raised the flag, so that key is used up here and the title is
        // drawn for another 90 seconds.
        if (s.abortFlag == 0) return;  // the key leads on; it is not used
        // The key ended the idle screen: the title screen again.
        s.abortFlag = 0;
    }
}

void rulesScreenAndChoice(Station& st) {
    showRulesScreen(st);
    st.state.keyInput = st.console.waitKeys(1);
    if (isEsc(st.state.keyInput)) runDemonstration(st);
}

void registerStudent(Station& st) {
    State& s = st.state;
    clearWorkArea(st);
    s.hintLine1 = "ИСПОЛЬЗУЙТЕ ТОЛЬКО ЗАГЛАВНЫЕ БУКВЫ  РУССКОГО АЛФАВИТА !!!"_cp866;
    s.hintLine2 = "Стирать клавишей <--.  Ввод заканчивайте нажатием <ENTER>"_cp866;
    showHintLines(st);
    do s.registration.surname = askField(st, "Ваша фамилия?"_cp866);
    while (s.registration.surname.empty());
    // An empty faculty goes back to the group number, whose new answer replaces the old one; the
    // surname is kept.
    do {
        do s.registration.groupNumber = askField(st, "Номер группы?"_cp866);
        while (s.registration.groupNumber.empty());
        s.registration.faculty = askField(st, "Факультет?"_cp866);
    } while (s.registration.faculty.empty());
}

void finalScreen(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    clearWorkArea(st);
    c.moveCursor(finalNameRow, finalNameColumn);
    c.writeText("Ваш окончательный рейтинг, "_cp866 + s.registration.surname);
    c.moveCursor(finalRatingRow, finalRatingColumn);
    c.writeText(" = " + s.rating.ratingText + "%");
    showProtocolWarning(st);
    // Only the supervisor leaves this screen: Esc, then the three characters
    // of the code as typed. Anything else is ignored without a sign, and so
    // is what was typed before the screen was shown.
    c.dropWaitingKeys();
    c.present();
    while (true) {
        do s.keyInput = c.waitKeys(1);
        while (!isEsc(s.keyInput));
        // False covers a wrong code, a stray key and a wait still running; each needs a new Esc.
        if (supervisorCodeTyped(st)) return;
    }
}

bool exitPrompt(Station& st) {
    Console& c = st.console;
    c.clearScreen();
    c.moveCursor(exitPromptRow, exitPromptColumn);
    c.writeText("ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc"_cp866);
    // Only a key typed once the prompt is shown counts.
    c.dropWaitingKeys();
    c.present();
    st.state.keyInput = c.waitKeys(1);
    return isEsc(st.state.keyInput);
}

void restart(Station& st) {
    // This also zeroes wrongCodeTries, but the budget of wrong codes is kept outside State and
    // survives the restart.
    st.state = State{};
    // Comes before the deletion so that the working file is closed by then.
    st.console.reset();
    deleteWorkingFile(st);
}

void mainCycle(Station& st) {
    while (true) {
        startUp(st);
        titleScreenAndWait(st);
        rulesScreenAndChoice(st);
        registerStudent(st);
        runTest(st);
        appendProtocolRecord(st);
        // Must follow the protocol append: an empty protocolProblem tells the journal that the
        // record exists.
        appendJournalEnd(st,
                         st.state.endedBySupervisor ? TestEnding::endedBySupervisor : TestEnding::finished,
                         st.state.protocolProblem.empty());
        finalScreen(st);
        if (exitPrompt(st)) break;
        restart(st);
    }
    deleteWorkingFile(st);
}

}  // namespace testoria
