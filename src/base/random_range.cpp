#include "base/random_range.h"

#include "win32.h"

#include <climits>
#include <cstdint>

int RollMiddleHalf = 0;

int RandomRange(int a, int b) {
    // The span wraps like the 32-bit original; its remainder is then always in range.
    const int32_t span = (int32_t)((uint32_t)b - (uint32_t)a + 1u);
    if (span == 0) return b;
    const int32_t offset = win_rand() % span;
    return (int32_t)((uint32_t)a + (uint32_t)offset);
}

int RandomRangeMiddle(int a, int b) {
    if (!RollMiddleHalf) return RandomRange(a, b);
    const int64_t width = (int64_t)b - a;
    int64_t q = width / 4;
    if (q == 0 && width >= 2) q = 1;
    const int64_t lo = a + q, hi = b - q;
    if (lo > hi) return (int)hi;
    return RandomRange((int)lo, (int)hi);
}

namespace {

// a + (r mod (n + 1)) / steps with n = trunc((b - a) x steps); b when n is 0.
// Mend: a maximum below the minimum by exactly one step makes n + 1 zero, a division by zero; it
// gives b as n = 0 does. A span too wide (or not a number) for an int is held inside the int range
// rather than converted out of range.
float RandomSteps(float a, float b, int steps) {
    const float v = (b - a) * (float)steps;
    int n;
    if (!(v == v))
        n = 0;
    else if (v >= (float)INT_MAX)
        n = INT_MAX - 1;
    else if (v <= (float)INT_MIN)
        n = INT_MIN;
    else
        n = (int)v;
    if (n == 0 || n == -1) return b;
    return a + (float)(win_rand() % (n + 1)) / (float)steps;
}

} // namespace

float RandomTenths(float a, float b) {
    return RandomSteps(a, b, 10);
}

float RandomHundredths(float a, float b) {
    return RandomSteps(a, b, 100);
}

int HalfwayBetween(int a, int b) {
    return (int)((int64_t)a + ((int64_t)b - a) / 2);
}
