// The server's judgement of a player's attacks: the records an attack fills for its main target
// and for the further targets of an area attack, the evaluation by class and skill that fills them,
// and what the filled records do to monsters and players.
#pragma once

#include "server/core/player_info.h"
#include "server/rules/player_combat_values.h"

#include "protocol/event_messages.h"     // the life-cut total
#include "protocol/progress_messages.h"  // the draining heals' recovery layout
#include "protocol/skill_use_messages.h" // the evaded attack's notice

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

// The area-attack message of a player's own connection: 1 when evaluated, 0 when ignored.
int HandleAreaAttack(rsPLAYINFO* player, uint8_t* message);
// A running force orb's bonus on an area attack (or, for AddForceOrbBonus, on a single target);
// 1 when a bonus was added.
int AddRangeForceOrbBonus(rsPLAYINFO* player, smUNIT* target, AreaAttackRecord* area, int skillValue,
                          int attackMin, int attackMax);
int AddForceOrbBonus(rsPLAYINFO* player, smUNIT* target, TargetAttackRecord* record, int skillValue,
                     int attackMin, int attackMax);
void ApplyVampiricEffects(rsPLAYINFO* player, smUNIT* target, int hits, int power, int skillNumber);
// A trace line for administrators above level 2; 1 when sent.
int SendAdminTrace(rsPLAYINFO* player, const char* text);

// critical: the message's critical value (at most the server's), which the criticals of the
// class bonuses are rolled against.
void ApplyAreaAttackToMonsters(rsPLAYINFO* player, AreaAttackRecord* area, int areaNumber, int skillValue,
                               int critical);
int GetMonsterCriticalChance(rsPLAYINFO* player, smUNIT* monster, int critical);
int RecordMonsterDamageScore(rsPLAYINFO* player, smUNIT* monster, int damage);
int IsPlayerNearPoint(int x, int y, int z, rsPLAYINFO* player);
int IsUnitInRange(int x, int y, int z, smUNIT* unit, int rangeSquared);

// critical: as for the monsters, the message's critical value.
int ApplyAreaAttackToPlayers(rsPLAYINFO* attacker, AreaAttackRecord* area, int areaNumber, int skillValue,
                             int critical);
// statusSkill: the negated skill number of a status effect, or 0.
int ApplyPlayerDamage(rsPLAYINFO* attacker, rsPLAYINFO* target, int damage, uint32_t hitFlags,
                      int statusSkill, int statusStrength);
int ApplySinglePlayerDamage(rsPLAYINFO* attacker, rsPLAYINFO* target, TargetAttackRecord* record);
int GetPlayerCriticalChance(rsPLAYINFO* attacker, rsPLAYINFO* target, int critical);
int RecordPlayerDamageScore(rsPLAYINFO* attacker, rsPLAYINFO* target, int damage);
int RelayAttackRecordToPlayers(rsPLAYINFO* attacker, AreaAttackRecord* area);
int CountAttackRecord(rsPLAYINFO* attacker, AreaAttackRecord* area);
int CountAndRelayAttackRecord(rsPLAYINFO* attacker, AreaAttackRecord* area);

// What the attack rules count on a player beside its combat values: the attack records it made
// (their count and damage) and its siege points.
struct PlayerAttackTally {
    int32_t attackCount, attackDamage;
    int16_t siegeScore;
    int16_t unused;
    int32_t lastAttackSerial; // of the last single-target attack taken
};
static_assert(sizeof(PlayerCombatValues) + sizeof(PlayerAttackTally) + sizeof(int32_t) <=
              sizeof(rsPLAYINFO::rulesArea));
inline PlayerAttackTally* AttackTallyOf(rsPLAYINFO* player) {
    return reinterpret_cast<PlayerAttackTally*>(player->rulesArea + sizeof(PlayerCombatValues));
}

// The messages of the attack rules.
constexpr int UNDEAD_CUT_SERIALS = 8;

// The handler's first steps: the message's attacker, field and attack values made the server's,
// the main target (of the player's own area) and both records filled; the main target or none.
smUNIT* FillAreaAttackRecords(rsPLAYINFO* player, uint8_t* message, TargetAttackRecord* target,
                              AreaAttackRecord* area);
// Whether the player's area attacks may hurt other players where it stands.
int IsPlayerDamageAllowed(const rsPLAYINFO* player);
// The single-target attack message of a player's own connection (ATTACK_SIZE bytes,
// protocol/attack_messages.h): 1 when evaluated, 0 when ignored.
int HandleSingleAttack(rsPLAYINFO* player, uint8_t* message);
// A single-target hit on a monster by the monster rules: the element of the hit flags against the
// monster's resistance, a critical by the player's critical value, absorption, the flinch, the
// scores and the death with its killer. The damage taken.
int ApplyHitToMonster(rsPLAYINFO* player, smUNIT* monster, int damage, uint32_t hitFlags, int critical);

// The intake of the two attack messages (whole messages of the player's own connection, their
// sizes checked): 1 for a well-formed message, evaluated or not.
class MessageReader;
int TakeAreaAttack(rsPLAYINFO* player, const MessageReader& message);
int TakeSingleAttack(rsPLAYINFO* player, const MessageReader& message);
// The other combat messages of the player's client (combat_relays.cpp), their sizes and sender
// ids checked: 1 for a well-formed message. One that fails its checks against the player (a skill
// he does not hold or not at the strength given, a unit out of his reach or not there, a kind no
// client sends) does nothing, and is said in the log.
int TakeSkillOnUnit(rsPLAYINFO* player, const MessageReader& message); // Wisp and Holy Mind
int TakeItemEffect(rsPLAYINFO* player, const MessageReader& message);
int TakeRunningSkillToggle(rsPLAYINFO* player, const MessageReader& message);
int TakeCharStatBlock(rsPLAYINFO* player, const MessageReader& message);
int TakeKilledByPlayer(rsPLAYINFO* player, const MessageReader& message);
int TakeRecovery(rsPLAYINFO* player, const MessageReader& message);
int TakeCombatInfo(rsPLAYINFO* player, const MessageReader& message); // relayed to the players near
int TakeEffectAt(rsPLAYINFO* player, const MessageReader& message);   // relayed to the players near

// A skill whose effect lies on its target, applied by the server that holds the target: the Shaman's
// Soul Manacle holds a living monster still for its seconds (1, 1, 2, 2, 3, 3, 4, 4, 5, 5 by level);
// the other skills that name their target dealt their damage in the attack and add nothing. 1 when
// the target was held.
struct sSKILL_ON_TARGET;
constexpr int SoulManacleSeconds[10] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
int ApplySkillOnTarget(smUNIT* target, const sSKILL_ON_TARGET& skill);
// The copy of a skill on a target that the server relayed to the player's area link, which his
// client sends on: the server that holds the target applied it as it relayed it, so the copy
// changes nothing whatever it says. 1 for a well-formed message.
int TakeSkillOnTargetNotice(rsPLAYINFO* player, const MessageReader& message);
