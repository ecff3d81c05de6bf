#include "support/peer_effects.h"

#include "net/skill_requests.h"
#include "support/message_bytes.h"

#include <cstring>

namespace net_test {

namespace {

constexpr int kSkillCastSize = 24;
constexpr int kPartyIdsAt = 36;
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
        Bytes m = Message(MSG_SKILL_CAST, kSkillCastSize);
        Put(m, 8, playerId);
        Put(m, 12, r.skill);
        return {m};
    }
    case Via::ClassSkill:
        break;
    }
    return {MakeRelayedClassSkillWith(r.classCode, r.skill, kLevel, r.valueA, r.valueB)};
}

} // namespace

std::vector<BYTE> MakePartySkillOnPlayer(int32_t classCode, int32_t skill, int32_t level, int32_t casterId,
                                         int32_t playerId) {
    constexpr int32_t kIds = 2;
    Bytes m = Message(MSG_AREA_PLAYERS, kPartyIdsAt + 4 * kIds);
    Put(m, 8, skill);
    Put(m, 12, level);
    Put(m, 28, classCode);
    Put(m, 32, kIds);
    Put(m, kPartyIdsAt, casterId);
    Put(m, kPartyIdsAt + 4, playerId);
    return m;
}

std::vector<BYTE> MakeRelayedClassSkillWith(int32_t classCode, int32_t skill, int32_t level, int32_t valueA,
                                            int32_t valueB) {
    Bytes m = Message(MSG_SKILL_CAST, kSkillCastSize);
    Put(m, 8, classCode);
    Put(m, 12, skill | (level - 1) << 8);
    Put(m, 16, valueA);
    Put(m, 20, valueB);
    return m;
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

} // namespace net_test
