// What the scripted peer program answers beyond the recorded replies: the monster pack (where it is
// laid, which monsters each position of the player brings, the information asked for them, the
// stunned monster), the town's trainer, the armed character, the saves' acknowledgement and its
// chat command.
#include "base/process_globals.h"
#include "effects/master/effect_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/live_effects.h"
#include "effects/skill/char_auras.h"
#include "items/item_services.h"
#include "messages/attack_messages.h"
#include "messages/chat_input.h"
#include "net/message_codes.h"
#include "messages/skill_requests.h"
#include "protocol/progress_messages.h"
#include "protocol/window_signals.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "support/peer_chat.h"
#include "support/peer_effects.h"
#include "support/peer_monsters.h"
#include "support/peer_trainer.h"
#include "units/unit.h"
#include "gamedata/model_info.h"
#include "gamedata/unit_info.h"
#include "world/char_record.h"
#include "units/unit_messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace net_test {
// Named, not anonymous: the folder's tests build in batches.
namespace monster_pack {

// A position stream of the player whose records stand at the given whole-unit places, the last
// one where he is now.
PeerMessage Positions(std::initializer_list<std::pair<int, int>> places, int y = -2) {
    const int count = static_cast<int>(places.size());
    Bytes m = Message(MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE + count * UNIT_STREAM_RECORD_SIZE);
    Put(m, 8, 4242);
    Put(m, 16, count);
    int at = UNIT_STREAM_HEADER_SIZE + 4; // after each record's time
    for (const auto& [x, z] : places) {
        Put(m, at, x * 256);
        Put(m, at + 4, y * 256);
        Put(m, at + 8, z * 256);
        at += UNIT_STREAM_RECORD_SIZE;
    }
    return {1, true, m};
}

PeerMessage InfoRequest(int32_t id) {
    return {1, true, BytesOf(MakeCharInfoRequest(id))};
}

// The ids of a unit bundle, each sub-message checked to be a whole unit state.
std::set<int32_t> BundleIds(const std::vector<BYTE>& bundle) {
    PeerMessage m{1, false, bundle};
    std::set<int32_t> ids;
    EXPECT_EQ(m.Code(), MSG_UNIT_INFO);
    EXPECT_EQ(m.Word(0), static_cast<int32_t>(bundle.size()));
    const int count = m.Word(8);
    EXPECT_EQ(bundle.size(), static_cast<size_t>(16 + count * UNIT_STATE_SIZE));
    for (int i = 0; i < count; ++i) {
        const int at = 16 + i * UNIT_STATE_SIZE;
        EXPECT_EQ(m.Word(at), UNIT_STATE_SIZE);
        EXPECT_EQ(static_cast<uint32_t>(m.Word(at + 4)), MSG_UNIT_STATE);
        ids.insert(m.Word(at + 8));
    }
    return ids;
}

constexpr int32_t kFirst = MonsterPack::kFirstId;

TEST(MonsterPackTest, TheFirstPositionLaysThePackAroundThePlayersLastRecord) {
    MonsterPack pack({{kFirst, 100, 0, 0, 0}, {kFirst + 1, 0, 0, -50, 1024}});
    const PeerReplies replies = pack.OnPosition(Positions({{10, 20}, {-1000, -17000}}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(BundleIds(replies[0]), (std::set<int32_t>{kFirst, kFirst + 1}));
    const std::vector<PeerUnitPlace> laid = pack.Monsters();
    ASSERT_EQ(laid.size(), 2u);
    EXPECT_EQ(laid[0].x, -900 * 256);
    EXPECT_EQ(laid[0].y, -2 * 256);
    EXPECT_EQ(laid[0].z, -17000 * 256);
    EXPECT_EQ(laid[1].z, -17050 * 256);
    EXPECT_EQ(laid[1].heading, 1024);
    // The place in the bundle is the laid one.
    PeerMessage bundle{1, false, replies[0]};
    EXPECT_EQ(bundle.Word(16 + 12), laid[0].x);
    EXPECT_EQ(bundle.Word(16 + 20), laid[0].z);

    // Later positions do not move the pack.
    pack.OnPosition(Positions({{0, 0}}));
    EXPECT_EQ(pack.Monsters()[0].x, -900 * 256);
}

TEST(MonsterPackTest, OnlyMonstersInRangeOfThePlayerAreAnnounced) {
    const int range = MonsterPack::kAnnounceRange;
    struct Case {
        int x, z;
        std::set<int32_t> ids;
    } cases[] = {
        {0, 0, {kFirst, kFirst + 1}},
        {range, 0, {kFirst, kFirst + 1}}, // the first at range - 100, the second at range
        {range + 1, 0, {kFirst}},         // the second just out of range
        {range + 100, 0, {kFirst}},       // the first just in range
        {range + 101, 0, {}},             // both out: no answer at all
        {-range - 1, 0, {}},
    };
    for (const Case& c : cases) {
        MonsterPack pack({{kFirst, 100, 0, 0, 0}, {kFirst + 1, 0, 0, 0, 0}});
        pack.OnPosition(Positions({{0, 0}}));
        const PeerReplies replies = pack.OnPosition(Positions({{c.x, c.z}}));
        if (c.ids.empty()) {
            EXPECT_TRUE(replies.empty()) << c.x;
        } else {
            ASSERT_EQ(replies.size(), 1u) << c.x;
            EXPECT_EQ(BundleIds(replies[0]), c.ids) << c.x;
        }
    }
}

TEST(MonsterPackTest, PositionsWithoutAWholeRecordAreIgnored) {
    MonsterPack pack;
    PeerMessage none = Positions({});
    EXPECT_TRUE(pack.OnPosition(none).empty());
    PeerMessage cut = Positions({{0, 0}, {5, 5}});
    cut.bytes.resize(cut.bytes.size() - 1); // says two records, holds one and a bit
    EXPECT_TRUE(pack.OnPosition(cut).empty());
    PeerMessage lying = Positions({{0, 0}});
    Put(lying.bytes, 16, -1);
    EXPECT_TRUE(pack.OnPosition(lying).empty());
    EXPECT_TRUE(pack.Monsters().empty()) << "nothing laid from a broken message";
}

PeerMessage Attack(int32_t id, int32_t power, size_t size = ATTACK_SIZE) {
    Bytes m = Message(MSG_ATTACK, ATTACK_SIZE);
    Put(m, 16, id);
    Put(m, 32, power);
    m.resize(size);
    return {1, true, m};
}

PeerMessage AreaAttack(std::initializer_list<int32_t> ids, int32_t power, int32_t count = INT32_MIN) {
    const int n = static_cast<int>(ids.size());
    Bytes m = Message(MSG_AREA_ATTACK, AREA_ATTACK_HEADER + 4 * n + AREA_ATTACK_TAIL);
    Put(m, 32, power);
    Put(m, static_cast<int>(offsetof(sAREA_ATTACK, count)), count == INT32_MIN ? n : count);
    int at = AREA_ATTACK_HEADER;
    for (int32_t id : ids) {
        Put(m, at, id);
        at += 4;
    }
    return {1, true, m};
}

// The life a status stream tells, checked to be one without positions.
int LifeIn(const std::vector<BYTE>& stream, int32_t id) {
    PeerMessage m{1, false, stream};
    EXPECT_EQ(m.Code(), MSG_UNIT_STATE_PACKED);
    EXPECT_EQ(m.Word(8), id);
    EXPECT_EQ(m.Word(16), 0);
    int16_t life, lifeMax;
    std::memcpy(&life, stream.data() + 24, 2);
    std::memcpy(&lifeMax, stream.data() + 26, 2);
    EXPECT_EQ(lifeMax, MonsterPack::kMonsterLife);
    return life;
}

// A blow takes its power (at least the least blow) from a living monster of the pack; at 0 the
// monster dies and is no longer announced or struck; broken or foreign attacks change nothing.
TEST(MonsterPackTest, AttacksTakeLifeUntilTheMonsterDiesAndIsNoLongerAnnounced) {
    MonsterPack pack({{kFirst, 10, 0, 0, 0}, {kFirst + 1, -10, 0, 0, 0}});
    EXPECT_TRUE(pack.OnAttack(Attack(kFirst, 30)).empty()) << "not laid yet";
    pack.OnPosition(Positions({{0, 0}}));
    const int full = MonsterPack::kMonsterLife;
    struct Step {
        PeerMessage attack;
        int lifeAfter; // -1: no answer
    } steps[] = {
        {Attack(kFirst, 30), full - 30},
        {Attack(kFirst, 0), full - 30 - MonsterPack::kLeastBlow},
        {Attack(kFirst, -500), full - 30 - 2 * MonsterPack::kLeastBlow},
        {Attack(kFirst + 7, 30), -1},              // not of the pack
        {Attack(kFirst, 30, ATTACK_SIZE - 1), -1}, // cut short
        {Attack(kFirst, 1000), 0},                 // dies
        {Attack(kFirst, 30), -1},                  // the dead are not struck again
    };
    for (Step& s : steps) {
        const PeerReplies replies = pack.OnAttack(s.attack);
        if (s.lifeAfter < 0) {
            EXPECT_TRUE(replies.empty()) << s.attack.Word(16);
            continue;
        }
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(LifeIn(replies[0], kFirst), s.lifeAfter);
    }
    EXPECT_EQ(pack.LifeOf(kFirst), 0);
    const PeerReplies after = pack.OnPosition(Positions({{0, 0}}));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(BundleIds(after[0]), (std::set<int32_t>{kFirst + 1})) << "the dead one is let go";
}

TEST(MonsterPackTest, AnAreaAttackStrikesEachLivingMonsterItNames) {
    MonsterPack pack({{kFirst, 10, 0, 0, 0}, {kFirst + 1, -10, 0, 0, 0}});
    pack.OnPosition(Positions({{0, 0}}));
    const PeerReplies replies = pack.OnAreaAttack(AreaAttack({kFirst, 555, kFirst + 1}, 25));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(LifeIn(replies[0], kFirst), MonsterPack::kMonsterLife - 25);
    EXPECT_EQ(LifeIn(replies[1], kFirst + 1), MonsterPack::kMonsterLife - 25);
    // A count beyond the list or the limit strikes nobody.
    EXPECT_TRUE(pack.OnAreaAttack(AreaAttack({kFirst}, 25, 9)).empty());
    EXPECT_TRUE(pack.OnAreaAttack(AreaAttack({kFirst}, 25, ATTACK_TARGET_MAX + 1)).empty());
    EXPECT_TRUE(pack.OnAreaAttack(AreaAttack({kFirst}, 25, -2)).empty());
    EXPECT_EQ(pack.LifeOf(kFirst), MonsterPack::kMonsterLife - 25);
}

TEST(MonsterPackTest, InformationIsGivenForThePacksMonstersOnly) {
    MonsterPack pack;
    EXPECT_TRUE(pack.OnInfoRequest(InfoRequest(kFirst)).empty()) << "not laid yet";
    pack.OnPosition(Positions({{-1000, -17000}}));
    const std::vector<PeerUnitPlace> laid = pack.Monsters();
    ASSERT_FALSE(laid.empty());
    for (const PeerUnitPlace& place : laid) {
        const PeerReplies replies = pack.OnInfoRequest(InfoRequest(place.id));
        ASSERT_EQ(replies.size(), 1u);
        ASSERT_EQ(replies[0].size(), sizeof(TransUnitInfo));
        TransUnitInfo info;
        std::memcpy(&info, replies[0].data(), sizeof info);
        EXPECT_EQ(info.head.code, MSG_UNIT_INFO_FULL);
        EXPECT_EQ(info.id, place.id);
        EXPECT_EQ(info.x, place.x);
        EXPECT_EQ(info.z, place.z);
        EXPECT_EQ(info.smCharInfo.kind, UNIT_KIND_MONSTER);
        EXPECT_STREQ(info.smCharInfo.szName, "Mire Crawler");
    }
    EXPECT_TRUE(pack.OnInfoRequest(InfoRequest(4242)).empty());
    PeerMessage cut = InfoRequest(kFirst);
    cut.bytes.resize(11);
    EXPECT_TRUE(pack.OnInfoRequest(cut).empty());
}

// Only the last part of a record brings the acknowledgement: of a record in three parts the third,
// of a record in one part (count 0) that one.
TEST(ScriptedPeerSaveTest, TheLastPartOfASavedRecordIsAcknowledged) {
    struct Case {
        int index, count;
        bool acknowledged;
    } cases[] = {{0, 3, false}, {1, 3, false}, {2, 3, true}, {0, 0, true}, {1, 0, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        Bytes part = Message(MSG_RECORD_DATA, 20 + 8);
        Put(part, 8, c.index);
        Put(part, 12, c.count);
        Put(part, 16, 8);
        const PeerReplies replies = AcknowledgeSave({1, true, part});
        ASSERT_EQ(replies.size(), c.acknowledged ? 1u : 0u) << c.index << " of " << c.count;
        if (!c.acknowledged) continue;
        const PeerMessage ack{1, false, replies[0]};
        EXPECT_EQ(ack.Code(), MSG_SAVE_ACK);
        EXPECT_EQ(ack.Word(0), 24);
        EXPECT_EQ(ack.Word(12), 1) << "saved";
        EXPECT_EQ(ack.Word(16), 0) << "no castle tax";
    }
    Bytes cut = Message(MSG_RECORD_DATA, 12);
    EXPECT_TRUE(AcknowledgeSave({1, true, cut}).empty());
}

// The stunned monster's stun steps in a bundle, -1 when the bundle carries none.
int32_t StunStepsIn(const std::vector<BYTE>& bundle) {
    PeerMessage m{1, false, bundle};
    const int count = m.Word(8);
    int at = 16;
    int32_t steps = -1;
    for (int i = 0; i < count; ++i) {
        if (static_cast<uint32_t>(m.Word(at + 4)) == MSG_UNIT_STATE_PACKED &&
            static_cast<uint32_t>(m.Word(at + UNIT_STREAM_HEADER_SIZE + 4)) == SUB_STUN) {
            EXPECT_EQ(m.Word(at + 8), kFirst);
            steps = m.Word(at + UNIT_STREAM_HEADER_SIZE + 8);
        }
        at += m.Word(at);
    }
    EXPECT_EQ(at, static_cast<int>(bundle.size())) << "the sub-messages fill the bundle";
    return steps;
}

TEST(MonsterPackTest, MonstersNearThePlayerPlayTheirMotionAtHimOneAtATime) {
    // The first two carry a plain attack's code and a skill's; the third stands out of reach.
    MonsterPack pack({{kFirst, 0, 0, 50, 0},
                      {kFirst + 5, 0, 0, -50, 0},
                      {kFirst + 2, MonsterPack::kAttackReach + 100, 0, 0, 0}});
    EXPECT_EQ(pack.OnPosition(Positions({{0, 0}})).size(), 1u) << "no attacks until asked";
    pack.AttackInTurns();
    const PeerReplies replies = pack.OnPosition(Positions({{0, 0}}));
    ASSERT_EQ(replies.size(), 2u);
    // The monster whose motion plays is left out of the positions.
    EXPECT_EQ(BundleIds(replies[0]), (std::set<int32_t>{kFirst + 5, kFirst + 2}));
    const PeerMessage attack{1, false, replies[1]};
    EXPECT_EQ(attack.Code(), MSG_UNIT_STATE_PACKED);
    EXPECT_EQ(attack.Word(8), kFirst);
    ASSERT_EQ(attack.Word(16), 2);
    ASSERT_EQ(replies[1].size(), static_cast<size_t>(UNIT_STREAM_HEADER_SIZE + 2 * UNIT_STREAM_RECORD_SIZE));
    for (int i = 0; i < 2; ++i) {
        const int at = UNIT_STREAM_HEADER_SIZE + i * UNIT_STREAM_RECORD_SIZE;
        int16_t motion;
        std::memcpy(&motion, replies[1].data() + at + 26, 2);
        EXPECT_EQ(motion,
                  PeerMonsterUsesSkill(PeerMonsterCode(kFirst)) ? kCrawlerSkillMotion : kCrawlerAttackMotion);
        EXPECT_EQ(attack.Word(at + 36), 4242) << "aimed at the player";
    }
    // Not again until its time has come.
    EXPECT_EQ(pack.OnPosition(Positions({{0, 0}})).size(), 1u);
    // The codes cover a skill and plain attacks.
    EXPECT_FALSE(PeerMonsterUsesSkill(PeerMonsterCode(kFirst)));
    EXPECT_TRUE(PeerMonsterUsesSkill(PeerMonsterCode(kFirst + 5)));
}

TEST(MonsterPackTest, TheStunnedMonsterCountsItsStunDownThenRests) {
    MonsterPack pack({{kFirst, 0, 0, 50, 0}, {kFirst + 1, 0, 0, -50, 0}});
    pack.StunOnAndOff(kFirst);
    std::vector<int32_t> steps;
    for (int i = 0; i < MonsterPack::kStunAnswers + MonsterPack::kStunRestAnswers + 1; ++i) {
        const PeerReplies replies = pack.OnPosition(Positions({{0, 0}}));
        ASSERT_EQ(replies.size(), 1u);
        steps.push_back(StunStepsIn(replies[0]));
    }
    EXPECT_EQ(steps.front(), MonsterPack::kStunAnswers * MonsterPack::kStunStepsPerAnswer);
    EXPECT_EQ(steps[1], steps[0] - MonsterPack::kStunStepsPerAnswer);
    EXPECT_EQ(steps[MonsterPack::kStunAnswers - 1], MonsterPack::kStunStepsPerAnswer);
    EXPECT_EQ(steps[MonsterPack::kStunAnswers], 0) << "the rest";
    EXPECT_EQ(steps.back(), steps.front()) << "and stunned again";
    // Out of range it is not announced and its stun does not count on.
    EXPECT_TRUE(pack.OnPosition(Positions({{0, MonsterPack::kAnnounceRange + 200}})).empty());
    EXPECT_EQ(StunStepsIn(pack.OnPosition(Positions({{0, 0}}))[0]), steps[1]);
    MonsterPack plain({{kFirst, 0, 0, 50, 0}});
    EXPECT_EQ(StunStepsIn(plain.OnPosition(Positions({{0, 0}}))[0]), -1) << "no stun unless asked";
}

// The enchant element the bundle carries for the monster, 0 when it carries none.
int32_t EnchantIn(const std::vector<BYTE>& bundle, int32_t id) {
    const PeerMessage m{1, false, bundle};
    int32_t element = 0;
    for (int i = 0, at = 16; i < m.Word(8); ++i, at += m.Word(at))
        if (static_cast<uint32_t>(m.Word(at + 4)) == MSG_UNIT_STATE_PACKED && m.Word(at + 8) == id &&
            static_cast<uint32_t>(m.Word(at + UNIT_STREAM_HEADER_SIZE + 4)) == SUB_STATUS_EFFECT) {
            EXPECT_EQ(m.Word(at + UNIT_STREAM_HEADER_SIZE + 12), MonsterPack::kEnchantMs);
            element = m.Word(at + UNIT_STREAM_HEADER_SIZE + 8);
        }
    return element;
}

TEST(MonsterPackTest, TheEnchantedMonsterCarriesFireIceAndLightningInTurnBesideTheStun) {
    MonsterPack pack({{kFirst, 0, 0, 50, 0}, {kFirst + 1, 0, 0, -50, 0}});
    pack.StunOnAndOff(kFirst);
    pack.EnchantInTurns(kFirst + 1);
    std::vector<int32_t> elements;
    for (int i = 0; i < 3 * MonsterPack::kEnchantAnswers + 1; ++i) {
        const PeerReplies replies = pack.OnPosition(Positions({{0, 0}}));
        ASSERT_EQ(replies.size(), 1u);
        elements.push_back(EnchantIn(replies[0], kFirst + 1));
        EXPECT_GE(StunStepsIn(replies[0]), 0) << "the stun stream stays in the bundle";
        EXPECT_EQ(EnchantIn(replies[0], kFirst), 0) << "only the enchanted monster";
    }
    EXPECT_EQ(elements.front(), 3);
    EXPECT_EQ(elements[MonsterPack::kEnchantAnswers - 1], 3);
    EXPECT_EQ(elements[MonsterPack::kEnchantAnswers], 4);
    EXPECT_EQ(elements[2 * MonsterPack::kEnchantAnswers], 5);
    EXPECT_EQ(elements.back(), 3) << "and fire again";
    MonsterPack plain({{kFirst, 0, 0, 50, 0}});
    EXPECT_EQ(EnchantIn(plain.OnPosition(Positions({{0, 0}}))[0], kFirst), 0) << "none unless asked";
}

TEST(MonsterPackTest, TheStunStreamPutsTheStunsStarsOnTheMonster) {
    testing_support::ScopedLiveEffects effects;
    auto monster = std::make_unique<smUNIT>();
    monster->inUse = 1;
    monster->serverId = kFirst;
    const std::vector<BYTE> stun = MakeStunStream(kFirst, 700, 80);
    ASSERT_EQ(monster->ApplyStreamPacket(stun.data(), static_cast<int>(stun.size())), 1);
    EXPECT_EQ(monster->stunSteps[0], 700);
    EXPECT_EQ(monster->smCharInfo.life, 80);
    int stars = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Owner == monster.get() && std::strcmp(e->FileName, "Star.tga") == 0 && e->Life == 10 * 85)
            ++stars;
    EXPECT_EQ(stars, 12);
    const std::vector<BYTE> over = MakeStunStream(kFirst, 0, 80);
    monster->ApplyStreamPacket(over.data(), static_cast<int>(over.size()));
    EXPECT_EQ(monster->stunSteps[0], 0) << "the next stun shows its stars again";
}

PeerMessage Chat(const std::string& text) {
    Bytes m = Message(MSG_CHAT, CHAT_MESSAGE_HEADER + static_cast<int>(text.size()) + 1);
    std::memcpy(m.data() + CHAT_MESSAGE_HEADER, text.c_str(), text.size() + 1);
    return {1, true, m};
}

TEST(ScriptedPeerChatTest, ThePeerSkillCommandRelaysAClassSkillOntoThePlayer) {
    struct Case {
        const char* line;
        int32_t selector, word; // 0: no answer
    } cases[] = {
        {"/peer_skill 8 43 3", 8, 43 | 3 << 8},
        {"/peer_skill 8 43", 8, 43 | 1 << 8},
        {"/peer_skill 3 76 10", 3, 76 | 10 << 8},
        {"/peer_skill 9 43 3", 0, 0},  // not a class the client takes by number
        {"/peer_skill 8 300 3", 0, 0}, // no such skill number
        {"/peer_skill 8 43 11", 0, 0}, // past the ten levels
        {"/peer_skill 8 43 0", 0, 0},
        {"/peer_skill 8", 0, 0},
        {"/peer_skill 8 43 3 more", 0, 0},
        {"hello there", 0, 0},
    };
    for (const Case& c : cases) {
        const PeerReplies replies = AnswerPeerChatCommand(Chat(c.line));
        ASSERT_EQ(replies.size(), c.selector ? 1u : 0u) << c.line;
        if (!c.selector) continue;
        const PeerMessage relay{1, false, replies[0]};
        EXPECT_EQ(relay.Code(), MSG_SKILL_CAST);
        EXPECT_EQ(relay.Word(0), 24);
        EXPECT_EQ(relay.Word(8), c.selector) << c.line;
        EXPECT_EQ(relay.Word(12), c.word) << c.line;
    }
    PeerMessage cut = Chat("/peer_skill 8 43 3");
    cut.bytes.resize(CHAT_MESSAGE_HEADER);
    EXPECT_TRUE(AnswerPeerChatCommand(cut).empty());
    PeerMessage unterminated = Chat("/peer_skill 8 43 3");
    unterminated.bytes.pop_back(); // no NUL: the text ends with the message
    EXPECT_EQ(AnswerPeerChatCommand(unterminated).size(), 1u);
}

TEST(ScriptedPeerChatTest, TheNoticeCommandNamesTheNoticePage) {
    const std::string url = "http://127.0.0.1:4100/ServerMain/ClanNotice.asp";
    EXPECT_TRUE(AnswerPeerChatCommand(Chat("/peer notice")).empty()) << "no page to name";
    for (const std::string& named : {url, std::string("h")}) {
        const PeerReplies replies = AnswerPeerChatCommand(Chat("/peer notice"), named);
        ASSERT_EQ(replies.size(), 1u);
        const PeerMessage notice{1, false, replies[0]};
        EXPECT_EQ(notice.Code(), 0x48470036u);
        EXPECT_EQ(notice.Word(0), static_cast<int32_t>(replies[0].size()));
        EXPECT_GT(replies[0].size(), 16u) << "the client reads an address only from a longer message";
        EXPECT_EQ(notice.Word(8), 0) << "no entries before the address";
        EXPECT_STREQ(reinterpret_cast<const char*>(replies[0].data()) + 12, named.c_str());
    }
    EXPECT_TRUE(AnswerPeerChatCommand(Chat("/peer notices"), url).empty());
}

TEST(ScriptedPeerChatTest, TheBoardAndTaxCommandsSendTheServersOrders) {
    struct Case {
        const char* line;
        uint32_t code; // 0: no answer
        int at;
        int32_t value;
    } const cases[] = {
        {"/peer board", 0x4847004Au, 12, 5}, {"/peer tax 10", 0x503220D0u, 16, 10},
        {"/peer tax 0", 0x503220D0u, 16, 0}, {"/peer tax", 0, 0, 0},
        {"/peer tax 10 more", 0, 0, 0},      {"/peer boards", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PeerReplies replies = AnswerPeerChatCommand(Chat(c.line));
        ASSERT_EQ(replies.size(), c.code ? 1u : 0u) << c.line;
        if (!c.code) continue;
        const PeerMessage order{1, false, replies[0]};
        EXPECT_EQ(order.Code(), c.code) << c.line;
        EXPECT_EQ(order.Word(0), 24) << c.line;
        EXPECT_EQ(order.Word(c.at), c.value) << c.line;
    }
}

TEST(ScriptedPeerChatTest, TheClanMenuCommandSendsTheMenuOrder) {
    for (const char* line : {"/peer clanmenu", "/peer clanmenu now", "/peer"}) {
        const PeerReplies replies = AnswerPeerChatCommand(Chat(line));
        const bool order = std::string(line) == "/peer clanmenu";
        ASSERT_EQ(replies.size(), order ? 1u : 0u) << line;
        if (!order) continue;
        EXPECT_EQ(replies[0], BytesOf(MakeWindowSignal(MSG_CLAN_MENU, 0)));
    }
}

// The trainer is announced to a player within range of where he stands, at the height of the
// first position that brought him; out of range or from a broken message, not.
TEST(TownTrainerTest, APlayerNearHimIsToldOfTheTrainer) {
    TownTrainer trainer;
    const int x = TownTrainer::kX, z = TownTrainer::kZ, range = TownTrainer::kAnnounceRange;
    struct Case {
        int px, pz, py;
        bool told;
    } cases[] = {
        {x + range + 10, z, 5, false}, // out of range
        {x, z + 100, 24, true},        // the first that brings him sets his height
        {x - range, z, 30, true},      // at the edge
        {x, z - range - 1, 24, false}, {x + 3, z - 4, 0, true},
    };
    for (const Case& c : cases) {
        const PeerReplies replies = trainer.OnPosition(Positions({{c.px, c.pz}}, c.py));
        ASSERT_EQ(replies.size(), c.told ? 1u : 0u) << c.px << ", " << c.pz;
        if (!c.told) continue;
        EXPECT_EQ(BundleIds(replies[0]), (std::set<int32_t>{TownTrainer::kId}));
        const PeerMessage bundle{1, false, replies[0]};
        EXPECT_EQ(bundle.Word(16 + 12), x * 256);
        EXPECT_EQ(bundle.Word(16 + 16), 24 * 256) << "his height stays that of his first announcement";
        EXPECT_EQ(bundle.Word(16 + 20), z * 256);
    }
    PeerMessage broken = Positions({{x, z}});
    broken.bytes.resize(UNIT_STREAM_HEADER_SIZE);
    EXPECT_TRUE(trainer.OnPosition(broken).empty());
}

TEST(TownTrainerTest, InformationIsGivenForTheTrainerOnly) {
    TownTrainer trainer;
    trainer.OnPosition(Positions({{TownTrainer::kX, TownTrainer::kZ}}, 24));
    const PeerReplies replies = trainer.OnInfoRequest(InfoRequest(TownTrainer::kId));
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].size(), sizeof(TransUnitInfo));
    TransUnitInfo info;
    std::memcpy(&info, replies[0].data(), sizeof info);
    EXPECT_EQ(info.head.code, MSG_UNIT_INFO_FULL);
    EXPECT_EQ(info.id, TownTrainer::kId);
    EXPECT_EQ(info.smCharInfo.kind, UNIT_KIND_NPC);
    EXPECT_EQ(info.x, TownTrainer::kX * 256);
    EXPECT_EQ(info.y, 24 * 256);
    EXPECT_EQ(info.z, TownTrainer::kZ * 256);
    EXPECT_GT(info.smCharInfo.life, 0) << "a character with no life is let go";
    for (int32_t other : {kFirst, 4242, TownTrainer::kId + 1})
        EXPECT_TRUE(trainer.OnInfoRequest(InfoRequest(other)).empty()) << other;
    PeerMessage cut = InfoRequest(TownTrainer::kId);
    cut.bytes.resize(11);
    EXPECT_TRUE(trainer.OnInfoRequest(cut).empty());
}

// Talking to him (the attack message naming him) opens the training, plain offer 0; an attack on
// anyone else, or one cut short, is not his to answer.
TEST(TownTrainerTest, TalkingToTheTrainerOpensTheTraining) {
    const TownTrainer trainer;
    struct Case {
        PeerMessage talk;
        bool answered;
    } cases[] = {
        {Attack(TownTrainer::kId, 0), true},
        {Attack(TownTrainer::kId, 55), true},
        {Attack(kFirst, 0), false},
        {Attack(TownTrainer::kId, 0, ATTACK_SIZE - 1), false},
    };
    for (const Case& c : cases) {
        const PeerReplies replies = trainer.OnTalk(c.talk);
        ASSERT_EQ(replies.size(), c.answered ? 1u : 0u) << c.talk.Word(16);
        if (!c.answered) continue;
        const PeerMessage open{1, false, replies[0]};
        EXPECT_EQ(open.bytes, BytesOf(MakeClassMaster(CLASS_MASTER_TRAINING))) << "the plain training";
    }
}

} // namespace monster_pack
} // namespace net_test

// The armed character: where he is laid, what his stream carries (the sword in his right hand,
// the weapon-enchant state in turn) and what a unit takes from it.
namespace net_test {
// Named, not anonymous: the folder's tests build in batches.
namespace armed_character {

PeerMessage PlayerAt(int x, int z) {
    Bytes m = Message(MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE + UNIT_STREAM_RECORD_SIZE);
    Put(m, 8, 4242);
    Put(m, 16, 1);
    Put(m, UNIT_STREAM_HEADER_SIZE + 4, x * 256);
    Put(m, UNIT_STREAM_HEADER_SIZE + 8, 3 * 256);
    Put(m, UNIT_STREAM_HEADER_SIZE + 12, z * 256);
    return {1, true, m};
}

// What a bundle says of him, from his stream: his place, the right-hand row and the element;
// false when he is not in it whole, or when a unit state of his comes with it.
struct Seen {
    int32_t x = 0, z = 0;
    int16_t rightRow = 0;
    int32_t element = 0, ms = 0;
};
bool SeenIn(const std::vector<BYTE>& bundle, Seen* seen) {
    const PeerMessage m{1, false, bundle};
    if (m.Code() != MSG_UNIT_INFO || m.Word(0) != static_cast<int32_t>(bundle.size())) return false;
    bool state = false, stream = false;
    for (int i = 0, at = 16; i < m.Word(8) && at + 8 <= static_cast<int>(bundle.size());
         ++i, at += m.Word(at)) {
        if (m.Word(at + 8) != PeerArmedCharacter::kId) continue;
        if (static_cast<uint32_t>(m.Word(at + 4)) == MSG_UNIT_STATE) {
            state = true;
        } else if (static_cast<uint32_t>(m.Word(at + 4)) == MSG_UNIT_STATE_PACKED) {
            const int record = at + UNIT_STREAM_HEADER_SIZE;
            const int sub = record + UNIT_STREAM_RECORD_SIZE;
            EXPECT_EQ(m.Word(at), UNIT_STREAM_HEADER_SIZE + UNIT_STREAM_RECORD_SIZE + UNIT_STREAM_SUB_SIZE);
            EXPECT_EQ(m.Word(at + 16), 1) << "one record";
            EXPECT_EQ(bundle[at + 43], 1) << "one sub-record";
            EXPECT_EQ(static_cast<uint32_t>(m.Word(sub + 4)), SUB_STATUS_EFFECT);
            std::memcpy(&seen->rightRow, bundle.data() + record + 32, 2);
            seen->x = m.Word(record + 4);
            seen->z = m.Word(record + 12);
            seen->element = m.Word(sub + 8);
            seen->ms = m.Word(sub + 12);
            stream = true;
        }
    }
    return !state && stream;
}

// The player's positions reach the peer about this often.
constexpr int32_t kAnswerMs = 1400;

void AdvanceClock(int32_t ms) {
    plat::ClockSetMs(plat::ClockManualMs() + static_cast<ULONGLONG>(ms));
}

TEST(PeerArmedCharacterTest, HeStandsByThePlayersFirstPlaceHoldingTheSwordAndCarriesTheElementsInTurn) {
    testing_support::ScopedManualClock clock(5000000);
    PeerArmedCharacter armed;
    std::vector<int32_t> elements;
    for (int i = 0; i < 3 * PeerArmedCharacter::kElementAnswers + 1; ++i) {
        // The player walks about; he stays where the first position laid him.
        const PeerReplies replies = armed.OnPosition(PlayerAt(1000 + i, -2000));
        ASSERT_EQ(replies.size(), 1u);
        Seen seen;
        ASSERT_TRUE(SeenIn(replies[0], &seen)) << i;
        EXPECT_EQ(seen.x, (1000 + PeerArmedCharacter::kOffsetX) * 256);
        EXPECT_EQ(seen.z, (-2000 + PeerArmedCharacter::kOffsetZ) * 256);
        EXPECT_EQ(seen.rightRow, FindItemTableIndex(PeerArmedCharacter::kWeaponCode));
        // Each element is cast once: what is left counts down to an end that stays put.
        EXPECT_EQ(seen.ms,
                  PeerArmedCharacter::kEnchantMs - kAnswerMs * (i % PeerArmedCharacter::kElementAnswers))
            << i;
        elements.push_back(seen.element);
        AdvanceClock(kAnswerMs);
    }
    const int n = PeerArmedCharacter::kElementAnswers;
    EXPECT_EQ(elements[0], 3);
    EXPECT_EQ(elements[n - 1], 3);
    EXPECT_EQ(elements[n], 4);
    EXPECT_EQ(elements[2 * n], 5);
    EXPECT_EQ(elements[3 * n], 3) << "and fire again";
    EXPECT_GE(FindItemTableIndex(PeerArmedCharacter::kWeaponCode), 0) << "the sword is in the item table";
    EXPECT_TRUE(armed.OnPosition(PlayerAt(1000 + 2 * PeerArmedCharacter::kAnnounceRange, -2000)).empty())
        << "a player far away is not told of him";
    EXPECT_TRUE(armed.OnPosition({1, true, Message(MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE)}).empty());
}

TEST(PeerArmedCharacterTest, InformationIsGivenForHimOnlyAsAPlayersCharacter) {
    PeerArmedCharacter armed;
    armed.OnPosition(PlayerAt(10, 20));
    EXPECT_TRUE(
        armed.OnInfoRequest({1, true, BytesOf(MakeCharInfoRequest(PeerArmedCharacter::kId + 1))}).empty());
    EXPECT_TRUE(armed.OnInfoRequest({1, true, Message(MSG_REQUEST_CHAR_INFO, 8)}).empty());
    const PeerReplies info =
        armed.OnInfoRequest({1, true, BytesOf(MakeCharInfoRequest(PeerArmedCharacter::kId))});
    ASSERT_EQ(info.size(), 1u);
    TransUnitInfo unit{};
    ASSERT_EQ(info[0].size(), sizeof unit);
    std::memcpy(&unit, info[0].data(), sizeof unit);
    EXPECT_EQ(unit.id, PeerArmedCharacter::kId);
    EXPECT_EQ(unit.smCharInfo.kind, UNIT_KIND_PLAYER) << "only a player's character shows what he holds";
    EXPECT_EQ(unit.x, (10 + PeerArmedCharacter::kOffsetX) * 256);
}

TEST(PeerArmedCharacterTest, AnElementThatRanOutBeforeTheNextAnswerIsCastAgain) {
    testing_support::ScopedManualClock clock(5000000);
    PeerArmedCharacter armed;
    Seen seen;
    ASSERT_TRUE(SeenIn(armed.OnPosition(PlayerAt(10, 20)).at(0), &seen));
    const int32_t first = seen.element;
    AdvanceClock(PeerArmedCharacter::kEnchantMs);
    ASSERT_TRUE(SeenIn(armed.OnPosition(PlayerAt(10, 20)).at(0), &seen));
    EXPECT_EQ(seen.element, first);
    EXPECT_EQ(seen.ms, PeerArmedCharacter::kEnchantMs);
}

// Applies each sub-message of a bundle to the unit as the client's bundle handler does.
void ApplyBundle(smUNIT* unit, const std::vector<BYTE>& bytes) {
    const PeerMessage bundle{1, false, bytes};
    for (int k = 0, at = 16; k < bundle.Word(8); ++k, at += bundle.Word(at)) {
        ASSERT_EQ(bundle.Word(at + 8), PeerArmedCharacter::kId);
        ASSERT_EQ(unit->ApplyStreamPacket(bytes.data() + at, bundle.Word(at)), 1);
    }
}

// The running enchant auras on the unit, by aura kind.
std::vector<int> EnchantAuras(const smUNIT* unit) {
    std::vector<int> kinds;
    for (cASSAEFFECT* e : LiveEffectTable) {
        auto* aura = dynamic_cast<cASSAChar*>(e);
        if (aura && aura->Owner == unit && aura->Kind == AURA_KIND_ENCHANT && !aura->Ended &&
            aura->Frame < aura->Life)
            kinds.push_back(aura->AuraKind);
    }
    return kinds;
}

// The unit the client keeps for the armed character once he is shown: a player holding nothing yet.
std::unique_ptr<smUNIT> MakeArmedCharactersUnit() {
    auto unit = std::make_unique<smUNIT>();
    unit->inUse = 1;
    unit->ready = 1;
    unit->serverId = PeerArmedCharacter::kId;
    unit->smCharInfo.kind = UNIT_KIND_PLAYER;
    unit->rightRow = -1;
    return unit;
}

// Over his answers as the running client gets them, the client steps between, exactly one aura of
// the element he carries is on his sword at every answer, through the changes of element.
TEST(PeerArmedCharacterTest, HisEnchantAuraStaysOnHisSwordAsTheClientStepsBetweenAnswers) {
    testing_support::ScopedManualClock clock(5000000);
    testing_support::ScopedValue<DWORD> gameClock(GameClock);
    testing_support::ScopedLiveEffects effects;
    smMOTIONDEF standing{};
    auto unit = MakeArmedCharactersUnit();
    unit->motion = &standing;
    PeerArmedCharacter armed;
    const int stepsPerAnswer = kAnswerMs * STEPS_PER_SECOND / 1000;
    for (int i = 0; i < 3 * PeerArmedCharacter::kElementAnswers + 2; ++i) {
        GameClock = static_cast<DWORD>(plat::ClockManualMs());
        const PeerReplies replies = armed.OnPosition(PlayerAt(10, 20));
        ASSERT_EQ(replies.size(), 1u);
        ApplyBundle(unit.get(), replies[0]);
        const int32_t element = unit->statusKind;
        const int expected = element == 3   ? AURA_ENCHANT_FIRE
                             : element == 4 ? AURA_ENCHANT_ICE
                                            : AURA_ENCHANT_LIGHT;
        for (int step = 0; step < stepsPerAnswer; ++step) {
            UpdateLiveEffects();
            if (step % 7 == 0) GameClock += 100;
        }
        EXPECT_EQ(EnchantAuras(unit.get()), std::vector<int>{expected}) << "answer " << i;
        AdvanceClock(kAnswerMs);
    }
}

// Each bundle as the client's bundle handler takes it: every sub-message onto the unit it names.
TEST(PeerArmedCharacterTest, HisBundlesPutTheSwordInHisHandAndTheEnchantOnHim) {
    testing_support::ScopedLiveEffects effects;
    auto unit = MakeArmedCharactersUnit();
    PeerArmedCharacter armed;
    const int16_t row = static_cast<int16_t>(FindItemTableIndex(PeerArmedCharacter::kWeaponCode));
    for (int i = 0; i < 3 * PeerArmedCharacter::kElementAnswers; ++i) {
        const PeerReplies replies = armed.OnPosition(PlayerAt(10, 20));
        ASSERT_EQ(replies.size(), 1u);
        const PeerMessage bundle{1, false, replies[0]};
        for (int k = 0, at = 16; k < bundle.Word(8); ++k, at += bundle.Word(at)) {
            ASSERT_EQ(bundle.Word(at + 8), PeerArmedCharacter::kId);
            ASSERT_EQ(unit->ApplyStreamPacket(replies[0].data() + at, bundle.Word(at)), 1);
        }
        EXPECT_EQ(unit->rightRow, row) << i;
        EXPECT_EQ(unit->pX, (10 + PeerArmedCharacter::kOffsetX) * 256);
        EXPECT_EQ(unit->statusKind, 3 + i / PeerArmedCharacter::kElementAnswers) << i;
        EXPECT_NE(GetUnitEnchantEnd(unit.get()), 0u);
    }
}

} // namespace armed_character
} // namespace net_test
