// The records of a personal shop as they travel between the players: the shop's contents (one
// record per offered item, with its asking price and place in the grid) and a purchase.
#pragma once

#include "gamedata/item_info.h"
#include "protocol/personal_shop_messages.h" // the purchase and its steps

#include <cstddef>
#include <cstdint>

constexpr int PERSONAL_SHOP_RECORDS = 30;

// One offered item: empty when its code is 0 (a viewer takes a record as present when its price
// is not 0). For a potion the count is the number offered and the price is per unit.
struct sPERSONAL_SHOP_RECORD {
    sITEMINFO info;
    int32_t price;
    int16_t x, y;
    uint8_t reserved[12];
};
static_assert(sizeof(sPERSONAL_SHOP_RECORD) == 552);

// The shop's contents: the owner's unit id and the records.
struct sPERSONAL_SHOP_DATA {
    int32_t ownerId;
    uint8_t reserved[24];
    sPERSONAL_SHOP_RECORD records[PERSONAL_SHOP_RECORDS];
};
static_assert(sizeof(sPERSONAL_SHOP_DATA) == 16588);
static_assert(offsetof(sPERSONAL_SHOP_DATA, records) == 28);

struct sITEM;

constexpr int PERSONAL_SHOP_TITLE = 128;
// How many frames a left-click purchase waits before the next one may start.
constexpr int PERSONAL_SHOP_CLICK_FRAMES = 70;

// The own shop's state besides its window (PersonalShopWindow in items/item_windows.h): the
// purchase throttle and its frame counter, the hovered buttons, the typed and the sent title.
extern int32_t PersonalShopClickThrottle;
extern int32_t PersonalShopClickTimer;
extern int32_t PersonalShopHoverButton;
extern int32_t PersonalShopViewButton;
extern char PersonalShopTitle[PERSONAL_SHOP_TITLE];
extern char PersonalShopTitleSent[PERSONAL_SHOP_TITLE];
// The own shop's contents as last built (sent to viewers through the prepared message).
extern sPERSONAL_SHOP_DATA PersonalShopData;
// The purchase being asked for from the viewed shop.
extern sPERSONAL_SHOP_PURCHASE PersonalShopPurchase;
// The registered item (1-based) whose cancelling the confirm box asks about; 0 none.
extern int32_t PersonalShopCancelItem;

// Copies carried bag item `slot` (1-based) into the register record, keeping its identity,
// count and slot; the pick is in progress. 1, or 0 (the record cleared) while the shop sells.
int MakeShopRegisterRecord(const sITEM* carried, int slot);
// Places the item (a register record with its asking price at info.reserved204 and its 1-based
// bag slot at info.reserved68) into the own window's first free grid place and first free record
// and marks its bag slot registered: 1, or 0 when nothing is free.
int RegisterShopItem(const sITEM* item);
// A drop of the register record on the own window (x, y its place on the screen): 1 when the price
// box was opened; 0 when the drop fails (off the grid, no free place: the record is cleared; a
// code that cannot be sold here: message 59 and the record stays at the mouse).
int ValidateOwnShopDrop(sITEM* item);
// The price box for the register record when the own grid has room for it and a personal shop
// may sell it (else message 0, the record cleared, or message 59). 1 when the box opened.
int OpenShopPriceBox(sITEM* item);
// 1 when a personal shop may offer the code.
int PersonalShopCanSell(uint32_t code);
// A click on registered item `index` (1-based) while not selling: asks whether to cancel it.
int AskCancelShopItem(int index);
// Builds the own contents from the registered items still carried and opens the shop with the
// sent title: the send result (0 when the contents do not fit).
int BuildPersonalShopData();
// While selling with no registered item left: the shop is given up and stops selling; its window,
// when shown, stays open for registering anew. 1 when it stopped.
int ClosePersonalShopIfEmpty();
// Starts buying viewed item `index` (0-based): the count box for a potion, the confirm box for
// another item, or the message that forbids it. 1 when a box opened.
int BuyFromPersonalShop(int index);
// Sends the prepared purchase to the viewed shop's owner (the count and price of ViewedShopEntry
// for a potion). The send result.
int SendViewedShopPurchase();
// A received purchase: a request (step 1) on the owner's side, an answer (steps 2..7) on the
// buyer's, the latter only from the owner of the viewed shop. 1 when it was acted on.
int OnPersonalShopPurchase(int otherId, const sPERSONAL_SHOP_PURCHASE* purchase);
// Fills the viewed window from received contents of owner `ownerId` and opens it. 1.
int ReceivePersonalShop(int ownerId, const sPERSONAL_SHOP_DATA* data);
// Puts a bought item into the bag: 1 taken.
int AddPersonalShopItem(const sITEMINFO* info);
// 1-based index of the viewed or own record of that item, 0 none.
int FindViewedShopRecord(uint32_t code, int serial, int checksum);
int FindOwnShopRecord(const sITEM* item);
// 1-based page-1 slot that still holds the registered item, 0 none.
int FindShopItemInInventory(const sITEM* item);
// The asking prices of the registered items (count x price for potions); 0 while the own window
// is closed.
int64_t PersonalShopTotal();
// How much more money the character could hold after receiving `total`.
int64_t GoldCapRemaining(int64_t total);
// The registered item under the mouse (1-based), 0 none.
extern int32_t PersonalShopHoveredOwnItem;
// The title box's OK and Cancel: 1 while the mouse is on that button.
extern int32_t PersonalShopTitleOkHover;
extern int32_t PersonalShopTitleCancelHover;
// The title box's buttons (open bounds, screen coordinates), 32 x 16 pictures at their corners.
constexpr int PSHOP_TITLE_BUTTON_TOP = 327, PSHOP_TITLE_BUTTON_BOTTOM = 343, PSHOP_TITLE_OK_LEFT = 335,
              PSHOP_TITLE_OK_RIGHT = 367, PSHOP_TITLE_CANCEL_LEFT = 415, PSHOP_TITLE_CANCEL_RIGHT = 447;
// The title box's button under (x, y): 1 OK, 2 Cancel, 0 none.
int PersonalShopTitleButtonAt(int x, int y);
// The windows' per-frame part: the purchase throttle, the empty shop's close, the typed title,
// the hovered buttons and items with their information box.
int PersonalShopMain();
// The clicks of both windows, the title box and the own shop's button, before the NPC shop's:
// 1 when one of them took the click.
int PersonalShopLButtonDown(int x, int y);
int PersonalShopRButtonDown(int x, int y);
// The windows' pictures and text (items/personal_shop_draw.cpp); 1.
int PersonalShopLoadImages();
int PersonalShopReleaseImages();
int PersonalShopDraw();
int PersonalShopDrawText();
