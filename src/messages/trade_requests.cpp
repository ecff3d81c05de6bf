#include "messages/trade_requests.h"

#include "base/process_globals.h"
#include "base/string_utils.h"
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

void PutWord(uint8_t* message, int offset, int32_t value) {
    std::memcpy(message + offset, &value, 4);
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
    return SendAreaCommand(MSG_PSHOP_VIEW, 0, static_cast<int>(unit->serverId), OwnId(), 0);
}

int SendTradeRequest(int targetId, int step) {
    LastTradeRequest = {TRADE_REQUEST_SIZE, MSG_TRADE_REQUEST, step, targetId, OwnId(), 0};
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
    const int size = packed + TRADE_ITEMS_HEADER + TRADE_ITEMS_TAIL;
    PutWord(message, 0, size);
    PutWord(message, 4, static_cast<int32_t>(MSG_TRADE_ITEMS));
    PutWord(message, 8, OwnId());
    PutWord(message, 12, partnerId);
    return size;
}

int SendTradeItemList(const sTRADE_OFFER* offer, int partnerId) {
    static uint8_t message[TRADE_ITEMS_MAX_SIZE];
    const int size = BuildTradeItemList(offer, partnerId, message);
    if (!size) return 0;
    ++TradeListCount;
    if (!lpConnUser) return 0;
    return LinkSend(lpConnMain, message, size, 1);
}

int SendTradeItems(int partnerId) {
    static sTRADE_OFFER offer;
    BuildOwnOffer(&offer);
    return SendTradeItemList(&offer, partnerId);
}

int SendTradeCheckList(const sTRADE_OFFER* offer, int partnerId) {
    if (DisconnectTime || !offer) return 0;
    uint8_t message[TRADE_CHECK_SIZE] = {};
    PutWord(message, 0, TRADE_CHECK_SIZE);
    PutWord(message, 4, static_cast<int32_t>(MSG_TRADE_OFFER_CHECK));
    PutWord(message, 8, OwnId());
    PutWord(message, 12, partnerId);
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
        PutWord(message, TRADE_CHECK_CODES + 4 * i, static_cast<int32_t>(info.code));
        PutWord(message, TRADE_CHECK_SERIALS + 4 * i, info.serial);
        PutWord(message, TRADE_CHECK_SUMS + 4 * i, sum);
    }
    TradeWindow::isOpen = wasOpen;
    PutWord(message, TRADE_CHECK_GOLD, offer->gold);
    if (!failed) {
        LinkSend(lpConnData, message, TRADE_CHECK_SIZE, 1);
        SetDeferredDataMessage(message, TRADE_CHECK_SIZE);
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
    // Checked before anything goes out, the gold report included.
    for (const sITEM& item : TradeWindow::ownOffer)
        if (item.inUse && !VerifyItemChecksum(&item.info)) return 0;
    if (TradeWindow::ownGold) SendMoneyState();
    uint8_t message[TRADE_FINISH_SIZE] = {};
    PutWord(message, 0, TRADE_FINISH_SIZE);
    PutWord(message, 4, static_cast<int32_t>(MSG_TRADE_FINISH));
    PutWord(message, 8, OwnId());
    PutWord(message, 12, partnerId);
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        const sITEM& own = TradeWindow::ownOffer[i];
        const sITEM& other = TradeWindow::partnerOffer.items[i];
        if (own.inUse) {
            PutWord(message, TRADE_FINISH_OWN_CODES + 4 * i, static_cast<int32_t>(own.info.code));
            PutWord(message, TRADE_FINISH_OWN_SUMS + 4 * i, own.info.checksum);
        }
        if (other.inUse) {
            PutWord(message, TRADE_FINISH_OTHER_CODES + 4 * i, static_cast<int32_t>(other.info.code));
            PutWord(message, TRADE_FINISH_OTHER_SUMS + 4 * i, other.info.checksum);
        }
    }
    LinkSend(lpConnMain, message, TRADE_FINISH_SIZE, 1);
    if (lpConnUser && lpConnUser != lpConnMain) LinkSend(lpConnUser, message, TRADE_FINISH_SIZE, 1);
    StartQuietTime();
    return 1;
}

int SendTradeConfirm(int value, int flag) {
    return SendBoxAnswer(MakeTradeConfirm(flag, value));
}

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
