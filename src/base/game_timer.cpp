/*
 * Measures elapsed milliseconds and runs a doubly linked list of timers on them. Update does not
 * read the clock itself: the elapsed time is handed in. A node may outlive its timer, because
 * DeleteAllTimers leaves empty nodes behind, which AddTimer fills again and Update unlinks.
 */
#include "base/game_timer.h"

#include "base/events.h"
#include "win32.h"

CTimer::CTimer() : oneProcessor(0), frequency(0), previousCounter(0) {
    LARGE_INTEGER f;
    f.QuadPart = 0;
    QueryPerformanceFrequency(&f);
    frequency = static_cast<double>(f.QuadPart);
}

CTimer::~CTimer() = default;

double CTimer::GetElapsedTime() {
    LARGE_INTEGER now;
    now.QuadPart = 0;
    if (oneProcessor) {
        DWORD_PTR previousMask = SetThreadAffinityMask(GetCurrentThread(), 1);
        QueryPerformanceCounter(&now);
        // A zero mask means the pinning failed, so there is nothing to restore.
        if (previousMask) SetThreadAffinityMask(GetCurrentThread(), previousMask);
    } else {
        QueryPerformanceCounter(&now);
    }
    int64_t ticks = now.QuadPart - previousCounter;
    // Each call moves the base, so two callers sharing one object would split the time between
    // them.
    previousCounter = now.QuadPart;
    // At 10,000,000 counts a second, 50,000 ticks give 5 ms.
    return static_cast<double>(ticks) * 1000.0 / frequency;
}

CGameTimer::CGameTimer() : timerList(nullptr) {}

CGameTimer::~CGameTimer() {
    // Only the nodes: the owner deletes the timers first (DeleteAllTimers).
    TimerNode* last = timerList;
    while (last && last->next)
        last = last->next;
    while (last) {
        TimerNode* prev = last->prev;
        delete last;
        last = prev;
    }
}

int CGameTimer::Init() {
    return 1;
}

void CGameTimer::AddTimer(Base::Timer* timer) {
    if (!timerList) {
        timerList = new TimerNode{nullptr, nullptr, timer};
        return;
    }
    TimerNode* node = timerList;
    for (;;) {
        // Empty nodes are filled before the list grows, so a new timer can land ahead of older
        // ones and be ticked before them.
        if (!node->timer) {
            node->timer = timer;
            return;
        }
        if (!node->next) break;
        node = node->next;
    }
    node->next = new TimerNode{node, nullptr, timer};
}

void CGameTimer::RemoveNode(TimerNode* node) {
    // A node without a predecessor is the head, so the list itself must then start at its
    // successor.
    if (node->prev)
        node->prev->next = node->next;
    else
        timerList = node->next;
    if (node->next) node->next->prev = node->prev;
    delete node;
}

void CGameTimer::Update(double elapsed) {
    TimerNode* node = timerList;
    while (node) {
        // Read before the node is handled, since RemoveNode frees it.
        TimerNode* next = node->next;
        if (!node->timer) {
            RemoveNode(node);
        } else if (node->timer->Tick(elapsed)) {
            // A non-zero Tick means the timer is finished. RemoveNode frees only the node, so the
            // timer goes first.
            delete node->timer;
            RemoveNode(node);
        }
        node = next;
    }
}

void CGameTimer::DeleteAllTimers() {
    for (TimerNode* node = timerList; node; node = node->next) {
        delete node->timer;
        node->timer = nullptr;
    }
}

int CGameTimer::GetNodeCount() const {
    int count = 0;
    for (TimerNode* node = timerList; node; node = node->next)
        ++count;
    return count;
}

int CGameTimer::GetTimerCount() const {
    int count = 0;
    for (TimerNode* node = timerList; node; node = node->next)
        if (node->timer) ++count;
    return count;
}

Base::Timer* CGameTimer::GetFirstTimer() const {
    return timerList ? timerList->timer : nullptr;
}
