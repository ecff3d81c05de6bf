// What the attack evaluation works on: the records a player's attack fills for its main target and
// for the further targets of an area attack, and the evaluation by class and skill that fills them.
#pragma once

#include "server/core/player_info.h"
#include "server/rules/player_combat_values.h"

#include <cstdint>

struct smUNIT;

constexpr int AREA_ATTACK_TARGETS = 41;

struct TargetAttackRecord {
    int32_t reserved[2];
    int32_t attackerSerial;
    int32_t unused;
    int32_t x, y, z; // 1/256 units
    uint32_t hitFlags;
    int32_t range; // 4096
    int32_t damage;
};
static_assert(sizeof(TargetAttackRecord) == 40);

struct AreaAttackRecord {
    int32_t reserved[2];
    int32_t attackerSerial;
    int32_t x, y, z; // 1/256 units
    int32_t effectKind;
    int32_t radius; // whole units
    int32_t damage; // or the effect's value
    int32_t unused;
    int32_t count; // 0..AREA_ATTACK_TARGETS
    int32_t targets[AREA_ATTACK_TARGETS];
};
static_assert(sizeof(AreaAttackRecord) == 208);

// Area attack: fills both records by the player's class and the message's skill; 1 when filled
// (or ended early by a stealth end), 0 when the attack is refused.
int EvaluateAreaSkill(rsPLAYINFO* player, smUNIT* mainTarget, TargetAttackRecord* target,
                      AreaAttackRecord* area, uint8_t* message);
// Single-target attack: the main target's damage and hit flags from the message's skill; 1 when
// the attack goes on with the record as filled, 0 when refused or complete without damage.
int EvaluateSkillAttack(rsPLAYINFO* player, smUNIT* target, TargetAttackRecord* record, uint8_t* message);
// The attacker's running timed effects added to a single-target attack; 1.
int ApplyAttackerEffects(rsPLAYINFO* player, void* unused, TargetAttackRecord* record, uint8_t* message);
// Whether the player may use the skill number at all (level steps, learned skills).
int HasSkillLevelFor(rsPLAYINFO* player, int skillNumber);
