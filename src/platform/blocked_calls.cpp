#include "blocked_calls.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace plat {

namespace {

constexpr int CALL_COUNT = static_cast<int>(BlockedCall::COUNT);

struct Board {
    std::mutex mu;
    std::condition_variable changed;
    int blocked[CALL_COUNT] = {};
    uint64_t entered[CALL_COUNT] = {};
    std::map<unsigned, uint64_t> timerIdleAt;
};

Board& B() {
    static Board* board = new Board; // used by threads that may outlive static destruction
    return *board;
}

template <class Pred> bool WaitFor(int timeoutMs, Pred pred) {
    Board& b = B();
    std::unique_lock<std::mutex> lock(b.mu);
    return b.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

} // namespace

BlockedInCall::BlockedInCall(BlockedCall call) : call_(call) {
    Board& b = B();
    {
        std::lock_guard<std::mutex> lock(b.mu);
        ++b.blocked[static_cast<int>(call)];
        ++b.entered[static_cast<int>(call)];
    }
    b.changed.notify_all();
}

BlockedInCall::~BlockedInCall() {
    Board& b = B();
    {
        std::lock_guard<std::mutex> lock(b.mu);
        --b.blocked[static_cast<int>(call_)];
    }
    b.changed.notify_all();
}

int ThreadsBlockedIn(BlockedCall call) {
    std::lock_guard<std::mutex> lock(B().mu);
    return B().blocked[static_cast<int>(call)];
}

uint64_t TimesBlockedIn(BlockedCall call) {
    std::lock_guard<std::mutex> lock(B().mu);
    return B().entered[static_cast<int>(call)];
}

bool WaitUntilBlockedIn(BlockedCall call, int threads, int timeoutMs) {
    return WaitFor(timeoutMs, [&] { return B().blocked[static_cast<int>(call)] >= threads; });
}

bool WaitUntilEnteredTimes(BlockedCall call, uint64_t times, int timeoutMs) {
    return WaitFor(timeoutMs, [&] { return B().entered[static_cast<int>(call)] >= times; });
}

void NoteTimerIdle(unsigned timerId, uint64_t clockMs) {
    Board& b = B();
    {
        std::lock_guard<std::mutex> lock(b.mu);
        uint64_t& at = b.timerIdleAt[timerId];
        if (at == clockMs) return;
        at = clockMs;
    }
    b.changed.notify_all();
}

void ForgetTimer(unsigned timerId) {
    std::lock_guard<std::mutex> lock(B().mu);
    B().timerIdleAt.erase(timerId);
}

bool WaitUntilTimerIdleAt(unsigned timerId, uint64_t clockMs, int timeoutMs) {
    return WaitFor(timeoutMs, [&] {
        auto it = B().timerIdleAt.find(timerId);
        return it != B().timerIdleAt.end() && it->second >= clockMs;
    });
}

} // namespace plat
