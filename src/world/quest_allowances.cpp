/*
 * Sums bonus points from quest bits, most of them also gated by a level, so a bit held below its
 * level adds nothing yet. These sums keep no state; only the finished-quest test reads shared
 * data, the ring.
 */
#include "world/quest_allowances.h"

#include "world/quest_ring.h"

#include <cstdint>
#include <initializer_list>

int GetQuestSkillPointBonus(int level, int flagsA) {
    int points = 0;
    if ((flagsA & 0x2) && level >= 55) points += 1;
    if ((flagsA & 0x4) && level >= 70) points += 1;
    if ((flagsA & 0x8) && level >= 80) points += 2;
    return points;
}

int GetQuestTier4SkillPointBonus(int level, int flagsB) {
    int points = 0;
    if ((flagsB & 0x10000) && level >= 106) points += 2;
    if ((flagsB & 0x1000000) && level >= 110) points += 3;
    return points;
}

int GetQuestStatPointBonus(int level, int flagsA) {
    int points = 0;
    if ((flagsA & 0x1) && level >= 30) points += 5;
    if ((flagsA & 0x4) && level >= 70) points += 5;
    if ((flagsA & 0x8) && level >= 80) points += 5;
    // Grows by two a level: 2 at level 80, 42 at level 100.
    if ((flagsA & 0x40) && level >= 80) points += 2 * level - 158;
    // Grows by three a level: 3 at level 90, 33 at level 100.
    if ((flagsA & 0x80) && level >= 90) points += 3 * level - 267;
    return points;
}

int GetExtraStatPointBonus(int, int flagsC) {
    int points = 0;
    for (int bit : {0x2, 0x200, 0x400})
        if (flagsC & bit) points += 5;
    return points;
}

int IsQuestDone(int questCode) {
    const int32_t written = CompletedQuestRing.counter;
    if (written <= 0) return 0;
    // After 40 writes the scan covers n = 8..39; after 5 it covers 0..4, so unwritten zero slots
    // cannot match code 0.
    const int32_t first = written > COMPLETED_QUEST_RING_SIZE ? written - COMPLETED_QUEST_RING_SIZE : 0;
    for (int32_t n = first; n < written; ++n)
        if (CompletedQuestRing.codes[n & (COMPLETED_QUEST_RING_SIZE - 1)] == static_cast<int16_t>(questCode))
            return 1;
    return 0;
}
