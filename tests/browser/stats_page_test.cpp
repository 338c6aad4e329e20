// The statistics page in a real browser: headless Chromium loads the page
// that `--stats --format html` writes, every host name failing to resolve.
// The page renders with what a teacher reads first (what, from where, when),
// each topic's charts and the answers' texts; it fits a window of 1024 and
// of 1280 pixels and the width of an A4 sheet without a sideways scroll, its
// legends beside the figures they explain; and the browser's network log
// shows no request made by the page (a copy of the page with an image from
// outside shows that the log would). Screenshots at both widths are left in
// the build's screenshots/ folder for a person to look at. Skipped where
// Chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include "stats/journal_statistics.h"
#include "stats/stats_output.h"
#include "support/content_test_dir.h"
#include "support/journal_rows.h"
#include "text/csv.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> findChromium() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        for (const char* name : {"chromium", "chromium-browser"})
            if (::access((fs::path(dir) / name).c_str(), X_OK) == 0) return fs::path(dir) / name;
    return std::nullopt;
}

// The origins of the requests the browser's network log shows: a request a
// page made names the page's origin ("null" for a file); the browser's own
// (update checks, the network time) name "not an origin".
std::vector<std::string> pageRequestInitiators(const fs::path& netLog) {
    std::ifstream in(netLog);
    std::string log((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> found;
    const std::string key = "\"initiator\":\"";
    for (auto p = log.find(key); p != std::string::npos; p = log.find(key, p + 1)) {
        auto start = p + key.size();
        std::string origin = log.substr(start, log.find('"', start) - start);
        if (origin != "not an origin") found.push_back(origin);
    }
    return found;
}

std::string run(const std::string& command) {
    std::string output;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
        ::pclose(p);
    }
    return output;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// A term of two topics: 24 tests of three questions each, the first with
// two wordings, answers with their texts.
std::string termJournal() {
    std::string journal = journalHeaderLine();
    JournalTestRows kinematics;
    kinematics.answerTexts = {"Скорость тела постоянна по модулю и направлению", "Ускорение растёт",
                              "Путь равен перемещению"};
    JournalTestRows dynamics{.topicFile = "21.QZ", .topicTitle = "Динамика"};
    dynamics.answerTexts = {"Сила равна массе, умноженной на ускорение", "Импульс не сохраняется"};
    const char* marks[] = {"100", "110", "010", "101", "011", "001"};
    const int scores[] = {100, 33, -33, 33, -100, -33};
    for (int i = 0; i < 24; ++i) {
        const std::string id = "T" + std::to_string(i);
        JournalTestRows& t = i % 3 ? kinematics : dynamics;
        std::string first = t.question(id, 1, 1, "$??", marks[i % 6], scores[i % 6]);
        const std::string plain = "Вопрос 1";
        if (i % 2) first.replace(first.find(plain), plain.size(), csvField("Вопрос 1, вариант 2"));
        const int second = i % 4 ? 100 : -100, third = i % 5 ? 100 : -100;
        journal += first;
        journal += t.question(id, 2, 2 + i % 4, "$??", i % 4 ? "100" : "011", second);
        journal += t.question(id, 3, 7, "$?", i % 5 ? "10" : "01", third);
        journal += t.end(id, 3, (scores[i % 6] + second + third) / 3);
    }
    return journal;
}

struct Browser {
    fs::path chromium;
    fs::path dir;
    int runs = 0;
    std::string flags =
        " --headless --disable-gpu --no-first-run --disable-background-networking --hide-scrollbars"
        " --disable-component-update --disable-sync --host-resolver-rules='MAP * ~NOTFOUND'";

    Browser(fs::path binary, fs::path folder) : chromium(std::move(binary)), dir(std::move(folder)) {
        if (::geteuid() == 0) flags += " --no-sandbox";
    }
    // A fresh profile each time; the network log of the run in `netLog`.
    std::string open(const fs::path& file, const std::string& action, const fs::path& netLog) {
        std::string command = chromium.string() + flags +
                              " --user-data-dir=" + (dir / ("profile" + std::to_string(++runs))).string() +
                              " --log-net-log=" + netLog.string() + " " + action + " 'file://" +
                              file.string() + "' 2>/dev/null";
        return run(command);
    }
};

// The page's width as the browser laid it out at a window of `width`, and
// whether each legend stands to the right of the figures beside it: a copy
// of the page with a script (the page itself has none) writes both into
// the document, which --dump-dom then shows.
// The page with its folded tables of each test opened, as a teacher who
// opens them sees it.
std::string opened(std::string page) {
    const std::string folded = "<details class=\"tests\">";
    for (auto p = page.find(folded); p != std::string::npos; p = page.find(folded, p))
        page.replace(p, folded.size(), "<details class=\"tests\" open>");
    return page;
}

struct Layout {
    int scrollWidth = -1;
    int legends = 0, legendsBeside = 0;
};

Layout measure(Browser& browser, const std::string& page, int width, bool printRules) {
    std::string text = opened(page);
    auto policy = text.find("<meta http-equiv=\"Content-Security-Policy\"");
    text.erase(policy, text.find('>', policy) + 1 - policy);
    // The print rules on the screen: the page as the sheet lays it out.
    if (printRules) text.replace(text.find("@media print"), 12, "@media all");
    text.replace(
        text.find("</body>"), 7,
        "<script>window.addEventListener('load', () => {"
        "let beside = 0, legends = document.querySelectorAll('aside.legend');"
        "for (const l of legends) { const f = l.previousElementSibling.getBoundingClientRect(),"
        " r = l.getBoundingClientRect(); if (r.left >= f.right && r.top < f.bottom) ++beside; }"
        "const p = document.createElement('pre'); p.id = 'measured';"
        "p.textContent = 'width=' + document.documentElement.scrollWidth + ' legends=' + legends.length"
        " + ' beside=' + beside; document.body.appendChild(p); });</script></body>");
    const fs::path copy = browser.dir / ("measure-" + std::to_string(width) + ".html");
    std::ofstream(copy) << text;
    const std::string dom = browser.open(copy, "--window-size=" + std::to_string(width) + ",900 --dump-dom",
                                         browser.dir / ("measure-" + std::to_string(width) + ".json"));
    std::smatch m;
    Layout layout;
    if (std::regex_search(dom, m, std::regex("width=([0-9]+) legends=([0-9]+) beside=([0-9]+)"))) {
        layout.scrollWidth = std::stoi(m[1]);
        layout.legends = std::stoi(m[2]);
        layout.legendsBeside = std::stoi(m[3]);
    }
    return layout;
}

TEST(StatsPage, ATeacherReadsItAtTwoWidthsAndOnASheetAndItAsksForNothing) {
    auto chromium = findChromium();
    if (!chromium) GTEST_SKIP() << "Chromium is not installed: the page is not tried in a browser";
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / journalFileName, termJournal());
    auto stats = computeStatistics(dir.path() / journalFileName, {}, nullptr, nullptr,
                                   {.testsToKeep = testsOnThePage});
    ASSERT_TRUE(stats);
    const fs::path page = dir.path() / "stats.html";
    {
        std::ofstream out(page);
        writeStatsHtml(*stats, {"JOURNAL.CSV", {}, "/srv/lab/physics"}, out);
    }
    const std::string html = readAll(page);
    EXPECT_EQ(html.find("<script"), std::string::npos);

    // The same page without its policy, asking for an image from outside: the control.
    const fs::path probe = dir.path() / "probe.html";
    {
        std::string text = html;
        text.replace(text.find("<body>"), 6, "<body><img src=\"http://probe.example/x.png\">");
        auto policy = text.find("<meta http-equiv=\"Content-Security-Policy\"");
        text.erase(policy, text.find('>', policy) + 1 - policy);
        std::ofstream(probe) << text;
    }

    Browser browser(*chromium, dir.path());
    const std::string dom = browser.open(page, "--dump-dom", dir.path() / "page.json");
    browser.open(probe, "--dump-dom", dir.path() / "probe.json");

    // What a teacher reads first: what it is, from where, of when.
    EXPECT_NE(dom.find("<h1>Test statistics: JOURNAL.CSV</h1>"), std::string::npos) << dom.substr(0, 2000);
    EXPECT_NE(dom.find("JOURNAL.CSV in /srv/lab/physics: 96 rows read"), std::string::npos);
    EXPECT_NE(dom.find("Tests of 2026-12-24 10:00."), std::string::npos);
    EXPECT_LT(dom.find("Tests of 2026-12-24"), dom.find("<section"));
    EXPECT_NE(dom.find("default-src 'none'"), std::string::npos);
    // Per topic: a histogram of ten bars and a chart of the questions, a dot each.
    EXPECT_EQ(count(dom, "<svg class=\"chart histogram\""), 2u);
    EXPECT_EQ(count(dom, "<svg class=\"chart items\""), 2u);
    EXPECT_EQ(count(dom, "<rect class=\"bin\" x="), 2u * TopicStats::histogramBins);
    std::size_t charted = 0;
    for (const TopicStats& t : stats->topics)
        for (const auto& [record, q] : t.questions) charted += q.facility() && q.discrimination();
    EXPECT_GE(charted, 4u);
    EXPECT_EQ(count(dom, "<circle class=\"dot"), charted);
    // The answers by their texts, each wording of question 1 on its own row, the cautions.
    EXPECT_NE(dom.find("1. Скорость тела постоянна по модулю и направлению"), std::string::npos);
    EXPECT_NE(dom.find("2. Импульс не сохраняется"), std::string::npos);
    EXPECT_GE(count(dom, "<tr class=\"wording\">"), 4u);
    EXPECT_NE(dom.find("too few to flag"), std::string::npos);
    EXPECT_EQ(dom.find("class=\"flag\""), std::string::npos) << "a flag below the bound";
    // Each test's row under its topic, folded away: 8 of 21.QZ, 16 of 11.QZ.
    EXPECT_EQ(count(dom, "<details class=\"tests\">"), 2u);
    EXPECT_NE(dom.find("Each test: its rating and its score on each question (16 tests)"), std::string::npos);
    EXPECT_EQ(count(dom, "<tr><td class=\"text\">ИВАНОВ T"), 24u);

    for (int width : {1024, 1280}) {
        SCOPED_TRACE("window of " + std::to_string(width) + " pixels");
        Layout layout = measure(browser, html, width, false);
        EXPECT_GT(layout.scrollWidth, 0) << "the measuring copy did not report";
        EXPECT_LE(layout.scrollWidth, width);
        EXPECT_EQ(layout.legends, 4);  // a summary's and a question table's, per topic
        EXPECT_EQ(layout.legendsBeside, layout.legends);
    }
    // A4 less 12 mm margins each side: 186 mm, 703 pixels at 96 to the inch.
    Layout sheet = measure(browser, html, 703, true);
    EXPECT_GT(sheet.scrollWidth, 0);
    EXPECT_LE(sheet.scrollWidth, 703);
    EXPECT_EQ(sheet.legendsBeside, sheet.legends);

    // The table of a topic of many questions scrolls in its box; the page
    // keeps its width.
    {
        std::string wide = journalHeaderLine();
        JournalTestRows rows;
        for (int i = 0; i < 6; ++i) {
            const std::string id = "W" + std::to_string(i);
            for (int q = 1; q <= 60; ++q) wide += rows.question(id, q, (q * 7 + i) % 90 + 1, "$?", "10", 100);
            wide += rows.end(id, 60, 100);
        }
        ContentDir::writeBytes(dir.path() / journalFileName, wide);
        auto many = computeStatistics(dir.path() / journalFileName, {}, nullptr, nullptr,
                                      {.testsToKeep = testsOnThePage});
        ASSERT_TRUE(many);
        std::ostringstream widePage;
        writeStatsHtml(*many, {"JOURNAL.CSV", {}, "/srv/lab/physics"}, widePage);
        EXPECT_GE(count(widePage.str(), "<th>*"), 80u);
        Layout layout = measure(browser, widePage.str(), 1024, false);
        EXPECT_GT(layout.scrollWidth, 0);
        EXPECT_LE(layout.scrollWidth, 1024) << "a wide table of each test widened the page";
    }

    // Pictures for a person: the page at both widths, and printed; and the
    // page with its tables of each test opened.
    const fs::path shots = TESTORIA_SCREENSHOT_DIR;
    fs::create_directories(shots);
    {
        const fs::path openPage = dir.path() / "stats-opened.html";
        std::ofstream(openPage) << opened(html);
        const fs::path shot = shots / "stats-page-tests-1024.png";
        fs::remove(shot);
        browser.open(openPage, "--window-size=1024,2600 --screenshot=" + shot.string(),
                     dir.path() / "open.json");
        EXPECT_TRUE(fs::exists(shot)) << "no screenshot of the opened tables";
    }
    for (int width : {1024, 1280}) {
        const fs::path shot = shots / ("stats-page-" + std::to_string(width) + ".png");
        fs::remove(shot);
        browser.open(page, "--window-size=" + std::to_string(width) + ",1800 --screenshot=" + shot.string(),
                     dir.path() / "shot.json");
        std::ifstream png(shot, std::ios::binary);
        char magic[8] = {};
        png.read(magic, sizeof magic);
        EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "no screenshot at " << width;
    }
    const fs::path pdf = shots / "stats-page-a4.pdf";
    fs::remove(pdf);
    browser.open(page, "--no-pdf-header-footer --print-to-pdf=" + pdf.string(), dir.path() / "pdf.json");
    EXPECT_TRUE(readAll(pdf).starts_with("%PDF")) << "no printed page";

    EXPECT_EQ(pageRequestInitiators(dir.path() / "page.json"), std::vector<std::string>{})
        << "the page asked for something outside it";
    EXPECT_EQ(pageRequestInitiators(dir.path() / "probe.json"), std::vector<std::string>{"null"})
        << "the network log did not show the control page's request";
}

}  // namespace
}  // namespace testoria
