// The server's signal that opens a window of the client's interface by its id.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_OPEN_WINDOW = 0x48470024; // server to client

// The client opens the window of the id at +12 with the value at +8 and the parameter at +16; the
// server fills the same words (its window id went to +8, where the client reads the value: the
// window named never opened).
struct sOPEN_WINDOW {
    smPACKET_HEADER head;
    int32_t value;     // +8
    int32_t windowId;  // +12 the interface's window id (14 sockets, 15 rune stones, ...)
    int32_t parameter; // +16
    int32_t unused;    // +20
};
constexpr int OPEN_WINDOW_SIZE = 24;
// The client reads a signal of at least this many bytes (the words up to the parameter).
constexpr int OPEN_WINDOW_READ_SIZE = static_cast<int>(offsetof(sOPEN_WINDOW, unused));
static_assert(sizeof(sOPEN_WINDOW) == OPEN_WINDOW_SIZE);
static_assert(offsetof(sOPEN_WINDOW, value) == 8 && offsetof(sOPEN_WINDOW, windowId) == 12 &&
              offsetof(sOPEN_WINDOW, parameter) == 16);

sOPEN_WINDOW MakeOpenWindow(int32_t windowId, int32_t value, int32_t parameter);
