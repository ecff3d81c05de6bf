// What the client reports about the machine in its identity message; the adapter and external
// addresses, which the game asks for, are in app/shell_services.h.
#pragma once

// " <host> (<major>.<minor> (<build>))" into text (64 bytes at most).
void GetHostAndVersionText(char* text, int size);
