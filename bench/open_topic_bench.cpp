// openTopic on a generated topic file of 32,767 records (several MB), beside
// a plain sequential read of the same file through the same line reader and
// through stdio. openTopic reads in one forward pass with one line in memory,
// so it should stay within about twice the plain read, and its peak memory
// (peak_rss_kb, the process's high-water mark) must not grow with the file:
// the small file runs first, the large one after it.
//
// The same topic is saved in each encoding a teacher's editor may use
// (encoding 0 code page 866, 1 UTF-8, 2 Windows-1251, 3 KOI8-R) and opened
// side by side: the whole file is looked at to decide its encoding, then
// decoded as it is read; opening the UTF-8 one should take at most 1.5
// times the code page one.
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
#include "text/code_pages.h"
#include "text/cp866.h"
#include "text/utf8.h"

using namespace testoria;

namespace {

std::filesystem::path contentDir;

const char* const encodingNames[] = {"cp866", "utf8", "cp1251", "koi8r"};

std::string topicName(int records, int encoding = 0) {
    return "T" + std::to_string(records) + "-" + encodingNames[encoding] + ".QZ";
}

// A UTF-8 line of this source as the encoding saves it.
std::string saved(const std::string& utf8, int encoding) {
    if (encoding == 0) return utf8ToCp866(utf8);
    if (encoding == 1) return utf8;
    const auto& table = encoding == 2 ? windows1251ToUnicode : koi8rToUnicode;
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Step step = utf8Step(std::string_view(utf8).substr(i));
        i += step.length;
        for (int b = 0; b < 256; ++b)
            if (table[b] == step.codePoint) {
                out += static_cast<char>(b);
                break;
            }
    }
    return out;
}

void writeTopic(int records, int encoding) {
    std::ofstream out(contentDir / topicName(records, encoding), std::ios::binary);
    const std::string question =
        saved("Какое из утверждений о движении тела верно для этого случая?", encoding);
    const std::string right = saved("$Скорость тела постоянна по модулю и по направлению", encoding);
    const std::string wrong = saved("?Ускорение тела растёт пропорционально пройденному пути", encoding);
    out << records << "\r\n" << saved("Порождённая тема для замера", encoding) << "\r\n";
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

void reportFile(benchmark::State& state, int records, int encoding = 0) {
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(std::filesystem::file_size(contentDir / topicName(records, encoding))));
    state.counters["peak_rss_kb"] = static_cast<double>(peakRssKb());
}

void openTopicBench(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const int encoding = static_cast<int>(state.range(2));
    VirtualConsole console(contentDir, contentDir / "work");
    Station st(console);
    st.state.topicFileName = topicName(records, encoding);
    st.state.configuration.testLength = static_cast<int>(state.range(1));
    for (auto _ : state) {
        openTopic(st);
        if (st.state.abortFlag != 0) state.SkipWithError(st.state.topicProblem.c_str());
        benchmark::DoNotOptimize(st.state.recordsCopied);
    }
    reportFile(state, records, encoding);
}

void consoleLineReadBench(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    VirtualConsole console(contentDir, contentDir / "work");
    for (auto _ : state) {
        console.openFile(topicName(records), 1, FileMode::input);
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
    ->Args({1000, 10, 0})
    ->Args({32767, 10, 0})
    ->Args({32767, 999, 0})
    ->Args({32767, 10, 1})
    ->Args({32767, 999, 1})
    ->Args({32767, 10, 2})
    ->Args({32767, 10, 3})
    ->ArgNames({"records", "testLength", "encoding"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    contentDir = std::filesystem::temp_directory_path() / ("testoria-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(contentDir);
    writeTopic(1000, 0);
    for (int encoding = 0; encoding < 4; ++encoding) writeTopic(32767, encoding);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(contentDir);
    return 0;
}
