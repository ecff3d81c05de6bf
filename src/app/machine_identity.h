// What the client reports about the machine in its identity message; the external address, which
// the game asks for, is in app/shell_services.h, the adapter address in base/adapter_address.h.
#pragma once

// " <host> (<major>.<minor> (<build>))" into text (64 bytes at most).
void GetHostAndVersionText(char* text, int size);
