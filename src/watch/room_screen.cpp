/*
 * Draws the room or one station's answers into a cell grid and turns keystrokes into changes of
 * the RoomView. drawRoom and takeRoomKey both rebuild the list with shownStations and find the
 * pick by station name through pickedStation, so the pick survives a new order. Drawing also
 * corrects the view: keys may push a scroll position past the end, and the next drawing clamps it.
 * Texts are UTF-8 until cp makes them CP866, where a character is one byte, so string sizes serve
 * as widths on the screen.
 */
#include "watch/room_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/keys.h"
#include "messages/translate.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// The lines below the list and above it.
constexpr int headRows = 2, footRows = 3;
// Counted in bytes of CP866, which are characters; typeFilter drops further ones.
constexpr int filterLongest = 40;
// The arrow keys' glyphs (CP866) before the keys line.
const std::string arrowsLead = "\x18\x19 ";

constexpr std::uint8_t normalAttr = cellAttribute(7, 0);
constexpr std::uint8_t barAttr = cellAttribute(14, 3);  // the station's window colour
constexpr std::uint8_t headingAttr = cellAttribute(11, 0);
// The two numbers of normalAttr exchanged, so the picked row stands out in inverse.
constexpr std::uint8_t pickedAttr = cellAttribute(0, 7);

struct StateLook {
    const char* name;
    std::uint8_t text, cell;  // the row's text, the state cell
};

// The order must follow StationState, because lookOf and drawSummary use the state's number as the
// index. The names are kept untranslated and go through tr when drawn, so the table does not
// depend on the language in force when it is built.
const std::array<StateLook, stationStateCount> stateLooks = {{
    {trMark("answering"), cellAttribute(10, 0), cellAttribute(0, 2)},
    {trMark("finished"), cellAttribute(15, 0), cellAttribute(15, 1)},
    {trMark("supervisor"), cellAttribute(11, 0), cellAttribute(0, 3)},
    {trMark("interrupted"), cellAttribute(12, 0), cellAttribute(15, 4)},
    {trMark("silent"), cellAttribute(14, 0), cellAttribute(0, 6)},
}};

const StateLook& lookOf(StationState s) {
    return stateLooks[static_cast<std::size_t>(s)];
}

std::string cp(const std::string& utf8) {
    return utf8ToCp866(utf8);
}

// Text as wide as the column or wider comes back whole; without that test the subtraction of sizes
// would wrap round to a huge count of spaces.
std::string rightAligned(const std::string& text, int width) {
    return text.size() >= static_cast<std::size_t>(width) ? text
                                                          : std::string(width - text.size(), ' ') + text;
}

// The columns of the list, widened where the terminal is wider than 80.
enum ListColumn {
    // The order here is the order on the screen: listColumns and cellsOf list their items in it,
    // and writeRow pairs them by index.
    stationCol,
    surnameCol,
    groupCol,
    facultyCol,
    topicCol,
    questionCol,
    ratingCol,
    secondsCol,
    stateCol,
    listColumnCount
};

struct Column {
    const char* heading;
    int width;
    bool right;
};

std::array<Column, listColumnCount> listColumns(int columns) {
    std::array<Column, listColumnCount> c = {{
        {trMark("Station"), 12, false},
        {trMark("Surname"), 11, false},
        {trMark("Group"), 6, false},
        {trMark("Fac."), 5, false},
        {trMark("Topic"), 7, false},
        {trMark("Q."), 5, true},
        {trMark("Rating"), 5, true},
        {trMark("Secs"), 5, true},
        {trMark("State"), 11, false},
    }};
    // Starts with the eight gaps between nine columns. The widths add 67, which makes 75, so a
    // terminal of 80 leaves 5 to share: station and surname get 1 each, faculty 0 and topic 3.
    int used = listColumnCount - 1;
    for (const Column& col : c) used += col.width;
    const int extra = std::max(0, columns - used);
    c[stationCol].width += extra * 3 / 10;
    c[surnameCol].width += extra * 2 / 10;
    c[facultyCol].width += extra / 10;
    // Topic takes the rest, including what the integer divisions dropped, so from 75 columns up
    // the list fills the width exactly.
    c[topicCol].width += extra - extra * 3 / 10 - extra * 2 / 10 - extra / 10;
    return c;
}

// A title as the catalog centres it, "  Физика.   Кинематика ", as
// "Физика. Кинематика": the list's column is narrow.
std::string singleSpaced(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A space is dropped at the start or after another space, so at most one can be left at
        // the end for the pop_back below.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// "lab1:/dev/pts/3" as "lab1:pts/3".
std::string shortStation(const std::string& station) {
    std::string s = station;
    const auto dev = s.find(":/dev/");
    // Starting one past the match keeps the colon; the 5 are the characters of "/dev/".
    if (dev != std::string::npos) s.erase(dev + 1, 5);
    return s;
}

// Changes unit to stay short in a column of five: 999 is shown as it is, 1000 as 16 minutes, 5999
// as 99 minutes and 6000 as 1 hour. A row stamped ahead of the clock gives a negative age, shown
// as 0.
std::string secondsText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds < 1000) return std::to_string(seconds);
    if (seconds < 60 * 100) return std::to_string(seconds / 60) + tr("m");
    return std::to_string(seconds / 3600) + tr("h");
}

std::string ratingText(int rating) {
    return rating > 0 ? "+" + std::to_string(rating) : std::to_string(rating);
}

std::string questionText(const StationTest& t, const LabSettings& lab) {
    // The lab's set length comes first, then the number asked from the end row. While a test goes
    // on with no set length the total is unknown, and the cell reads like "3/?".
    const int n = lab.testLength > 0 ? lab.testLength : t.ending ? t.asked : 0;
    return std::to_string(t.question()) + "/" + (n > 0 ? std::to_string(n) : "?");
}

std::array<std::string, listColumnCount> cellsOf(const StationTest& t, const RoomMoment& at) {
    // A name without a dot stays whole: rfind then gives npos, and substr takes that as
    // everything.
    std::string topic = t.topicFile.substr(0, t.topicFile.rfind('.'));
    const std::string title = singleSpaced(t.topicTitle);
    if (!title.empty()) topic += " " + title;
    return {cp(shortStation(t.station)),
            cp(t.surname),
            cp(t.group),
            cp(t.faculty),
            cp(topic),
            questionText(t, at.lab),
            t.rated() ? ratingText(t.rating()) : "",
            secondsText(at.nowSeconds - t.lastRowSeconds),
            cp(stateName(stateOf(t, at.nowSeconds, at.lab.silentAfterSeconds)))};
}

void writeRow(CellGrid& grid, int row, const std::array<Column, listColumnCount>& columns,
              const std::array<std::string, listColumnCount>& cells, std::uint8_t attr) {
    int col = 1;
    for (int i = 0; i < listColumnCount; ++i) {
        const Column& c = columns[static_cast<std::size_t>(i)];
        const std::string& text = cells[static_cast<std::size_t>(i)];
        // The span written is the column and the gap after it, and col moves on by the same
        // amount, so neighbouring spans meet.
        grid.write(row, col, c.right ? rightAligned(text, c.width) : text, attr, c.width + 1);
        col += c.width + 1;
    }
}

// A screen of 24 rows lists 19 stations. The floor of 1 keeps the page keys moving on a screen
// with no room for a list.
int listRows(int rows) {
    return std::max(1, rows - headRows - footRows);
}

// Finds the pick by name and returns it with its index. A pick that is not in the list gives way
// to the first station, and view.picked is changed to match. With an empty list the result is
// null, index is 0 and view.picked is left alone, so the pick returns if a filter that matched
// nothing is lifted.
const StationTest* pickedStation(RoomView& view, const std::vector<const StationTest*>& shown, int& index) {
    index = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->station == view.picked) index = static_cast<int>(i);
    if (shown.empty()) return nullptr;
    view.picked = shown[static_cast<std::size_t>(index)]->station;
    return shown[static_cast<std::size_t>(index)];
}

const char* sortName(SortOrder s) {
    switch (s) {
        case SortOrder::station:
            return trMark("station");
        case SortOrder::surname:
            return trMark("surname");
        case SortOrder::state:
            return trMark("state");
        case SortOrder::rating:
            return trMark("rating");
    }
    return "";
}

void drawTitle(CellGrid& grid, const std::string& left, const std::string& right) {
    // The whole bar is coloured first and the two texts go over it. With 80 columns and a clock of
    // 8 characters, the right text covers 72 to 79 and the left is limited to 69 cells from column
    // 2, so they cannot touch.
    grid.write(1, 1, "", barAttr, grid.columns());
    grid.write(1, 2, left, barAttr, std::max(0, grid.columns() - static_cast<int>(right.size()) - 3));
    grid.write(1, grid.columns() - static_cast<int>(right.size()), right, barAttr);
}

void drawSummary(CellGrid& grid, const RoomMoment& at) {
    const RoomSummary s = summarize(at.room, at.nowSeconds, at.lab.silentAfterSeconds);
    // The counts take the third row from the bottom and the skipped lines with the means the
    // second; drawKeysLine has the last. Together these are the footRows that listRows sets aside.
    const int row = grid.rows() - 2;
    int col = 1;
    for (int i = 0; i < stationStateCount; ++i) {
        const StateLook& look = stateLooks[static_cast<std::size_t>(i)];
        const std::string text = " " + cp(tr(look.name)) + " " + std::to_string(s.count[i]) + " ";
        grid.write(row, col, text, look.cell);
        col += static_cast<int>(text.size()) + 1;
    }
    const std::string skipped = cp(trf("skipped lines: {1}", s.skipped));
    // Turns to the text colour of an interrupted station as soon as one line has been skipped.
    grid.write(grid.rows() - 1, 1, skipped, s.skipped ? cellAttribute(12, 0) : normalAttr);
    std::string means = tr("mean rating:");
    if (s.topics.empty()) means += " -";
    for (const TopicMean& m : s.topics) {
        char mean[16];
        // The sign is printed for zero and above too, and the mean is rounded to a whole number:
        // 66.7 becomes "+67".
        std::snprintf(mean, sizeof mean, "%+.0f", m.mean);
        means += "  " + m.topicFile.substr(0, m.topicFile.rfind('.')) + " " + mean + " (" +
                 std::to_string(m.tests) + ")";
    }
    // Three blank cells part the two texts, and the means get what is left of the row.
    const int meansColumn = static_cast<int>(skipped.size()) + 4;
    grid.write(grid.rows() - 1, meansColumn, cp(means), normalAttr, grid.columns() - meansColumn + 1);
}

void drawKeysLine(CellGrid& grid, const RoomView& view, const std::string& keysText) {
    const int row = grid.rows();
    if (view.typingFilter) {
        const std::string prompt = cp(tr("Filter by group or topic (Enter: apply, Esc: cancel):")) + " ";
        // view.typed is CP866 already, so only the prompt goes through cp; the underscore stands
        // for the cursor.
        grid.write(row, 1, prompt + view.typed + "_", headingAttr, grid.columns());
        return;
    }
    grid.write(row, 1, keysText, barAttr, grid.columns());
}

void drawList(CellGrid& grid, RoomView& view, const RoomMoment& at) {
    const auto columns = listColumns(grid.columns());
    std::string right = trf("order: {1}", tr(sortName(view.sort)));
    // The filter is turned into UTF-8 here because the whole right-hand text goes through cp on
    // the next line; CP866 bytes put in directly would be converted a second time.
    if (!view.filter.empty()) right += "  " + trf("filter: {1}", cp866ToUtf8(view.filter));
    right = cp(right + "  " + at.clock);
    // A long path keeps its end, the journal's own name.
    std::string journal = cp(at.journal);
    // The 24 cover the 18 characters of the fixed title and some space. A right text of 30 on 80
    // columns leaves 26 for the journal.
    const std::size_t room =
        static_cast<std::size_t>(std::max(0, grid.columns() - 24 - static_cast<int>(right.size())));
    // With room for 26, a path of 40 loses its first 17 characters and gains three dots, 26 again.
    // The min keeps the start of substr within the string when room is below 3; past the end it
    // would throw.
    if (journal.size() > room)
        journal = "..." + journal.substr(journal.size() - room + std::min<std::size_t>(room, 3));
    drawTitle(grid, "testoria --watch  " + journal, right);
    std::array<std::string, listColumnCount> headings;
    for (int i = 0; i < listColumnCount; ++i)
        headings[static_cast<std::size_t>(i)] = cp(tr(columns[static_cast<std::size_t>(i)].heading));
    writeRow(grid, 2, columns, headings, headingAttr);

    const auto shown = shownStations(view, at);
    int index = 0;
    pickedStation(view, shown, index);
    const int page = listRows(grid.rows());
    // First the old scroll position is fitted to the list, which may have shrunk, then it moves
    // just far enough to show the pick. With 30 stations and a page of 19, a pick at index 25
    // moves top from 0 to 7.
    view.top = std::clamp(view.top, 0, std::max(0, static_cast<int>(shown.size()) - page));
    if (index < view.top) view.top = index;
    if (index >= view.top + page) view.top = index - page + 1;
    // The reasons are tried from the journal inward: it cannot be read, it is missing, it has
    // given no station, or the filter hides them.
    if (shown.empty()) {
        const std::string empty =
            !at.journalProblem.empty()
                ? trf("{1} cannot be read ({2}); waiting.", at.journal, at.journalProblem)
            : at.journalMissing ? trf("{1} is not there yet: the room is empty, waiting for it.", at.journal)
            : view.filter.empty() ? tr("No station has written to the journal yet.")
                                  : tr("No station of this group or topic.");
        grid.write(headRows + 2, 3, cp(empty), normalAttr);
    }
    for (int i = 0; i < page && view.top + i < static_cast<int>(shown.size()); ++i) {
        const StationTest& t = *shown[static_cast<std::size_t>(view.top) + static_cast<std::size_t>(i)];
        const StationState state = stateOf(t, at.nowSeconds, at.lab.silentAfterSeconds);
        const int row = headRows + 1 + i;
        const bool picked = view.top + i == index;
        writeRow(grid, row, columns, cellsOf(t, at), picked ? pickedAttr : lookOf(state).text);
        int stateColumn = 1;
        for (int c = 0; c < stateCol; ++c) stateColumn += columns[static_cast<std::size_t>(c)].width + 1;
        // Painted after writeRow so that the state keeps its own colour on the picked row too; the
        // other way round the row's attribute would cover it.
        grid.paint(row, stateColumn, columns[stateCol].width, lookOf(state).cell);
    }
    drawSummary(grid, at);
    drawKeysLine(grid, view,
                 arrowsLead + cp(tr("PgUp PgDn: move  Enter: answers  s: order  /: filter  q: leave")));
}

// Bit i stands for answer i + 1: bits 5 with a count of 4 give "1 3". No bit set within the count
// gives "-".
std::string answerNumbers(unsigned bits, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        if (bits & (1u << i)) text += (text.empty() ? "" : " ") + std::to_string(i + 1);
    return text.empty() ? "-" : text;
}

void drawAnswers(CellGrid& grid, RoomView& view, const RoomMoment& at, const StationTest& t) {
    const StationState state = stateOf(t, at.nowSeconds, at.lab.silentAfterSeconds);
    drawTitle(grid, cp(shortStation(t.station) + "  " + t.surname + "  " + t.group + "  " + t.faculty),
              at.clock);
    std::string about = t.topicFile + "  " + singleSpaced(t.topicTitle) + "  " + tr(lookOf(state).name) +
                        "  " + trf("rating {1}", ratingText(t.rating()));
    grid.write(2, 1, cp(about), lookOf(state).text, grid.columns());
    // Each column takes one cell more for its gap, 73 in all, which fits the smallest width of 80.
    // Headings and cells follow the same order.
    const std::array<int, 6> widths = {8, 7, 18, 18, 6, 10};
    const std::array<const char*, 6> headings = {trMark("Question"), trMark("Record"), trMark("Correct"),
                                                 trMark("Marked"),   trMark("Score"),  trMark("Seconds")};
    int col = 1;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        grid.write(3, col, cp(tr(headings[i])), headingAttr, widths[i] + 1);
        col += widths[i] + 1;
    }
    // Title, heading line, column names and keys line take the four rows. takeRoomKey subtracts
    // the same 4 for its page step, so the two must change together.
    const int page = std::max(1, grid.rows() - 4);
    const int count = static_cast<int>(t.answers.size());
    view.answersTop = std::clamp(view.answersTop, 0, std::max(0, count - page));
    for (int i = 0; i < page && view.answersTop + i < count; ++i) {
        const StationAnswer& a =
            t.answers[static_cast<std::size_t>(view.answersTop) + static_cast<std::size_t>(i)];
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", a.seconds);
        const std::array<std::string, 6> cells = {
            std::to_string(a.question),
            std::to_string(a.record),
            answerNumbers(a.keyBits, a.answerCount),
            answerNumbers(a.markBits, a.answerCount),
            ratingText(a.score),
            std::string(seconds) + (a.timedOut ? " " + tr("time out") : "")};
        col = 1;
        // Text colours shared with the states: a full 100 looks like answering, a score below zero
        // like interrupted.
        const std::uint8_t attr = a.score == 100 ? cellAttribute(10, 0)
                                  : a.score < 0  ? cellAttribute(12, 0)
                                                 : normalAttr;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            grid.write(4 + i, col, cp(cells[c]), attr, widths[c] + 1);
            col += widths[c] + 1;
        }
    }
    if (count == 0) grid.write(4, 1, cp(tr("No answer yet.")), normalAttr);
    drawKeysLine(grid, view, arrowsLead + cp(tr("PgUp PgDn: scroll  Esc: back to the room  q: leave")));
}

void drawEnlargeRequest(CellGrid& grid) {
    const std::string lines[] = {
        trf("The terminal, {1}x{2}, is too small for the view.", grid.columns(), grid.rows()),
        trf("Make it at least {1}x{2}; q leaves.", smallestViewColumns, smallestViewRows)};
    int row = 1;
    for (const std::string& line : lines) grid.write(row++, 1, cp(line), normalAttr);
}

// Keys come as CP866 bytes, so the Russian letter is matched in both cases, small A9 and capital
// 89.
bool isQuit(const std::string& key) {
    // q, also on a Russian layout (й)
    return key == "q" || key == "Q" || key == "\xA9" || key == "\x89";
}

}  // namespace

std::uint8_t stateAttribute(StationState s) {
    return lookOf(s).cell;
}

std::string stateName(StationState s) {
    return tr(lookOf(s).name);
}

void drawRoom(CellGrid& grid, RoomView& view, const RoomMoment& at) {
    grid.clear(normalAttr);
    if (grid.rows() < smallestViewRows || grid.columns() < smallestViewColumns)
        return drawEnlargeRequest(grid);
    if (view.answersOpen) {
        const auto shown = shownStations(view, at);
        int index = 0;
        // With answers open but no station left to show, the view falls back to the list, which
        // then says why it is empty.
        if (const StationTest* t = pickedStation(view, shown, index)) return drawAnswers(grid, view, at, *t);
        view.answersOpen = false;
    }
    drawList(grid, view, at);
}

namespace {

// A key while the filter's line is open.
void typeFilter(RoomView& view, const std::string& key) {
    // Typing changes view.typed alone; Enter copies it to the filter and returns the list to its
    // top, while Esc leaves the old filter in force.
    if (key == keys::enter) {
        view.filter = view.typed;
        view.typingFilter = false;
        view.top = 0;
    } else if (key == keys::esc) {
        view.typingFilter = false;
    } else if (key == keys::backspace) {
        if (!view.typed.empty()) view.typed.pop_back();
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && key[0] != '\x7f' &&
               view.typed.size() < filterLongest) {
        view.typed += key;
    }
}

// A key while one station's answers fill the screen.
void answersKey(RoomView& view, const std::string& key, int page) {
    // Moving up stops at 0 here, but moving down has no limit: the number of answers is not known
    // in this function, and drawAnswers clamps the result.
    if (key == keys::esc || key == keys::enter || key == keys::backspace)
        view.answersOpen = false;
    else if (key == keys::up)
        view.answersTop = std::max(0, view.answersTop - 1);
    else if (key == keys::down)
        ++view.answersTop;
    else if (key == keys::pageUp)
        view.answersTop = std::max(0, view.answersTop - page);
    else if (key == keys::pageDown)
        view.answersTop += page;
}

// Where a moving key takes the pick in a list of `count` from `index`;
// `index` itself for any other key.
int movedTo(const std::string& key, int index, int count, int page) {
    // The result may lie outside the list, below 0 or past the last; takeRoomKey clamps it.
    if (key == keys::up) return index - 1;
    if (key == keys::down) return index + 1;
    if (key == keys::pageUp) return index - page;
    if (key == keys::pageDown) return index + page;
    if (key == keys::home) return 0;
    if (key == keys::end) return count - 1;
    return index;
}

}  // namespace

bool takeRoomKey(RoomView& view, const std::string& key, const RoomMoment& at, int rows) {
    // The open filter line comes before isQuit, so q, s and / can be typed into a filter. Quitting
    // comes before the answers, so q leaves from there as well.
    if (view.typingFilter) {
        typeFilter(view, key);
        return true;
    }
    if (isQuit(key)) return false;
    if (view.answersOpen) {
        answersKey(view, key, std::max(1, rows - 4));
        return true;
    }
    const auto shown = shownStations(view, at);
    int index = 0;
    pickedStation(view, shown, index);
    const int count = static_cast<int>(shown.size());
    if (key == keys::enter && count > 0) {
        view.answersOpen = true;
        view.answersTop = 0;
    } else if (key == "s" || key == "S" || key == "\xEB" || key == "\x9B") {  // also ы
        // Steps to the next order and wraps round after the last. view.picked is not touched, so
        // the same station stays picked wherever it moves.
        view.sort = static_cast<SortOrder>((static_cast<int>(view.sort) + 1) % sortOrderCount);
    } else if (key == "/") {
        view.typingFilter = true;
        view.typed = view.filter;
    }
    // Keys handled above are not moving keys, so they give index back and change nothing here.
    // From index 3 of 5, a page of 19 asks for 22 and gets 4. An empty list is left out, as clamp
    // needs an upper bound not below the lower.
    const int wanted = movedTo(key, index, count, listRows(rows));
    if (count > 0 && wanted != index)
        view.picked = shown[static_cast<std::size_t>(std::clamp(wanted, 0, count - 1))]->station;
    return true;
}

}  // namespace testoria
