/*
 * Carries an item and gold trade with one partner from opening to finish or cancel, with all its
 * state in TradeWindow's static members. StartTrade resets that state; FitHeldItem then finds a
 * target for the held item, and PlaceInOffer moves the item into ownOffer and sends the offer.
 * CheckOwnOffer tests that the partner's offer can be received before it sets the own check, and
 * SendReadyWhenBoth reports ready once both sides are checked. FinishTrade drops the own offer and
 * takes the partner's, while CancelTrade gives the own items and gold back. Both end with the
 * offers cleared, so nothing can be handed out twice.
 */
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "gamedata/item_info.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/box_item_links.h"
#include "items/held_item.h"
#include "items/inventory.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/timed_item_list.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "messages/network_upkeep.h"
#include "messages/trade_requests.h"
#include "sound/game_sound.h"
#include "net/link_hooks.h"
#include "units/unit.h"
#include "world/warp_links.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

int TradeWindow::isOpen = 0;
int TradeWindow::partnerId = 0;
char TradeWindow::partnerName[32] = {};
int TradeWindow::requestPending = 0;
sITEM TradeWindow::ownOffer[TRADE_OFFER_SLOTS];
int32_t TradeWindow::ownGold = 0;
int32_t TradeWindow::ownWeight = 0;
int32_t TradeWindow::ownChecked = 0;
sTRADE_OFFER TradeWindow::partnerOffer;
int TradeWindow::readySent = 0;
int TradeWindow::finalConfirmed = 0;
int TradeWindow::partnerKeysReceived = 0;
int TradeWindow::changeCount = 0;
int TradeWindow::requestAnswer = 0;

namespace {

// A lost link ends an open trade: the partner is told, where a link still reaches him.
[[maybe_unused]] const bool LinkTradeHookSet = [] {
    // The constant exists only for its initializer, which installs this hook during static
    // initialization, before any trade can open.
    LinkGameHooks.linkLost = [] {
        if (!TradeWindow::isOpen) return;
        SendTradeRequest(TradeWindow::partnerId, 3);
        TradeWindow::CancelTrade();
    };
    return true;
}();

} // namespace
int TradeWindow::cancelAllowed = 0;
int TradeWindow::partnerChangedLock = 0;
uint8_t TradeWindow::lastPartnerOffer[TRADE_ITEMS_MAX_SIZE];
int TradeWindow::lastPartnerOfferSize = 0;
int TradeWindow::requestAge = 0;
int TradeWindow::cancelAllowedAge = 0;
int TradeWindow::partnerChangedAge = 0;
int TradeWindow::portraitHeld = 0;
sITEM TradeWindow::partnerCopy[TRADE_OFFER_SLOTS];

namespace {

constexpr int TRADE_SOUND_VOLUME = 400;
constexpr int MONEY_SOUND = 18;
constexpr int TRADE_WINDOW_ID = 4;
constexpr int GOLD_BOX_KIND = 5;

// Gold, weight and check are cleared along with the slots, because BuildOwnOffer copies all four
// into the block it fills.
void ClearOwnOffer() {
    std::memset(static_cast<void*>(TradeWindow::ownOffer), 0, sizeof TradeWindow::ownOffer);
    TradeWindow::ownGold = 0;
    TradeWindow::ownWeight = 0;
    TradeWindow::ownChecked = 0;
}

void ClearPartnerOffer() {
    std::memset(static_cast<void*>(&TradeWindow::partnerOffer), 0, sizeof TradeWindow::partnerOffer);
}

// Items that stay on the mouse when a cancelled trade finds no room for them.
bool StaysOnMouse(uint32_t code) {
    // Only the upper 16 bits, the kind family, are compared here; any other item is judged by its
    // full code in IsTimeLimitedItem.
    switch (code & 0xFFFF0000u) {
    case 0x080B0000u:
    case 0x080C0000u:
    case 0x09010000u:
    case 0x09020000u:
    case 0x08030000u:
        return true;
    default:
        return IsTimeLimitedItem(static_cast<int32_t>(code));
    }
}

// An item into the bag: requirements first, then the shown page, then the other page; thrown on
// the ground when neither takes it. The slot is freed either way.
void ReturnToBag(sITEM* item, bool tryOtherPage) {
    InventoryWindow::CheckItemRequirements(item);
    if (InventoryWindow::AddItem(item, 0)) {
        item->inUse = 0;
        return;
    }
    if (tryOtherPage) {
        // shownPage counts from 0 while SwapPage is given 1 or 2: page 0 leads to 2, any other
        // page to 1. The page is not swapped back, so the next returned item is tried on this page
        // first.
        InventoryWindow::SwapPage(InventoryWindow::shownPage == 0 ? 2 : 1);
        if (InventoryWindow::AddItem(item, 0)) {
            item->inUse = 0;
            return;
        }
    }
    ThrowMouseItem(item);
    item->inUse = 0;
}

void GiveGold(int32_t gold) {
    // Zero or negative gold changes nothing, sends nothing and plays no sound, so callers pass an
    // offer's gold unchecked.
    if (gold <= 0) return;
    AddMoney(gold);
    SendMoneyState();
    PlayInterfaceSound(MONEY_SOUND, TRADE_SOUND_VOLUME);
}

int CarriedWeight() {
    return PlayerInfo ? PlayerInfo->weight : 0;
}
int WeightCapacity() {
    return PlayerInfo ? PlayerInfo->weightLimit : 0;
}

// The kind families and codes a trade never takes.
bool RefusedForTrade(const sITEMINFO& info) {
    // These match on the upper 16 bits, so one entry refuses a whole family: 0x080B0300 is masked
    // to 0x080B0000 and found here.
    static const uint32_t families[] = {0x02060000, 0x02070000, 0x02100000, 0x030A0000,
                                        0x08030000, 0x080B0000, 0x080C0000, 0x080F0000,
                                        0x08100000, 0x08110000, 0x09010000, 0x09020000};
    static const uint32_t codes[] = {
        0x02012F00, 0x02052F00, 0x02014600, 0x02054600, 0x02014700, 0x02054700, 0x02022F00, 0x02023000,
        0x02023100, 0x02023200, 0x03022F00, 0x03023000, 0x03023100, 0x03023200, 0x03053000, 0x03053100,
        0x03013400, 0x03013500, 0x08040100, 0x08040700, 0x08040800, 0x01014300, 0x01014400, 0x01014500,
        0x01024300, 0x01024400, 0x01024500, 0x01034300, 0x01034400, 0x01034500, 0x01044300, 0x01044400,
        0x01044500, 0x01054300, 0x01054400, 0x01054500, 0x01064300, 0x01064400, 0x01064500, 0x01074400,
        0x01074500, 0x01074600, 0x01084300, 0x01084400, 0x01084500, 0x02016200, 0x02016300, 0x02016400,
        0x02056200, 0x02056300, 0x02056400};
    const uint32_t code = info.code;
    if (info.originMark == 1 || info.originMark == 2 || info.specialKind == 3 || code == 0x07013200)
        return true;
    for (uint32_t family : families)
        if ((code & 0xFFFF0000u) == family) return true;
    // Here the whole code must match, so other items of the same family are not caught by this
    // table.
    for (uint32_t c : codes)
        if (code == c) return true;
    // The runs 0x02013000..0x02013E00 and 0x02053000..0x02053E00.
    for (uint32_t base : {0x02013000u, 0x02053000u})
        if (code >= base && code <= base + 0xE00 && (code & 0xFF) == 0) return true;
    return IsRefusedBy(TradeRefusalList, info);
}

} // namespace

void BuildOwnOffer(sTRADE_OFFER* offer) {
    if (!offer) return;
    std::memcpy(static_cast<void*>(offer->items), TradeWindow::ownOffer, sizeof offer->items);
    offer->gold = TradeWindow::ownGold;
    offer->weight = TradeWindow::ownWeight;
    offer->checked = TradeWindow::ownChecked;
    offer->unused = 0;
}

int TradeWindow::OfferWeight(const sITEM* items) {
    int weight = 0;
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        if (!items[i].inUse) continue;
        // A potion slot weighs one per potion, whatever info.weight says: 30 potions and an item
        // of weight 25 give 55.
        weight += items[i].slotMask == SLOT_POTION ? items[i].info.count : items[i].info.weight;
    }
    return weight;
}

int TradeWindow::StartTrade(int id, const char* name) {
    // A running trade is never restarted, since the resets below would wipe items already in the
    // own offer.
    if (isOpen) return 0;
    isOpen = 1;
    InventoryWindow::isOpen = 1;
    InterfaceMainBar::OpenWindow(TRADE_WINDOW_ID, 0, 0);
    isOpen = 1;
    partnerId = id;
    std::snprintf(partnerName, sizeof partnerName, "%s", name ? name : "");
    requestPending = 0;
    readySent = finalConfirmed = partnerKeysReceived = changeCount = 0;
    cancelAllowed = partnerChangedLock = 0;
    cancelAllowedAge = partnerChangedAge = 0;
    TradeFamily.offerTakenLock = TradeFamily.offerTakenAge = 0;
    lastPartnerOfferSize = 0;
    ClearOwnOffer();
    ClearPartnerOffer();
    return 1;
}

int PartnerIconRow(const sITEM& item) {
    // A puzzle piece that is not a whole stack shows the first piece's icon.
    constexpr uint32_t PUZZLE_FAMILY_A = 0x08060000u, PUZZLE_FAMILY_B = 0x08070000u;
    const uint32_t family = item.info.code & 0xFFFF0000u;
    // Both families fall back to the first table row of family A: a family B piece with count 1
    // shows that row, while one with count 5 goes on to its own row. If the table has no family A
    // row, the item's own row is used too.
    if ((family == PUZZLE_FAMILY_A || family == PUZZLE_FAMILY_B) && item.info.count <= 1) {
        for (int i = 0; i < ITEM_DEF_COUNT; ++i)
            if ((ItemDefTable[i].itemCode & 0xFFFF0000u) == PUZZLE_FAMILY_A) return i;
    }
    return FindItemTableIndex(item.info.code);
}

int TradeWindow::RefreshPartnerList() {
    for (sITEM& item : partnerOffer.items) {
        if (!item.inUse) continue;
        // The block comes whole from the partner's client, with the icon handle of his process;
        // here that number names another picture or none, and the item took it into the bag, where
        // it showed as an empty box. The icon is this client's own, loaded by code where it is drawn.
        item.image = 0;
        const int row = PartnerIconRow(item);
        if (row >= 0) LoadItemIcon(row);
    }
    return 1;
}

int TradeWindow::PlaceInOffer(sITEM* item) {
    if (!item || !item->inUse) return 0;
    for (sITEM& slot : ownOffer) {
        if (slot.inUse) continue;
        // The slot takes a full copy, then moves to the target that the fit stored in the item.
        // FitHeldItem must therefore have run for this item at its current position.
        slot = *item;
        slot.x = item->targetX;
        slot.y = item->targetY;
        item->inUse = 0;
        // Any change to the offer withdraws the own check, so the player has to confirm the new
        // contents.
        ownChecked = 0;
        PlayInterfaceSound(slot.soundKind, TRADE_SOUND_VOLUME);
        // BuildOwnOffer copies the stored ownWeight, so the total is brought up to date before the
        // offer is sent.
        ownWeight = OfferWeight(ownOffer);
        SendTradeItems(partnerId);
        return 1;
    }
    // All slots are taken: the item keeps its inUse and stays where it was.
    MessageBoxWindow::ShowMessage(5);
    return 0;
}

int TradeWindow::TakePartnerItems() {
    // The other page is not tried here: what AddItem refuses goes to the ground.
    for (sITEM& item : partnerOffer.items)
        if (item.inUse) ReturnToBag(&item, false);
    GiveGold(partnerOffer.gold);
    ClearPartnerOffer();
    isOpen = 0;
    partnerChangedLock = 0;
    InventoryWindow::RecalcWeight();
    return 1;
}

int TradeWindow::FinishTrade() {
    // The own gold left the player when it was offered; the items left with the keys.
    ClearOwnOffer();
    ClearPortrait();
    portraitHeld = 0;
    TakePartnerItems();
    // Saving comes last, so that the received items and gold are already with the player.
    SaveGame();
    return 1;
}

int TradeWindow::CheckCanReceive() {
    // The fit is rehearsed on copies of the bag page and of the offer, so a failed trial leaves
    // the real ones untouched. Each placed item stays in trialPage and takes room from the next.
    std::memcpy(static_cast<void*>(trialPage), InventoryWindow::page1, sizeof trialPage);
    std::memcpy(static_cast<void*>(partnerCopy), partnerOffer.items, sizeof partnerCopy);
    // Reaching the limit exactly is allowed: 300 carried plus 40 offered passes at a limit of 340,
    // 41 does not.
    if (CarriedWeight() + OfferWeight(partnerCopy) > WeightCapacity()) {
        MessageBoxWindow::ShowMessage(1);
        return 0;
    }
    for (sITEM& item : partnerCopy) {
        if (!item.inUse) continue;
        if (!TrialPlaceInTrialPage(&item)) {
            MessageBoxWindow::ShowMessage(0);
            return 0;
        }
    }
    if (partnerOffer.gold > 0 && !CheckGoldLimit(partnerOffer.gold)) return 0;
    return 1;
}

int TradeWindow::SendReadyWhenBoth() {
    // readySent makes this a one-time message per trade, so it can be called again whenever either
    // check changes.
    if (!isOpen || !ownChecked || !partnerOffer.checked || readySent) return 0;
    SendTradeFinish(partnerId);
    readySent = 1;
    return 1;
}

int TradeWindow::CheckOwnOffer() {
    // No check is accepted while an item is on the mouse or while either lock runs, which gives
    // the player time to notice a changed offer.
    if (!isOpen || HeldItem.inUse || TradeFamily.offerTakenLock || partnerChangedLock) return 0;
    if (!CheckCanReceive()) return 0;
    // The check is set before sending, since it is part of the offer that BuildOwnOffer fills.
    ownChecked = 1;
    SendTradeItems(partnerId);
    SendReadyWhenBoth();
    return 1;
}

int TradeWindow::FitHeldItem(sITEM* item) {
    if (!item) return 0;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    // With an origin of -50 the area spans y 195 to 283. The result is 1 for a refused item as
    // well, so a caller must read cursorState before placing it.
    if (!FitHeldItemInArea(item, left + 21, y0 + 245, left + 219, y0 + 333, FAMILY_TRADE)) return 0;
    if (TradeFamily.cursorState == CURSOR_PLACE && RefusedForTrade(item->info))
        TradeFamily.cursorState = CURSOR_REFUSED;
    return 1;
}

int TradeWindow::CancelTrade() {
    // Clearing first leaves the loop and GiveGold below with nothing to return; otherwise goods
    // already handed over would come back to the player.
    if (finalConfirmed) {
        // The partner's ready came while checked: the offer counts as handed over.
        ClearOwnOffer();
        ClearPartnerOffer();
    }
    for (sITEM& item : ownOffer)
        if (item.inUse) ReturnToBag(&item, true);
    GiveGold(ownGold);
    ownGold = 0;
    // The held item is tried in the bag first and thrown only if it found no room and StaysOnMouse
    // does not keep it.
    if (HeldItem.inUse && !InventoryWindow::AddItem(&HeldItem, 0) && !StaysOnMouse(HeldItem.info.code))
        ThrowMouseItem(&HeldItem);
    if (AmountBoxes[GOLD_BOX_KIND].open) CloseAmountBox(GOLD_BOX_KIND);
    isOpen = 0;
    MessageBoxWindow::ShowMessage(6);
    ClearOwnOffer();
    ClearPartnerOffer();
    partnerChangedLock = 0;
    readySent = finalConfirmed = partnerKeysReceived = 0;
    ClearPortrait();
    portraitHeld = 0;
    // The weight is recounted after every item has reached its final place.
    InventoryWindow::RecalcWeight();
    return 1;
}
