// What the scripted peer program answers beyond the recorded replies: the monster pack (where it is
// laid, which monsters each position of the player brings, the information asked for them) and
// the saves' acknowledgement.
#include "net/message_codes.h"
#include "support/message_bytes.h"
#include "support/peer_monsters.h"
#include "units/unit_info.h"
#include "world/char_record.h"
#include "units/unit_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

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
    Bytes m = Message(MSG_REQUEST_CHAR_INFO, 24);
    Put(m, 8, id);
    return {1, true, m};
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
        EXPECT_EQ(info.code, MSG_UNIT_INFO_FULL);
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

} // namespace monster_pack
} // namespace net_test
