// Rebuilding the player from a complete character record at the start of play: the character
// information, the carried items (dropping duplicates, expired, unverifiable and over-allowance
// items), the game state, the skills, the boosters, the force orb and the timed premium items.
// The stat-point check of the interface and the server lives here as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sCHAR_RECORD;
struct sRECORD_GAME;
struct sRECORD_SKILLS;
struct smUNITINFO;
struct sITEM;

// What the item walk of a record left out that the client tells its player about.
constexpr int RECORD_EXPIRED_NAME_MAX = 32;
struct sRECORD_ITEM_DROPS {
    int32_t duplicates = 0;           // items that repeat an earlier item of the record
    std::vector<std::string> expired; // the names of timed items whose time has run out
};
// The item half of the restore: places the record's items into the two inventory pages (100
// items each) and the held-item record (may be null: the held item then takes the last slot of
// page 2), leaving out duplicates, expired, unverifiable and over-allowance items. It loads the
// potion allowance from the record and consumes it. It sends nothing and writes no chat line: the
// client's restore and the server's computation both run it. 1.
int PlaceRecordItems(const sCHAR_RECORD* record, sITEM* page1, sITEM* page2, sITEM* held,
                     sRECORD_ITEM_DROPS* drops);

// The client's own (world/char_restore_own.cpp): restores the player from a complete record into
// info, the two inventory pages (100 items each) and the held-item record (may be null). 1.
int RestoreCharRecord(const sCHAR_RECORD* record, smUNITINFO* info, sITEM* page1, sITEM* page2, sITEM* held);
int RestoreRecordGame(const sRECORD_GAME* game);
// The skill rows from the record's skill block; a block whose basic attack has a level while skill
// 15 has none loses the basic attack's level, count and keys first.
int RestoreRecordSkills(sRECORD_SKILLS* block, int rewardFlags);

// Recomputes the free stat points of info: 1 when the stats are acceptable, 0 when they had to
// be reset. flagsA is QuestRewardFlags2, flagsB QuestRewardFlags.
int CheckStatPoints(smUNITINFO* info, int flagsA, int flagsB);

// The potion allowance the server keeps in the record: 3 rows (kinds 0x0402, 0x0401, 0x0403)
// of 4 grades.
struct sPOTION_ALLOWANCE {
    int32_t count[3][4];
    int32_t valid;
};
extern sPOTION_ALLOWANCE PotionAllowanceTable;
// Loads the table: 1, or 0 (and not valid) when the marker is zero or its copies differ.
int RestorePotionAllowance(const sRECORD_GAME* game);
// Adds delta to the allowance of a potion code and gives the new count; 0 when the table is not
// loaded or the code is not one of the twelve potion codes.
int ConsumePotionAllowance(uint32_t code, int delta);

// The "CNFlag=" number of the clan service's reply at the last restore.
extern int32_t RestoredClanFlag;
// Items the last restore dropped as duplicates.
extern int32_t RestoredDuplicateCount;
