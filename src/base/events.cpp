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
// A zero, negative or NaN period would make a catch-up loop forever.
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
    for (int fires = 1;; ++fires) {
        if (Fire()) return 1; // the accumulated time keeps its value
        accumulated -= period;
        if (accumulated < period) return 0;
        if (fires >= MAX_FIRES_PER_TICK) {
            // A long stall (a debugger break, a minimised window, a huge elapsed value where
            // subtracting a period no longer changes the sum) would otherwise fire thousands of
            // times in one frame or never end. The backlog is dropped and only the phase within
            // the current period is kept.
            accumulated = std::fmod(accumulated, period);
            if (!std::isfinite(accumulated)) accumulated = 0;
            return 0;
        }
    }
}

} // namespace Base
