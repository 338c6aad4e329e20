// The statistics page in a real browser: headless Chromium loads the page
// that `--stats --format html` writes, every host name failing to resolve.
// The page renders, its histogram's bars are in the document, and the
// browser's network log shows no request made by the page (a copy of the
// page with an image from outside shows that the log would). Skipped where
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

TEST(StatsPage, RendersInChromiumAndAsksForNothing) {
    auto chromium = findChromium();
    if (!chromium) GTEST_SKIP() << "Chromium is not installed: the page is not tried in a browser";
    ContentDir dir;
    JournalTestRows rows;
    std::string journal = journalHeaderLine();
    const int ratings[] = {100, 60, 20, -20, -60, -100};
    for (int i = 0; i < 6; ++i) {
        std::string id = "T" + std::to_string(i);
        journal += rows.question(id, 1, 1, "$?", i < 3 ? "10" : "01", i < 3 ? 100 : -100);
        journal += rows.question(id, 2, 2, "$??", "100", 100);
        journal += rows.end(id, 2, ratings[i]);
    }
    ContentDir::writeBytes(dir.path() / journalFileName, journal);
    auto stats = computeStatistics(dir.path() / journalFileName, {}, nullptr);
    ASSERT_TRUE(stats);
    const fs::path page = dir.path() / "stats.html", shot = dir.path() / "stats.png";
    {
        std::ofstream out(page);
        writeStatsHtml(*stats, {"JOURNAL.CSV", {}}, out);
    }

    // The same page without its policy, asking for an image from outside: the control.
    const fs::path probe = dir.path() / "probe.html";
    {
        std::ifstream in(page);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        text.replace(text.find("<body>"), 6, "<body><img src=\"http://probe.example/x.png\">");
        auto policy = text.find("<meta http-equiv=\"Content-Security-Policy\"");
        text.erase(policy, text.find('>', policy) + 1 - policy);
        std::ofstream(probe) << text;
    }

    std::string flags =
        " --headless --disable-gpu --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --host-resolver-rules='MAP * ~NOTFOUND'";
    if (::geteuid() == 0) flags += " --no-sandbox";
    int runs = 0;
    // A fresh profile each time; the network log of the run in `netLog`.
    auto chromiumOn = [&](const fs::path& file, const std::string& action, const fs::path& netLog) {
        std::string command =
            chromium->string() + flags +
            " --user-data-dir=" + (dir.path() / ("profile" + std::to_string(++runs))).string() +
            " --log-net-log=" + netLog.string() + " " + action + " 'file://" + file.string() +
            "' 2>/dev/null";
        return run(command);
    };
    const std::string dom = chromiumOn(page, "--dump-dom", dir.path() / "page.json");
    chromiumOn(page, "--window-size=1100,1400 --screenshot=" + shot.string(), dir.path() / "shot.json");
    chromiumOn(probe, "--dump-dom", dir.path() / "probe.json");

    // The document as the browser built it: the page's heading, the strict
    // policy, ten bars in the histogram.
    EXPECT_NE(dom.find("<h1>JOURNAL.CSV: 18 rows</h1>"), std::string::npos) << dom.substr(0, 2000);
    EXPECT_NE(dom.find("default-src 'none'"), std::string::npos);
    std::regex bar("<rect class=\"bar\" x=\"[0-9]+\" y=\"[0-9]+\" width=\"44\"");
    auto bars = std::distance(std::sregex_iterator(dom.begin(), dom.end(), bar), std::sregex_iterator());
    EXPECT_EQ(bars, TopicStats::histogramBins);
    // A picture was drawn: a PNG of the page.
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, sizeof magic);
    EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "no screenshot";
    EXPECT_EQ(pageRequestInitiators(dir.path() / "page.json"), std::vector<std::string>{})
        << "the page asked for something outside it";
    EXPECT_EQ(pageRequestInitiators(dir.path() / "probe.json"), std::vector<std::string>{"null"})
        << "the network log did not show the control page's request";
}

}  // namespace
}  // namespace testoria
