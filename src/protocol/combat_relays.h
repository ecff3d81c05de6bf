// The combat messages a client sends beside its attacks and casts: the skills it puts on a unit
// (Wisp, Holy Mind), the end of a timed effect, the switch of a running skill, its resistances,
// the recovery of a food item and the combat numbers over its character; its death at a player's
// hand and an effect shown on its unit are laid out with the world messages. The server checks
// each against the sender and relays the two that other clients show (the combat numbers and the
// effect).
#pragma once

#include "protocol/message_layout.h"
#include "protocol/world_messages.h" // the death at a player's hand and the shown effect

#include <cstddef>

constexpr uint32_t MSG_WISP = 0x484700C3;
constexpr uint32_t MSG_HOLY_MIND = 0x484700D3;
constexpr uint32_t MSG_ITEM_EFFECT = 0x50320A10;
constexpr uint32_t MSG_RUNNING_SKILL_TOGGLE = 0x50320A40;
constexpr uint32_t MSG_CHAR_STAT_BLOCK = 0x50320A60;
constexpr uint32_t MSG_RECOVERY_1 = 0x484700D0;
constexpr uint32_t MSG_COMBAT_INFO = 0x43550004;
constexpr uint32_t MSG_SKILL_ON_TARGET = 0x484700C1; // a server to its area link, through the client

// A skill the caster puts on a unit: Wisp (the Assassin's, 15 s) and Holy Mind (the Priestess's,
// kind 15).
struct sSKILL_ON_UNIT {
    smPACKET_HEADER head;
    int32_t kind;     // +8 Wisp: its seconds, 15; Holy Mind: 15
    int32_t value;    // +12 the strength the caster's level of the skill gives
    int32_t targetId; // +16 the unit's id
    int32_t casterId; // +20 the caster's own id
};
constexpr int SKILL_ON_UNIT_SIZE = 24;
constexpr int32_t WISP_SECONDS = 15;
constexpr int32_t HOLY_MIND_KIND = 15;
static_assert(sizeof(sSKILL_ON_UNIT) == SKILL_ON_UNIT_SIZE);
static_assert(offsetof(sSKILL_ON_UNIT, kind) == 8 && offsetof(sSKILL_ON_UNIT, value) == 12 &&
              offsetof(sSKILL_ON_UNIT, targetId) == 16 && offsetof(sSKILL_ON_UNIT, casterId) == 20);

sSKILL_ON_UNIT MakeWisp(int32_t value, int32_t targetId, int32_t casterId);
sSKILL_ON_UNIT MakeHolyMind(int32_t value, int32_t targetId, int32_t casterId);
// Holy Mind's strength at a level 1..10.
constexpr int32_t HolyMindValue(int level) {
    return 23 + 3 * (level - 1);
}

// The start or end of a running effect: a skill's end carries its code (or event number) and level.
struct sITEM_EFFECT {
    smPACKET_HEADER head;
    int32_t value;  // +8 the level, or the effect's value
    int32_t number; // +12 the skill code, the event number or the effect's number
    int32_t a, b;   // +16, +20
};
constexpr int ITEM_EFFECT_SIZE = 24;
static_assert(sizeof(sITEM_EFFECT) == ITEM_EFFECT_SIZE);
static_assert(offsetof(sITEM_EFFECT, value) == 8 && offsetof(sITEM_EFFECT, number) == 12 &&
              offsetof(sITEM_EFFECT, a) == 16 && offsetof(sITEM_EFFECT, b) == 20);

sITEM_EFFECT MakeItemEffect(int32_t number, int32_t value, int32_t a, int32_t b);

// The switch of a running skill (the summon's attack mode).
struct sRUNNING_SKILL_TOGGLE {
    smPACKET_HEADER head;
    uint32_t skillCode; // +8
    int32_t state;      // +12 0 or 1
    int32_t unused16[2];
};
constexpr int RUNNING_SKILL_TOGGLE_SIZE = 24;
static_assert(sizeof(sRUNNING_SKILL_TOGGLE) == RUNNING_SKILL_TOGGLE_SIZE);
static_assert(offsetof(sRUNNING_SKILL_TOGGLE, skillCode) == 8 &&
              offsetof(sRUNNING_SKILL_TOGGLE, state) == 12);

sRUNNING_SKILL_TOGGLE MakeRunningSkillToggle(uint32_t skillCode, int32_t state);

// The character's resistances after a skill changed them: the 16 bytes of its record's resistance
// block and its absorption.
struct sCHAR_STAT_BLOCK {
    smPACKET_HEADER head;
    int32_t unused8;
    BYTE resist[16]; // +12
    int32_t absorb;  // +28
};
constexpr int CHAR_STAT_BLOCK_SIZE = 32;
static_assert(sizeof(sCHAR_STAT_BLOCK) == CHAR_STAT_BLOCK_SIZE);
static_assert(offsetof(sCHAR_STAT_BLOCK, resist) == 12 && offsetof(sCHAR_STAT_BLOCK, absorb) == 28);

sCHAR_STAT_BLOCK MakeCharStatBlock(const BYTE* resist, int32_t absorb);

// A recovery (MSG_RECOVERY_1): what the receiver gains; a client sends its own after a food item
// or a recovery item, and applies it itself.
struct sRECOVERY {
    smPACKET_HEADER head;
    int32_t a;        // +8 mana
    int32_t b;        // +12 life
    int32_t c;        // +16 stamina
    int32_t sourceId; // +20 the id of whom it comes from
};
constexpr int RECOVERY_SIZE = 24;
static_assert(sizeof(sRECOVERY) == RECOVERY_SIZE);
static_assert(offsetof(sRECOVERY, a) == 8 && offsetof(sRECOVERY, b) == 12 && offsetof(sRECOVERY, c) == 16 &&
              offsetof(sRECOVERY, sourceId) == 20);

sRECOVERY MakeRecovery(uint32_t code, int32_t a, int32_t b, int32_t c, int32_t sourceId);

// The combat numbers over a character, in both directions.
struct smCOMBAT_INFO {
    smPACKET_HEADER head;
    // +8 0 in a client's report; the character's id in a relayed one; -1 in the copy a client
    // makes for its own character.
    int32_t unitId;
    int32_t kind;  // +12
    int32_t value; // +16
};
constexpr int COMBAT_INFO_SIZE = 20;
static_assert(sizeof(smCOMBAT_INFO) == COMBAT_INFO_SIZE);
static_assert(offsetof(smCOMBAT_INFO, unitId) == 8 && offsetof(smCOMBAT_INFO, kind) == 12 &&
              offsetof(smCOMBAT_INFO, value) == 16);

smCOMBAT_INFO MakeCombatInfo(int32_t unitId, int32_t kind, int32_t value);

// MSG_SKILL_ON_TARGET: a skill whose effect lies on its target, for the server that holds the
// target: the target's id, the skill's level index (0..9), the caster's class and the skill: its
// number in the class's list (the Shaman's: its skill code, SKILL_CODE_SOUL_MANACLE or
// SKILL_CODE_HAUNT).
struct sSKILL_ON_TARGET {
    smPACKET_HEADER head;
    int32_t targetId;  // +8
    int32_t level;     // +12 0..9
    int32_t classCode; // +16
    int32_t skill;     // +20
};
constexpr int SKILL_ON_TARGET_SIZE = 24;
static_assert(sizeof(sSKILL_ON_TARGET) == SKILL_ON_TARGET_SIZE);
static_assert(offsetof(sSKILL_ON_TARGET, targetId) == 8 && offsetof(sSKILL_ON_TARGET, level) == 12 &&
              offsetof(sSKILL_ON_TARGET, classCode) == 16 && offsetof(sSKILL_ON_TARGET, skill) == 20);
constexpr int32_t SKILL_CODE_SOUL_MANACLE = 0x50020002;
constexpr int32_t SKILL_CODE_HAUNT = 0x50040003;

sSKILL_ON_TARGET MakeSkillOnTarget(int32_t targetId, int32_t level, int32_t classCode, int32_t skill);
