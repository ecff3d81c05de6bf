// The server's areas: one per field, holding the items on the ground, the monsters, the spawn
// points and the non-player characters of that field; the data files read at start; the making of
// monsters and non-player characters; and the small lookups the rest of the server shares.
#pragma once

#include "gamedata/character_files.h"
#include "gamedata/item_info.h"
#include "units/unit_messages.h"

#include <cstddef>
#include <cstdint>

struct smUNIT;
struct rsPLAYINFO;
struct smCONNECTION;
struct sDEF_ITEMINFO;
class smSTAGE;
struct sFIELD;

// a comes before b on the server's millisecond clock, across its wrap.
inline bool TickBefore(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

constexpr int AREA_UNIT_LIST_SIZE = 512;
constexpr int AREA_SPAWN_POINTS = 400;
constexpr int AREA_GROUND_ITEMS = 1024;
constexpr int AREA_NPC_RECORDS = 100;
constexpr int AREA_PATH_SIZE = 64;
constexpr int AREA_SPECIAL_OBJECT_SIZE = 480;
constexpr int AREA_SPAWN_FILE_SIZE = AREA_SPAWN_POINTS * 12;
constexpr int AREA_NPC_FILE_SIZE = AREA_NPC_RECORDS * 504;

// Area flags.
constexpr int32_t AREA_SPAWN_FILE_DONE = 0x1; // the spawn points were read from or written to their file
constexpr int32_t AREA_NPC_FILE_DONE = 0x2;   // the non-player characters were read from their file

// Ground items.
constexpr int GROUND_DROP_SPAN = 8192; // floor search span and height tolerance, 1/256 units
constexpr int GROUND_DROP_OFFSET = 24; // whole units
constexpr uint32_t GROUND_ITEM_LONG_MS = 180000;
constexpr uint32_t GROUND_ITEM_SHORT_MS = 90000;
constexpr uint32_t GROUND_ITEM_SHOW_DELAY_MS = 5000;
constexpr int64_t GROUND_NOTICE_RANGE2 = 819200; // whole units squared
constexpr int GROUND_NOTICE_AXIS = 4096;

// The serials of server-made objects.
constexpr uint32_t OBJECT_SERIAL_FIRST = 8192;
// One game hour, milliseconds.
constexpr uint32_t GAME_HOUR_MS = 48000;

// An item while the server holds it: on the ground, or being handed out.
struct ItemHolder {
    int32_t state; // 1: lying on the ground
    int32_t reserved;
    sITEMINFO item;
};
static_assert(sizeof(ItemHolder) == 540);

struct GroundItemSlot {
    int32_t inUse;
    int32_t x, y, z; // whole units
    ItemHolder holder;
    uint32_t appearTime; // dwServerTick-based: shown to players from here
    uint32_t expiryTime; // the area step removes it here
    int32_t valuable;    // 0 for the common potions and gold, which a full table overwrites
    int32_t owner;
};

struct AreaSpawnPoint {
    int32_t value; // nonzero: the entry is used
    int32_t x, z;  // whole units
};
static_assert(sizeof(AreaSpawnPoint) == 12);

struct ServerArea {
    int32_t reserved;
    smSTAGE* stage; // none: the area serves no field
    sFIELD* field;
    char spawnFilePath[AREA_PATH_SIZE];
    char npcFilePath[AREA_PATH_SIZE];
    char spawnSettingsPath[AREA_PATH_SIZE];
    AreaSpawnPoint spawnPoints[AREA_SPAWN_POINTS];
    // The area step's own values.
    sSPAWN_SET spawnSet;
    int32_t stepCounter;
    int32_t liveMonsters;
    int32_t nightFlag;
    int32_t spawnAnywhere; // set for one creation by the creators that place a monster themselves
    int32_t nextSpawnIndex, lastSpawnPoint;
    int32_t playersNear[AREA_SPAWN_POINTS];
    uint32_t nextSpawnTime[AREA_SPAWN_POINTS];
    uint32_t bossOverrideEnd;
    smUNITINFO* bossOverrideRow;
    int32_t bossOverrideChance;
    int32_t spawnPointCounts[AREA_SPAWN_POINTS]; // live monsters that came from each point
    GroundItemSlot groundItems[AREA_GROUND_ITEMS];
    void* specialObject; // AREA_SPECIAL_OBJECT_SIZE bytes the area owns
    TransUnitInfo npcRecords[AREA_NPC_RECORDS];
    int32_t placementCounter; // turns the drop offsets
    smUNIT* monsters[AREA_UNIT_LIST_SIZE];
    int32_t monsterCount; // one past the highest slot used at the last addition
    int32_t flags;        // AREA_*_DONE
};

// The monster rows and their information records, with one count.
constexpr int MONSTER_ROWS_MAX = 700;
constexpr int SPECIAL_SPAWN_ROWS_MAX = 16;
constexpr int ITEM_DEFS_MAX = 1600;
constexpr int GIFT_DROP_SLOTS = 10;
constexpr int GIFT_DROP_TABLES = 3;
constexpr char NIGHT_MONSTER_NAME[] = "좀비";
// The records keep their addresses for the process's life: units and spawn settings point at them.
extern smUNITINFO MonsterRows[MONSTER_ROWS_MAX];
extern sMONSTER_INFO MonsterInfos[MONSTER_ROWS_MAX]; // parallel to MonsterRows
extern int nMonsterRows;
extern smUNITINFO* pNightMonster;
extern smUNITINFO* SpecialSpawnRows[SPECIAL_SPAWN_ROWS_MAX];
extern int nSpecialSpawnRows;
extern sDEF_ITEMINFO* const ItemDefs; // ITEM_DEFS_MAX rows
extern int nItemDefs;
extern sDROP_TABLE GiftDropTables[GIFT_DROP_SLOTS];
extern int nGiftDropTables;

// The game clock's base (set once by the linked server's time message) and the object serials.
extern uint32_t GameClockBase;
extern uint32_t ObjectSerialCounter;

// What the clock-driven events and the rules set for the creation of monsters.
extern int bWeakenA, bWeakenB, bWeakenC; // A and B stay raised once set; C follows the hours
extern int nAreaDayValue;                // -1: every day-bound non-player character appears
extern int nNpcVariant;                  // -1: no variant filtering
extern int nMonstersCreated;
struct FixedSpawnPosition {
    int32_t set;
    int32_t x, z; // whole units
};
extern FixedSpawnPosition RulesFixedSpawn;

// Areas.
int ClearArea(ServerArea* area);
int ReleaseArea(ServerArea* area);
// The area of a field number: none for a number outside 0..63 or a field whose stage did not load.
ServerArea* AreaOfField(int field);

// Ground items.
GroundItemSlot* AddGroundItem(ServerArea* area, const ItemHolder* holder, int x, int y, int z, int owner);
GroundItemSlot* FindGroundItemAt(ServerArea* area, int x, int y, int z);
int RemoveGroundItemAt(ServerArea* area, int x, int y, int z);
int RemoveGroundItem(ServerArea* area, GroundItemSlot* slot);

// Monster list.
int AddAreaMonster(ServerArea* area, smUNIT* unit);
int RemoveAreaMonster(ServerArea* area, smUNIT* unit);
int FindFreeMonsterSlot(ServerArea* area);

// Spawn points and non-player characters.
int AddSpawnPoint(ServerArea* area, int x, int z, int value);
int RemoveSpawnPoint(ServerArea* area, int x, int z);
int FindSpawnPoint(ServerArea* area, int x, int z);
int AddAreaNpc(ServerArea* area, const TransUnitInfo* record);
int RemoveAreaNpc(ServerArea* area, const TransUnitInfo* record);
TransUnitInfo* FindAreaNpc(ServerArea* area, const TransUnitInfo* record);

// The first area whose stage has ground above height 0 at x, z (1/256 units), or none.
ServerArea* FindAreaAt(int x, int z);

// Player lookups over the connected players, first match in slot order.
rsPLAYINFO* FindPlayerByConnection(smCONNECTION* connection);
rsPLAYINFO* FindPlayerByAccount(const char* id);
rsPLAYINFO* FindPlayerByName(const char* name);
rsPLAYINFO* FindPlayerByNameOrUnitName(const char* name);
rsPLAYINFO* FindPlayerByUnitName(const char* name);
rsPLAYINFO* FindPlayerByNameAndKey(const char* name, int32_t key);

uint32_t NewObjectSerial();
int GetGameHour();
// The dotted address as a host-order number (0 for a text that is no address).
uint32_t AddressTextToNumber(const char* text);
int IsLoggedBossCode(int32_t code);
sDEF_ITEMINFO* FindItemDefinitionByCode(uint32_t code);
int CopyItemDefinitionName(uint32_t code, char* buffer);
smUNITINFO* FindMonsterByDistinctCode(int32_t code);
int ApplyMonsterNameOverrides();
smUNIT* FindNpcOfEventBox();
int AnyMarkedPlayer();
// An administrator's item: a quoted display name, "@" and an item file name, or an item code
// text; given to the target, or dropped at the requester's feet without one.
int CreateItemForAdmin(rsPLAYINFO* requester, rsPLAYINFO* target, const char* text);
int DropDefinedItem(uint32_t code, ServerArea* area, int x, int y, int z, int potionMax);

// Data files read at start.
int LoadMonsterTable();
int LoadItemDefinitionTable();
int LoadGiftDropTables();
char* FieldFilePath(char* out, const char* stagePath, const char* extension);
// 1 when the stage loaded, else 0.
int LoadArea(ServerArea* area, const char* stagePath);
int ReadSpawnPointFile(ServerArea* area, const char* path);
int ReadNpcFile(ServerArea* area, const char* path);
// 1 when the file was written, 0 (with a log line) when it could not be.
int WriteSpawnPointFile(ServerArea* area, const char* path);
int WriteNpcFile(ServerArea* area, const char* path);

// Making monsters and non-player characters.
smUNIT* CreateMonsterGroup(ServerArea* area, const smUNITINFO* row, int count);
smUNIT* SpawnMonsterByName(const char* name, int x, int y, int z, rsPLAYINFO* owner);
smUNIT* SummonPlayerMonster(rsPLAYINFO* player, int kind, int variant);
int CreateAreaNpc(ServerArea* area, TransUnitInfo* record);
int BindShopItems(smUNIT* unit);

// The area step: timed changes wear off, monsters spawn where players are near, ground items
// expire, the castle and event steps run, and the area turns between day and night. 1.
int AreaMain(ServerArea* area);
// 1 when the unit was placed at a spawn point, else 0.
int ChooseSpawnPoint(ServerArea* area, smUNIT* unit);
// A place on the floor around (x, y, z) (1/256 units): 1 when placed, 0 after eight failed tries.
int PlaceNearUnit(ServerArea* area, smUNIT* unit, int x, int y, int z);
// The same placement without resetting the unit.
int PlaceNearPoint(ServerArea* area, smUNIT* unit, int x, int y, int z);
// The next spawn scan starts at a random index below the highest used spawn point. 1.
int PickRandomSpawnStart(ServerArea* area);
// Counts the players near each spawn point; administrators are shown the points near them.
int CountPlayersNearSpawnPoints(ServerArea* area);
int ShowSpawnPointsToAdmin(ServerArea* area, rsPLAYINFO* player);
// The row the hourly event spawns instead of the one drawn (the same row when it does not fire).
const smUNITINFO* ReplaceOnHourlyEvent(const smUNITINFO* row, ServerArea* area);
// Copies a random monster row: 1, or 0 when no rows are loaded.
int CopyRandomMonsterRow(smUNITINFO* destination);
// 1 when the pointer is one of the areas of the table.
int IsAreaRecord(const void* pointer);
// 0..7, then again from 0.
int NextCycle8();
int RunClockEvents();

// Set by the hourly event; the clock-driven events clear it.
extern int bHourlyEvent;
// The server's chances of the special spawns, 0 off: `special` in thousandths from the special
// rows, then ten fixed monsters (the ninth in ten-thousandths).
constexpr int SPECIAL_SPAWN_CHANCES = 10;
struct SpecialSpawnSettings {
    int32_t special;
    int32_t chance[SPECIAL_SPAWN_CHANCES];
};
extern SpecialSpawnSettings SpecialSpawnChances;

// The ground-item view of an area's players.
int SendGroundItemListsOfArea(ServerArea* area);

// The units' part of the world step (after the area step, on every fourth world step: a unit's step
// moves and animates it as far as four of a client's do): every unit in use steps; a monster of
// the server's controller without a player to fight first takes the nearest in-game, living player
// of its area within 300 units who is not a hidden administrator, and lets go of one who left the
// area or died. The count of units stepped.
int StepServerUnits();
// 1 when the player may be a monster's target in that area.
int IsTargetablePlayer(const rsPLAYINFO* player, const ServerArea* area);
// The nearest such player to the monster, or none.
rsPLAYINFO* ChooseTargetPlayer(smUNIT* monster);
// A dead monster with a killer player pays that player once (experience, its drop laid on the
// ground and shown, the event item) and forgets the killer: 1 when it paid, else 0.
int CreditMonsterKill(smUNIT* monster);
// The same for every server unit: the count of kills paid.
int CreditMonsterKills();

// The indices of the server units in use, ascending, taken once for a players step: the unit
// streams of that step walk them instead of the whole table (each unit is large and most of the
// table is free). Nothing in a players step puts a unit in use; a unit let go meanwhile is still
// listed, so readers check it. RefreshUnitsInUse gives the count; UnitsInUse gives the list and
// its count, or null outside a players step (after ForgetUnitsInUse).
int RefreshUnitsInUse();
void ForgetUnitsInUse();
const int16_t* UnitsInUse(int* count);
