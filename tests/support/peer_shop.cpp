/*
 * Builds the messages of a sample shop keeper and answers the player's purchases, sales and item
 * receipts. Item blocks start in MakePeerItem, and the shop lists and the gift are made from them.
 * Once ServeOn has registered the handlers, the peer calls them with the matching requests, and a
 * request that ReadMessage rejects gets an empty reply. The serial counter and the gift flag, both
 * atomic, are the only state kept between calls.
 */
#include "support/peer_shop.h"

#include "gamedata/item_info.h"
#include "gamedata/unit_info.h"
#include "items/shop_window.h"
#include "messages/item_requests.h"
#include "net/message_codes.h"
#include "net/received_items.h"
#include "messages/request_senders.h"
#include "protocol/item_delivery.h"
#include "protocol/shop_messages.h"
#include "support/message_bytes.h"
#include "units/unit_messages.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <cstdio>
#include <cstring>

namespace net_test {

sITEMINFO MakePeerItem(uint32_t code, int32_t price, int32_t serial) {
    sITEMINFO info{};
    info.code = code;
    info.price = price;
    info.durability = info.maxDurability = 100;
    info.count = 1;
    std::snprintf(info.name, sizeof info.name, "Sample %08X", code);
    info.serial = serial;
    // Computed last because the function is handed the whole block: a field changed after this
    // could leave the checksum stale.
    info.checksum = GetItemChecksum(&info, serial);
    return info;
}

std::vector<BYTE> MakeShopList(int kind, const std::vector<PeerShopItem>& items, int32_t firstSerial) {
    std::vector<BYTE> m(SHOP_LIST_LIMIT);
    int size = BeginShopList(m.data(), kind);
    for (size_t i = 0; i < items.size(); ++i) {
        const sITEMINFO info =
            MakePeerItem(items[i].code, items[i].price, firstSerial + static_cast<int32_t>(i));
        // Run-length coding can make data longer, so the buffer takes the packed bound, while only
        // the n bytes really written are appended.
        std::vector<BYTE> packed(static_cast<size_t>(GetRLEPackedBound(sizeof info)));
        const int n = EncodeRLE(&info, packed.data(), sizeof info);
        AppendShopListItem(m.data(), &size, packed.data(), n);
    }
    m.resize(static_cast<size_t>(size));
    return m;
}

std::vector<BYTE> MakeItemDelivery(const sITEMINFO& info) {
    // The leading :: picks the global builder; without it this function would be a candidate for
    // its own call.
    return BytesOf(::MakeItemDelivery(info));
}

std::vector<PeerShopItem> PeerShop::AttackList() {
    return {{0x01010100, 1200}, {0x01020100, 1800}, {0x04020100, 20}, {0x04010100, 25}};
}

std::vector<PeerShopItem> PeerShop::DefenceList() {
    return {{0x02010100, 2500}, {0x02040100, 900}, {0x03040100, 3000}};
}

std::vector<BYTE> PeerShop::MakeKeeperInfo(const PeerUnitPlace& place) {
    smUNITINFO info{};
    std::strcpy(info.szName, "Tobin the Trader");
    std::strcpy(info.modelFile, "char\\sample\\hero.inf");
    info.kind = UNIT_KIND_NPC;
    info.level = 1;
    info.life = info.lifeMax = 100;
    return BytesOf(::MakeUnitInfo(info, place.id, place.x, place.y, place.z));
}

PeerReplies PeerShop::OnTalk() {
    // Sets 16 serials aside per talk. From a fresh counter the attack list gets 0x51000 to
    // 0x51003, the defence list 0x51008 to 0x5100A, and the next serial handed out is 0x51010. A
    // list of more than eight items would run into its neighbour's serials.
    const int32_t serial = nextSerial_.fetch_add(16);
    return {MakeShopList(1, AttackList(), serial), MakeShopList(2, DefenceList(), serial + 8)};
}

PeerReplies PeerShop::OnBuy(const PeerMessage& request) {
    sSHOP_BUY buy;
    if (!ReadMessage(request.bytes.data(), static_cast<int>(request.bytes.size()), &buy)) return {};
    // Only the item and the count are taken over from the request; the rest of the reply is built
    // anew.
    sSHOP_BUY echo = MakeShopBuy(buy.item, buy.count);
    // The bought item is a new one: a serial of its own and the checksum that goes with it.
    sITEMINFO& info = echo.item.info;
    info.serial = nextSerial_.fetch_add(1);
    info.checksum = GetItemChecksum(&info, info.serial);
    return {BytesOf(echo)};
}

PeerReplies PeerShop::OnSell(const PeerMessage& request) const {
    sSHOP_SELL sale;
    if (!ReadMessage(request.bytes.data(), static_cast<int>(request.bytes.size()), &sale)) return {};
    // A count of zero or less is paid as one item: a count of 3 brings 450, a count of 0 brings
    // 150.
    const int32_t count = sale.count > 0 ? sale.count : 1;
    return {BytesOf(MakeShopSellReply(sale.info, kSalePrice * count))};
}

PeerReplies PeerShop::Gift() {
    // The exchange sets the flag and reads its old value in one step, so two calls at once cannot
    // both give the item.
    if (gave_.exchange(true)) return {};
    return {net_test::MakeItemDelivery(MakePeerItem(kGiftCode, 400, nextSerial_.fetch_add(1)))};
}

PeerReplies PeerShop::OnReceipt(const PeerMessage& receipt) const {
    // Sent back as it came, as the server confirms a receipt.
    sITEM_RECEIPT echo;
    if (!ReadMessage(receipt.bytes.data(), static_cast<int>(receipt.bytes.size()), &echo)) return {};
    return {BytesOf(echo)};
}

// The handlers capture this object by pointer, so it must live as long as the peer may call them.
void PeerShop::ServeOn(ScriptedPeer& peer) {
    peer.Respond(MSG_SHOP_BUY, [this](const PeerMessage& m) { return OnBuy(m); });
    peer.Respond(MSG_SHOP_SELL, [this](const PeerMessage& m) { return OnSell(m); });
    peer.Respond(MSG_ITEM_RECEIVED_B, [this](const PeerMessage& m) { return OnReceipt(m); });
}

} // namespace net_test
