// Threads, events, critical sections and interlocked operations of the Windows stand-in.
#pragma once

#include "win32_types.h"
#include "win32_file.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID);
#define CREATE_SUSPENDED 0x4
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_IDLE (-15)
#define WAIT_OBJECT_0 0x0u
#define WAIT_ABANDONED 0x80u
#define WAIT_TIMEOUT 0x102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259

HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack, LPTHREAD_START_ROUTINE proc, LPVOID arg,
                    DWORD flags, LPDWORD threadId);
[[noreturn]] void ExitThread(DWORD code);
HANDLE GetCurrentThread(); // a pseudo-handle meaning "the calling thread"
DWORD GetCurrentThreadId();
// Suspension is a per-thread permit: a resume that comes before the suspend is kept, so the
// suspend returns at once. Both return the previous suspend count (0 or 1).
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);
// Never kills: marks the thread abandoned, detaches it and logs. Its timed waits still run.
BOOL TerminateThread(HANDLE thread, DWORD code);
// Lowers the calling thread's scheduling weight (GetCurrentThread() with a below-normal
// priority): its nice value becomes 5, 10 or 19 for below normal, lowest and idle, for good (an
// unprivileged thread cannot raise it again). Normal and above, and other threads' handles,
// change nothing: raising a priority needs a privilege the game does not ask for.
BOOL SetThreadPriority(HANDLE thread, int priority);
// The calling thread's nice value (0 unless SetThreadPriority lowered it).
int GetThreadNice();
BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
// Waits for a thread to end or an event to be set.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);

namespace plat {
// True while some thread (the caller included) holds the section.
bool IsCriticalSectionHeld(const CRITICAL_SECTION* cs);

// Called (on the terminating thread) with the id of each thread TerminateThread abandons, so the
// socket and message layers can release what it is blocked on. At most 8 hooks; false when full.
using ThreadTerminateHook = void (*)(DWORD threadId);
bool AddThreadTerminateHook(ThreadTerminateHook hook);
// True once TerminateThread has abandoned the calling thread: its loops may use it to stop early.
bool IsCurrentThreadAbandoned();
} // namespace plat

LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedIncrement(volatile LONG* target);
LONG InterlockedDecrement(volatile LONG* target);
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value);
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);
