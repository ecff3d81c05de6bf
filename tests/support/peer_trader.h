// Test equipment: a second character the scripted peer plays, standing by the sample town's first
// start point. He accepts a trade that the player asks of him, offers one sample item, checks his
// offer, and answers the player's ready and keys with his own, relaying them as a server would;
// nothing more.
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

    // A position of the player within range brings a bundle with him.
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

  private:
    PeerUnitPlace Place() const { return {kId, kX * kUnit, y_, kZ * kUnit, 0}; }
    std::vector<BYTE> Offer(int32_t playerId) const;

    mutable std::mutex lock_;
    bool placed_ = false;
    int32_t y_ = 0;
    int32_t playerId_ = 0;
};

} // namespace net_test
