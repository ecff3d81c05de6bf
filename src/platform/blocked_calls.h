// Which threads are blocked inside a platform call, for tests that must act only once another
// thread is waiting (a SendMessage for the owner to pump, a recv for a close, a timer that has
// looked at the clock). A test waits on this with a bound instead of sleeping and
// hoping the other thread got there.
#pragma once

#include <cstdint>

namespace plat {

enum class BlockedCall {
    SEND_MESSAGE, // a cross-thread SendMessage waiting for the window's thread
    RECV,         // a blocking recv on a socket
    WAIT,         // WaitForSingleObject on a thread or an event, with a time-out other than 0
    TIMER_KILL,   // timeKillEvent waiting for the timer's running callback to return
    SUSPENDED,    // a thread parked by SuspendThread or created suspended, until resumed
    SLEEP,        // a Sleep on a thread other than the manual clock's owner, waiting for the clock
    LOCK,         // EnterCriticalSection waiting for a section another thread holds
    COUNT
};

// Marks the calling thread as blocked in `call` for the life of the object.
class BlockedInCall {
  public:
    explicit BlockedInCall(BlockedCall call);
    ~BlockedInCall();
    BlockedInCall(const BlockedInCall&) = delete;
    BlockedInCall& operator=(const BlockedInCall&) = delete;

  private:
    BlockedCall call_;
};

// Threads blocked in `call` now.
int ThreadsBlockedIn(BlockedCall call);
// How many times any thread has entered `call` since the process started.
uint64_t TimesBlockedIn(BlockedCall call);
// Waits until at least `threads` threads are blocked in `call`, for at most timeoutMs of real time.
bool WaitUntilBlockedIn(BlockedCall call, int threads, int timeoutMs);
// Waits until `call` has been entered at least `times` times in all, for at most timeoutMs.
bool WaitUntilEnteredTimes(BlockedCall call, uint64_t times, int timeoutMs);

// A multimedia timer's thread goes back to waiting, having read the clock at `clockMs` and run
// every callback due by then (~0 when the thread ends).
void NoteTimerIdle(unsigned timerId, uint64_t clockMs);
// Timer `timerId` was killed and its thread has ended.
void ForgetTimer(unsigned timerId);
// Waits until timer `timerId` has gone back to waiting with the clock read at `clockMs` or later
// (so no callback due by then is still to come), for at most timeoutMs of real time.
bool WaitUntilTimerIdleAt(unsigned timerId, uint64_t clockMs, int timeoutMs);

} // namespace plat
