// What the message boxes read and change of the inventory, the shops, the trade and the
// warehouse: the held item and the viewed shop entry as the amount boxes see them, the offered and
// stored gold, and the inventory operations the box actions call.
#pragma once

#include <cstdint>

struct sITEM;

// The held item (on the mouse, or chosen in a shop) as the boxes read it.
struct sHELD_ITEM_VIEW {
    int32_t inUse;
    uint32_t code;
    int32_t count; // the stack's size
    int32_t price; // a shop's price of one
    int32_t weight;
    uint32_t classMask;  // 0x2000 a potion
    int32_t potionCount; // the potions one registered price covers
    int32_t equipped;    // its equipment mark
};
// The held item (HeldItem) as the boxes read it; with nothing held, the item the shop opened the
// quantity box for (ShopBoxTarget), priced at the shop's price.
sHELD_ITEM_VIEW HeldItemView();

// The entry of another player's personal shop being bought from.
struct sSHOP_ENTRY_VIEW {
    int32_t ownerId;
    int32_t entry;
    int32_t count;
    int32_t unitPrice;
    int32_t price;
};
// The entry being bought (items/personal_shop.cpp fills it when a purchase starts; the count box
// sets the count and the price of a potion).
extern sSHOP_ENTRY_VIEW ViewedShopEntry;

// 1 when the player's gold plus the amount stays within the carried-gold cap; else message row
// 13 and 0.
int CheckGoldLimit(int amount);
// The carried-gold cap of a character: 200,000 up to level 10, then by class tier; -1 (nothing
// may be carried) for a tier the rule does not know.
int64_t GoldCapFor(int level, int classTier);

// The item dropped over the NPC shop's sale area whose sale asks first: off the mouse while the
// sale question waits for its answer.
extern sITEM SaleAwaitingAnswer;
// The sale question's yes: the waiting item is sold (SellItemToShop, count 1); one the sale did
// not take goes back as a no puts it. 1.
int SellItemAwaitingAnswer();
// The sale question's no: the waiting item goes back into the inventory (AddItem, mode 0), or
// onto the empty mouse when the bag has no room for it. 1 when nothing waits any more.
int ReturnItemAwaitingSale();
// Each step: a waiting item whose question is no longer open goes back as a no puts it.
void SettleItemAwaitingSale();
// The number of carried gift vouchers (0x08040100) on both pages, and freeing them all.
int SumGiftVouchers();
int ClearGiftVouchers();
// The belt stack the held potions came from while the amount box asks how many of them to throw
// (the stack went back onto the belt); null when none is remembered.
sITEM* RememberedBeltStack();
// Throws amount potions of the remembered belt stack (all of it frees the belt position); 1 when
// the throw went, 0 when it was refused or nothing is remembered.
int ThrowFromBeltStack(int amount);
// Forgets the remembered belt stack once the amount box has been answered.
void ForgetBeltStack();
// After a throw from the mouse: an emptied held record is cleared; what the throw left stays on
// the mouse. 1.
int ReleaseHeldItem();
// The price box's OK: registers the register record at that price (items/personal_shop.cpp); the
// cancel confirmation's yes: forgets the registration it asked about. 1 done.
int RegisterPersonalShopItem(int price);
int CancelPersonalShopItem();
// The yes of an event's exchange question (confirm kinds 17, 20..75, and 9 for the wing): the
// exchange check, then the prepared request goes out; 1 sent.
int RunEventExchange(int confirmKind);
// The confirm text of the wing step the wing check chose; null when it chose none.
const char* ChosenWingName();
// The union core's confirm box: the player's name goes into the core's name field after its own
// name, a ring marks the core's place and the core is sent; 1 sent.
int SignUnionCore();
// The rune-loss confirmation's yes: the socket window's request (SocketWindow::SendSocketRequest).
int SendSocketRequest();
// The crafting confirmation: the slot sparkles and the wait before the slots burst; 0 (nothing)
// while a sequence shows its sparkles. (Defined with the crafting effects.)
int StartCraftingEffect();
// The windows' own start of a process: the sparkles of the open window's slots (craft and aging,
// item reset, smelting each have their layout) and the wait; 0 while a sequence shows its
// sparkles. (Defined with the crafting effects.)
int StartProcessSparkles();
