// The one clock behind GetTickCount, timeGetTime, the performance counter and the calendar.
// Real mode reads the host's monotonic clock for ticks and the counter and its wall clock for the
// calendar. Manual mode (tests) stands still until advanced; the calendar then runs from an epoch
// set by the test, in step with the ticks.
#include "blocked_calls.h"
#include "win32_file.h"
#include "win32_time.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <thread>
#include <time.h>

namespace {

std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manualMs{0};
std::atomic<int64_t> g_manualEpochMs{0}; // wall-clock ms (since 1970) at manual ms 0
// The thread that put the clock in manual mode: only its Sleep moves the clock.
std::atomic<std::thread::id> g_manualOwner{};

// Other threads' sleeps in manual mode wait here until the clock has moved past their end, the
// clock is back to real time, or their time has passed in real time.
struct Moves {
    std::mutex mu;
    std::condition_variable moved;
};
Moves& M() {
    static Moves* moves = new Moves; // sleeping threads may outlive static destruction
    return *moves;
}
void NotifyMoved() {
    { std::lock_guard<std::mutex> lock(M().mu); }
    M().moved.notify_all();
}

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeUnixOffset = 116444736000000000LL;

uint64_t RealMonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

int64_t RealWallMs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint64_t NowMs() {
    if (g_manual.load(std::memory_order_acquire)) return g_manualMs.load(std::memory_order_acquire);
    return RealMonotonicNs() / 1000000ull;
}

int64_t WallMs() {
    if (g_manual.load(std::memory_order_acquire))
        return g_manualEpochMs.load(std::memory_order_acquire) +
               static_cast<int64_t>(g_manualMs.load(std::memory_order_acquire));
    return RealWallMs();
}

void ToSystemTime(const tm& t, int ms, SYSTEMTIME* out) {
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(ms);
}

// Splits wall-clock milliseconds into whole seconds and the millisecond remainder (floor).
void SplitMs(int64_t wallMs, time_t* seconds, int* ms) {
    int64_t s = wallMs / 1000, r = wallMs % 1000;
    if (r < 0) r += 1000, s -= 1;
    *seconds = static_cast<time_t>(s);
    *ms = static_cast<int>(r);
}

} // namespace

DWORD GetTickCount() {
    return static_cast<DWORD>(NowMs());
}
ULONGLONG GetTickCount64() {
    return NowMs();
}
DWORD timeGetTime() {
    return static_cast<DWORD>(NowMs());
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 10000000; // 100-ns counts
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) return FALSE;
    if (g_manual.load(std::memory_order_acquire))
        counter->QuadPart = static_cast<LONGLONG>(g_manualMs.load(std::memory_order_acquire) * 10000ull);
    else
        counter->QuadPart = static_cast<LONGLONG>(RealMonotonicNs() / 100ull);
    return TRUE;
}

// The counter reads the same on every core here, so pinning is not needed; report a one-core mask.
DWORD_PTR SetThreadAffinityMask(HANDLE, DWORD_PTR) {
    return 1;
}

void Sleep(DWORD ms) {
    if (g_manual.load(std::memory_order_acquire)) {
        if (g_manualOwner.load(std::memory_order_acquire) == std::this_thread::get_id()) {
            if (ms) plat::ClockAdvance(ms);
            sched_yield();
            return;
        }
        if (ms == 0) {
            sched_yield();
            return;
        }
        const uint64_t end = g_manualMs.load(std::memory_order_acquire) + ms;
        plat::BlockedInCall waiting(plat::BlockedCall::SLEEP);
        std::unique_lock<std::mutex> lock(M().mu);
        M().moved.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            return !g_manual.load(std::memory_order_acquire) ||
                   g_manualMs.load(std::memory_order_acquire) >= end;
        });
        return;
    }
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

void GetLocalTime(LPSYSTEMTIME out) {
    if (!out) return;
    time_t s;
    int ms;
    SplitMs(WallMs(), &s, &ms);
    tm t{};
    localtime_r(&s, &t);
    ToSystemTime(t, ms, out);
}

void GetSystemTime(LPSYSTEMTIME out) {
    if (!out) return;
    time_t s;
    int ms;
    SplitMs(WallMs(), &s, &ms);
    tm t{};
    gmtime_r(&s, &t);
    ToSystemTime(t, ms, out);
}

void GetSystemTimeAsFileTime(LPFILETIME out) {
    if (!out) return;
    int64_t unix100ns;
    if (g_manual.load(std::memory_order_acquire)) {
        unix100ns = WallMs() * 10000;
    } else {
        // Full resolution, so a file written just now never looks newer than "now".
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        unix100ns = static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
    }
    int64_t ft = unix100ns + kFileTimeUnixOffset;
    out->dwLowDateTime = static_cast<DWORD>(ft);
    out->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ft) >> 32);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    if (!fileTime || !systemTime) return FALSE;
    uint64_t ft = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    if (ft >= 0x8000000000000000ull) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t unix100ns = static_cast<int64_t>(ft) - kFileTimeUnixOffset;
    int64_t ms = unix100ns >= 0 ? unix100ns / 10000 : -((-unix100ns + 9999) / 10000);
    time_t s;
    int rem;
    SplitMs(ms, &s, &rem);
    tm t{};
    if (!gmtime_r(&s, &t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ToSystemTime(t, rem, systemTime);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME fileTime) {
    if (!st || !fileTime) return FALSE;
    if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wDay > 31 || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    tm t{};
    t.tm_year = st->wYear - 1900;
    t.tm_mon = st->wMonth - 1;
    t.tm_mday = st->wDay;
    t.tm_hour = st->wHour;
    t.tm_min = st->wMinute;
    t.tm_sec = st->wSecond;
    time_t s = timegm(&t);
    if (t.tm_mday != st->wDay) { // 31 April and the like
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t ft = (static_cast<int64_t>(s) * 1000 + st->wMilliseconds) * 10000 + kFileTimeUnixOffset;
    fileTime->dwLowDateTime = static_cast<DWORD>(ft);
    fileTime->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ft) >> 32);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    uint64_t x = (static_cast<uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    uint64_t y = (static_cast<uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : (x > y ? 1 : 0);
}

time_t win_time(time_t* out) {
    time_t s;
    int ms;
    SplitMs(WallMs(), &s, &ms);
    if (out) *out = s;
    return s;
}

struct tm* win_localtime(const time_t* t) {
    thread_local tm result;
    if (!t || !localtime_r(t, &result)) return nullptr;
    return &result;
}

namespace plat {

void ClockSetManual(bool manual) {
    if (manual == g_manual.load(std::memory_order_acquire)) return;
    if (manual) {
        // Continue from where the real clock stands, so nothing jumps at the switch.
        uint64_t ms = RealMonotonicNs() / 1000000ull;
        g_manualMs.store(ms, std::memory_order_release);
        g_manualEpochMs.store(RealWallMs() - static_cast<int64_t>(ms), std::memory_order_release);
        g_manualOwner.store(std::this_thread::get_id(), std::memory_order_release);
    } else {
        g_manualOwner.store(std::thread::id(), std::memory_order_release);
    }
    g_manual.store(manual, std::memory_order_release);
    NotifyMoved();
}

bool ClockIsManual() {
    return g_manual.load(std::memory_order_acquire);
}
void ClockAdvance(ULONGLONG ms) {
    g_manualMs.fetch_add(ms, std::memory_order_acq_rel);
    NotifyMoved();
}
void ClockSetMs(ULONGLONG ms) {
    g_manualMs.store(ms, std::memory_order_release);
    NotifyMoved();
}
ULONGLONG ClockManualMs() {
    return g_manualMs.load(std::memory_order_acquire);
}
time_t ClockEpoch() {
    return static_cast<time_t>(g_manualEpochMs.load(std::memory_order_acquire) / 1000);
}
void ClockSetEpoch(time_t seconds) {
    g_manualEpochMs.store(static_cast<int64_t>(seconds) * 1000, std::memory_order_release);
}

} // namespace plat
