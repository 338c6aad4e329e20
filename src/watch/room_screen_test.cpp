/*
 * Feeds journal lines through the real parser into a Room, draws it and checks the text, the
 * colours and the effect of keys. FiveStations builds the room anew for each test and holds a
 * fixed clock, so ages and states come out the same on every run. The RoomView belongs to the test
 * and carries the pick and order from one key or drawing to the next, while draw starts with a new
 * grid.
 */
#include "watch/room_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "support/journal_rows.h"
#include "support/teacher_language.h"
#include "watch/row_time.h"

namespace testoria {
namespace {

// A room of five stations, one in each state, at 10:10.
struct FiveStations {
    Room room{{"2026-12-24", ""}};
    // The test length, seen below as "1/10", and the silence limit: an age of 10 seconds is within
    // it, 180 is past it.
    LabSettings lab{10, 130};
    std::int64_t now = *rowTimeSeconds("2026-12-24T10:10:00+03:00");

    void take(const std::string& line) {
        // The parser gets a mutable pointer, which the const line cannot give. The copy stays
        // alive until room.take has stored what it needs.
        std::string copy = line;
        std::size_t end = copy.find("\r\n");
        JournalRow row;
        std::vector<std::string_view> scratch;
        std::string why;
        // ASSERT_EQ returns from the function on failure, so it needs one that returns void; a
        // constructor could not hold it.
        ASSERT_EQ(parseJournalLine(copy.data(), copy.data() + end, row, scratch, why), LineVerdict::row)
            << why;
        room.take(row);
    }
    FiveStations() {
        const std::pair<const char*, std::optional<TestEnding>> stations[] = {
            {"lab1:/dev/pts/1", std::nullopt},
            {"lab2:/dev/pts/1", TestEnding::finished},
            {"lab3:/dev/pts/1", TestEnding::endedBySupervisor},
            {"lab4:/dev/pts/1", TestEnding::hangUp},
            {"lab5:/dev/pts/1", std::nullopt}};
        int n = 0;
        for (const auto& [station, ending] : stations) {
            JournalTestRows rows;
            rows.station = station;
            // The last station's row is older than a question's whole time.
            rows.time = ++n == 5 ? "2026-12-24T10:07:00+03:00" : "2026-12-24T10:09:50+03:00";
            // The number serves as the test's id, the same in its question and end rows, so
            // Room::take joins them in one entry.
            take(rows.question(std::to_string(n), 1, 1, "$?", "10", 100));
            if (ending) take(rows.end(std::to_string(n), 1, 100, *ending));
        }
    }
    CellGrid draw(RoomView& view, int rows = 24, int columns = 80) {
        CellGrid grid(rows, columns);
        drawRoom(grid, view, {room, lab, now, "10:10:00", "JOURNAL.CSV", false, ""});
        return grid;
    }
};

TEST(RoomScreen, EachStateInItsColourAndItsNameWhole) {
    FiveStations five;
    RoomView view;
    const CellGrid g = five.draw(view);
    const struct {
        int row;
        const char* name;
        StationState state;
    } expected[] = {{3, "answering", StationState::answering},
                    {4, "finished", StationState::finished},
                    {5, "supervisor", StationState::supervisor},
                    {6, "interrupted", StationState::interrupted},
                    {7, "silent", StationState::silent}};
    for (const auto& e : expected) {
        const std::string text = g.rowText(e.row);
        EXPECT_TRUE(text.ends_with(e.name)) << text;
        // Column 80 is the last cell of the state column, and row 3 holds the picked station: its
        // state colour must survive the inverse of the row.
        EXPECT_EQ(g.cell(e.row, 80).attr, stateAttribute(e.state)) << e.name;
    }
    EXPECT_TRUE(g.rowText(3).starts_with("lab1:pts/1")) << "picked, the first row";
    EXPECT_EQ(g.cell(3, 1).attr, cellAttribute(0, 7));
    // From 10:07:00 to 10:10:00 is 180 seconds.
    EXPECT_NE(g.rowText(7).find(" 180 silent"), std::string::npos) << g.rowText(7);
    EXPECT_EQ(g.rowText(22), " answering 1   finished 1   supervisor 1   interrupted 1   silent 1");
}

TEST(RoomScreen, InRussianUnderARussianLocale) {
    // Set before drawing, because names and headings are translated as they are drawn.
    TeacherLanguage russian("ru_RU.UTF-8");
    if (!russian.available()) GTEST_SKIP() << "no Russian locale";
    FiveStations five;
    RoomView view;
    const CellGrid g = five.draw(view);
    EXPECT_EQ(g.rowText(2), "Станция       Фамилия      Группа Фак.  Тема       Вопр. Рейт.  Сек. Состояние");
    EXPECT_TRUE(g.rowText(3).ends_with("1/10  +100    10 отвечает")) << g.rowText(3);
    EXPECT_TRUE(g.rowText(6).ends_with("прерван")) << g.rowText(6);
    EXPECT_EQ(g.rowText(22), " отвечает 1   закончил 1   остановлен 1   прерван 1   молчит 1");
    // All five tests share one topic and rate 100, so the mean is 500 / 5.
    EXPECT_NE(g.rowText(23).find("пропущено строк: 0   средний рейтинг:  11 +100 (5)"), std::string::npos)
        << g.rowText(23);
}

TEST(RoomScreen, KeysMoveThePickAndKeepItOnScreen) {
    FiveStations five;
    RoomView view;
    const RoomMoment at{five.room, five.lab, five.now, "10:10:00", "JOURNAL.CSV", false, ""};
    // A list of two rows on a screen of seven.
    for (const std::string& key : {keys::down, keys::down, keys::down})
        EXPECT_TRUE(takeRoomKey(view, key, at, 7));
    EXPECT_EQ(view.picked, "lab4:/dev/pts/1");
    CellGrid small = five.draw(view, 24, 80);
    // Index 3 stands on row 6, below the two head rows.
    EXPECT_EQ(small.cell(6, 1).attr, cellAttribute(0, 7));
    EXPECT_TRUE(takeRoomKey(view, keys::pageDown, at, 24));
    EXPECT_EQ(view.picked, "lab5:/dev/pts/1") << "no further than the last";
    EXPECT_TRUE(takeRoomKey(view, keys::home, at, 24));
    EXPECT_EQ(view.picked, "lab1:/dev/pts/1");
    EXPECT_TRUE(takeRoomKey(view, "s", at, 24));
    EXPECT_TRUE(takeRoomKey(view, "s", at, 24));  // by state: silent first
    // Two presses lead from the station order through surname to state. The pick is still lab1, so
    // this checks the order of the rows, not the pick.
    EXPECT_TRUE(five.draw(view).rowText(3).starts_with("lab5")) << five.draw(view).dump();
    EXPECT_FALSE(takeRoomKey(view, "\xA9", at, 24)) << "q on a Russian layout leaves too";
}

}  // namespace
}  // namespace testoria
