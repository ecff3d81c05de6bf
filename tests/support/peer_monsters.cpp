/*
 * Plays a small pack of monsters, and a shop keeper if one was added, towards a client by turning
 * its messages into server-like replies. ServeOn ties four message codes to handlers: the first
 * readable position lays the pack around the player, later ones report who is near, attacks lower
 * the lives, and information requests are answered from the places laid. The handlers share the
 * places, the lives and the stun, enchant and attack counters, all guarded by one mutex. The free
 * functions build the bytes of the replies and keep no state, so they can be used without a pack.
 */
#include "support/peer_monsters.h"

#include "messages/attack_messages.h"
#include "net/message_codes.h"
#include "support/message_bytes.h"
#include "support/peer_shop.h"
#include "gamedata/unit_info.h"
#include "units/unit_messages.h"

#include "engine/engine_math.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

namespace net_test {

namespace {

constexpr int kFixed = 256; // positions travel as whole units times 256
constexpr int16_t kMonsterLife = MonsterPack::kMonsterLife;

// A steady clock is used because the attack times are compared across answers; a change of the
// system time must not hold back or rush a motion.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::vector<BYTE> MakeUnitBundle(const std::vector<std::vector<BYTE>>& subMessages,
                                 const std::vector<std::vector<BYTE>>& events) {
    // The leading :: picks the global header builder instead of this function of the same name.
    // Only the sub-messages are counted in the header, not the events that follow them.
    std::vector<BYTE> m = BytesOf(::MakeUnitBundle(static_cast<int32_t>(subMessages.size()), 0));
    for (const std::vector<BYTE>& sub : subMessages)
        Append(m, sub);
    for (const std::vector<BYTE>& event : events)
        Append(m, event);
    return m;
}

namespace {

std::vector<std::vector<BYTE>> UnitStates(const std::vector<PeerUnitPlace>& units) {
    std::vector<std::vector<BYTE>> states;
    for (const PeerUnitPlace& u : units) {
        sUNIT_STATE state = MakeUnitState(u.id, u.x, u.y, u.z);
        state.heading = u.heading;
        states.push_back(BytesOf(state));
    }
    return states;
}

} // namespace

std::vector<BYTE> MakeUnitStateBundle(const std::vector<PeerUnitPlace>& units) {
    return MakeUnitBundle(UnitStates(units));
}

// Both an unreadable request and one that names unit 0 give 0, so 0 can't serve as a unit's id.
int32_t RequestedUnitId(const PeerMessage& request) {
    sCHAR_INFO_REQUEST r;
    return ReadMessage(request.bytes.data(), static_cast<int>(request.bytes.size()), &r) ? r.unitId : 0;
}

std::vector<BYTE> PackUnitStream(const TransUnitStream& head, const std::vector<sUNIT_STREAM_RECORD>& records,
                                 const std::vector<sUNIT_STATUS_RECORD>& subRecords) {
    // The writer needs its whole buffer beforehand, so room is taken for a stream of the largest
    // record count and cut down at the end.
    std::vector<BYTE> m(static_cast<size_t>(UnitStreamSize(UNIT_STREAM_RECORD_MAX, 255)));
    UnitStreamWriter out(m.data(), static_cast<int>(m.size()), head);
    for (const sUNIT_STREAM_RECORD& r : records)
        out.AddRecord(r.time, r.record);
    for (const sUNIT_STATUS_RECORD& sub : subRecords)
        out.AddSubRecord(sub);
    // Finish tells the length really written; without the cut the message would drag the unused
    // rest of the buffer along.
    m.resize(static_cast<size_t>(out.Finish()));
    return m;
}

namespace {

// A stream of a unit without positions (it stands where it was): its life and level.
TransUnitStream StandingStreamHead(int32_t id, int16_t life, int16_t lifeMax) {
    TransUnitStream head = MakeUnitStreamHeader(id, 0, 0);
    head.life = life;
    head.lifeMax = lifeMax;
    head.level = 1;
    return head;
}

} // namespace

// The most life is told as kMonsterLife, so this fits monsters of the pack and not units with
// another maximum.
std::vector<BYTE> MakeStunStream(int32_t id, int32_t steps, int16_t life) {
    return PackUnitStream(StandingStreamHead(id, life, kMonsterLife), {},
                          {MakeStatusRecord(SUB_STUN, steps, 0)});
}

std::vector<BYTE> MakeEnchantStream(int32_t id, int32_t element, int32_t ms, int16_t life) {
    return PackUnitStream(StandingStreamHead(id, life, kMonsterLife), {},
                          {AsStatusRecord(MakeStatusEffectRecord(element, ms, 0))});
}

std::vector<BYTE> MakeLifeStream(int32_t id, int16_t life, int16_t lifeMax) {
    return PackUnitStream(StandingStreamHead(id, life, lifeMax), {}, {});
}

std::vector<BYTE> MakeUnitInfo(const PeerUnitPlace& place, const PeerUnitLook& look) {
    smUNITINFO info{};
    // snprintf cuts a name or path that is longer than its field and still ends it with a zero.
    std::snprintf(info.szName, sizeof info.szName, "%s", look.name);
    std::snprintf(info.modelFile, sizeof info.modelFile, "%s", look.modelFile);
    info.kind = look.kind;
    info.level = look.level;
    info.life = info.lifeMax = look.life;
    info.monsterCode = look.monsterCode;
    return BytesOf(::MakeUnitInfo(info, place.id, place.x, place.y, place.z));
}

int32_t PeerMonsterCode(int32_t id) {
    // A gas cloud, a heavy hit, a shot, a script on the target, a cast and a skill hit.
    static constexpr int32_t kCodes[] = {4272, 4864, 4128, 8969, 4880, 4352};
    const int32_t n = static_cast<int32_t>(sizeof kCodes / sizeof kCodes[0]);
    const int32_t i = id - MonsterPack::kFirstId;
    // The double remainder keeps the index in range for ids below kFirstId too: 9007 gives 6 and
    // so code 4272 again, while 9000 gives -1, then 5, and so code 4352.
    return kCodes[((i % n) + n) % n];
}

// These are the cast and the skill hit of kCodes; a skill code added there must be added here too,
// or its monster plays the attack motion.
bool PeerMonsterUsesSkill(int32_t code) {
    return code == 4880 || code == 4352;
}

std::vector<BYTE> MakeMonsterInfo(const PeerUnitPlace& place) {
    return MakeUnitInfo(place, {"Mire Crawler", "char\\monster\\mirecrawler\\mirecrawler.inf",
                                UNIT_KIND_MONSTER, 20, kMonsterLife, PeerMonsterCode(place.id)});
}

std::vector<BYTE> MakeAttackStream(const PeerUnitPlace& monster, int32_t targetId, int32_t tx, int32_t tz,
                                   int16_t motion, int16_t life) {
    constexpr int kRecords = 2;
    constexpr int kTicksPerFrame = 160, kTicksPerStep = 80;
    TransUnitStream head = MakeUnitStreamHeader(monster.id, 0, 0);
    head.life = life;
    head.lifeMax = kMonsterLife;
    head.level = 20;
    const int16_t heading = static_cast<int16_t>(smHeadingTo(monster.x, monster.z, tx, tz) & ANGLE_MASK);
    const int32_t frames[kRecords] = {kCrawlerAttackFrames[0] * kTicksPerFrame,
                                      kCrawlerAttackFrames[1] * kTicksPerFrame};
    std::vector<sUNIT_STREAM_RECORD> records;
    for (int i = 0; i < kRecords; ++i) {
        sUNIT_STREAM_RECORD r{};
        // Times count from the first record. Frames 80 and 110 become 12800 and 17600, and their
        // difference of 4800 over 80 gives the second record the time 60, so two steps pass per
        // frame.
        r.time = (frames[i] - frames[0]) / kTicksPerStep; // in steps
        r.record.x = monster.x;
        r.record.y = monster.y;
        r.record.z = monster.z;
        r.record.frameWord = static_cast<uint32_t>(frames[i]); // absolute frame positions
        r.record.heading = heading;
        r.record.motionIndex = motion;
        r.record.armourRow = r.record.leftRow = r.record.rightRow = -1; // no items
        r.record.eventCode = -1;
        r.record.targetId = static_cast<uint32_t>(targetId);
        records.push_back(r);
    }
    return PackUnitStream(head, records, {});
}

// The outputs are written only on success, so a caller must not read them after false.
bool LastPlayerPlace(const PeerMessage& message, int32_t* x, int32_t* y, int32_t* z) {
    sUNIT_STREAM_VIEW stream;
    if (!ReadUnitStream(message.bytes.data(), static_cast<int>(message.bytes.size()), &stream) ||
        stream.head.recordCount < 1)
        return false;
    const smUNIT_RING_RECORD last = UnitStreamRecordAt(stream, stream.head.recordCount - 1).record;
    *x = last.x;
    *y = last.y;
    *z = last.z;
    return true;
}

MonsterPack::MonsterPack(std::vector<PeerUnitPlace> offsets) : offsets_(std::move(offsets)) {}

std::vector<PeerUnitPlace> MonsterPack::DefaultOffsets() {
    // A ring a few steps around the player, so that some stand in view wherever the camera
    // looks, each facing another way.
    return {{kFirstId, 0, 0, 150, 2048},       {kFirstId + 1, 130, 0, 75, 2560},
            {kFirstId + 2, 130, 0, -75, 3072}, {kFirstId + 3, 0, 0, -150, 0},
            {kFirstId + 4, -130, 0, -75, 512}, {kFirstId + 5, -130, 0, 75, 1024}};
}

// The keeper is placed only while the pack is being laid, so this has to be called before the
// first position arrives. The pointer is kept, not owned.
void MonsterPack::AddShopKeeper(PeerShop* shop) {
    std::lock_guard<std::mutex> guard(lock_);
    shop_ = shop;
}

// One monster at a time can be stunned: another call moves the stun to the new id and starts the
// cycle from its full steps.
void MonsterPack::StunOnAndOff(int32_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    stunned_ = id;
    stunAnswers_ = 0;
}

void MonsterPack::AttackInTurns() {
    std::lock_guard<std::mutex> guard(lock_);
    attacking_ = true;
}

void MonsterPack::EnchantInTurns(int32_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    enchanted_ = id;
    enchantAnswers_ = 0;
}

// The handlers hold a bare pointer to this pack, so it must outlive the peer's use of them.
void MonsterPack::ServeOn(ScriptedPeer& peer) {
    peer.Respond(MSG_UNIT_STATE_PACKED, [this](const PeerMessage& m) { return OnPosition(m); });
    peer.Respond(MSG_REQUEST_CHAR_INFO, [this](const PeerMessage& m) { return OnInfoRequest(m); });
    peer.Respond(MSG_ATTACK, [this](const PeerMessage& m) { return OnAttack(m); });
    peer.Respond(MSG_AREA_ATTACK, [this](const PeerMessage& m) { return OnAreaAttack(m); });
}

// A blow of power 3 counts as 10 and takes a life of 80 to 70; one of 500 leaves 0. The comparison
// is made in 32 bits before anything is narrowed, so a huge power can't wrap the life. The stream
// with life 0 is sent once, as later blows on that monster return nothing.
PeerReplies MonsterPack::Strike(int32_t id, int32_t power) {
    for (size_t i = 0; i < monsters_.size(); ++i) {
        if (monsters_[i].id != id) continue;
        if (lives_[i] <= 0) return {};
        const int32_t blow = power < kLeastBlow ? kLeastBlow : power;
        lives_[i] = static_cast<int16_t>(blow >= lives_[i] ? 0 : lives_[i] - blow);
        if (log_ && lives_[i] == 0) std::fprintf(log_, "peer: monster %d dies\n", id);
        return {MakeLifeStream(id, lives_[i], kMonsterLife)};
    }
    return {};
}

PeerReplies MonsterPack::OnAttack(const PeerMessage& message) {
    sATTACK attack;
    if (!ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &attack)) return {};
    std::lock_guard<std::mutex> guard(lock_);
    // Until the keeper is laid his id is 0, and the check keeps an attack on target 0 from
    // counting as a talk. OnTalk runs with lock_ held, and the mutex is not recursive, so the shop
    // must not call back into this pack.
    if (shop_ && keeper_.id && attack.target == keeper_.id) return shop_->OnTalk();
    return Strike(attack.target, attack.power);
}

PeerReplies MonsterPack::OnAreaAttack(const PeerMessage& message) {
    // The list is read as far as the message holds it.
    sAREA_ATTACK attack{};
    // The upper bound protects the copy below, which writes as many bytes as came; a shorter
    // message leaves the rest of the struct zero.
    if (message.bytes.size() < static_cast<size_t>(AREA_ATTACK_HEADER) ||
        message.bytes.size() > sizeof attack)
        return {};
    std::memcpy(&attack, message.bytes.data(), message.bytes.size());
    const int32_t count = attack.count;
    // The count is checked first, since the size is computed from it. A message may end right
    // after its last target, as the tail isn't required.
    if (count < 0 || count > ATTACK_TARGET_MAX ||
        message.bytes.size() < static_cast<size_t>(AreaAttackSize(count) - AREA_ATTACK_TAIL))
        return {};
    PeerReplies replies;
    // One lock covers the whole list, so no other answer sees it half struck. An id listed twice
    // is struck twice, with a reply for each blow that finds it alive.
    std::lock_guard<std::mutex> guard(lock_);
    // Every area attack strikes alike: its fixed word is the blow.
    for (int32_t i = 0; i < count; ++i)
        for (std::vector<BYTE>& r : Strike(attack.targets[i], attack.fixedWord))
            replies.push_back(std::move(r));
    return replies;
}

int MonsterPack::LifeOf(int32_t id) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (size_t i = 0; i < monsters_.size(); ++i)
        if (monsters_[i].id == id) return lives_[i];
    return 0;
}

// Works in three steps: under the lock it lays the pack if needed and collects who is near with
// their states, then it picks an attacker, and last it builds the messages from its own copies
// without the lock.
PeerReplies MonsterPack::OnPosition(const PeerMessage& message) {
    int32_t x, y, z;
    if (!LastPlayerPlace(message, &x, &y, &z)) return {};

    std::vector<PeerUnitPlace> near;
    int32_t stunSteps = -1; // -1: the stunned monster is not announced
    int16_t stunnedLife = kMonsterLife;
    int32_t element = 0; // 0: the enchanted monster is not announced
    int16_t enchantedLife = kMonsterLife;
    PeerReplies gift;
    // The pack is announced whole before the first of it turns on the player.
    bool laid = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // An empty list is the mark that nothing has been laid yet, so the shop's gift is also
        // taken only here.
        if (monsters_.empty()) {
            if (shop_) {
                const PeerUnitPlace& o = PeerShop::kKeeperOffset;
                keeper_ = {o.id, x + o.x * kFixed, y + o.y * kFixed, z + o.z * kFixed, o.heading};
                gift = shop_->Gift();
                if (log_) std::fprintf(log_, "peer: shop keeper %d stands beside them\n", o.id);
            }
            for (const PeerUnitPlace& o : offsets_) {
                // Offsets are whole units and positions fixed point: an offset of 130 adds 33280.
                // monsters_ and lives_ must grow together, as they are read by the same index.
                monsters_.push_back({o.id, x + o.x * kFixed, y + o.y * kFixed, z + o.z * kFixed, o.heading});
                lives_.push_back(kMonsterLife);
            }
            laid = true;
            if (log_)
                std::fprintf(log_, "peer: %zu monsters laid around %d, %d, %d\n", monsters_.size(),
                             x / kFixed, y / kFixed, z / kFixed);
        }
        for (size_t i = 0; i < monsters_.size(); ++i) {
            const PeerUnitPlace& m = monsters_[i];
            if (lives_[i] <= 0) continue; // the client lets the dead go
            // Widening before the subtraction keeps far apart positions from overflowing, and
            // comparing squares spares a root.
            const int64_t dx = (m.x - int64_t(x)) / kFixed, dz = (m.z - int64_t(z)) / kFixed;
            if (dx * dx + dz * dz > int64_t(kAnnounceRange) * kAnnounceRange) continue;
            near.push_back(m);
            if (m.id == stunned_) {
                stunnedLife = lives_[i];
                // The counter moves only when the monster is announced, so the cycle rests while
                // the player is away. Phases 0 to 19 tell 700 steps down to 35, phases 20 to 24
                // tell 0, and then 700 comes again.
                const int phase = stunAnswers_++ % (kStunAnswers + kStunRestAnswers);
                stunSteps = phase < kStunAnswers ? (kStunAnswers - phase) * kStunStepsPerAnswer : 0;
            }
            if (m.id == enchanted_) {
                enchantedLife = lives_[i];
                // Answers 0 to 19 give element 3, 20 to 39 give 4, 40 to 59 give 5, and answer 60
                // starts again at 3.
                element = 3 + (enchantAnswers_++ / kEnchantAnswers) % 3;
            }
        }
        if (keeper_.id) {
            const int64_t dx = (keeper_.x - int64_t(x)) / kFixed, dz = (keeper_.z - int64_t(z)) / kFixed;
            if (dx * dx + dz * dz <= int64_t(kAnnounceRange) * kAnnounceRange) near.push_back(keeper_);
        }
    }
    PeerReplies attack;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The player's id is taken from the head of his own stream and becomes the target of the
        // attack.
        if (!laid) attack = AttackInTurn(message.Word(offsetof(TransUnitStream, id)), x, z);
        // The bundle's positions would cut the motion short.
        const int64_t now = SteadyMs();
        // This comes after the choice of the attacker, so that one picked in this very answer is
        // left out of the bundle as well.
        if (attacker_ && now < attackEndMs_)
            for (size_t i = 0; i < near.size(); ++i)
                if (near[i].id == attacker_) {
                    near.erase(near.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
    }
    for (std::vector<BYTE>& a : attack)
        gift.push_back(std::move(a));
    // The gift and the attack still go out when no unit is left to announce, for instance when the
    // attacker was the only one near.
    if (near.empty()) return gift;
    std::vector<std::vector<BYTE>> states = UnitStates(near);
    // The states go after the positions, so that they reach units the bundle has just made.
    if (stunSteps >= 0) states.push_back(MakeStunStream(stunned_, stunSteps, stunnedLife));
    if (element) states.push_back(MakeEnchantStream(enchanted_, element, kEnchantMs, enchantedLife));
    // The bundle goes first, so the client hears of the units before the messages that concern
    // them.
    gift.insert(gift.begin(), MakeUnitBundle(states));
    return gift;
}

PeerReplies MonsterPack::AttackInTurn(int32_t playerId, int32_t x, int32_t z) {
    const int64_t now = SteadyMs();
    // nextAttackMs_ starts at 0, so the first attack needs no waiting once attacks are switched
    // on.
    if (!attacking_ || now < nextAttackMs_ || monsters_.empty()) return {};
    const int n = static_cast<int>(monsters_.size());
    for (int k = 0; k < n; ++k) {
        // The search starts behind the last attacker and wraps: after index 5 of six, attackTurn_
        // is 6 and the next try is index 0. The dead and those out of reach are passed over.
        const int i = (attackTurn_ + k) % n;
        const PeerUnitPlace& m = monsters_[i];
        if (lives_[i] <= 0) continue;
        const int64_t dx = (m.x - int64_t(x)) / kFixed, dz = (m.z - int64_t(z)) / kFixed;
        if (dx * dx + dz * dz > int64_t(kAttackReach) * kAttackReach) continue;
        attackTurn_ = i + 1;
        attacker_ = m.id;
        attackEndMs_ = now + kAttackPlaysMs;
        // Set only when a monster really attacks; if none is in reach, the next position tries
        // again at once. As the pause is longer than the motion, two attacks never overlap.
        nextAttackMs_ = now + kAttackEveryMs;
        const int32_t code = PeerMonsterCode(m.id);
        const int16_t motion = PeerMonsterUsesSkill(code) ? kCrawlerSkillMotion : kCrawlerAttackMotion;
        if (log_)
            std::fprintf(log_, "peer: monster %d (code %d) plays motion %d at the player\n", m.id, code,
                         motion);
        return {MakeAttackStream(m, playerId, x, z, motion, lives_[i])};
    }
    return {};
}

// A dead monster still gets its information, since its place stays in the list.
PeerReplies MonsterPack::OnInfoRequest(const PeerMessage& message) const {
    const int32_t id = RequestedUnitId(message);
    if (!id) return {};
    std::lock_guard<std::mutex> guard(lock_);
    if (keeper_.id && id == keeper_.id) return {PeerShop::MakeKeeperInfo(keeper_)};
    for (const PeerUnitPlace& m : monsters_)
        if (m.id == id) return {MakeMonsterInfo(m)};
    return {};
}

// A copy is returned, so the caller can read it without the lock. Dead monsters remain in it;
// LifeOf tells them apart.
std::vector<PeerUnitPlace> MonsterPack::Monsters() const {
    std::lock_guard<std::mutex> guard(lock_);
    return monsters_;
}

} // namespace net_test
