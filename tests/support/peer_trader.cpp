/*
 * Plays a second character who trades one sample item with the player and sells the same item from
 * a personal shop. Requests that are malformed or name another id get an empty reply. The trade
 * offer, the keys, the shop contents and the purchase check all take the item from MakeOffer, so
 * its code, serial and checksum agree wherever the client compares them. The handlers share his
 * height and the sold flag under lock_.
 */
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
    // The static object still holds the last call's offer, so it is cleared and rebuilt each time.
    // Callers get a copy and cannot alter the next offer through it.
    std::memset(static_cast<void*>(&offer), 0, sizeof offer);
    sITEM& item = offer.items[0];
    // The item as the partner's client carries it: its definition row's looks and sizes.
    const int row = FindItemTableIndex(PeerTrader::kItemCode);
    // Without a table row the item stays zeroed, and the fields set below are still enough to
    // identify it.
    if (row >= 0) item = ItemDefTable[row];
    // Drops the info block copied from the row, so only the fields filled in below differ from
    // their initial values.
    item.info = sITEMINFO{};
    item.inUse = 1;
    // A row without a width gets 22 by 22 pixels, whatever its height says.
    if (!item.pixelWidth) item.pixelWidth = item.pixelHeight = 22;
    item.x = 21;
    item.y = 217;
    item.info.code = PeerTrader::kItemCode;
    std::snprintf(item.info.name, sizeof item.info.name, "%s", "Sample Rune");
    item.info.serial = PeerTrader::kItemSerial;
    item.info.reserved204 = PeerTrader::kItemWord204;
    // Follows the name, serial and word at 204, since the checksum function is given the whole
    // block.
    item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
    offer.checked = 1;
    return offer;
}

} // namespace

PeerReplies PeerTrader::OnPosition(const PeerMessage& message) {
    int32_t x, y, z;
    if (!LastPlayerPlace(message, &x, &y, &z)) return {};
    // Positions are fixed point, 256 to a whole unit. Squared distances are compared in 64 bits,
    // where large coordinates cannot overflow. The edge counts as near: 1600 units off along x
    // gives 2560000, equal to the limit, while 1601 is out of range.
    const int64_t dx = x / kUnit - int64_t(kX), dz = z / kUnit - int64_t(kZ);
    if (dx * dx + dz * dz > int64_t(kAnnounceRange) * kAnnounceRange) return {};
    std::lock_guard<std::mutex> guard(lock_);
    // The first position in range fixes his height; later ones leave it alone, so he does not rise
    // and sink with the player.
    if (!placed_) {
        y_ = y;
        placed_ = true;
    }
    // His shop's title hash rides on a state stream after the bundle that makes him.
    TransUnitStream head = MakeUnitStreamHeader(kId, 0, 0);
    head.life = head.lifeMax = 800;
    head.level = 1;
    // Only the hash of kShopTitle goes out here; OnShopSignRequest sends the text from the same
    // constant, so the two match.
    const std::vector<BYTE> title = PackUnitStream(
        head, {}, {MakeStatusRecord(SUB_SHOP_TITLE, static_cast<int32_t>(GetNameHash(kShopTitle)), 0)});
    return {MakeUnitStateBundle({Place()}), title};
}

PeerReplies PeerTrader::OnShopSignRequest(const PeerMessage& message) const {
    // The length is tested first, so that Word does not read the owner id beyond a short message.
    if (message.bytes.size() < static_cast<size_t>(PSHOP_ASK_SIZE) ||
        message.Word(offsetof(sPSHOP_ASK, ownerId)) != kId)
        return {};
    return {BytesOf(MakePersonalShopSign(kId, kShopTitle))};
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
    // Sized for the longest possible packing between header and tail, then cut down once EncodeRLE
    // has told the real length.
    std::vector<BYTE> m(PSHOP_DATA_HEADER + GetRLEPackedBound(static_cast<int>(sizeof contents)) +
                        PSHOP_DATA_TAIL);
    const int length = EncodeRLE(&contents, m.data() + PSHOP_DATA_HEADER, static_cast<int>(sizeof contents));
    m.resize(static_cast<size_t>(PSHOP_DATA_HEADER + length + PSHOP_DATA_TAIL));
    sPSHOP_DATA_HEAD head = MakeMessage<sPSHOP_DATA_HEAD>(MSG_PSHOP_DATA);
    // The total size is known only after packing, which is why the head is filled in last and
    // copied over the front.
    head.head.size = static_cast<int32_t>(m.size());
    head.ownerId = kId;
    head.askerId = asker;
    std::memcpy(m.data(), &head, sizeof head);
    return m;
}

PeerReplies PeerTrader::OnShopView(const PeerMessage& message) const {
    sPSHOP_ASK ask;
    if (!ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &ask) || ask.word8 != kId)
        return {};
    return {ShopContents(ask.askerId)};
}

PeerReplies PeerTrader::OnShopPurchase(const PeerMessage& message) {
    sPSHOP_PURCHASE_MESSAGE asked;
    if (!ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &asked) ||
        asked.receiverId != kId)
        return {};
    sPERSONAL_SHOP_PURCHASE purchase = asked.purchase;
    if (purchase.step != PSHOP_BUY_REQUEST) return {};
    const sTRADE_OFFER offer = MakeOffer();
    const sITEMINFO& rune = offer.items[0].info;
    // Held from the test of sold_ until it is set, so two purchases at once cannot both succeed.
    std::lock_guard<std::mutex> guard(lock_);
    // The item's identity and the sold flag are checked before the price. The right item asked for
    // at 250 comes back as PSHOP_BUY_PRICE with the price 300 and stays unsold, so the buyer can
    // ask again.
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
    return {BytesOf(MakePersonalShopPurchase(asked.senderId, kId, purchase))};
}

PeerReplies PeerTrader::OnInfoRequest(const PeerMessage& message) const {
    if (RequestedUnitId(message) != kId) return {};
    // Place() reads y_, which is 0 until a position in range has set it.
    std::lock_guard<std::mutex> guard(lock_);
    return {
        MakeUnitInfo(Place(), {"Tamsin the Trader", "char\\sample\\hero.inf", UNIT_KIND_PLAYER, 30, 800})};
}

std::vector<BYTE> PeerTrader::Offer(int32_t playerId) const {
    const sTRADE_OFFER offer = MakeOffer();
    std::vector<BYTE> list(TRADE_ITEMS_MAX_SIZE);
    list.resize(static_cast<size_t>(BuildTradeItemList(&offer, playerId, list.data())));
    // Written after the list is built, so it names him as its owner whatever id the builder put
    // there.
    Put(list, offsetof(sTRADE_ITEMS_HEAD, ownId), kId);
    return list;
}

PeerReplies PeerTrader::OnTradeRequest(const PeerMessage& message) {
    sTRADE_REQUEST_MESSAGE request;
    if (!ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &request) ||
        request.partnerId != kId)
        return {};
    const int32_t player = request.ownId;
    {
        std::lock_guard<std::mutex> guard(lock_);
        playerId_ = player;
    }
    switch (request.step) {
    case TRADE_STEP_ASK:
        return {BytesOf(MakeTradeRequest(TRADE_STEP_ACCEPT, player, kId))};
    case TRADE_STEP_START:
        return {Offer(player)};
    default:
        return {};
    }
}

PeerReplies PeerTrader::OnTradeItems(const PeerMessage& message) {
    // Only the head is read: the player's items have no influence on the offer sent back.
    sTRADE_ITEMS_HEAD head;
    if (!ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &head) ||
        head.partnerId != kId)
        return {};
    return {Offer(head.ownId)};
}

PeerReplies PeerTrader::OnTradeReady(const PeerMessage& message) const {
    sTRADE_FINISH theirs;
    if (!ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &theirs) ||
        theirs.partnerId != kId)
        return {};
    sTRADE_FINISH ready = MakeMessage<sTRADE_FINISH>(MSG_TRADE_FINISH);
    ready.ownId = kId;
    ready.partnerId = theirs.ownId;
    // His list, then the player's as he sees it: the player's message the other way round.
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        // The codes and sums come from the player's message, not from MakeOffer, so his ready
        // agrees with whatever the player's client sent. A code in the player's otherCodes[0]
        // returns in ownCodes[0].
        ready.ownCodes[i] = theirs.otherCodes[i];
        ready.ownSums[i] = theirs.otherSums[i];
        ready.otherCodes[i] = theirs.ownCodes[i];
        ready.otherSums[i] = theirs.ownSums[i];
    }
    return {BytesOf(ready)};
}

PeerReplies PeerTrader::OnTradeKeys(const PeerMessage& message) const {
    sTRADE_KEYS theirs;
    if (!ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &theirs) ||
        theirs.partnerId != kId)
        return {};
    // Unlike the ready, the keys come from his own offer. Just slot 0 is filled, as he offers a
    // single item.
    const sTRADE_OFFER offer = MakeOffer();
    sTRADE_KEYS keys = MakeMessage<sTRADE_KEYS>(MSG_TRADE_OFFER_CHECK);
    keys.ownId = kId;
    keys.partnerId = theirs.ownId;
    keys.codes[0] = static_cast<int32_t>(offer.items[0].info.code);
    keys.serials[0] = offer.items[0].info.serial;
    keys.sums[0] = offer.items[0].info.checksum;
    return {BytesOf(keys)};
}

} // namespace net_test
