// The compiled-in skill tables (definitions and template records of every skill), the class groups
// and the lookups by code.
#pragma once

#include "skills/skill_record.h"

#include <cstdint>

constexpr int SKILL_TABLE_ROWS = 257;
// Definition rows 0..219 are the class skills; template rows 1..220 (row 0 the normal attack).
constexpr int CLASS_SKILL_ROWS = 220;
constexpr int SKILL_CLASS_COUNT = 11;

extern const SkillDefinition SkillDefinitionTable[SKILL_TABLE_ROWS];
// Only the names, code and icon names are data; `hBuffIcon` is filled when the icons are loaded.
extern SkillRecord SkillTemplateTable[SKILL_TABLE_ROWS];

// A player class with its skill group and the folder of its skill images.
struct SkillClassGroup {
    int32_t classCode;
    const char* className;
    uint32_t group; // the top byte of the class's skill codes
    const char* imageFolder;
};
extern const SkillClassGroup SkillClassGroups[SKILL_CLASS_COUNT];

// The skill group of a class (already shifted to the code's top byte), 0 for a class without one.
uint32_t SkillGroupOfClass(int classCode);
// The first row whose code equals `code`; null when none (a code stands twice in both tables and
// always resolves to its first row).
const SkillDefinition* FindSkillDefinition(uint32_t code);
SkillRecord* FindSkillTemplate(uint32_t code);

// The tier (1..5) of a class skill code, 0 for any other code.
int SkillTierOf(uint32_t code);
