/*
 * Fills the six-word skill messages from plain arguments, without range checks.
 */
#include "protocol/skill_use_messages.h"

sSKILL_USE MakeSkillUse(uint32_t code, int32_t selector, uint32_t word, int32_t a, int32_t b) {
    sSKILL_USE m = MakeMessage<sSKILL_USE>(code);
    m.selector = selector;
    // Stored as given, so the caller packs it first: SkillCastWord(5, 0x300) gives 0x30005, skill
    // 5 at level 3.
    m.word = word;
    m.a = a;
    m.b = b;
    return m;
}

sSKILL_STATE MakeSkillState(int32_t index, int32_t action) {
    sSKILL_STATE m = MakeMessage<sSKILL_STATE>(MSG_SKILL_STATE);
    m.index = index;
    m.action = action;
    return m;
}

sDELAYED_EVENT_MESSAGE MakeDelayedEvent(int32_t kind, int32_t value, int32_t sourceId) {
    sDELAYED_EVENT_MESSAGE m = MakeMessage<sDELAYED_EVENT_MESSAGE>(MSG_DELAYED_EVENT);
    m.kind = kind;
    m.value = value;
    m.sourceId = sourceId;
    return m;
}
