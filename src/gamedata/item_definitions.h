// Item definition files and the item rolls. A definition gives an item kind's code, name, fixed
// values and, for most numbers, a range; a roll turns it into the attribute block of one item,
// choosing each ranged value at random and optionally specialising it for a job.
#pragma once

#include "gamedata/item_info.h"

#include <cstddef>
#include <cstdint>

constexpr int ITEM_SPEC_RANDOM_JOBS = 12;
constexpr int ITEM_DEF_PACKED_SIZE = 2128;

struct sDEF_ITEMINFO {
    sITEMINFO item; // the template: fixed values; the server's loader makes it the fixed item
    int16_t durability[2];
    int16_t resist[8][2];    // organic, nature, fire, frost, lightning, poison, water, wind
    int16_t attack[4];       // lowest, highest minimum attack; lowest, highest maximum attack
    int16_t attackRating[2]; // accuracy
    int16_t defence[2];
    float blockRate[2];
    float absorb[2];
    float moveSpeed[2];
    int32_t addLife[2];
    int32_t addMana[2];
    int32_t addStamina[2];
    float manaRegen[2];
    float lifeRegen[2];
    float staminaRegen[2];
    // Ranges of the specialisation block.
    int16_t specDefence[2];
    float specAbsorb[2];
    float specMoveSpeed[2];
    float specMagicMastery[2];
    float specManaRegen[2];
    float specBlockRate[2];
    int32_t specAttackRating[2];
    int32_t specRandomJobs[ITEM_SPEC_RANDOM_JOBS];
    int32_t specRandomJobCount;
    int16_t occurrenceLimit; // 0 no limit
    int16_t occurrenceCount; // kept by the server
    // The fixed item packed by the server's loader, and the packed length.
    uint8_t packedItem[ITEM_DEF_PACKED_SIZE];
    int32_t packedSize;
};

static_assert(sizeof(sDEF_ITEMINFO) == 2896, "sDEF_ITEMINFO is 2896 bytes");
static_assert(offsetof(sDEF_ITEMINFO, item.code) == 24);
static_assert(offsetof(sDEF_ITEMINFO, item.name) == 28);
static_assert(offsetof(sDEF_ITEMINFO, item.unique) == 224);
static_assert(offsetof(sDEF_ITEMINFO, durability) == 532);
static_assert(offsetof(sDEF_ITEMINFO, specRandomJobCount) == 756);
static_assert(offsetof(sDEF_ITEMINFO, occurrenceLimit) == 760);
static_assert(offsetof(sDEF_ITEMINFO, occurrenceCount) == 762);
static_assert(offsetof(sDEF_ITEMINFO, packedItem) == 764);
static_assert(offsetof(sDEF_ITEMINFO, packedSize) == 2892);

// Per job, the change of each requirement a specialisation brings: a (minimum %, maximum %) pair
// for level, strength, spirit, talent, agility and health.
struct sSPEC_REQUIREMENT {
    int32_t jobCode;
    int32_t percent[6][2];
};
constexpr int SPEC_REQUIREMENT_ROWS = 11;
extern const sSPEC_REQUIREMENT SpecRequirementTable[SPEC_REQUIREMENT_ROWS];

// Reads a definition file (star-key text, link lines followed). 1 when it was opened, else 0;
// the record is cleared in both cases.
int LoadItemDefinitionFile(const char* fileName, sDEF_ITEMINFO* def);

// A made item is stamped with a serial and its checksum by the world's item serials, above the
// data readers: world/item_serial.cpp sets this where it counts the serials. Unset, an item is
// made without.
extern int (*ItemSerialStamper)(sITEMINFO* item);

// Makes one item from a definition. job: 0 none; a class number 1..99: made for that class's
// first-tier job; 100 + a class number: any job but that class's first-tier job. middleHalf
// leaves out the outer quarters of the whole-number ranges. 1.
int MakeItemFromDefinitionEx(sITEMINFO* item, const sDEF_ITEMINFO* def, int job, int middleHalf);
int MakeItemFromDefinition(sITEMINFO* item, const sDEF_ITEMINFO* def, int job);
// As MakeItemFromDefinitionEx, but the specialisation block rate is not rolled.
int MakeItemFromDefinitionBasic(sITEMINFO* item, const sDEF_ITEMINFO* def, int job, int middleHalf);
// Turns the definition's own template into the fixed item: lowest values, no randomness. 1.
int MakeItemFromDefinitionFixed(sDEF_ITEMINFO* def);
