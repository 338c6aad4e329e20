#include "console/terminal/audio_output.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "console/clock.h"
#include "console/terminal/sdl_audio_library.h"
#include "console/terminal/sound_presence.h"

namespace testoria {

namespace {
constexpr int wantedRate = 44100;
constexpr int bufferSamples = 512;
// A tone that should have ended this long ago is dropped, not played late.
constexpr double staleTicks = 9.0;
// The device's own clock is followed, unless it strays this far from ours.
constexpr double resyncSeconds = 0.25;
// How long the device keeps running after the last tone before it pauses.
constexpr auto quietBeforePause = std::chrono::milliseconds(500);
}  // namespace

struct AudioOutput::Impl {
    std::chrono::steady_clock::time_point tickZero;
    AudioLoading loading;
    std::thread opener;
    std::unique_ptr<SdlAudioLibrary> sdl;  // set by the opener, before `opening` ends

    mutable std::mutex mutex;  // guards everything below, the callback included
    std::condition_variable settled;
    bool started = false;
    bool opening = true;
    std::atomic<bool> open{false};
    std::atomic<bool> loaded{false};
    SDL_AudioDeviceID device = 0;
    int rate = wantedRate;
    std::vector<ScheduledTone> incoming;  // handed over, not yet seen by the callback
    std::vector<ScheduledTone> active;    // moved to the device's time, still to be played
    double chainEnd = -1;                 // end tick of the last tone handed over
    double shift = 0;                     // ticks the current run of tones was moved by
    std::int64_t position = 0;            // sample the next buffer starts at; tick 0 is sample 0
    bool positioned = false;
    bool paused = true;  // the device starts paused until there is a tone to play
    std::chrono::steady_clock::time_point lastToneEnd{};

    void openDevice();
    SDL_AudioDeviceID openWithLibrary(SDL_AudioSpec& have);
    void fill(std::int16_t* out, std::size_t count);
    static void SDLCALL fillAudio(void* user, Uint8* stream, int len) {
        static_cast<Impl*>(user)->fill(reinterpret_cast<std::int16_t*>(stream),
                                       static_cast<std::size_t>(len) / sizeof(std::int16_t));
    }
};

SDL_AudioDeviceID AudioOutput::Impl::openWithLibrary(SDL_AudioSpec& have) {
    if (loading.onlyWhereSoundIs && !machineHasSound(SoundPlaces::ofThisUser())) return 0;
    sdl = SdlAudioLibrary::load(loading.library);
    if (!sdl) return 0;
    loaded = true;
    sdl->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->initSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{};
    want.freq = wantedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = bufferSamples;
    want.callback = fillAudio;
    want.userdata = this;
    SDL_AudioDeviceID dev = sdl->openAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) sdl->quitSubSystem(SDL_INIT_AUDIO);
    return dev;
}

void AudioOutput::Impl::openDevice() {
    SDL_AudioSpec have{};
    SDL_AudioDeviceID dev = openWithLibrary(have);
    bool start = false;
    {
        std::lock_guard lock(mutex);
        device = dev;
        if (dev != 0) rate = have.freq;
        opening = false;
        open = dev != 0;
        // Tones handed over while the device opened start it at once; else
        // the first play() does.
        start = open && !incoming.empty();
        if (start) paused = false;
        if (!open) incoming.clear();
    }
    settled.notify_all();
    if (start) sdl->pauseAudioDevice(dev, 0);
    if (sdl && sdl->tlsCleanup) sdl->tlsCleanup();
}
void AudioOutput::Impl::fill(std::int16_t* out, std::size_t count) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - tickZero).count();
    std::lock_guard lock(mutex);
    const double samplesPerTick = rate * secondsPerTick;
    const double clockSample = elapsed * rate;
    if (!positioned || std::abs(static_cast<double>(position) - clockSample) > resyncSeconds * rate) {
        position = std::llround(clockSample);
        positioned = true;
    }
    const double nowTick = static_cast<double>(position) / samplesPerTick;
    for (const ScheduledTone& t : incoming) {
        const bool continuesRun = std::abs(t.startTick - chainEnd) < 1e-6;
        chainEnd = t.endTick;
        if (nowTick - t.endTick > staleTicks) continue;
        shift = std::max(continuesRun ? shift : 0.0, nowTick - t.startTick);
        active.push_back({t.hz, t.startTick + shift, t.endTick + shift});
    }
    incoming.clear();

    renderSquareWave(active, rate, position, out, count);
    position += static_cast<std::int64_t>(count);
    const double doneTick = static_cast<double>(position) / samplesPerTick;
    std::erase_if(active, [&](const ScheduledTone& t) { return t.endTick <= doneTick; });
}

AudioOutput::AudioOutput(std::chrono::steady_clock::time_point tickZero, AudioLoading loading)
    : impl_(std::make_unique<Impl>()) {
    impl_->tickZero = tickZero;
    impl_->loading = std::move(loading);
}

void AudioOutput::start() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->started) return;
        impl_->started = true;
    }
    try {
        impl_->opener = std::thread([impl = impl_.get()] { impl->openDevice(); });
    } catch (const std::system_error&) {
        impl_->openDevice();
    }
}

AudioOutput::~AudioOutput() {
    if (impl_->opener.joinable()) impl_->opener.join();
    if (!impl_->sdl) return;
    if (impl_->device != 0) {
        impl_->sdl->closeAudioDevice(impl_->device);  // waits for a running callback
        impl_->sdl->quitSubSystem(SDL_INIT_AUDIO);
    }
    impl_->sdl->quit();
}

void AudioOutput::play(const ScheduledTone& tone) {
    SDL_AudioDeviceID resume = 0;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->opening && !impl_->open) return;  // silent for good
        impl_->incoming.push_back(tone);
        auto end = impl_->tickZero + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(tone.endTick * secondsPerTick));
        impl_->lastToneEnd = std::max(impl_->lastToneEnd, end);
        if (impl_->paused && impl_->open) {
            impl_->paused = false;
            resume = impl_->device;
        }
    }
    // Outside the lock: pausing and resuming wait for a running callback.
    if (resume != 0) impl_->sdl->pauseAudioDevice(resume, 0);
}

void AudioOutput::pauseWhenQuiet() {
    SDL_AudioDeviceID pause = 0;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->open || impl_->paused || !impl_->incoming.empty() || !impl_->active.empty()) return;
        if (std::chrono::steady_clock::now() - impl_->lastToneEnd < quietBeforePause) return;
        impl_->paused = true;
        pause = impl_->device;
    }
    impl_->sdl->pauseAudioDevice(pause, 1);
}

std::optional<std::chrono::steady_clock::time_point> AudioOutput::pauseDue() const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->open || impl_->paused) return std::nullopt;
    return impl_->lastToneEnd + quietBeforePause;
}

void AudioOutput::silence() {
    std::lock_guard lock(impl_->mutex);
    impl_->incoming.clear();
    impl_->active.clear();
    impl_->chainEnd = -1;
}

bool AudioOutput::deviceOpen() const {
    return impl_->open;
}

bool AudioOutput::libraryLoaded() const {
    return impl_->loaded;
}

int AudioOutput::sampleRate() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->rate;
}

bool AudioOutput::waitForDevice(std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->mutex);
    if (!impl_->started) return false;
    impl_->settled.wait_for(lock, timeout, [&] { return !impl_->opening; });
    return impl_->open;
}

}  // namespace testoria
