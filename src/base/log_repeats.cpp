/*
 * Decides when a recurring fault is due for a log line, keeping its state in the caller's struct
 * and returning the count to report.
 */
#include "base/log_repeats.h"

namespace {

bool LineDue(const sLOG_REPEATS& repeats, DWORD now, DWORD intervalMs) {
    // The unsigned difference survives a wrap: lastLine 0xFFFFFF00 and now 0x100 give 0x200, or
    // 512 ms.
    return !repeats.said || now - repeats.lastLine >= intervalMs;
}

// A line is written now: it reports what was counted.
int SayNow(sLOG_REPEATS& repeats, DWORD now) {
    const int count = repeats.unsaid;
    repeats.unsaid = 0;
    repeats.lastLine = now;
    repeats.said = 1;
    return count;
}

} // namespace

int CountRepeat(sLOG_REPEATS& repeats, DWORD now, DWORD intervalMs) {
    repeats.running = 1;
    // The count stops at its maximum instead of overflowing.
    if (repeats.unsaid < INT32_MAX) ++repeats.unsaid;
    if (!LineDue(repeats, now, intervalMs)) return 0;
    if (repeats.lines < INT32_MAX) ++repeats.lines;
    return SayNow(repeats, now);
}

int EndRepeats(sLOG_REPEATS& repeats, DWORD now, DWORD intervalMs) {
    repeats.lines = 0;
    repeats.running = 0;
    if (repeats.unsaid == 0 || !LineDue(repeats, now, intervalMs)) return 0;
    return SayNow(repeats, now);
}

int ForgetRepeats(sLOG_REPEATS& repeats) {
    const int unsaid = repeats.unsaid;
    repeats = {};
    return unsaid;
}
