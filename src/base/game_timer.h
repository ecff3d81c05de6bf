// The frame clock of the game-core object, and that clock with a list of periodic timers.
#pragma once

#include <cstdint>

namespace Base {
class Timer;
}

// Milliseconds between two calls, from the high-resolution performance counter.
class CTimer {
  public:
    CTimer();
    virtual ~CTimer();

    // Milliseconds since the previous call; the first call measures from the counter's origin.
    double GetElapsedTime();

    // Set on machines with more than one processor: the counter is then read pinned to the first
    // processor, since counters of different processors need not agree.
    int oneProcessor;

  private:
    double frequency;
    int64_t previousCounter;
};

class CGameTimer : public CTimer {
  public:
    CGameTimer();
    // Frees the nodes only; the owner calls DeleteAllTimers first.
    ~CGameTimer() override;
    CGameTimer(const CGameTimer&) = delete;
    CGameTimer& operator=(const CGameTimer&) = delete;

    int Init();
    // Takes ownership; the timer goes into the first empty node or a new last one.
    void AddTimer(Base::Timer* timer);
    // Ticks every timer; finished timers are deleted and empty nodes dropped.
    void Update(double elapsed);
    // Deletes every timer; the emptied nodes stay for reuse until the next Update.
    void DeleteAllTimers();

    // For inspection: the number of nodes in the list and of timers they hold.
    int GetNodeCount() const;
    int GetTimerCount() const;
    // The timer of the first node (null for an empty list or an empty first node).
    Base::Timer* GetFirstTimer() const;

  private:
    struct TimerNode {
        TimerNode* prev;
        TimerNode* next;
        Base::Timer* timer;
    };
    void RemoveNode(TimerNode* node);

    TimerNode* timerList;
};
