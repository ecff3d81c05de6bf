// Personal shops: the own shop (items registered with asking prices, opened with a title, selling
// its stock to the purchases that reach it) and another player's shop being viewed and bought from.
// The owner's client decides each sale from its own stock; a buyer's client applies the owner's
// answer, and only the owner of the shop it views may answer it.
#include "items/personal_shop.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "win32.h"
#include "net/chat_log.h"
#include "messages/game_save.h"
#include "messages/pshop_messages.h"
#include "messages/unit_finders.h"
#include "units/unit.h"

#include <climits>
#include <cstdio>
#include <cstring>

// Runs both sides of trade between players' shops. On the owner's side a bag item is picked,
// priced and registered, and when the shop opens its contents are rebuilt from the registrations
// and the bag. On the buyer's side ReceivePersonalShop fills the view, BuyFromPersonalShop
// prepares the purchase and SendViewedShopPurchase sends it. OnPersonalShopPurchase takes requests
// to the selling side and answers to the buying side. PersonalShopMain works out what the mouse is
// over, and the click handlers act on that, so it must run before them. PersonalShopSelling locks
// the registrations against the player's changes.
int32_t PersonalShopWindow::isOpen = 0;
int32_t PersonalShopSelling = 0;
int32_t PersonalShopTitleBoxOpen = 0;
// One asking price for each bag slot, at slot - 1; 0 means that slot is not registered.
int32_t PersonalShopWindow::prices[100] = {};
sITEM PersonalShopWindow::items[PERSONAL_SHOP_RECORDS];
// The item being picked and priced. It lives here from the pick until RegisterShopItem copies it,
// across the wait for the price box.
sSHOP_REGISTER_ITEM ShopRegisterItem = {};

int32_t PersonalShopViewWindow::isOpen = 0;
sITEM PersonalShopViewWindow::items[PERSONAL_SHOP_RECORDS];
int32_t PersonalShopViewWindow::hoveredItem = 0;
int32_t PersonalShopViewWindow::hoveredPrice = 0;
// Set by ReceivePersonalShop; purchases are sent to this player and answers are taken from no
// other.
int32_t PersonalShopViewWindow::ownerId = 0;
sPERSONAL_SHOP_DATA PersonalShopViewWindow::data = {};

int32_t PersonalShopClickThrottle = 0;
int32_t PersonalShopClickTimer = 0;
int32_t PersonalShopHoverButton = 0;
int32_t PersonalShopViewButton = 0;
char PersonalShopTitle[PERSONAL_SHOP_TITLE] = {};
// The title as it stood when OK was pressed. PersonalShopTitle goes on following the edit field
// while the box is open, so the shop is opened with this copy.
char PersonalShopTitleSent[PERSONAL_SHOP_TITLE] = {};
sPERSONAL_SHOP_DATA PersonalShopData = {};
// The purchase the buyer is waiting on. ApplyShopAnswer compares each sale or correction with it
// and empties it once one is accepted.
sPERSONAL_SHOP_PURCHASE PersonalShopPurchase = {};
// Counts from 1, with 0 for none: the registration whose cancelling waits for the player's
// confirmation.
int32_t PersonalShopCancelItem = 0;
sSHOP_ENTRY_VIEW ViewedShopEntry = {};

namespace {

constexpr int PSHOP_BAG_SLOTS = 100;
constexpr int PSMSG_NO_ROOM = 0, PSMSG_OVERWEIGHT = 1, PSMSG_NO_MONEY = 3, PSMSG_SOLD = 31, PSMSG_CLOSED = 32,
              PSMSG_NO_SELLER = 33, PSMSG_COUNT = 34, PSMSG_PRICE = 39, PSMSG_NOT_FOR_SALE = 59;
constexpr int PSHOP_AMOUNT_PRICE = 10, PSHOP_AMOUNT_COUNT = 11, PSHOP_CONFIRM_BUY = 18,
              PSHOP_CONFIRM_CANCEL = 19;
constexpr int PSHOP_CHAT_COLOUR = 6;

// The asking price is kept inside the item's block, in reserved204, so it moves with the
// registration. This overload gives a reference for writing; the const one gives the value.
int32_t& ShopAskingPrice(sITEM& item) {
    return item.info.reserved204;
}
int32_t ShopAskingPrice(const sITEM& item) {
    return item.info.reserved204;
}
// The bag slot the registration stands for, counted from 1 and written by MakeShopRegisterRecord.
// 0 is no slot.
int32_t ShopBagSlot(const sITEM& item) {
    return item.info.reserved68;
}

int32_t ShopOwnId() {
    return PlayerUnit ? static_cast<int32_t>(PlayerUnit->serverId) : 0;
}
int64_t ShopBuyerMoney() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

// Touching edges do not count as overlap: an item 44 wide at x = 0 leaves x = 44 free, since 44 <
// 44 is false.
bool ShopGridOverlaps(int x, int y, int w, int h, const sITEM& other) {
    return x < other.x + other.pixelWidth && other.x < x + w && y < other.y + other.pixelHeight &&
           other.y < y + h;
}

// The first free place of the own grid for an item of that size, columns first.
bool FindFreeShopPlace(int w, int h, int* outX, int* outY) {
    // The limit takes in SHOP_GRID_RIGHT - w, so an item may end exactly at the border. One wider
    // or taller than the grid never enters the loops and gets no place.
    for (int x = SHOP_GRID_LEFT; x <= SHOP_GRID_RIGHT - w; x += SHOP_CELL)
        for (int y = SHOP_GRID_TOP; y <= SHOP_GRID_BOTTOM - h; y += SHOP_CELL) {
            bool free = true;
            for (const sITEM& other : PersonalShopWindow::items)
                if (other.inUse && ShopGridOverlaps(x, y, w, h, other)) {
                    free = false;
                    break;
                }
            if (free) {
                *outX = x;
                *outY = y;
                return true;
            }
        }
    return false;
}

bool SameShopItem(const sITEMINFO& a, uint32_t code, int serial, int checksum) {
    return a.code == code && a.serial == serial && a.checksum == checksum;
}
bool SameShopItem(uint32_t code, int serial, int checksum, const sPERSONAL_SHOP_PURCHASE& p) {
    return p.code == code && p.serial == serial && p.checksum == checksum;
}

// Forgets one registration: its bag slot's mark and its grid place.
void UnregisterShopItem(sITEM& registered) {
    // The slot is read before the registration is wiped, since the wipe erases the link to the bag
    // slot.
    const int slot = ShopBagSlot(registered);
    if (slot >= 1 && slot <= PSHOP_BAG_SLOTS) PersonalShopWindow::prices[slot - 1] = 0;
    registered = sITEM{};
}

// The contents rebuilt from what is still registered and carried; prepared for the next viewer.
void RebuildShopContents() {
    // Zeroing first makes each record empty, and code 0 is what the search for a free record below
    // looks for.
    std::memset(static_cast<void*>(&PersonalShopData), 0, sizeof PersonalShopData);
    for (const sITEM& registered : PersonalShopWindow::items) {
        if (!registered.inUse) continue;
        // A registration whose item has left its bag slot is passed over, so viewers are not
        // offered something the owner no longer carries there.
        const int slot = FindShopItemInInventory(&registered);
        if (!slot) continue;
        for (sPERSONAL_SHOP_RECORD& record : PersonalShopData.records) {
            if (record.info.code) continue;
            record.info = InventoryWindow::page1[slot - 1].info;
            // The bag's block holds the whole stack, so for a potion the count is taken from the
            // registration: 10 carried and 4 registered offers 4.
            if (IsPotionItemCode(record.info.code)) record.info.count = registered.info.count;
            record.price = ShopAskingPrice(registered);
            record.x = static_cast<int16_t>(registered.x);
            record.y = static_cast<int16_t>(registered.y);
            break;
        }
    }
    PersonalShopData.ownerId = ShopOwnId();
}

void SendShopAnswer(int buyerId, const sPERSONAL_SHOP_PURCHASE& request, int step) {
    // Starts from the request, so code, serial, checksum, count and price go back unchanged and
    // the buyer can match the answer with what was asked.
    sPERSONAL_SHOP_PURCHASE answer = request;
    answer.step = step;
    SendShopPurchase(buyerId, &answer);
}

// The format must take the name, the count, the item name and the price in this order. Without a
// unit to name, no line is written.
void PersonalShopChatLine(const char* format, const smUNIT* other, int count, const char* itemName,
                          int price) {
    if (!other) return;
    // One byte longer than the field and zeroed, so the name is ended even when it fills the field
    // completely.
    char name[sizeof other->smCharInfo.szName + 1] = {};
    std::memcpy(name, other->smCharInfo.szName, sizeof other->smCharInfo.szName);
    char text[256];
    std::snprintf(text, sizeof text, format, name, count, itemName, price);
    AddChatLineEx(text, PSHOP_CHAT_COLOUR);
}

// The owner's side of a purchase request.
void SellToShopBuyer(int buyerId, const sPERSONAL_SHOP_PURCHASE& request) {
    if (!PersonalShopSelling) {
        SendShopAnswer(buyerId, request, PSHOP_BUY_CLOSED);
        return;
    }
    sITEM* registered = nullptr;
    int slot = 0;
    for (sITEM& item : PersonalShopWindow::items) {
        if (!item.inUse) continue;
        const int found = FindShopItemInInventory(&item);
        // Compares the request with the carried item, not the registration, because
        // FindShopItemInInventory does not look at the code.
        if (found && SameShopItem(InventoryWindow::page1[found - 1].info, request.code, request.serial,
                                  request.checksum)) {
            registered = &item;
            slot = found;
            break;
        }
    }
    if (!registered) {
        SendShopAnswer(buyerId, request, PSHOP_BUY_SOLD);
        return;
    }
    const int recordIndex = FindOwnShopRecord(registered);
    if (!recordIndex) return;
    sPERSONAL_SHOP_RECORD& record = PersonalShopData.records[recordIndex - 1];
    sITEM& carried = InventoryWindow::page1[slot - 1];
    const bool potion = IsPotionItemCode(request.code);
    const smUNIT* buyer = FindCharacterById(buyerId);
    // Answers with the stack's real count and offers that from now on. The registration must be
    // corrected before RebuildShopContents, which takes potion counts from it.
    auto correctCount = [&](int stack) {
        sPERSONAL_SHOP_PURCHASE answer = request;
        answer.step = PSHOP_BUY_COUNT;
        answer.count = stack;
        record.info.count = stack;
        registered->info.count = stack;
        SendShopPurchase(buyerId, &answer);
        RebuildShopContents();
        PreparePersonalShopData(&PersonalShopData);
        InventoryWindow::RecalcWeight();
        SaveGame();
    };
    // A potion sells up to what the bag's stack holds; a count beyond it is answered with the
    // stack's count, which the registration and the record then offer.
    const int stack = carried.info.count;
    // Mend: a count of none or less would pass the price check at a price of none or less and
    // pay the buyer out of the owner's money; it is corrected like one beyond the stack.
    if (potion && request.count < 1) {
        correctCount(stack);
        return;
    }
    // The price asked for a potion is the total: 3 at 200 must arrive as 600. The product is made
    // in 64 bits, because 3 at 1,000,000,000 would already overflow an int.
    const int64_t asked = potion ? static_cast<int64_t>(request.count) * record.price : record.price;
    if (asked != request.price || asked < 0 || asked > INT_MAX) {
        sPERSONAL_SHOP_PURCHASE answer = request;
        answer.step = PSHOP_BUY_PRICE;
        // The answer carries the price of one, not the total, because the buyer stores it as the
        // record's price. It is read before the rebuild, which refills the records that record
        // refers to.
        answer.price = record.price;
        SendShopPurchase(buyerId, &answer);
        RebuildShopContents();
        PreparePersonalShopData(&PersonalShopData);
        return;
    }
    if (potion && request.count > stack) {
        correctCount(stack);
        return;
    }
    // Copied out now, because selling the whole stack clears the carried item.
    char itemName[sizeof carried.info.name + 1] = {};
    std::memcpy(itemName, carried.info.name, sizeof carried.info.name);
    const int count = potion ? request.count : 1;
    PersonalShopChatLine("%s đã mua %d %s bằng %d vàng", buyer, count, itemName, request.price);
    AddMoney(request.price);
    if (potion && carried.info.count > request.count) {
        // With 10 in the bag, 6 registered and 4 sold, the bag keeps 6 and the offer falls to 2.
        // Had the bag held 5, it would keep 1 and the offer would be held down to 1.
        carried.info.count -= request.count;
        // The registration is lowered by what was sold, never above what the bag still holds;
        // the bag's stack may have grown or shrunk since it was registered. Once nothing is
        // offered the registration goes and the rest of the stack stays in the bag.
        const int offered = registered->info.count - request.count;
        registered->info.count = offered < carried.info.count ? offered : carried.info.count;
        if (registered->info.count < 1) UnregisterShopItem(*registered);
    } else {
        // The bag slot is emptied when the item is not a potion or the stack is sold out, and its
        // registration goes with it.
        carried = sITEM{};
        UnregisterShopItem(*registered);
    }
    SendShopAnswer(buyerId, request, PSHOP_BUY_DONE);
    // Rebuilt after the bag and the registrations have changed, so that the next viewer is shown
    // what is left.
    RebuildShopContents();
    PreparePersonalShopData(&PersonalShopData);
    InventoryWindow::RecalcWeight();
    SaveGame();
}

// The buyer's side of the owner's answer.
void ApplyShopAnswer(const sPERSONAL_SHOP_PURCHASE& answer) {
    switch (answer.step) {
    case PSHOP_BUY_SOLD:
        MessageBoxWindow::ShowMessage(PSMSG_SOLD);
        return;
    case PSHOP_BUY_CLOSED:
        MessageBoxWindow::ShowMessage(PSMSG_CLOSED);
        return;
    case PSHOP_BUY_NO_SELLER:
        MessageBoxWindow::ShowMessage(PSMSG_NO_SELLER);
        return;
    default:
        break;
    }
    // Mend: an answer names its item itself; taken as it came, another player's answer for any
    // record of the view, or at another count or price, paid for what the buyer never asked for.
    // Only the purchase asked for is answered.
    const sPERSONAL_SHOP_PURCHASE asked = PersonalShopPurchase;
    if (asked.step != PSHOP_BUY_REQUEST || !SameShopItem(answer.code, answer.serial, answer.checksum, asked))
        return;
    const int index = FindViewedShopRecord(answer.code, answer.serial, answer.checksum);
    if (!index) return;
    sPERSONAL_SHOP_RECORD& record = PersonalShopViewWindow::data.records[index - 1];
    sITEM* viewed = nullptr;
    for (sITEM& item : PersonalShopViewWindow::items)
        if (item.inUse && SameShopItem(item.info, answer.code, answer.serial, answer.checksum))
            viewed = &item;
    const bool potion = IsPotionItemCode(answer.code);
    switch (answer.step) {
    case PSHOP_BUY_COUNT:
        // Counts can be corrected for potions alone. 0 is accepted and leaves a record from which
        // nothing can be bought.
        if (!potion || answer.count < 0) return;
        record.info.count = answer.count;
        if (viewed) viewed->info.count = answer.count;
        PersonalShopPurchase = {};
        MessageBoxWindow::ShowMessage(PSMSG_COUNT);
        return;
    case PSHOP_BUY_PRICE:
        if (answer.price < 0) return;
        record.price = answer.price;
        // The shown item has its own copy of the price, which the hover display reads, so both
        // must change together.
        if (viewed) ShopAskingPrice(*viewed) = answer.price;
        PersonalShopPurchase = {};
        MessageBoxWindow::ShowMessage(PSMSG_PRICE);
        return;
    case PSHOP_BUY_DONE:
        // The total must be the one asked. The count is compared for potions alone, since one
        // piece changes hands otherwise.
        if (answer.price != asked.price || (potion && answer.count != asked.count)) return;
        // Emptied before the sale is carried out, so the same answer arriving twice no longer
        // matches and cannot be paid again.
        PersonalShopPurchase = {};
        break;
    default:
        return;
    }
    // A sale: never more than the record offers, and paid for only when the money is there.
    const int count = potion ? answer.count : 1;
    if (count < 1 || (potion && count > record.info.count) || answer.price < 0) return;
    // The money goes first: when it cannot be spent, the function ends with no item added and the
    // record untouched.
    if (!SpendMoney(answer.price, 0)) return;
    const smUNIT* seller = FindCharacterById(PersonalShopViewWindow::ownerId);
    char itemName[sizeof record.info.name + 1] = {};
    std::memcpy(itemName, record.info.name, sizeof record.info.name);
    PersonalShopChatLine("%s đã bán %d %s với giá %d vàng", seller, count, itemName, answer.price);
    // A copy, because the record may be wiped below. Buying 4 of 10 potions gives this copy a
    // count of 4 and leaves 6 in the record.
    sITEMINFO bought = record.info;
    if (potion) {
        bought.count = count;
        record.info.count -= count;
        if (viewed) viewed->info.count -= count;
    }
    AddPersonalShopItem(&bought);
    // A sold piece or an emptied stack leaves both the picture and the record, so
    // FindViewedShopRecord no longer finds it.
    if (!potion || record.info.count <= 0) {
        if (viewed) *viewed = sITEM{};
        std::memset(static_cast<void*>(&record), 0, sizeof record);
    }
    InventoryWindow::RecalcWeight();
    SaveGame();
}

// Indexes into WindowSlideOffsets, and the numbers by which the main bar opens these windows.
constexpr int PERSONAL_SHOP_OWN_WINDOW = 8, PERSONAL_SHOP_VIEW_WINDOW = 9;
constexpr int PSHOP_BUTTON_STOP = 1, PSHOP_BUTTON_START = 2;
constexpr int PSMSG_NOTHING_TO_SELL = 30;

// The title box gives the chat field back, empty, and the IME closes.
void CloseShopTitleBox() {
    PersonalShopTitleBoxOpen = 0;
    if (ChatEdit) SetWindowTextA(ChatEdit, "");
    // The active field is released if it is still the chat field; another one that has taken the
    // keys since is left alone.
    if (ActiveChatEdit == ChatEdit) ActiveChatEdit = nullptr;
    SetImeOpen(0);
}

// The window's left edge on the screen while it slides: 0 once the offset reaches SHOP_SLIDE_FULL,
// negative before. Subtracting it turns a mouse x into window coordinates.
int PersonalShopLeft(int window) {
    return WindowSlideOffsets[window].offset - SHOP_SLIDE_FULL;
}
bool InsideShopRect(const sSHOP_RECT& r, int x, int y) {
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}
// The border itself does not count: an item at x = 10 is hit from 11 on.
bool InsideItem(const sITEM& item, int x, int y) {
    return x > item.x && x < item.x + item.pixelWidth && y > item.y && y < item.y + item.pixelHeight;
}
// The hovered shop item as the information box shows it: at its place on the screen.
sITEM ShownShopItem = {};
// Both windows' exit: inclusive bounds, unlike the buttons.
bool InsideExit(int x, int y) {
    return x >= 305 && x <= 324 && y >= 264 && y <= 284;
}

} // namespace

int32_t PersonalShopHoveredOwnItem = 0;
int32_t PersonalShopTitleOkHover = 0;
int32_t PersonalShopTitleCancelHover = 0;

// Gives 1 for OK, 2 for Cancel and 0 elsewhere. Both buttons share one band of y, so that is
// tested once.
int PersonalShopTitleButtonAt(int x, int y) {
    if (y <= PSHOP_TITLE_BUTTON_TOP || y >= PSHOP_TITLE_BUTTON_BOTTOM) return 0;
    if (x > PSHOP_TITLE_OK_LEFT && x < PSHOP_TITLE_OK_RIGHT) return 1;
    if (x > PSHOP_TITLE_CANCEL_LEFT && x < PSHOP_TITLE_CANCEL_RIGHT) return 2;
    return 0;
}

int PersonalShopWindow::Clear() {
    // A shop given up while it sells is closed for the viewers too.
    if (PersonalShopSelling) SendShopClose();
    // The title box is closed by its own function, not just by its flag, because it has borrowed
    // the chat field and the IME.
    if (PersonalShopTitleBoxOpen) CloseShopTitleBox();
    isOpen = PersonalShopSelling = PersonalShopTitleBoxOpen = 0;
    std::memset(prices, 0, sizeof prices);
    for (sITEM& item : items)
        item = sITEM{};
    // Drops a half-finished pick too, so that no item waits for a price after the window is gone.
    ShopRegisterItem = {};
    return 1;
}

// With isOpen and ownerId at 0, an answer that arrives late is turned away by
// OnPersonalShopPurchase.
int PersonalShopViewWindow::Clear() {
    isOpen = hoveredItem = hoveredPrice = ownerId = 0;
    for (sITEM& item : items)
        item = sITEM{};
    std::memset(static_cast<void*>(&data), 0, sizeof data);
    return 1;
}

// Splits the code into family and index: two families are barred whole, others by certain indexes,
// and the rest may be sold.
int PersonalShopCanSell(uint32_t code) {
    const uint32_t family = code & 0xFFFF0000u, index = code & 0xFFFFu;
    switch (family) {
    case 0x08060000:
    case 0x08070000:
        return 0;
    case 0x02010000:
    case 0x02050000:
        // In the run just whole hundreds (hex) are barred: 0x02013000 has index 0x3000 and gives
        // 0, while 0x02013001 gives 1.
        return !((index >= 0x2F00 && index <= 0x3E00 && index % 0x100 == 0) || index == 0x4600 ||
                 index == 0x4700);
    case 0x02020000:
    case 0x03020000:
        return !(index == 0x2F00 || index == 0x3000 || index == 0x3100 || index == 0x3200);
    case 0x03050000:
        return !(index == 0x3000 || index == 0x3100);
    case 0x03010000:
        return index != 0x3400;
    case 0x08040000:
        return !(index == 0x0700 || index == 0x0800);
    default:
        return 1;
    }
}

// Starts the registration of the item in a bag slot, counted from 1. The former pick is wiped
// before the tests, so a refusal leaves nothing picked.
int MakeShopRegisterRecord(const sITEM* carried, int slot) {
    ShopRegisterItem = {};
    // A selling shop's stock is fixed: what it offers was sent to the viewers.
    if (!carried || slot < 1 || slot > PSHOP_BAG_SLOTS || PersonalShopSelling) return 0;
    sITEM& record = ShopRegisterItem.item;
    // The whole item is copied for its size and place, then its information block is emptied and
    // refilled field by field.
    record = *carried;
    // A registration keeps only the item's identity, count and place in the bag: the contents
    // sent to viewers are built from the carried item itself.
    const sITEMINFO& from = carried->info;
    record.info = sITEMINFO{};
    record.info.serial = from.serial;
    record.info.buildStamp = from.buildStamp;
    record.info.reserved12 = from.reserved12;
    record.info.checksum = from.checksum;
    record.info.code = from.code;
    record.info.count = from.count;
    std::memcpy(record.info.name, from.name, sizeof record.info.name);
    // The link back to the bag that ShopBagSlot reads. Without it the registration could not be
    // found in the bag and would be left out of the contents.
    record.info.reserved68 = slot;
    // Marks the pick as still under way; PersonalShopLButtonDown does not drop the item while this
    // is set.
    ShopRegisterItem.picking = 1;
    return 1;
}

// Copies the item into the first unused registration at the first free place of the grid. It fails
// when either has run out, and the item itself stays in the bag.
int RegisterShopItem(const sITEM* item) {
    if (!item) return 0;
    int x = 0, y = 0;
    if (!FindFreeShopPlace(item->pixelWidth, item->pixelHeight, &x, &y)) return 0;
    for (sITEM& registered : PersonalShopWindow::items) {
        if (registered.inUse) continue;
        registered = *item;
        registered.x = x;
        registered.y = y;
        registered.inUse = 1;
        const int slot = ShopBagSlot(registered);
        if (slot >= 1 && slot <= PSHOP_BAG_SLOTS)
            PersonalShopWindow::prices[slot - 1] = ShopAskingPrice(registered);
        // Ends the drag: PersonalShopLButtonDown looks at this flag to see whether an item is
        // waiting to be dropped.
        ShopRegisterItem.item.inUse = 0;
        return 1;
    }
    return 0;
}

// The drop position decides just whether the item was let go over the grid; the place it gets is
// chosen by RegisterShopItem.
int ValidateOwnShopDrop(sITEM* item) {
    if (!item) return 0;
    const int x = item->x - PersonalShopLeft(PERSONAL_SHOP_OWN_WINDOW), y = item->y;
    // The item's corner may lie up to 11 pixels left of or above the grid. Dropped farther out,
    // the pick is thrown away and nothing is registered.
    if (x + 11 < SHOP_GRID_LEFT || x > 218 || y + 11 < SHOP_GRID_TOP || y > 283) {
        *item = sITEM{};
        return 0;
    }
    return OpenShopPriceBox(item);
}

int OpenShopPriceBox(sITEM* item) {
    if (!item) return 0;
    int x = 0, y = 0;
    // Checked before a price is asked, so the player does not type one for nothing. The place
    // found is not kept, as RegisterShopItem searches again.
    if (!FindFreeShopPlace(item->pixelWidth, item->pixelHeight, &x, &y)) {
        MessageBoxWindow::ShowMessage(PSMSG_NO_ROOM);
        *item = sITEM{};
        return 0;
    }
    if (!PersonalShopCanSell(item->info.code)) {
        MessageBoxWindow::ShowMessage(PSMSG_NOT_FOR_SALE);
        return 0;
    }
    MessageBoxWindow::OpenAmountBox(PSHOP_AMOUNT_PRICE);
    return 1;
}

// A price below 1 is refused, since ReceivePersonalShop takes a price of 0 for an empty record.
int RegisterPersonalShopItem(int price) {
    if (price < 1 || !ShopRegisterItem.item.info.code || PersonalShopSelling) return 0;
    ShopAskingPrice(ShopRegisterItem.item) = price;
    const int done = RegisterShopItem(&ShopRegisterItem.item);
    // Cleared whether or not the registration succeeded.
    ShopRegisterItem.picking = 0;
    return done;
}

// Takes a registration number counted from 1 and keeps it for CancelPersonalShopItem, which does
// the work after the confirmation.
int AskCancelShopItem(int index) {
    if (index < 1 || index > PERSONAL_SHOP_RECORDS || PersonalShopSelling) return 0;
    const sITEM& registered = PersonalShopWindow::items[index - 1];
    if (!registered.inUse) return 0;
    PersonalShopCancelItem = index;
    char name[sizeof registered.info.name + 1] = {};
    std::memcpy(name, registered.info.name, sizeof registered.info.name);
    MessageBoxWindow::OpenConfirmBox(PSHOP_CONFIRM_CANCEL, name);
    return 1;
}

int CancelPersonalShopItem() {
    const int index = PersonalShopCancelItem;
    // Taken out before the tests, so a second confirmation finds 0 and does nothing.
    PersonalShopCancelItem = 0;
    // Tested again because the shop may have begun to sell while the box was open.
    if (index < 1 || index > PERSONAL_SHOP_RECORDS || PersonalShopSelling) return 0;
    sITEM& registered = PersonalShopWindow::items[index - 1];
    if (!registered.inUse) return 0;
    UnregisterShopItem(registered);
    return 1;
}

int BuildPersonalShopData() {
    RebuildShopContents();
    return OpenPersonalShop(PersonalShopTitleSent, &PersonalShopData);
}

// The sale of the last item leaves no registration, and the next pass of PersonalShopMain closes
// the shop here.
int ClosePersonalShopIfEmpty() {
    if (!PersonalShopSelling) return 0;
    for (const sITEM& registered : PersonalShopWindow::items)
        if (registered.inUse) return 0;
    // The shop stops; its window, when shown, stays for registering anew.
    const int32_t shown = PersonalShopWindow::isOpen;
    // Clear also sends the closing message and sets isOpen to 0, which is why the shown state is
    // saved before and put back after.
    PersonalShopWindow::Clear();
    PersonalShopWindow::isOpen = shown;
    return 1;
}

// The index counts from 0, while the hovered numbers count from 1, so callers subtract 1. It fills
// the purchase and opens a box; nothing is sent yet.
int BuyFromPersonalShop(int index) {
    // Whatever was asked for before is dropped, even when this attempt is refused.
    PersonalShopPurchase = {};
    ViewedShopEntry = {};
    if (index < 0 || index >= PERSONAL_SHOP_RECORDS || !PersonalShopViewWindow::isOpen) return 0;
    sITEM& item = PersonalShopViewWindow::items[index];
    if (!item.inUse) return 0;
    const int recordIndex = FindViewedShopRecord(item.info.code, item.info.serial, item.info.checksum);
    if (!recordIndex) return 0;
    const sPERSONAL_SHOP_RECORD& record = PersonalShopViewWindow::data.records[recordIndex - 1];
    PersonalShopPurchase.code = record.info.code;
    PersonalShopPurchase.checksum = record.info.checksum;
    PersonalShopPurchase.serial = record.info.serial;
    // Does not decide how much is bought: for a potion SendViewedShopPurchase replaces it, and for
    // other items the owner sells one whatever it says.
    PersonalShopPurchase.count = record.info.reserved12;
    PersonalShopPurchase.price = record.price;
    PersonalShopPurchase.step = PSHOP_BUY_REQUEST;
    PersonalShopPurchase.buyerId = ShopOwnId();
    ViewedShopEntry = {PersonalShopViewWindow::ownerId, recordIndex, record.info.count, record.price,
                       record.price};
    char name[sizeof item.info.name + 1] = {};
    std::memcpy(name, item.info.name, sizeof item.info.name);
    if (IsPotionItemCode(record.info.code)) {
        if (!InventoryWindow::CheckRoomForItem(&item)) {
            // Money is not tested on its own for a potion, as the total depends on a count not yet
            // chosen. It merely selects the message when there is no room.
            MessageBoxWindow::ShowMessage(ShopBuyerMoney() < record.price ? PSMSG_NO_MONEY : PSMSG_NO_ROOM);
            return 0;
        }
        MessageBoxWindow::OpenAmountBox(PSHOP_AMOUNT_COUNT);
        return 1;
    }
    if (ShopBuyerMoney() < record.price) {
        MessageBoxWindow::ShowMessage(PSMSG_NO_MONEY);
        return 0;
    }
    if (!InventoryWindow::CheckRoomForItem(&item)) {
        MessageBoxWindow::ShowMessage(PSMSG_NO_ROOM);
        return 0;
    }
    // The bought item's weight is added to the present load; landing exactly on the limit is
    // allowed.
    if (PlayerInfo && PlayerInfo->weight + record.info.weight > PlayerInfo->weightLimit) {
        MessageBoxWindow::ShowMessage(PSMSG_OVERWEIGHT);
        return 0;
    }
    MessageBoxWindow::OpenConfirmBox(PSHOP_CONFIRM_BUY, name);
    return 1;
}

// Needs the view still open and a purchase prepared by BuyFromPersonalShop, so a confirmation
// without one sends nothing.
int SendViewedShopPurchase() {
    if (!PersonalShopViewWindow::isOpen || PersonalShopPurchase.step != PSHOP_BUY_REQUEST) return 0;
    if (IsPotionItemCode(PersonalShopPurchase.code)) {
        // For a potion the chosen count and its price replace the values of the record. The price
        // has to be the total, 600 for 3 at 200, or the owner answers with PSHOP_BUY_PRICE.
        PersonalShopPurchase.count = ViewedShopEntry.count;
        PersonalShopPurchase.price = ViewedShopEntry.price;
    }
    return SendShopPurchase(PersonalShopViewWindow::ownerId, &PersonalShopPurchase);
}

int OnPersonalShopPurchase(int otherId, const sPERSONAL_SHOP_PURCHASE* purchase) {
    if (!purchase) return 0;
    // Requests are handled before the view is looked at, because an owner can sell without viewing
    // another shop.
    if (purchase->step == PSHOP_BUY_REQUEST) {
        if (!otherId) return 0;
        SellToShopBuyer(otherId, *purchase);
        return 1;
    }
    // Mend: an answer from anyone but the owner of the shop being viewed moved the buyer's gold.
    if (!PersonalShopViewWindow::isOpen || !otherId || otherId != PersonalShopViewWindow::ownerId) return 0;
    ApplyShopAnswer(*purchase);
    return 1;
}

// Used for the first contents and for later ones. Shown items keep the index of their record, and
// a record refused as an offer leaves its item empty, so it cannot be chosen.
int ReceivePersonalShop(int ownerId, const sPERSONAL_SHOP_DATA* data) {
    if (!data) return 0;
    // Opened first (opening clears a viewed shop); new contents for the open window refill it.
    if (!PersonalShopViewWindow::isOpen && !InterfaceMainBar::OpenWindow(9, 0, 0)) return 0;
    for (sITEM& item : PersonalShopViewWindow::items)
        item = sITEM{};
    for (int i = 0; i < PERSONAL_SHOP_RECORDS; ++i) {
        const sPERSONAL_SHOP_RECORD& record = data->records[i];
        if (!record.price) continue;
        // Mend: another player's contents are outside input: a negative price paid the buyer for
        // taking the item, a potion without a count sold nothing, and a place off the grid stood
        // outside the window. Only records that make sense as an offer are shown.
        if (record.price < 0 || (IsPotionItemCode(record.info.code) && record.info.count < 1)) continue;
        if (record.x < SHOP_GRID_LEFT || record.x > SHOP_GRID_RIGHT || record.y < SHOP_GRID_TOP ||
            record.y > SHOP_GRID_BOTTOM)
            continue;
        sITEM& item = PersonalShopViewWindow::items[i];
        item.info = record.info;
        item.x = record.x;
        item.y = record.y;
        // An item without a definition row is not shown.
        if (!ApplyDefinitionRow(&item)) {
            item = sITEM{};
            continue;
        }
        // Overwrites whatever the received block held in reserved204 with the record's price,
        // which hovering then displays.
        ShopAskingPrice(item) = record.price;
        InventoryWindow::CheckItemRequirements(&item);
    }
    // Everything is copied, refused records too. A purchase still cannot start from those, since
    // BuyFromPersonalShop begins with a shown item.
    std::memcpy(static_cast<void*>(&PersonalShopViewWindow::data), data, sizeof *data);
    PersonalShopViewWindow::ownerId = ownerId;
    PersonalShopViewWindow::isOpen = 1;
    return 1;
}

int AddPersonalShopItem(const sITEMINFO* info) {
    if (!info) return 0;
    // The block is the seller's item as it was carried, its word at +204 with it (the asking
    // price travels beside the block, not in it).
    sITEM item{};
    item.info = *info;
    if (!ApplyDefinitionRow(&item)) return 0;
    InventoryWindow::CheckItemRequirements(&item);
    return InventoryWindow::AddItem(&item, 0);
}

// Returns the record's number from 1, or 0 for none. Records with code 0 are empty and are
// skipped.
int FindViewedShopRecord(uint32_t code, int serial, int checksum) {
    for (int i = 0; i < PERSONAL_SHOP_RECORDS; ++i) {
        const sPERSONAL_SHOP_RECORD& record = PersonalShopViewWindow::data.records[i];
        if (record.info.code && SameShopItem(record.info, code, serial, checksum)) return i + 1;
    }
    return 0;
}

int FindOwnShopRecord(const sITEM* item) {
    if (!item) return 0;
    for (int i = 0; i < PERSONAL_SHOP_RECORDS; ++i) {
        const sPERSONAL_SHOP_RECORD& record = PersonalShopData.records[i];
        if (record.info.code &&
            SameShopItem(record.info, item->info.code, item->info.serial, item->info.checksum))
            return i + 1;
    }
    return 0;
}

// Returns the bag slot from 1, or 0 if that slot no longer holds the same item. Serial and
// checksum must both agree, so another item put into the slot is not sold in its place.
int FindShopItemInInventory(const sITEM* item) {
    if (!item) return 0;
    const int slot = ShopBagSlot(*item);
    if (slot < 1 || slot > PSHOP_BAG_SLOTS) return 0;
    const sITEM& carried = InventoryWindow::page1[slot - 1];
    return carried.inUse && carried.info.serial == item->info.serial &&
                   carried.info.checksum == item->info.checksum
               ? slot
               : 0;
}

// What the owner would earn if all were sold: 5 potions at 300 and one sword at 2000 make 3500. It
// is summed in 64 bits because several large prices pass the range of an int.
int64_t PersonalShopTotal() {
    if (!PersonalShopWindow::isOpen) return 0;
    int64_t total = 0;
    for (const sITEM& registered : PersonalShopWindow::items) {
        if (!registered.inUse) continue;
        const int64_t count = IsPotionItemCode(registered.info.code) ? registered.info.count : 1;
        total += count * ShopAskingPrice(registered);
    }
    return total;
}

// The gold the player may still gain after the total given. It can be negative: a cap of 1,000,000
// with 900,000 held and a total of 150,000 gives -50,000.
int64_t GoldCapRemaining(int64_t total) {
    if (!PlayerInfo) return 0;
    const int64_t cap = GoldCapFor(PlayerInfo->level, PlayerInfo->classTier);
    if (cap < 0) return 0;
    return cap - PlayerInfo->money - total;
}

sITEM* GetPersonalShopSlotAtCursor() {
    if (!PersonalShopViewWindow::isOpen) return nullptr;
    const int x = FrameMouseX - PersonalShopLeft(PERSONAL_SHOP_VIEW_WINDOW), y = FrameMouseY;
    for (sITEM& item : PersonalShopViewWindow::items)
        if (item.inUse && x >= item.x && x < item.x + item.pixelWidth && y >= item.y &&
            y < item.y + item.pixelHeight)
            return &item;
    return nullptr;
}

int PersonalShopMain() {
    // Counts passes of this function, so the wait between two purchase clicks is measured in
    // frames.
    if (PersonalShopClickThrottle && ++PersonalShopClickTimer >= PERSONAL_SHOP_CLICK_FRAMES) {
        PersonalShopClickThrottle = 0;
        PersonalShopClickTimer = 0;
    }
    ClosePersonalShopIfEmpty();
    if (PersonalShopTitleBoxOpen && ChatEdit) {
        // The field is read anew in each pass while the box is open, so PersonalShopTitle is up to
        // date when OK is pressed.
        char typed[PERSONAL_SHOP_TITLE] = {};
        GetWindowTextA(ChatEdit, typed, sizeof typed);
        std::memcpy(PersonalShopTitle, typed, sizeof PersonalShopTitle);
        PersonalShopTitle[sizeof PersonalShopTitle - 1] = 0;
    }
    // All hover results are cleared first and set again below, so a closed window or a moved mouse
    // leaves none behind for the click handlers.
    PersonalShopHoverButton = PersonalShopViewButton = 0;
    PersonalShopViewWindow::hoveredItem = PersonalShopViewWindow::hoveredPrice = 0;
    PersonalShopHoveredOwnItem = 0;
    const int titleButton =
        PersonalShopTitleBoxOpen ? PersonalShopTitleButtonAt(FrameMouseX, FrameMouseY) : 0;
    PersonalShopTitleOkHover = titleButton == 1;
    PersonalShopTitleCancelHover = titleButton == 2;
    if (PersonalShopWindow::isOpen) {
        const int x = FrameMouseX - PersonalShopLeft(PERSONAL_SHOP_OWN_WINDOW), y = FrameMouseY;
        // Buttons do not react while an item is held or the title box is open.
        if (!HeldItem.inUse && !PersonalShopTitleBoxOpen)
            for (int b = 0; b < SHOP_BUTTONS; ++b)
                if (InsideShopRect(ShopButtonRects[b], x, y)) PersonalShopHoverButton = b + 1;
        for (int i = 0; i < PERSONAL_SHOP_RECORDS; ++i) {
            sITEM& item = PersonalShopWindow::items[i];
            if (!item.inUse || !InsideItem(item, x, y)) continue;
            PersonalShopHoveredOwnItem = i + 1;
            // A registration whose item has left the bag still counts as hovered, so it can be
            // cancelled, but it shows no price or information.
            if (const int slot = FindShopItemInInventory(&item)) {
                PersonalShopViewWindow::hoveredPrice = ShopAskingPrice(item);
                // The carried item's information, placed where the registration stands.
                ShownShopItem = InventoryWindow::page1[slot - 1];
                // Written to the copy, so the item in the bag keeps its own place. x goes from
                // window to screen coordinates; y is the same in both.
                ShownShopItem.x = PersonalShopLeft(PERSONAL_SHOP_OWN_WINDOW) + item.x;
                ShownShopItem.y = item.y;
                ItemInfoWindow::ShowItemTooltip(&ShownShopItem, 3, 0);
                // Drawn in the shop's pass, unanchored: so is the box.
                ItemInfoWindow::tooltipMode = ItemInfoWindow::TOOLTIP_NORMAL;
            }
        }
    }
    if (PersonalShopViewWindow::isOpen) {
        const int x = FrameMouseX - PersonalShopLeft(PERSONAL_SHOP_VIEW_WINDOW), y = FrameMouseY;
        if (!HeldItem.inUse)
            for (int b = 0; b < SHOP_BUTTONS; ++b)
                if (InsideShopRect(ShopButtonRects[b], x, y)) PersonalShopViewButton = b + 1;
        for (int i = 0; i < PERSONAL_SHOP_RECORDS; ++i) {
            sITEM& item = PersonalShopViewWindow::items[i];
            if (!item.inUse || !InsideItem(item, x, y)) continue;
            PersonalShopViewWindow::hoveredItem = i + 1;
            PersonalShopViewWindow::hoveredPrice = ShopAskingPrice(item);
            ShownShopItem = item;
            ShownShopItem.x = PersonalShopLeft(PERSONAL_SHOP_VIEW_WINDOW) + item.x;
            ItemInfoWindow::ShowItemTooltip(&ShownShopItem, 3, 0);
            ItemInfoWindow::tooltipMode = ItemInfoWindow::TOOLTIP_NORMAL;
        }
    }
    return 1;
}

// Offers the click to one taker after another: the title box, the area that brings back a hidden
// shop, a waiting drop, the own window and the viewed one. It returns 1 when the click is used up
// and 0 when others may have it.
int PersonalShopLButtonDown(int mouseX, int mouseY) {
    // The title box takes the clicks while it is open.
    if (PersonalShopTitleBoxOpen) {
        const int button = PersonalShopTitleButtonAt(mouseX, mouseY);
        if (button == 1) {
            std::memcpy(PersonalShopTitleSent, PersonalShopTitle, sizeof PersonalShopTitleSent);
            PersonalShopTitleSent[sizeof PersonalShopTitleSent - 1] = 0;
            CloseShopTitleBox();
            // From here the registrations are locked, and then the contents are built from them
            // and the shop is opened under the copied title.
            PersonalShopSelling = 1;
            BuildPersonalShopData();
        } else if (button == 2) {
            CloseShopTitleBox();
        }
        return 1;
    }
    // A selling shop that was hidden is shown again by a click in this square of the screen.
    if (PersonalShopSelling && !PersonalShopWindow::isOpen && mouseX >= 10 && mouseX <= 80 && mouseY >= 220 &&
        mouseY <= 290) {
        InterfaceMainBar::OpenWindow(PERSONAL_SHOP_OWN_WINDOW, 0, 0);
        return 1;
    }
    // The click after the pick drops the picked item where it stands, at the mouse.
    sITEM& picked = ShopRegisterItem.item;
    // The picking test keeps the click that picked the item from dropping it as well.
    if (PersonalShopWindow::isOpen && !PersonalShopSelling && picked.inUse && !ShopRegisterItem.picking) {
        // Centres the item on the mouse: a click at x = 200 with an item 44 wide puts its left
        // edge at 178.
        picked.x = mouseX - picked.pixelWidth / 2;
        picked.y = mouseY - picked.pixelHeight / 2;
        ValidateOwnShopDrop(&picked);
        return 1;
    }
    if (PersonalShopWindow::isOpen) {
        const int x = mouseX - PersonalShopLeft(PERSONAL_SHOP_OWN_WINDOW);
        if (InsideExit(x, mouseY)) {
            // Leaving a shop that does not sell gives it up; a selling one only hides.
            if (PersonalShopSelling)
                PersonalShopWindow::isOpen = 0;
            else
                PersonalShopWindow::Clear();
            return 1;
        }
        switch (PersonalShopHoverButton) {
        case PSHOP_BUTTON_STOP:
            if (PersonalShopSelling) {
                // Stopping keeps the registrations, so the owner can change them and start again.
                PersonalShopSelling = 0;
                SendShopClose();
            }
            return 1;
        case PSHOP_BUTTON_START: {
            if (PersonalShopSelling) return 1;
            bool any = false;
            // Looks for at least one registration: ClosePersonalShopIfEmpty would end an empty
            // shop at its next call.
            for (const sITEM& item : PersonalShopWindow::items)
                any = any || item.inUse;
            if (any) {
                PersonalShopTitleBoxOpen = 1;
                PersonalShopTitle[0] = 0;
                // The chat field takes the keys for the title, with the IME open.
                if (ChatEdit) SetWindowTextA(ChatEdit, "");
                ActiveChatEdit = ChatEdit;
                SetImeOpen(1);
            } else {
                MessageBoxWindow::ShowMessage(PSMSG_NOTHING_TO_SELL);
            }
            return 1;
        }
        default:
            break;
        }
        // A click on a registered item asks to take it back. While selling this is skipped,
        // because viewers already hold the contents.
        if (PersonalShopHoveredOwnItem && !PersonalShopSelling) {
            AskCancelShopItem(PersonalShopHoveredOwnItem);
            return 1;
        }
    }
    if (PersonalShopViewWindow::isOpen) {
        const int x = mouseX - PersonalShopLeft(PERSONAL_SHOP_VIEW_WINDOW);
        if (InsideExit(x, mouseY)) {
            PersonalShopViewWindow::Clear();
            return 1;
        }
        if (PersonalShopViewWindow::hoveredItem && !PersonalShopClickThrottle) {
            // Set before the attempt, so it holds back the next click even when this one was
            // refused.
            PersonalShopClickThrottle = 1;
            PersonalShopClickTimer = 0;
            BuyFromPersonalShop(PersonalShopViewWindow::hoveredItem - 1);
            return 1;
        }
        // The click ends here: the NPC shop's part would put the cursor back.
        if (PersonalShopViewButton == SHOP_BUTTON_BUY) {
            ShopCursorMode = SHOP_CURSOR_BUY;
            return 1;
        }
    }
    return 0;
}

// Goes by the item PersonalShopMain last found under the mouse, not by the click's own position,
// and buys as a left click does.
int PersonalShopRButtonDown(int, int) {
    if (!PersonalShopViewWindow::isOpen || !PersonalShopViewWindow::hoveredItem) return 0;
    BuyFromPersonalShop(PersonalShopViewWindow::hoveredItem - 1);
    return 1;
}
