#include "messages/trade_requests.h"

#include "base/process_globals.h"
#include "base/string_utils.h"
#include "items/held_item_search.h"
#include "items/item_services.h"
#include "messages/net_services.h"
#include "messages/network_upkeep.h"
#include "net/protocol.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "units/unit.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <cstring>

sTRADE_REQUEST_MESSAGE LastTradeRequest = {};
sBOX_ANSWER LastBoxAnswer = {};
int TradeRequestCount = 0;
int TradeListCount = 0;

namespace {

int32_t OwnId() {
    return PlayerUnit ? static_cast<int32_t>(PlayerUnit->serverId) : 0;
}

// A box answer built from its shared layout, kept as the last one like the others.
template <class T> int SendBoxAnswer(const T& message) {
    static_assert(sizeof(T) == sizeof(sBOX_ANSWER));
    std::memcpy(&LastBoxAnswer, &message, sizeof message);
    return LinkSend(lpConnData, &LastBoxAnswer, sizeof LastBoxAnswer, 1);
}

void StartQuietTime() {
    NetworkUpkeep.tradeQuietTime = GameClock + TRADE_QUIET_MS;
}

} // namespace

int SendShopViewRequest(smUNIT* unit) {
    if (!unit) return 0;
    const sPSHOP_ASK ask = MakePersonalShopViewAsk(static_cast<int32_t>(unit->serverId), OwnId());
    smCONNECTION* area = GetAreaConnection();
    return area ? LinkSend(area, &ask, sizeof ask, 1) : 0;
}

int SendTradeRequest(int targetId, int step) {
    LastTradeRequest = MakeTradeRequest(step, targetId, OwnId());
    ++TradeRequestCount;
    return LinkSend(lpConnUser, &LastTradeRequest, sizeof LastTradeRequest, 1);
}

int BuildTradeItemList(const sTRADE_OFFER* offer, int partnerId, uint8_t* message) {
    if (!offer || !message) return 0;
    // The partner sees the items without their serial: that key is handed over only in the check.
    static sTRADE_OFFER copy;
    std::memcpy(static_cast<void*>(&copy), offer, sizeof copy);
    for (sITEM& item : copy.items) {
        if (!item.inUse)
            std::memset(static_cast<void*>(&item), 0, sizeof item);
        else
            item.info.serial = 0;
    }
    std::memset(message, 0, TRADE_ITEMS_MAX_SIZE);
    // One byte over the limit tells a list that does not fit from one that just fits.
    const int packed = EncodeRLELimit(&copy, message + TRADE_ITEMS_HEADER, sizeof copy, TRADE_LIST_LIMIT + 1);
    if (packed > TRADE_LIST_LIMIT) {
        std::memset(message, 0, TRADE_ITEMS_MAX_SIZE);
        return 0;
    }
    sTRADE_ITEMS_HEAD head = MakeMessage<sTRADE_ITEMS_HEAD>(MSG_TRADE_ITEMS);
    head.head.size = packed + TRADE_ITEMS_HEADER + TRADE_ITEMS_TAIL;
    head.ownId = OwnId();
    head.partnerId = partnerId;
    std::memcpy(message, &head, sizeof head);
    return head.head.size;
}

int SendTradeItemList(const sTRADE_OFFER* offer, int partnerId) {
    static uint8_t message[TRADE_ITEMS_MAX_SIZE];
    const int size = BuildTradeItemList(offer, partnerId, message);
    if (!size) return 0;
    ++TradeListCount;
    // Sent on Main, and only while the User link is there.
    if (!lpConnUser || !lpConnMain) return 0;
    return LinkSend(lpConnMain, message, size, 1);
}

int SendTradeItems(int partnerId) {
    static sTRADE_OFFER offer;
    BuildOwnOffer(&offer);
    return SendTradeItemList(&offer, partnerId);
}

int SendTradeCheckList(const sTRADE_OFFER* offer, int partnerId) {
    if (DisconnectTime || !offer) return 0;
    sTRADE_KEYS message = MakeMessage<sTRADE_KEYS>(MSG_TRADE_OFFER_CHECK);
    message.ownId = OwnId();
    message.partnerId = partnerId;
    bool failed = false;
    // The search must not find the offered items in the trade window itself.
    const int wasOpen = TradeWindow::isOpen;
    TradeWindow::isOpen = 0;
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        const sITEM& item = offer->items[i];
        if (!item.inUse) continue;
        const sITEMINFO& info = item.info;
        int32_t sum = info.checksum;
        if (FindItemBySerial(info.code, info.serial, info.checksum)) failed = true;
        if (IsPotionCode(info.code)) sum = MakeTradePotionCheck(info.checksum, info.count);
        message.codes[i] = static_cast<int32_t>(info.code);
        message.serials[i] = info.serial;
        message.sums[i] = sum;
    }
    TradeWindow::isOpen = wasOpen;
    message.gold = offer->gold;
    if (!failed) {
        LinkSend(lpConnData, &message, TRADE_CHECK_SIZE, 1);
        SetDeferredDataMessage(&message, TRADE_CHECK_SIZE);
    }
    StartQuietTime();
    return 1;
}

int SendTradeCheck(int partnerId) {
    static sTRADE_OFFER offer;
    BuildOwnOffer(&offer);
    return SendTradeCheckList(&offer, partnerId);
}

int SendTradeFinish(int partnerId) {
    if (DisconnectTime) return 0;
    // The gold report goes first, even when an item's check then keeps the finish back: it only
    // tells the Data server what the own gold is.
    if (TradeWindow::ownGold) SendMoneyState();
    sTRADE_FINISH message = MakeMessage<sTRADE_FINISH>(MSG_TRADE_FINISH);
    message.ownId = OwnId();
    message.partnerId = partnerId;
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        const sITEM& own = TradeWindow::ownOffer[i];
        const sITEM& other = TradeWindow::partnerOffer.items[i];
        if (own.inUse) {
            message.ownCodes[i] = static_cast<int32_t>(own.info.code);
            message.ownSums[i] = own.info.checksum;
        }
        if (other.inUse) {
            message.otherCodes[i] = static_cast<int32_t>(other.info.code);
            message.otherSums[i] = other.info.checksum;
        }
    }
    // An offered item that fails its check keeps the finish back.
    for (const sITEM& item : TradeWindow::ownOffer)
        if (item.inUse && !VerifyItemChecksum(&item.info)) return 0;
    LinkSend(lpConnMain, &message, TRADE_FINISH_SIZE, 1);
    if (lpConnUser && lpConnUser != lpConnMain) LinkSend(lpConnUser, &message, TRADE_FINISH_SIZE, 1);
    StartQuietTime();
    return 1;
}

int SendTradeConfirm(int value, int flag) {
    return SendBoxAnswer(MakeTradeConfirm(flag, value));
}

// Mend: the amount alone (+12, the word before it 0) reads on the server as a gift of the fund
// items, not of gold: the server would take the player's vouchers, or refuse, while the box had
// already taken the gold from the client's own count, and the two counts parted. The box gave
// gold, so the message says so at +8.
int SendMoneyBoxAmount(int amount) {
    return SendBoxAnswer(MakeFundContribution(FUND_MODE_GOLD, amount));
}

int SendInputBoxAnswer(int value, const char* text) {
    return SendBoxAnswer(MakeInputBoxAnswer(text ? static_cast<int32_t>(GetNameHash(text)) : 0, value));
}

int SendInputBoxValue(int value) {
    return SendInputBoxAnswer(value, nullptr);
}

int SendServicePayment(int amount, int kind) {
    return SendBoxAnswer(MakeServicePayment(amount, kind));
}
