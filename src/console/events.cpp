#include "console/events.h"

#include <algorithm>

#include "console/keys.h"

namespace testoria {

void Events::run(Event& e) {
    unsigned generation = e.generation;
    e.running = true;
    Handler h = e.handler;  // the handler may re-arm and replace its own slot
    h();
    if (e.generation == generation) e.running = false;
}

void Events::armTimer(Tick period, Handler handler, Tick now) {
    timer_.handler = std::move(handler);
    timer_.on = true;
    timer_.running = false;
    timer_.pending = false;
    ++timer_.generation;
    timerPeriod_ = period;
    timerDue_ = now + period;
}

void Events::timerOff() {
    timer_.on = false;
}

void Events::arrowOn(ArrowKey key, Handler handler) {
    auto& e = arrows_[static_cast<int>(key)];
    e.handler = std::move(handler);
    e.on = true;  // an occurrence kept while it was on stays kept
}

void Events::arrowOff(ArrowKey key) {
    auto& e = arrows_[static_cast<int>(key)];
    e.on = false;
    e.pending = false;
}

void Events::allOff() {
    // Generations go on counting, so a handler still running when everything
    // is switched off never mistakes a later arming for its own.
    auto clear = [](Event& e) {
        unsigned generation = e.generation + 1;
        e = Event{};
        e.generation = generation;
    };
    for (auto& a : arrows_) clear(a);
    clear(timer_);
}

std::optional<ArrowKey> Events::takesKey(const std::string& key) const {
    std::optional<ArrowKey> k;
    if (key == keys::up)
        k = ArrowKey::up;
    else if (key == keys::down)
        k = ArrowKey::down;
    else if (key == keys::left)
        k = ArrowKey::left;
    else if (key == keys::right)
        k = ArrowKey::right;
    if (k && arrows_[static_cast<int>(*k)].on) return k;
    return std::nullopt;
}

void Events::arrowArrived(ArrowKey key) {
    auto& e = arrows_[static_cast<int>(key)];
    if (!e.on) return;
    if (e.running) {
        e.pending = true;
        return;
    }
    run(e);
}

void Events::arrowHeld(ArrowKey key) {
    auto& e = arrows_[static_cast<int>(key)];
    if (e.on) e.pending = true;
}

void Events::deliver(Tick now) {
    for (auto& e : arrows_) {
        if (e.on && e.pending && !e.running) {
            e.pending = false;
            run(e);
        }
    }
    if (timer_.on && now >= timerDue_) {
        if (timer_.running) return;  // held: one occurrence stays due
        // Occurrences missed while held collapse into this one; the counter
        // keeps its own rhythm.
        while (timerDue_ <= now) timerDue_ += timerPeriod_;
        run(timer_);
    }
}

std::optional<Tick> Events::nextDue(Tick now) const {
    for (const auto& e : arrows_)
        if (e.on && e.pending && !e.running) return now;
    if (timer_.on && !timer_.running) return std::max(now, timerDue_);
    return std::nullopt;
}

bool Events::anyArrowOn() const {
    for (const auto& e : arrows_)
        if (e.on) return true;
    return false;
}

}  // namespace testoria
