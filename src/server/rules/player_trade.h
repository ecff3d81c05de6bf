// A trade between two players on the server: each client's steps go to its partner only while
// the two stand together in one field, in no other trade; the server keeps each side's offer as it
// stands, and when both are ready and both keys came it checks on its own copies that each side
// still holds what he offers (each potion code's slots together against his count) and that each
// can take what he gets, then moves the items and the gold in one step and writes both records
// (server/rules/trade_moves.h), before either client hears of it. Anything else ends the trade for
// both.
#pragma once

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;

// The trade's gold in the money statistics.
constexpr int TRADE_MONEY_REASON = 660;
// The partners stand within this many map units of each other (squared).
constexpr int64_t TRADE_REACH2 = 256 * 256;

// How a settled trade came out (the last one, for the intake's answers and tests).
enum eTRADE_RESULT {
    TRADE_OPEN,          // nothing settled yet
    TRADE_DONE,          // items and gold moved
    TRADE_NOT_HELD,      // a side no longer holds an item, or offers gold beyond what he holds
    TRADE_NO_ROOM,       // a side's item list or record has no room, or he cannot carry the weight
    TRADE_TOO_RICH,      // the gold received would pass what gold can be
    TRADE_MISMATCH,      // a side's keys or ready do not name the offer the other agreed to
    TRADE_CANCELLED,     // a side cancelled, left, died or moved away
    TRADE_OFFERED_TWICE, // one item is offered in two slots
    TRADE_NOT_WRITTEN    // the two records could not be written (or a side has none here): nothing moved
};

// The intake's rows: the request's steps, the offer list, the ready and the keys. 0 for a message
// that is malformed (a list for the open trade that does not unpack), else 1.
int TakeTradeRequest(rsPLAYINFO* player, const MessageReader& m);
int TakeTradeItems(rsPLAYINFO* player, const MessageReader& m);
int TakeTradeFinish(rsPLAYINFO* player, const MessageReader& m);
int TakeTradeKeys(rsPLAYINFO* player, const MessageReader& m);

// The player leaves the game, dies, warps or opens his warehouse: his trade ends for both, each
// client told as by a cancel.
void EndTradeOf(rsPLAYINFO* player);
// The serial of the player's open trade partner, 0 for none.
int32_t TradePartnerOf(const rsPLAYINFO* player);
// How the last trade that ended came out.
eTRADE_RESULT LastTradeResult();
