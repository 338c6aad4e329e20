// openTopic on a generated topic file of 32,767 records (several MB), beside
// a plain sequential read of the same file through the same line reader and
// through stdio. openTopic reads in one forward pass with one line in memory,
// so it should stay within about twice the plain read, and its peak memory
// (peak_rss_kb, the process's high-water mark) must not grow with the file:
// the small file runs first, the large one after it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/virtual/virtual_console.h"
#include "content/topic_file.h"
#include "text/cp866.h"

using namespace testoria;

namespace {

std::filesystem::path contentDir;

std::string topicName(int records) {
    return "T" + std::to_string(records) + ".QZ";
}

void writeTopic(int records) {
    std::ofstream out(contentDir / topicName(records), std::ios::binary);
    const std::string question = utf8ToCp866("Какое из утверждений о движении тела верно для этого случая?");
    const std::string right = utf8ToCp866("$Скорость тела постоянна по модулю и по направлению");
    const std::string wrong = utf8ToCp866("?Ускорение тела растёт пропорционально пройденному пути");
    out << records << "\r\n" << utf8ToCp866("Порождённая тема для замера") << "\r\n";
    for (int k = 1; k <= records; ++k) {
        out << '*' << k << "\r\n" << question << " (" << k << ")\r\n" << right << "\r\n";
        for (int i = 0; i < 3; ++i) out << wrong << "\r\n";
    }
    out << "*\r\n";
}

long peakRssKb() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void reportFile(benchmark::State& state, int records) {
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(std::filesystem::file_size(contentDir / topicName(records))));
    state.counters["peak_rss_kb"] = static_cast<double>(peakRssKb());
}

void openTopicBench(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    VirtualConsole console(contentDir, contentDir / "work");
    Station st(console);
    st.state.topicFileName = topicName(records);
    st.state.testLength = static_cast<int>(state.range(1));
    for (auto _ : state) {
        openTopic(st);
        if (st.state.abortFlag != 0) state.SkipWithError(st.state.topicProblem.c_str());
        benchmark::DoNotOptimize(st.state.recordsCopied);
    }
    reportFile(state, records);
}

void consoleLineReadBench(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    VirtualConsole console(contentDir, contentDir / "work");
    for (auto _ : state) {
        console.openFile(topicName(records), 1, "I");
        std::size_t bytes = 0;
        while (!console.atFileEnd(1)) bytes += console.readFileLine(1).size();
        console.closeFile(1);
        benchmark::DoNotOptimize(bytes);
    }
    reportFile(state, records);
}

void stdioLineReadBench(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string path = (contentDir / topicName(records)).string();
    char line[512];
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t lines = 0;
        while (std::fgets(line, sizeof line, f)) ++lines;
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    reportFile(state, records);
}

}  // namespace

BENCHMARK(stdioLineReadBench)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(consoleLineReadBench)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(openTopicBench)
    ->Args({1000, 10})
    ->Args({32767, 10})
    ->Args({32767, 999})
    ->ArgNames({"records", "testLength"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    contentDir = std::filesystem::temp_directory_path() / ("testoria-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(contentDir);
    writeTopic(1000);
    writeTopic(32767);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(contentDir);
    return 0;
}
