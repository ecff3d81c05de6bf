// Clocks of the Windows stand-in. GetTickCount, timeGetTime, the performance counter, the local
// time and win_time all read one clock, which tests can drive by hand.
#pragma once

#include "win32_types.h"
#include <ctime>

DWORD GetTickCount();       // milliseconds, 32-bit, wraps at 2^32
ULONGLONG GetTickCount64(); // milliseconds
DWORD timeGetTime();        // the same clock as GetTickCount
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);
void Sleep(DWORD ms);
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
void GetSystemTimeAsFileTime(LPFILETIME time);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);

// C runtime stand-ins on the same clock.
time_t win_time(time_t* out);
struct tm* win_localtime(const time_t* t); // per-thread result buffer

namespace plat {
// Switch the clock to manual stepping (tests): it stands still until advanced. It starts from the
// real clock's reading. Sleep on the thread that switched it advances it by the requested time
// instead of waiting; a Sleep on any other thread leaves it alone and ends when the clock has been
// moved past its end or its time has passed in real time. Timed waits (WaitForSingleObject) run
// on real time.
void ClockSetManual(bool manual);
bool ClockIsManual();
void ClockAdvance(ULONGLONG ms);
// Put the manual clock at an absolute millisecond value (for wrap-around tests of GetTickCount).
void ClockSetMs(ULONGLONG ms);
ULONGLONG ClockManualMs();
// The wall-clock time (seconds since 1970) at millisecond 0 of the manual clock.
void ClockSetEpoch(time_t seconds);
time_t ClockEpoch();
} // namespace plat
