// Test equipment: the monsters the scripted peer announces, as a server would. A pack of sample
// monsters is laid around the first place the player streams; each later position of the player
// is answered with a bundle of those near him, and each information request for one of them with
// its whole information. They stand where they were laid; one of them may be stunned on and off.
#pragma once

#include "protocol/unit_streams.h"
#include "support/scripted_peer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace net_test {

class PeerShop;

// A unit where the peer says it stands: server id, position (fixed point) and heading.
struct PeerUnitPlace {
    int32_t id;
    int32_t x, y, z;
    int16_t heading;
};

// A unit's stream of these records and status sub-records, packed as its sender packs it.
std::vector<BYTE> PackUnitStream(const TransUnitStream& head, const std::vector<sUNIT_STREAM_RECORD>& records,
                                 const std::vector<sUNIT_STATUS_RECORD>& subRecords);
// One of the particular forms of a status sub-record as the plain form.
template <class T> sUNIT_STATUS_RECORD AsStatusRecord(const T& form) {
    static_assert(sizeof(T) == sizeof(sUNIT_STATUS_RECORD));
    sUNIT_STATUS_RECORD r;
    std::memcpy(&r, &form, sizeof r);
    return r;
}
// A unit bundle of one position message per unit.
std::vector<BYTE> MakeUnitStateBundle(const std::vector<PeerUnitPlace>& units);
// A unit bundle of these sub-messages (streams or positions), then these event records.
std::vector<BYTE> MakeUnitBundle(const std::vector<std::vector<BYTE>>& subMessages,
                                 const std::vector<std::vector<BYTE>>& events = {});
// The unit a client's information request names; 0 for a request too short to name one.
int32_t RequestedUnitId(const PeerMessage& request);
// A status stream of a unit without positions, carrying one stun sub-record of that many steps
// left (0: the stun is over) and the unit's life.
std::vector<BYTE> MakeStunStream(int32_t id, int32_t steps, int16_t life);
// A status stream of a unit without positions, carrying one weapon-enchant state (element 3 fire,
// 4 ice, 5 lightning) with the milliseconds it has left, and the unit's life.
std::vector<BYTE> MakeEnchantStream(int32_t id, int32_t element, int32_t ms, int16_t life);
// What a unit's whole information tells of it beside its place.
struct PeerUnitLook {
    const char* name;
    const char* modelFile;
    int32_t kind; // UNIT_KIND_*
    int32_t level;
    int16_t life;            // also its most
    int32_t monsterCode = 0; // selects a monster's effects; 0 for others
};
// A unit's whole information at a place.
std::vector<BYTE> MakeUnitInfo(const PeerUnitPlace& place, const PeerUnitLook& look);
// The whole information of the sample monster (the Mire Crawler) at a place, carrying the monster
// code of its id (PeerMonsterCode).
std::vector<BYTE> MakeMonsterInfo(const PeerUnitPlace& place);
// The monster codes the pack's monsters carry in turn, by id: each shows another shape of the
// monsters' attack and skill effects.
int32_t PeerMonsterCode(int32_t id);
// Whether a monster of that code attacks with its skill motion rather than its attack motion.
bool PeerMonsterUsesSkill(int32_t code);
// The sample monster's attack and skill motions, as its model information numbers them.
constexpr int16_t kCrawlerAttackMotion = 12;
constexpr int16_t kCrawlerSkillMotion = 15;
constexpr int kCrawlerAttackFrames[2] = {80, 110};
// A monster's motion at the player, as a server's unit stream tells of it: two records at the
// monster's place, facing the target, over the motion's frames, with the target's id.
std::vector<BYTE> MakeAttackStream(const PeerUnitPlace& monster, int32_t targetId, int32_t tx, int32_t tz,
                                   int16_t motion, int16_t life);
// Where the player's position stream says he is now (its last record, fixed point); false for a
// message without a whole record.
bool LastPlayerPlace(const PeerMessage& message, int32_t* x, int32_t* y, int32_t* z);
// A status stream of a unit without positions, carrying only its life.
std::vector<BYTE> MakeLifeStream(int32_t id, int16_t life, int16_t lifeMax);

class MonsterPack {
  public:
    static constexpr int32_t kFirstId = 9001;
    // Whole units: monsters farther than this from the player are not announced, so that the
    // client, which lets go of far units, is not told of them again and again.
    static constexpr int kAnnounceRange = 1600;

    // The places of the pack, in whole units from the player's first position.
    explicit MonsterPack(std::vector<PeerUnitPlace> offsets = DefaultOffsets());

    // The stunned monster's cycle: stunned over this many answers, its steps counting down by
    // kStunStepsPerAnswer from the first, then free for kStunRestAnswers answers.
    static constexpr int kStunAnswers = 20;
    static constexpr int kStunRestAnswers = 5;
    static constexpr int kStunStepsPerAnswer = 35;
    // The enchanted monster's cycle: each element (fire, ice, lightning in turn) over this many
    // answers, each answer renewing the state to kEnchantMs left.
    static constexpr int kEnchantAnswers = 20;
    static constexpr int32_t kEnchantMs = 10000;

    // After AttackInTurns, while the player stands within this many whole units of a living
    // monster, one monster at a time (in turn) plays its attack or skill motion at him every
    // kAttackEveryMs; no damage is sent. The monster is left out of the position bundles while its
    // motion plays.
    static constexpr int kAttackReach = 400;
    static constexpr int kAttackEveryMs = 3000;
    static constexpr int kAttackPlaysMs = 2000;

    // Answers the peer's position messages and information requests from now on.
    void ServeOn(ScriptedPeer& peer);
    // From now on the monster of that id is stunned on and off, as a server tells of a stun: each
    // bundle that announces it also carries its status stream with the stun's steps left.
    void StunOnAndOff(int32_t id);
    // From now on the monsters near the player attack him in turn (without damage).
    void AttackInTurns();
    // From now on the monster of that id carries a weapon-enchant state, its element changing in
    // turn: each bundle that announces it also carries that state.
    void EnchantInTurns(int32_t id);

    // Life of a monster of the pack; a blow takes its power, at least kLeastBlow.
    static constexpr int16_t kMonsterLife = 80;
    static constexpr int16_t kLeastBlow = 10;

    // What the peer answers: a position message with the living monsters near the player's last
    // record (the first one lays the pack), an information request with that monster's
    // information, an attack (one target or an area's list) with the life left to each living
    // monster of the pack it names, a monster at 0 dying and no longer announced; anything else,
    // or a message too short for what is read, nothing.
    PeerReplies OnPosition(const PeerMessage& message);
    PeerReplies OnInfoRequest(const PeerMessage& message) const;
    PeerReplies OnAttack(const PeerMessage& message);
    PeerReplies OnAreaAttack(const PeerMessage& message);

    // From now on a shop keeper stands beside the pack: announced with it, his information given
    // when asked, a talk to him (an attack on him) answered with his shop's lists, and the shop's
    // gift given with the first bundle. The shop outlives the serving.
    void AddShopKeeper(PeerShop* shop);

    // Where the pack is laid, as a line.
    void SetLog(FILE* log) { log_ = log; }

    // The pack's places, empty until the first position came.
    std::vector<PeerUnitPlace> Monsters() const;
    // A monster's life left; 0 for one that died or is not of the pack.
    int LifeOf(int32_t id) const;

    static std::vector<PeerUnitPlace> DefaultOffsets();

  private:
    mutable std::mutex lock_; // the peer's serving thread answers; a test reads
    std::vector<PeerUnitPlace> offsets_;
    std::vector<PeerUnitPlace> monsters_;
    std::vector<int16_t> lives_; // beside monsters_
    int32_t stunned_ = 0;        // 0: none
    int stunAnswers_ = 0;        // bundles that announced the stunned monster
    int32_t enchanted_ = 0;      // 0: none
    int enchantAnswers_ = 0;     // bundles that announced the enchanted monster
    PeerShop* shop_ = nullptr;
    PeerUnitPlace keeper_{}; // laid with the pack when a shop keeper was added
    FILE* log_ = nullptr;

    bool attacking_ = false;
    int attackTurn_ = 0;
    int64_t nextAttackMs_ = 0, attackEndMs_ = 0; // steady clock
    int32_t attacker_ = 0;                       // 0: none plays

    // With lock_ held: the next monster in turn within reach of the player at x, z plays its
    // motion at him when its time has come; that monster's stream, or nothing.
    PeerReplies AttackInTurn(int32_t playerId, int32_t x, int32_t z);
    // With lock_ held: the stream that tells of the blow, or nothing for a monster not alive.
    PeerReplies Strike(int32_t id, int32_t power);
};

} // namespace net_test
