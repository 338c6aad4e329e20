#include "console/text_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/file_opening.h"
#include "console/kept_appends.h"
#include "console/virtual/virtual_console.h"
#include "support/lock_holder.h"
#include "text/content_encoding.h"
#include "text/cp866.h"
#include "text/station_error.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

// A fresh directory for each test, removed afterwards.
fs::path freshDirectory() {
    static std::atomic<int> counter{0};
    fs::path d = fs::temp_directory_path() /
                 ("testoria-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(d);
    return d;
}

class TextFilesTest : public ::testing::Test {
protected:
    void TearDown() override {
        c.closeAllFiles();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string contents(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The error an action fails with; error 0 when it does not fail.
    template <typename Action>
    StationError failure(Action&& action) {
        try {
            action();
        } catch (const StationError& e) {
            return e;
        }
        return StationError(0, "no error");
    }
    // Every line of a file as readFileLine gives it, up to atFileEnd; opened
    // as a content file when `content` is set.
    std::vector<std::string> lines(const std::string& bytes, bool content = false) {
        write("T.QZ", bytes);
        if (content)
            c.openContentFile("T.QZ", 1);
        else
            c.openFile("T.QZ", 1, FileMode::input);
        std::vector<std::string> got;
        for (int guard = 0; !c.atFileEnd(1) && guard < 100000; ++guard) got.push_back(c.readFileLine(1));
        c.closeFile(1);
        return got;
    }

    fs::path dir_ = freshDirectory();
    VirtualConsole c{dir_};
};

using Lines = std::vector<std::string>;

TEST_F(TextFilesTest, ReadFileLineEndsAtCrLfCrOrLf) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const std::string long300 = std::string(255, 'a') + std::string(45, 'b');
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},        // no line end after the last line
        {"a\rb\r", {"a", "b"}},        // a lone CR ends a line
        {"a\nb\n", {"a", "b"}},        // so does a lone LF (Unix editors)
        {"a\r\r\nb\r\n", {"a", "b"}},  // CR LF converted to CR LF once more
        {"a\r\rb", {"a", "", "b"}},    // two lone CRs are two line ends
        {"a\n\r\nb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
        {"ab\x1A"
         "cd\r\n",
         {"ab"}},  // Ctrl-Z ends the file
        {"ab\r\n\x1A", {"ab"}},
        {long300 + "\r\nz\r\n", {std::string(255, 'a'), std::string(45, 'b'), "z"}},
        {std::string(255, 'c') + "\r\nz\r\n", {std::string(255, 'c'), "z"}},
        {std::string(510, 'd'), {std::string(255, 'd'), std::string(255, 'd')}},
        {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
    };
    for (const auto& k : cases) EXPECT_EQ(lines(k.bytes), k.lines) << '"' << k.bytes.substr(0, 20) << '"';
}

TEST_F(TextFilesTest, LinesAcrossTheReadAheadBlockAreWhole) {
    // Files are read ahead in blocks of 64 KiB: line ends, CR LF pairs, CR
    // CR LF, a lone CR and Ctrl-Z falling on a block's last or first byte
    // must read as anywhere else.
    constexpr std::size_t block = 64 * 1024;
    for (std::size_t shift = 0; shift < 12; ++shift) {
        std::string bytes(block - 1 - shift % 4, 'x');  // the first line ends near the block's end
        bytes += shift < 4 ? "\r\n" : shift < 8 ? "\r\r\n" : "\r";
        bytes += "second\nthird\r\n";
        bytes += std::string(block, 'y') + "\r\n\x1A" + "never read";
        write("B.QZ", bytes);
        c.openFile("B.QZ", 1, FileMode::input);
        Lines got;
        std::string line;
        while (!c.atFileEnd(1)) {
            c.readFileLine(1, line);
            got.push_back(line);
        }
        c.closeFile(1);
        const std::size_t firstLength = block - 1 - shift % 4;
        std::size_t firstPieces = (firstLength + 254) / 255;  // 255 bytes a read
        ASSERT_EQ(got.size(), firstPieces + 2 + (block + 254) / 255) << "shift " << shift;
        std::string first;
        for (std::size_t i = 0; first.size() < firstLength; ++i) first += got[i];
        EXPECT_EQ(first, std::string(firstLength, 'x')) << "shift " << shift;
        EXPECT_EQ(got[firstPieces], "second") << "shift " << shift;
        EXPECT_EQ(got[firstPieces + 1], "third") << "shift " << shift;
        std::string last;
        for (std::size_t i = firstPieces + 2; i < got.size(); ++i) last += got[i];
        EXPECT_EQ(last, std::string(block, 'y')) << "shift " << shift;
    }
}

TEST_F(TextFilesTest, ReadingPastTheEndNamesTheFileAndLine) {
    for (std::string bytes : {"one\r\ntwo\r\n", "one\r\ntwo", "one\r\ntwo\r\n\x1Athree\r\n"}) {
        write("21.QZ", bytes);
        c.openFile("21.QZ", 2, FileMode::input);
        EXPECT_EQ(c.readFileLine(2), "one");
        EXPECT_FALSE(c.atFileEnd(2));
        EXPECT_EQ(c.readFileLine(2), "two");
        EXPECT_TRUE(c.atFileEnd(2)) << "the end is known once the last line is read";
        StationError e = failure([&] { c.readFileLine(2); });
        EXPECT_EQ(e.number(), 62);
        EXPECT_EQ(e.file(), "21.QZ");
        EXPECT_EQ(e.line(), 3);
        EXPECT_NE(std::string(e.what()).find("21.QZ, line 3"), std::string::npos) << e.what();
        EXPECT_EQ(failure([&] { c.readFileNumber(2); }).number(), 62);
        c.closeFile(2);
    }
}

TEST_F(TextFilesTest, ReadFileNumberStopsAtBlankCommaOrLineEnd) {
    struct Case {
        std::string bytes;
        double number;
        std::string nextLine;  // what readFileLine gives next; empty: the file has ended
    };
    const Case cases[] = {
        {utf8ToCp866("25 Кинематика\r\nx\r\n"), 25, utf8ToCp866("Кинематика")},
        {"3,Title\r\nx\r\n", 3, "Title"},
        {"  12  \r\nX\r\n", 12, "X"},
        {"\t7\r\nX\r\n", 7, "X"},
        {"7\nX\n", 7, "X"},
        {"7\rX\r", 7, "X"},
        {"2.5e1\r\nX", 25, "X"},
        {"abc\r\nX\r\n", 0, "X"},
        {"7\r\n", 7, ""},
        {"7", 7, ""},
        {"-4 ", -4, ""},
    };
    for (const auto& k : cases) {
        write("N.QZ", k.bytes);
        c.openFile("N.QZ", 3, FileMode::input);
        EXPECT_DOUBLE_EQ(c.readFileNumber(3), k.number) << k.bytes;
        if (k.nextLine.empty()) {
            EXPECT_TRUE(c.atFileEnd(3)) << "the number consumed the line end: " << k.bytes;
        } else {
            EXPECT_EQ(c.readFileLine(3), k.nextLine) << k.bytes;
        }
        c.closeFile(3);
    }
}

TEST_F(TextFilesTest, LinesAreCountedForMessages) {
    write("L.QZ", "5 title\r\nsecond\r\n");
    c.openFile("L.QZ", 1, FileMode::input);
    c.readFileNumber(1);
    EXPECT_EQ(c.files().lineNumber(1), 1);
    c.readFileLine(1);  // the rest of line 1
    EXPECT_EQ(c.files().lineNumber(1), 1);
    c.readFileLine(1);
    EXPECT_EQ(c.files().lineNumber(1), 2);
    EXPECT_EQ(failure([&] { c.readFileLine(1); }).line(), 3);
}

TEST_F(TextFilesTest, OpenModes) {
    StationError missing = failure([&] { c.openFile("NONE.QZ", 1, FileMode::input); });
    EXPECT_EQ(missing.number(), 53);
    EXPECT_EQ(missing.file(), "NONE.QZ");

    write("OUT.QZ", "old contents\r\n");
    c.openFile("OUT.QZ", 1, FileMode::output);
    c.writeFileText(1, "new");
    c.writeFileLineEnd(1);
    c.closeFile(1);
    EXPECT_EQ(contents("OUT.QZ"), "new\r\n") << "O empties the file";

    c.openFile("FRESH.QZ", 1, FileMode::output);
    c.closeFile(1);
    EXPECT_TRUE(fs::exists(dir_ / "FRESH.QZ"));
    EXPECT_EQ(contents("FRESH.QZ"), "");

    c.openFile("LOG.QZ", 1, FileMode::append);
    c.writeFileText(1, "first");
    c.writeFileLineEnd(1);
    c.closeFile(1);
    c.openFile("LOG.QZ", 1, FileMode::append);
    c.writeFileText(1, utf8ToCp866("второй"));
    c.writeFileLineEnd(1);
    c.closeFile(1);
    EXPECT_EQ(contents("LOG.QZ"), "first\r\n" + utf8ToCp866("второй") + "\r\n") << "A creates, then appends";
}

TEST_F(TextFilesTest, RefusedOpens) {
    write("A.QZ", "a\r\n");
    c.openFile("A.QZ", 1, FileMode::input);
    EXPECT_EQ(failure([&] { c.openFile("OTHER.QZ", 1, FileMode::output); }).number(), 55)
        << "number already open";
    EXPECT_EQ(failure([&] { c.openFile("A.QZ", 2, FileMode::output); }).number(), 55)
        << "written while it is read";
    EXPECT_EQ(failure([&] { c.openFile("A.QZ", 2, FileMode::append); }).number(), 55);
    c.openFile("A.QZ", 2, FileMode::input);  // reading it twice is fine
    EXPECT_EQ(c.readFileLine(2), "a");
    EXPECT_EQ(c.readFileLine(1), "a");
    EXPECT_EQ(failure([&] { c.openFile("A.QZ", 0, FileMode::input); }).number(), 52);
    EXPECT_EQ(failure([&] { c.openFile("A.QZ", 256, FileMode::input); }).number(), 52);
    EXPECT_EQ(failure([&] { c.openFile("NODIR/X.QZ", 3, FileMode::output); }).number(), 76);
    fs::create_directory(dir_ / "SUB");
    EXPECT_EQ(failure([&] { c.openFile("SUB", 3, FileMode::input); }).number(), 75);
    EXPECT_FALSE(c.files().isOpen(3));
}

TEST_F(TextFilesTest, ReadOnlyFileIsNotWritten) {
    write("PROTOCOL.QZ", "kept\r\n");
    fs::permissions(dir_ / "PROTOCOL.QZ",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (FileMode mode : {FileMode::append, FileMode::output}) {
        StationError e = failure([&] { c.openFile("PROTOCOL.QZ", 1, mode); });
        EXPECT_EQ(e.number(), 70) << static_cast<int>(mode);
        EXPECT_EQ(e.file(), "PROTOCOL.QZ");
    }
    EXPECT_EQ(contents("PROTOCOL.QZ"), "kept\r\n");
    c.openFile("PROTOCOL.QZ", 1, FileMode::input);
    EXPECT_EQ(c.readFileLine(1), "kept");
}

TEST_F(TextFilesTest, WrongUseOfANumber) {
    write("A.QZ", "a\r\n");
    EXPECT_EQ(failure([&] { c.readFileLine(9); }).number(), 52);
    EXPECT_EQ(failure([&] { c.writeFileText(9, "x"); }).number(), 52);
    c.openFile("A.QZ", 1, FileMode::input);
    EXPECT_EQ(failure([&] { c.writeFileText(1, "x"); }).number(), 54);
    c.openFile("B.QZ", 2, FileMode::output);
    EXPECT_EQ(failure([&] { c.readFileLine(2); }).number(), 54);
    EXPECT_EQ(failure([&] { c.atFileEnd(2); }).number(), 54);
}

TEST_F(TextFilesTest, ClosingAndDeleting) {
    c.closeFile(7);  // not open: nothing happens
    write("A.QZ", "a\r\n");
    c.openFile("A.QZ", 1, FileMode::input);
    c.openFile("B.QZ", 2, FileMode::output);
    c.writeFileText(2, "b");
    c.closeAllFiles();
    EXPECT_FALSE(c.files().isOpen(1));
    EXPECT_FALSE(c.files().isOpen(2));
    EXPECT_EQ(contents("B.QZ"), "b") << "closing writes what was given";
    c.openFile("A.QZ", 1, FileMode::input);  // the number is free again

    c.deleteFile("B.QZ");
    EXPECT_FALSE(fs::exists(dir_ / "B.QZ"));
    StationError e = failure([&] { c.deleteFile("B.QZ"); });
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.file(), "B.QZ");
}

TEST_F(TextFilesTest, ContentFilesInUtf8AreReadAsCodePage866) {
    const std::string utf8 = "3\nКинематика\n*1\n#1Что изучает кинематика?\n$Движение тел\n";
    const Lines expected = {"3", utf8ToCp866("Кинематика"), "*1", utf8ToCp866("#1Что изучает кинематика?"),
                            utf8ToCp866("$Движение тел")};
    auto crLf = [](const std::string& text) {
        std::string out;
        for (char ch : text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
        ContentEncoding encoding;
    } cases[] = {
        {"UTF-8, LF", utf8, ContentEncoding::utf8},
        {"UTF-8, CR LF", crLf(utf8), ContentEncoding::utf8},
        {"UTF-8 with its mark, LF", std::string(utf8Mark) + utf8, ContentEncoding::utf8WithMark},
        {"UTF-8 with its mark, CR LF", std::string(utf8Mark) + crLf(utf8), ContentEncoding::utf8WithMark},
        {"code page 866, CR LF", utf8ToCp866(crLf(utf8)), ContentEncoding::cp866},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(lines(k.bytes, true), expected);
        c.openContentFile("T.QZ", 2);
        EXPECT_EQ(c.files().encoding(2), k.encoding);
        EXPECT_DOUBLE_EQ(c.readFileNumber(2), 3);  // the mark is not part of line 1
        c.closeFile(2);
    }
    // Opened as a plain file, the same bytes are read as they are.
    EXPECT_EQ(lines(utf8).at(1), "Кинематика");
}

// A content file whose bytes the caller read already reads as the file
// would, line for line in every encoding, without being read again; it is
// still opened, so a file gone is still an error.
TEST_F(TextFilesTest, AProvidedContentFileReadsAsTheFileItself) {
    const std::string letters = std::string(300, 'x') + "\r\n";
    const std::string cases[] = {
        "3, 4\r\nКинематика\r\n*1\r\n" + letters + "$да\rлишнее\r\r\nконец",
        std::string(utf8Mark) + "3\nКинематика\n*1\n#1Что изучает кинематика?\n",
        utf8ToCp866("3\r\nКинематика\r\n*1\r\n$скорость\x1A*\r\n"),
        "",
    };
    // Each case in a file of its own: what is provided stays so.
    auto readAll = [&](const std::string& name) {
        Lines got;
        c.openContentFile(name, 1);
        if (!c.atFileEnd(1)) got.push_back(std::to_string(c.readFileNumber(1)));
        for (int guard = 0; !c.atFileEnd(1) && guard < 1000; ++guard) {
            got.push_back(c.readFileLine(1));
            got.push_back(std::to_string(c.files().lineNumber(1)));
        }
        got.push_back(encodingName(c.files().encoding(1)));
        c.closeFile(1);
        return got;
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::string& bytes = cases[k];
        const std::string name = "T" + std::to_string(k) + ".QZ";
        SCOPED_TRACE(name);
        write(name, bytes);
        const Lines fromTheFile = readAll(name);
        c.files().provideContent(name, SharedText(bytes), contentEncoding(bytes));
        write(name, "1\r\nsomething else\r\n");
        EXPECT_EQ(readAll(name), fromTheFile);
        // Read in place, the same reads, from the text provided.
        Lines inPlace;
        c.openContentFile(name, 1);
        if (!c.atFileEnd(1)) inPlace.push_back(std::to_string(c.readFileNumber(1)));
        for (int guard = 0; !c.atFileEnd(1) && guard < 1000; ++guard) {
            inPlace.emplace_back(c.files().readProvidedLine(1));
            inPlace.push_back(std::to_string(c.files().lineNumber(1)));
        }
        inPlace.push_back(encodingName(c.files().encoding(1)));
        EXPECT_TRUE(c.files().providedText(1));
        c.closeFile(1);
        EXPECT_EQ(inPlace, fromTheFile);
    }
    fs::remove(dir_ / "T0.QZ");
    EXPECT_EQ(failure([&] { c.openContentFile("T0.QZ", 1); }).number(), 53);
}

TEST_F(TextFilesTest, ContentLinesAreCountedInCharacters) {
    // 255 Cyrillic letters are 510 bytes of UTF-8 but one read of 255.
    std::string letters;
    for (int i = 0; i < 255; ++i) letters += "ж";
    EXPECT_EQ(lines(letters + "\r\nй\r\n", true), Lines({utf8ToCp866(letters), utf8ToCp866("й")}));
    EXPECT_EQ(lines(letters + "ж\r\n", true), Lines({utf8ToCp866(letters), utf8ToCp866("ж")}));
}

TEST_F(TextFilesTest, ACharacterCutBetweenTwoReadAheadBlocksIsReadWhole) {
    constexpr std::size_t block = 64 * 1024;
    for (std::size_t shift = 1; shift <= 3; ++shift) {
        // "—" (three bytes, read as "-") begins `shift` bytes before the end of the first block.
        std::string bytes;
        while (bytes.size() + 5 < block - shift) bytes += "ж\r\n";  // 4 bytes a line
        bytes += std::string(block - shift - bytes.size(), 'x') + "—ё\r\nz";
        Lines got = lines(bytes, true);
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[got.size() - 2].substr(got[got.size() - 2].size() - 2), "-" + utf8ToCp866("ё"));
        EXPECT_EQ(got.back(), "z");
    }
}

TEST_F(TextFilesTest, NamesDifferingInLetterCaseAreFound) {
    write("config.qz", "5\r\n");
    c.openFile("CONFIG.QZ", 1, FileMode::input);
    EXPECT_DOUBLE_EQ(c.readFileNumber(1), 5);
    c.closeFile(1);
    write("Protocol.Qz", "old\r\n");
    c.openFile("PROTOCOL.QZ", 1, FileMode::append);
    c.writeFileText(1, "new\r\n");
    c.closeFile(1);
    EXPECT_EQ(contents("Protocol.Qz"), "old\r\nnew\r\n");
    EXPECT_FALSE(fs::exists(dir_ / "PROTOCOL.QZ"));
    c.deleteFile("CONFIG.qz");
    EXPECT_FALSE(fs::exists(dir_ / "config.qz"));
}

}  // namespace
}  // namespace testoria

namespace testoria {
namespace {

// What stands under a file's name instead of a regular file: a FIFO (which
// would block an open or a read for ever), a symbolic link to an endless
// device, a folder. Each is refused at the open, at once, with its name.
TEST_F(TextFilesTest, OnlyRegularFilesAreOpened) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& k : cases) {
        for (FileMode mode : {FileMode::input, FileMode::output, FileMode::append}) {
            SCOPED_TRACE(std::string(k.what) + ", mode " + std::to_string(static_cast<int>(mode)));
            fs::remove_all(dir_ / "F.QZ");
            k.make(dir_ / "F.QZ");
            StationError e = failure([&] { c.openFile("F.QZ", 1, mode); });
            EXPECT_EQ(e.number(), 75);
            EXPECT_EQ(e.file(), "F.QZ");
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
            EXPECT_FALSE(c.files().isOpen(1));
        }
    }
}

TEST_F(TextFilesTest, NothingIsWrittenThroughASymbolicLink) {
    write("TARGET", "kept\r\n");
    fs::create_symlink(dir_ / "TARGET", dir_ / "PROTOCOL.QZ");
    fs::create_symlink(dir_ / "NOWHERE", dir_ / "DANGLING.QZ");
    for (const char* name : {"PROTOCOL.QZ", "DANGLING.QZ"}) {
        for (FileMode mode : {FileMode::append, FileMode::output}) {
            StationError e = failure([&] { c.openFile(name, 1, mode); });
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(contents("TARGET"), "kept\r\n");
    EXPECT_FALSE(fs::exists(dir_ / "NOWHERE"));
    // Read, a link is followed: a teacher may link a topic file in.
    c.openFile("PROTOCOL.QZ", 1, FileMode::input);
    EXPECT_EQ(c.readFileLine(1), "kept");
}

TEST_F(TextFilesTest, AFileOverSixtyFourMegabytesIsNotRead) {
    for (std::int64_t size : {maxReadBytes, maxReadBytes + 1}) {
        { std::ofstream(dir_ / "BIG.QZ", std::ios::binary | std::ios::trunc); }
        fs::resize_file(dir_ / "BIG.QZ", static_cast<std::uintmax_t>(size));  // sparse: no disk used
        StationError e = failure([&] { c.openFile("BIG.QZ", 1, FileMode::input); });
        EXPECT_EQ(e.number(), size > maxReadBytes ? 75 : 0) << size;
        c.closeAllFiles();
    }
}

TEST_F(TextFilesTest, AnAppendStartsOnANewLineBeforeAnyEndMark) {
    struct Case {
        std::string before, after;
    } cases[] = {
        {"", "NEW\r\n"},
        {"OLD\r\n", "OLD\r\nNEW\r\n"},
        {"OLD\n", "OLD\nNEW\r\n"},
        {"OLD\r\nTORN/", "OLD\r\nTORN/\r\nNEW\r\n"},
        {"OLD\r", "OLD\r\r\nNEW\r\n"},
        // A Ctrl-Z an old program left at the end: the record takes its
        // place, so older readers, which stop at it, see the record.
        {"OLD\r\n\x1A", "OLD\r\nNEW\r\n"},
        {"OLD/\x1A\x1A", "OLD/\r\nNEW\r\n"},
        {"\x1A", "NEW\r\n"},
        // One inside the file is data from before and stays.
        {"A\r\n\x1A\r\nB\r\n", "A\r\n\x1A\r\nB\r\nNEW\r\n"},
    };
    for (const auto& k : cases) {
        write("P.QZ", k.before);
        c.openFile("P.QZ", 1, FileMode::append);
        c.writeFileText(1, "NEW");
        c.writeFileLineEnd(1);
        c.closeFile(1);
        EXPECT_EQ(contents("P.QZ"), k.after);
    }
}

// Appends while another process holds the file's lock: each gives up within
// its bound, is kept, and is appended in its place once the lock is free.
class LateAppendTest : public TextFilesTest {
protected:
    void SetUp() override {
        c.files().setLockWait({std::chrono::milliseconds(200), std::chrono::milliseconds(50)});
    }
    // Appends `line` to `name` with `header`; false when it was kept.
    bool append(Console& console, const std::string& name, const std::string& line,
                const std::string& header = "") {
        console.openFile(name, 1, FileMode::append);
        if (!header.empty()) console.files().writeHeaderWhenEmpty(1, header);
        console.writeFileText(1, line);
        console.writeFileLineEnd(1);
        return console.closeFile(1);
    }
    bool append(const std::string& name, const std::string& line, const std::string& header = "") {
        return append(c, name, line, header);
    }
    static double secondsSince(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
};

TEST_F(LateAppendTest, ALockHeldForAMinuteKeepsTheRecordsUntilItIsFree) {
    write("P.QZ", "OLD\r\n");
    LockHolder holder(dir_ / "P.QZ");
    ASSERT_TRUE(holder.held());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(append("P.QZ", "ONE"));
    EXPECT_FALSE(append("P.QZ", "TWO"));
    // Far from the minute the holder keeps the lock.
    EXPECT_LT(secondsSince(start), 30);
    EXPECT_EQ(contents("P.QZ"), "OLD\r\n");
    EXPECT_EQ(c.files().keptCount("P.QZ"), 2);
    holder.release();
    EXPECT_TRUE(append("P.QZ", "THREE"));
    EXPECT_EQ(contents("P.QZ"), "OLD\r\nONE\r\nTWO\r\nTHREE\r\n");
    EXPECT_EQ(c.files().keptCount("P.QZ"), 0);
}

TEST_F(LateAppendTest, AnotherStationOrTheNextStartAppendsWhatWasKept) {
    const fs::path work = dir_ / "work";
    VirtualConsole first(dir_, work), second(dir_, work);
    first.files().setLockWait({std::chrono::milliseconds(100), std::chrono::milliseconds(20)});
    {
        LockHolder holder(dir_ / "P.QZ");
        ASSERT_TRUE(holder.held());
        EXPECT_FALSE(append(first, "P.QZ", "FIRST"));
        // At a start the lock is only tried: nothing waits, nothing is lost.
        second.files().appendKept("P.QZ");
        EXPECT_EQ(second.files().keptCount("P.QZ"), 1);
    }
    EXPECT_TRUE(append(second, "P.QZ", "SECOND"));
    EXPECT_EQ(contents("P.QZ"), "FIRST\r\nSECOND\r\n");
    {
        LockHolder holder(dir_ / "P.QZ");
        EXPECT_FALSE(append(first, "P.QZ", "THIRD"));
    }
    second.files().appendKept("P.QZ");
    EXPECT_EQ(contents("P.QZ"), "FIRST\r\nSECOND\r\nTHIRD\r\n");
    EXPECT_EQ(first.files().keptCount("P.QZ"), 0);
    // Kept only for its own file: another file of the folder takes none.
    {
        LockHolder holder(dir_ / "P.QZ");
        EXPECT_FALSE(append(first, "P.QZ", "FOURTH"));
    }
    EXPECT_TRUE(append(second, "Q.QZ", "OTHER"));
    EXPECT_EQ(contents("Q.QZ"), "OTHER\r\n");
    EXPECT_EQ(second.files().keptCount("P.QZ"), 1);
}

TEST_F(LateAppendTest, AFileMadeByAKeptAppendGetsItsHeaderOnce) {
    {
        LockHolder holder(dir_ / "J.CSV");  // the file is made, empty, by the holder
        EXPECT_FALSE(append("J.CSV", "ROW1", "HEAD\r\n"));
        EXPECT_FALSE(append("J.CSV", "ROW2", "HEAD\r\n"));
    }
    EXPECT_TRUE(append("J.CSV", "ROW3", "HEAD\r\n"));
    EXPECT_EQ(contents("J.CSV"), "HEAD\r\nROW1\r\nROW2\r\nROW3\r\n");
}

TEST_F(LateAppendTest, NothingKeptMakesNoFileAtTheStart) {
    c.files().appendKept("P.QZ");
    EXPECT_FALSE(fs::exists(dir_ / "P.QZ"));
}

TEST_F(LateAppendTest, AKeptRecordAlreadyAppendedIsNotAppendedTwice) {
    // A station stopped between appending a kept record and removing it.
    write("P.QZ", "OLD\r\nONE\r\n");
    const fs::path folder = c.workingFolder().folder();
    keepAppend(folder, keptAppendTarget(dir_ / "P.QZ"), "", "ONE\r\n");
    EXPECT_TRUE(append("P.QZ", "TWO"));
    EXPECT_EQ(contents("P.QZ"), "OLD\r\nONE\r\nTWO\r\n");
}

TEST_F(LateAppendTest, AnEntryThatIsNotWholeIsLeftAlone) {
    const fs::path folder = c.workingFolder().folder();
    keepAppend(folder, keptAppendTarget(dir_ / "P.QZ"), "", "ONE\r\n");
    ASSERT_EQ(c.files().keptCount("P.QZ"), 1);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with("KEPT-")) continue;
        fs::resize_file(entry.path(), fs::file_size(entry.path()) - 2);  // cut off in the making
    }
    EXPECT_EQ(c.files().keptCount("P.QZ"), 0);
    EXPECT_TRUE(append("P.QZ", "TWO"));
    EXPECT_EQ(contents("P.QZ"), "TWO\r\n");
}

}  // namespace
}  // namespace testoria
