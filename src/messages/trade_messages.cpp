// The trade and box messages of the receive dispatcher: a trade between two players from the
// request to the exchange, and the answers to the message boxes.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "interface/quest_services.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/prize_box.h"
#include "items/shop_window.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "net/message_families.h"
#include "messages/net_services.h"
#include "messages/network_upkeep.h"
#include "messages/pshop_messages.h"
#include "net/server_links.h"
#include "messages/trade_requests.h"
#include "messages/unit_finders.h"
#include "units/unit.h"
#include "world/item_serial.h"
#include "world/play_state.h"
#include "world/run_length.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr int CHANGE_CANCEL_COUNT = 3;

int32_t Word(const uint8_t* message, int offset) {
    int32_t value = 0;
    std::memcpy(&value, message + offset, 4);
    return value;
}

bool Overweight() {
    return PlayerInfo && PlayerInfo->weight > PlayerInfo->weightLimit;
}

void ShowOverweight() {
    MessageBoxWindow::ShowText("Không thể mang thêm được nữa ");
}

bool BlockingWindowOpen() {
    return WarehouseWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen ||
           PersonalShopViewWindow::isOpen || ItemResetWindow::isOpen;
}

// The character's name, bounded and terminated whatever the record holds.
void CopyName(const smUNIT* unit, char* out, size_t size) {
    const size_t length = strnlen(unit->smCharInfo.szName, sizeof unit->smCharInfo.szName);
    const size_t kept = length < size - 1 ? length : size - 1;
    std::memcpy(out, unit->smCharInfo.szName, kept);
    out[kept] = 0;
}

void StartTradeWith(smUNIT* unit) {
    char name[32];
    CopyName(unit, name, sizeof name);
    if (!TradeWindow::StartTrade(static_cast<int>(unit->serverId), name)) return;
    ClearPlayerTarget();
    SetPortraitChar(unit);
    TradeWindow::portraitHeld = 1;
    PartyWindow::AddWhisperName(name);
}

void OnTradeRequest(const uint8_t* message, int size) {
    if (size < TRADE_REQUEST_SIZE) return;
    const int step = Word(message, 8);
    const int id = Word(message, 16);
    smUNIT* unit = FindCharacterById(id);
    if (!unit || !unit->inUse || !unit->smCharInfo.szName[0] || BlockingWindowOpen()) return;
    switch (step) {
    case TRADE_STEP_ASK:
        if (!IsNearOwnCharacter(unit)) return;
        if (Overweight()) {
            ShowOverweight();
            return;
        }
        if (TradeWindow::isOpen) return;
        TradeWindow::requestPending = 1;
        TradeWindow::requestAge = 0;
        TradeWindow::partnerId = id;
        CopyName(unit, TradeWindow::partnerName, sizeof TradeWindow::partnerName);
        if (!TradeWindow::portraitHeld) {
            SetPortraitChar(unit);
            TradeWindow::portraitHeld = 0;
        }
        PartyWindow::AddWhisperName(TradeWindow::partnerName);
        return;
    case TRADE_STEP_ACCEPT:
        if (!IsNearOwnCharacter(unit) || ShopWindow::isOpen) return;
        if (Overweight()) {
            ShowOverweight();
            return;
        }
        if (TradeWindow::isOpen) return;
        SendTradeRequest(id, TRADE_STEP_START);
        StartTradeWith(unit);
        return;
    case TRADE_STEP_START:
        if (!TradeWindow::isOpen) StartTradeWith(unit);
        return;
    case TRADE_STEP_CANCEL:
        // Mend: only the partner ends the trade; a cancel from anyone else would clear an offer
        // that counts as handed over once the partner's keys came.
        if (!TradeWindow::isOpen || id != TradeWindow::partnerId) return;
        if (TradeWindow::partnerKeysReceived) {
            // The partner's keys came: the own offer counts as handed over.
            std::memset(static_cast<void*>(TradeWindow::ownOffer), 0, sizeof TradeWindow::ownOffer);
            TradeWindow::ownGold = 0;
        } else {
            // Mend: the server hands the keys on only once it has moved both offers, and tells a
            // cancel only when it moved nothing; after the partner's ready, a cancel without his
            // keys (his link dropped, the server's check refused) kept nothing back, and the next
            // save lost the offered items and gold the server still counted as the player's.
            TradeWindow::finalConfirmed = 0;
        }
        TradeWindow::CancelTrade();
        return;
    default:
        return;
    }
}

// Unpacks a partner list into offer: only a whole stream that fills the offer exactly counts.
bool UnpackPartnerList(const uint8_t* message, int size, sTRADE_OFFER* offer) {
    if (size < TRADE_ITEMS_HEADER + RLE_HEADER_SIZE || size > TRADE_ITEMS_MAX_SIZE) return false;
    const int available = size - TRADE_ITEMS_HEADER;
    const int stored = GetRLEStreamLength(message + TRADE_ITEMS_HEADER, available);
    int produced = 0;
    const int consumed = DecodeRLELimit(message + TRADE_ITEMS_HEADER, available, offer,
                                        static_cast<int>(sizeof *offer), &produced);
    return consumed > 0 && consumed == stored && produced == static_cast<int>(sizeof *offer);
}

void OnTradeItems(const uint8_t* message, int size) {
    if (!TradeWindow::isOpen || size < 12 || Word(message, 8) != TradeWindow::partnerId) return;
    static sTRADE_OFFER received;
    if (!UnpackPartnerList(message, size, &received)) return;
    std::memcpy(static_cast<void*>(&TradeWindow::partnerOffer), &received, sizeof received);
    std::memcpy(TradeWindow::lastPartnerOffer, message, static_cast<size_t>(size));
    TradeWindow::lastPartnerOfferSize = size;
    TradeWindow::RefreshPartnerList();
    TradeWindow::SendReadyWhenBoth();
    TradeWindow::partnerChangedLock = 1;
    TradeWindow::partnerChangedAge = 0;
    // Mend: the partner's commit arrives as this same list with its checked flag set; counted as a
    // change it would clear the own commit just as the partner's ready comes, and that ready then
    // cancels every trade. Only a list the partner has not committed is a change.
    if (!TradeWindow::ownChecked || TradeWindow::partnerOffer.checked || TradeWindow::finalConfirmed) return;
    TradeWindow::ownChecked = 0;
    if (++TradeWindow::changeCount < CHANGE_CANCEL_COUNT) {
        MessageBoxWindow::ShowMessage(12);
        SendTradeItems(TradeWindow::partnerId);
        return;
    }
    SendTradeRequest(TradeWindow::partnerId, TRADE_STEP_CANCEL);
    TradeWindow::CancelTrade();
}

// A slot against an entry of a list: a used item has the entry's code and checksum (a potion's
// only when checkPotions is set, and then by the high half of the entry's word against the low
// half of its own); an unused slot has code 0.
bool SlotMatches(const sITEM& item, uint32_t code, int32_t sum, bool checkPotions) {
    if (!item.inUse) return code == 0;
    if (item.info.code != code) return false;
    if (!IsPotionCode(code)) return item.info.checksum == sum;
    if (!checkPotions) return true;
    return ((static_cast<uint32_t>(sum) >> 16) & 0xFFFFu) ==
           (static_cast<uint32_t>(item.info.checksum) & 0xFFFFu);
}

void StartAnswerQuietTime() {
    NetworkUpkeep.tradeQuietTime = GameClock + TRADE_QUIET_MS;
}

void OnTradeKeys(const uint8_t* message, int size) {
    if (size < TRADE_CHECK_SIZE || DisconnectTime || TradeWindow::partnerKeysReceived || !TradeWindow::isOpen)
        return;
    if (Word(message, 8) != TradeWindow::partnerId) return;
    StartAnswerQuietTime();
    if (TradeWindow::lastPartnerOfferSize) {
        // The blocks as the partner's list showed them, before anything here touched them.
        static sTRADE_OFFER kept;
        if (UnpackPartnerList(TradeWindow::lastPartnerOffer, TradeWindow::lastPartnerOfferSize, &kept))
            for (int i = 0; i < TRADE_OFFER_SLOTS; ++i)
                TradeWindow::partnerOffer.items[i].info = kept.items[i].info;
    }
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        sITEM& item = TradeWindow::partnerOffer.items[i];
        const uint32_t code = static_cast<uint32_t>(Word(message, TRADE_CHECK_CODES + 4 * i));
        const int32_t serial = Word(message, TRADE_CHECK_SERIALS + 4 * i);
        const int32_t sum = Word(message, TRADE_CHECK_SUMS + 4 * i);
        if (!SlotMatches(item, code, sum, true)) {
            TradeWindow::CancelTrade();
            return;
        }
        if (!item.inUse) continue;
        item.info.serial = serial;
        if (!serial) item.inUse = 0;
        if (IsPotionCode(code)) StampItemSerial(&item.info);
    }
    TradeWindow::partnerKeysReceived = 1;
    if (TradeWindow::finalConfirmed) TradeWindow::FinishTrade();
}

void OnTradeReady(const uint8_t* message, int size) {
    if (size < TRADE_FINISH_SIZE || DisconnectTime || TradeWindow::finalConfirmed || !TradeWindow::isOpen)
        return;
    if (Word(message, 8) != TradeWindow::partnerId) return;
    if (!TradeWindow::ownChecked) {
        TradeWindow::CancelTrade();
        return;
    }
    TradeWindow::finalConfirmed = 1;
    TradeWindow::partnerOffer.checked = 1;
    StartAnswerQuietTime();
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        const uint32_t theirCode = static_cast<uint32_t>(Word(message, TRADE_FINISH_OWN_CODES + 4 * i));
        const int32_t theirSum = Word(message, TRADE_FINISH_OWN_SUMS + 4 * i);
        const uint32_t ownCode = static_cast<uint32_t>(Word(message, TRADE_FINISH_OTHER_CODES + 4 * i));
        const int32_t ownSum = Word(message, TRADE_FINISH_OTHER_SUMS + 4 * i);
        if (!SlotMatches(TradeWindow::partnerOffer.items[i], theirCode, theirSum, false) ||
            !SlotMatches(TradeWindow::ownOffer[i], ownCode, ownSum, false))
            return;
    }
    SendTradeCheck(TradeWindow::partnerId);
    if (TradeWindow::partnerKeysReceived) TradeWindow::FinishTrade();
}

// The NPC shop keeps no numbered sale states: the purchase it waits on is the sale the server
// closes here.
void OnShopClose() {
    if (!ShopWindow::isOpen || !ShopPurchasePending) return;
    ShopPurchasePending = 0;
    ShopBoxTarget = nullptr;
    MessageBoxWindow::CloseAmountBoxes();
}

// The input box's answer: a prize the server hands over, or the prize box to show. The fields
// are read only as far as the message holds them.
constexpr int PRIZE_NAME_AT = offsetof(sGIFT_ANSWER, itemName),
              PRIZE_NAME_SIZE = sizeof(sGIFT_ANSWER::itemName);
constexpr int PRIZE_TEXT_AT = offsetof(sGIFT_ANSWER, text), PRIZE_TEXT_BYTES = sizeof(sGIFT_ANSWER::text);
constexpr int PRIZE_CODE_AT = offsetof(sGIFT_ANSWER, nextCode),
              PRIZE_AMOUNT_AT = offsetof(sGIFT_ANSWER, nextValue);
constexpr int PRIZE_VALUE_AT = offsetof(sGIFT_ANSWER, nextExtra),
              PRIZE_FLAG_AT = offsetof(sGIFT_ANSWER, hasItem);
constexpr int PRIZE_WEIGHT_AT = offsetof(sGIFT_ANSWER, count), PRIZE_ITEM_AT = offsetof(sGIFT_ANSWER, item);
constexpr int MESSAGE_OVERWEIGHT_ROW = 1;

void OnInputBoxAnswer(const uint8_t* bytes, int size) {
    if (size < PRIZE_ITEM_AT) return;
    if (Word(bytes, PRIZE_FLAG_AT)) {
        if (size < PRIZE_ITEM_AT + static_cast<int>(sizeof(sITEMINFO))) return;
        sITEMINFO info;
        std::memcpy(&info, bytes + PRIZE_ITEM_AT, sizeof info);
        TakePrizeItem(&info);
        SaveGame();
        return;
    }
    if (Overweight()) {
        MessageBoxWindow::ShowMessage(MESSAGE_OVERWEIGHT_ROW);
        return;
    }
    const uint32_t code = static_cast<uint32_t>(Word(bytes, PRIZE_CODE_AT));
    if (!code) return;
    if (PlayerInfo && PlayerInfo->weight + Word(bytes, PRIZE_WEIGHT_AT) > PlayerInfo->weightLimit) {
        MessageBoxWindow::ShowMessage(MESSAGE_OVERWEIGHT_ROW);
        return;
    }
    FillPrizeBox(code, Word(bytes, PRIZE_AMOUNT_AT), Word(bytes, PRIZE_VALUE_AT),
                 reinterpret_cast<const char*>(bytes + PRIZE_NAME_AT), PRIZE_NAME_SIZE,
                 reinterpret_cast<const char*>(bytes + PRIZE_TEXT_AT), PRIZE_TEXT_BYTES);
    // Mend: the prize record alone is drawn by no window and has no button, so an offered gift
    // could never be claimed. The offer also opens the reward offer box, whose Yes sends the claim
    // (with a control number when the value word asks for one).
    OpenRewardOffer(code, Word(bytes, PRIZE_AMOUNT_AT), PrizeBox.item.info.name, PrizeBox.text,
                    Word(bytes, PRIZE_VALUE_AT));
}

} // namespace

int RecvTradeMessage(smCONNECTION*, const void* message, int size) {
    if (!message || size < 8) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(message);
    switch (static_cast<uint32_t>(Word(bytes, 4))) {
    case MSG_TRADE_REQUEST:
        OnTradeRequest(bytes, size);
        return 1;
    case MSG_TRADE_ITEMS:
        OnTradeItems(bytes, size);
        return 1;
    case MSG_TRADE_OFFER_CHECK:
        OnTradeKeys(bytes, size);
        return 1;
    case MSG_TRADE_FINISH:
        OnTradeReady(bytes, size);
        return 1;
    case MSG_SHOP_CLOSE:
        OnShopClose();
        return 1;
    case MSG_BOX_RESULT:
        MessageBoxWindow::OpenStarBox();
        return 1;
    case MSG_TRADE_CONFIRM:
        if (size >= 16) MessageBoxWindow::SetStarCount(Word(bytes, 12));
        return 1;
    case MSG_AMOUNT_BOX:
        MessageBoxWindow::OpenAmountBox(9);
        return 1;
    case MSG_INPUT_BOX_ANSWER:
        OnInputBoxAnswer(bytes, size);
        return 1;
    case MSG_PSHOP_VIEW:
    case MSG_PSHOP_SIGN:
    case MSG_PSHOP_DATA:
    case MSG_PSHOP_BUY:
        RecvPersonalShopMessage(bytes, size);
        return 1;
    default:
        return 0;
    }
}
