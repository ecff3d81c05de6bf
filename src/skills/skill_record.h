// The two row types of the skills: a skill's compiled-in definition, and the skill record that
// serves the template table, the player's list and the running list alike.
#pragma once

#include <cstddef>
#include <cstdint>

// A skill code: group in bits 24..31, tier bit in bits 16..23, index in bits 0..15.
constexpr uint32_t SKILL_GROUP_MASK = 0xff000000;
// The code of the normal attack, which also marks a skill slot as holding no skill.
constexpr uint32_t SKILL_CODE_NORMAL_ATTACK = 0x11111111;
// The group of the item, force and quest rows.
constexpr uint32_t SKILL_GROUP_ITEM = 0x09000000;

constexpr int SKILL_LEVEL_MAX = 10;
constexpr int SKILL_WEAPON_KINDS = 8;
// Rows of the player's list: row 0 the normal attack, rows 1..20 the class skills.
constexpr int PLAYER_SKILL_ROWS = 21;
constexpr int CLASS_SKILL_COUNT = 20;
constexpr int RUNNING_SKILL_SLOTS = 20;

// Which mouse button a skill may go on, or that it is never used actively.
constexpr uint32_t SKILL_FLAG_RIGHT = 0x01000000;
constexpr uint32_t SKILL_FLAG_LEFT = 0x02000000;
constexpr uint32_t SKILL_FLAG_EITHER = 0x03000000;
constexpr uint32_t SKILL_FLAG_PASSIVE = 0x04000000;

// Mastery is complete at this value (a hundredth of a percent).
constexpr int SKILL_MASTERY_FULL = 10000;
// The charge gauge is full at this many points.
constexpr int SKILL_CHARGE_FULL = 35;
constexpr int LOGIC_STEPS_PER_SECOND = 70;

// Which of the client's use handlers a class skill runs when it is used (skills/skill_use_handlers.h
// binds each to its function); the other rows run none.
enum SkillUseShape : int32_t {
    SKILL_USE_NONE,
    SKILL_USE_PLAIN,
    SKILL_USE_PASSIVE_RECALC,
    SKILL_USE_PASSIVE,
    SKILL_USE_TIMED,
    SKILL_USE_SUMMON,
    SKILL_USE_DURATION,
    SKILL_USE_SELF_TESTING,
    SKILL_USE_AGONY,
    SKILL_USE_TRIUMPH_OF_VALHALLA,
    SKILL_USE_SHAPES
};

struct SkillDefinition {
    char szName[64];
    char szDescription[152];
    int32_t nReqLevel; // the character level that skill level 1 needs
    int32_t nStaminaBase;
    int32_t nStaminaPerLevel;
    int32_t nChargeBase;
    int32_t nChargePerLevel;
    int32_t nMasteryKind;                       // 0 grows by use; 1 and 2 always full
    uint32_t dwWeaponKinds[SKILL_WEAPON_KINDS]; // item kinds (low 16 bits 0), 0-terminated
    SkillUseShape nUseShape;
    uint32_t dwCode;
    uint32_t dwFlags;           // SKILL_FLAG_*
    const int32_t* lpManaTable; // ten costs by level - 1; null for passive skills
    int32_t nListIndex;         // in the player's list: its 0-based place among the 20
};

struct SkillRecord {
    char szLocalName[32];
    uint32_t dwCode;
    char szButtonImage[32];
    char szBuffIcon[32];
    int32_t nInUse;
    int32_t bCanRaise;
    int32_t nLevel;      // 0 not learned .. 10; a running record's level
    int32_t nHotKey;     // F1..F8 as 1..8, 0 none
    int32_t nHotKeyHand; // 1 the key puts it on the left button, 2 on the right
    int32_t nShownSlot;  // its 1-based position in the player's list
    int32_t nDurationSec;
    int32_t nElapsedSteps;
    int32_t nChargeGauge;
    int32_t nChargeTarget;
    int32_t nChargePeriod;
    int32_t nUseCount;
    int32_t nMastery; // 0..10000
    int32_t nMasteryTotal;
    int32_t nMasteryBar;
    int32_t bUsable;
    int32_t nEffectValue;
    int32_t nParam;
    int32_t nParamFlag;
    int32_t nParam2;
    int32_t hBuffIcon; // image index, 0 none
    int32_t nBuffAlpha;
    int32_t nBuffX;
    int32_t nBuffBlinkCount;
    int32_t bBuffBlink;
    int32_t dwTargetId;
    SkillDefinition Def;
};
// The places other subsystems name when they build a running record by hand.
static_assert(offsetof(SkillRecord, dwCode) == 32);
static_assert(offsetof(SkillRecord, nInUse) == 100);
static_assert(offsetof(SkillRecord, nLevel) == 108);
static_assert(offsetof(SkillRecord, nDurationSec) == 124);
