#include "base/events.h"

#include <cmath>

namespace Base {

void EventHandler::Invoke() {
    if (callback) callback();
}

void EventHandler1::Invoke() {
    if (callback1) callback1(value1);
}

void EventHandler2::Invoke() {
    if (callback2) callback2(value1, value2);
}

Event::~Event() {
    for (EventHandler* handler : handlers)
        delete handler;
}

void Event::AddHandler(EventHandler* handler) {
    // Mend: a null handler kept in the list would be called through on the next Fire and crash.
    if (handler) handlers.push_back(handler);
}

void Event::Fire() {
    for (EventHandler* handler : handlers)
        handler->Invoke();
}

Event* MakeEvent(EventHandler::Callback callback) {
    Event* event = new Event();
    event->AddHandler(new EventHandler(callback));
    return event;
}

Event* MakeEvent1(EventHandler1::Callback1 callback, int value) {
    Event* event = new Event();
    event->AddHandler(new EventHandler1(callback, value));
    return event;
}

Event* MakeEvent2(EventHandler2::Callback2 callback, int value1, int value2) {
    Event* event = new Event();
    event->AddHandler(new EventHandler2(callback, value1, value2));
    return event;
}

namespace {
// Mend: with a period of zero, below zero or not a number the catch-up of Tick never ends; such a
// period is replaced by one that lets it end.
double UsablePeriod(double period) {
    return period > 0 ? period : Timer::MIN_PERIOD;
}
} // namespace

Timer::Timer(double period_)
    : repeatLimit(-1), event(nullptr), period(UsablePeriod(period_)), accumulated(0), fireCount(0) {}

Timer::Timer(double period_, Event* event_)
    : repeatLimit(-1), event(event_), period(UsablePeriod(period_)), accumulated(0), fireCount(0) {}

Timer::~Timer() {
    delete event;
}

int Timer::Fire() {
    if (event) event->Fire();
    ++fireCount;
    return repeatLimit != -1 && fireCount >= repeatLimit ? 1 : 0;
}

int Timer::Tick(double elapsed) {
    if (repeatLimit != -1 && fireCount >= repeatLimit) return 1;
    accumulated += elapsed;
    if (accumulated < period) return 0;
    for (;;) {
        if (Fire()) return 1; // the accumulated time keeps its value
        const double before = accumulated;
        accumulated -= period;
        if (accumulated < period) return 0;
        if (!(accumulated < before)) {
            // Mend: an infinite or not-a-number time, or one so large that subtracting a period
            // leaves it unchanged, would keep this catch-up firing for ever. Only the phase within
            // the current period is kept.
            accumulated = std::isfinite(accumulated) ? std::fmod(accumulated, period) : 0;
            return 0;
        }
    }
}

} // namespace Base
