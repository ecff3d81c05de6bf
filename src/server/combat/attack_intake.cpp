// The attack messages a player's client sends: the area attack handed to its handler, and the
// single-target attack, which on a non-player character is a talk and otherwise the server judges the way it
// judges an area attack: the attacker and field are the connection's, the serial must rise, the target is a
// living monster of the player's area near it, the values are held to the server's and the damage is the
// server's own roll.
#include "server/combat/combat.h"

#include "server/combat/combat_rules.h"
#include "server/combat/skill_evaluation.h"

#include "gamedata/motion_states.h"
#include "gamedata/model_info.h"
#include "protocol/attack_messages.h"
#include "net/message_reader.h"
#include "server/core/player_table.h"
#include "server/rules/npc_talk.h"
#include "units/unit.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace combat_rules;

constexpr int SINGLE_ATTACKER = offsetof(sATTACK, attacker);
constexpr int SINGLE_TARGET = offsetof(sATTACK, target);
constexpr int SINGLE_ATTACK_MIN = offsetof(sATTACK, attackMin),
              SINGLE_ATTACK_MAX = offsetof(sATTACK, attackMax);
constexpr int SINGLE_CRITICAL = offsetof(sATTACK, critical);
constexpr int SINGLE_SKILL = offsetof(sATTACK, skill);
constexpr int SINGLE_SERIAL = offsetof(sATTACK, serial);
constexpr int SINGLE_FIELD = offsetof(sATTACK, field);
constexpr int SINGLE_RANGE = 4096;

} // namespace

int HandleSingleAttack(rsPLAYINFO* player, uint8_t* message) {
    if (!player || !message) return 0;
    PlayerAttackValues* server = AttackValuesOf(player);
    PlayerAttackTally* tally = AttackTallyOf(player);
    Put32(message, SINGLE_ATTACKER, player->dwSerial);
    Put16(message, SINGLE_FIELD, static_cast<int16_t>(player->nField));
    // A replayed or older message is not taken again.
    const int32_t serial = Get32(message, SINGLE_SERIAL);
    if (serial <= tally->lastAttackSerial) return 0;
    smUNIT* target = FindAreaUnitBySerial(Get32(message, SINGLE_TARGET), player->nField);
    if (!target || !target->inUse || target->smCharInfo.kind != UNIT_KIND_MONSTER ||
        target->smCharInfo.life <= 0 || (target->motion && target->motion->stateCode == MOTION_STATE_DIE) ||
        !IsPlayerNearPoint(target->pX, target->pY, target->pZ, player))
        return 0;
    tally->lastAttackSerial = serial;
    // The further power values (+44, +46) are held to the server's by the evaluation's own clamp,
    // which knows the rows where +44 is a count or a level.
    if (Get16(message, SINGLE_ATTACK_MIN) > server->attackMin ||
        Get16(message, SINGLE_ATTACK_MAX) > server->attackMax ||
        Get16(message, SINGLE_CRITICAL) > server->critical) {
        Put16(message, SINGLE_ATTACK_MIN, server->attackMin);
        Put16(message, SINGLE_ATTACK_MAX, server->attackMax);
        Put16(message, SINGLE_CRITICAL, server->critical);
    }
    // A skill is refused before anything it would start: the number the character may use, at a
    // level 1..10 it learned at least that far.
    const int skill = Get32(message, SINGLE_SKILL);
    if (skill) {
        const int number = skill & 0xFF, level = (skill >> 8) & 15;
        if (!HasSkillLevelFor(player, number)) return 0;
        if (number < 192 ? !skill_eval::HasSkillLearnedAt(player, number, level) : level < 1 || level > 10)
            return 0;
    }

    TargetAttackRecord record = {};
    record.attackerSerial = player->dwSerial;
    record.x = target->pX;
    record.y = target->pY;
    record.z = target->pZ;
    record.range = SINGLE_RANGE;
    const int low = server->attackMin, high = server->attackMax;
    record.damage = high > low ? low + win_rand() % (high - low + 1) : low;
    AddForceOrbBonus(player, target, &record, skill, low, high);
    ApplyAttackerEffects(player, nullptr, &record, message);
    if (skill && !EvaluateSkillAttack(player, target, &record, message)) return 1;
    ApplyHitToMonster(player, target, record.damage, record.hitFlags, Get16(message, SINGLE_CRITICAL));
    return 1;
}

int TakeAreaAttack(rsPLAYINFO* player, const MessageReader& m) {
    uint8_t message[AREA_ATTACK_MAX_SIZE] = {};
    if (!m.Copy(0, m.size(), message)) return 0;
    // A target list longer than the message, or than the record holds, lists no target.
    const int32_t count = m.Int32(offsetof(sAREA_ATTACK, count));
    if (count < 0 || count > AREA_ATTACK_TARGETS || !m.CountFits(AREA_ATTACK_HEADER, count, 4))
        Put32(message, offsetof(sAREA_ATTACK, count), 0);
    HandleAreaAttack(player, message);
    return 1;
}

int TakeSingleAttack(rsPLAYINFO* player, const MessageReader& m) {
    uint8_t message[ATTACK_SIZE] = {};
    if (!m.Copy(0, ATTACK_SIZE, message)) return 0;
    // A blow at a non-player character is a talk: answered when the player may talk to it, and
    // otherwise quietly nothing.
    if (smUNIT* npc = FindNpcBySerial(Get32(message, SINGLE_TARGET))) {
        TalkToNpc(player, npc);
        return 1;
    }
    HandleSingleAttack(player, message);
    return 1;
}
