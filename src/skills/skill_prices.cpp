/*
 * Prices a raise as a straight line for each list place: a base plus a step multiplied by the
 * level, with both tables read at the same index.
 */
#include "skills/skill_prices.h"

const int32_t SkillPriceBase[SKILL_PRICE_ROWS] = {500,   1000,  1500,  2000,  3000,  5000,  7000,
                                                  9000,  10000, 12000, 15000, 20000, 25000, 30000,
                                                  35000, 40000, 50000, 60000, 70000, 80000};
const int32_t SkillPricePerLevel[SKILL_PRICE_ROWS] = {500,  600,  700,   800,   1000,  1200, 1400,
                                                      1600, 2000, 2500,  3000,  4000,  5000, 6000,
                                                      7000, 8000, 10000, 12000, 14000, 16000};

// Place 0 at level 3 gives 500 + 500 x 3 = 2000.
int SkillRaisePrice(int listIndex, int level) {
    if (listIndex < 0 || listIndex >= SKILL_PRICE_ROWS) return 0;
    return SkillPriceBase[listIndex] + SkillPricePerLevel[listIndex] * level;
}

// The test is for equality, so a character at 99 still pays in full.
int SkillLevelFee(int listIndex, int level, int characterLevel) {
    return characterLevel == SKILL_FREE_CHARACTER_LEVEL ? 0 : SkillRaisePrice(listIndex, level);
}
