// What a trainer's talk sends and what the client pays for a service of the message boxes: the
// class master's message, which opens the trainer's menu (its plain offer the skill window's raise
// mode), and the payment of a learned skill's fee or a paid warp; and the event talk, by which the
// event and travel NPCs open their help texts.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_CLASS_MASTER = 0x48470045;    // server to client
constexpr uint32_t MSG_SERVICE_PAYMENT = 0x4847005E; // client to server on the Data link
constexpr uint32_t MSG_NPC_EVENT_TALK = 0x4847005D;  // server to client

// The class master's message: the client reads the offer at +12 from a message of at least
// CLASS_MASTER_READ_SIZE bytes; 0 is the plain training (the skill window in raise mode).
struct sCLASS_MASTER {
    smPACKET_HEADER head;
    int32_t unused8; // +8
    int32_t offer;   // +12 0 the plain training; 1..4 the class-change steps' offers
    int32_t unused[2];
};
constexpr int CLASS_MASTER_SIZE = 24;
constexpr int CLASS_MASTER_READ_SIZE = 16;
constexpr int32_t CLASS_MASTER_TRAINING = 0;
static_assert(sizeof(sCLASS_MASTER) == CLASS_MASTER_SIZE);
static_assert(offsetof(sCLASS_MASTER, offer) == 12);

sCLASS_MASTER MakeClassMaster(int32_t offer);

// The kinds of service a payment is for.
constexpr int32_t SERVICE_SKILL_FEE = 1; // one level of a skill learned in the raise mode
constexpr int32_t SERVICE_WARP_FEE = 2;  // a paid warp

// A payment: the amount with the castle's tax added (0 for a character of the top level).
struct sSERVICE_PAYMENT {
    smPACKET_HEADER head;
    int32_t amount; // +8 gold
    int32_t kind;   // +12 SERVICE_...
    int32_t unused[2];
};
constexpr int SERVICE_PAYMENT_SIZE = 24;
static_assert(sizeof(sSERVICE_PAYMENT) == SERVICE_PAYMENT_SIZE);
static_assert(offsetof(sSERVICE_PAYMENT, amount) == 8 && offsetof(sSERVICE_PAYMENT, kind) == 12);

sSERVICE_PAYMENT MakeServicePayment(int32_t amount, int32_t kind);

// The event talk: the client first opens the help text of the help kind at +8, then the event talk
// of the talk number at +12 (0..6, 8..16 and 39; any other opens nothing). It reads the first
// NPC_EVENT_TALK_READ_SIZE bytes.
struct sNPC_EVENT_TALK {
    smPACKET_HEADER head;
    int32_t helpKind; // +8 NPC_HELP_...; 0 none
    int32_t talk;     // +12 the event talk's number, NPC_TALK_NONE for none
    int32_t unused[2];
};
constexpr int NPC_EVENT_TALK_SIZE = 24;
constexpr int NPC_EVENT_TALK_READ_SIZE = static_cast<int>(offsetof(sNPC_EVENT_TALK, unused));
static_assert(sizeof(sNPC_EVENT_TALK) == NPC_EVENT_TALK_SIZE);
static_assert(offsetof(sNPC_EVENT_TALK, helpKind) == 8 && offsetof(sNPC_EVENT_TALK, talk) == 12 &&
              NPC_EVENT_TALK_READ_SIZE == 16);
// The help kinds: the event NPCs' two texts and the tower's teleport list; the travel master's
// destinations and the castle's teleport are this system's own kinds beside them (no other message
// opens those boxes).
constexpr int32_t NPC_HELP_EVENT_1 = 1;
constexpr int32_t NPC_HELP_EVENT_2 = 2;
constexpr int32_t NPC_HELP_TOWER = 3;
constexpr int32_t NPC_HELP_TRAVEL_MASTER = 4;
constexpr int32_t NPC_HELP_CASTLE_TELEPORT = 5;
// A talk number the client opens no event talk for.
constexpr int32_t NPC_TALK_NONE = -1;

sNPC_EVENT_TALK MakeNpcEventTalk(int32_t helpKind, int32_t talk);
