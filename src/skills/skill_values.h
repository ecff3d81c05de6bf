// The per-level value columns of the class skills, the one checked accessor every reader goes
// through, and the label and value lines a skill shows for a level.
#pragma once

#include "items/stat_bonus.h"
#include "skills/skill_record.h"

#include <cstdint>

// Ten values for skill levels 1..10 (entry level - 1).
struct SkillColumn {
    int32_t v[SKILL_LEVEL_MAX];
};
struct SkillFloatColumn {
    float v[SKILL_LEVEL_MAX];
};

// The one way into a column: a level outside 1..10 reads no entry and gives 0.
int SkillColumnAt(const SkillColumn& column, int level);
float SkillColumnAt(const SkillFloatColumn& column, int level);
int SkillColumnAt(const int32_t* column, int level); // a mana column; null gives 0

// What a column means to the code that reads it besides the description.
enum SkillValueRole : uint8_t {
    ROLE_NONE,
    ROLE_DURATION,     // seconds the running copy lasts
    ROLE_EFFECT,       // the running copy's effect value (Extreme Shield, Maximize, Automation)
    ROLE_ABSORB,       // Physical Absorption's (minimum, maximum) pair
    ROLE_CONVERSION,   // Agony's percent
    ROLE_LIFE_COST,    // Raving's life percent (float)
    ROLE_EVASION,      // evasion percent the received attacks roll against
    ROLE_BLOCK,        // block percent added on a shield block
    ROLE_AREA,         // radius of the skill's area
    ROLE_MAGIC_BOOST,  // "IncreMagicDamage:" of Spirit elemental and Third Anima
    ROLE_MANA_BOOST,   // the mana (skill) boost percent of Third Anima and Rain Maker
    ROLE_LIFE_BOOST,   // Virtual life's life boost percent
    ROLE_TRAINING,     // Hard Training's stat percent
    ROLE_DAMAGE,       // the base damage pair of the magic lines
    ROLE_ATTACK_SPEED, // the attack speed percent a running copy adds
    ROLE_WEAPON_SIZE,  // Expansion's weapon size percent, which its swing's ghost grows by
};

// How a line shows its value.
enum SkillValueForm : uint8_t {
    FORM_END,              // no further line
    FORM_NUMBER,           // "%d"
    FORM_PERCENT,          // "%d%s" with "%"
    FORM_SECONDS,          // "%d%s" with "giây"
    FORM_PAIR,             // "%d-%d" of the two columns
    FORM_TENTHS,           // "%d.%d" of the float column
    FORM_TENTHS_PERCENT,   // "%d.%d%s" of the float column with "%"
    FORM_TENTHS_SECONDS,   // "%d.%d%s" of the float column with "giây"
    FORM_FLOAT_SECONDS,    // "%.1f%s" of the float column with "giây"
    FORM_FORMAT,           // the line's own format with the two columns
    FORM_CONSTANT,         // the line's constant
    FORM_CONSTANT_SECONDS, // the constant with "giây"
    FORM_EMPTY,            // an empty line: no label, no value
    FORM_LABEL,            // the label with an empty value
    FORM_MODE,             // the summon's attack mode
    FORM_PLUS_STRENGTH,    // "%d+(%d)" with 2 x strength
    FORM_PLUS_AGILITY,     // "%d+(%d)" with 2 x agility
    FORM_STRENGTH_PAIR,    // "%d-%d" of the column and the column + strength / 5
    FORM_PERCENT_AFTER_1,  // "%d%s" with "%", 0 at level 1
    FORM_SPARK_COUNT,      // "%d-%d%s": n / 2 + 1, n and "quantity"
    FORM_MAGIC,            // "%d(+%d)-%d(+%d)" of the damage pair and the magic bonuses
    FORM_MAGIC_TILDE,      // the same with "~"
    FORM_BOOST,            // "%d(+%d%s)~%d(+%d%s)": the boosted pair with the percent column c
};

struct SkillValueLine {
    const char* label = nullptr;
    SkillValueForm form = FORM_END;
    SkillValueRole role = ROLE_NONE;
    const char* format = nullptr;
    int32_t constant = 0;
    SkillColumn a{};
    SkillColumn b{};
    SkillColumn c{};
    SkillFloatColumn f{};
};
constexpr int SKILL_VALUE_LINES = 6;
struct SkillValueEntry {
    uint32_t code;
    SkillValueLine lines[SKILL_VALUE_LINES];
};

// The catalogue, in four parts by class group.
extern const SkillValueEntry SkillValuesMechanicianFighter[40];
extern const SkillValueEntry SkillValuesPikemanArcher[40];
extern const SkillValueEntry SkillValuesKnightAtalantaPriestess[60];
extern const SkillValueEntry SkillValuesMagicianAssassinMartialShaman[80];
// The entry of a class skill, null for any other code.
const SkillValueEntry* FindSkillValues(uint32_t code);

// The value of the skill's first column of that role at a level; 0 when the skill has none or
// the level is outside 1..10.
int GetSkillValue(uint32_t code, SkillValueRole role, int level);
float GetSkillFloatValue(uint32_t code, SkillValueRole role, int level);
// Both columns of a pair of that role; 0 (both 0) when absent or outside 1..10, else 1.
int GetSkillValuePair(uint32_t code, SkillValueRole role, int level, int* minimum, int* maximum);

// The attack mode chosen for each summon (Metal Glolem, Fire Element, Recall Wolverine, Summon
// Arcuda, Recall Bloody Knight); 0 the first mode.
constexpr int SUMMON_KINDS = 5;
extern int32_t SummonAttackMode[SUMMON_KINDS];
// The summons in the order of SummonAttackMode.
constexpr uint32_t SummonCodes[SUMMON_KINDS] = {0x01080004, 0x08080001, 0x04080001, 0x06100003, 0x50080001};
// The spirit the sockets of worn items add, as the stat recomputation keeps it.
inline int32_t& nBonusSpirit = CharacterBonus.socketBonus[3];

// One line of a level block: its label (left column) and value (right column), without the
// carriage returns the description adds.
constexpr int SKILL_INFO_LABEL = 224;
constexpr int SKILL_INFO_VALUE = 64;
struct SkillInfoLine {
    char label[SKILL_INFO_LABEL];
    char value[SKILL_INFO_VALUE];
};
constexpr int SKILL_INFO_LINES = 8;
// The skill's own lines for the shown level (the record's level, or one more for the next-level
// block): fills up to `capacity` lines and returns how many.
int BuildSkillValueLines(const SkillRecord* record, int shownLevel, SkillInfoLine* lines, int capacity);
