// Scripted effects the units start.
#pragma once

// The frost javelin's shot from the first point to the second.
int StartFrostJavelinEffect(int x1, int y1, int z1, int x2, int y2, int z2);
