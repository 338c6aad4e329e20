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
using SteadyClock = std::chrono::steady_clock;
constexpr int wantedRate = 44100;
// The device thread wakes once a buffer while a tone plays: 2048 samples
// (46 ms, less than a tick) keep those wake-ups few and a tone's start
// within a tick.
constexpr int bufferSamples = 2048;
// A tone that should have ended this long ago is dropped, not played late.
constexpr double staleTicks = 9.0;
// The device's own clock is followed, unless it strays this far from ours.
constexpr double resyncSeconds = 0.25;
// How long the device stays open after the last tone before it closes (long
// enough for the next tone of a quick run, short enough that a lone tone
// keeps the device's thread awake only briefly); a device that has not
// played out its last tone by then is looked at again this much later.
constexpr auto quietBeforeClose = std::chrono::milliseconds(250);
constexpr auto closeRetry = std::chrono::milliseconds(100);
}  // namespace

struct AudioOutput::Impl {
    SteadyClock::time_point tickZero;
    AudioLoading loading;
    std::thread worker;
    std::unique_ptr<SdlAudioLibrary> sdl;  // the worker's alone

    mutable std::mutex mutex;         // guards everything below, the callback included
    std::condition_variable settled;  // the first opening is over
    std::condition_variable work;     // a tone has come, or the end
    bool started = false;
    bool opening = true;
    bool stopping = false;
    std::atomic<bool> available{false};
    std::atomic<bool> loaded{false};
    SDL_AudioDeviceID device = 0;  // open now; 0 while closed
    int rate = wantedRate;
    std::vector<ScheduledTone> incoming;  // handed over, not yet seen by the callback
    std::vector<ScheduledTone> active;    // moved to the device's time, still to be played
    double chainEnd = -1;                 // end tick of the last tone handed over
    double shift = 0;                     // ticks the current run of tones was moved by
    std::int64_t position = 0;            // sample the next buffer starts at; tick 0 is sample 0
    bool positioned = false;
    SteadyClock::time_point lastToneEnd{};

    void run();
    bool load();
    SDL_AudioDeviceID openDevice();
    void serve(std::unique_lock<std::mutex>& lock);
    void fill(std::int16_t* out, std::size_t count);
    static void SDLCALL fillAudio(void* user, Uint8* stream, int len) {
        static_cast<Impl*>(user)->fill(reinterpret_cast<std::int16_t*>(stream),
                                       static_cast<std::size_t>(len) / sizeof(std::int16_t));
    }
};

bool AudioOutput::Impl::load() {
    if (loading.onlyWhereSoundIs && !machineHasSound(SoundPlaces::ofThisUser())) return false;
    sdl = SdlAudioLibrary::load(loading.library);
    if (!sdl) return false;
    loaded = true;
    sdl->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return sdl->initSubSystem(SDL_INIT_AUDIO) == 0;
}

// Opens the device and starts it playing; 0 when there is none.
SDL_AudioDeviceID AudioOutput::Impl::openDevice() {
    SDL_AudioSpec want{};
    want.freq = wantedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = bufferSamples;
    want.callback = fillAudio;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID dev = sdl->openAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) return 0;
    {
        std::lock_guard lock(mutex);
        rate = have.freq;
        positioned = false;  // the clock is looked at again
    }
    sdl->pauseAudioDevice(dev, 0);
    return dev;
}

// The device is opened for tones and closed once they have played: a paused
// SDL device still plays silence, waking its thread every few milliseconds.
void AudioOutput::Impl::serve(std::unique_lock<std::mutex>& lock) {
    while (!stopping) {
        if (device != 0) {
            const auto closeAt = lastToneEnd + quietBeforeClose;
            const auto now = SteadyClock::now();
            if (incoming.empty() && active.empty() && now >= closeAt) {
                SDL_AudioDeviceID dev = device;
                device = 0;
                lock.unlock();
                sdl->closeAudioDevice(dev);  // waits for a running callback
                lock.lock();
            } else {
                work.wait_until(lock, std::max(closeAt, now + closeRetry));
            }
        } else if (!incoming.empty()) {
            lock.unlock();
            SDL_AudioDeviceID dev = openDevice();
            lock.lock();
            device = dev;
            if (dev == 0) {  // the device has gone: silent from now on
                available = false;
                incoming.clear();
                return;
            }
        } else {
            work.wait(lock);
        }
    }
}

void AudioOutput::Impl::run() {
    SDL_AudioDeviceID dev = load() ? openDevice() : 0;
    {
        std::lock_guard lock(mutex);
        device = dev;
        available = dev != 0;
        opening = false;
        if (dev == 0) incoming.clear();
    }
    settled.notify_all();
    if (dev != 0) {
        std::unique_lock lock(mutex);
        serve(lock);
        dev = device;
        device = 0;
    }
    if (!sdl) return;
    if (dev != 0) sdl->closeAudioDevice(dev);
    sdl->quitSubSystem(SDL_INIT_AUDIO);
    sdl->quit();
    if (sdl->tlsCleanup) sdl->tlsCleanup();
}

void AudioOutput::Impl::fill(std::int16_t* out, std::size_t count) {
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - tickZero).count();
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

AudioOutput::AudioOutput(SteadyClock::time_point tickZero, AudioLoading loading)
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
        impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
    } catch (const std::system_error&) {
        std::lock_guard lock(impl_->mutex);
        impl_->opening = false;  // no thread, no sound
    }
}

AudioOutput::~AudioOutput() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->work.notify_all();
    if (impl_->worker.joinable()) impl_->worker.join();
}

void AudioOutput::play(const ScheduledTone& tone) {
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->opening && !impl_->available) return;  // silent for good
        impl_->incoming.push_back(tone);
        auto end = impl_->tickZero + std::chrono::duration_cast<SteadyClock::duration>(
                                         std::chrono::duration<double>(tone.endTick * secondsPerTick));
        impl_->lastToneEnd = std::max(impl_->lastToneEnd, end);
    }
    impl_->work.notify_all();
}

void AudioOutput::silence() {
    std::lock_guard lock(impl_->mutex);
    impl_->incoming.clear();
    impl_->active.clear();
    impl_->chainEnd = -1;
}

bool AudioOutput::hasDevice() const {
    return impl_->available;
}

bool AudioOutput::stillOpening() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->started && impl_->opening;
}

bool AudioOutput::deviceOpenNow() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->device != 0;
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
    return impl_->available;
}

}  // namespace testoria
