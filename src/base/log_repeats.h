// A fault that can come many times a second (a link retried at every step without its server, a
// connection whose sends keep being refused) is logged when it first comes, then at most once an
// interval with the number of times it came since the line before: the log stays readable and
// nothing is lost from the count.
#pragma once

#include "win32.h"

#include <cstdint>

constexpr DWORD LOG_REPEAT_INTERVAL_MS = 60000;

struct sLOG_REPEATS {
    DWORD lastLine; // tick count of the last line written
    int32_t unsaid; // occurrences that no line has reported yet
    int32_t lines;  // lines written for this fault; 0 = it has not come (or came and ended)
};

// Counts one occurrence at tick count `now`. Gives the number of occurrences a line written now
// reports (1 for the first one, which is always due; later ones include this one), or 0 when the
// next line is not due yet. Wraps of the tick count are harmless.
int CountRepeat(sLOG_REPEATS& repeats, DWORD now, DWORD intervalMs = LOG_REPEAT_INTERVAL_MS);
// The fault has ended: gives the occurrences that no line reported, and the next one is logged at
// once again.
int EndRepeats(sLOG_REPEATS& repeats);
