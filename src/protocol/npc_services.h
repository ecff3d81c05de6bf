// What a trainer's talk sends and what the client pays for a service of the message boxes: the
// class master's message, which opens the trainer's menu (its plain offer the skill window's raise
// mode), and the payment of a learned skill's fee or a paid warp.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_CLASS_MASTER = 0x48470045;    // server to client
constexpr uint32_t MSG_SERVICE_PAYMENT = 0x4847005E; // client to server on the Data link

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
