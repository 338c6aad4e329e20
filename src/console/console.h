// The console: the old text-mode PC the station runs on. Screen, keyboard,
// tone queue, tick clock with its timer and arrow-key events, date and time,
// random numbers and numbered text files, over a Platform that a terminal
// backend or the virtual console for tests supplies. The only header the
// station logic includes for platform services.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.h"
#include "console/events.h"
#include "console/keys.h"
#include "console/platform.h"
#include "console/screen_buffer.h"
#include "console/text_files.h"
#include "console/tones.h"
#include "console/working_folder.h"

namespace testoria {

class Console {
public:
    // The working files go to `workingFolder` (see working_folder.h; an
    // empty path: a fresh private folder).
    explicit Console(Platform& platform, std::filesystem::path contentDirectory = ".",
                     std::filesystem::path workingFolder = usualWorkingFolder());
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    virtual ~Console();

    // Screen.
    void clearScreen() { screen_.clear(); }
    void setColour(int fg, std::optional<int> bg = std::nullopt) { screen_.setColour(fg, bg); }
    void moveCursor(std::optional<int> row, std::optional<int> col) { screen_.moveCursor(row, col); }
    int cursorRow() const { return screen_.cursorRow(); }
    int cursorColumn() const { return screen_.cursorColumn(); }
    void setCursorVisible(bool visible) { screen_.setCursorVisible(visible); }
    void setCursorShape(int firstLine, int lastLine) { screen_.setCursorShape(firstLine, lastLine); }
    void writeText(std::string_view text) { screen_.writeText(text); }
    void newLine() { screen_.newLine(); }
    void tabTo(int col) { screen_.tabTo(col); }
    const ScreenBuffer& screen() const { return screen_; }

    // Keyboard. pollKey and keyWaiting are step boundaries (events run);
    // waitKeys and readKeyboardLine are not.
    std::string pollKey();
    std::string waitKeys(int count);
    bool keyWaiting();
    std::string readKeyboardLine(std::string_view prompt);
    // Forgets every keystroke that has arrived and not been read (no events
    // run; an arrow whose event is on is held as usual).
    void dropWaitingKeys();
    // Waits until tick `until`, forgetting every keystroke that arrives
    // meanwhile; not a step boundary. With `ringing`, keys that arrive ring
    // the error beep (once for keys that arrive together, as a paste's do).
    void ignoreKeysUntil(Tick until, bool ringing = false);

    // Sound: tones queue (up to 32) and play while the program goes on.
    void playTone(double hz, double ticks);
    void beep();

    // Time. delay delivers events once a tick; idle waits for the next tick
    // or keystroke and delivers events. A platform may sleep through the
    // ticks at which nothing is due (Platform::idleUntil).
    void delay(double seconds);
    void idle();
    Tick ticks() { return platform_.now(); }
    void onTimer(double seconds, Handler handler);
    void timerOff() { events_.timerOff(); }
    // Keys that arrived before the switch are judged by the old setting: an
    // arrow typed while its event was off stays in the key queue.
    void onArrowKey(ArrowKey key, Handler handler);
    void arrowKeyOff(ArrowKey key);

    std::string dateText();  // MM-DD-YYYY
    std::string timeText();  // HH:MM:SS
    // The time of day with the fraction the clock gives (the random seed).
    double secondsSinceMidnight() { return platform_.wallClock().secondsSinceMidnight(); }
    WallClock wallClock() { return platform_.wallClock(); }
    double randomFraction();
    void seedRandom(double seed);
    // Values randomFraction hands out before it draws from the generator.
    void queueRandom(std::vector<double> values);

    // Files, by number.
    void openFile(std::string_view name, int number, FileMode mode) { files_.open(name, number, mode); }
    // A teacher's content file (configuration, catalog, topic), for reading:
    // in UTF-8 or code page 866, handed out in code page 866.
    void openContentFile(std::string_view name, int number) { files_.openContent(name, number); }
    std::string readFileLine(int number) { return files_.readLine(number); }
    void readFileLine(int number, std::string& into) { files_.readLine(number, into); }
    double readFileNumber(int number) { return files_.readNumber(number); }
    bool atFileEnd(int number) { return files_.atEnd(number); }
    void writeFileText(int number, std::string_view text) { files_.writeText(number, text); }
    void writeFileLineEnd(int number) { files_.writeLineEnd(number); }
    // False when an append was kept in the working folder for later
    // (console/text_files.h).
    bool closeFile(int number) { return files_.close(number); }
    void closeAllFiles() { files_.closeAll(); }
    void deleteFile(std::string_view name) { files_.remove(name); }
    TextFiles& files() { return files_; }

    // The station's own working file, created (empty, locked for its life)
    // when it has none; the platform is told, so that it can remove the file
    // should the program die on a signal.
    std::filesystem::path workingFilePath();
    void removeWorkingFile();
    WorkingFolder& workingFolder() { return working_; }

    // The restart: every file closed, every event switched off, tones dropped.
    void reset();

    // Shows the screen buffer now (the console also does before every wait).
    void present() { platform_.show(screen_); }

protected:
    Platform& platform() { return platform_; }

private:
    // Takes the keystrokes that have arrived. Arrow keys whose event is on
    // become events: run at once on a step boundary, else held.
    void takeArrivedKeys(bool boundary);
    void stepBoundary();
    // The tick up to which a wait that ends at the next tick may sleep
    // through, nothing being due before it: the next event due, `limit` at
    // the latest, the next tick at the earliest.
    Tick sleepLimit(Tick now, Tick limit, bool wakeOnKey) const;
    std::string nextQueuedKey();
    // The next keystroke, waiting for one without delivering events.
    std::string waitForKey();

    Platform& platform_;
    ScreenBuffer screen_;
    Events events_;
    ToneQueue tones_;
    TextFiles files_;
    WorkingFolder working_;
    std::deque<std::string> keyQueue_;
    std::deque<double> injectedRandom_;
    std::mt19937 generator_{0};
};

}  // namespace testoria
