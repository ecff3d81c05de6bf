// A small callback library of the base layer: events that call their handlers in order, and
// periodic timers that fire an event once per elapsed period while they are stepped.
#pragma once

#include <vector>

namespace Base {

class Node {
  public:
    Node() : id(-1) {}
    explicit Node(int id_) : id(id_) {}
    virtual ~Node() = default;
    virtual void Execute() {}

    int id;
};

// A plain function with no argument. A null callback makes the handler do nothing.
class EventHandler {
  public:
    typedef void (*Callback)();
    explicit EventHandler(Callback callback_) : callback(callback_) {}
    virtual ~EventHandler() = default;
    virtual void Invoke();

  protected:
    EventHandler() : callback(nullptr) {}
    Callback callback;
};

// A function of one bound 32-bit value.
class EventHandler1 : public EventHandler {
  public:
    typedef void (*Callback1)(int);
    EventHandler1(Callback1 callback_, int value1_) : callback1(callback_), value1(value1_) {}
    void Invoke() override;

  protected:
    explicit EventHandler1(int value1_) : callback1(nullptr), value1(value1_) {}
    Callback1 callback1;
    int value1;
};

// A function of two bound 32-bit values.
class EventHandler2 : public EventHandler1 {
  public:
    typedef void (*Callback2)(int, int);
    EventHandler2(Callback2 callback_, int value1_, int value2_)
        : EventHandler1(value1_), callback2(callback_), value2(value2_) {}
    void Invoke() override;

  protected:
    Callback2 callback2;
    int value2;
};

// Owns its handlers and calls them first added first.
class Event : public Node {
  public:
    Event() = default;
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void AddHandler(EventHandler* handler); // takes ownership; null is ignored
    virtual void Fire();
    int GetHandlerCount() const { return static_cast<int>(handlers.size()); }

  private:
    std::vector<EventHandler*> handlers;
};

// New events with one handler each; the caller owns the result.
Event* MakeEvent(EventHandler::Callback callback);
Event* MakeEvent1(EventHandler1::Callback1 callback, int value);
Event* MakeEvent2(EventHandler2::Callback2 callback, int value1, int value2);

// Fires its event once for every period of elapsed time given to Tick; the part of a period left
// over carries into the next tick. With a repeat limit it finishes after that many fires.
class Timer : public Node {
  public:
    explicit Timer(double period_);
    Timer(double period_, Event* event_); // takes ownership of the event
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Fires the event and counts it; 1 when the repeat limit has been reached.
    int Fire();
    // Steps the timer by elapsed time; 1 when it has finished (repeat limit reached), else 0.
    int Tick(double elapsed);

    double GetPeriod() const { return period; }
    double GetAccumulated() const { return accumulated; }
    int GetFireCount() const { return fireCount; }

    int repeatLimit; // -1: no limit

    // A period of zero or less (or not a number) would never let a catch-up end: such a period is
    // replaced by this one. Any period above zero is kept as given.
    static constexpr double MIN_PERIOD = 1.0;

  private:
    Event* event;
    double period;
    double accumulated;
    int fireCount;
};

} // namespace Base
