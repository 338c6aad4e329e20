// `testoria --import` on large question banks, as a teacher would run it: a
// GIFT bank and a Moodle XML bank of 16 MB and of just under the 64 MB bound,
// and a GIFT bank that is one unbroken word of that size (whose rows used to
// be cut in quadratic time). Each runs the real program in a child with its
// output to a file; the counters are its wall time and its peak resident
// memory, which must stay near that of the program itself whatever the
// bank's size: the bank is read and written one question at a time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace std::chrono;

namespace {

namespace fs = std::filesystem;

// The banks' folder, removed when the program ends.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("testoria-bank-bench-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& folder() {
    static const Folder dir;
    return dir.path;
}

// A bank of about `bytes` bytes made of `unit` repeated, numbered.
fs::path bank(const std::string& name, std::size_t bytes, const std::string& head, const std::string& tail,
              std::string (*unit)(long)) {
    fs::path path = folder() / name;
    if (fs::exists(path)) return path;
    std::ofstream out(path, std::ios::binary);
    std::size_t written = head.size() + tail.size();
    out << head;
    for (long i = 1;; ++i) {
        std::string u = unit(i);
        if (written + u.size() > bytes) break;
        out << u;
        written += u.size();
    }
    out << tail;
    return path;
}

std::string giftQuestion(long i) {
    return "::" + std::to_string(i) + "::Какое из утверждений о движении тела верно в случае " +
           std::to_string(i) +
           "? {\n\t=Скорость тела постоянна по модулю и по направлению\n\t~Ускорение тела растёт\n"
           "\t~%50%Тело покоится\n}\n\n";
}

std::string xmlQuestion(long i) {
    return "<question type=\"multichoice\"><name><text>" + std::to_string(i) +
           "</text></name><questiontext format=\"html\"><text><![CDATA[<p>Какое из утверждений "
           "&laquo;верно&raquo; "
           "в случае " +
           std::to_string(i) +
           "?</p>]]></text></questiontext><single>true</single><answer fraction=\"100\"><text>Скорость "
           "постоянна</text></answer><answer fraction=\"0\"><text>Ускорение "
           "растёт</text></answer></question>\n";
}

std::string letters(long) {
    return std::string(4096, 'w');
}

void runImport(benchmark::State& state, const char* format, const fs::path& input) {
    fs::path output = folder() / "out.QZ";
    for (auto _ : state) {
        fs::remove(output);
        auto start = steady_clock::now();
        pid_t child = ::fork();
        if (child == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            ::execl(TESTORIA_BINARY, TESTORIA_BINARY, "--import", format, input.c_str(), "--out",
                    output.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        double seconds = duration<double>(steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["input_MB"] = static_cast<double>(fs::file_size(input)) / (1024.0 * 1024.0);
        state.counters["output_MB"] =
            fs::exists(output) ? static_cast<double>(fs::file_size(output)) / (1024.0 * 1024.0) : 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) state.SkipWithError("the import failed");
    }
}

constexpr std::size_t megabyte = 1024 * 1024;
constexpr std::size_t underTheBound = 64 * megabyte - 4096;

void giftBank(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    runImport(state, "gift",
              bank("bank-" + std::to_string(size) + ".gift", size, "$CATEGORY: Тест\n\n", "", giftQuestion));
}

void xmlBank(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    runImport(state, "xml",
              bank("bank-" + std::to_string(size) + ".xml", size,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n", "</quiz>\n", xmlQuestion));
}

void unbrokenWord(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    runImport(state, "gift",
              bank("word-" + std::to_string(size) + ".gift", size, "::1::", " {=a ~b}\n", letters));
}

}  // namespace

BENCHMARK(giftBank)
    ->Arg(16 * megabyte)
    ->Arg(underTheBound)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(xmlBank)
    ->Arg(16 * megabyte)
    ->Arg(underTheBound)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(unbrokenWord)
    ->Arg(16 * megabyte)
    ->Arg(underTheBound)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
