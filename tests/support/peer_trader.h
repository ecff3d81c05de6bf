// Test equipment: a second character the scripted peer plays, standing by the sample town's first
// start point. He accepts a trade that the player asks of him, offers one sample item, checks his
// offer, and answers the player's ready and keys with his own, relaying them as a server would.
// He also keeps a personal shop: its title comes with his place, the sign when the player's
// client asks for it, the contents (his rune at its asking price) when the player views it, and
// the rune when the player buys it at that price (once; after that it is sold).
#pragma once

#include "support/peer_monsters.h"
#include "support/scripted_peer.h"

#include <cstdint>
#include <mutex>

namespace net_test {

class PeerTrader {
  public:
    static constexpr int32_t kId = 9200;
    // Where he stands, in whole units: beside the trainer on the town square.
    static constexpr int32_t kX = 2540;
    static constexpr int32_t kZ = -18450;
    static constexpr int kAnnounceRange = 1600;
    static constexpr int32_t kUnit = 256;
    // The item he offers: a sample rune with its identity.
    static constexpr uint32_t kItemCode = 0x03070100;
    static constexpr int32_t kItemSerial = 0x5151;
    // The word the rune's block holds at +204; every copy of the block carries it unchanged.
    static constexpr int32_t kItemWord204 = 0x2040;

    static constexpr int32_t kShopPrice = 300;
    static constexpr const char* kShopTitle = "Runes from the harbour";

    // A position of the player within range brings a bundle with him, his shop's title with it.
    PeerReplies OnPosition(const PeerMessage& message);
    // His whole information for his id, nothing for another.
    PeerReplies OnInfoRequest(const PeerMessage& message) const;
    // A request for a trade with him is accepted (step 1); the start (step 2) brings his offer.
    PeerReplies OnTradeRequest(const PeerMessage& message);
    // Each list of the player is answered with his checked offer.
    PeerReplies OnTradeItems(const PeerMessage& message);
    // The player's ready is answered with his, the player's keys with his keys.
    PeerReplies OnTradeReady(const PeerMessage& message) const;
    PeerReplies OnTradeKeys(const PeerMessage& message) const;

    // The player's client asking for his sign, to view his shop, and buying from it (the answer
    // goes to the buyer as the server relays it: the buyer's id at 8, his at 16).
    PeerReplies OnShopSignRequest(const PeerMessage& message) const;
    PeerReplies OnShopView(const PeerMessage& message) const;
    PeerReplies OnShopPurchase(const PeerMessage& message);
    // His shop's contents as a viewer gets them.
    static std::vector<BYTE> ShopContents(int32_t asker);

  private:
    PeerUnitPlace Place() const { return {kId, kX * kUnit, y_, kZ * kUnit, 0}; }
    std::vector<BYTE> Offer(int32_t playerId) const;

    mutable std::mutex lock_;
    bool placed_ = false;
    int32_t y_ = 0;
    int32_t playerId_ = 0;
    bool sold_ = false;
};

} // namespace net_test
