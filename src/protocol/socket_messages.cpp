/*
 * Builds the two socket messages by value; an answer starts as a copy of its request, so the items
 * travel back unchanged.
 */
#include "protocol/socket_messages.h"

sSOCKET_MESSAGE MakeSocketRequest(const sITEM& main, const sITEM (&stones)[SOCKET_STONES], const sITEM& tool,
                                  int32_t mode) {
    sSOCKET_MESSAGE m = MakeMessage<sSOCKET_MESSAGE>(MSG_SOCKET_REQUEST);
    m.main = main;
    for (int i = 0; i < SOCKET_STONES; ++i)
        m.stones[i] = stones[i];
    m.tool = tool;
    m.mode = mode;
    return m;
}

sSOCKET_MESSAGE MakeSocketResult(const sSOCKET_MESSAGE& request, int32_t result) {
    sSOCKET_MESSAGE m = request;
    // The copied head still describes the request, so its size and code are both restated.
    m.head.size = SOCKET_SIZE;
    m.head.code = MSG_SOCKET_RESULT;
    m.mode = result;
    return m;
}
