// The same content written as today's editors save it (UTF-8, with or
// without the byte-order mark, LF or CR LF) and as the old station's code
// page 866 (CR LF, or the CR CR LF of a file converted twice) gives the same
// visit: every screen shown, the working file and the protocol line.
#include "text/content_encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "main/main_cycle.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// Written with LF line ends; each way of saving turns them into its own.
const std::string config = "1\n2 вопроса в тесте\n1\n30 секунд\nЖ7q код\n0\n";
const std::string catalog = "1 Механика\n#\n1 Кинематика — движение\n#\n";
const std::string topic =
    "3\nКинематика. Ёмкость «вопросов» №1\nВопросы составлены для первого курса\n"
    "*1\n#1Что изучает кинематика?\n$Движение тел без учёта его причин\n?Причины движения тел\n"
    "?Равновесие тел\n"
    "*2\n#3\n#2Какова единица скорости?\n#3В чём измеряют скорость?\n$метр в секунду\n?метр\n"
    "*3\nУскорение - это\n?скорость тела\n$изменение скорости за единицу времени\n*\n";

enum class Saved { utf8Lf, utf8CrLf, markedLf, markedCrLf, cp866CrLf, cp866CrCrLf };

struct Saving {
    const char* name;
    Saved saved;
};

void PrintTo(const Saving& s, std::ostream* os) {
    *os << s.name;
}

std::string withLineEnds(const std::string& text, const std::string& end) {
    std::string out;
    for (char ch : text) out += ch == '\n' ? end : std::string(1, ch);
    return out;
}

std::string saved(const std::string& utf8, Saved how) {
    switch (how) {
        case Saved::utf8Lf:
            return utf8;
        case Saved::utf8CrLf:
            return withLineEnds(utf8, "\r\n");
        case Saved::markedLf:
            return std::string(utf8Mark) + utf8;
        case Saved::markedCrLf:
            return std::string(utf8Mark) + withLineEnds(utf8, "\r\n");
        case Saved::cp866CrLf:
            return utf8ToCp866(withLineEnds(utf8, "\r\n"));
        case Saved::cp866CrCrLf:
            return utf8ToCp866(withLineEnds(utf8, "\r\r\n"));
    }
    return {};
}

struct VisitRecord {
    std::vector<std::string> screens;
    std::string workingFile, protocol;
};

// Registration, block 1 and topic 1, both questions answered (the first
// with its pointer's answer marked), then the final screen.
VisitRecord visit(Saved how) {
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "CONFIG.QZ", saved(config, how));
    ContentDir::writeBytes(dir.path() / "CATALOG.QZ", saved(catalog, how));
    ContentDir::writeBytes(dir.path() / "11.QZ", saved(topic, how));
    VirtualConsole console(dir.path());
    Station st(console);
    console.recordScreens();
    console.type("x");
    console.type("\r", 1);
    console.type("bdfyjd\r", 1);
    console.type("101\r", 1);
    console.type("abp\r", 1);
    console.type("1\r", 1);
    console.type("1\r", 1);
    console.press(keys::right, 3);
    console.press(keys::enter, 0.5);
    console.type("\r", 1);
    console.press(keys::enter, 2);
    console.type("\r", 1);
    EXPECT_THROW(mainCycle(st), ScriptEnded);  // on the final screen
    return {console.recordedScreens(), ContentDir::readBytes(console.workingFolder().file()),
            ContentDir::readBytes(dir.path() / "PROTOCOL.QZ")};
}

bool anyScreenHolds(const VisitRecord& v, const std::string& utf8) {
    const std::string bytes = utf8ToCp866(utf8);
    for (const auto& screen : v.screens) {
        std::string characters;
        for (std::size_t i = 0; i < screen.size(); i += 2) characters += screen[i];
        if (characters.find(bytes) != std::string::npos) return true;
    }
    return false;
}

class SavedContent : public ::testing::TestWithParam<Saving> {};

TEST_P(SavedContent, GivesTheVisitOfTheCodePageFile) {
    static const VisitRecord cp866 = visit(Saved::cp866CrLf);
    ASSERT_GT(cp866.screens.size(), 20u);
    // The code page file shows its Cyrillic as written; what the code page
    // cannot hold was written as "?" in it.
    ASSERT_TRUE(anyScreenHolds(cp866, "Кинематика. Ёмкость ?вопросов? №1"));
    ASSERT_TRUE(anyScreenHolds(cp866, "1 Кинематика ? движение"));
    ASSERT_NE(cp866.protocol.find(utf8ToCp866("/ИВАНОВ/101ФИЗ")), std::string::npos);

    const VisitRecord v = visit(GetParam().saved);
    ASSERT_EQ(v.screens.size(), cp866.screens.size());
    for (std::size_t i = 0; i < v.screens.size(); ++i)
        EXPECT_EQ(v.screens[i], cp866.screens[i]) << "screen " << i;
    EXPECT_EQ(v.workingFile, cp866.workingFile);
    EXPECT_EQ(v.protocol, cp866.protocol);
    EXPECT_EQ(v.protocol.substr(v.protocol.size() - 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Savings, SavedContent,
                         ::testing::Values(Saving{"Utf8Lf", Saved::utf8Lf},
                                           Saving{"Utf8CrLf", Saved::utf8CrLf},
                                           Saving{"Utf8WithMarkLf", Saved::markedLf},
                                           Saving{"Utf8WithMarkCrLf", Saved::markedCrLf},
                                           Saving{"Cp866CrLf", Saved::cp866CrLf},
                                           Saving{"Cp866ConvertedTwice", Saved::cp866CrCrLf}),
                         [](const auto& param) { return std::string(param.param.name); });

// The supervisor code of a UTF-8 configuration is its first three characters,
// typed as the keyboard delivers them.
TEST(SavedContentCode, ACyrillicCodeInUtf8Unlocks) {
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "CONFIG.QZ", saved(config, Saved::utf8Lf));
    ContentDir::writeBytes(dir.path() / "CATALOG.QZ", saved(catalog, Saved::utf8Lf));
    VirtualConsole console(dir.path());
    Station st(console);
    startUp(st);
    EXPECT_EQ(st.state.supervisorCode, utf8ToCp866("Ж7q"));
    console.press(keys::esc, 1);
    console.typeUtf8("Ж7q");
    finalScreen(st);
    EXPECT_TRUE(console.scriptDone());
}

}  // namespace
}  // namespace testoria
