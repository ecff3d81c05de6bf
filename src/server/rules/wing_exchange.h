// The wing exchange on the server: a player who carries a step's items and its price hands them in
// for the next wing. The step's row (items/wing_steps.h) is the rule: the items must be his, as the
// server tracks them, the price is the row's, and the wing is made here and tracked as his.
#pragma once

#include "server/rules/processed_items.h"

#include <cstdint>

struct rsPLAYINFO;
struct sITEM_PROCESS_RECORD;

// What the server's books note for the price.
constexpr int WING_EXCHANGE_MONEY_REASON = 610;

// The request the client's wing check filled (kind 0, its step at +948), answered to him under its
// own code: done, with the wing made, the items taken and the price paid; or refused as a failure
// that names no item, with nothing taken on either side.
ePROCESS_RESULT TakeWingExchangeRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record);
