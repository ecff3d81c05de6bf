// The craftsman's mixing and aging windows on the server: a request is taken only from a player
// who talks to an NPC that offers the window, for items he carries in blocks the server signed and
// for gold he has; the server's own rolls decide, and the items it takes and the one it gives
// change in one step before the answer goes out.
#pragma once

#include "items/aging_rules.h" // AgingFeeOf
#include "server/rules/processed_items.h"

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;
struct sITEM_PROCESS_RECORD;

constexpr int MIX_MONEY_REASON = 570;
constexpr int AGING_MONEY_REASON = 580;

// The requests: the record the client sent, answered to him with the rules' result (refused ones
// with result 0 and nothing taken).
ePROCESS_RESULT TakeMixRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record);
ePROCESS_RESULT TakeAgingRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record);

// The intake's rows of the two requests.
int TakeMixRequest(rsPLAYINFO* player, const MessageReader& message);
int TakeAgingRequest(rsPLAYINFO* player, const MessageReader& message);
// The alchemy's message, which the event and wing exchanges share: a wing exchange is taken by its
// step's row (wing_exchange.h); the alchemy and an event's exchange are refused as a failure that
// names no item: nothing is taken on either side.
int TakeCraftRequest(rsPLAYINFO* player, const MessageReader& message);
