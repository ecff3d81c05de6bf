// The message pump that keeps the window responsive during long loads.
#pragma once

int PumpLoadingMessages();
