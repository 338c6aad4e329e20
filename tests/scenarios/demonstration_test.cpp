// The guided demonstration on the virtual console: its screens at points of
// its script, its tones, and the student's turn on the sample question.
#include "demo/demonstration.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "screen/windows.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// Runs the guided demonstration on a virtual console whose clock and keys are scripted, then
// checks rows, colours, tones, marks and score. Each test builds a Lesson, which draws both
// windows first, queues the student's keys and starts the lesson. A run that lacks its closing
// key, or is cut off by the clock, ends in ScriptEnded and leaves the screen as it stood; a run
// given every key returns normally. Times are counted in ticks from the start of the lesson, and
// the student's answer entry begins at tick 689.
constexpr std::uint8_t normalAttr = 0x07, blinkingCyanAttr = 0x8B;
constexpr Tick scriptTicks = 689;  // the 38 seconds of delays, tick by tick

// Text only: two screens that differ just in colour or blinking compare equal.
std::vector<std::string> screenRows(const VirtualConsole& c) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(c.row(r));
    return rows;
}

// A station with both windows drawn, as the rules screen leaves it.
struct Lesson {
    // Must stay declared before the station, which is constructed from it; members are initialised
    // in declaration order.
    VirtualConsole console;
    Station st{console};

    Lesson() {
        drawUpperWindow(st);
        drawLowerWindow(st);
    }
    // Runs the lesson until the script gives out (the clock passes `seconds`
    // without a key, or a key is awaited that never comes).
    void runUntilScriptEnds(double seconds = 7200) {
        // The default of two hours is far beyond the script and the 80-second entry together, so
        // such a run stops only for want of a key. A short value freezes the lesson at that moment
        // instead.
        console.setHorizonSeconds(seconds);
        EXPECT_THROW(runDemonstration(st), ScriptEnded);
    }
    // The text shown centred on a window row, "" when the row is blank.
    std::string windowText(int row) {
        // Columns 1 and 80 are left out, so only the inside of the window is read. Trimming by
        // bytes is sound here because a space never occurs inside a multi-byte UTF-8 character.
        std::string r = console.cells(row, 2, 79);
        auto first = r.find_first_not_of(' ');
        if (first == std::string::npos) return "";
        return r.substr(first, r.find_last_not_of(' ') - first + 1);
    }
    // The first check shows that nothing else stands on the row, the second that the text starts
    // in the right column. The width is taken from the CP866 bytes, one per screen cell; in UTF-8
    // each Cyrillic letter would count twice.
    void expectCentred(int row, std::string_view utf8) {
        EXPECT_EQ(windowText(row), utf8) << "row " << row;
        std::string bytes = utf8ToCp866(utf8);
        int col = centredColumn(bytes.size());
        EXPECT_EQ(console.cells(row, col, col + static_cast<int>(bytes.size()) - 1), utf8) << "row " << row;
    }
    void expectAnswersShown() {
        const char* lines[] = {"-ДИВАН",    "-ЧЕМОДАН",   "-САКВОЯЖ",  "-КАСТЕТ",
                               "-ПИСТОЛЕТ", "-ПАТРОНТАШ", "-СОБАЧОНКУ"};
        // The four leading blanks are the pointer and mark columns, so this holds only while no
        // pointer or mark is on the screen.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(console.row(6 + i), std::string("    ") + lines[i]) << i;
    }
};

TEST(Demonstration, ScreensAlongTheScript) {
    struct Checkpoint {
        double seconds;
        std::function<void(Lesson&)> check;
    };
    // Every checkpoint replays the lesson from its beginning on a fresh console, so none depends
    // on the one before it.
    const std::vector<Checkpoint> checkpoints = {
        {3,
         [](Lesson& t) {
             t.expectCentred(2, "Сейчас Вы все увидите сами. Попробуйте свои силы в игре");
             t.expectCentred(21, "Внимательно читайте пояснения в этом окне");
             t.expectCentred(22, "а затем ответьте на поставленый вопрос, пометив верные ответы.");
             for (int r = 5; r <= 19; ++r) EXPECT_EQ(t.console.row(r), "") << r;
         }},
        {6,
         [](Lesson& t) {
             EXPECT_EQ(t.console.row(5), "    В О П Р О С");
             EXPECT_EQ(t.console.cell(5, 5).attr, blinkingCyanAttr);
         }},
        {8,
         [](Lesson& t) {
             // The question covers the heading completely.
             EXPECT_EQ(t.console.row(5), "  ЧТО  ДАМА  СДАВАЛА  В  БАГАЖ?");
             EXPECT_EQ(t.console.cell(5, 5).attr, normalAttr);
             EXPECT_EQ(t.console.row(9), "       О Т В Е Т Ы");
             EXPECT_EQ(t.console.cell(9, 8).attr, blinkingCyanAttr);
         }},
        {12,
         [](Lesson& t) {
             // Row 9 is the telling one: the heading reached column 18 and -КАСТЕТ ends in column
             // 11, so an exact match proves the heading's tail was wiped.
             t.expectAnswersShown();
             EXPECT_EQ(t.console.cells(6, 5, 22), "-ДИВАН            ");
             EXPECT_EQ(t.console.cell(9, 8).attr, normalAttr);  // the heading's О is covered
             EXPECT_EQ(t.console.row(19), "  Оставшееся время : ████████");
             // One block of the bar stands for one unit of time left: eight blocks, eight units.
             EXPECT_EQ(t.st.state.timeLeft, 8);
             EXPECT_EQ(t.st.state.question.answerCount(), 7);
             EXPECT_EQ(t.st.state.question.firstAnswerRow, 6);
             // The stored text keeps its leading sign, $ for a correct answer and ? for a wrong
             // one; the screen shows a dash in its place.
             EXPECT_EQ(cp866ToUtf8(t.st.state.question.answerText[0]), "$ДИВАН");
             EXPECT_EQ(cp866ToUtf8(t.st.state.question.answerText[3]), "?КАСТЕТ");
             EXPECT_EQ(cp866ToUtf8(t.st.state.question.answerText[6]), "$СОБАЧОНКУ");
             t.expectCentred(2, "Так выглядит вопрос. Теперь читайте пояснения в нижнем окне.");
             t.expectCentred(21, "Внимательно читайте пояснения в этом окне");
         }},
        {20,
         [](Lesson& t) {
             t.expectCentred(21, "Сначала стрелку - КУРСОР подведите к ОТВЕТУ, который Вам кажется ВЕРНЫМ.");
             t.expectCentred(22, "Курсор передвигается НАЖАТИЕМ СТРЕЛОК ↑ И ↓");
             for (int r = 6; r <= 12; ++r) EXPECT_EQ(t.console.cells(r, 1, 4), "    ") << r;
         }},
        {24.5,
         [](Lesson& t) {
             // 24.5 seconds is about tick 446, between the tones at 436 and 454, so the pointer is
             // still on the first answer. The script's own pointer stands in column 3.
             EXPECT_EQ(t.console.cells(6, 1, 5), "  → -");
             for (int r = 7; r <= 12; ++r) EXPECT_EQ(t.console.cells(r, 3, 3), " ") << r;
         }},
        {30,
         [](Lesson& t) {
             for (int r = 6; r <= 11; ++r) EXPECT_EQ(t.console.cells(r, 3, 3), " ") << r;
             // 30 seconds is tick 546, just after the seventh tone at 544: one row per tone, from
             // row 6 to row 12.
             EXPECT_EQ(t.console.cells(12, 3, 3), "→");
         }},
        {35,
         [](Lesson& t) {
             for (int r = 6; r <= 12; ++r) EXPECT_EQ(t.console.cells(r, 1, 4), "    ") << r;
             t.expectCentred(21, "Подведя КУРСОР к ВЕРНОМУ ОТВЕТУ, нажмите СТРЕЛКУ →. Ответ пометится.");
             t.expectCentred(22, "Стирает ненужную метку ←. Пометив ВСЕ верные ОТВЕТЫ нажмите <ENTER>.");
             t.expectCentred(2, "Так выглядит вопрос. Теперь читайте пояснения в нижнем окне.");
         }},
        {40,
         [](Lesson& t) {
             // The student's turn: the real answer entry's pointer in column 2.
             t.expectCentred(2, "А ТЕПЕРЬ П Р И С Т У П А Й Т Е   К  ВВОДУ ОТВЕТА!");
             EXPECT_EQ(t.console.cells(6, 1, 5), " →  -");
             t.expectCentred(21, "Подведя КУРСОР к ВЕРНОМУ ОТВЕТУ, нажмите СТРЕЛКУ →. Ответ пометится.");
         }},
    };
    for (const auto& point : checkpoints) {
        SCOPED_TRACE(point.seconds);
        Lesson t;
        t.runUntilScriptEnds(point.seconds);
        // A tick is about 0.055 seconds, so the clock can stop slightly off the requested time.
        EXPECT_NEAR(t.console.seconds(), point.seconds, 0.1);
        point.check(t);
    }
}

TEST(Demonstration, TonesOfTheScript) {
    Lesson t;
    // Enter ends the answer entry and the letter ends the lesson, so the run returns and its tone
    // list is complete. The two keys add no tone after tick 689.5.
    t.console.press(keys::enter);
    t.console.type("x");
    runDemonstration(t.st);
    struct Tone {
        double hz, start, ticks;
    };
    std::vector<Tone> want = {{4000, 0, 0.5},     {4000, 127, 0.5},  {4000, 127.5, 0.5}, {2000, 163, 0.5},
                              {2330, 163.5, 0.5}, {2660, 164, 0.5},  {3000, 164.5, 0.5}, {3330, 165, 0.5},
                              {3660, 165.5, 0.5}, {4000, 166, 0.5},  {4000, 166.5, 0.5}, {4000, 254, 0.5},
                              {600, 436, 0.3},    {700, 454, 0.3},   {800, 472, 0.3},    {900, 490, 0.3},
                              {1000, 508, 0.3},   {1100, 526, 0.3},  {1200, 544, 0.3},   {4000, 562, 0.5},
                              {4000, 689, 0.5},   {4000, 689.5, 0.5}};
    const auto& got = t.console.tones();
    // Stops the test on a mismatch, since the loop below would otherwise read past the end of the
    // shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].hz, want[i].hz) << i;
        // Starts are whole or half ticks, exact in binary; a length of 0.3 is not, hence the
        // tolerance on the next check.
        EXPECT_DOUBLE_EQ(got[i].startTick, want[i].start) << i;
        EXPECT_NEAR(got[i].endTick - got[i].startTick, want[i].ticks, 1e-9) << i;
    }
}

TEST(Demonstration, StudentMarksTheSampleQuestion) {
    Lesson t;
    // Down to ЧЕМОДАН and mark it, down to КАСТЕТ and mark it, Enter: half
    // a second between the keys.
    t.console.press(keys::down);
    for (const auto& k : {keys::right, keys::down, keys::down, keys::right, keys::enter})
        t.console.press(k, 0.5);
    t.runUntilScriptEnds();  // the lesson waits for its last key
    // Five of the six keys wait half a second each, which gives the 2.5 seconds after the script.
    EXPECT_NEAR(t.console.seconds(), scriptTicks * secondsPerTick + 2.5, 0.1);
    EXPECT_EQ(t.st.state.question.answerMark, (std::vector<int>{0, 1, 0, 1, 0, 0, 0}));
    // 3 of 7 answers judged rightly, 4 wrongly: 100 * (3 - 4) / 7.
    EXPECT_EQ(t.st.state.rating.questionScore, -14);
    // The correct answers blink in column 4; the student's marks stay in 3.
    const char* rows[] = {"   √-ДИВАН",    "  √√-ЧЕМОДАН",   "   √-САКВОЯЖ",  "  √ -КАСТЕТ",
                          "    -ПИСТОЛЕТ", "    -ПАТРОНТАШ", "   √-СОБАЧОНКУ"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(t.console.row(6 + i), rows[i]) << i;
    for (int r : {6, 7, 8, 12}) EXPECT_EQ(t.console.cell(r, 4).attr, blinkingCyanAttr) << r;
    t.expectCentred(21, "МЕРЦАЮЩИЕ  МЕТКИ  УКАЗЫВАЮТ  ВЕРНЫЕ  ОТВЕТЫ");
    t.expectCentred(22, "Для начала работы в основном режиме нажмите клавишу ENTER");
    EXPECT_EQ(t.console.screen().attribute(), normalAttr);
}

TEST(Demonstration, AnyKeyEndsTheLessonAndLeavesItsAreaBlank) {
    for (const std::string& last : {keys::enter, keys::esc, keys::up, std::string("q")}) {
        SCOPED_TRACE(cp866ToUtf8(last));
        Lesson t;
        VirtualConsole& vc = t.console;
        vc.press(keys::enter);
        vc.press(last);
        runDemonstration(t.st);
        // Both keys were consumed: the first by the answer entry, the second by the closing wait.
        EXPECT_TRUE(vc.scriptDone());
        for (int r = 5; r <= 19; ++r) EXPECT_EQ(vc.row(r), "") << r;
        EXPECT_EQ(vc.cells(2, 2, 79), std::string(78, ' '));
        // The lower window keeps its last text; only the upper window and the rows between are
        // blanked.
        EXPECT_NE(vc.row(21).find("МЕРЦАЮЩИЕ  МЕТКИ"), std::string::npos);
        EXPECT_EQ(vc.screen().attribute(), normalAttr);
        EXPECT_FALSE(vc.screen().cursorVisible());
    }
}

TEST(Demonstration, WithoutAKeyTheEntryEndsAfterEightySeconds) {
    Lesson t;
    t.runUntilScriptEnds();
    // 689 ticks of script, then eight ticks of 182.
    EXPECT_EQ(t.console.now(), scriptTicks + 8 * 182);
    EXPECT_EQ(t.console.cells(19, 22, 29), std::string(8, ' '));
    for (int r : {6, 7, 8, 12}) EXPECT_EQ(t.console.cells(r, 4, 4), "√") << r;
    for (int r : {9, 10, 11}) EXPECT_EQ(t.console.cells(r, 4, 4), " ") << r;
    // With nothing marked, three answers would be judged rightly and four wrongly, which is -14 by
    // the formula for marked answers; an untouched entry is expected to score 0 instead.
    EXPECT_EQ(t.st.state.rating.questionScore, 0);
}

TEST(Demonstration, KeysTypedDuringTheScriptAreDroppedOrEndTheEntry) {
    Lesson t;
    // Ten keys typed ahead are dropped; an Enter after them ends the entry at
    // once, before the student has moved.
    t.console.typeAtSeconds(5, "abcdefghij\r");
    t.runUntilScriptEnds();
    EXPECT_EQ(t.console.now(), scriptTicks);
    EXPECT_EQ(t.st.state.question.answerMark, std::vector<int>(7, 0));
    // The pointer is gone from column 2, column 3 has no student mark, and column 4 shows the
    // first answer as correct.
    EXPECT_EQ(t.console.cells(6, 1, 5), "   √-");
}

TEST(Demonstration, TenKeysTypedAheadIncludingEnterAreAllDropped) {
    Lesson t;
    // Here Enter is the tenth character, so it is lost with the rest.
    t.console.typeAtSeconds(5, "abcdefghi\r");
    // A wait longer than the whole script, so this key reaches the entry rather than the keys
    // dropped before it.
    t.console.press(keys::right, 40);
    t.console.press(keys::enter);
    t.runUntilScriptEnds();
    // The pointer starts on the first answer, so the mark lands there; had the early Enter
    // survived, the entry would have closed with nothing marked.
    EXPECT_TRUE(t.st.state.question.marked(0));
    EXPECT_GT(t.console.now(), scriptTicks);
}

TEST(Demonstration, ALaterLessonLooksLikeTheFirst) {
    Lesson t;
    t.console.press(keys::right);
    t.console.press(keys::enter);
    t.runUntilScriptEnds();
    auto first = screenRows(t.console);

    // The restart: state cleared, console reset; the next student's lesson.
    t.st.state = State{};
    t.console.reset();
    // The constructor drew the windows only for the first lesson; after the reset they must be
    // drawn again or the two screens could not match.
    drawUpperWindow(t.st);
    drawLowerWindow(t.st);
    t.console.press(keys::right);
    t.console.press(keys::enter);
    t.runUntilScriptEnds();
    EXPECT_EQ(screenRows(t.console), first);
}

}  // namespace
}  // namespace testoria
