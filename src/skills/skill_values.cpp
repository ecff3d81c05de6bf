/*
 * Answers what a class skill's value is at a given level, from constant tables keyed by skill
 * code. FindSkillValues finds the skill's entry, FindRoleLine picks the line whose role the caller
 * asks for, and the getters read that line's columns through SkillColumnAt, which holds the range
 * check on the level. An unknown code, a missing role and a level out of range all come out as 0,
 * so callers need no check of their own.
 */
#include "skills/skill_values.h"

#include <iterator>

int32_t SummonAttackMode[SUMMON_KINDS] = {};

int SkillColumnAt(const SkillColumn& column, int level) {
    if (level < 1 || level > SKILL_LEVEL_MAX) return 0;
    return column.v[level - 1];
}

float SkillColumnAt(const SkillFloatColumn& column, int level) {
    if (level < 1 || level > SKILL_LEVEL_MAX) return 0.0f;
    return column.v[level - 1];
}

int SkillColumnAt(const int32_t* column, int level) {
    if (!column || level < 1 || level > SKILL_LEVEL_MAX) return 0;
    return column[level - 1];
}

const SkillValueEntry* FindSkillValues(uint32_t code) {
    struct Part {
        const SkillValueEntry* rows;
        int count;
    };
    static const Part Parts[] = {
        {SkillValuesMechanicianFighter, static_cast<int>(std::size(SkillValuesMechanicianFighter))},
        {SkillValuesPikemanArcher, static_cast<int>(std::size(SkillValuesPikemanArcher))},
        {SkillValuesKnightAtalantaPriestess, static_cast<int>(std::size(SkillValuesKnightAtalantaPriestess))},
        {SkillValuesMagicianAssassinMartialShaman,
         static_cast<int>(std::size(SkillValuesMagicianAssassinMartialShaman))},
    };
    for (const Part& part : Parts)
        for (int i = 0; i < part.count; ++i)
            if (part.rows[i].code == code) return &part.rows[i];
    return nullptr;
}

namespace {

const SkillValueLine* FindRoleLine(uint32_t code, SkillValueRole role) {
    const SkillValueEntry* entry = FindSkillValues(code);
    // Lines without a role carry ROLE_NONE by default, so asking for it would match an arbitrary
    // description line.
    if (!entry || role == ROLE_NONE) return nullptr;
    // An entry that fills all its lines has no FORM_END, so the array bound ends the search then.
    for (const SkillValueLine& line : entry->lines) {
        if (line.form == FORM_END) break;
        if (line.role == role) return &line;
    }
    return nullptr;
}

} // namespace

int GetSkillValue(uint32_t code, SkillValueRole role, int level) {
    const SkillValueLine* line = FindRoleLine(code, role);
    return line ? SkillColumnAt(line->a, level) : 0;
}

float GetSkillFloatValue(uint32_t code, SkillValueRole role, int level) {
    const SkillValueLine* line = FindRoleLine(code, role);
    return line ? SkillColumnAt(line->f, level) : 0.0f;
}

int GetSkillValuePair(uint32_t code, SkillValueRole role, int level, int* minimum, int* maximum) {
    const SkillValueLine* line = FindRoleLine(code, role);
    // The level is tested here too, so that the result tells a stored 0 from a missing value.
    const bool found = line && level >= 1 && level <= SKILL_LEVEL_MAX;
    if (minimum) *minimum = found ? SkillColumnAt(line->a, level) : 0;
    if (maximum) *maximum = found ? SkillColumnAt(line->b, level) : 0;
    return found ? 1 : 0;
}

// Evasion takes precedence: a skill with an evasion line never falls through to block, even where
// its evasion is 0.
int GetSkillLevelValue(uint32_t skillCode, int level) {
    if (FindRoleLine(skillCode, ROLE_EVASION)) return GetSkillValue(skillCode, ROLE_EVASION, level);
    return GetSkillValue(skillCode, ROLE_BLOCK, level);
}
