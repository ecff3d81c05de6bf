#include "support/peer_trainer.h"

#include "gamedata/unit_info.h"
#include "net/attack_messages.h"
#include "net/message_codes.h"
#include "support/message_bytes.h"
#include "support/peer_monsters.h"
#include "units/unit_messages.h"

#include <cstring>

namespace net_test {

namespace {

constexpr int kFixed = 256;

} // namespace

PeerReplies TownTrainer::OnPosition(const PeerMessage& message) {
    const int32_t records = message.Word(16);
    if (records < 1 || static_cast<int64_t>(message.bytes.size()) <
                           UNIT_STREAM_HEADER_SIZE + int64_t(records) * UNIT_STREAM_RECORD_SIZE)
        return {};
    const int last = UNIT_STREAM_HEADER_SIZE + (records - 1) * UNIT_STREAM_RECORD_SIZE + 4;
    const int64_t dx = message.Word(last) / kFixed - int64_t(kX);
    const int64_t dz = message.Word(last + 8) / kFixed - int64_t(kZ);
    if (dx * dx + dz * dz > int64_t(kAnnounceRange) * kAnnounceRange) return {};
    std::lock_guard<std::mutex> guard(lock_);
    if (!placed_) {
        y_ = message.Word(last + 4);
        placed_ = true;
    }
    return {MakeUnitStateBundle({{kId, kX * kFixed, y_, kZ * kFixed, kHeading}})};
}

PeerReplies TownTrainer::OnInfoRequest(const PeerMessage& message) const {
    if (message.bytes.size() < 12 || message.Word(8) != kId) return {};
    TransUnitInfo info{};
    info.size = sizeof info;
    info.code = MSG_UNIT_INFO_FULL;
    std::strcpy(info.smCharInfo.szName, "Arvel the Trainer");
    std::strcpy(info.smCharInfo.modelFile, "char\\sample\\hero.inf");
    info.smCharInfo.kind = UNIT_KIND_NPC;
    info.smCharInfo.level = 50;
    info.smCharInfo.life = info.smCharInfo.lifeMax = 1000;
    info.id = kId;
    info.x = kX * kFixed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        info.y = y_;
    }
    info.z = kZ * kFixed;
    std::vector<BYTE> m(sizeof info);
    std::memcpy(m.data(), &info, sizeof info);
    return {m};
}

PeerReplies TownTrainer::OnTalk(const PeerMessage& message) const {
    if (message.bytes.size() < static_cast<size_t>(ATTACK_SIZE) || message.Word(16) != kId) return {};
    Bytes m = Message(MSG_TRAINING_OPEN, TRAINING_OPEN_SIZE);
    Put(m, 12, 0);
    return {m};
}

} // namespace net_test
