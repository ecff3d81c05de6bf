// The message pump that keeps the window responsive during long loads, and the loading lamp.
#pragma once

int PumpLoadingMessages();
// The lamp drawn by its own thread while a stage loads.
int StartLoadingLamp();
int StopLoadingLamp();
