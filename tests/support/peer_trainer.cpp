/*
 * Announces a trainer when the player comes near, describes him on request and answers a talk with
 * the training message. The first position in range fixes his height under lock_; until then
 * OnInfoRequest reports it as 0.
 */
#include "support/peer_trainer.h"

#include "gamedata/unit_info.h"
#include "messages/attack_messages.h"
#include "net/message_codes.h"
#include "protocol/window_signals.h"
#include "support/message_bytes.h"
#include "support/peer_monsters.h"
#include "units/unit_messages.h"

namespace net_test {

PeerReplies TownTrainer::OnPosition(const PeerMessage& message) {
    int32_t x, y, z;
    if (!LastPlayerPlace(message, &x, &y, &z)) return {};
    // Brings fixed point down to whole units: an x of 645120 is 2520, which gives a dx of 0.
    const int64_t dx = x / kUnit - int64_t(kX), dz = z / kUnit - int64_t(kZ);
    if (dx * dx + dz * dz > int64_t(kAnnounceRange) * kAnnounceRange) return {};
    std::lock_guard<std::mutex> guard(lock_);
    if (!placed_) {
        y_ = y;
        placed_ = true;
    }
    return {MakeUnitStateBundle({Place()})};
}

PeerReplies TownTrainer::OnInfoRequest(const PeerMessage& message) const {
    if (RequestedUnitId(message) != kId) return {};
    std::lock_guard<std::mutex> guard(lock_);
    return {MakeUnitInfo(Place(), {"Arvel the Trainer", "char\\sample\\hero.inf", UNIT_KIND_NPC, 50, 1000})};
}

PeerReplies TownTrainer::OnTalk(const PeerMessage& message) const {
    // The length test comes first because Word(16) reads the target's id from inside the message.
    if (message.bytes.size() < static_cast<size_t>(ATTACK_SIZE) || message.Word(16) != kId) return {};
    return {BytesOf(MakeClassMaster(CLASS_MASTER_TRAINING))};
}

} // namespace net_test
