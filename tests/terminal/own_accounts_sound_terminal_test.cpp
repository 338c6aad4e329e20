// The set-group-ID station against a student's own sound settings and time
// zone. A student's ~/.asoundrc names a plug-in library of the student's
// own, and a sound server seems to be there (an empty pulse/native in the
// student's runtime folder), so the sound libraries run and ALSA loads the
// plug-in: only ever into the sound process, which has given the group up
// for good, never into the station, which can take the group back. The
// tones still reach a device (SDL's disk driver writing into a FIFO) at
// their pitch and length. The protocol's time is the machine's, whatever
// TZ the student sets. It needs root and is skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "own_accounts.h"
#include "pty_session.h"
#include "station_checks.h"
#include "text/cp866.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The four numbers of a /proc status line such as "Gid:" (real, effective,
// saved, file system); empty when the process is gone.
std::vector<long> idsLine(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(name)) continue;
        std::istringstream fields(line.substr(name.size()));
        std::vector<long> ids;
        for (long id; fields >> id;) ids.push_back(id);
        return ids;
    }
    return {};
}

// The files a process has mapped, by path.
std::vector<std::string> mappedFiles(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);) {
        auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash);
        if (path.ends_with(" (deleted)")) path.resize(path.size() - 10);
        if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    }
    return files;
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string all((std::istreambuf_iterator<char>(stat)), {});
        auto close = all.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(all.substr(close + 2));
        std::string state;
        long ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// What a FIFO receives, read on a thread of its own until destroyed. Opened
// for reading and writing, so that the writer may open and close it as often
// as it likes without an end of file.
class FifoRecorder {
public:
    explicit FifoRecorder(const fs::path& fifo) : fd_(::open(fifo.c_str(), O_RDWR | O_NONBLOCK)) {
        if (fd_ >= 0) reader_ = std::thread([this] { read(); });
    }
    ~FifoRecorder() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool open() const { return fd_ >= 0; }
    std::vector<std::int16_t> samples() const {
        std::lock_guard lock(mutex_);
        std::vector<std::int16_t> out(bytes_.size() / 2);
        if (!out.empty()) std::memcpy(out.data(), bytes_.data(), out.size() * 2);
        return out;
    }

private:
    void read() {
        char buf[8192];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            bytes_.insert(bytes_.end(), buf, buf + n);
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<char> bytes_;
};

// What the station asks of SDL's disk driver, which keeps it.
constexpr int diskRate = 44100;
constexpr double ticksPerSecond = 1193182.0 / 65536;

// A stretch of sound between silences: its length in samples and its pitch.
struct Sounding {
    std::size_t samples;
    double hz;
};

std::vector<Sounding> soundings(const std::vector<std::int16_t>& samples, int rate) {
    std::vector<Sounding> found;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        std::size_t from = i;
        int signChanges = 0;
        while (i < samples.size() && samples[i] != 0) {
            if (i > from && (samples[i] > 0) != (samples[i - 1] > 0)) ++signChanges;
            ++i;
        }
        const double seconds = static_cast<double>(i - from) / rate;
        found.push_back({i - from, signChanges / 2.0 / seconds});
    }
    return found;
}

class OwnAccountsSound : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = whyNoAccounts(); !why.empty()) GTEST_SKIP() << why;
        accounts_.emplace("tsn", 1);
        ASSERT_TRUE(accounts_->make()) << "cannot make the account";
        group_ = accounts_->groupId();
        student_ = accounts_->idsOf(accounts_->users[0]);
        install_.emplace(group_);
        ASSERT_TRUE(install_->made);

        // The student's own folder: a home and a runtime folder of theirs.
        own_ = install_->prefix / "student";
        home_ = own_ / "home";
        runtime_ = own_ / "run";
        fs::create_directories(home_);
        fs::create_directories(runtime_ / "pulse");
        std::ofstream(runtime_ / "pulse" / "native") << "";  // a server seems to be there
        for (const auto& p : {own_, home_, runtime_, runtime_ / "pulse", runtime_ / "pulse" / "native"})
            ASSERT_EQ(::chown(p.c_str(), student_.first, student_.second), 0);
        ::chmod(runtime_.c_str(), 0700);
    }

    Launch stationLaunch() const {
        Launch launch;
        launch.binary = install_->program;
        launch.contentDirectory = install_->content;
        launch.giveWorkingFolder = false;
        launch.runAs = student_;
        launch.environment = {"HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + runtime_.string()};
        return launch;
    }

    std::optional<Accounts> accounts_;
    std::optional<GroupInstall> install_;
    gid_t group_ = 0;
    std::pair<uid_t, gid_t> student_;
    fs::path own_, home_, runtime_;
};

TEST_F(OwnAccountsSound, AStudentsSoundPlugInRunsOnlyWhereTheGroupIsGoneForGood) {
    // The plug-in, in a folder of root's; its reports folder open to all.
    const fs::path pluginDir = install_->prefix / "plugin", plugin = pluginDir / "probe.so";
    fs::create_directories(pluginDir / "reports");
    fs::copy_file(TESTORIA_SOUND_PLUGIN, plugin);
    ::chmod((pluginDir / "reports").c_str(), 0777);
    std::ofstream(pluginDir / "target") << group_ << "\n"
                                        << (install_->content / "CONFIG.QZ").string() << "\n";
    std::ofstream(home_ / ".asoundrc") << "pcm_type.testoria_probe { lib \"" << plugin.string()
                                       << "\" }\npcm.!default { type testoria_probe }\n";
    ASSERT_EQ(::chown((home_ / ".asoundrc").c_str(), student_.first, student_.second), 0);
    auto reports = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(pluginDir / "reports")) found.push_back(e.path());
        return found;
    };

    Launch launch = stationLaunch();
    launch.audioDriver = "";  // SDL chooses, as on a lab PC
    PtySession s(launch);
    goToFirstQuestion(s, U"иванов", 1);
    ASSERT_TRUE(eventually([&] { return !reports().empty(); }, 20s))
        << "ALSA never loaded the plug-in: the sound libraries were not reached";

    const pid_t station = s.pid();
    const long own = static_cast<long>(student_.second), held = static_cast<long>(group_);
    // The station can still take the group back (its saved group), and has
    // nothing of the student's loaded; every file it maps is root's and
    // writable by nobody else.
    EXPECT_EQ(idsLine(station, "Gid:"), (std::vector<long>{own, own, held, own}));
    for (const std::string& file : mappedFiles(station)) {
        SCOPED_TRACE(file);
        EXPECT_EQ(file.find("probe"), std::string::npos);
        // A file removed since it was mapped (ThreadSanitizer maps one of its
        // own) is in no folder where anyone could change it.
        if (!fs::exists(file)) continue;
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);
        EXPECT_EQ(info.st_mode & 022, 0u);
    }
    // The sound process holds the plug-in and none of the group.
    const std::vector<pid_t> children = childrenOf(station);
    ASSERT_EQ(children.size(), 1u);
    const pid_t sound = children[0];
    EXPECT_EQ(idsLine(sound, "Gid:"), (std::vector<long>{own, own, own, own}));
    const long user = static_cast<long>(student_.first);
    EXPECT_EQ(idsLine(sound, "Uid:"), (std::vector<long>{user, user, user, user}));
    const auto soundMaps = mappedFiles(sound);
    EXPECT_NE(std::find(soundMaps.begin(), soundMaps.end(), plugin.string()), soundMaps.end());

    // Wherever it was loaded, the group was gone for good and the code
    // stayed out of reach.
    for (const fs::path& report : reports()) {
        SCOPED_TRACE(report.filename().string());
        EXPECT_NE(report.filename().string(), std::to_string(station));
        const std::string text = bytesOf(report);
        EXPECT_NE(text.find("Gid:\t" + std::to_string(own) + "\t" + std::to_string(own) + "\t" +
                            std::to_string(own) + "\t" + std::to_string(own)),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("regain: " + std::to_string(EPERM) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("read: " + std::to_string(EACCES) + "\n"), std::string::npos) << text;
    }

    // The sound process ends with the station.
    s.signal(SIGTERM);
    auto status = s.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status)) << s.dump();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << s.errorOutput();
    EXPECT_TRUE(eventually([&] { return ::kill(sound, 0) != 0; }, 5s));
}

TEST_F(OwnAccountsSound, TheTonesStillReachTheDeviceAtTheirPitchAndLength) {
    const fs::path fifo = own_ / "tones.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::chown(fifo.c_str(), student_.first, student_.second), 0);
    FifoRecorder recorder(fifo);
    ASSERT_TRUE(recorder.open());

    Launch launch = stationLaunch();
    launch.audioDriver = "disk";
    launch.environment.push_back("SDL_DISKAUDIOFILE=" + fifo.string());
    PtySession s(launch);
    goToFirstQuestion(s, U"иванов", 1);
    // A stretch of `hz` for `ticks`, within 2% and 100 samples.
    auto heard = [&](double hz, double ticks) {
        const auto length = static_cast<std::size_t>(ticks / ticksPerSecond * diskRate);
        return [&recorder, hz, length] {
            for (const Sounding& t : soundings(recorder.samples(), diskRate))
                if (std::abs(t.hz - hz) < 0.02 * hz && t.samples + 100 > length && t.samples < length + 100)
                    return true;
            return false;
        };
    };
    auto whatWasHeard = [&] {
        std::string d = std::to_string(recorder.samples().size()) + " samples:";
        for (const Sounding& t : soundings(recorder.samples(), diskRate))
            d += " " + std::to_string(t.samples) + " at " + std::to_string(t.hz) + " Hz";
        return d;
    };
    // The test's start: 4000 Hz for a tick. Then a mark: 5500 Hz for 2.
    EXPECT_TRUE(eventually(heard(4000, 1), 10s)) << whatWasHeard();
    s.key(VTERM_KEY_RIGHT);
    EXPECT_TRUE(eventually(heard(5500, 2), 10s)) << whatWasHeard();
    s.signal(SIGTERM);
    auto status = s.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status)) << s.dump();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << s.errorOutput();
}

// The machine's offset from UTC now, in minutes, and its local time, as
// /etc/localtime has them.
std::pair<int, std::tm> machineTime(std::time_t at) {
    std::optional<std::string> saved;
    if (const char* tz = std::getenv("TZ")) saved = tz;
    ::unsetenv("TZ");
    ::tzset();
    std::tm local{};
    ::localtime_r(&at, &local);
    if (saved) ::setenv("TZ", saved->c_str(), 1);
    ::tzset();
    return {static_cast<int>(local.tm_gmtoff / 60), local};
}

TEST_F(OwnAccountsSound, TheProtocolsTimeIsTheMachinesWhateverTheStudentsZone) {
    // A zone twelve hours or more away from the machine's.
    const int machineOffset = machineTime(std::time(nullptr)).first;
    const std::string studentZone = machineOffset <= 0 ? "XXX-14" : "XXX+12";

    Launch launch = stationLaunch();
    launch.environment.push_back("TZ=" + studentZone);
    {
        PtySession s(launch);
        visitOfTheExamples(s, U"иванов", [] {});
    }
    const std::time_t ended = std::time(nullptr);
    const auto [offset, local] = machineTime(ended);

    // PROTOCOL.QZ: MM-DD-YYYYHH:MM:SS, the machine's local time.
    const std::string record = cp866ToUtf8(bytesOf(install_->content / "PROTOCOL.QZ"));
    ASSERT_GE(record.size(), 18u) << record;
    std::tm written{};
    ASSERT_NE(::strptime(record.substr(0, 18).c_str(), "%m-%d-%Y%H:%M:%S", &written), nullptr) << record;
    std::tm expected = local;
    const double apart = std::abs(std::difftime(::timegm(&expected), ::timegm(&written)));
    EXPECT_LT(apart, 120) << record;

    // JOURNAL.CSV: every time with the machine's offset.
    const std::string journal = bytesOf(install_->content / "JOURNAL.CSV");
    char sign = offset < 0 ? '-' : '+';
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "%c%02d:%02d", sign, std::abs(offset) / 60, std::abs(offset) % 60);
    const std::regex stamp(R"(T\d\d:\d\d:\d\d([+-]\d\d:\d\d))");
    int stamps = 0;
    for (auto it = std::sregex_iterator(journal.begin(), journal.end(), stamp); it != std::sregex_iterator();
         ++it, ++stamps)
        EXPECT_EQ((*it)[1].str(), wanted);
    EXPECT_GE(stamps, examplesQuestionsPerTest + 1) << journal;
}

}  // namespace
}  // namespace testoria::terminal
