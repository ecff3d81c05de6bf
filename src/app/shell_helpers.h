// Small helpers of the application shell that other subsystems call.
#pragma once

// 2 when the first byte is the lead byte of a double-byte character (high bit set), else 1.
int GetCharByteLength(const char* text);

#include "win32.h"
void SetAppInstance(HINSTANCE instance, int, int);
void StepOnly();
// Adds distance x cos(heading) to the camera position's z and distance x sin(heading) to its x.
void MoveCameraAlongHeading(int distance, int heading);
