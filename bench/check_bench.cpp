// `testoria --check` on a large content directory: 81 topic files (blocks
// 1-9, topics 1-9, all listed in the catalog) of 1,000 questions each, with
// plain questions, sole wordings and groups of three wordings. The check
// should take under a second on one core. Each topic file goes through the
// station's line reader twice (the check's own pass and openTopic's copy);
// presentQuestion shows every question from the working file, and a group
// of three once more for its third wording.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "check/content_check.h"
#include "text/cp866.h"

using namespace testoria;

namespace {

constexpr int blocks = 9, topics = 9, questions = 1000;

std::filesystem::path contentDir;

void writeFile(const std::string& name, const std::string& cp866) {
    std::ofstream out(contentDir / name, std::ios::binary);
    out << cp866;
}

std::string topicFile(int block, int topic) {
    const std::string question = utf8ToCp866("Какое из утверждений о движении тела верно для этого случая?");
    const std::string sole = utf8ToCp866("#1Что изучает кинематика в этом разделе курса?");
    const std::string right = utf8ToCp866("$Скорость тела постоянна по модулю и по направлению");
    const std::string wrong = utf8ToCp866("?Ускорение тела растёт пропорционально пройденному пути");
    std::string text = std::to_string(questions) + "\r\n" +
                       utf8ToCp866("Тема " + std::to_string(block) + "." + std::to_string(topic)) + "\r\n";
    for (int k = 1; k <= questions; ++k) {
        text += "*" + std::to_string(k) + "\r\n";
        switch (k % 3) {
            case 0:
                for (int i = 0; i < 2; ++i) text += question + "\r\n";
                break;
            case 1:
                text += sole + "\r\n";
                break;
            default:
                text += "#3\r\n#2" + question.substr(0, 40) + "\r\n#3" + question + "\r\n";
                break;
        }
        text += right + "\r\n";
        for (int i = 0; i < 3; ++i) text += wrong + "\r\n";
    }
    return text + "*\r\n";
}

void writeContent() {
    contentDir =
        std::filesystem::temp_directory_path() / ("testoria-check-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(contentDir);
    std::filesystem::create_directories(contentDir);
    writeFile("CONFIG.QZ", "1\r\n10\r\n1\r\n30\r\nK7q\r\n0\r\n");
    std::string catalog;
    for (int b = 1; b <= blocks; ++b) catalog += std::to_string(b) + utf8ToCp866(" Блок") + "\r\n";
    catalog += "#\r\n";
    for (int b = 1; b <= blocks; ++b) {
        for (int t = 1; t <= topics; ++t) {
            catalog += std::to_string(t) + utf8ToCp866(" Тема") + "\r\n";
            writeFile(std::to_string(b) + std::to_string(t) + ".QZ", topicFile(b, t));
        }
        catalog += "#\r\n";
    }
    writeFile("CATALOG.QZ", catalog);
}

void checkBench(benchmark::State& state) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(contentDir)) bytes += entry.file_size();
    for (auto _ : state) {
        CheckReport report = checkContent(contentDir);
        // A warning (a file others may read, under the usual umask 022) is no failure of the check.
        auto error = std::find_if(report.findings.begin(), report.findings.end(),
                                  [](const auto& f) { return f.severity == Severity::error; });
        if (error != report.findings.end()) state.SkipWithError(error->what.c_str());
        benchmark::DoNotOptimize(report.filesChecked);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["questions"] = blocks * topics * questions;
}

BENCHMARK(checkBench)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    writeContent();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(contentDir);
    return 0;
}
