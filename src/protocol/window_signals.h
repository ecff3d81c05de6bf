// The server's signals that open a window of the client's interface (by its id, or one window per
// code) and the small event signals of the same shape.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_OPEN_WINDOW = 0x48470024; // server to client
// The signals of one window or event each, server to client.
constexpr uint32_t MSG_OPEN_WINDOW_6 = 0x48470049;  // the craft window, with a mode
constexpr uint32_t MSG_EVENT_END = 0x4847004A;      // kind 5 the clan notice board, else the event's end
constexpr uint32_t MSG_OPEN_WINDOW_7 = 0x4847004D;  // the aging window, with a mode
constexpr uint32_t MSG_CONFIRM_BOX = 0x4847004F;    // a message or a confirm box by the clan state
constexpr uint32_t MSG_OPEN_WINDOW_12 = 0x484700A6; // the reset window
constexpr uint32_t MSG_CLAN_MENU = 0x48478A00;      // the clan menu
constexpr uint32_t MSG_OPEN_WINDOW_10 = 0x50325000; // the smelting window
constexpr uint32_t MSG_OPEN_WINDOW_16 = 0x50325100; // an event window, with a value
constexpr uint32_t MSG_OPEN_WINDOW_17 = 0x50325124; // the compound window, with a value
constexpr uint32_t MSG_OPEN_WINDOW_11 = 0x50326000; // the manufacture window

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

// The one-window signals: a value at +12, 24 bytes as the server sends them. The server's own
// description puts the craft window's mode at +8; the client's reader takes it at +12, as it takes
// every other window's value, and the layout keeps the reader's (a mode of 200 at +8 never reached
// the craft window).
struct sWINDOW_SIGNAL {
    smPACKET_HEADER head;
    int32_t unused8; // +8
    int32_t value;   // +12 the mode, kind or value the window takes
    int32_t unused[2];
};
constexpr int WINDOW_SIGNAL_SIZE = 24;
// The client reads a signal of at least this many bytes (the words up to the value).
constexpr int WINDOW_SIGNAL_READ_SIZE = static_cast<int>(offsetof(sWINDOW_SIGNAL, unused));
static_assert(sizeof(sWINDOW_SIGNAL) == WINDOW_SIGNAL_SIZE);
static_assert(offsetof(sWINDOW_SIGNAL, value) == 12 && WINDOW_SIGNAL_READ_SIZE == 16);

sWINDOW_SIGNAL MakeWindowSignal(uint32_t code, int32_t value);
