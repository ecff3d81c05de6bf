// Threads and events. A thread runs detached; its handle and the thread itself share one record,
// so closing the handle never touches the running thread. Suspension is a per-thread permit and
// TerminateThread never kills (see win32_thread.h).
#include "blocked_calls.h"
#include "handle_object.h"
#include "thread_faults.h"
#include "win32_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <climits>
#include <ctime>
#include <cerrno>
#include <linux/futex.h>
#include <sys/resource.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local int t_refusedCreations = 0;

// Other parts of the layer (sockets, cross-thread messages) release what an abandoned thread holds.
constexpr int kMaxHooks = 8;
std::mutex g_hookLock;
plat::ThreadTerminateHook g_hooks[kMaxHooks];
std::atomic<int> g_hookCount{0};

// Waits on a condition until pred holds or ms pass (INFINITE waits for ever).
template <class Pred>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms, Pred pred) {
    if (ms == 0 || pred()) return pred();
    plat::BlockedInCall blocked(plat::BlockedCall::WAIT);
    if (ms == INFINITE) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
}

struct ThreadRecord {
    std::mutex lock;
    std::condition_variable changed;
    DWORD id = 0;
    bool finished = false;
    bool abandoned = false;
    bool suspended = false; // blocked in SuspendThread, or created suspended and not yet resumed
    bool permit = false;    // a resume that arrived while the thread was running
    DWORD exitCode = STILL_ACTIVE;
    LPTHREAD_START_ROUTINE proc = nullptr;
    LPVOID arg = nullptr;
};

thread_local std::shared_ptr<ThreadRecord> t_self;

// The calling thread's record; threads the layer did not start get one on first use.
ThreadRecord& Self() {
    if (!t_self) {
        t_self = std::make_shared<ThreadRecord>();
        t_self->id = g_nextThreadId.fetch_add(1);
    }
    return *t_self;
}

class ThreadObject : public plat::HandleObject {
  public:
    explicit ThreadObject(std::shared_ptr<ThreadRecord> r) : record(std::move(r)) {}
    DWORD Wait(DWORD ms) override {
        std::unique_lock<std::mutex> lock(record->lock);
        return WaitFor(record->changed, lock, ms, [&] { return record->finished; }) ? WAIT_OBJECT_0
                                                                                    : WAIT_TIMEOUT;
    }
    std::shared_ptr<ThreadRecord> record;
};

// The event's state is one word that its waiters sleep on with the kernel's futex: setting it
// takes no lock, and a setter calls the kernel only while some thread sleeps on the word.
class EventObject : public plat::HandleObject {
  public:
    EventObject(bool manual, bool initial) : manualReset(manual), signaled(initial ? 1 : 0) {}
    DWORD Wait(DWORD ms) override {
        if (Take()) return WAIT_OBJECT_0;
        if (ms == 0) return WAIT_TIMEOUT;
        plat::BlockedInCall blocked(plat::BlockedCall::WAIT);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            timespec left{};
            if (ms != INFINITE) {
                const auto rest = deadline - std::chrono::steady_clock::now();
                if (rest <= std::chrono::nanoseconds(0)) return Take() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(rest).count();
                left.tv_sec = static_cast<time_t>(ns / 1000000000);
                left.tv_nsec = static_cast<long>(ns % 1000000000);
            }
            // Counted before the word is looked at again: a setter that stores 1 after this sees
            // the sleeper and wakes it, and one that stored it before makes the sleep return at once.
            sleepers.fetch_add(1);
            syscall(SYS_futex, reinterpret_cast<uint32_t*>(&signaled), FUTEX_WAIT_PRIVATE, 0,
                    ms == INFINITE ? nullptr : &left, nullptr, 0);
            sleepers.fetch_sub(1);
            if (Take()) return WAIT_OBJECT_0;
        }
    }
    void Set() {
        // Setting a set event changes nothing, and whoever set it first woke the sleepers then.
        if (signaled.exchange(1) != 0) return;
        if (sleepers.load() > 0)
            syscall(SYS_futex, reinterpret_cast<uint32_t*>(&signaled), FUTEX_WAKE_PRIVATE,
                    manualReset ? INT32_MAX : 1, nullptr, nullptr, 0);
    }
    void Reset() { signaled.store(0); }

  private:
    // An auto-reset event lets one waiter through: the one that turns the word back to 0.
    bool Take() {
        if (manualReset) return signaled.load() != 0;
        uint32_t expected = 1;
        return signaled.compare_exchange_strong(expected, 0);
    }
    const bool manualReset;
    std::atomic<uint32_t> signaled;
    std::atomic<int> sleepers{0};
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is the atomic");
};

// Marks the record finished when the thread's procedure returns or the thread calls ExitThread
// (pthread_exit unwinds the stack, so this destructor runs either way).
struct FinishGuard {
    ThreadRecord* record;
    ~FinishGuard() {
        std::lock_guard<std::mutex> lock(record->lock);
        record->finished = true;
        record->changed.notify_all();
    }
};

void* ThreadMain(void* raw) {
    auto* start = static_cast<std::shared_ptr<ThreadRecord>*>(raw);
    t_self = std::move(*start);
    delete start;
    ThreadRecord& self = *t_self;
    FinishGuard guard{&self};
    {
        std::unique_lock<std::mutex> lock(self.lock);
        if (self.suspended) {
            plat::BlockedInCall parked(plat::BlockedCall::SUSPENDED);
            self.changed.wait(lock, [&] { return !self.suspended; });
        }
    }
    DWORD code = self.proc(self.arg);
    std::lock_guard<std::mutex> lock(self.lock);
    if (!self.abandoned) self.exitCode = code;
    return nullptr;
}

std::shared_ptr<ThreadRecord> RecordOf(HANDLE thread) {
    if (thread == GetCurrentThread()) {
        Self();
        return t_self;
    }
    auto object = plat::LookupHandleAs<ThreadObject>(thread);
    if (!object) return nullptr;
    return object->record;
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack, LPTHREAD_START_ROUTINE proc, LPVOID arg, DWORD flags,
                    LPDWORD threadId) {
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (t_refusedCreations > 0) {
        --t_refusedCreations;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto record = std::make_shared<ThreadRecord>();
    record->id = g_nextThreadId.fetch_add(1);
    record->proc = proc;
    record->arg = arg;
    record->suspended = (flags & CREATE_SUSPENDED) != 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stack >= 64 * 1024) pthread_attr_setstacksize(&attr, stack);
    auto* start = new std::shared_ptr<ThreadRecord>(record);
    pthread_t tid;
    int err = pthread_create(&tid, &attr, ThreadMain, start);
    pthread_attr_destroy(&attr);
    if (err) {
        delete start;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) *threadId = record->id;
    return plat::RegisterHandle(std::make_shared<ThreadObject>(record));
}

void plat::FailThreadCreations(int count) {
    t_refusedCreations = count > 0 ? count : 0;
}

void ExitThread(DWORD code) {
    ThreadRecord& self = Self();
    {
        std::lock_guard<std::mutex> lock(self.lock);
        if (!self.abandoned) self.exitCode = code;
    }
    pthread_exit(nullptr);
}

HANDLE GetCurrentThread() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}
DWORD GetCurrentThreadId() {
    return Self().id;
}

DWORD SuspendThread(HANDLE thread) {
    auto record = RecordOf(thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    if (record.get() != &Self()) {
        // Stopping another thread at an arbitrary point cannot be done safely here.
        std::fprintf(stderr, "platform: SuspendThread of another thread refused\n");
        SetLastError(ERROR_NOT_SUPPORTED);
        return static_cast<DWORD>(-1);
    }
    std::unique_lock<std::mutex> lock(record->lock);
    if (record->permit) { // resumed before it got here: go on at once
        record->permit = false;
        return 0;
    }
    record->suspended = true;
    plat::BlockedInCall parked(plat::BlockedCall::SUSPENDED);
    record->changed.wait(lock, [&] { return !record->suspended; });
    return 0;
}

DWORD ResumeThread(HANDLE thread) {
    auto record = RecordOf(thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard<std::mutex> lock(record->lock);
    if (record->suspended) {
        record->suspended = false;
        record->changed.notify_all();
        return 1;
    }
    if (!record->finished) record->permit = true;
    return 0;
}

BOOL TerminateThread(HANDLE thread, DWORD code) {
    auto record = RecordOf(thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(record->lock);
        if (record->finished || record->abandoned) return TRUE;
        record->abandoned = true;
        record->exitCode = code;
    }
    std::fprintf(stderr,
                 "platform: thread %u marked abandoned (TerminateThread); it keeps running detached\n",
                 static_cast<unsigned>(record->id));
    int count = g_hookCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        g_hooks[i](record->id);
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (thread != GetCurrentThread() || priority >= THREAD_PRIORITY_NORMAL) return TRUE;
    const int nice = priority <= THREAD_PRIORITY_IDLE ? 19 : priority <= THREAD_PRIORITY_LOWEST ? 10 : 5;
    // On Linux the nice value is the thread's own: its id names it alone.
    const id_t self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && now >= nice) return TRUE;
    return setpriority(PRIO_PROCESS, self, nice) == 0 ? TRUE : FALSE;
}

int GetThreadNice() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD code) {
    auto record = RecordOf(thread);
    if (!record || !code) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(record->lock);
    *code = record->exitCode;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    auto object = plat::LookupHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(ms);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    return plat::RegisterHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
    auto object = plat::LookupHandleAs<EventObject>(event);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto object = plat::LookupHandleAs<EventObject>(event);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Reset();
    return TRUE;
}

namespace plat {

bool AddThreadTerminateHook(ThreadTerminateHook hook) {
    std::lock_guard<std::mutex> lock(g_hookLock);
    int count = g_hookCount.load(std::memory_order_relaxed);
    if (!hook || count >= kMaxHooks) return false;
    g_hooks[count] = hook;
    g_hookCount.store(count + 1, std::memory_order_release);
    return true;
}

bool IsCurrentThreadAbandoned() {
    ThreadRecord& self = Self();
    std::lock_guard<std::mutex> lock(self.lock);
    return self.abandoned;
}

} // namespace plat
