// Monsters put into an area outside its regular respawn: a boss wave with its escort at the boss's
// fixed point, the monsters bound to a spawn rule, named event monsters summoned around a player or
// near the castle's points, monsters a linked server asks for, and the removal of all monsters of a
// rule.
#pragma once

#include "gamedata/character_files.h"
#include "server/world/server_world.h"

#include <cstdint>

constexpr uint32_t MSG_MONSTER_MARK = 0x48470039;
constexpr int MONSTER_MARK_SIZE = 24;
constexpr int SPAWN_RULE_NIGHT = 100;            // the rule of field 3's night monsters
constexpr int32_t BIG_BOSS_CODE = 0x1600;        // the boss whose wave stuns its whole area
constexpr int BOSS_SCORE_ENTRIES = 100;          // a boss's damage score table: entries of 12 bytes
constexpr int LINKED_PLACEMENT_ITEM = 256;       // a linked server's request lays an item
constexpr uint32_t LINKED_ITEM_MIN = 0x04010000; // the lowest item code such a request may lay
constexpr int CASTLE_EVENT_FIELD = 33;
constexpr int CASTLE_EVENT_POINTS = 7;
constexpr int CASTLE_EVENT_ROWS = 5;
constexpr int SUMMON_EVENT_ROWS = 3;

// A place in 1/256 units.
struct SpawnPosition {
    int32_t x, y, z;
};

// A row of the event summon table or the castle event table: the monster's name, the second name
// the castle events create it by, the mark value a player is sent for it, and how many come.
struct EventSummonRow {
    char name[32];
    char secondName[32];
    int32_t mark;
    int32_t count;
};
// Filled from the server's text table at start (FillEventSummonTables); empty names match nothing.
extern EventSummonRow EventSummonTable[SUMMON_EVENT_ROWS];
extern EventSummonRow CastleEventTable[CASTLE_EVENT_ROWS];
int FillEventSummonTables();

// The boss of code 0x1600 comes no earlier than this (dwServerTick; 0: no cool-down), and the field
// its last wave came to, for the boss announcement.
extern uint32_t BossCoolDownTime;
extern int BossWaveField;
// Whether a unit of the night rule that dies is made again (RespawnRuleMonster).
extern int bNightRuleRespawn;

// The boss with its escorts: 0 when made, -1 for bad arguments, -2 while the big boss cools down,
// -3 when the boss could not be made, -99 when the area has no spawn point to make it at.
int SpawnBossWave(ServerArea* area, const sSPAWN_BOSS* request);
// The boss's fixed point in the area's field (whole units): 1 when it has one, else 0.
int GetBossSpawnPoint(ServerArea* area, const smUNITINFO* boss, FixedSpawnPosition* point);
// Every monster row of the night rule made in the area its record names. 0.
int SpawnRuleMonsters(int rule);
// The unit's rule row made again in the area: 1, or 0 for a unit without a rule or of the night rule
// while its respawn is off.
int RespawnRuleMonster(ServerArea* area, smUNIT* unit);
// The row's monsters around the position, each announced to the players near the player. 1.
int SummonNamedGroup(rsPLAYINFO* player, const SpawnPosition& position, int row);
// The castle event monsters near every castle point of the player's field within 300 units of the
// position (kind 4: the fifth row, else one of the first three). 1.
int SpawnCastleEventMonsters(rsPLAYINFO* player, const SpawnPosition& position, int kind);

// A linked server's spawn request, as its link message carries it.
struct LinkedSpawnRequest {
    int32_t group;
    int32_t monsterCode;
    int32_t value;         // +8
    int32_t playerId;      // +12
    int32_t x, y, z;       // +16: 1/256 units
    int32_t areaIndex;     // +28
    int32_t placementKind; // +32
    uint32_t itemCode;     // +36
};
static_assert(sizeof(LinkedSpawnRequest) == 40);
// The monster a linked server's request prepared, handed to the spawn hook.
struct LinkedSpawn {
    const smUNITINFO* row;
    const sMONSTER_INFO* info;
    ServerArea* area;
    rsPLAYINFO* player;
    int32_t x, y, z;
    int32_t value;
    int32_t placementKind;
};
// Answers 1 and makes nothing while the linked server's monsters are not made here.
extern int (*LinkedSpawnHook)(const LinkedSpawn& spawn);
// 1 when done, 0 when no row of the group has the code.
int SpawnForLinkedServer(const LinkedSpawnRequest* request);
// Every server unit of the rule vanishes, or is released when it cannot; it leaves its area's list.
// The count of units taken away.
int ReleaseRuleMonsters(int rule);
// The unit becomes the given monster where it stands, keeping its id. 1.
int ResetUnitAsMonster(smUNIT* unit, const smUNITINFO* info, const sMONSTER_INFO* extra);
// 1 when the file exists and lies directly in the folder "char\tmABCD" (any case), else 0.
int IsInMonsterModelFolder(const char* path);
// The player is told the mark of an event monster of either table. 1.
int SendMonsterMark(rsPLAYINFO* player, smUNIT* monster);
