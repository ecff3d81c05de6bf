/*
 * Holds constant values by level; level 1 reads hawkValues[1], 5, but falconSeconds[0], 120.
 */
#include "skills/companion_skill_tables.h"

const sCOMPANION_SKILL_TABLES CompanionSkillTables = {
    {0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
    {120, 140, 160, 180, 200, 220, 240, 260, 280, 300},
    {{10, 36}, {12, 40}, {14, 44}, {16, 48}, {18, 52}, {20, 56}, {22, 60}, {24, 64}, {26, 68}, {28, 72}},
};
