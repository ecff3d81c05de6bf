// Item and interface flow helpers: server results turned into items in the bag, the shop list,
// whether a world click belongs to the interface, the party and quest tab toggles, the trainer
// interaction and the event help page.
#pragma once

#include "items/inventory_helpers.h"
#include "items/item_record.h"
#include "protocol/shop_messages.h"

#include <cstdint>

// A full item from an attribute block: 1, or 0 when the code has no definition.
int MakeItemSlot(const sITEMINFO* item, sITEM* out);
int MarkRestrictedItem(sITEMINFO* item);
// An item given by the server: 1 placed (or nothing to do), 0 dropped or no room.
int PutReceivedItem(sITEMINFO* item);
// An item bought or taken out by the player: 1, or 0 when it was too heavy.
int PutItemOnCursor(sITEMINFO* item);
int UpdateItemAttributes(sITEMINFO* item);
// The shop's item list message: 8 list kind (1..3), 12 count, from 32 the packed attribute
// blocks; fills and opens the NPC shop (OpenShopFromList).
int OnShopItemList(int code, const void* message, int length);
int OnMixResult(sITEMINFO* items, int count);
struct sITEM_PROCESS_RECORD;
// The server's answer to an item-processing request: the processed item (kept on success) and
// the named materials leave the bag; a success pays the price and puts the made item in.
int OnItemProcessResult(const sITEM_PROCESS_RECORD* result);
// Sends the prepared crafting request; 1.
int RequestCraft();
int SetTradeRequest(int partnerId, const char* name);
struct sTRADE_REQUEST {
    int32_t pending;
    int32_t partnerId;
    char name[32];
};
extern sTRADE_REQUEST TradeRequest;
int SaveAfterPotionDrop(int code, int count);
// 1 when a click at (x, y) belongs to the interface (or started a quest dialog).
int CheckInterfaceClick(int x, int y);
// Set by the window procedure while a press belongs to the interface.
extern uint8_t WindowClickTaken;
int TogglePartyTab();
int ToggleQuestTab();
int OpenTrainerMenu(int offer);
int CloseTrainerMenu();
// The next trainer talk is allowed from this game time on.
extern uint32_t TrainerTalkAllowedAt;
int OpenEventHelp();
// The event items (0x0802xxxx) leave the bag and the server is told.
int RemoveEventItems();
// Items bought as a packed list: the stored price is paid and each item taken into the bag (or
// thrown to the ground when there is no room).
int ReceivePackedItems(sITEMINFO* items, int count);
// The price ReceivePackedItems pays, stored when the purchase was asked for.
extern int32_t PackedItemsPrice;
