// The message queue: posted messages in order, sent messages from other threads served first,
// WM_QUIT after the posted ones, WM_TIMER only when nothing else waits.
#include "blocked_calls.h"
#include "window/window_state.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat::win {

namespace {

void Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool input, bool notify = true) {
    State& s = S();
    QueuedMessage q;
    q.msg.hwnd = hwnd;
    q.msg.message = message;
    q.msg.wParam = wParam;
    q.msg.lParam = lParam;
    q.msg.time = GetTickCount();
    q.msg.pt = POINT{s.mouseX, s.mouseY};
    q.input = input;
    s.posted.push_back(q);
    if (notify) s.cv.notify_all();
}

} // namespace

void PostLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Enqueue(hwnd, message, wParam, lParam, false);
}

void PostInputLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Enqueue(hwnd, message, wParam, lParam, true);
}

bool MergeKeyRepeatLocked(HWND hwnd, UINT message, WPARAM key) {
    auto& q = S().posted;
    if (q.empty()) return false;
    MSG& last = q.back().msg;
    if (!q.back().input || last.hwnd != hwnd || last.message != message || last.wParam != key) return false;
    const uint32_t lp = static_cast<uint32_t>(last.lParam);
    const uint32_t count = lp & 0xFFFF;
    last.lParam = static_cast<LPARAM>((lp & 0xFFFF0000u) | (count < 0xFFFF ? count + 1 : count));
    return true;
}

void DropSizeNoticeLocked(HWND hwnd) {
    auto& q = S().posted;
    for (auto it = q.begin(); it != q.end();)
        it = it->sizeNotice && it->msg.hwnd == hwnd ? q.erase(it) : it + 1;
}

void PostSizeNoticeLocked(HWND hwnd) {
    DropSizeNoticeLocked(hwnd);
    Enqueue(hwnd, WM_SIZE, 0, 0, false);
    S().posted.back().sizeNotice = true;
}

namespace {

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && m.hwnd != filter) {
        Window* w = Find(m.hwnd);
        if (!w || w->parent != filter) return false;
    }
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// A sender that owns no window sleeps on its job's answered word, so that an answer wakes that
// sender alone.
void WaitForAnswer(const std::atomic<int>& done, std::chrono::milliseconds longest) {
    if (done.load(std::memory_order_acquire)) return;
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(longest.count() / 1000);
    wait.tv_nsec = static_cast<long>(longest.count() % 1000) * 1000000L;
    // Returns at once when the word is no longer 0; a wake meant for an earlier job whose word
    // lay at the same address only ends this wait early (the caller looks again).
    syscall(SYS_futex, reinterpret_cast<const int*>(&done), FUTEX_WAIT_PRIVATE, 0, &wait, nullptr, 0);
}

// The sender may have returned as soon as its word was set: only the word's address is used
// after that, and a wake at an address no one waits on does nothing.
void WakeSender(std::atomic<int>* done) {
    syscall(SYS_futex, reinterpret_cast<int*>(done), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// The sent messages this thread is running, innermost last (nested when a procedure pumps).
thread_local std::vector<const SentMessage*> t_serving;
// The sent messages this thread took from the queue and has not run yet, oldest first. A
// procedure that pumps runs them before anything newer, as they would have come out of the queue.
thread_local std::deque<SentMessage*> t_taken;

// Runs one sent message on this thread. Lock held on entry and exit.
LRESULT RunSent(std::unique_lock<std::mutex>& lock, WNDPROC proc, const SentMessage* job) {
    t_serving.push_back(job);
    lock.unlock();
    LRESULT r = proc ? proc(job->hwnd, job->message, job->wParam, job->lParam) : 0;
    lock.lock();
    t_serving.pop_back();
    return r;
}

// Runs the messages other threads sent to windows of this thread in a batch: every one waiting
// is taken, all are run, then their senders are woken. What comes meanwhile waits for
// the next call, so that senders who answer at once cannot keep the thread from its own work.
// Lock held on entry and exit.
void ServeSent(std::unique_lock<std::mutex>& lock) {
    State& s = S();
    if (t_taken.empty()) {
        const std::thread::id me = std::this_thread::get_id();
        for (auto it = s.sent.begin(); it != s.sent.end();) {
            Window* w = Find((*it)->hwnd);
            if (w && w->owner == me) {
                t_taken.push_back(*it);
                it = s.sent.erase(it);
            } else {
                ++it;
            }
        }
        if (t_taken.empty()) return;
    }
    // The senders are woken once the whole batch has run and the lock is left: the thread is
    // put off its processor by the senders it wakes only after its own work.
    std::vector<std::atomic<int>*> answered;
    answered.reserve(t_taken.size());
    while (!t_taken.empty()) {
        SentMessage* job = t_taken.front();
        t_taken.pop_front();
        // A window destroyed since its message was taken answers 0, as one destroyed before.
        Window* w = Find(job->hwnd);
        LRESULT r = RunSent(lock, w ? w->proc : nullptr, job);
        job->result = r;
        if (job->Answer()) answered.push_back(&job->done);
    }
    s.cv.notify_all();
    if (!answered.empty()) {
        lock.unlock();
        for (std::atomic<int>* word : answered)
            WakeSender(word);
        lock.lock();
    }
}

bool TakeTimer(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    State& s = S();
    if (!(first == 0 && last == 0) && !(WM_TIMER >= first && WM_TIMER <= last)) return false;
    DWORD now = GetTickCount();
    for (Timer& t : s.timers) {
        if (filter && t.hwnd != filter) continue;
        if (static_cast<int32_t>(now - t.due) < 0) continue;
        *msg = MSG{};
        msg->hwnd = t.hwnd;
        msg->message = WM_TIMER;
        msg->wParam = t.id;
        msg->lParam = reinterpret_cast<LPARAM>(t.proc);
        msg->time = now;
        msg->pt = POINT{s.mouseX, s.mouseY};
        // One pending tick per timer: the next one is due a whole period after this one is taken.
        if (remove) t.due = now + t.period;
        return true;
    }
    return false;
}

bool PeekLocked(std::unique_lock<std::mutex>& lock, LPMSG msg, HWND filter, UINT first, UINT last,
                UINT remove) {
    State& s = S();
    ServeSent(lock);
    if (DisplayReady()) {
        lock.unlock();
        DisplayPumpEvents();
        lock.lock();
        ServeSent(lock);
    }
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!Matches(it->msg, filter, first, last)) continue;
        *msg = it->msg;
        if (it->sizeNotice)
            if (Window* w = Find(msg->hwnd)) SizeParams(*w, &msg->wParam, &msg->lParam);
        if (remove & PM_REMOVE) {
            TakeKeyEffect(*it);
            s.posted.erase(it);
        }
        return true;
    }
    if (s.quitPosted && (first == 0 && last == 0 ? true : (WM_QUIT >= first && WM_QUIT <= last))) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(s.quitCode);
        msg->time = GetTickCount();
        if (remove & PM_REMOVE) s.quitPosted = false;
        return true;
    }
    return TakeTimer(msg, filter, first, last, (remove & PM_REMOVE) != 0);
}

std::atomic<unsigned> g_frames{0};
// Set by the termination signal's handler; the next frame turns it into a WM_CLOSE.
volatile std::sig_atomic_t g_closeRequested = 0;

extern "C" void OnTerminateSignal(int) {
    g_closeRequested = 1;
}

// A sender whose thread is abandoned by TerminateThread gets 0 for what it sent and is still
// waiting in the queue; a message already being handled finishes first (its buffer is in use).
void OnThreadTerminated(DWORD threadId) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto& q = S().sent;
    for (auto it = q.begin(); it != q.end();) {
        if ((*it)->sender == threadId) {
            (*it)->result = 0;
            (*it)->Complete();
            it = q.erase(it);
        } else {
            ++it;
        }
    }
    S().cv.notify_all();
}

} // namespace

bool SentMessage::Answer() {
    if (abandoned) {
        delete this;
        return false;
    }
    done.store(1, std::memory_order_release);
    return true;
}

void SentMessage::Complete() {
    if (Answer()) WakeSender(&done);
}

void SetKeyDown(BYTE* table, int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    BYTE& k = table[vk];
    if (down) {
        if (!(k & 0x80)) k ^= 0x01; // toggles on each press
        k |= 0x80;
    } else {
        k &= static_cast<BYTE>(~0x80);
    }
}

bool KeyEffect(UINT message, WPARAM wParam, int* vk, bool* down) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == 0 || wParam > 255) return false;
        *vk = static_cast<int>(wParam);
        *down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        *vk = VK_LBUTTON;
        *down = message != WM_LBUTTONUP;
        return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        *vk = VK_RBUTTON;
        *down = message != WM_RBUTTONUP;
        return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        *vk = VK_MBUTTON;
        *down = message != WM_MBUTTONUP;
        return true;
    default:
        return false;
    }
}

void TakeKeyEffect(const QueuedMessage& m) {
    int vk;
    bool down;
    if (m.input && KeyEffect(m.msg.message, m.msg.wParam, &vk, &down)) SetKeyDown(S().takenKeys, vk, down);
}

WPARAM MouseKeyFlags() {
    const BYTE* k = S().liveKeys;
    WPARAM f = 0;
    if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

} // namespace plat::win

using namespace plat::win;

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    std::unique_lock<std::mutex> lock(S().mu);
    return PeekLocked(lock, msg, hwnd, first, last, remove) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return -1;
    std::unique_lock<std::mutex> lock(S().mu);
    for (;;) {
        if (PeekLocked(lock, msg, hwnd, first, last, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // Short waits: timers run on the platform clock, which a test may be driving by hand.
        S().cv.wait_for(lock, std::chrono::milliseconds(5));
    }
}

BOOL WaitMessage() {
    std::unique_lock<std::mutex> lock(S().mu);
    if (S().posted.empty() && S().sent.empty() && !S().quitPosted)
        S().cv.wait_for(lock, std::chrono::milliseconds(5));
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    std::lock_guard<std::mutex> lock(S().mu);
    const BYTE* k = S().takenKeys; // as of the key message being translated
    bool ctrl = (k[VK_CONTROL] & 0x80) != 0, alt = (k[VK_MENU] & 0x80) != 0;
    int ch = 0;
    switch (msg->wParam) {
    case VK_RETURN:
        ch = 13;
        break;
    case VK_BACK:
        ch = 8;
        break;
    case VK_TAB:
        ch = 9;
        break;
    case VK_ESCAPE:
        ch = 27;
        break;
    default:
        // Printable characters arrive as text from the device; keys make only control characters.
        if (ctrl && !alt && msg->wParam >= 'A' && msg->wParam <= 'Z')
            ch = static_cast<int>(msg->wParam - 'A' + 1);
        break;
    }
    if (!ch) return FALSE;
    QueuedMessage c;
    c.msg = *msg;
    c.msg.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.msg.wParam = static_cast<WPARAM>(ch);
    S().posted.push_front(c); // the character is the next message taken
    S().cv.notify_all();
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        Window* w = Find(msg->hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// The waiting thread is woken after the lock is left: woken while the poster still held it, it
// would only wait again, for the lock.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lock(S().mu);
        if (hwnd && !Find(hwnd)) return FALSE;
        Enqueue(hwnd, message, wParam, lParam, false, false);
    }
    S().cv.notify_all();
    return TRUE;
}

BOOL PostThreadMessageA(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lock(S().mu);
        Enqueue(nullptr, message, wParam, lParam, false, false);
    }
    S().cv.notify_all();
    return TRUE;
}

void PostQuitMessage(int code) {
    std::lock_guard<std::mutex> lock(S().mu);
    S().quitPosted = true;
    S().quitCode = code;
    S().cv.notify_all();
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::unique_lock<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (w->owner == std::this_thread::get_id()) {
        WNDPROC proc = w->proc;
        lock.unlock();
        return proc ? proc(hwnd, message, wParam, lParam) : 0;
    }
    static const bool hooked = plat::AddThreadTerminateHook(OnThreadTerminated);
    (void)hooked;
    SentMessage job;
    job.sender = GetCurrentThreadId();
    job.hwnd = hwnd;
    job.message = message;
    job.wParam = wParam;
    job.lParam = lParam;
    S().sent.push_back(&job);
    // Until the window's thread has run it. If that window goes away, the job completes with 0.
    const std::thread::id me = std::this_thread::get_id();
    plat::BlockedInCall blocked(plat::BlockedCall::SEND_MESSAGE);
    auto ownsWindows = [&] {
        for (const Window& x : S().windows)
            if (x.used && x.owner == me) return true;
        return false;
    };
    if (!ownsWindows()) {
        // Nothing can be sent to this thread meanwhile: it only waits for its answer, off the lock.
        // The window's thread is woken once the lock is left, so that it does not wake only to
        // wait for the lock.
        lock.unlock();
        S().cv.notify_all();
        while (!job.done.load(std::memory_order_acquire))
            WaitForAnswer(job.done, std::chrono::milliseconds(50));
        return job.result;
    }
    S().cv.notify_all();
    while (!job.done) {
        // A thread that owns windows keeps serving what is sent to it while it waits, and so
        // waits for the queue.
        S().cv.wait_for(lock, std::chrono::milliseconds(50));
        if (!job.done) ServeSent(lock);
    }
    return job.result;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            PDWORD_PTR result) {
    std::unique_lock<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (w->owner == std::this_thread::get_id()) {
        WNDPROC proc = w->proc;
        lock.unlock();
        const LRESULT r = proc ? proc(hwnd, message, wParam, lParam) : 0;
        if (result) *result = static_cast<DWORD_PTR>(r);
        return 1;
    }
    static const bool hooked = plat::AddThreadTerminateHook(OnThreadTerminated);
    (void)hooked;
    // On the heap: a job the window's thread is running when the sender gives up outlives the wait.
    auto* job = new SentMessage;
    job->sender = GetCurrentThreadId();
    job->hwnd = hwnd;
    job->message = message;
    job->wParam = wParam;
    job->lParam = lParam;
    S().sent.push_back(job);
    S().cv.notify_all();
    const std::thread::id me = std::this_thread::get_id();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    plat::BlockedInCall blocked(plat::BlockedCall::SEND_MESSAGE);
    auto ownsWindows = [&] {
        for (const Window& x : S().windows)
            if (x.used && x.owner == me) return true;
        return false;
    };
    const bool owner = ownsWindows();
    while (!job->done && std::chrono::steady_clock::now() < deadline) {
        const auto slice =
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        if (owner) {
            S().cv.wait_until(lock, slice);
            if (!job->done) ServeSent(lock);
        } else {
            // Off the lock: the job cannot go while this sender has not given it up, and a job
            // being completed holds the lock, which is taken again below before it is looked at.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                slice - std::chrono::steady_clock::now());
            lock.unlock();
            WaitForAnswer(job->done, std::max(left, std::chrono::milliseconds(1)));
            lock.lock();
        }
    }
    if (job->done) {
        const LRESULT r = job->result;
        delete job;
        if (result) *result = static_cast<DWORD_PTR>(r);
        return 1;
    }
    auto queued = std::find(S().sent.begin(), S().sent.end(), job);
    if (queued != S().sent.end()) {
        S().sent.erase(queued);
        delete job;
    } else {
        job->abandoned = true; // being run now: its runner deletes it
    }
    if (result) *result = 0;
    SetLastError(ERROR_TIMEOUT);
    return 0;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::unique_lock<std::mutex> lock(S().mu);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->owner == std::this_thread::get_id()) {
        WNDPROC proc = w->proc;
        lock.unlock();
        if (proc) proc(hwnd, message, wParam, lParam);
        return TRUE;
    }
    // No sender waits for it: the thread that runs it (or the window's end) deletes it, and a
    // terminated sender thread does not take it back.
    auto* job = new SentMessage;
    job->sender = 0;
    job->hwnd = hwnd;
    job->message = message;
    job->wParam = wParam;
    job->lParam = lParam;
    job->abandoned = true;
    S().sent.push_back(job);
    lock.unlock();
    S().cv.notify_all();
    return TRUE;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc) {
    std::lock_guard<std::mutex> lock(S().mu);
    State& s = S();
    if (hwnd && !Find(hwnd)) return 0;
    if (ms < 10) ms = 10; // the documented minimum period
    if (!hwnd) id = s.nextTimerId++;
    DWORD now = GetTickCount();
    for (Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = ms;
            t.due = now + ms;
            t.proc = proc;
            return hwnd ? 1 : id;
        }
    s.timers.push_back(Timer{hwnd, id, ms, now + ms, proc});
    s.cv.notify_all();
    return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto& v = S().timers;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            v.erase(it);
            // A tick already in the queue is taken back, as Windows does.
            auto& q = S().posted;
            for (auto m = q.begin(); m != q.end();)
                m = (m->msg.message == WM_TIMER && m->msg.hwnd == hwnd && m->msg.wParam == id) ? q.erase(m)
                                                                                               : m + 1;
            return TRUE;
        }
    return FALSE;
}

// The state as of the last input message taken from the queue: a handler sees Ctrl as it was when
// its key went down, even when the Ctrl release is already waiting behind it.
SHORT GetKeyState(int key) {
    if (key <= 0 || key > 255) return 0;
    std::lock_guard<std::mutex> lock(S().mu);
    BYTE k = S().takenKeys[key];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// The state of the device now, whatever is still queued.
SHORT GetAsyncKeyState(int key) {
    if (key <= 0 || key > 255) return 0;
    std::lock_guard<std::mutex> lock(S().mu);
    return static_cast<SHORT>((S().liveKeys[key] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* keys) {
    if (!keys) return FALSE;
    std::lock_guard<std::mutex> lock(S().mu);
    for (int i = 0; i < 256; ++i)
        keys[i] = S().takenKeys[i];
    return TRUE;
}

namespace plat {

bool IsServingSentMessage(HWND window, UINT message, WPARAM wParam) {
    for (const SentMessage* m : t_serving)
        if (m->hwnd == window && m->message == message && m->wParam == wParam) return true;
    return false;
}

void NoteFrame() {
    unsigned n = ++g_frames;
    static const long limit = [] {
        const char* v = getenv("GAME_EXIT_AFTER_FRAMES");
        return v ? strtol(v, nullptr, 10) : 0L;
    }();
    bool close = limit > 0 && n == static_cast<unsigned long>(limit);
    if (g_closeRequested) {
        g_closeRequested = 0;
        close = true;
    }
    if (close) {
        std::lock_guard<std::mutex> lock(S().mu);
        if (HWND top = FirstTopLevel()) PostLocked(top, WM_CLOSE, CLOSE_FROM_SYSTEM, 0);
    }
}

void CloseOnTerminateSignal() {
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

unsigned FrameCount() {
    return g_frames.load();
}

void WindowLayerReset() {
    std::vector<HWND> all;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        for (int i = 0; i < kMaxWindows; ++i)
            if (S().windows[i].used && !(S().windows[i].style & WS_CHILD)) all.push_back(HandleOf(i));
    }
    for (HWND h : all)
        DestroyWindow(h);
    std::lock_guard<std::mutex> lock(S().mu);
    State& s = S();
    s.classes.clear();
    s.posted.clear();
    for (SentMessage* m : s.sent)
        m->Complete();
    s.sent.clear();
    s.quitPosted = false;
    s.timers.clear();
    s.focus = s.active = s.foreground = s.capture = s.mouseWindow = nullptr;
    for (int i = 0; i < 256; ++i)
        s.liveKeys[i] = s.takenKeys[i] = 0;
    s.mouseX = s.mouseY = 0;
    s.lastClickValid = false;
    s.composing = false;
    s.compositionText.clear();
    s.resultText.clear();
    s.cursorCount = 0;
    s.cv.notify_all();
}

} // namespace plat
