#include "server/world/server_world.h"

// PLACEHOLDER: waits for the boss waves; no boss is made, and the answer (no spawn point) is one the
// boss pass does not log.
int SpawnBossWave(ServerArea*, const sSPAWN_BOSS*) {
    return -99;
}
// PLACEHOLDER: waits for the event spawns; nothing is spawned for a linked server.
int SpawnForLinkedServer(const int32_t*) {
    return 0;
}
