// Test equipment: the one non-player character the scripted peer announces, a trainer standing in
// the sample town. Talking to him (the client's attack message naming him) is answered with the
// class master's message that opens the skill panel for training; nothing else about him is new.
#pragma once

#include "protocol/npc_services.h"
#include "support/peer_monsters.h"
#include "support/scripted_peer.h"

#include <cstdint>
#include <mutex>

namespace net_test {

class TownTrainer {
  public:
    static constexpr int32_t kId = 9100;
    // Where he stands, in whole units: on the town square, a few steps from the town's first start
    // point, where a player who enters the town there meets him at once.
    static constexpr int32_t kX = 2520;
    static constexpr int32_t kZ = -18470;
    static constexpr int16_t kHeading = 0;
    static constexpr int kAnnounceRange = 1600; // whole units, as the monster pack's
    static constexpr int32_t kUnit = 256;       // a whole unit in fixed point

    // A position of the player within range brings a bundle with the trainer (his height is the
    // one of the first position that brought him); one out of range, or too short, nothing.
    PeerReplies OnPosition(const PeerMessage& message);
    // His whole information for his id, nothing for another.
    PeerReplies OnInfoRequest(const PeerMessage& message) const;
    // The training open message for an attack message that names him, nothing for another.
    PeerReplies OnTalk(const PeerMessage& message) const;

  private:
    // With lock_ held.
    PeerUnitPlace Place() const { return {kId, kX * kUnit, y_, kZ * kUnit, kHeading}; }

    mutable std::mutex lock_;
    bool placed_ = false;
    int32_t y_ = 0; // fixed point
};

} // namespace net_test
