// The item windows of the older interface as the interface master and the window manager reach
// them: their window methods, their open flags and the few operations the master and the main
// bar call. (The inventory, trade and warehouse windows are declared in items/item_services.h.)
#pragma once

#include "items/item_record.h"

#include "items/item_record.h"

#include <cstdint>

class ItemInfoWindow {
  public:
    static int Init();
    static int Main();
    static int Close();
    static int LButtonDown(int x, int y);
    static int RButtonDown(int x, int y);
};

constexpr int SHOP_HALF_ITEMS = 30;
class ShopWindow {
  public:
    static int32_t isOpen;
    static int32_t secondState; // the shop's second state (selling to it) is shown
    // The NPC shop's item area: two halves of SHOP_HALF_ITEMS, the second-part flag, the list
    // kind last received and whether a list filled it.
    static sITEM items[2 * SHOP_HALF_ITEMS];
    static int32_t secondPart, listKind, filled;
    static int Reset();
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    // The price plus the castle tax percent.
    static int PriceWithTax(int price);
};

// The socket (and rune stone) window: mode 14 socket, 15 rune stone, with the opener's values.
class SocketWindow {
  public:
    static int32_t isOpen;
    static int32_t mode, value, param;
    static sITEM items[5];
    static sITEM single[2];
    static int Init();
    static int Draw();
    static int Main();
    static int LButtonDown(int x, int y);
    static int RButtonDown(int x, int y);
};

class CompoundWindow {
  public:
    static int32_t isOpen;
    static sITEM items[2];
    static sITEM single[2];
    static int Init();
    static int Draw();
    static int Main();
    static int LButtonDown(int x, int y);
    static int RButtonDown(int x, int y);
};

// The item-processing windows the window manager opens and closes by their flags.
// Their slots hold carried items while they are open: the character record saves them and the
// identity search looks into them.
class CraftWindow {
  public:
    static int32_t isOpen;
    static int32_t secondState; // the craft window's second state is open
    static sITEM items[15];
};
class AgingWindow {
  public:
    static int32_t isOpen;
    static sITEM items[15];
};
class SmeltingWindow {
  public:
    static int32_t isOpen;
    static sITEM items[5];
};
class ExtraItemWindow {
  public:
    static int32_t isOpen;
    static sITEM items[15];
};
class ManufactureWindow {
  public:
    static int32_t isOpen;
    static sITEM items[4];
    // The recipe list from the server's answer is held: no new request is needed.
    static int32_t recipesHeld;
};
class ItemResetWindow {
  public:
    static int32_t isOpen;
    static sITEM items[2];
};

// The player's own personal shop: two open flags (set up, selling) and its inline prompt.
class PersonalShopWindow {
  public:
    static int32_t isOpen;
    static int32_t isSelling;
    static int32_t promptShown;
    // Empties the item and price areas and clears both open flags.
    static int Clear();
};
// Another player's personal shop being viewed.
class PersonalShopViewWindow {
  public:
    static int32_t isOpen;
    // Clears the whole viewed-shop record.
    static int Clear();
};

// Drops the items of the warehouse's current page that are duplicates (after it opens).
int RemovePageDuplicates();

// PLACEHOLDER: the item the player's unit is using, as the potion use reads and changes it,
// until the item record exists.
struct sUSING_ITEM {
    int32_t inUse;
    uint32_t code;
    int32_t count;                                       // the stack's size
    int16_t lifeRange[2], manaRange[2], staminaRange[2]; // recovery minimum, maximum
    int32_t beltSlot;                                    // the potion-belt slot it was used from, -1 none
    int32_t onMouse;                                     // it is the item held on the mouse
};
// Set by the play logic while the player's unit uses an item; null when none.
extern sUSING_ITEM* PlayerUsingItem;
// Uses an item up through the inventory: 1 done, 0 failed.
int UseUpItem(sUSING_ITEM* item);
// Empties a potion-belt slot.
int ClearPotionBeltSlot(int slot);
// Sends the item worn in an equipment slot (1..16) to the server when it has that code: 1 sent.
int SendEquippedItem(int slot, uint32_t code);
