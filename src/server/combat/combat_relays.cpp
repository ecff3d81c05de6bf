// The intake of the combat messages a client sends beside its attacks and casts: each is checked
// against the sender's own copy here (his unit, the skills he holds at their levels, what lies in
// his reach) and applied by the rules where they have one; only the combat numbers and the shown
// effects go on to the players near, the two a client shows of another.
#include "server/combat/combat.h"

#include "base/logger.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "gamedata/unit_info.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/combat_relays.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/combat/combat_rules.h"
#include "server/players/server_messages.h"
#include "server/rules/skill_effects.h"
#include "skills/skill_values.h"
#include "units/unit.h"

#include <iterator>

namespace {

constexpr int32_t SHAMAN_CLASS = 10;

// The skills that put a strength on a unit.
constexpr uint32_t WISP_SKILL = 0x10010004;      // the Assassin's
constexpr uint32_t HOLY_MIND_SKILL = 0x07010004; // the Priestess's

// The combat numbers a client reports of its own character: defense, block, evade and damage.
// Kind 4 and those above 5 come from the server alone.
constexpr int32_t CombatKindsOfClients[] = {1, 2, 3, 5};
// The effects a client shows on its own unit: an item submit answered, an item activated.
constexpr int32_t EffectKindsOfClients[] = {EFFECT_AT_SUBMIT, EFFECT_AT_APPEARANCE, EFFECT_AT_FIREWORKS};

bool IsLivingMonster(const smUNIT* u) {
    return u && u->inUse && u->smCharInfo.kind == UNIT_KIND_MONSTER && u->smCharInfo.life > 0 &&
           !(u->motion && u->motion->stateCode == MOTION_STATE_DIE);
}

// The strength the skill gives at the level, or -1 when the server holds no values to check it by.
int32_t StrengthAt(uint32_t code, int level) {
    if (code == HOLY_MIND_SKILL) return HolyMindValue(level);
    SkillCastArrays arrays;
    if (!GetSkillCastArrays(code, &arrays) || level < 1 || level > 10) return -1;
    return arrays.value[level - 1];
}

// A refusal is said in the log, at most this many lines a second: the client decides how often
// it sends, and a refused message is a client that sees what the server does not.
constexpr int REFUSAL_LINES_PER_SECOND = 16;
DWORD RefusalSecond = 0;
int RefusalLines = 0;

// 1 (the message was well-formed) after the line.
int Refuse(const rsPLAYINFO* player, const char* what, const char* why) {
    const DWORD second = dwServerTick / 1000;
    if (second != RefusalSecond) {
        RefusalSecond = second;
        RefusalLines = 0;
    }
    if (RefusalLines++ < REFUSAL_LINES_PER_SECOND)
        Logger::Instance()->Log(LOG_GAME, "server: slot %d: Name( %s ): %s refused: %s", PlayerSlotOf(player),
                                player->szName, what, why);
    return 1;
}

// To the players of the sender's field within the broadcast range, the message as it is.
int RelayToPlayersNear(rsPLAYINFO* sender, const void* message, int size) {
    if (sender->nField == BROADCAST_SKIP_FIELD) return 0;
    int sent = 0;
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (&q == sender || !q.lpsmSock || !q.bInGame || q.nField != sender->nField) continue;
        if (!IsInBroadcastRange(sender->x, sender->y, sender->z, &q)) continue;
        q.lpsmSock->Send(message, size, 1);
        ++sent;
    }
    return sent;
}

} // namespace

int TakeSkillOnUnit(rsPLAYINFO* player, const MessageReader& m) {
    sSKILL_ON_UNIT s;
    if (!ReadMessage(m.data(), m.size(), &s)) return 0;
    const uint32_t code = s.head.code == MSG_WISP ? WISP_SKILL : HOLY_MIND_SKILL;
    const char* what = s.head.code == MSG_WISP ? "Wisp" : "Holy Mind";
    const int level = GetHeldSkillLevel(player, code);
    if (level < 1) return Refuse(player, what, "a skill not held");
    const int32_t strength = StrengthAt(code, level);
    if (strength >= 0 && s.value != strength)
        return Refuse(player, what, "another strength than his level's");
    smUNIT* target = FindAreaUnitBySerial(s.targetId, player->nField);
    if (!IsLivingMonster(target)) return Refuse(player, what, "no such monster");
    if (!IsPlayerNearPoint(target->pX, target->pY, target->pZ, player))
        return Refuse(player, what, "out of reach");
    // No rule of the server's reads the strength on the monster: taken once checked.
    return 1;
}

int TakeItemEffect(rsPLAYINFO* player, const MessageReader& m) {
    sITEM_EFFECT effect;
    if (!ReadMessage(m.data(), m.size(), &effect)) return 0;
    // A timed skill ended or was stopped: its entries go from the player's effect array. What
    // another client would do with it is take its own summon's skill away: it goes to nobody.
    ClearSkillEffect(player, &effect);
    return 1;
}

int TakeRunningSkillToggle(rsPLAYINFO* player, const MessageReader& m) {
    sRUNNING_SKILL_TOGGLE toggle;
    if (!ReadMessage(m.data(), m.size(), &toggle)) return 0;
    if (toggle.state != 0 && toggle.state != 1) return Refuse(player, "a skill switch", "a state not 0 or 1");
    if (GetHeldSkillLevel(player, toggle.skillCode) < 1)
        return Refuse(player, "a skill switch", "a skill not held");
    bool switches = false;
    for (uint32_t code : SummonCodes)
        switches |= toggle.skillCode == code;
    if (!switches) return Refuse(player, "a skill switch", "a skill that does not switch");
    // The summon runs on the client alone: there is no unit here whose mode it would change.
    return 1;
}

int TakeCharStatBlock(rsPLAYINFO*, const MessageReader&) {
    // The resistances a skill gives are the server's own effect entries: the client's block is
    // not believed, and no other client reads it.
    return 1;
}

int TakeKilledByPlayer(rsPLAYINFO* player, const MessageReader& m) {
    sKILLED_BY_PLAYER kill;
    if (!ReadMessage(m.data(), m.size(), &kill)) return 0;
    rsPLAYINFO* killer = FindPlayerBySerial(kill.killerId);
    if (!killer || killer == player || !killer->bInGame || killer->nField != player->nField)
        return Refuse(player, "a death by a player", "no such player in his field");
    if (!IsPlayerNearPoint(killer->x, killer->y, killer->z, player))
        return Refuse(player, "a death by a player", "the killer out of reach");
    // The damage between players is judged where the attacks come in; the death is the client's
    // own report, which no rule counts.
    return 1;
}

int TakeRecovery(rsPLAYINFO*, const MessageReader& m) {
    sRECOVERY recovery;
    if (!ReadMessage(m.data(), m.size(), &recovery)) return 0;
    // The client applied its food or recovery item itself. A client given this message gains
    // what it says: it is relayed to nobody.
    return 1;
}

int TakeCombatInfo(rsPLAYINFO* player, const MessageReader& m) {
    smCOMBAT_INFO info;
    if (!ReadMessage(m.data(), m.size(), &info)) return 0;
    bool known = false;
    for (int32_t kind : CombatKindsOfClients)
        known |= info.kind == kind;
    if (!known || info.value < 0) return Refuse(player, "combat numbers", "a kind or value no client sends");
    // Shown over the sender's own character, whatever the client put there.
    info.unitId = player->dwSerial;
    RelayToPlayersNear(player, &info, sizeof info);
    return 1;
}

int TakeEffectAt(rsPLAYINFO* player, const MessageReader& m) {
    sEFFECT_AT effect;
    if (!ReadMessage(m.data(), m.size(), &effect)) return 0;
    bool known = false;
    for (int32_t kind : EffectKindsOfClients)
        known |= effect.kind == kind;
    if (!known) return Refuse(player, "an effect", "a kind no client sends");
    RelayToPlayersNear(player, &effect, sizeof effect);
    return 1;
}

int ApplySkillOnTarget(smUNIT* target, const sSKILL_ON_TARGET& skill) {
    if (skill.classCode != SHAMAN_CLASS || skill.skill != SKILL_CODE_SOUL_MANACLE) return 0;
    if (skill.level < 0 || skill.level >= static_cast<int>(std::size(SoulManacleSeconds))) return 0;
    if (!IsLivingMonster(target)) return 0;
    const int steps = SoulManacleSeconds[skill.level] * combat_rules::MONSTER_STEPS_PER_SECOND;
    // Held as a stun holds: struck, it stands while its steps run. A longer hold the monster is
    // under already is not cut short.
    target->SetMotion(MOTION_STATE_HIT);
    if (target->serverStunSteps < steps) target->serverStunSteps = steps;
    return 1;
}

int TakeSkillOnTargetNotice(rsPLAYINFO*, const MessageReader& m) {
    sSKILL_ON_TARGET skill;
    return ReadMessage(m.data(), m.size(), &skill) ? 1 : 0;
}
