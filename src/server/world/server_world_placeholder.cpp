#include "server/server_services.h"
#include "server/world/server_world.h"

// PLACEHOLDER: waits for the clock-driven server events; the call is only noted.
int RunClockEvents() {
    ServerPlaceholderLog.clockEvents++;
    return 1;
}
