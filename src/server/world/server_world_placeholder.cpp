#include "server/server_services.h"
#include "server/world/server_world.h"

#include <cstring>

// PLACEHOLDER: waits for the server's areas; an area is emptied of what the core knows of it.
int ClearArea(ServerArea* area) {
    if (area) std::memset(area, 0, sizeof *area);
    return 1;
}
// PLACEHOLDER: waits for the server's areas; nothing was loaded, so nothing is released.
int ReleaseArea(ServerArea* area) {
    return ClearArea(area);
}
// PLACEHOLDER: waits for the server's stage loading; no stage loads.
int LoadArea(ServerArea*, const char*) {
    ServerPlaceholderLog.areaLoads++;
    return 0;
}
// PLACEHOLDER: waits for the area step and monster respawn; the call is only noted.
int AreaMain(ServerArea*) {
    ServerPlaceholderLog.areaSteps++;
    return 1;
}
// PLACEHOLDER: waits for the server's areas; the unit leaves the area's list.
int RemoveAreaMonster(ServerArea* area, smUNIT* unit) {
    if (!area || !unit) return 0;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
        if (area->monsters[i] == unit) {
            area->monsters[i] = area->monsters[--area->monsterCount];
            area->monsters[area->monsterCount] = nullptr;
            return 1;
        }
    return 0;
}
// PLACEHOLDER: waits for the server's game clock; always midday.
int GetGameHour() {
    return 12;
}
// PLACEHOLDER: waits for the server's monster table; no name is overridden.
int ApplyMonsterNameOverrides() {
    return 1;
}
// PLACEHOLDER: waits for the server's data files; no monster row is read.
int LoadMonsterTable() {
    return 0;
}
// PLACEHOLDER: waits for the server's data files; no item row is read.
int LoadItemDefinitionTable() {
    return 0;
}
// PLACEHOLDER: waits for the server's data files; no gift-drop table is read.
int LoadGiftDropTables() {
    return 0;
}
// PLACEHOLDER: waits for the clock-driven server events; the call is only noted.
int RunClockEvents() {
    ServerPlaceholderLog.clockEvents++;
    return 1;
}
