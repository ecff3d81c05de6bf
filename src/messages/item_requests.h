// Item requests to the servers: an item handed in for a server-side change, the periodic check of
// a carried item, a sale to a non-player shop, an item dropped or used, the text of the inventory's
// input and a help box's selection. Each gives 1 when its message was handed to the send path.
#pragma once

#include "protocol/item_throw_messages.h"
#include "protocol/shop_messages.h"
#include "protocol/combat_relays.h"
#include "protocol/item_use_messages.h"

#include <cstdint>

struct sITEMINFO;

// The item check goes out at most once in this many milliseconds of the game clock.
constexpr uint32_t ITEM_CHECK_INTERVAL = 10000;

// Set while a submitted item waits for the server's answer: no further item is submitted.
extern int32_t ItemSubmitPending;
// The game clock of the last item check, 0 at start.
extern uint32_t ItemCheckTime;

// MSG_ITEM_SUBMIT on the Data link: 0 without sending while a submit waits; 1 (and the wait
// starts) when sent.
int SendItemToServer(const sITEMINFO* info);
// MSG_ITEM_CHECK on the User link, at most once every ten seconds (the gate is taken also
// without the link); 1 when the gate let it through.
int SendItemToUserServer(const sITEMINFO* info);
// MSG_SHOP_SELL on the Data link: the count and the player's gold before the sale.
int SendShopSell(const sITEMINFO* info, int count);
// MSG_ITEM_DROP on the Data link; an item whose name field holds a second text goes as
// MSG_ITEM_DROP_MAIN to Main (Data when Main is absent), and nothing in a room field.
int SendItemDrop(const sITEMINFO* info);
// MSG_ITEM_USED on the Data link: the item's keys and its count word.
int SendItemUsed(const sITEMINFO* info);
// MSG_RUNNING_SKILL_TOGGLE on the area link: the skill code and its new switch state; 1.
int SendItemFlag(uint32_t skillCode, int state);
// MSG_ITEM_TEXT on the area link: at most ITEM_TEXT_MAX bytes of the text; 0 for a longer one.
int SendItemText(const char* text);
// MSG_TEXT_BOX on the Data link: the kind and the first length bytes of data (at most 12; 0 and
// nothing sent for a length outside 0..12). 1 otherwise.
int SendBoxSelection(int kind, int length, const void* data);
