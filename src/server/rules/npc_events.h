// The events at their keeper: an NPC with the event ticket office opens the timed boss event's
// window; the move to the event's area and the event fee are paid there, decided on the server's
// own copy of the character (his level, his gold); the entry to the boss arena is open to those who
// paid for the coming fight, and the survival arena's rooms to those who paid its fee.
#pragma once

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;
struct sEVENT_FEE;
struct sGRANDFURY_STATE;
struct sTRADE_CONFIRM;

constexpr int EVENT_MONEY_REASON = 652;

// The boss fight starts at every full hour of the server's local time; the arena's entrance is
// open while the countdown to it is within these seconds (the window lets the player ask then).
constexpr int GRANDFURY_ENTRANCE_FIRST = 900;
constexpr int GRANDFURY_ENTRANCE_LAST = 30;
// The move to the event's area: the level it needs and its price per level.
constexpr int GRANDFURY_AREA_LEVEL = 75;
constexpr int32_t GRANDFURY_AREA_PRICE_PER_LEVEL = 2000;
// The event's area and its arena (map units): the field, and the arena's middle, where the entry
// puts the player.
constexpr int GRANDFURY_AREA_FIELD = 23;
constexpr int GRANDFURY_ARENA_X = -3628, GRANDFURY_ARENA_Z = -43161;
// The survival arena's field; the fee puts the player at its start.
constexpr int SURVIVAL_ARENA_FIELD = 30;
// Where a player found in the arena without its fee is sent: the town's start.
constexpr int EVENT_TOWN_FIELD = 3;

// The hour of the server's local time as a serial no other hour of any day shares (not counting
// up by one across a month's end): the move paid in this hour is for the fight at its end.
int64_t GetEventHour();
// The boss of the fight paid for in that hour: 1 for the second boss, 0 for the first; the two
// take turns hour by hour.
int GetGrandFurySelector(int64_t paidHour);
// 1 when the player paid the move for the fight at the end of that hour.
int HasPaidFightOf(const rsPLAYINFO* player, int64_t paidHour);

// The seconds from the local time to the next full hour (1..3600).
int GetGrandFuryCountdown(int minute, int second);
// The window's state for the countdown: the entrance while it is open, else the countdown.
int GetGrandFuryWindowState(int countdown);

// What a request came to.
enum eEVENT_RESULT {
    EVENT_DONE,
    EVENT_NO_KEEPER,    // no event keeper the player talks to within reach
    EVENT_WRONG_AMOUNT, // a fee that is not the one the player's level asks, or not in gold
    EVENT_NO_GOLD,      // more than the carried gold
    EVENT_LOW_LEVEL,    // below the level the move asks
    EVENT_PAID_ALREADY, // the fee, or the move for this fight, was paid already
    EVENT_NOT_PAID,     // the entry without the move paid for the coming fight
    EVENT_CLOSED,       // the entry while the arena's entrance is closed
    EVENT_NOT_CARRIED,  // the exchange without the event item in the player's lists
    EVENT_REFUSED,      // a request the server does not carry out
};

// The event fee, as the client sends it: level x 300 of the server's level, taken once per
// entry into the game, at the keeper; the player goes to the survival arena's field.
eEVENT_RESULT TakeEventFee(rsPLAYINFO* player, const sEVENT_FEE& fee);
// 1 when the player paid the event fee since he entered the game.
int HasPaidEventFee(const rsPLAYINFO* player);
// A request of the boss event's window.
eEVENT_RESULT TakeGrandFuryRequest(rsPLAYINFO* player, const sGRANDFURY_STATE& request);
// The window's exchange, at the keeper: every event item (GRANDFURY_EXCHANGE_ITEM) the player
// carries goes, as his client lets go of all of them, and he is given one item of the code his
// client made room for (GRANDFURY_REWARD_ROOM_ITEM), made, stamped and tracked here. Nothing moves
// when no definition has that code, or when the item lists (with item tracking on) show none of the
// event items on him.
eEVENT_RESULT ExchangeEventItems(rsPLAYINFO* player);
// 1 when the player paid the move for the coming fight (the one at the end of
// the current hour).
int HasPaidGrandFury(const rsPLAYINFO* player);
// A star request: answered with the player's star count. The server keeps no star points: a
// purchase is refused and the gold the client spent on it is given back; an exchange of vouchers
// is refused.
eEVENT_RESULT TakeStarRequest(rsPLAYINFO* player, const sTRADE_CONFIRM& request);

// 1 when the player stands in one of the survival arena's two boxes of its field.
int IsInSurvivalArena(const rsPLAYINFO* player);
// 1 when the player stands in the boss event's arena of its field.
int IsInGrandFuryArenaField(const rsPLAYINFO* player);
// While a boss fight runs, every player in its arena who did not pay for that fight (an
// administrator aside) goes back to the event area's start. Their count.
int SendUnpaidOutOfGrandFuryArena();
// The events' step, with the server's clock: each player who paid the move for the coming fight is
// told once that the arena's entrance is open; a player in the survival arena who did not pay its
// fee, or in the boss arena during a fight he did not pay for (an administrator aside), is sent
// out.
void StepServerEvents();
// Forgets every slot's payments (a new table of players).
void ForgetEventPayments();

// The intake's rows.
int TakeEventFeeMessage(rsPLAYINFO* player, const MessageReader& m);
int TakeGrandFuryMessage(rsPLAYINFO* player, const MessageReader& m);
int TakeStarMessage(rsPLAYINFO* player, const MessageReader& m);
