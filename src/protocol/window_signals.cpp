/*
 * Builds the window signals from the caller's values; MakeOpenWindow takes the id first, though
 * the message holds the value first.
 */
#include "protocol/window_signals.h"

sOPEN_WINDOW MakeOpenWindow(int32_t windowId, int32_t value, int32_t parameter) {
    sOPEN_WINDOW m = MakeMessage<sOPEN_WINDOW>(MSG_OPEN_WINDOW);
    m.value = value;
    m.windowId = windowId;
    m.parameter = parameter;
    return m;
}

sWINDOW_SIGNAL MakeWindowSignal(uint32_t code, int32_t value) {
    sWINDOW_SIGNAL m = MakeMessage<sWINDOW_SIGNAL>(code);
    m.value = value;
    return m;
}
