// The Direct3D 9 device of the process.
#pragma once

// Resets the device to a window mode and size, rolling back on failure.
void Reset(int windowed, int width, int height);
