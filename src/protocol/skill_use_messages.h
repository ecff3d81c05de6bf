// The skill-use messages: the cast a client reports (MSG_SKILL_CAST) and the casts, heals and
// skill damage the server relays to the clients around (MSG_SKILL_CAST and MSG_SKILL_CAST_B), the
// start and end of a timed skill state (MSG_SKILL_STATE), and the delayed combat notice
// (MSG_DELAYED_EVENT). All are six words.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_SKILL_STATE = 0x484700C2;   // server to client
constexpr uint32_t MSG_SKILL_CAST_B = 0x50320A20;  // server to client: a skill's damage or effect
constexpr uint32_t MSG_SKILL_CAST = 0x50320A30;    // client to server, and its relays
constexpr uint32_t MSG_DELAYED_EVENT = 0x50320A50; // server to client: an attack evaded
constexpr int SKILL_USE_SIZE = 24;

// A skill use. The client's cast: +8 its check word (the server takes a level from it when the
// skill word has none, and writes the caster's class there before it relays the cast), +12 the
// skill word (protocol/skill_cast_word.h), +16 the target or a value, +20 a value. The relays: +8
// the selector (a unit id, or a class number 3..8), +12 the skill word, +16 value A, +20 value B.
struct sSKILL_USE {
    smPACKET_HEADER head;
    int32_t selector; // +8
    uint32_t word;    // +12
    int32_t a;        // +16
    int32_t b;        // +20
};
static_assert(sizeof(sSKILL_USE) == SKILL_USE_SIZE);
static_assert(offsetof(sSKILL_USE, selector) == 8 && offsetof(sSKILL_USE, word) == 12 &&
              offsetof(sSKILL_USE, a) == 16 && offsetof(sSKILL_USE, b) == 20);
sSKILL_USE MakeSkillUse(uint32_t code, int32_t selector, uint32_t word, int32_t a, int32_t b);

// A timed skill state: action 1 starts the state of the index, action 2 ends the running skill the
// client names for it.
struct sSKILL_STATE {
    smPACKET_HEADER head;
    int32_t index;  // +8
    int32_t action; // +12
    int32_t unused[2];
};
static_assert(sizeof(sSKILL_STATE) == SKILL_USE_SIZE);
static_assert(offsetof(sSKILL_STATE, index) == 8 && offsetof(sSKILL_STATE, action) == 12);
constexpr int SKILL_STATE_START = 1, SKILL_STATE_END = 2;
sSKILL_STATE MakeSkillState(int32_t index, int32_t action);

// The delayed combat notice: the client queues an event of this code with the three words.
struct sDELAYED_EVENT_MESSAGE {
    smPACKET_HEADER head;
    int32_t kind;     // +8 what evaded
    int32_t value;    // +12
    int32_t sourceId; // +16 the attacker's serial
    int32_t unused;
};
static_assert(sizeof(sDELAYED_EVENT_MESSAGE) == SKILL_USE_SIZE);
static_assert(offsetof(sDELAYED_EVENT_MESSAGE, kind) == 8 && offsetof(sDELAYED_EVENT_MESSAGE, value) == 12 &&
              offsetof(sDELAYED_EVENT_MESSAGE, sourceId) == 16);
sDELAYED_EVENT_MESSAGE MakeDelayedEvent(int32_t kind, int32_t value, int32_t sourceId);
