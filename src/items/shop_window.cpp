// The NPC shop's lists, page layout, purchases, sales, repairs and input. Money moves only when
// the server answers: a purchase is paid when its echo comes back, a sale when the server names
// the amount.
#include "items/held_item_search.h"
#include "items/shop_window.h"
#include "items/personal_shop.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "base/logger.h"
#include "clan/castle_tax.h"
#include "gamedata/unit_info.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/connection_table.h"
#include "messages/game_save.h"
#include "messages/item_requests.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "sound/game_sound.h"
#include "world/item_serial.h"
#include "world/warp_links.h"
#include "world/world_services.h"

#include <climits>
#include <cstring>

int32_t ShopWindow::isOpen = 0;
int32_t ShopWindow::secondState = 0;
sITEM ShopWindow::items[2 * SHOP_HALF_ITEMS] = {};
sITEM ShopWindow::shown[SHOP_PAGE_ITEMS] = {};

int32_t ShopTab = SHOP_TAB_ATTACK;
int32_t ShopPageStart = 0;
int32_t ShopArrowState = 0;
int32_t ShopOpenedByList = 0;
int32_t ShopPairPending = 0;
int32_t ShopHoverButton = 0;
int32_t ShopHoverItem = 0;
int32_t ShopHoverPrice = 0;
int32_t ShopHoverRect[4] = {};
int32_t ShopSelectedItem = 0;
int32_t ShopPurchasePending = 0;
int32_t ShopAnimCounter = 0;
int32_t ShopCursorMode = 1;
sITEM* ShopBoxTarget = nullptr;

const sSHOP_RECT ShopButtonRects[SHOP_BUTTONS] = {
    {269, 297, 228, 256}, // repair all
    {238, 266, 228, 256}, // repair
    {238, 266, 259, 287}, // sell
    {269, 297, 259, 287}, // buy
    {279, 299, 132, 152}, // right arrow
    {257, 277, 132, 152}, // left arrow
    {304, 324, 264, 284}, // exit
    {231, 273, 86, 132},  // attack tab
    {281, 323, 86, 132},  // defence tab
};

namespace {

constexpr int MESSAGE_NO_ROOM = 0, MESSAGE_TOO_HEAVY = 1, MESSAGE_NO_GOLD = 3, MESSAGE_GOLD_CAP = 13;
constexpr int AMOUNT_BUY_POTION = 0, AMOUNT_BUY_ITEM = 14;
constexpr int SOUND_REPAIR = 22;
constexpr int SOUND_VOLUME = 400;
constexpr int WINDOW_SHOP = 2;
constexpr int32_t SLOT_MASK_POTION = 0x2000;

bool IsShopPotion(const sITEM& item) {
    return (item.slotMask & SLOT_MASK_POTION) != 0;
}

sITEM* ShopList(int list) {
    return ShopWindow::items + (list == 1 ? SHOP_HALF_ITEMS : 0);
}

// The list the current tab shows: the defence list on tab 2, else the attack (or single) list.
int CurrentList() {
    return ShopTab == SHOP_TAB_DEFENCE ? 1 : 0;
}

void ClearShop() {
    std::memset(static_cast<void*>(ShopWindow::items), 0, sizeof ShopWindow::items);
    std::memset(static_cast<void*>(ShopWindow::shown), 0, sizeof ShopWindow::shown);
}

int64_t Money() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

bool InRect(const sSHOP_RECT& r, int x, int y) {
    return x > r.x1 && x < r.x2 && y > r.y1 && y < r.y2;
}

bool OnPages(const sITEM* item) {
    for (const sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        if (item >= page && item < page + INVENTORY_PAGE_SLOTS) return true;
    return false;
}

void OpenBuyBox(int index) {
    sITEM& item = ShopWindow::shown[index];
    ShopBoxTarget = &item;
    ShopSelectedItem = index + 1;
    MessageBoxWindow::OpenAmountBox(IsShopPotion(item) ? AMOUNT_BUY_POTION : AMOUNT_BUY_ITEM);
}

} // namespace

int ShopExplanationTop(const sSHOP_RECT& button) {
    // The price box from y 168 and the money box from y 198, each 24 high, right of the grid.
    constexpr int RISE = 27, DROP = 3, HEIGHT = 22, BOXES_TOP = 168, BOXES_BOTTOM = 198 + 24;
    const int above = button.y1 - RISE;
    if (above + HEIGHT <= BOXES_TOP || above >= BOXES_BOTTOM) return above;
    return button.y2 + DROP;
}

int ShopLeft() {
    return WindowSlideOffsets[WINDOW_SHOP].offset - SHOP_SLIDE_FULL;
}

int ShopWindow::PriceWithTax(int price) {
    if (price == 0) return 0;
    const int64_t taxed = CastleTax::TaxedPrice(price);
    if (taxed > INT_MAX) return INT_MAX;
    if (taxed < INT_MIN) return INT_MIN;
    return static_cast<int>(taxed);
}

int ShopWindow::CanAfford(int64_t price) {
    return CastleTax::CanAfford(Money(), price);
}

int OpenShopFromList(const sITEMINFO* items, int count, int kind) {
    if (HelpBoxWindow::IsOpen()) return 0;
    ShopTab = kind == 2 ? SHOP_TAB_ATTACK : kind;
    // An attack/defence pair comes as two lists: the first clears both, the second does not.
    if (!ShopPairPending) std::memset(static_cast<void*>(ShopWindow::items), 0, sizeof ShopWindow::items);
    ShopPairPending = kind == 3 ? 0 : !ShopPairPending;
    if (count > SHOP_HALF_ITEMS) count = SHOP_HALF_ITEMS;
    sITEM* list = ShopList(kind == 2 ? 1 : 0);
    for (int i = 0; items && i < count; ++i) {
        sITEM slot = {};
        if (MakeItemSlot(&items[i], &slot)) list[i] = slot;
    }
    ShopOpenedByList = 1;
    ShowShopPage(0, 0);
    InterfaceMainBar::OpenWindow(WINDOW_SHOP, 0, 0);
    ShopArrowState = 0;
    return 1;
}

int ShowShopPage(int start, int list) {
    std::memset(static_cast<void*>(ShopWindow::shown), 0, sizeof ShopWindow::shown);
    if (start < 0 || start >= SHOP_PAGE_ITEMS) return 1;
    const sITEM* source = ShopList(list);
    for (int i = 0; i < SHOP_PAGE_ITEMS - start; ++i) {
        sITEM item = source[start + i];
        if (!PlaceShopItem(&item)) {
            ShopPageStart = start + i;
            return 1;
        }
        ShopWindow::shown[i] = item;
    }
    return 1;
}

int PlaceShopItem(sITEM* item) {
    if (!item) return 0;
    const int w = item->pixelWidth, h = item->pixelHeight;
    for (int x = SHOP_GRID_LEFT; x <= SHOP_GRID_RIGHT - w; x += SHOP_CELL) {
        for (int y = SHOP_GRID_TOP; y <= SHOP_GRID_BOTTOM - h; y += SHOP_CELL) {
            bool free = true;
            for (const sITEM& other : ShopWindow::shown) {
                if (!other.inUse) continue;
                if (other.x - w < x && x < other.x + other.pixelWidth && other.y - h < y &&
                    y < other.y + other.pixelHeight) {
                    free = false;
                    break;
                }
            }
            if (free) {
                item->x = x;
                item->y = y;
                return 1;
            }
        }
    }
    return 0;
}

int SendShopBuy(const sITEM* item, int count) {
    if (!item) return 0;
    const sSHOP_BUY message = MakeShopBuy(*item, count);
    return LinkSend(lpConnData, &message, sizeof message, 1);
}

int BuyShopItem(sITEM* item, int count) {
    if (!item || !item->inUse || count < 1 || !PlayerInfo) return 0;
    sITEM probe = *item;
    if (!InventoryWindow::FindFreeBagSpot(&probe)) {
        MessageBoxWindow::ShowMessage(MESSAGE_NO_ROOM);
        return 0;
    }
    if (!ShopWindow::CanAfford(static_cast<int64_t>(item->info.price) * count)) {
        MessageBoxWindow::ShowMessage(MESSAGE_NO_GOLD);
        return 0;
    }
    // The weight of one item, whatever the count.
    if (PlayerInfo->weight + item->info.weight > PlayerInfo->weightLimit) {
        MessageBoxWindow::ShowMessage(MESSAGE_TOO_HEAVY);
        return 0;
    }
    ShopPurchasePending = 1;
    return SendShopBuy(item, count);
}

int OnShopBuyReply(sITEM* item, int count) {
    ShopPurchasePending = 0;
    if (!item || count < 1) return 0;
    const int64_t cost = static_cast<int64_t>(item->info.price) * count;
    if (cost > INT_MAX || !ShopWindow::CanAfford(cost)) {
        MessageBoxWindow::ShowMessage(MESSAGE_NO_GOLD);
        return 0;
    }
    SpendMoney(static_cast<int>(cost), 1);
    if (IsShopPotion(*item)) item->info.count = count;
    InventoryWindow::CheckItemRequirements(item);
    if (!VerifyItemChecksum(&item->info)) return 0;
    StampItemSerial(&item->info);
    if (InventoryWindow::AddItem(item, 0)) {
        InventoryWindow::RecalcCharacterStats(0);
        ShopSelectedItem = 0;
        ShopHoverItem = 0;
        InventoryWindow::RecalcWeight();
        SaveGame();
        return 1;
    }
    // Mend: giving back the price without its tax and letting the item go left both the gold and
    // the bag apart from the server's copy, which kept the price with the tax and holds the item as
    // his: the next save lost the item and showed gold he does not have. The price stays paid and
    // the item is his, in the hand, or thrown to the ground through the server when the hand is
    // taken, as a delivered item is.
    if (!HeldItem.inUse) {
        HeldItem = *item;
        HeldItem.inUse = 1;
        MouseCursorKind = 0; // the held item is drawn in the pointer's place
    } else {
        ThrowMouseItem(item);
    }
    SaveGame();
    ShopSelectedItem = 0;
    ShopHoverItem = 0;
    return 0;
}

int SaleExceedsGoldCap(int64_t value, int level, int classTier) {
    if (level <= 10) return value > 200000;
    switch (classTier) {
    case 0:
        return value >= static_cast<int64_t>(level - 9) * 200000;
    case 1:
        return value >= 10000000;
    case 2:
        return value >= 50000000;
    case 3:
        return value >= 100000000;
    case 4:
        return value >= 150000000;
    default:
        return 0;
    }
}

int SellItemToShop(sITEM* item, int count) {
    if (!item || !item->inUse || count < 1 || !PlayerInfo) return 0;
    if (!VerifyItemChecksum(&item->info)) return 0;
    // Mend: the unit price is set when the item's box is shown in the shop; an item put down on
    // the panel unhovered had none yet, and its sale passed the gold cap as though it paid
    // nothing. The cap is checked with what the shop pays for it.
    if (!item->salePrice) {
        int32_t prices[3];
        CalcItemPrice(item, prices);
        item->salePrice = prices[1];
    }
    const int64_t value = static_cast<int64_t>(count) * item->salePrice + PlayerInfo->money;
    if (SaleExceedsGoldCap(value, PlayerInfo->level, PlayerInfo->classTier)) {
        MessageBoxWindow::ShowMessage(MESSAGE_GOLD_CAP);
        return 0;
    }
    // Mend: without a Data link the sale never reaches the server, which keeps the item as the
    // player's; letting it go here lost it at the next save. It leaves only with a request sent.
    if (!SendShopSell(&item->info, count)) return 0;
    PlayInterfaceSound(item->soundKind, SOUND_VOLUME);
    // Mend: the weight shown kept the sold item's until something else recomputed it (the next
    // item taken or put down); the item leaves the bag here, and its weight with it.
    if (item->slotMask == SLOT_TWO_HANDED && ShopCursorMode == SHOP_CURSOR_SELL && item->equipPos &&
        OnPages(item)) {
        sITEM weapon = {};
        if (TakeTwoHandedPair(item, &weapon)) {
            InventoryWindow::RecalcWeight();
            return 1;
        }
    }
    FreeCarriedItem(item);
    InventoryWindow::RecalcWeight();
    return 1;
}

int OnShopSellReply(uint32_t code, int32_t serial, int32_t checksum, int32_t amount) {
    if (FindItemBySerial(code, serial, checksum)) return 1;
    AddMoney(amount);
    return 1;
}

int SellPotionStack(sITEM* stack, int count) {
    if (!stack || !stack->inUse || count < 1) return 0;
    int sold;
    if (count < stack->info.count) {
        sITEM part = *stack;
        part.info.count = count;
        sold = SellItemToShop(&part, count);
        if (sold) stack->info.count -= count;
    } else {
        sold = SellItemToShop(stack, stack->info.count);
    }
    InventoryWindow::RecalcWeight();
    return sold;
}

int NeedsSellConfirm(const sITEM* item) {
    if (!item) return 0;
    static constexpr uint32_t FAMILIES[] = {
        0x02350000, 0x07010000, 0x08010000, 0x08020000, 0x08030000, 0x08040000, 0x09010000, 0x09020000,
        0x03070000, 0x080B0000, 0x080C0000, 0x0A010000, 0x0A020000, 0x03080000, 0x03090000, 0x03100000,
    };
    const uint32_t code = item->info.code;
    for (uint32_t family : FAMILIES)
        if ((code & 0xFFFF0000u) == family) return 1;
    if ((code & 0xFFFFu) > 0x3800) return 1;
    if (item->info.reqLevel >= 41) return 1;
    return item->info.specialKind == 1 || item->info.specialKind == 2;
}

int ShopRepairCost(const sITEM* item) {
    int32_t prices[3];
    CalcItemPrice(item, prices);
    return prices[2];
}

sITEM* GetShopItemAtCursor() {
    if (!ShopWindow::isOpen) return nullptr;
    const int x = FrameMouseX - ShopLeft(), y = FrameMouseY;
    if (x < SHOP_GRID_LEFT || x >= SHOP_GRID_RIGHT || y < SHOP_GRID_TOP || y >= SHOP_GRID_BOTTOM)
        return nullptr;
    // The shop's items stand on its grid: the one whose place is the cursor's cell.
    const int cellX = SHOP_GRID_LEFT + (x - SHOP_GRID_LEFT) / SHOP_CELL * SHOP_CELL;
    const int cellY = SHOP_GRID_TOP + (y - SHOP_GRID_TOP) / SHOP_CELL * SHOP_CELL;
    for (sITEM& item : ShopWindow::shown)
        if (item.inUse && item.x == cellX && item.y == cellY) return &item;
    return nullptr;
}

int ShopWindow::Main() {
    PersonalShopMain();
    if (ShopPurchasePending && ++ShopAnimCounter > SHOP_ANIM_WRAP) {
        ShopAnimCounter = 0;
        ShopPurchasePending = 0;
    }
    // A shop a list opened closes with the conversation.
    if (!PortraitState.npcMark && ShopOpenedByList) {
        isOpen = 0;
        InventoryWindow::isOpen = 0;
        ShopOpenedByList = 0;
    }
    ShopHoverButton = 0;
    ShopHoverItem = 0;
    ShopHoverPrice = 0;
    std::memset(ShopHoverRect, 0, sizeof ShopHoverRect);
    if (!isOpen) return 1;
    const int x = FrameMouseX - ShopLeft(), y = FrameMouseY;
    if (!HeldItem.inUse)
        for (int b = 0; b < SHOP_BUTTONS; ++b)
            if (InRect(ShopButtonRects[b], x, y)) ShopHoverButton = b + 1;
    for (int i = 0; i < SHOP_PAGE_ITEMS; ++i) {
        sITEM& item = shown[i];
        if (!item.inUse) continue;
        InventoryWindow::CheckItemRequirements(&item);
        if (x > item.x && x < item.x + item.pixelWidth && y > item.y && y < item.y + item.pixelHeight) {
            ShopHoverRect[0] = item.x;
            ShopHoverRect[1] = item.y;
            ShopHoverRect[2] = item.pixelWidth / SHOP_CELL;
            ShopHoverRect[3] = item.pixelHeight / SHOP_CELL;
            ShopHoverPrice = item.info.price;
            ShopHoverItem = i + 1;
            if (item.info.socketState[0] || item.info.socketState[1]) {
                ItemInfoWindow::SetShownItem(&item);
                ItemInfoWindow::socketViewShown = 1;
            }
            ItemInfoWindow::ShowItemTooltip(&item, 1, 0);
            // The shop is drawn where its layout puts it, not anchored to the bottom edge.
            ItemInfoWindow::tooltipMode = ItemInfoWindow::TOOLTIP_NORMAL;
        }
    }
    return 1;
}

int ShopWindow::LButtonDown(int x, int y) {
    if (PersonalShopLButtonDown(x, y)) return 1;
    if (ShopHoverItem && (ShopCursorMode == SHOP_CURSOR_NORMAL || ShopCursorMode == SHOP_CURSOR_BUY))
        OpenBuyBox(ShopHoverItem - 1);
    const bool tabs = ShopTab != SHOP_TAB_SINGLE;
    switch (ShopHoverButton) {
    case SHOP_BUTTON_REPAIR_ALL:
        if (!tabs) break;
        for (sITEM& item : InventoryWindow::page1)
            if (item.inUse) RepairForGold(&item, ShopRepairCost(&item));
        PlayInterfaceSound(SOUND_REPAIR, SOUND_VOLUME);
        break;
    case SHOP_BUTTON_REPAIR:
        if (tabs) ShopCursorMode = SHOP_CURSOR_REPAIR;
        break;
    case SHOP_BUTTON_SELL:
        ShopCursorMode = SHOP_CURSOR_SELL;
        break;
    case SHOP_BUTTON_BUY:
        ShopCursorMode = SHOP_CURSOR_BUY;
        break;
    case SHOP_BUTTON_RIGHT:
        ShopArrowState = 1;
        ShowShopPage(ShopPageStart, CurrentList());
        break;
    case SHOP_BUTTON_LEFT:
        ShopArrowState = 0;
        ShowShopPage(0, CurrentList());
        break;
    case SHOP_BUTTON_EXIT:
        isOpen = 0;
        break;
    case SHOP_BUTTON_TAB_ATTACK:
    case SHOP_BUTTON_TAB_DEFENCE:
        if (!tabs) break;
        ShopTab = ShopHoverButton == SHOP_BUTTON_TAB_ATTACK ? SHOP_TAB_ATTACK : SHOP_TAB_DEFENCE;
        ShopPageStart = 0;
        ShowShopPage(0, CurrentList());
        ShopArrowState = 0;
        break;
    default:
        ShopCursorMode = HeldItem.inUse ? SHOP_CURSOR_HOLDING : SHOP_CURSOR_NORMAL;
        break;
    }
    if (!isOpen) ClearShop();
    if (HeldItem.inUse) InventoryWindow::CheckItemRequirements(&HeldItem);
    return 1;
}

int ShopWindow::RButtonDown(int x, int y) {
    if (PersonalShopRButtonDown(x, y)) return 1;
    if (!ShopHoverItem || (ShopCursorMode != SHOP_CURSOR_NORMAL && ShopCursorMode != SHOP_CURSOR_BUY))
        return 1;
    sITEM& item = shown[ShopHoverItem - 1];
    if (IsShopPotion(item)) {
        ShopBoxTarget = &item;
        ShopSelectedItem = ShopHoverItem;
        MessageBoxWindow::OpenAmountBox(AMOUNT_BUY_POTION);
    } else if (!ShopPurchasePending) {
        BuyShopItem(&item, 1);
    }
    return 1;
}

int ShopWindow::KeyDown() {
    if (!isOpen) ClearShop();
    return 1;
}

int ShopWindow::LButtonUp(int, int) {
    return 1;
}

int ShopWindow::RButtonUp(int, int) {
    return 1;
}
