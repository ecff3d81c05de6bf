#include "support/peer_trader.h"

#include "gamedata/unit_info.h"
#include "base/string_utils.h"
#include "items/item_services.h"
#include "items/personal_shop.h"
#include "net/message_codes.h"
#include "messages/pshop_messages.h"
#include "world/run_length.h"
#include "messages/trade_requests.h"
#include "support/message_bytes.h"
#include "units/unit_messages.h"
#include "world/item_serial.h"

#include <cstdio>
#include <cstring>

namespace net_test {

namespace {

sTRADE_OFFER MakeOffer() {
    static sTRADE_OFFER offer;
    std::memset(static_cast<void*>(&offer), 0, sizeof offer);
    sITEM& item = offer.items[0];
    // The item as the partner's client carries it: its definition row's looks and sizes.
    const int row = FindItemTableIndex(PeerTrader::kItemCode);
    if (row >= 0) item = ItemDefTable[row];
    item.info = sITEMINFO{};
    item.inUse = 1;
    if (!item.pixelWidth) item.pixelWidth = item.pixelHeight = 22;
    item.x = 21;
    item.y = 217;
    item.info.code = PeerTrader::kItemCode;
    std::snprintf(item.info.name, sizeof item.info.name, "%s", "Sample Rune");
    item.info.serial = PeerTrader::kItemSerial;
    item.info.reserved204 = PeerTrader::kItemWord204;
    item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
    offer.checked = 1;
    return offer;
}

} // namespace

PeerReplies PeerTrader::OnPosition(const PeerMessage& message) {
    int32_t x, y, z;
    if (!LastPlayerPlace(message, &x, &y, &z)) return {};
    const int64_t dx = x / kUnit - int64_t(kX), dz = z / kUnit - int64_t(kZ);
    if (dx * dx + dz * dz > int64_t(kAnnounceRange) * kAnnounceRange) return {};
    std::lock_guard<std::mutex> guard(lock_);
    if (!placed_) {
        y_ = y;
        placed_ = true;
    }
    // His shop's title hash rides on a state stream after the bundle that makes him.
    TransUnitStream head = MakeUnitStreamHeader(kId, 0, 0);
    head.life = head.lifeMax = 800;
    head.level = 1;
    const std::vector<BYTE> title = PackUnitStream(
        head, {}, {MakeStatusRecord(SUB_SHOP_TITLE, static_cast<int32_t>(GetNameHash(kShopTitle)), 0)});
    return {MakeUnitStateBundle({Place()}), title};
}

PeerReplies PeerTrader::OnShopSignRequest(const PeerMessage& message) const {
    if (message.bytes.size() < 24 || message.Word(12) != kId) return {};
    Bytes sign = Message(MSG_PSHOP_SIGN, 16 + PSHOP_TITLE_TEXT);
    Put(sign, 12, kId);
    std::memcpy(sign.data() + 16, kShopTitle, std::strlen(kShopTitle));
    return {sign};
}

std::vector<BYTE> PeerTrader::ShopContents(int32_t asker) {
    static sPERSONAL_SHOP_DATA contents;
    std::memset(static_cast<void*>(&contents), 0, sizeof contents);
    contents.ownerId = kId;
    const sTRADE_OFFER offer = MakeOffer();
    sPERSONAL_SHOP_RECORD& record = contents.records[0];
    record.info = offer.items[0].info;
    record.price = kShopPrice;
    record.x = 21;
    record.y = 86;
    std::vector<BYTE> m(PSHOP_DATA_HEADER + GetRLEPackedBound(static_cast<int>(sizeof contents)) +
                        PSHOP_DATA_TAIL);
    const int length = EncodeRLE(&contents, m.data() + PSHOP_DATA_HEADER, static_cast<int>(sizeof contents));
    m.resize(static_cast<size_t>(PSHOP_DATA_HEADER + length + PSHOP_DATA_TAIL));
    Put(m, 0, static_cast<int32_t>(m.size()));
    Put(m, 4, static_cast<int32_t>(MSG_PSHOP_DATA));
    Put(m, 8, kId);
    Put(m, 12, asker);
    return m;
}

PeerReplies PeerTrader::OnShopView(const PeerMessage& message) const {
    if (message.bytes.size() < 24 || message.Word(8) != kId) return {};
    return {ShopContents(message.Word(16))};
}

PeerReplies PeerTrader::OnShopPurchase(const PeerMessage& message) {
    if (message.bytes.size() < static_cast<size_t>(PSHOP_BUY_SIZE) || message.Word(8) != kId) return {};
    sPERSONAL_SHOP_PURCHASE purchase;
    std::memcpy(&purchase, message.bytes.data() + PSHOP_BUY_BODY, sizeof purchase);
    if (purchase.step != PSHOP_BUY_REQUEST) return {};
    const sTRADE_OFFER offer = MakeOffer();
    const sITEMINFO& rune = offer.items[0].info;
    std::lock_guard<std::mutex> guard(lock_);
    if (purchase.code != rune.code || purchase.serial != rune.serial || purchase.checksum != rune.checksum ||
        sold_)
        purchase.step = PSHOP_BUY_SOLD;
    else if (purchase.price != kShopPrice) {
        purchase.step = PSHOP_BUY_PRICE;
        purchase.price = kShopPrice;
    } else {
        purchase.step = PSHOP_BUY_DONE;
        sold_ = true;
    }
    Bytes answer = Message(MSG_PSHOP_BUY, PSHOP_BUY_SIZE);
    Put(answer, 8, message.Word(16));
    Put(answer, 16, kId);
    std::memcpy(answer.data() + PSHOP_BUY_BODY, &purchase, sizeof purchase);
    return {answer};
}

PeerReplies PeerTrader::OnInfoRequest(const PeerMessage& message) const {
    if (RequestedUnitId(message) != kId) return {};
    std::lock_guard<std::mutex> guard(lock_);
    return {
        MakeUnitInfo(Place(), {"Tamsin the Trader", "char\\sample\\hero.inf", UNIT_KIND_PLAYER, 30, 800})};
}

std::vector<BYTE> PeerTrader::Offer(int32_t playerId) const {
    const sTRADE_OFFER offer = MakeOffer();
    std::vector<BYTE> list(TRADE_ITEMS_MAX_SIZE);
    list.resize(static_cast<size_t>(BuildTradeItemList(&offer, playerId, list.data())));
    Put(list, 8, kId);
    Put(list, 12, playerId);
    return list;
}

PeerReplies PeerTrader::OnTradeRequest(const PeerMessage& message) {
    if (message.bytes.size() < static_cast<size_t>(TRADE_REQUEST_SIZE) || message.Word(12) != kId) return {};
    const int32_t player = message.Word(16);
    {
        std::lock_guard<std::mutex> guard(lock_);
        playerId_ = player;
    }
    switch (message.Word(8)) {
    case TRADE_STEP_ASK: {
        Bytes accept = Message(MSG_TRADE_REQUEST, TRADE_REQUEST_SIZE);
        Put(accept, 8, TRADE_STEP_ACCEPT);
        Put(accept, 12, player);
        Put(accept, 16, kId);
        return {accept};
    }
    case TRADE_STEP_START:
        return {Offer(player)};
    default:
        return {};
    }
}

PeerReplies PeerTrader::OnTradeItems(const PeerMessage& message) {
    if (message.bytes.size() < 16 || message.Word(12) != kId) return {};
    return {Offer(message.Word(8))};
}

PeerReplies PeerTrader::OnTradeReady(const PeerMessage& message) const {
    if (message.bytes.size() < static_cast<size_t>(TRADE_FINISH_SIZE) || message.Word(12) != kId) return {};
    Bytes ready = Message(MSG_TRADE_FINISH, TRADE_FINISH_SIZE);
    Put(ready, 8, kId);
    Put(ready, 12, message.Word(8));
    // His list, then the player's as he sees it: the player's message the other way round.
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        Put(ready, TRADE_FINISH_OWN_CODES + 4 * i, message.Word(TRADE_FINISH_OTHER_CODES + 4 * i));
        Put(ready, TRADE_FINISH_OWN_SUMS + 4 * i, message.Word(TRADE_FINISH_OTHER_SUMS + 4 * i));
        Put(ready, TRADE_FINISH_OTHER_CODES + 4 * i, message.Word(TRADE_FINISH_OWN_CODES + 4 * i));
        Put(ready, TRADE_FINISH_OTHER_SUMS + 4 * i, message.Word(TRADE_FINISH_OWN_SUMS + 4 * i));
    }
    return {ready};
}

PeerReplies PeerTrader::OnTradeKeys(const PeerMessage& message) const {
    if (message.bytes.size() < static_cast<size_t>(TRADE_CHECK_SIZE) || message.Word(12) != kId) return {};
    const sTRADE_OFFER offer = MakeOffer();
    Bytes keys = Message(MSG_TRADE_OFFER_CHECK, TRADE_CHECK_SIZE);
    Put(keys, 8, kId);
    Put(keys, 12, message.Word(8));
    Put(keys, TRADE_CHECK_CODES, static_cast<int32_t>(offer.items[0].info.code));
    Put(keys, TRADE_CHECK_SERIALS, offer.items[0].info.serial);
    Put(keys, TRADE_CHECK_SUMS, offer.items[0].info.checksum);
    return {keys};
}

} // namespace net_test
