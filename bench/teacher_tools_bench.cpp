// The teacher tools beside `cat` on the same files, as a teacher runs them:
// `testoria --check` on the largest topic a file may hold (32,767
// questions), once more with lone CRs for line ends (no line is looked for
// to the file's end), and `testoria --stats` on a journal of 10,000,000 question rows
// (TESTORIA_BENCH_JOURNAL_ROWS sets another size), each the fastest of three
// runs with the files in the page cache, with its peak memory; and --stats
// once more on journals where a tenth and a third of the tests never got an
// end row, whose peak memory should be that of the whole journal, and on one
// of a single topic, whose tests one thread analyses; --stats --grades on
// the long journal, whose peak memory should be that of --stats. The files'
// modes are set, so the umask changes nothing. The goals: --check within 20
// times cat, --stats within 4 times.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "journal_generator.h"
#include "text/cp866.h"
#include "timed_run.h"

using namespace testoria;
namespace fs = std::filesystem;

namespace {

constexpr int largestTopic = 32767;

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

// Plain questions, sole wordings and groups of three wordings, four answers each.
void writeLargestTopic(const fs::path& dir) {
    const std::string question = utf8ToCp866("Какое из утверждений о движении тела верно для этого случая?");
    const std::string sole = utf8ToCp866("#1Что изучает кинематика в этом разделе курса?");
    const std::string right = utf8ToCp866("$Скорость тела постоянна по модулю и по направлению");
    const std::string wrong = utf8ToCp866("?Ускорение тела растёт пропорционально пройденному пути");
    std::string text = std::to_string(largestTopic) + "\r\n" + utf8ToCp866("Тема 1.1") + "\r\n";
    for (int k = 1; k <= largestTopic; ++k) {
        text += "*" + std::to_string(k) + "\r\n";
        auto line = [&](std::string_view l) {
            text += l;
            text += "\r\n";
        };
        if (k % 3 == 0) {
            line(question);
            line(question);
        } else if (k % 3 == 1) {
            line(sole);
        } else {
            line("#3");
            line("#2" + question.substr(0, 40));
            line("#3" + question);
        }
        line(right);
        for (int i = 0; i < 3; ++i) line(wrong);
    }
    writeFile(dir / "11.QZ", text + "*\r\n");
    writeFile(dir / "CONFIG.QZ", "1\r\n10\r\n1\r\n30\r\nK7q\r\n0\r\n");
    writeFile(dir / "CATALOG.QZ", utf8ToCp866("1 Блок\r\n#\r\n1 Тема\r\n#\r\n"));
}

void line(const char* what, const bench::TimedRun& tool, const bench::TimedRun& cat, double bytes) {
    std::printf("%-44s %8.3f s %8.3f s %7.1f x %9.0f MB/s %8.1f MB%s\n", what, tool.seconds, cat.seconds,
                tool.seconds / cat.seconds, bytes / 1e6 / tool.seconds,
                static_cast<double>(tool.peakKb) / 1024, tool.status > 1 ? "  (failed)" : "");
}

}  // namespace

int main() {
    const std::string testoria = TESTORIA_BINARY;
    const fs::path dir = fs::temp_directory_path() / ("testoria-tools-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    long rows = 10'000'000;
    if (const char* size = std::getenv("TESTORIA_BENCH_JOURNAL_ROWS")) rows = std::atol(size);

    std::printf("%-44s %10s %10s %9s %14s %11s\n", "", "tool", "cat", "ratio", "tool speed", "peak");
    writeLargestTopic(dir);
    const double topicBytes = static_cast<double>(fs::file_size(dir / "11.QZ"));
    auto cat = bench::bestOf(3, {"cat", (dir / "11.QZ").string()});
    auto check = bench::bestOf(3, {testoria, "--check", dir.string()});
    line("--check, topic of 32,767 questions", check, cat, topicBytes);
    // The same topic with an old Mac editor's line ends, a lone CR each. Its
    // texts are let go before the runs: a run's peak counts what the
    // benchmark itself holds when it starts the tool.
    {
        const fs::path crDir = dir / "lone-cr";
        fs::create_directories(crDir);
        {
            std::ifstream in(dir / "11.QZ", std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), {}}, lone;
            for (std::size_t i = 0; i < text.size(); ++i)
                if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                    lone += text[i] == '\n' ? '\r' : text[i];
            writeFile(crDir / "11.QZ", lone);
        }
        for (const char* name : {"CONFIG.QZ", "CATALOG.QZ"}) fs::copy_file(dir / name, crDir / name);
        auto catCr = bench::bestOf(3, {"cat", (crDir / "11.QZ").string()});
        auto checkCr = bench::bestOf(3, {testoria, "--check", crDir.string()});
        line("--check, the same with lone CR line ends", checkCr, catCr,
             static_cast<double>(fs::file_size(crDir / "11.QZ")));
    }

    struct Journal {
        long rows;
        double unended;
        int topics;
    };
    const Journal journals[] = {
        {rows, 0, 9}, {rows / 10, 0.1, 9}, {rows / 10, 1.0 / 3, 9}, {rows / 10, 0, 1}};
    for (const Journal& j : journals) {
        const fs::path journalDir = dir / "journal";
        fs::create_directories(journalDir);
        const fs::path journal = journalDir / "JOURNAL.CSV";
        writeBenchJournal(journal, j.rows, j.unended, j.topics);
        fs::permissions(journal, fs::perms::owner_read | fs::perms::owner_write);
        const double bytes = static_cast<double>(fs::file_size(journal));
        auto catJournal = bench::bestOf(3, {"cat", journal.string()});
        auto stats = bench::bestOf(3, {testoria, "--stats", journalDir.string()});
        char what[96];
        if (j.topics == 1)
            std::snprintf(what, sizeof what, "--stats, %ld rows (%.0f MB), one topic", j.rows, bytes / 1e6);
        else
            std::snprintf(what, sizeof what, "--stats, %ld rows (%.0f MB), %.0f%% unended", j.rows,
                          bytes / 1e6, j.unended * 100);
        line(what, stats, catJournal, bytes);
        // The table of each test on the long journal: every test's row, its
        // memory that of --stats, the tests waiting in a scratch file.
        if (&j == &journals[0]) {
            auto grades = bench::bestOf(3, {testoria, "--stats", journalDir.string(), "--grades"});
            std::snprintf(what, sizeof what, "--stats --grades, %ld rows", j.rows);
            line(what, grades, catJournal, bytes);
        }
        fs::remove(journal);
    }
    fs::remove_all(dir);
    return 0;
}
