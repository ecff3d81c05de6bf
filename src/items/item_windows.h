// The item windows of the older interface as the interface master and the window manager reach
// them: their window methods, their open flags and the few operations the master and the main
// bar call. (The inventory, trade and warehouse windows are declared in items/item_services.h.)
#pragma once

#include "protocol/item_processing_messages.h"
#include "items/item_record.h"

#include <cstdint>

struct IDirect3DTexture9;

// The item information window: the door through which the older interface's windows hand an
// item to the widget layer's information box, and the item data's start-up duties.
class ItemInfoWindow {
  public:
    // 0 hidden, 1 normal, 2 anchored to the bottom interface: cleared every step by the window's
    // own Main (first of the interface's windows) and set by the windows after it while the
    // pointer is over an item; the item box shows itself while it is not 0.
    static constexpr int32_t TOOLTIP_HIDDEN = 0, TOOLTIP_NORMAL = 1, TOOLTIP_BOTTOM = 2;
    static int32_t tooltipMode;
    // The attribute block of the item the tooltip shows, as the item information box filled it.
    static sITEMINFO tooltipInfo;
    // The three prices of a sale (mode 2), then the first set row, the set row count and whether the
    // set is worn.
    static int32_t priceValues[3];
    static int32_t setLines[3];
    // The last item handed to the window, and whether it holds one (null when cleared).
    static sITEM shownItem;
    static sITEM* shownItemPointer;
    // Set by the windows each step while they show the socket view.
    static int32_t socketViewShown;
    // The box's registered frame images (-1 none) and its bitmaps.
    static constexpr int FRAME_IMAGES = 10;
    static constexpr int BITMAPS = 9;
    static constexpr int STONE_PICTURES = 20;
    static int32_t frameImages[FRAME_IMAGES];
    static IDirect3DTexture9* bitmaps[BITMAPS];
    static IDirect3DTexture9* stonePictures[STONE_PICTURES];
    // Hands the item to the widget layer's item information box with the kind and value as they
    // are; 1.
    static int ShowItemTooltip(sITEM* item, int kind, int value);
    // Keeps a copy of the item as the shown one (null clears it).
    static int SetShownItem(const sITEM* item);
    static int CanShow(const sITEM* item);
    // The first definition row of the code, or null.
    static sITEM* FindItemDef(uint32_t code);
    // The class of the last job whose code shares a bit with the mask; 0 none.
    static int ClassOfMask(int32_t mask);
    // Completes the definition rows, counts the refusal lists, fills the timed-item list and loads
    // the images.
    static int Init();
    static int LoadImages();
    static int ReleaseImages();
    static int Main();
    static int Close();
    static int LButtonDown(int x, int y);
    static int RButtonDown(int x, int y);
};

// A list of items a use refuses: single codes, kind families (code & 0xFFFF0000) and special
// kinds, each ended by a zero; the counts are taken at interface start.
struct sITEM_REFUSAL_LIST {
    const uint32_t* codes;
    const uint32_t* families;
    const int32_t* kinds;
    int32_t codeCount, familyCount, kindCount;
};
extern sITEM_REFUSAL_LIST SaleRefusalList, ThrowRefusalList, TradeRefusalList;
// True when the list refuses the item (its code, family or special kind).
bool IsRefusedBy(const sITEM_REFUSAL_LIST& list, const sITEMINFO& info);
// The NPC shop's cursor mode (items/shop_window.h: 1 normal, 2 sell, 3 buy, 4 repair, 0 holding).
extern int32_t ShopCursorMode;

constexpr int SHOP_HALF_ITEMS = 30;
class ShopWindow {
  public:
    static int32_t isOpen;
    static int32_t secondState; // the shop's second state (selling to it) is shown
    // The NPC's two lists as received (list 0, then list 1, SHOP_HALF_ITEMS each), and the page
    // laid out in the shop's grid.
    static sITEM items[2 * SHOP_HALF_ITEMS];
    static sITEM shown[SHOP_HALF_ITEMS];
    static int Init();
    static int LoadImages();
    static int ReleaseImages();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    // The price plus the castle tax percent; 0 for a price of 0.
    static int PriceWithTax(int price);
    // 1 when the player's gold covers the price and its tax.
    static int CanAfford(int64_t price);
};

// The socket window (mode 14: stones open sockets) and the rune-stone window (mode 15: a rune set
// into an open socket, or a tool taking one out). Its seven slots: the main item (single[0]),
// five stone slots (items) and the tool (single[1]); they hold carried items while it is open.
constexpr int SOCKET_STONE_SLOTS = 5;
constexpr int SOCKET_WINDOW_ID = 14, RUNE_WINDOW_ID = 15;
class SocketWindow {
  public:
    static int32_t isOpen;
    static sITEM items[SOCKET_STONE_SLOTS];
    static sITEM single[2];
    static int32_t SocketMode; // the id of the window that opened it: 14 or 15
    // Stones the main item needs: 3 or 5, -1 none possible, 0 not set.
    static int32_t SocketStonesNeeded, SocketStonesPlaced;
    static int32_t SocketReady, SocketCloseHover;
    // Given by the server when it opens the window.
    static int32_t SocketFreeOfFee, RuneFreeOfFee;
    // Set when the request went out; while set the window takes no clicks.
    static int32_t SocketRequestSent;
    static int32_t SocketHoverShown;
    // The bag-has-no-room warning and the frames it has been shown.
    static int32_t SocketRoomWarning, SocketWarningTimer;
    static int Init();
    static int Draw();
    static int Main();
    static int LButtonDown(int x, int y);
    static int RButtonDown(int x, int y);
    // Sends the seven slots to the server (nothing when the fee cannot be paid); 1 sent.
    static int SendSocketRequest();
    // A successful answer: the fee paid, the sent items deleted, the window closed.
    static int OnServerResult();
    // The items given back and the window closed, as the close box does when the bag has room
    // (what does not fit goes to the ground); 0 and nothing done while a request awaits its answer.
    static int GiveBackAndClose();
};
// The colour (1001..1005) of a rune's code by its index, 0 for another index.
int GetSocketColour(uint32_t code);
// Whether the item may be the main item; sets SocketStonesNeeded in the socket window.
int CheckSocketItem(const sITEM* item, int runeMode);
// In the socket window whether the item is a socket stone; in the rune-stone window a rune.
int IsSocketStone(const sITEM* item, int runeMode);
// Places the held item into the window: 1 taken (it leaves the mouse), 0 refused.
int PutItemInSocketWindow(sITEM* item);
// The fee: 0 when free, -1 when the gold does not cover it.
int64_t GetSocketFee();
// Asks before a tool destroys a rune, else sends at once.
int StartSocketProcess();
// MSG_SOCKET_RESULT as the receive dispatcher hands it.
int RecvSocketResult(const uint8_t* message, int size);

// The rune compound window (id 17): two equal runes, an optional additive and special item, for
// a fee set by the rune. Its slots: the two runes (items), the additive (single[0]) and the special
// item (single[1]).
constexpr int COMPOUND_WINDOW_ID = 17;
class CompoundWindow {
  public:
    static int32_t isOpen;
    static sITEM items[2];
    static sITEM single[2];
    static int32_t CompoundStage; // runes placed, 0..2
    static int32_t CompoundPrice;
    static char CompoundPriceText[12];
    static int32_t CompoundRequestSent, CompoundReady, CompoundCloseHover;
    static int Init();
    static int LoadImages();
    static int Draw();
    static int Main();
    static int LButtonDown(int x, int y);
    static int RButtonDown(int x, int y);
    // Places the held item: 1 taken (it leaves the mouse).
    static int PutItem(sITEM* item);
    // Takes a rune back at the click: onto the mouse, or into the inventory (toInventory 1).
    static int TakeBack(int x, int y, int toInventory);
    static int CanPay();
    static int SendRequest();
    // A successful answer: the fee paid and the window cleared and closed.
    static int CompleteCompound();
    // Gives the items back and closes; after a failure only rune 1 comes back and the fee is paid.
    static int Close(int failed);
};
// The fee a code sets when it is accepted: a rune's fee, 0 for the additives and the special
// item, -1 for a code the window refuses.
int CompoundItemPrice(uint32_t code);
// MSG_COMPOUND_RESULT as the receive dispatcher hands it.
int RecvCompoundResult(const uint8_t* message, int size);

// The item-processing windows the window manager opens and closes by their flags.
// Their slots hold carried items while they are open: the character record saves them and the
// identity search looks into them.
// Each has a request routine that sends its processing request once (nothing while
// ItemRequestPending is set, which it sets); the burst waves recompute a window's slot sum after a
// slot bursts.
class CraftWindow {
  public:
    static int32_t isOpen;
    // Slot 0 the item, 1..13 the materials (the grid shows twelve), 14 the charm.
    static sITEM items[15];
    // The slots as they were when the request went out: what the result deletes from the bag.
    static sITEM backup[15];
    static int32_t alchemyForm;     // opened by the alchemy keeper
    static int32_t alchemyFee;      // the summed fees of the placed sheltoms
    static int32_t runeRecipeReady; // the placed runes form a complete rune recipe
    // The sum of the used slots' keys, recomputed after a slot bursts.
    static int32_t slotChecksum;
    // The window's own pending mark: its request still goes out after it closed.
    static int32_t ownPendingMark;
    static int SendRequest();
    static int ComputeSlotChecksum();
    // The verdict on the held item over the window (TradeFamily.cursorState and placeRect).
    static int FitHeldItem(sITEM* item);
    // The click with an item held: its refusals, then PlaceHeldItem. 1 when the item was placed.
    static int ClickHeldItem(sITEM* item);
    static int PlaceHeldItem(sITEM* item);
    // The shared pick-up over the craft slots (click 0 hovers, 1 takes onto the mouse): the item
    // stays while materials or the charm lie beside it, and nothing moves while a request is
    // pending. Gives the 1-based slot hit, 0 none.
    static int PickUp(int x, int y, int click);
    // Gives every item back to the bag (thrown where it does not fit), clears the request and the
    // fee and closes the window; 0 (nothing moves) while a request is pending.
    static int ReturnItems();
    static int RecalcAlchemyFee();
    static int CheckRuneRecipe();
    // The start and cancel buttons' checks; 1 when the processing started or the items went back.
    static int Start();
    static int Cancel();
    // The server's answer to a mixing or rune request (the 980-byte record).
    static int OnMixResult(const void* message, int size);
};
class AgingWindow {
  public:
    static int32_t isOpen;
    static int32_t freeAging; // the keeper ages without a fee
    // Slot 0 the item, stones in the first free of 1..15, charm A in 14 and charm B in 15.
    static sITEM items[16];
    static sITEM backup[16];
    static int32_t stonePlan[12]; // the sheltom kind asked at each grid cell, 0 none
    static int32_t placedStones;
    static int32_t agingReady;
    static int FitHeldItem(sITEM* item);
    static int ClickHeldItem(sITEM* item);
    static int PlaceHeldItem(sITEM* item, int kind);
    static int PickUp(int x, int y, int click);
    // Gives every item back; keepOpen leaves the window open.
    static int ReturnItems(int keepOpen);
    static int UpdatePlan(const sITEM* item);
    static int CheckMakeRecipe();
    static int SendRequest();
    static int Start();
    static int Cancel();
    static int OnResult(const void* message, int size);
};
class SmeltingWindow {
  public:
    static int32_t isOpen;
    static int32_t fee;
    // Slots 0..2 the ores, crystals or spinels, 3 unused, 4 the sheltom.
    static sITEM items[5];
    static sITEM backup[5];
    static int32_t slotChecksum;
    static int SendRequest();
    static int ComputeSlotChecksum();
    static int RecalcFee();
    // The sheltom kind that smelts this material; 0 for none.
    static int SheltomKindFor(uint32_t code);
    static int FitHeldItem(sITEM* item);
    static int ClickHeldItem(sITEM* item);
    static int PlaceHeldItem(sITEM* item);
    static int PickUp(int x, int y, int click);
    static int ReturnItems();
    static int Start();
    static int Cancel();
    static int OnResult(const void* message, int size);
};
// The sixth item-processing window: its request routine does nothing.
class ExtraItemWindow {
  public:
    static int32_t isOpen;
    static sITEM items[15];
    static int SendRequest();
};
// The seventh item-processing window: like the sixth it has no role of its own, but while it is
// open it blocks what any item window blocks.
class SecondExtraItemWindow {
  public:
    static int32_t isOpen;
};
// A row of the server's manufacture price list.
struct sMANUFACTURE_PRICE {
    int32_t code, weight, price;
    char name[32];
};
constexpr int MANUFACTURE_PRICE_ROWS = 211;
// The list as the server sent it, kept while the program runs; code 0 ends the filled rows.
extern sMANUFACTURE_PRICE ManufacturePriceList[MANUFACTURE_PRICE_ROWS];
struct sMANUFACTURE_PREDICTION {
    int32_t code, weight, fee;
    char name[32];
};
class ManufactureWindow {
  public:
    static int32_t isOpen;
    static int32_t fee;
    static int32_t expectedCode;
    // Slot 0 the recipe, 1..3 the materials.
    static sITEM items[4];
    static sITEM backup[4];
    static int32_t slotChecksum;
    // The last prediction, for the confirm box.
    static sMANUFACTURE_PREDICTION prediction;
    // The recipe list from the server's answer is held: no new request is needed.
    static int32_t recipesHeld;
    // The recipe list the server sent in parts, assembled (size bytes).
    static int SetList(const uint8_t* list, int size);
    static int FillPriceList(const uint8_t* list, int size);
    // The recipe number of a recipe's low word; -1 none.
    static int RecipeNumber(int lowWord);
    static sMANUFACTURE_PREDICTION Predict();
    static int SendRequest();
    static int ComputeSlotChecksum();
    static int FitHeldItem(sITEM* item);
    static int ClickHeldItem(sITEM* item);
    static int PlaceHeldItem(sITEM* item);
    static int PickUp(int x, int y, int click);
    static int ReturnItems();
    static int Start();
    static int Cancel();
    static int OnResult(const void* message, int size);
    // The answer for a bonus item.
    static int OnResult2(const void* message, int size);
    // The inventory's right click offers a carried item: a recipe to the free recipe slot, a
    // material of the set recipe's pattern to its cell (message row 78 with no recipe set). 1
    // taken (it left the bag).
    static int OfferItem(sITEM* item);
};
constexpr int MANUFACTURE_LIST_SIZE = MANUFACTURE_LIST_BYTES;
constexpr int MANUFACTURE_PART_STRIDE = MANUFACTURE_LIST_STRIDE;
class ItemResetWindow {
  public:
    static int32_t isOpen;
    static int32_t stonePlaced;
    // Slot 0 the item, 1 the reset stone.
    static sITEM items[2];
    static sITEM backup[2];
    static int32_t slotChecksum;
    static int SendRequest();
    static int ComputeSlotChecksum();
    static int FitHeldItem(sITEM* item);
    static int ClickHeldItem(sITEM* item);
    static int PlaceHeldItem(sITEM* item);
    static int PickUp(int x, int y, int click);
    static int ReturnItems();
    static int Start();
    static int Cancel();
    static int OnResult(const void* message, int size);
};
// The item windows' request-pending flag, and the vertical origin of their slot grids (pixels).
extern int32_t ItemRequestPending;
extern int32_t ItemWindowOriginY;
struct InterfaceParticle;
// Draws one interface particle as a textured quad at its place with its size, image and colour.
int DrawInterfaceParticle(const InterfaceParticle* particle);

// The player's own personal shop (window id 8): its open and selling flags, the title box, the
// registered items as laid out in its grid, and per bag slot of page 1 the asking price of a
// registered item (0 when the slot is not on sale; a registered item is not picked again).
class PersonalShopWindow {
  public:
    static int32_t isOpen;
    static int32_t prices[100];
    static sITEM items[30];
    // Forgets every registration and clears both open flags (the shop is given up).
    static int Clear();
};
// 1 while the own shop is open for buyers.
extern int32_t PersonalShopSelling;
// 1 while the box that asks for the own shop's title is open.
extern int32_t PersonalShopTitleBoxOpen;
// The item picked from the bag to be put on sale, which follows the mouse until a click drops it;
// picking is set while the button that picked it is still down.
struct sSHOP_REGISTER_ITEM {
    sITEM item;
    int32_t picking;
};
extern sSHOP_REGISTER_ITEM ShopRegisterItem;
struct sPERSONAL_SHOP_DATA;
// Another player's personal shop being viewed (window id 9): the items built from the received
// contents, the hovered one (1-based) with its asking price, the owner and a copy of the contents.
class PersonalShopViewWindow {
  public:
    static int32_t isOpen;
    static sITEM items[30];
    static int32_t hoveredItem;
    static int32_t hoveredPrice;
    static int32_t ownerId;
    static sPERSONAL_SHOP_DATA data;
    // Clears the whole viewed-shop record.
    static int Clear();
};

// The inventory's registered images drawn over held items of 44 x 22 and 22 x 44 (0: none).
extern int32_t InventoryOverlayImages[2];
// The three prices of an item: its worth by durability, what a shop pays, and the repair cost.
int CalcItemPrice(const sITEM* item, int32_t prices[3]);

// The item the inventory queued for use behind the eat motion, as the potion use reads and
// changes it: a copy of its code, count and gains, and where it came from.
struct sUSING_ITEM {
    int32_t inUse;
    uint32_t code;
    int32_t count;                                       // the stack's size
    int16_t lifeRange[2], manaRange[2], staminaRange[2]; // recovery minimum, maximum
    int32_t beltSlot;                                    // the potion-belt slot it was used from, -1 none
    int32_t onMouse;                                     // it is the item held on the mouse
    int32_t bagSlot;                                     // the 1-based page-1 slot it was used from, 0 none
};
// The inventory's remembered item to use; null when none is queued.
extern sUSING_ITEM* PlayerUsingItem;
// Queues the carried item (a belt or bag slot of page 1) for use when the eat motion can start:
// 1 queued (PlayerUsingItem points at its copy and the use-queued lock runs), 0 not now.
int QueueItemUse(sITEM* item);
// The effect of eating a food item (family 0x0801): the gains rolled from its ranges, the
// recovery message sent and the use-queued flag set; 1 (0 for the items without effect).
int EatFoodItem(sUSING_ITEM* item);
// Empties a potion-belt slot.
int ClearPotionBeltSlot(int slot);
// Frees the slot the used item came from (belt or bag) once its stack is used up.
int ClearUsedItemSource(const sUSING_ITEM* used);
// Sends the item worn in an equipment slot (1..16) to the server when it has that code: 1 sent.
int SendEquippedItem(int slot, uint32_t code);
