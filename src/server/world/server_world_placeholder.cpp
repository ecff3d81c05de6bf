#include "server/server_services.h"
#include "server/world/server_world.h"

// PLACEHOLDER: waits for the area step and monster respawn; the call is only noted.
int AreaMain(ServerArea*) {
    ServerPlaceholderLog.areaSteps++;
    return 1;
}
// PLACEHOLDER: waits for the clock-driven server events; the call is only noted.
int RunClockEvents() {
    ServerPlaceholderLog.clockEvents++;
    return 1;
}
