// A fault that can come many times a second (a link retried at every step without its server, a
// connection whose sends keep being refused) is logged when it first comes, then at most once an
// interval with the number of times it came since the line before: the log stays readable and
// nothing is lost from the count. The interval holds whatever lines come between: a fault that
// ends and comes back (a peer that reads a little between its stalls, a link that connects and
// fails again) is not said again before its interval has passed; its occurrences are counted
// into the next line about it.
#pragma once

#include "win32.h"

#include <cstdint>

constexpr DWORD LOG_REPEAT_INTERVAL_MS = 60000;

struct sLOG_REPEATS {
    DWORD lastLine;  // tick count of the last line written, while said is set
    int32_t unsaid;  // occurrences that no line has reported yet
    int32_t lines;   // lines written in the current run
    int32_t running; // the fault is under way (counted since it last ended)
    int32_t said;    // a line about this fault has been written
};

// Counts one occurrence at tick count `now`. Gives the number of occurrences a line written now
// reports (the first one ever is always due; a later line reports this one and every one no line
// reported before, those of earlier runs too), or 0 when the next line is not due yet. A line that
// reports 1 as the first of its run (lines == 1) says the fault coming anew (IsFreshRepeat). Wraps
// of the tick count are harmless.
int CountRepeat(sLOG_REPEATS& repeats, DWORD now, DWORD intervalMs = LOG_REPEAT_INTERVAL_MS);
// The fault has ended (the run is over). Gives the occurrences that no line reported when a line
// about the fault is due now (then written by the caller); otherwise 0, and they stay counted for
// the next line about it.
int EndRepeats(sLOG_REPEATS& repeats, DWORD now, DWORD intervalMs = LOG_REPEAT_INTERVAL_MS);
// Whether the line CountRepeat just found due, with its count, is the fault's first since it came
// anew with nothing left unsaid: said as the fault itself rather than with a count.
inline bool IsFreshRepeat(const sLOG_REPEATS& repeats, int count) {
    return count == 1 && repeats.lines == 1;
}
// The fault is forgotten (its connection closed, its entry reused): gives the occurrences that no
// line reported, to be said now, and the next one is logged at once again.
int ForgetRepeats(sLOG_REPEATS& repeats);
