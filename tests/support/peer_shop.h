// Test equipment: the shop keeper the scripted peer announces beside its monsters, as a server
// would. A talk to him (the attack message on him) opens his shop with two lists of sample items;
// a purchase is echoed with the bought item under a new serial, a sale answered with its gold.
// The peer may also give the player one sample item after the game start, confirming the
// client's acknowledgement as a server does.
#pragma once

#include "support/peer_monsters.h"
#include "support/scripted_peer.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct sITEMINFO;

namespace net_test {

// A sample item of the shop: its code and price.
struct PeerShopItem {
    uint32_t code;
    int32_t price;
};

// The attribute block of a sample item as a server makes it: its code, price, full durability, a
// name, and a serial with the checksum that verifies.
sITEMINFO MakePeerItem(uint32_t code, int32_t price, int32_t serial);
// A shop list message (kind 1 attack, 2 defence, 3 single) of the items.
std::vector<BYTE> MakeShopList(int kind, const std::vector<PeerShopItem>& items, int32_t firstSerial);
// The delivery of an item (MSG_ITEM_RECEIVED, 568 bytes).
std::vector<BYTE> MakeItemDelivery(const sITEMINFO& info);

class PeerShop {
  public:
    static constexpr int32_t kKeeperId = 9100;
    // Where he stands, in whole units from the player's first position.
    static constexpr PeerUnitPlace kKeeperOffset = {kKeeperId, 60, 0, 220, 3072};
    // What a sale pays for each item sold.
    static constexpr int32_t kSalePrice = 150;
    // The item given after the game start.
    static constexpr uint32_t kGiftCode = 0x03070100;

    static std::vector<PeerShopItem> AttackList();
    static std::vector<PeerShopItem> DefenceList();

    // The keeper's whole information at his place (a non-player character).
    static std::vector<BYTE> MakeKeeperInfo(const PeerUnitPlace& place);
    // The talk's answer: the attack list, then the defence list.
    PeerReplies OnTalk();
    PeerReplies OnBuy(const PeerMessage& request);
    PeerReplies OnSell(const PeerMessage& request) const;
    // The gift, once: the monster pack gives it with the first bundle.
    PeerReplies Gift();
    // The client's acknowledgement of a delivery: the server's confirmation naming the item.
    PeerReplies OnReceipt(const PeerMessage& receipt) const;
    // Answers the shop's and the delivery's messages from now on (the talk is the monster
    // pack's: MonsterPack::AddShopKeeper).
    void ServeOn(ScriptedPeer& peer);

  private:
    std::atomic<int32_t> nextSerial_{0x51000};
    std::atomic<bool> gave_{false};
};

} // namespace net_test
