// The game log: time-stamped lines appended to "game.log" in the working folder.
#pragma once

// Appends "month-day (h:m:s) - text" to "game.log"; 0 when the file cannot be opened.
int WriteGameLog(const char* text);
