#include "server/server_services.h"
#include "server/world/server_world.h"

// PLACEHOLDER: waits for the clock-driven server events; the call is only noted.
int RunClockEvents() {
    ServerPlaceholderLog.clockEvents++;
    return 1;
}
// PLACEHOLDER: waits for the event spawns; nothing is spawned for a linked server.
int SpawnForLinkedServer(const int32_t*) {
    return 0;
}
