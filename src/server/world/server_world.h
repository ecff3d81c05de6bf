// The server's areas and their monsters, the data files read at start and the clock-driven
// events, as the server core calls them.
#pragma once

#include <cstdint>

struct smUNIT;
class smSTAGE;
struct sFIELD;

constexpr int AREA_UNIT_LIST_SIZE = 512;

// PLACEHOLDER: waits for the server's area record; only what the server core reads of it.
struct ServerArea {
    smSTAGE* stage; // none: not loaded
    sFIELD* field;
    smUNIT* monsters[AREA_UNIT_LIST_SIZE];
    int32_t monsterCount;
    int32_t liveMonsters;
};

int ClearArea(ServerArea* area);
int ReleaseArea(ServerArea* area);
// 1 when the stage loaded, else 0.
int LoadArea(ServerArea* area, const char* stagePath);
int AreaMain(ServerArea* area);
int RemoveAreaMonster(ServerArea* area, smUNIT* unit);
int GetGameHour();
int ApplyMonsterNameOverrides();
int LoadMonsterTable();
int LoadItemDefinitionTable();
int LoadGiftDropTables();
int RunClockEvents();
