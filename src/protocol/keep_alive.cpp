/*
 * Recognises the keep-alive codes of the five links, builds the client's message and turns a
 * received one into its echo.
 */
#include "protocol/keep_alive.h"

bool IsKeepAliveCode(uint32_t code) {
    // MSG_ALIVE_DATA_B is not among these, so it gives false.
    return code == MSG_ALIVE_MAIN || code == MSG_ALIVE_DATA || code == MSG_ALIVE_USER ||
           code == MSG_ALIVE_EXTEND || code == MSG_ALIVE_AREA;
}

sKEEP_ALIVE MakeKeepAlive(uint32_t code, int32_t counter, int32_t estimatedServerTime, int32_t identity) {
    sKEEP_ALIVE m = MakeMessage<sKEEP_ALIVE>(code);
    m.counter = counter;
    m.estimatedServerTime = estimatedServerTime;
    m.identity = identity;
    return m;
}

sKEEP_ALIVE MakeKeepAliveEcho(const sKEEP_ALIVE& received, uint32_t serverClock) {
    sKEEP_ALIVE echo = received;
    // On the other links serverTime goes back as received.
    if (echo.head.code == MSG_ALIVE_MAIN) echo.serverTime = serverClock;
    return echo;
}
