// Random draws on the platform's 15-bit sequence (win_rand, 0..32767), used by the item rolls,
// the server's rules and client code alike.
#pragma once

// a + r mod (b - a + 1); b when b - a + 1 is 0 (32-bit arithmetic).
int RandomRange(int a, int b);
// In middle-half mode the outer quarters of the range are left out: q = (b - a) / 4, raised to 1
// when it is 0 and b - a >= 2, then RandomRange(a + q, b - q), or b - q when that is empty.
// Outside the mode the same as RandomRange.
int RandomRangeMiddle(int a, int b);
// a plus a random number of tenths (hundredths) up to b; b when the range is less than one step.
float RandomTenths(float a, float b);
float RandomHundredths(float a, float b);
// a + (b - a) / 2, truncated.
int HalfwayBetween(int a, int b);

// The middle-half mode of the roll that is running: one process-wide flag, so rolls must not
// run on two threads at once.
extern int RollMiddleHalf;
