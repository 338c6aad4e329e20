#include "console/terminal/audio_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "console/console.h"

namespace testoria {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A console on the real clock whose tones go to the audio output: the path
// the station's beep takes on the terminal, without the terminal.
class AudioOnlyPlatform : public Platform {
public:
    AudioOnlyPlatform(std::chrono::steady_clock::time_point start, AudioOutput& audio)
        : start_(start), audio_(audio) {}
    Tick now() override {
        return static_cast<Tick>(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() *
            ticksPerSecond);
    }
    void waitUntil(Tick until, bool) override {
        std::this_thread::sleep_until(start_ + std::chrono::duration<double>(until * secondsPerTick));
    }
    std::optional<std::string> readKey() override { return std::nullopt; }
    void show(const ScreenBuffer&) override {}
    void playTone(const ScheduledTone& tone) override { audio_.play(tone); }
    void bell() override {}
    void silence() override { audio_.silence(); }
    WallClock wallClock() override { return {}; }

private:
    std::chrono::steady_clock::time_point start_;
    AudioOutput& audio_;
};

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("testoria-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        file_ = dir_ / "tones.raw";
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    std::vector<std::int16_t> recorded() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // The disk driver writes as fast as a sound card would play: waits
    // until the file reaches past `endSeconds` (from `start`) of playing.
    void waitUntilPlayed(std::chrono::steady_clock::time_point start, double endSeconds, int rate) const {
        const double until = endSeconds + 0.3;
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            auto size = fs::file_size(file_, ec);
            auto playedFor = std::chrono::steady_clock::now() - start;
            if (!ec && size > 0 && playedFor > std::chrono::duration<double>(until) &&
                size >= static_cast<std::uintmax_t>(0.3 * rate * 2))
                break;
            std::this_thread::sleep_for(20ms);
        }
    }

    // The file holds one beep: 800 Hz for 4.5 ticks, whole (not cut short by
    // having started late), without a gap.
    void expectOneBeep(int rate) const {
        auto samples = recorded();
        ASSERT_GT(rate, 0);
        auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
        ASSERT_NE(first, samples.end()) << "only silence in " << samples.size() << " samples";
        auto last =
            std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; }).base();
        const double length = static_cast<double>(last - first);
        EXPECT_NEAR(length, 4.5 * secondsPerTick * rate, 0.002 * rate);
        int signChanges = 0;
        for (auto it = first + 1; it < last; ++it)
            if ((*it > 0) != (*(it - 1) > 0)) ++signChanges;
        const double hz = signChanges / 2.0 / (length / rate);
        EXPECT_NEAR(hz, 800, 16);
        EXPECT_TRUE(std::all_of(first, last, [](std::int16_t s) { return s != 0; }))
            << "a gap inside the tone";
    }

    fs::path dir_, file_;
};

TEST_F(AudioOutputTest, TheBeepReachesTheDevice) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    int rate = 0;
    {
        auto start = std::chrono::steady_clock::now();
        // Loaded whether or not this machine has a sound device: the disk
        // driver needs none.
        AudioOutput audio(start, {.onlyWhereSoundIs = false});
        audio.start();
        ASSERT_TRUE(audio.waitForDevice(10s)) << "SDL's disk driver did not open";
        ASSERT_TRUE(audio.libraryLoaded());
        AudioOnlyPlatform platform(start, audio);
        Console console(platform);
        console.beep();
        waitUntilPlayed(start, 4.5 * secondsPerTick, audio.sampleRate());
        rate = audio.sampleRate();
    }
    expectOneBeep(rate);
}

// The device closes once the tones have played (a paused one would still
// wake its thread for silence) and opens again for the next tone, which
// plays whole. The disk driver starts its file anew at every opening.
TEST_F(AudioOutputTest, AQuietDeviceClosesAndOpensAgainForTheNextTone) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    int rate = 0;
    {
        auto start = std::chrono::steady_clock::now();
        AudioOutput audio(start, {.onlyWhereSoundIs = false});
        audio.start();
        ASSERT_TRUE(audio.waitForDevice(10s));
        AudioOnlyPlatform platform(start, audio);
        Console console(platform);
        console.beep();
        auto becomes = [&](bool open) {
            auto deadline = std::chrono::steady_clock::now() + 10s;
            while (audio.deviceOpenNow() != open && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
            return audio.deviceOpenNow() == open;
        };
        ASSERT_TRUE(becomes(true)) << "the device did not open for the tone";
        ASSERT_TRUE(becomes(false)) << "the device stayed open after its tone";
        EXPECT_TRUE(audio.hasDevice());
        std::error_code ec;
        fs::remove(file_, ec);
        const double second = static_cast<double>(console.ticks());
        console.beep();
        waitUntilPlayed(start, second * secondsPerTick + 4.5 * secondsPerTick, audio.sampleRate());
        rate = audio.sampleRate();
    }
    expectOneBeep(rate);
}

// The station's thread hands tones over while the device's thread plays: what the thread sanitizer build
// watches. The tones, 2 ticks each, one every 6 ticks, each handed over a tick before it is due, all sound,
// each apart from the next.
TEST_F(AudioOutputTest, TonesHandedOverWhileTheDevicePlaysAllSound) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    constexpr int tones = 8;
    int rate = 0;
    {
        auto start = std::chrono::steady_clock::now();
        AudioOutput audio(start, {.onlyWhereSoundIs = false});
        audio.start();
        ASSERT_TRUE(audio.waitForDevice(10s)) << "SDL's disk driver did not open";
        rate = audio.sampleRate();
        auto tickStart = [&](double tick) {
            return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(tick * secondsPerTick));
        };
        const double firstTick =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * ticksPerSecond +
            2;
        for (int k = 0; k < tones; ++k) {
            const double from = firstTick + 6 * k;
            std::this_thread::sleep_until(tickStart(from - 1));
            audio.play({1000, from, from + 2});
        }
        std::this_thread::sleep_until(tickStart(firstTick + 6 * tones + 3));
        audio.silence();
    }
    auto samples = recorded();
    ASSERT_GT(rate, 0);
    // A tone starts where a zero sample turns into a sounding one, or at the
    // first sample (the device opened for it, when it had closed meanwhile).
    int starts = !samples.empty() && samples[0] != 0 ? 1 : 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] == 0 && samples[i] != 0) ++starts;
    EXPECT_EQ(starts, tones);
}

TEST_F(AudioOutputTest, WithoutADeviceNothingPlaysAndNothingBreaks) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto start = std::chrono::steady_clock::now();
    AudioOutput audio(start, {.onlyWhereSoundIs = false});
    audio.start();
    EXPECT_FALSE(audio.waitForDevice(10s));
    EXPECT_TRUE(audio.libraryLoaded());
    EXPECT_FALSE(audio.hasDevice());
    audio.play({800, 0, 4.5});
    audio.silence();
    EXPECT_FALSE(audio.deviceOpenNow());
}

}  // namespace
}  // namespace testoria
