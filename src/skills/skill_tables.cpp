/*
 * Answers lookups by linear scan over small fixed tables: class code to group, skill code to
 * definition or template row, and skill code to tier.
 */
#include "skills/skill_tables.h"

// Groups do not follow the class codes (class 1 has 0x02000000, class 2 has 0x01000000), so
// neither can be computed from the other.
const SkillClassGroup SkillClassGroups[SKILL_CLASS_COUNT] = {
    {1, "Fighter", 0x02000000, "Fighter\\"},         {2, "Mechanician", 0x01000000, "Mecha\\"},
    {3, "Archer", 0x04000000, "Archer\\"},           {4, "Pikeman", 0x03000000, "Pikeman\\"},
    {5, "Atalanta", 0x06000000, "Atalanta\\"},       {6, "Knight", 0x05000000, "Knight\\"},
    {7, "Magician", 0x08000000, "Magician\\"},       {8, "Priestess", 0x07000000, "Priestess\\"},
    {9, "Assassin", 0x10000000, "Assassin\\"},       {10, "Shaman", 0x50000000, "Shaman\\"},
    {11, "Martial artist", 0x20000000, "Martial\\"},
};

uint32_t SkillGroupOfClass(int classCode) {
    for (const SkillClassGroup& row : SkillClassGroups)
        if (row.classCode == classCode) return row.group;
    return 0;
}

const SkillDefinition* FindSkillDefinition(uint32_t code) {
    for (const SkillDefinition& row : SkillDefinitionTable)
        if (row.dwCode == code) return &row;
    return nullptr;
}

SkillRecord* FindSkillTemplate(uint32_t code) {
    for (SkillRecord& row : SkillTemplateTable)
        if (row.dwCode == code) return &row;
    return nullptr;
}

// The group must belong to a class before the tier byte counts, so item rows give 0. For
// 0x02040001 the group is 0x02000000 and the byte 0x04, giving tier 3.
int SkillTierOf(uint32_t code) {
    const uint32_t group = code & SKILL_GROUP_MASK;
    bool classGroup = false;
    for (const SkillClassGroup& row : SkillClassGroups)
        if (row.group == group) classGroup = true;
    if (!classGroup) return 0;
    switch ((code >> 16) & 0xff) {
    case 0x01:
        return 1;
    case 0x02:
        return 2;
    case 0x04:
        return 3;
    case 0x08:
        return 4;
    case 0x10:
        return 5;
    default:
        return 0;
    }
}
