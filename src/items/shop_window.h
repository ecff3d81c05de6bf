// The NPC shop: the lists a non-player character offers, the page laid out in the shop's grid,
// buying (paid when the server echoes the purchase), selling (paid when the server reports the
// amount), repairing, and the castle tax on every price paid to the shop. The window object is
// ShopWindow (items/item_windows.h); this header holds its state and operations.
#pragma once

#include "protocol/shop_messages.h"

#include <cstdint>

struct IDirect3DTexture9;
struct sITEM;
struct sITEMINFO;

constexpr int SHOP_PAGE_ITEMS = 30; // as SHOP_HALF_ITEMS: a page holds at most one list
// The grid: 22-pixel cells from (21, 86) relative to the window's left edge.
constexpr int SHOP_CELL = 22;
constexpr int SHOP_GRID_LEFT = 21;
constexpr int SHOP_GRID_TOP = 86;
constexpr int SHOP_GRID_RIGHT = 219;  // an item's left edge stays at most this minus its width
constexpr int SHOP_GRID_BOTTOM = 284; // an item's top stays at most this minus its height
constexpr int SHOP_BUTTONS = 9;
// The window stands at its nominal place when the window manager's slide for it is this far in.
constexpr int SHOP_SLIDE_FULL = 384;
constexpr int SHOP_ANIM_WRAP = 699;

// Button numbers (ShopHoverButton).
enum ShopButton {
    SHOP_BUTTON_NONE,
    SHOP_BUTTON_REPAIR_ALL,
    SHOP_BUTTON_REPAIR,
    SHOP_BUTTON_SELL,
    SHOP_BUTTON_BUY,
    SHOP_BUTTON_RIGHT,
    SHOP_BUTTON_LEFT,
    SHOP_BUTTON_EXIT,
    SHOP_BUTTON_TAB_ATTACK,
    SHOP_BUTTON_TAB_DEFENCE,
};
// The cursor modes (ShopCursorMode).
enum ShopCursor {
    SHOP_CURSOR_HOLDING = 0,
    SHOP_CURSOR_NORMAL = 1,
    SHOP_CURSOR_SELL = 2,
    SHOP_CURSOR_BUY = 3,
    SHOP_CURSOR_REPAIR = 4,
};
// The tabs (ShopTab): attack and defence lists, or the one list of a shop without tabs.
constexpr int SHOP_TAB_ATTACK = 1;
constexpr int SHOP_TAB_DEFENCE = 2;
constexpr int SHOP_TAB_SINGLE = 3;

// Button rectangles (x relative to the window's left edge; a point is inside when strictly
// between both pairs of bounds), in the order of the button numbers.
struct sSHOP_RECT {
    int32_t x1, x2, y1, y2;
};
extern const sSHOP_RECT ShopButtonRects[SHOP_BUTTONS];
// Where a hovered button's explanation (a picture 22 pixels high) stands: above the button, or
// below it where above would lie over the price or the money box, whose figures are drawn later
// and would run through its words. Both shops' windows place theirs so.
int ShopExplanationTop(const sSHOP_RECT& button);

extern int32_t ShopTab;
extern int32_t ShopPageStart;
extern int32_t ShopArrowState;
extern int32_t ShopOpenedByList;
extern int32_t ShopPairPending;
extern int32_t ShopHoverButton;
extern int32_t ShopHoverItem;    // 1-based index into the shown page, 0 none
extern int32_t ShopHoverPrice;   // the hovered item's price without tax
extern int32_t ShopHoverRect[4]; // its cells: x, y, columns, rows
extern int32_t ShopSelectedItem;
extern int32_t ShopPurchasePending;
extern int32_t ShopAnimCounter;
extern int32_t ShopCursorMode;
// The item the open quantity box works on: the shown shop item to buy (kinds 0 and 14) or the
// carried potion stack to sell part of (kind 1); null when no box was opened for the shop.
extern sITEM* ShopBoxTarget;

// The window's left edge: the window manager's slide for the shop minus SHOP_SLIDE_FULL.
int ShopLeft();

// Fills the shop from a received list (kind 1 attack, 2 defence, 3 single) of count attribute
// blocks and opens it; 0 and nothing changed while a help box is open.
int OpenShopFromList(const sITEMINFO* items, int count, int kind);
// Lays out the shown page from list 0 or 1 beginning at start.
int ShowShopPage(int start, int list);
// The first free grid place for the item among the shown page: 1 with its x and y set, or 0.
int PlaceShopItem(sITEM* item);
// Checks a purchase of count items and sends it: 1 sent.
int BuyShopItem(sITEM* item, int count);
// The server's echo of a purchase: 1 when the item went into the inventory; 0 when it was not
// paid, or went to the hand or the ground for want of room (paid all the same, as the server took it).
int OnShopBuyReply(sITEM* item, int count);
// Checks a sale of count of the item and sends it; the item leaves the inventory once the
// request went out. 1 sold.
int SellItemToShop(sITEM* item, int count);
// The server's answer to a sale: the amount is paid unless the item is still carried. 1.
int OnShopSellReply(uint32_t code, int32_t serial, int32_t checksum, int32_t amount);
// The quantity box's sale of part of a potion stack: a count below the stack's sells a copy of
// that count, else the whole stack goes. 1 sold.
int SellPotionStack(sITEM* stack, int count);
// 1 when a sale of the item must be confirmed first.
int NeedsSellConfirm(const sITEM* item);
// 1 when a sale that brings the money to value is refused by the character's gold cap.
int SaleExceedsGoldCap(int64_t value, int level, int classTier);
// The repair cost of an item (what CalcItemPrice gives as its third price).
int ShopRepairCost(const sITEM* item);
// The purchase (protocol/shop_messages.h) on the Data link.
int SendShopBuy(const sITEM* item, int count);
// The warehouse's pictures, which the shop loads with its own: its panel (tab -1) and the page
// tabs 0..4; null when not loaded or the tab is out of range.
IDirect3DTexture9* ShopWarehousePicture(int tab);
