// The trainer: a talk sends the class master's message, which opens the skill window's raise mode.
// Each level the player learns there is paid for with a service payment while he still talks to
// the trainer and has a free skill point on the server's copy of him; his next save may raise his
// skills by no more levels than he paid for, and only within the points his level and quests give.
#pragma once

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;
struct sSERVICE_PAYMENT;

constexpr int SKILL_POOL_CLASS = 0; // skills 1..12, from level 10
constexpr int SKILL_POOL_UPPER = 1; // the fourth tier's skills 13..20, from level 60
constexpr int SERVICE_MONEY_REASON = 651;

// The free points of a pool on the server's copy of the player: what his level and the quest flags
// of his record allow, less the levels of his last accepted record and the levels paid for since
// (a payment names no skill: it is counted against either pool). Never below 0.
int GetServerFreeSkillPoints(const rsPLAYINFO* player, int pool);
// The levels paid for at the trainer since the last accepted save of this connection.
int GetPaidSkillRaises(const rsPLAYINFO* player);

// The level of the skill of a row (1..20) the player may use now: his last accepted save's, raised by
// the levels of that skill paid for at the trainer since (a level learned shows at once, as in his
// client, before the next save carries it). A payment names no skill: one whose price two skills'
// next levels share raises both here until the save tells which it was.
int GetPaidSkillLevel(const rsPLAYINFO* player, int row);

// What a payment came to.
enum eSERVICE_PAYMENT_RESULT {
    PAYMENT_TAKEN,
    PAYMENT_BAD_AMOUNT,  // below 0, or more than the player carries
    PAYMENT_WRONG_PRICE, // a skill's fee that is no level's price with the tax
    PAYMENT_NO_TRAINER,  // a skill's fee while no trainer is talked to within reach
    PAYMENT_NO_POINTS,   // a skill's fee without a free point
    PAYMENT_BAD_KIND,
    PAYMENT_NOT_KEPT, // the tax could not be written to the castle file and the player's record
};
// A payment as the client sends it: the gold leaves what the player may carry; a skill's fee, which
// must be the price with the tax of the next level of a skill he may raise, also allows one more
// level of that price in his next save. Nothing changes for a refusal (the client waits for no
// answer; the intake's row gives a refused skill's fee back).
eSERVICE_PAYMENT_RESULT TakeServicePayment(rsPLAYINFO* player, const sSERVICE_PAYMENT& payment);

// A save's skill levels against the last accepted ones: 1 when each level it adds to skills 1..20
// was paid for at its own price (a lower level, refused or not by the record checks, adds none).
int CheckSkillRaises(const rsPLAYINFO* player, const uint8_t* accepted, const uint8_t* saved);
// Takes each skill of a save back to the last level it adds that was paid for (a level stands on the
// one below it, so nothing above an unpaid level stays): the levels taken off, 0 when each was paid.
int TrimUnpaidSkillRaises(const rsPLAYINFO* player, const uint8_t* accepted, uint8_t* saved);
// An accepted save used up the payments for the levels it added.
void UseSkillRaises(rsPLAYINFO* player, const uint8_t* accepted, const uint8_t* saved);
// Forgets every slot's payments (a new table of players).
void ForgetSkillRaises();

// The intake's row of the service payment.
int TakeServicePaymentMessage(rsPLAYINFO* player, const MessageReader& m);
