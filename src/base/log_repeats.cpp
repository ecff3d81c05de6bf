#include "base/log_repeats.h"

int CountRepeat(sLOG_REPEATS& repeats, DWORD now, DWORD intervalMs) {
    if (repeats.lines == 0) {
        repeats.lines = 1;
        repeats.lastLine = now;
        repeats.unsaid = 0;
        return 1;
    }
    if (repeats.unsaid < INT32_MAX) ++repeats.unsaid;
    if (now - repeats.lastLine < intervalMs) return 0;
    const int count = repeats.unsaid;
    repeats.unsaid = 0;
    repeats.lastLine = now;
    if (repeats.lines < INT32_MAX) ++repeats.lines;
    return count;
}

int EndRepeats(sLOG_REPEATS& repeats) {
    const int unsaid = repeats.unsaid;
    repeats = {};
    return unsaid;
}
