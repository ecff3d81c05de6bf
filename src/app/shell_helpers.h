// Small helpers of the application shell that other subsystems call.
#pragma once

// The bytes of the character at the start of the text: 1 for a byte below 0x80 (the terminator
// included), else the length of the UTF-8 character it begins (at least 2, never past the end).
int GetCharByteLength(const char* text);

#include "win32.h"
void SetAppInstance(HINSTANCE instance, int, int);
void StepOnly();
// Adds distance x cos(heading) to the camera position's z and distance x sin(heading) to its x.
void MoveCameraAlongHeading(int distance, int heading);
// Creates (and closes again) the machine's font key of the running system's family.
void CreateFontsRegistryKey();
