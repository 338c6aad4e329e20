#include "console/terminal/sound_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "console/terminal/sound_presence.h"

namespace testoria {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

class SoundProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("testoria-sound-process-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        file_ = dir_ / "tones.raw";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The sound process on SDL's disk driver, whose file is `file_`; the
    // environment is given, not this process's, as a set-group-ID start does.
    std::unique_ptr<SoundProcess> diskSound() {
        AudioLoading loading;
        loading.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file_.string()};
        return SoundProcess::fork(std::chrono::steady_clock::now(), loading);
    }
    fs::path dir_, file_;
};

TEST_F(SoundProcessTest, PlaysTheTonesItIsSentThroughItsDevice) {
    auto sound = diskSound();
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->hasDevice()) << "before it was told to start";
    sound->start();
    ASSERT_TRUE(eventually([&] { return sound->hasDevice(); })) << "the disk driver did not open";
    sound->play({800, 0, 1e9});  // late, so it starts at once, and sounds until silenced
    auto sounding = [&] {
        std::ifstream in(file_, std::ios::binary);
        for (char c; in.get(c);)
            if (c != 0) return true;
        return false;
    };
    EXPECT_TRUE(eventually(sounding));
    sound->silence();
}

TEST_F(SoundProcessTest, WithoutSoundOnTheMachineThereIsNoProcess) {
    AudioLoading loading;
    loading.environment = {"XDG_RUNTIME_DIR=" + (dir_ / "no-runtime").string()};
    SoundPlaces places = SoundPlaces::ofUserWith(*loading.environment);
    if (machineHasSound(places)) GTEST_SKIP() << "this machine has a sound device or server";
    EXPECT_EQ(SoundProcess::fork(std::chrono::steady_clock::now(), loading), nullptr);
}

// A student may stop or kill the sound process, which is theirs: the station
// never waits on it, and once it has gone the station knows it has no device
// (and rings the terminal's bell instead).
TEST_F(SoundProcessTest, AStoppedOrKilledSoundProcessNeverHoldsTheStationUp) {
    auto sound = diskSound();
    ASSERT_TRUE(sound);
    sound->start();
    ASSERT_TRUE(eventually([&] { return sound->hasDevice(); }));
    const pid_t pid = sound->pid();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    for (int i = 0; i < 100000; ++i) sound->play({1000, 0, 1});  // far more than the socket holds
    EXPECT_TRUE(sound->hasDevice()) << "stopped is not gone";
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_TRUE(eventually([&] { return !sound->hasDevice(); }));
    sound->play({1000, 0, 1});
    sound->silence();
}

TEST_F(SoundProcessTest, AStoppedSoundProcessIsEndedWithTheStation) {
    auto sound = diskSound();
    ASSERT_TRUE(sound);
    const pid_t pid = sound->pid();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    sound.reset();
    EXPECT_NE(::kill(pid, 0), 0) << "the stopped process outlived the station";
}

}  // namespace
}  // namespace testoria
