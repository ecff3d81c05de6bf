// The multimedia timer: each timer has a thread of its own that calls its callback on the
// platform clock, one call at a time.
#include "mmsystem.h"

#include "blocked_calls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr UINT kMaxDelayMs = 1000000;
// A periodic timer that falls further behind than this many periods drops the backlog instead of
// firing it all at once (a stalled process, or a test moving the manual clock by hours).
constexpr ULONGLONG kMaxBacklogPeriods = 10;

struct Timer {
    UINT id = 0;
    UINT delay = 0;
    bool periodic = false;
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
    ULONGLONG firstDue = 0; // the platform clock when the timer was set, plus the delay
    std::mutex mu;
    std::condition_variable cv;
    bool stop = false; // guarded by mu
    std::thread thread;
};

struct Registry {
    std::mutex mu;
    std::map<UINT, std::shared_ptr<Timer>> timers;
    UINT nextId = 1;
};

Registry& R() {
    static Registry* r = new Registry;
    return *r;
}

// When the thread ends, no callback of its timer is still to come, whatever the clock says.
struct NoteEnded {
    UINT id;
    ~NoteEnded() { plat::NoteTimerIdle(id, ~0ull); }
};

void Run(std::shared_ptr<Timer> t) {
    NoteEnded ended{t->id};
    ULONGLONG due = t->firstDue;
    std::unique_lock<std::mutex> lk(t->mu);
    for (;;) {
        ULONGLONG now = GetTickCount64();
        while (!t->stop && now < due) {
            if (due - now > t->delay) due = now + t->delay; // a test put the clock back
            // The manual test clock moves without telling anyone: look at it often. The real
            // clock is simply waited for.
            ULONGLONG wait = plat::ClockIsManual() ? 1 : std::min<ULONGLONG>(due - now, 100);
            plat::NoteTimerIdle(t->id, now);
            t->cv.wait_for(lk, std::chrono::milliseconds(wait));
            now = GetTickCount64();
        }
        if (t->stop) return;
        lk.unlock();
        t->callback(t->id, 0, t->user, 0, 0);
        lk.lock();
        if (!t->periodic) return;
        due += t->delay;
        now = GetTickCount64();
        if (now > due + kMaxBacklogPeriods * t->delay) due = now + t->delay;
    }
}

} // namespace

MMRESULT timeBeginPeriod(UINT period) {
    return period >= 1 && period <= kMaxDelayMs ? TIMERR_NOERROR : TIMERR_NOCANDO;
}
MMRESULT timeEndPeriod(UINT period) {
    return period >= 1 && period <= kMaxDelayMs ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS)) return MMSYSERR_ERROR;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = kMaxDelayMs;
    return MMSYSERR_NOERROR;
}

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    if (delay < 1 || delay > kMaxDelayMs || !callback) return 0;
    if (flags & ~(UINT)(TIME_PERIODIC | TIME_KILL_SYNCHRONOUS))
        return 0; // event-object callbacks are not offered
    auto t = std::make_shared<Timer>();
    t->delay = delay;
    t->periodic = (flags & TIME_PERIODIC) != 0;
    t->callback = callback;
    t->user = user;
    t->firstDue = GetTickCount64() + delay;
    Registry& r = R();
    std::lock_guard<std::mutex> lk(r.mu);
    do {
        t->id = r.nextId++;
        if (r.nextId == 0) r.nextId = 1;
    } while (t->id == 0 || r.timers.count(t->id));
    // The id is set before the thread starts, so the first callback already sees it.
    try {
        t->thread = std::thread(Run, t);
    } catch (...) {
        return 0;
    }
    r.timers[t->id] = t;
    return t->id;
}

MMRESULT timeKillEvent(UINT timerId) {
    std::shared_ptr<Timer> t;
    {
        Registry& r = R();
        std::lock_guard<std::mutex> lk(r.mu);
        auto it = r.timers.find(timerId);
        if (it == r.timers.end()) return MMSYSERR_INVALPARAM;
        t = it->second;
        r.timers.erase(it);
    }
    {
        std::lock_guard<std::mutex> lk(t->mu);
        t->stop = true;
    }
    t->cv.notify_all();
    if (t->thread.get_id() == std::this_thread::get_id()) {
        t->thread.detach(); // killed from its own callback: the thread ends when the callback returns
    } else {
        {
            plat::BlockedInCall blocked(plat::BlockedCall::TIMER_KILL);
            t->thread.join(); // returns after a running callback has ended
        }
        plat::ForgetTimer(timerId);
    }
    return TIMERR_NOERROR;
}
