#include "screen/text_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen_buffer.h"

namespace testoria {
namespace {

// Where the screen's cursor ends, counting the rows it scrolled.
struct Place {
    int row = 0, column = 0;
    bool operator==(const Place&) const = default;
};

Place placeOf(const ScreenBuffer& screen, std::uint64_t scrollsBefore) {
    return {screen.cursorRow() + static_cast<int>(screen.scrollCount() - scrollsBefore),
            screen.cursorColumn()};
}

// The cursor moves as the screen's own cursor does, from every column, for
// texts of every length a file line can have, near the foot of the screen
// where writing scrolls.
TEST(TextCursor, MovesAsTheScreenDoes) {
    const std::string text(300, 'x');
    for (int row : {5, 24})
        for (int column = 1; column <= screenColumns; ++column) {
            for (std::size_t length = 0; length <= text.size(); ++length) {
                ScreenBuffer screen;
                screen.moveCursor(row, column);
                const auto scrolls = screen.scrollCount();
                screen.writeText(std::string_view(text).substr(0, length));
                TextCursor cursor(row, column);
                cursor.write(length);
                ASSERT_EQ((Place{cursor.row(), cursor.column()}), placeOf(screen, scrolls))
                    << "row " << row << ", column " << column << ", length " << length;
            }
            for (int tab = 1; tab <= screenColumns; ++tab) {
                ScreenBuffer screen;
                screen.moveCursor(row, column);
                const auto scrolls = screen.scrollCount();
                screen.tabTo(tab);
                screen.newLine();
                TextCursor cursor(row, column);
                cursor.tabTo(tab);
                cursor.newLine();
                ASSERT_EQ((Place{cursor.row(), cursor.column()}), placeOf(screen, scrolls))
                    << "row " << row << ", column " << column << ", tab to " << tab;
            }
        }
}

TEST(RowsTaken, ByTheScreensWrapping) {
    struct Case {
        int column;
        std::size_t length;
        int rows;
    };
    // From column 2 a text of 79 characters ends in the last column and
    // wraps; one of 80 does not fit the rest of the row and starts below it.
    for (const Case& c : {Case{2, 0, 1}, Case{2, 78, 1}, Case{2, 79, 2}, Case{2, 80, 3}, Case{1, 79, 1},
                          Case{1, 80, 2}, Case{1, 160, 3}, Case{3, 78, 2}, Case{2, 255, 5}})
        EXPECT_EQ(rowsTaken(c.column, std::string(c.length, 'x')), c.rows)
            << "column " << c.column << ", length " << c.length;
}

}  // namespace
}  // namespace testoria
