#include "support/peer_monsters.h"

#include "messages/attack_messages.h"
#include "net/message_codes.h"
#include "support/message_bytes.h"
#include "support/peer_shop.h"
#include "gamedata/unit_info.h"
#include "units/unit_messages.h"

#include "engine/engine_math.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace net_test {

namespace {

constexpr int kFixed = 256; // positions travel as whole units times 256
constexpr int16_t kMonsterLife = MonsterPack::kMonsterLife;

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::vector<BYTE> MakeUnitStateBundle(const std::vector<PeerUnitPlace>& units) {
    const int count = static_cast<int>(units.size());
    std::vector<BYTE> m = Message(MSG_UNIT_INFO, 16 + count * UNIT_STATE_SIZE);
    Put(m, 8, count);
    for (int i = 0; i < count; ++i) {
        std::vector<BYTE> state = Message(MSG_UNIT_STATE, UNIT_STATE_SIZE);
        Put(state, 8, units[i].id);
        Put(state, 12, units[i].x);
        Put(state, 16, units[i].y);
        Put(state, 20, units[i].z);
        Put16(state, 26, units[i].heading);
        std::memcpy(m.data() + 16 + i * UNIT_STATE_SIZE, state.data(), state.size());
    }
    return m;
}

std::vector<BYTE> MakeStunStream(int32_t id, int32_t steps, int16_t life) {
    std::vector<BYTE> m = Message(MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE + UNIT_STREAM_SUB_SIZE);
    Put(m, 8, id);
    Put(m, 16, 0); // no position records: it stands where it was
    Put16(m, 24, life);
    Put16(m, 26, kMonsterLife);
    m[40] = 1; // level
    m[43] = 1; // one sub-record
    const int sub = UNIT_STREAM_HEADER_SIZE;
    Put(m, sub, UNIT_STREAM_SUB_SIZE);
    Put(m, sub + 4, static_cast<int32_t>(SUB_STUN));
    Put(m, sub + 8, steps);
    return m;
}

std::vector<BYTE> MakeEnchantStream(int32_t id, int32_t element, int32_t ms, int16_t life) {
    std::vector<BYTE> m = MakeStunStream(id, 0, life);
    const int sub = UNIT_STREAM_HEADER_SIZE;
    Put(m, sub + 4, static_cast<int32_t>(SUB_STATUS_EFFECT));
    Put(m, sub + 8, element);
    Put(m, sub + 12, ms);
    return m;
}

std::vector<BYTE> MakeLifeStream(int32_t id, int16_t life, int16_t lifeMax) {
    std::vector<BYTE> m = Message(MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE);
    Put(m, 8, id);
    Put(m, 16, 0); // no position records: it stands where it was
    Put16(m, 24, life);
    Put16(m, 26, lifeMax);
    m[40] = 1; // level
    return m;
}

std::vector<BYTE> MakeUnitInfo(const PeerUnitPlace& place, const PeerUnitLook& look) {
    TransUnitInfo info{};
    info.size = sizeof info;
    info.code = MSG_UNIT_INFO_FULL;
    std::snprintf(info.smCharInfo.szName, sizeof info.smCharInfo.szName, "%s", look.name);
    std::snprintf(info.smCharInfo.modelFile, sizeof info.smCharInfo.modelFile, "%s", look.modelFile);
    info.smCharInfo.kind = look.kind;
    info.smCharInfo.level = look.level;
    info.smCharInfo.life = info.smCharInfo.lifeMax = look.life;
    info.smCharInfo.monsterCode = look.monsterCode;
    info.id = place.id;
    info.x = place.x;
    info.y = place.y;
    info.z = place.z;
    std::vector<BYTE> m(sizeof info);
    std::memcpy(m.data(), &info, sizeof info);
    return m;
}

int32_t PeerMonsterCode(int32_t id) {
    // A gas cloud, a heavy hit, a shot, a script on the target, a cast and a skill hit.
    static constexpr int32_t kCodes[] = {4272, 4864, 4128, 8969, 4880, 4352};
    const int32_t n = static_cast<int32_t>(sizeof kCodes / sizeof kCodes[0]);
    const int32_t i = id - MonsterPack::kFirstId;
    return kCodes[((i % n) + n) % n];
}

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
    std::vector<BYTE> m =
        Message(MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE + kRecords * UNIT_STREAM_RECORD_SIZE);
    Put(m, 8, monster.id);
    Put(m, 16, kRecords);
    Put16(m, 24, life);
    Put16(m, 26, kMonsterLife);
    m[40] = 20; // level
    const int16_t heading = static_cast<int16_t>(smHeadingTo(monster.x, monster.z, tx, tz) & ANGLE_MASK);
    const int32_t frames[kRecords] = {kCrawlerAttackFrames[0] * kTicksPerFrame,
                                      kCrawlerAttackFrames[1] * kTicksPerFrame};
    for (int i = 0; i < kRecords; ++i) {
        const int at = UNIT_STREAM_HEADER_SIZE + i * UNIT_STREAM_RECORD_SIZE;
        Put(m, at, (frames[i] - frames[0]) / kTicksPerStep); // the time, in steps
        Put(m, at + 4, monster.x);
        Put(m, at + 8, monster.y);
        Put(m, at + 12, monster.z);
        Put(m, at + 16, frames[i]); // absolute frame positions
        Put16(m, at + 22, heading);
        Put16(m, at + 26, motion);
        Put16(m, at + 28, -1); // the item rows: none
        Put16(m, at + 30, -1);
        Put16(m, at + 32, -1);
        Put16(m, at + 34, -1); // no event
        Put(m, at + 36, targetId);
    }
    return m;
}

bool LastPlayerPlace(const PeerMessage& message, int32_t* x, int32_t* y, int32_t* z) {
    // [time][x, y, z, ...] after the header, one record after another.
    const int32_t records = message.Word(16);
    if (records < 1 || static_cast<int64_t>(message.bytes.size()) <
                           UNIT_STREAM_HEADER_SIZE + int64_t(records) * UNIT_STREAM_RECORD_SIZE)
        return false;
    const int last = UNIT_STREAM_HEADER_SIZE + (records - 1) * UNIT_STREAM_RECORD_SIZE + 4;
    *x = message.Word(last);
    *y = message.Word(last + 4);
    *z = message.Word(last + 8);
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

void MonsterPack::AddShopKeeper(PeerShop* shop) {
    std::lock_guard<std::mutex> guard(lock_);
    shop_ = shop;
}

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

void MonsterPack::ServeOn(ScriptedPeer& peer) {
    peer.Respond(MSG_UNIT_STATE_PACKED, [this](const PeerMessage& m) { return OnPosition(m); });
    peer.Respond(MSG_REQUEST_CHAR_INFO, [this](const PeerMessage& m) { return OnInfoRequest(m); });
    peer.Respond(MSG_ATTACK, [this](const PeerMessage& m) { return OnAttack(m); });
    peer.Respond(MSG_AREA_ATTACK, [this](const PeerMessage& m) { return OnAreaAttack(m); });
}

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
    if (shop_ && keeper_.id && attack.target == keeper_.id) return shop_->OnTalk();
    return Strike(attack.target, attack.power);
}

PeerReplies MonsterPack::OnAreaAttack(const PeerMessage& message) {
    // The list is read as far as the message holds it.
    sAREA_ATTACK attack{};
    if (message.bytes.size() < static_cast<size_t>(AREA_ATTACK_HEADER) ||
        message.bytes.size() > sizeof attack)
        return {};
    std::memcpy(&attack, message.bytes.data(), message.bytes.size());
    const int32_t count = attack.count;
    if (count < 0 || count > ATTACK_TARGET_MAX ||
        message.bytes.size() < static_cast<size_t>(AreaAttackSize(count) - AREA_ATTACK_TAIL))
        return {};
    PeerReplies replies;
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
        if (monsters_.empty()) {
            if (shop_) {
                const PeerUnitPlace& o = PeerShop::kKeeperOffset;
                keeper_ = {o.id, x + o.x * kFixed, y + o.y * kFixed, z + o.z * kFixed, o.heading};
                gift = shop_->Gift();
                if (log_) std::fprintf(log_, "peer: shop keeper %d stands beside them\n", o.id);
            }
            for (const PeerUnitPlace& o : offsets_) {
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
            const int64_t dx = (m.x - int64_t(x)) / kFixed, dz = (m.z - int64_t(z)) / kFixed;
            if (dx * dx + dz * dz > int64_t(kAnnounceRange) * kAnnounceRange) continue;
            near.push_back(m);
            if (m.id == stunned_) {
                stunnedLife = lives_[i];
                const int phase = stunAnswers_++ % (kStunAnswers + kStunRestAnswers);
                stunSteps = phase < kStunAnswers ? (kStunAnswers - phase) * kStunStepsPerAnswer : 0;
            }
            if (m.id == enchanted_) {
                enchantedLife = lives_[i];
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
        if (!laid) attack = AttackInTurn(message.Word(8), x, z);
        // The bundle's positions would cut the motion short.
        const int64_t now = SteadyMs();
        if (attacker_ && now < attackEndMs_)
            for (size_t i = 0; i < near.size(); ++i)
                if (near[i].id == attacker_) {
                    near.erase(near.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
    }
    for (std::vector<BYTE>& a : attack)
        gift.push_back(std::move(a));
    if (near.empty()) return gift;
    std::vector<BYTE> bundle = MakeUnitStateBundle(near);
    // The states go after the positions, so that they reach units the bundle has just made.
    int32_t count = static_cast<int32_t>(near.size());
    if (stunSteps >= 0) {
        Append(bundle, MakeStunStream(stunned_, stunSteps, stunnedLife));
        ++count;
    }
    if (element) {
        Append(bundle, MakeEnchantStream(enchanted_, element, kEnchantMs, enchantedLife));
        ++count;
    }
    Put(bundle, 8, count);
    gift.insert(gift.begin(), bundle);
    return gift;
}

PeerReplies MonsterPack::AttackInTurn(int32_t playerId, int32_t x, int32_t z) {
    const int64_t now = SteadyMs();
    if (!attacking_ || now < nextAttackMs_ || monsters_.empty()) return {};
    const int n = static_cast<int>(monsters_.size());
    for (int k = 0; k < n; ++k) {
        const int i = (attackTurn_ + k) % n;
        const PeerUnitPlace& m = monsters_[i];
        if (lives_[i] <= 0) continue;
        const int64_t dx = (m.x - int64_t(x)) / kFixed, dz = (m.z - int64_t(z)) / kFixed;
        if (dx * dx + dz * dz > int64_t(kAttackReach) * kAttackReach) continue;
        attackTurn_ = i + 1;
        attacker_ = m.id;
        attackEndMs_ = now + kAttackPlaysMs;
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

PeerReplies MonsterPack::OnInfoRequest(const PeerMessage& message) const {
    if (message.bytes.size() < 12) return {};
    const int32_t id = message.Word(8);
    std::lock_guard<std::mutex> guard(lock_);
    if (keeper_.id && id == keeper_.id) return {PeerShop::MakeKeeperInfo(keeper_)};
    for (const PeerUnitPlace& m : monsters_)
        if (m.id == id) return {MakeMonsterInfo(m)};
    return {};
}

std::vector<PeerUnitPlace> MonsterPack::Monsters() const {
    std::lock_guard<std::mutex> guard(lock_);
    return monsters_;
}

} // namespace net_test
