// The smelting, manufacture and item-reset windows on the server: a request is taken only from a
// player who talks to an NPC that offers the window, for items he carries, each named once, and
// for gold he has; the server's rules and rolls decide, the items taken and the one made change in
// one step, and the answer is the request record with the result and the item made.
#pragma once

#include "server/rules/processed_items.h"

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;
struct sSMELTING_REQUEST;
struct sMANUFACTURE_REQUEST;
struct sITEM_RESET_REQUEST;
struct sMANUFACTURE_LIST;

constexpr int SMELTING_MONEY_REASON = 590;
constexpr int MANUFACTURE_MONEY_REASON = 600;
constexpr uint32_t ITEM_RESET_STONE = 0x080B6900;

// The chance in percent that a smelting or a manufacture whose items and gold are right succeeds;
// a failure uses the items and the fee up like the client's window says.
struct sMAKING_RULE_SETTINGS {
    int32_t smeltingChance;
    int32_t manufactureChance;
};
extern sMAKING_RULE_SETTINGS MakingRuleSettings;
// The server's rolls of these rules (RandomRange by default): a number from lo to hi.
extern int (*MakingRoll)(int lo, int hi);

// What three equal materials smelt into: ore n a crystal n, crystal n a rune n of the first
// series, spinel n a rune n of the second; 0 for a code that does not smelt.
uint32_t SmeltingProductOf(uint32_t material);

// The server's price list of the manufacture: every code of the recipe book that has an item
// definition, with its weight, price and name.
void BuildManufactureList(sMANUFACTURE_LIST* list);

// The requests: the record answered to the player with the rules' result (refused ones with result
// 0 and nothing taken).
ePROCESS_RESULT TakeSmeltingRecord(rsPLAYINFO* player, sSMELTING_REQUEST* record);
ePROCESS_RESULT TakeManufactureRecord(rsPLAYINFO* player, sMANUFACTURE_REQUEST* record);
ePROCESS_RESULT TakeItemResetRecord(rsPLAYINFO* player, sITEM_RESET_REQUEST* record);

// The intake's rows.
int TakeSmeltingRequest(rsPLAYINFO* player, const MessageReader& message);
int TakeManufactureRequest(rsPLAYINFO* player, const MessageReader& message);
int TakeManufactureListAsk(rsPLAYINFO* player, const MessageReader& message);
int TakeItemResetRequest(rsPLAYINFO* player, const MessageReader& message);
