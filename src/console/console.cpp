/*
 * Joins the screen, events, tones and files to the Platform that supplies keys, time and output.
 * Arriving keys pass through takeArrivedKeys, which makes events of arrows whose event is on and
 * queues the rest. Handlers run only inside stepBoundary, reached from pollKey, keyWaiting, delay
 * and idle; the other waits hold arrows for the next boundary. Each waiting loop shows the screen
 * before it sleeps, so that what was written is visible meanwhile.
 */
#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace testoria {

namespace {
constexpr Tick forever = std::numeric_limits<Tick>::max();
constexpr std::size_t maxLineEntry = 255;
}  // namespace

Console::Console(Platform& platform, std::filesystem::path contentDirectory,
                 std::filesystem::path workingFolder)
    : platform_(platform), files_(std::move(contentDirectory)), working_(std::move(workingFolder)) {
    // working_ is declared after files_ and so is destroyed before it, which is why the destructor
    // closes the files itself while this callback still has a folder to ask.
    files_.keepLateAppendsIn([this] { return working_.folder(); });
}

Console::~Console() {
    try {
        files_.closeAll();  // while the working folder is there to keep a late append
    } catch (...) {
        // Nothing is left to tell.
    }
    if (!working_.file().empty()) platform_.workingFileChanged({});
}

std::filesystem::path Console::workingFilePath() {
    // Kept from before createFile, so that the platform is told only when the path changes, not at
    // each call.
    std::filesystem::path before = working_.file();
    const auto& file = working_.createFile();
    if (file != before) platform_.workingFileChanged(file);
    return file;
}

void Console::removeWorkingFile() {
    if (working_.file().empty()) return;
    platform_.workingFileChanged({});
    working_.removeFile();
}

void Console::takeArrivedKeys(bool boundary) {
    while (auto key = platform_.readKey()) {
        if (auto arrow = events_.takesKey(*key)) {
            // Held presses of one arrow share a single pending flag: three of them before the next
            // boundary run its handler once.
            if (boundary)
                events_.arrowArrived(*arrow);
            else
                events_.arrowHeld(*arrow);
            continue;
        }
        keyQueue_.push_back(std::move(*key));
    }
}

void Console::stepBoundary() {
    // Arrows arriving now run their handlers here, before deliver runs those held earlier and then
    // the timer.
    takeArrivedKeys(true);
    events_.deliver(platform_.now());
}

std::string Console::nextQueuedKey() {
    // The queue must not be empty; both callers check it first.
    std::string k = std::move(keyQueue_.front());
    keyQueue_.pop_front();
    return k;
}

std::string Console::pollKey() {
    stepBoundary();
    if (keyQueue_.empty()) return {};
    return nextQueuedKey();
}

bool Console::keyWaiting() {
    stepBoundary();
    return !keyQueue_.empty();
}

std::string Console::waitForKey() {
    takeArrivedKeys(false);
    // Tested again after each wait, since a wake-up may bring no key for the queue, as when an
    // arrow was taken as an event.
    while (keyQueue_.empty()) {
        platform_.show(screen_);
        platform_.waitUntil(forever, true);
        takeArrivedKeys(false);
    }
    return nextQueuedKey();
}

std::string Console::waitKeys(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string k = waitForKey();
        // An extended key counts as one keystroke and adds a single zero byte.
        out += keys::isExtended(k) ? std::string(1, '\0') : k;
    }
    return out;
}

void Console::dropWaitingKeys() {
    takeArrivedKeys(false);
    keyQueue_.clear();
}

void Console::ignoreKeysUntil(Tick until, bool ringing) {
    while (true) {
        takeArrivedKeys(false);
        // One beep for each pass, however many keys it found. The keys are dropped before the time
        // is checked, so those that came by the deadline go too.
        if (ringing && !keyQueue_.empty()) beep();
        keyQueue_.clear();
        if (platform_.now() >= until) return;
        platform_.show(screen_);
        platform_.waitUntil(until, true);
    }
}

std::string Console::readKeyboardLine(std::string_view prompt) {
    screen_.writeText(prompt);
    bool wasVisible = screen_.cursorVisible();
    screen_.setCursorVisible(true);
    std::string typed;
    // Where each echoed character stands, and how often rows 1-24 had
    // scrolled by then: an echo in column 80 of the last rows scrolls them.
    struct Echo {
        int row, col;
        std::uint64_t scrolls;
    };
    std::vector<Echo> echoes;
    auto eraseLast = [&] {
        Echo e = echoes.back();
        echoes.pop_back();
        typed.pop_back();
        int row = e.row;
        // An echo at row 24 followed by two scrolls now stands at row 22. The last row is not
        // scrolled and keeps its number.
        if (row < screenRows) row -= static_cast<int>(screen_.scrollCount() - e.scrolls);
        if (row < 1) return;  // scrolled off the top: nothing left to blank
        screen_.putAt(row, e.col, ' ');
        screen_.moveCursor(row, e.col);
    };
    while (true) {
        std::string k = waitForKey();
        if (k == keys::enter) break;
        // The left arrow erases only while its event is off; otherwise takeArrivedKeys holds it
        // and it never gets here.
        if (k == keys::backspace || k == keys::left) {
            if (!typed.empty()) eraseLast();
        } else if (k == keys::esc) {
            while (!typed.empty()) eraseLast();
        } else if (k.size() == 1) {
            auto c = static_cast<unsigned char>(k[0]);
            if (c >= 32 && c <= 126 && typed.size() < maxLineEntry) {
                echoes.push_back({screen_.cursorRow(), screen_.cursorColumn(), screen_.scrollCount()});
                typed += k;
                screen_.writeText(k);
            }
        }
    }
    screen_.newLine();
    screen_.setCursorVisible(wasVisible);

    std::size_t i = 0;
    while (i < typed.size() && (typed[i] == ' ' || typed[i] == '\t')) ++i;
    std::string rest = typed.substr(i);
    if (!rest.empty() && rest[0] == '"') {
        // The text between quotes is kept whole, commas included: "a,b" gives a,b, while a,b
        // without quotes gives a. With no closing quote, everything after the opening one is
        // taken.
        auto close = rest.find('"', 1);
        return rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return rest.substr(0, rest.find(','));
}

void Console::playTone(double hz, double ticks) {
    // With the queue full, waits a tick at a time until a tone has ended; no events run meanwhile.
    while (tones_.pending(platform_.now()) >= ToneQueue::capacity) {
        platform_.show(screen_);
        platform_.waitUntil(platform_.now() + 1, false);
    }
    platform_.playTone(tones_.add(hz, ticks, platform_.now()));
}

void Console::beep() {
    playTone(800, 4.5);
    platform_.bell();
}

Tick Console::sleepLimit(Tick now, Tick limit, bool wakeOnKey) const {
    // Without waking on keys, an arrow key whose event is on must still run
    // at the tick after it arrives.
    if (!wakeOnKey && events_.anyArrowOn()) return now + 1;
    Tick next = limit;
    if (auto due = events_.nextDue(now)) next = std::min(next, *due);
    // An event already due gives `now`, so the result is raised to the next tick and the wait
    // always moves forward.
    return std::max(next, now + 1);
}

void Console::delay(double seconds) {
    // The end is fixed once, so time spent in handlers counts towards the delay. A delay of 0
    // ticks returns without delivering events.
    Tick end = platform_.now() + secondsToTicks(seconds);
    while (platform_.now() < end) {
        platform_.show(screen_);
        Tick now = platform_.now();
        platform_.idleUntil(now + 1, sleepLimit(now, end, false), false);
        stepBoundary();
    }
}

void Console::idle() {
    platform_.show(screen_);
    Tick now = platform_.now();
    platform_.idleUntil(now + 1, sleepLimit(now, forever, true), true);
    stepBoundary();
}

void Console::onArrowKey(ArrowKey key, Handler handler) {
    takeArrivedKeys(false);
    events_.arrowOn(key, std::move(handler));
}

void Console::arrowKeyOff(ArrowKey key) {
    // Arrows typed while the event was on are held here, then dropped by arrowOff with its pending
    // flag; taken later, they would land in the key queue.
    takeArrivedKeys(false);
    events_.arrowOff(key);
}

void Console::onTimer(double seconds, Handler handler) {
    events_.armTimer(timerPeriodTicks(seconds), std::move(handler), platform_.now());
}

std::string Console::dateText() {
    WallClock w = platform_.wallClock();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", w.month, w.day, w.year);
    return buf;
}

std::string Console::timeText() {
    WallClock w = platform_.wallClock();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", w.hour, w.minute, w.second);
    return buf;
}

double Console::randomFraction() {
    if (!injectedRandom_.empty()) {
        double r = injectedRandom_.front();
        injectedRandom_.pop_front();
        return r;
    }
    // 24 random bits: a single-precision fraction, never 1.
    return static_cast<double>(generator_() >> 8) / 16777216.0;
}

void Console::seedRandom(double seed) {
    // Seconds since midnight with their fraction; any other value still
    // gives a seed (no out-of-range conversion).
    if (!std::isfinite(seed)) seed = 0;
    // Rounding down keeps the fraction from 0 up to 1 for negative seeds too, so `low` fits 32
    // bits: 3661.5 gives 3661 and 500000000, -1.25 gives 2 and 750000000.
    double whole = std::floor(seed);
    auto high = static_cast<std::uint32_t>(std::fmod(std::fabs(whole), 4294967296.0));
    auto low = static_cast<std::uint32_t>((seed - whole) * 1e9);
    std::seed_seq seq{high, low};
    generator_.seed(seq);
}

void Console::queueRandom(std::vector<double> values) {
    injectedRandom_.insert(injectedRandom_.end(), values.begin(), values.end());
}

void Console::reset() {
    // The screen, the waiting keys and the random numbers are left as they are.
    files_.closeAll();
    events_.allOff();
    tones_.clear();
    platform_.silence();
}

}  // namespace testoria
