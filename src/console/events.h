// The arrow-key and timer events. An arrow key whose event is on is taken as
// an event when it arrives and never reaches the key queue. The timer runs its
// handler every period while on. While a handler runs its own event is held,
// one occurrence kept; arming the timer again inside its handler lifts that.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "console/clock.h"

namespace testoria {

using Handler = std::function<void()>;

enum class ArrowKey { up, down, left, right };

class Events {
public:
    // Timer: arms with a period and a handler, switched on, countdown restarted.
    void armTimer(Tick period, Handler handler, Tick now);
    void timerOff();

    void arrowOn(ArrowKey key, Handler handler);
    void arrowOff(ArrowKey key);
    void allOff();

    // The arrow event a keystroke belongs to while that event is on.
    std::optional<ArrowKey> takesKey(const std::string& key) const;
    // An arrow keystroke has arrived: runs its handler now, or keeps one
    // occurrence while the handler is running.
    void arrowArrived(ArrowKey key);
    // The same, where no handler may run now (inside a keystroke wait): the
    // occurrence is kept for the next step boundary.
    void arrowHeld(ArrowKey key);
    // Runs what is due at `now`: held arrow occurrences, then the timer.
    void deliver(Tick now);
    // The first tick at or after `now` at which deliver() would run
    // something, keys that have not arrived yet aside; none while nothing
    // is armed to run.
    std::optional<Tick> nextDue(Tick now) const;
    // Some arrow key's event is on: its keys must be taken as they come.
    bool anyArrowOn() const;

private:
    struct Event {
        Handler handler;
        bool on = false;
        bool running = false;
        bool pending = false;
        unsigned generation = 0;  // bumped by re-arming, which lifts the hold
    };
    void run(Event& e);

    std::array<Event, 4> arrows_{};
    Event timer_{};
    Tick timerPeriod_ = 0;
    Tick timerDue_ = 0;
};

}  // namespace testoria
