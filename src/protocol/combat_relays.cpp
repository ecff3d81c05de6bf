// The combat messages' packers.
#include "protocol/combat_relays.h"

sSKILL_ON_UNIT MakeWisp(int32_t value, int32_t targetId, int32_t casterId) {
    sSKILL_ON_UNIT m = MakeMessage<sSKILL_ON_UNIT>(MSG_WISP);
    // Wisp's kind word is its duration in seconds, so the message carries 15 here and the strength
    // separately in value.
    m.kind = WISP_SECONDS;
    m.value = value;
    m.targetId = targetId;
    m.casterId = casterId;
    return m;
}

sSKILL_ON_UNIT MakeHolyMind(int32_t value, int32_t targetId, int32_t casterId) {
    // Both skills share one 24-byte layout, so only Wisp's code and kind need replacing. The
    // caller works out the strength: HolyMindValue(10) is 23 + 3 * 9 = 50.
    sSKILL_ON_UNIT m = MakeWisp(value, targetId, casterId);
    m.head.code = MSG_HOLY_MIND;
    m.kind = HOLY_MIND_KIND;
    return m;
}

// number comes first here, yet value lies before it in the message: +8 against +12.
sITEM_EFFECT MakeItemEffect(int32_t number, int32_t value, int32_t a, int32_t b) {
    sITEM_EFFECT m = MakeMessage<sITEM_EFFECT>(MSG_ITEM_EFFECT);
    m.value = value;
    m.number = number;
    m.a = a;
    m.b = b;
    return m;
}

sRUNNING_SKILL_TOGGLE MakeRunningSkillToggle(uint32_t skillCode, int32_t state) {
    sRUNNING_SKILL_TOGGLE m = MakeMessage<sRUNNING_SKILL_TOGGLE>(MSG_RUNNING_SKILL_TOGGLE);
    m.skillCode = skillCode;
    m.state = state;
    return m;
}

sCHAR_STAT_BLOCK MakeCharStatBlock(const BYTE* resist, int32_t absorb) {
    sCHAR_STAT_BLOCK m = MakeMessage<sCHAR_STAT_BLOCK>(MSG_CHAR_STAT_BLOCK);
    // A null resist leaves the block as MakeMessage made it; otherwise 16 bytes must be readable
    // there.
    if (resist) std::memcpy(m.resist, resist, sizeof m.resist);
    m.absorb = absorb;
    return m;
}

sRECOVERY MakeRecovery(uint32_t code, int32_t a, int32_t b, int32_t c, int32_t sourceId) {
    sRECOVERY m = MakeMessage<sRECOVERY>(code);
    m.a = a;
    m.b = b;
    m.c = c;
    m.sourceId = sourceId;
    return m;
}

smCOMBAT_INFO MakeCombatInfo(int32_t unitId, int32_t kind, int32_t value) {
    smCOMBAT_INFO m = MakeMessage<smCOMBAT_INFO>(MSG_COMBAT_INFO);
    m.unitId = unitId;
    m.kind = kind;
    m.value = value;
    return m;
}

sSKILL_ON_TARGET MakeSkillOnTarget(int32_t targetId, int32_t level, int32_t classCode, int32_t skill) {
    sSKILL_ON_TARGET m = MakeMessage<sSKILL_ON_TARGET>(MSG_SKILL_ON_TARGET);
    m.targetId = targetId;
    // level is a zero-based index, stored as given: the tenth level travels as 9.
    m.level = level;
    m.classCode = classCode;
    m.skill = skill;
    return m;
}
