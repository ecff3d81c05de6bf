// Effects the server starts between two points.
#pragma once

// The effect that runs from the first point to the second (world units x 256) with two values.
int StartPathEffect(int x1, int y1, int z1, int x2, int y2, int z2, int value1, int value2);
