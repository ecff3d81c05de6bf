// The held item released where no window takes it: sold to the open NPC shop over its sale area,
// or thrown to the ground above the interface panels, unless it is of a kind never let go of.
#include "base/input_state.h"
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/inventory_window.h"
#include "items/item_services.h"
#include "items/item_use.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "sound/game_sound.h"
#include "world/warp_links.h"

#include <cstdint>

namespace {

constexpr int RELEASE_SOUND_VOLUME = 400;
constexpr int RELEASE_CONFIRM_SALE = 13;
constexpr uint32_t RELEASE_GIFT_VOUCHER = 0x08040100;
// The held item must lie above the interface panels: the inventory's when it is open, else the
// main bar's.
constexpr int BOTTOM_WITH_INVENTORY = 419, BOTTOM_WITHOUT = 539;
// The shop's sale area, from the window's left edge and top.
constexpr int SALE_LEFT = 19, SALE_RIGHT = 237, SALE_TOP = 134, SALE_BOTTOM = 354;
constexpr int SALE_SHOP_TOP = 0;
constexpr int AMOUNT_THROW_POTIONS = 2;

bool ReleaseBlockedByWindow() {
    return TradeWindow::isOpen || WarehouseWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen ||
           SmeltingWindow::isOpen || ManufactureWindow::isOpen || ItemResetWindow::isOpen ||
           SocketWindow::isOpen || CompoundWindow::isOpen || ExtraItemWindow::isOpen ||
           SecondExtraItemWindow::isOpen;
}

bool InCodeRange(uint32_t code, uint32_t first, uint32_t last) {
    return code >= first && code <= last;
}

// The treasure boxes and two event items are meant to be dropped: none of the refusals below, nor
// the inventory's own never-thrown rules, keep them in hand.
bool MeantForTheGround(uint32_t code) {
    return InCodeRange(code, 0x080E0100, 0x080E0500) || code == 0x080F1300 || code == 0x080F1400;
}

// Items that are never thrown while no shop is open: made or socketed items, the event families,
// the special weapons and armour of the item numbers 0x2F..0x3E and a few single codes.
bool KeptOffTheGround(const sITEMINFO& info) {
    const uint32_t code = info.code;
    if (info.originMark == 1 || info.originMark == 2 || info.specialKind == 3 || code == 0x07013200)
        return true;
    switch (ItemCodeFamily(code) >> 16) {
    case 0x0803:
    case 0x080B:
    case 0x080C:
    case 0x0810:
    case 0x0811:
    case 0x0901:
    case 0x0902:
        return true;
    default:
        break;
    }
    static constexpr uint32_t Codes[] = {
        0x02012F00, 0x02052F00, 0x02013000, 0x02053000, 0x03022F00, 0x03023000, 0x02022F00, 0x02023000,
        0x03053100, 0x03013400, 0x03013500, 0x02023100, 0x03023100, 0x02023200, 0x03023200, 0x080B6400,
        0x02014600, 0x02054600, 0x02014700, 0x02054700, 0x08040700, 0x08040800,
    };
    for (uint32_t kept : Codes)
        if (code == kept) return true;
    if (InCodeRange(code, 0x02013100, 0x02013E00) || InCodeRange(code, 0x02053100, 0x02053E00)) return true;
    return false;
}

bool OverSaleArea(int x, int y) {
    const int left = ShopLeft();
    return x >= left + SALE_LEFT && x <= left + SALE_RIGHT && y > SALE_SHOP_TOP + SALE_TOP &&
           y < SALE_SHOP_TOP + SALE_BOTTOM;
}

int SellHeld(sITEM* held) {
    if (!OverSaleArea(FrameMouseX, FrameMouseY)) return 1;
    if (IsRefusedBy(SaleRefusalList, held->info) || IsPotionItemCode(held->info.code)) return 1;
    if (NeedsSellConfirm(held)) {
        // The item leaves the mouse and waits for the answer: yes sells it, no puts it back into
        // the bag.
        SaleAwaitingAnswer = *held;
        *held = sITEM{};
        MessageBoxWindow::OpenConfirmBox(RELEASE_CONFIRM_SALE, SaleAwaitingAnswer.info.name);
        return 1;
    }
    SellItemToShop(held, 1);
    return 1;
}

// A potion stack taken from the belt goes back there while the amount box asks how many of it to
// throw; 0 when it is to go whole instead (no belt source, or the throw-whole flag).
bool AskHowManyToThrow(sITEM* held) {
    sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    const int source = s.heldBeltSource;
    // Mend: into a belt position filled meanwhile (a belt key took a stack from the bag) the stack
    // put back took the position's mark from the stack lying there, which stayed on the belt
    // unmarked, out of the potion keys' reach; the held stack then goes whole.
    if (s.throwWhole || !source || WornItem(source)) {
        s.throwWhole = 0;
        s.heldBeltSource = 0;
        return false;
    }
    sITEM back = *held;
    back.equipPos = source;
    back.x = back.targetX = held->originX;
    back.y = back.targetY = held->originY;
    if (!PlaceItem(&back, 1)) {
        s.heldBeltSource = 0;
        return false;
    }
    MessageBoxWindow::OpenAmountBox(AMOUNT_THROW_POTIONS);
    *held = sITEM{};
    SplitBeltOverflow();
    InventoryWindow::RecalcWeight();
    return true;
}

} // namespace

sITEM SaleAwaitingAnswer = {};

int SellItemAwaitingAnswer() {
    if (!SaleAwaitingAnswer.inUse) return 1;
    SellItemToShop(&SaleAwaitingAnswer, 1);
    // Mend: a sale refused here (over the gold cap, a failed checksum, no Data link) left the
    // item in no record at all while the server still counts it as the player's.
    return ReturnItemAwaitingSale();
}

int ReturnItemAwaitingSale() {
    sITEM& waiting = SaleAwaitingAnswer;
    if (!waiting.inUse) return 1;
    if (InventoryWindow::AddItem(&waiting, 0)) {
        waiting = sITEM{};
        return 1;
    }
    // No room for it now: it goes back onto the mouse, where it came from.
    if (HeldItem.inUse) return 0;
    HeldItem = waiting;
    waiting = sITEM{};
    return 1;
}

void SettleItemAwaitingSale() {
    // Mend: the sale question closed without its yes or no (another box opened over it) would
    // leave the waiting item nowhere; it goes back as a no puts it.
    if (SaleAwaitingAnswer.inUse && !ConfirmBoxes[RELEASE_CONFIRM_SALE].open) ReturnItemAwaitingSale();
}

sITEM* RememberedBeltStack() {
    // The source counts only while its box asks: a box closed unanswered (cancel, Escape, no
    // amount) leaves the stack on the belt, and nothing held.
    const int source = InventoryWindowState.heldBeltSource;
    return source && AmountBoxes[AMOUNT_THROW_POTIONS].open ? WornItem(source) : nullptr;
}

int ThrowFromBeltStack(int amount) {
    sITEM* belt = RememberedBeltStack();
    if (!belt || amount < 1) return 0;
    sITEM part = *belt;
    part.info.count = amount < belt->info.count ? amount : belt->info.count;
    if (ThrowMouseItem(&part) != ITEM_THROW_QUEUED) return 0;
    if (amount < belt->info.count)
        belt->info.count -= amount;
    else
        FreeCarriedItem(belt);
    return 1;
}

void ForgetBeltStack() {
    InventoryWindowState.heldBeltSource = 0;
}

int ReleaseHeldOutside(sITEM* held) {
    if (!held) return 0;
    if (ReleaseBlockedByWindow() || HelpBoxWindow::FirstOpenType() == HELP_BOX_PREMIUM) return 1;
    if (!held->inUse) return 0;
    if (IsRefusedBy(ThrowRefusalList, held->info) || held->info.code == RELEASE_GIFT_VOUCHER) return 1;
    if (ShopWindow::isOpen) return SellHeld(held);
    if (!MeantForTheGround(held->info.code) && (KeptOffTheGround(held->info) || IsNeverThrown(held)))
        return 1;
    const int bottom = held->y + held->pixelHeight;
    if (bottom > (InventoryWindow::isOpen ? BOTTOM_WITH_INVENTORY : BOTTOM_WITHOUT)) return 1;
    if (IsPotionItemCode(held->info.code) && held->info.count > 1 && AskHowManyToThrow(held)) return 1;
    const int sound = held->soundKind;
    if (ThrowMouseItem(held) != ITEM_THROW_QUEUED) return 1;
    PlayInterfaceSound(sound, RELEASE_SOUND_VOLUME);
    *held = sITEM{};
    InventoryWindow::RecalcWeight();
    return 1;
}

int ReleaseHeldItem() {
    // A thrown record is emptied; what the throw left (the rest of a stack, or an item whose throw
    // was refused) stays on the mouse, for the player to put down.
    if (!HeldItem.inUse) HeldItem = sITEM{};
    return 1;
}
