// `testoria --stats` over a journal of 100,000 and of 1,000,000 question
// rows (with their end rows): under 2 s on one core for the million, and
// the memory the same however long the journal is. The peak resident set of
// the process after each size is reported as peak_rss_mb; run one size at a
// time (--benchmark_filter=statsOverJournal/100000/, or /1000000/) for that figure alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <streambuf>

#include "journal_generator.h"
#include "stats/journal_statistics.h"
#include "stats/stats_output.h"

using namespace testoria;

namespace {

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void statsOverJournal(benchmark::State& state) {
    const long rows = state.range(0);
    const auto file =
        std::filesystem::temp_directory_path() /
        ("testoria-bench-journal-" + std::to_string(::getpid()) + "-" + std::to_string(rows) + ".csv");
    writeBenchJournal(file, rows);
    NullBuffer nothing;
    std::ostream out(&nothing);
    for (auto _ : state) {
        auto stats = computeStatistics(file, {}, &out);
        if (!stats || stats->reading.leftOut)
            state.SkipWithError("the generated journal did not read cleanly");
        writeStatsText(*stats, {"JOURNAL.CSV", {}}, out);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["journal_mb"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["peak_rss_mb"] = peakRssMegabytes();
    std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(statsOverJournal)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
