// Character, spawn and drop definition files: monsters and non-player characters in the
// star-key grammar, an area's monster spawn settings, and item drop tables.
#pragma once

#include "gamedata/unit_info.h"

#include <cstddef>
#include <cstdint>

constexpr int DROP_ENTRIES_MAX = 300;
constexpr int DROP_CODES_PER_LINE = 32;
constexpr int MONSTER_EXTRA_ITEMS = 3;
constexpr int MONSTER_SHOP_ITEMS = 32;
constexpr int MONSTER_CHAT_LINES = 20;
constexpr int CHARACTER_CHAT_SIZE = 256; // the chat buffer a caller hands LoadCharacterInfoFile

struct sDROP_ENTRY {
    int32_t itemCode; // 0: nothing drops
    int32_t weight;
    int16_t moneyMin; // for the gold entry
    int16_t moneyMax;
};
static_assert(sizeof(sDROP_ENTRY) == 12);

struct sDROP_TABLE {
    int32_t count;
    int32_t totalWeight;
    int32_t itemCounter;
    sDROP_ENTRY entries[DROP_ENTRIES_MAX];
};
static_assert(sizeof(sDROP_TABLE) == 3612, "sDROP_TABLE is 3612 bytes");

struct sSHOP_LIST {
    int32_t count;
    int32_t itemCodes[MONSTER_SHOP_ITEMS];
};

// The services a non-player character offers (all 0 for monsters).
struct sNPC_SERVICES {
    int32_t skillTraining;
    int32_t jobChange;
    int32_t itemStorage;
    int32_t itemCombination; // 1; 200 alchemy
    int32_t socketKind;      // 14 socket, 15 rune stone
    int32_t aging;
    int32_t donationBox;
    int32_t prizeDraw;
    int32_t itemSmelting;
    int32_t itemMaking;
    int32_t mixReset;
    int32_t blankLottery;
    int32_t eventCode;
    int32_t eventInfo;
    int32_t eventItemCode;
    int32_t eventTicketOffice;
    int32_t clanFunction;
    int32_t prizeDelivery;
    int32_t wingQuest; // also the quest event
    int32_t starPointSaving;
    int32_t donationBox2;
    int32_t teleport;
    int32_t castleBlessing;
    int32_t survey;
    int32_t crystalKind; // 16 crystal enhancement, 17 rune stone combination
};
static_assert(sizeof(sNPC_SERVICES) == 100);

// One per monster kind or non-player character: 4420 bytes, copied whole by the server into each
// unit it creates. Texts of the pool are kept as 32-bit slots (GetPooledText).
struct sMONSTER_INFO {
    char name[32];          // 0: replacement name ("*J_NAME")
    int16_t skillAttack[2]; // 32: minimum, maximum
    int32_t skillArea;      // 36
    int32_t skillRate;      // 40
    int32_t skillDistance;  // 44
    int32_t curseSkill;     // 48
    int32_t activeTime;     // 52: 1 day, -1 night, 0 always
    int32_t intelligence;   // 56
    int32_t nature;         // 60: 128 neutral, 129 good, 130 evil
    int32_t undead;         // 64
    int32_t spawnRule;      // 68: the spawn rule that binds the monster (0 none; 100 the night rule)
    int32_t ruleArea;       // 72: the area the rule creates it in
    uint8_t reserved76[12];
    int32_t group[2];          // 88: group size range
    int32_t experience;        // 96
    int32_t specialAttackRate; // 100: in 1/256
    int32_t moveRange;         // 104: x 256
    int32_t stunRate;          // 108: percent
    int32_t potionCount;       // 112
    int32_t potionRate;        // 116
    int32_t allItems;          // 120
    int32_t dropCount;         // 124
    int32_t dropTotalWeight;   // 128
    int32_t itemCounter;       // 132
    int32_t sight;             // 136: not squared
    int32_t distinctionCode;   // 140
    int32_t spareModel;        // 144
    int32_t reserved148;
    sDROP_ENTRY drops[DROP_ENTRIES_MAX];         // 152
    sDROP_ENTRY extraItems[MONSTER_EXTRA_ITEMS]; // 3752
    int32_t extraItemCount;                      // 3788
    sSHOP_LIST weapons;                          // 3792
    sSHOP_LIST armour;
    sSHOP_LIST goods;
    sNPC_SERVICES services; // 4188
    uint32_t movieTitle;    // 4288: pooled text slot
    uint32_t moviePath;     // 4292
    int32_t questCode[2];   // 4296
    int32_t chatCount;      // 4304
    uint8_t reserved4308[8];
    int16_t appearInterval[2];         // 4316: day slot, day cycle
    uint32_t nameHash;                 // 4320: of the unit's name, set by the server's loader
    uint32_t chat[MONSTER_CHAT_LINES]; // 4324: pooled text slots
    uint8_t reserved4404[16];
};
static_assert(sizeof(sMONSTER_INFO) == 4420, "sMONSTER_INFO is 4420 bytes");
static_assert(offsetof(sMONSTER_INFO, skillAttack) == 32);
static_assert(offsetof(sMONSTER_INFO, spawnRule) == 68);
static_assert(offsetof(sMONSTER_INFO, group) == 88);
static_assert(offsetof(sMONSTER_INFO, experience) == 96);
static_assert(offsetof(sMONSTER_INFO, moveRange) == 104);
static_assert(offsetof(sMONSTER_INFO, potionCount) == 112);
static_assert(offsetof(sMONSTER_INFO, potionRate) == 116);
static_assert(offsetof(sMONSTER_INFO, dropCount) == 124);
static_assert(offsetof(sMONSTER_INFO, dropTotalWeight) == 128);
static_assert(offsetof(sMONSTER_INFO, distinctionCode) == 140);
static_assert(offsetof(sMONSTER_INFO, drops) == 152);
static_assert(offsetof(sMONSTER_INFO, appearInterval) == 4316);
static_assert(offsetof(sMONSTER_INFO, nameHash) == 4320);

constexpr int SPAWN_ACTORS_MAX = 50;
constexpr int SPAWN_BOSSES_MAX = 16;
constexpr int SPAWN_BOSS_HOURS = 8;

struct sSPAWN_ACTOR {
    char name[32];
    int32_t weight;
    smUNITINFO* unitInfo;     // the monster row
    int32_t cumulativeWeight; // of the actors before this one
};
struct sSPAWN_BOSS {
    smUNITINFO* boss;   // null when not found
    smUNITINFO* minion; // null when not found
    int32_t minionCount;
    int32_t hours[SPAWN_BOSS_HOURS];
    int32_t hourCount;
};
struct sSPAWN_SET {
    sSPAWN_ACTOR actors[SPAWN_ACTORS_MAX];
    int32_t totalWeight;
    int32_t actorCount;
    int32_t maxLive;   // 0: the server makes it 10
    int32_t delayMask; // spawn when (step counter & mask) == 0
    int32_t perSpawn;
    int32_t delayMs;
    sSPAWN_BOSS bosses[SPAWN_BOSSES_MAX];
    int32_t bossCount;
};

struct sMONSTER_SOUND {
    const char* name;
    int32_t code;
};
constexpr int MONSTER_SOUND_ROWS = 266;
extern const sMONSTER_SOUND MonsterSoundTable[MONSTER_SOUND_ROWS];
// The code of the first row whose name equals the text, ignoring case; -1 when none.
int FindMonsterSoundCode(const char* name);

// Reads a character file into the unit record and, when given, the monster record (server) and
// the chat buffer (CHARACTER_CHAT_SIZE bytes). 1 when the file was opened, else 0 (the records
// untouched).
int LoadCharacterInfoFile(const char* fileName, smUNITINFO* unit, sMONSTER_INFO* monster, char* chat);
// Reads an area's spawn settings, binding actor names to the monster rows. 1 / 0.
int LoadMonsterSpawnFile(const char* fileName, sSPAWN_SET* set, smUNITINFO* monsters, int monsterCount);
// Reads an item drop table (none: the lines are read and dropped). 1 / 0.
int LoadItemDropFile(const char* fileName, sDROP_TABLE* table);

// The shared text pool: 32 texts of up to 127 bytes. A text equal to a stored one gives the
// stored one's slot; otherwise it is added. Slots count from 1; 0 when the pool is full.
constexpr int TEXT_POOL_SIZE = 32;
constexpr int TEXT_POOL_TEXT = 128;
struct sTEXT_POOL {
    char texts[TEXT_POOL_SIZE][TEXT_POOL_TEXT];
    uint32_t hashes[TEXT_POOL_SIZE]; // GetNameHash of each text
    int32_t count;                   // the slots in use, from 1
};
// The pool itself: it lives for the process (a test keeps it and puts it back whole).
extern sTEXT_POOL TextPool;
uint32_t AddPooledText(const char* text);
// The text of a slot; null for 0 or a slot that holds nothing.
const char* GetPooledText(uint32_t slot);
void ClearTextPool();

// The slot by which a unit record refers to its monster record (0 for none), and back. The
// records stay where their owner keeps them; a record gets one slot for the life of the process.
constexpr int MONSTER_INFO_SLOTS = 4096;
uint32_t GetMonsterInfoSlot(sMONSTER_INFO* monster);
sMONSTER_INFO* GetMonsterInfo(uint32_t slot);

int ConvertMoveSpeed(float x);
int PercentTo256(int v);
