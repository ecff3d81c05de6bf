#include "support/peer_effects.h"

#include "gamedata/unit_info.h"
#include "items/item_services.h"
#include "net/message_codes.h"
#include "protocol/skill_cast_word.h"
#include "messages/skill_requests.h"
#include "support/message_bytes.h"
#include "units/unit_messages.h"
#include "win32.h"

#include <cstring>

namespace net_test {

namespace {

// A caster that stands nowhere near: the client skips the first id of the list, the caster's.
constexpr int32_t kCasterId = 9900;
constexpr int32_t kLevel = 5;
constexpr int32_t kCasterLevel = 60;
// The weapon enchant's element word: 0 ice, 1 lightning, 2 fire.
constexpr int32_t kIce = 0, kLightning = 1, kFire = 2;

enum class Via { Party, ClassSkill, Healing };

struct RelayRow {
    const char* name;
    Via via;
    int32_t classCode, skill, valueA, valueB;
};

constexpr RelayRow kRelays[] = {
    {"force", Via::ClassSkill, 3, 76, 0, 0},
    {"power", Via::Party, 2, 93, 0, 0},
    {"valor", Via::Party, 6, 42, 0, 0},
    {"benedic", Via::Party, 6, 93, 0, 0},
    {"healing", Via::Healing, 0, 26, 0, 0},
    {"fire", Via::ClassSkill, 7, 43, 0, kFire},
    {"ice", Via::ClassSkill, 7, 43, 0, kIce},
    {"lightning", Via::ClassSkill, 7, 43, 0, kLightning},
    {"triumph", Via::ClassSkill, 5, 59, 0, kCasterLevel},
    // The triumph level the caster knows, and the seconds the effect shows.
    {"hell", Via::ClassSkill, 5, 74, kLevel, kCasterLevel},
    {"vlife", Via::ClassSkill, 8, 61, 0, 0},
    {"anima", Via::ClassSkill, 7, 93, 0, kLevel},
    {"alas", Via::Party, 9, 43, 0, 0},
};
constexpr size_t kRelayCount = sizeof kRelays / sizeof kRelays[0];

PeerReplies Make(const RelayRow& r, int32_t playerId) {
    switch (r.via) {
    case Via::Party:
        return {MakePartySkillOnPlayer(r.classCode, r.skill, kLevel, kCasterId, playerId)};
    case Via::Healing: {
        // The skill word without a level names the healed unit in place of a class.
        return {BytesOf(MakeSkillUse(MSG_SKILL_CAST, playerId, static_cast<uint32_t>(r.skill), 0, 0))};
    }
    case Via::ClassSkill:
        break;
    }
    return {MakeRelayedClassSkillWith(r.classCode, r.skill, kLevel, r.valueA, r.valueB)};
}

} // namespace

std::vector<BYTE> MakePartySkillOnPlayer(int32_t classCode, int32_t skill, int32_t level, int32_t casterId,
                                         int32_t playerId) {
    const int32_t ids[] = {casterId, playerId};
    const sAREA_PLAYERS m = MakeAreaPlayers(skill, level, 0, 0, 0, classCode, ids, 2);
    Bytes bytes = BytesOf(m);
    bytes.resize(static_cast<size_t>(m.head.size));
    return bytes;
}

std::vector<BYTE> MakeRelayedClassSkillWith(int32_t classCode, int32_t skill, int32_t level, int32_t valueA,
                                            int32_t valueB) {
    return BytesOf(MakeSkillUse(MSG_SKILL_CAST, classCode, SkillCastWord(skill, level), valueA, valueB));
}

std::vector<std::string> PeerEffectRelays::Names() {
    std::vector<std::string> names;
    for (const RelayRow& r : kRelays)
        names.emplace_back(r.name);
    return names;
}

PeerReplies PeerEffectRelays::Relay(const std::string& name, int32_t playerId) {
    for (const auto& r : kRelays)
        if (name == r.name) return Make(r, playerId);
    return {};
}

PeerReplies PeerEffectRelays::Answer(const std::string& line, int32_t playerId) {
    static const std::string kCommand = "/peer fx";
    if (line == kCommand) {
        const auto& r = kRelays[next_ % kRelayCount];
        next_ = (next_ + 1) % kRelayCount;
        return Make(r, playerId);
    }
    if (line.compare(0, kCommand.size() + 1, kCommand + " ") != 0) return {};
    const std::string name = line.substr(kCommand.size() + 1);
    for (size_t i = 0; i < kRelayCount; ++i)
        if (name == kRelays[i].name) {
            next_ = (i + 1) % kRelayCount;
            return Make(kRelays[i], playerId);
        }
    return {};
}

std::vector<BYTE> MakeArmedStream(const PeerUnitPlace& place, int16_t rightRow, int32_t element, int32_t ms,
                                  int16_t life) {
    TransUnitStream head = MakeUnitStreamHeader(place.id, 0, 0);
    head.life = life;
    head.lifeMax = life;
    head.level = 40;
    // One record: where he stands, with what he holds.
    sUNIT_STREAM_RECORD r{};
    r.record.x = place.x;
    r.record.y = place.y;
    r.record.z = place.z;
    r.record.frameWord = 0xFFFF0000u | 80u; // no motion of his own: the frame moves on
    r.record.heading = place.heading;
    r.record.armourRow = -1;
    r.record.leftRow = -1; // nothing in the left hand
    r.record.rightRow = rightRow;
    r.record.eventCode = -1;
    return PackUnitStream(head, {r}, {AsStatusRecord(MakeStatusEffectRecord(element, ms, 0))});
}

PeerReplies PeerArmedCharacter::OnPosition(const PeerMessage& message) {
    constexpr int kFixed = 256;
    int32_t x, y, z;
    if (!LastPlayerPlace(message, &x, &y, &z)) return {};
    std::lock_guard<std::mutex> guard(lock_);
    if (!placed_) {
        place_ = {kId, x + kOffsetX * kFixed, y, z + kOffsetZ * kFixed, 0};
        placed_ = true;
    }
    const int64_t dx = (place_.x - int64_t(x)) / kFixed, dz = (place_.z - int64_t(z)) / kFixed;
    if (dx * dx + dz * dz > int64_t(kAnnounceRange) * kAnnounceRange) return {};
    const int32_t element = 3 + (answers_++ / kElementAnswers) % 3;
    const uint32_t now = static_cast<uint32_t>(GetTickCount());
    int32_t left = kEnchantMs - static_cast<int32_t>(now - castAt_);
    if (element != element_ || left <= 0) {
        element_ = element;
        castAt_ = now;
        left = kEnchantMs;
    }
    const int row = FindItemTableIndex(kWeaponCode);
    // His stream alone makes him known. A unit state beside it would queue a move, and a unit with
    // moves queued leaves a one-record stream's place and hands to them: he would never take the
    // sword.
    return {MakeUnitBundle({MakeArmedStream(place_, static_cast<int16_t>(row), element, left, kLife)})};
}

PeerReplies PeerArmedCharacter::OnInfoRequest(const PeerMessage& message) const {
    if (RequestedUnitId(message) != kId) return {};
    std::lock_guard<std::mutex> guard(lock_);
    return {
        MakeUnitInfo(place_, {"Orrin the Swordsman", "char\\sample\\hero.inf", UNIT_KIND_PLAYER, 40, kLife})};
}

} // namespace net_test
