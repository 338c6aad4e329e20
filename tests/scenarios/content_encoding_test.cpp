// The same content written as today's editors save it (UTF-8, with or
// without the byte-order mark, Windows-1251, KOI8-R; LF or CR LF) and as the
// old station's code page 866 (CR LF, LF, or the CR CR LF of a file
// converted twice) gives the same visit: every screen shown, the working
// file and the protocol line. The other encodings are made by iconv.
#include "text/content_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "main/configuration.h"
#include "main/main_cycle.h"
#include "support/content_test_dir.h"
#include "support/saved_text.h"
#include "support/visit_keys.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// Written with LF line ends; each way of saving turns them into its own.
// Only what all four encodings hold (KOI8-R has no «», — or №).
const std::string config = "1\n2 вопроса в тесте\n1\n30 секунд\nЖ7q код\n0\n";
const std::string catalog = "1 Механика\n#\n1 Кинематика - движение\n#\n";
const std::string topic =
    "3\nКинематика. Ёмкость \"вопросов\", ёж\nВопросы составлены для первого курса\n"
    "*1\n#1Что изучает кинематика?\n$Движение тел без учёта его причин\n?Причины движения тел\n"
    "?Равновесие тел\n"
    "*2\n#3\n#2Какова единица скорости?\n#3В чём измеряют скорость?\n$метр в секунду\n?метр\n"
    "*3\nУскорение - это\n?скорость тела\n$изменение скорости за единицу времени\n*\n";

enum class Saved {
    utf8Lf,
    utf8CrLf,
    markedLf,
    markedCrLf,
    windows1251CrLf,
    windows1251Lf,
    koi8rLf,
    koi8rCrLf,
    cp866CrLf,
    cp866Lf,
    cp866CrCrLf
};

struct Saving {
    const char* name;
    Saved saved;
};

void PrintTo(const Saving& s, std::ostream* os) {
    *os << s.name;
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
        case Saved::windows1251CrLf:
            return encodedWith(withLineEnds(utf8, "\r\n"), "WINDOWS-1251");
        case Saved::windows1251Lf:
            return encodedWith(utf8, "WINDOWS-1251");
        case Saved::koi8rLf:
            return encodedWith(utf8, "KOI8-R");
        case Saved::koi8rCrLf:
            return encodedWith(withLineEnds(utf8, "\r\n"), "KOI8-R");
        case Saved::cp866CrLf:
            return encodedWith(withLineEnds(utf8, "\r\n"), "CP866");
        case Saved::cp866Lf:
            return encodedWith(utf8, "CP866");
        case Saved::cp866CrCrLf:
            return encodedWith(withLineEnds(utf8, "\r\r\n"), "CP866");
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
    visit::registerStudent(console);
    visit::chooseTopic(console);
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
    // The code page file shows its Cyrillic as written.
    ASSERT_TRUE(anyScreenHolds(cp866, "Кинематика. Ёмкость \"вопросов\", ёж"));
    ASSERT_TRUE(anyScreenHolds(cp866, "1 Кинематика - движение"));
    ASSERT_NE(cp866.protocol.find(utf8ToCp866("/ИВАНОВ/101ФИЗ")), std::string::npos);

    const VisitRecord v = visit(GetParam().saved);
    ASSERT_EQ(v.screens.size(), cp866.screens.size());
    for (std::size_t i = 0; i < v.screens.size(); ++i)
        EXPECT_TRUE(v.screens[i] == cp866.screens[i]) << "screen " << i << " differs";
    EXPECT_EQ(v.workingFile, cp866.workingFile);
    EXPECT_EQ(v.protocol, cp866.protocol);
    EXPECT_EQ(v.protocol.substr(v.protocol.size() - 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Savings, SavedContent,
    ::testing::Values(Saving{"Utf8Lf", Saved::utf8Lf}, Saving{"Utf8CrLf", Saved::utf8CrLf},
                      Saving{"Utf8WithMarkLf", Saved::markedLf},
                      Saving{"Utf8WithMarkCrLf", Saved::markedCrLf},
                      Saving{"Windows1251CrLf", Saved::windows1251CrLf},
                      Saving{"Windows1251Lf", Saved::windows1251Lf}, Saving{"Koi8rLf", Saved::koi8rLf},
                      Saving{"Koi8rCrLf", Saved::koi8rCrLf}, Saving{"Cp866CrLf", Saved::cp866CrLf},
                      Saving{"Cp866Lf", Saved::cp866Lf}, Saving{"Cp866ConvertedTwice", Saved::cp866CrCrLf}),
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
    EXPECT_EQ(st.state.configuration.supervisorCode, utf8ToCp866("Ж7q"));
    console.press(keys::esc, 1);
    console.typeUtf8("Ж7q");
    finalScreen(st);
    EXPECT_TRUE(console.scriptDone());
}

// The lower-case three-letter codes (33 letters with ё) in an old CONFIG.QZ
// in code page 866: every one whose bytes happen to be valid UTF-8 ("сок"
// is U+1BAA), and every 37th of the others, read by the station and typed
// after Esc on the final screen, unlocks it. (The text unit test reads all
// 35,937 through the same decoder.)
TEST(SavedContentCode, EveryLowerCaseCp866CodeUnlocks) {
    const std::string letters = "абвгдежзийклмнопрстуфхцчшщъыьэюяё";
    std::vector<std::string> utf8Letters;
    for (std::size_t i = 0; i < letters.size(); i += 2) utf8Letters.push_back(letters.substr(i, 2));
    ASSERT_EQ(utf8Letters.size(), 33u);
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "CATALOG.QZ", saved(catalog, Saved::cp866CrLf));
    VirtualConsole console(dir.path());
    Station st(console);
    int read = 0, unlocked = 0, validUtf8 = 0, n = 0;
    for (const auto& a : utf8Letters)
        for (const auto& b : utf8Letters)
            for (const auto& c : utf8Letters) {
                std::string code = a;
                code += b;
                code += c;
                const std::string bytes = encodedWith(code, "CP866");
                ++read;
                const bool looksUtf8 =
                    utf8Step(bytes).kind == Utf8Step::character && utf8Step(bytes).length == 3;
                validUtf8 += looksUtf8;
                if (!looksUtf8 && n++ % 37 != 0) continue;
                ContentDir::writeBytes(dir.path() / "CONFIG.QZ",
                                       "1\r\n10\r\n1\r\n30\r\n" + bytes + "\r\n0\r\n");
                st.state.configuration = readConfiguration(st.console);
                ASSERT_EQ(st.state.configuration.supervisorCode, bytes) << code;
                console.press(keys::esc, 1);
                console.typeUtf8(code);
                finalScreen(st);
                ASSERT_TRUE(console.scriptDone()) << code;
                ++unlocked;
            }
    EXPECT_EQ(read, 33 * 33 * 33);
    EXPECT_EQ(validUtf8, 3840);  // 10.7% of them
    std::printf(
        "lower-case CP866 codes: %d, %d of them valid UTF-8; %d read by the station and typed, all "
        "unlocked\n",
        read, validUtf8, unlocked);
}

}  // namespace
}  // namespace testoria
