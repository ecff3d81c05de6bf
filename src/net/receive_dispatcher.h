// The receive dispatcher: every server message enters game state through it, on the main thread.
#pragma once

struct smRECV_RECORD;

// The window procedure's entry for WM_USER+11 (a whole message from a receive thread).
int ReceiveMessage(smRECV_RECORD* record);
