/*
 * Takes an item down by one or more aging levels and adjusts its stats to match, with small
 * helpers for the aging fee and permission. The upper half of the item's code gives its family,
 * which decides the stats that change. The level is lowered before the stats, so the stat helpers
 * read the new level from the record and receive the old one as an argument.
 */
#include "items/aging_rules.h"

#include "items/item_record.h"
#include "world/item_serial.h"

#include <algorithm>

int32_t AgingStepCount = 0;

namespace {

uint32_t AgingFamily(uint32_t code) {
    return code & 0xFFFF0000u;
}

bool AgingFamilyIn(uint32_t family, std::initializer_list<uint32_t> families) {
    return std::find(families.begin(), families.end(), family) != families.end();
}

// What the attack ends (and, from row 2, the absorb multiple) lose for N levels of 1..3 taken
// from level 10, 11, 12..19, 20, 21 and 22 or above.
constexpr int AgingDownSteps[3][6] = {
    {2, 2, 2, 3, 3, 3},
    {3, 4, 4, 5, 6, 6},
    {4, 5, 6, 7, 8, 9},
};

int AgingDownColumn(int level) {
    if (level <= 10) return 0;
    if (level == 11) return 1;
    if (level < 20) return 2;
    if (level == 20) return 3;
    if (level == 21) return 4;
    return 5;
}

// The multiple an aged item's step loses: n itself below level 10, the table's value from level
// 10 on (nothing for a depth the table does not hold).
int AgingDownMultiple(int n, int oldLevel, bool absorb) {
    if (oldLevel < 10) return n;
    // One level taken from level 10 or above costs no absorb, while below 10 it costs a multiple
    // of 1.
    if (n < 1 || n > 3 || (absorb && n == 1)) return 0;
    // Two levels taken from level 20 read row 1, column 3, and give 5.
    return AgingDownSteps[n - 1][AgingDownColumn(oldLevel)];
}

bool AgingLevelOdd(int level) {
    return level != 0 && (level & 1) != 0;
}

void AgingDownAttack(sITEMINFO* info, int n, int oldLevel) {
    const int loss = AgingDownMultiple(n, oldLevel, false);
    info->attackMin = static_cast<int16_t>(info->attackMin - loss);
    info->attackMax = static_cast<int16_t>(info->attackMax - loss);
}

void AgingDownRating(sITEMINFO* info, int n, int k) {
    info->attackRating -= n * k;
}

// The loss is 1, plus 1 more when at least three levels go and the new level is odd. Three levels
// from 10 leave 7 and cost 2; from 9 they leave 6 and cost 1.
void AgingDownCritical(sITEMINFO* info, int n) {
    info->critical -= 1;
    if (n > 2 && AgingLevelOdd(info->agingLevel)) info->critical -= 1;
}

void AgingDownBlock(sITEMINFO* info, int n) {
    info->blockRate -= 1.0f;
    if (n > 2 && AgingLevelOdd(info->agingLevel)) info->blockRate -= 1.0f;
}

void AgingDownAbsorb(sITEMINFO* info, int n, int oldLevel, float a) {
    info->absorb -= static_cast<float>(AgingDownMultiple(n, oldLevel, true)) * a;
}

// The fraction is cut after each level, so the rounds cannot be merged: 100 with p = 5 and n = 3
// goes 95, 90, 85, where a single division by 1.05 cubed would give 86.
void AgingDownDefence(sITEMINFO* info, int n, int p) {
    for (int i = 0; i < n; ++i)
        info->defence = static_cast<int32_t>(static_cast<double>(info->defence) * 100.0 / (100.0 + p));
}

void AgingDownDurability(sITEMINFO* info, int n) {
    const int grown = static_cast<int16_t>(info->maxDurability + (info->maxDurability / 100 + 1) * n);
    info->maxDurability = static_cast<int16_t>(std::max(grown, 0));
    if (info->durability > info->maxDurability) info->durability = info->maxDurability;
}

void ApplyAgingDownSteps(sITEMINFO* info, int n, int oldLevel) {
    const uint32_t family = AgingFamily(info->code);
    if (AgingFamilyIn(family, {0x01010000, 0x01030000})) {
        AgingDownAttack(info, n, oldLevel);
        AgingDownRating(info, n, 10);
        AgingDownDurability(info, n);
    } else if (AgingFamilyIn(family, {0x01020000, 0x01050000, 0x01070000, 0x010A0000, 0x010B0000})) {
        AgingDownAttack(info, n, oldLevel);
        AgingDownRating(info, n, 5);
        AgingDownCritical(info, n);
    } else if (AgingFamilyIn(family, {0x01040000, 0x01090000})) {
        AgingDownAttack(info, n, oldLevel);
        AgingDownRating(info, n, 10);
        info->addMana -= static_cast<float>(10 * n);
    } else if (family == 0x01060000) {
        AgingDownAttack(info, n, oldLevel);
        AgingDownCritical(info, n);
        AgingDownDurability(info, n);
    } else if (family == 0x01080000) {
        AgingDownAttack(info, n, oldLevel);
        AgingDownCritical(info, n);
    } else if (family == 0x02040000) {
        AgingDownBlock(info, n);
        AgingDownAbsorb(info, n, oldLevel, 0.2f);
        AgingDownDurability(info, n);
    } else if (AgingFamilyIn(family, {0x02010000, 0x02050000, 0x02120000, 0x02130000})) {
        AgingDownDefence(info, n, 5);
        AgingDownAbsorb(info, n, oldLevel, 0.5f);
        AgingDownDurability(info, n);
    } else if (AgingFamilyIn(family, {0x02020000, 0x02030000, 0x03030000})) {
        AgingDownDefence(info, n, 10);
        AgingDownAbsorb(info, n, oldLevel, 0.5f);
        AgingDownDurability(info, n);
    } else if (family == 0x03020000) {
        AgingDownDefence(info, n, 10);
        AgingDownRating(info, n, 5);
        AgingDownDurability(info, n);
    }
}

} // namespace

int AgeItemDown(sITEMINFO* info, int failDepth) {
    if (!info) return 0;
    // The depth counts from 0: failDepth 0 takes one level, 2 takes three.
    const int n = failDepth + 1;
    AgingStepCount = n;
    // Kept before the level drops, because the loss table is indexed by the level the item had.
    const int oldLevel = info->agingLevel;
    info->agingLevel = static_cast<int16_t>(oldLevel - n);
    ApplyAgingDownSteps(info, n, oldLevel);
    // With the state at 0, AddEquippedAgingCount stops counting hits for this item.
    info->maturingState = 0;
    info->maturingCount = 0;
    info->maturingMax = 0;
    if (info->reqLevel < 100) --info->reqLevel;
    if (n > 2 && (info->agingLevel & 1) != 0) --info->reqLevel;
    StampItemSerial(info);
    return 1;
}

// Only specialKind 1 is refused; a null item gives 1.
int CanAgeItem(const sITEM* item) {
    return item && item->info.specialKind == 1 ? 0 : 1;
}

int AgeItemStatNone(sITEMINFO*) {
    return 1;
}

int AgeItemStoneNone(sITEMINFO*, int) {
    return 1;
}

// Widening before the product keeps a large price from overflowing 32 bits. Level 2 at price 1001
// gives 3 x 1001 / 2 = 1501, with the half dropped.
int64_t AgingFeeOf(int agingLevel, int price) {
    return (static_cast<int64_t>(agingLevel) + 1) * price / 2;
}
