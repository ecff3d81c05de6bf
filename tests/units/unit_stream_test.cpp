// Position streams from one unit to another, the ring that network units play back, the short and
// full information messages, and the unit step of both controller kinds.
#include "base/process_globals.h"
#include "clan/clan_windows.h"
#include "effects/objects/particle_emitters.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/tier5_effects.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "items/item_services.h"
#include "net/message_codes.h"
#include "protocol/unit_info_messages.h"
#include "protocol/unit_streams.h"
#include "units/unit.h"
#include "units/unit_game_hooks.h"
#include "world/model_release.h"
#include "units/model_cache.h"
#include "units/pet_managers.h"
#include "units/player_skill_state.h"
#include "skills/running_skills.h"
#include "effects/scripted/scripted_effects.h"
#include "base/game_log.h"
#include "engine/stage.h"
#include "world/stage_pair.h"
#include "units/unit_messages.h"
#include "units/unit_show_hooks.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "engine/stage_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// These are indices into the motion table that MakeDef fills, not motion state codes. Index 0 is
// left blank there, and the ring tests use it for a record that names no motion.
constexpr int STAND = 1, WALK = 2, RUN = 3, ATTACK = 4;

// A model definition with four motions: stand, walk and run loop; the attack does not.
std::unique_ptr<smMODELDEF> MakeDef() {
    auto def = std::make_unique<smMODELDEF>();
    // The count includes the blank entry 0, so the playable indices are 1 to 4. The ring test
    // relies on this when it plays 600 and -3 as motions the model does not have.
    def->motionCount = 5;
    const int states[5] = {0, MOTION_STATE_STAND, MOTION_STATE_WALK, MOTION_STATE_RUN, MOTION_STATE_ATTACK};
    for (int i = 1; i < 5; ++i) {
        def->motions[i].stateCode = states[i];
        // Motion i covers the frames i * 100 to i * 100 + 30, so no two motions share a frame. The
        // tests count 160 ticks to a frame: RUN starts at 300 * 160 = 48000, and a test value of
        // 48500 lies inside it.
        def->motions[i].startFrame = i * 100;
        def->motions[i].endFrame = i * 100 + 30;
        def->motions[i].repeat = i != ATTACK;
    }
    return def;
}

// The fixture holds two units with the same server id: a locally controlled sender and a
// network-controlled receiver, which stands for the sender's copy on another machine. A test
// either builds a packet with the sender and applies it to the receiver, or writes a packet by
// hand with Stream or Message to reach states the sender would not send.
class UnitStreamTest : public ::testing::Test {
  protected:
    // Declared before the units, so it is constructed before them and destroyed after them. Keep
    // it first if members are added.
    testing_support::ScopedLiveEffects liveEffects_;
    void SetUp() override {
        savedClock_ = GameClock;
        savedPlayer_ = PlayerUnit;
        // A fixed clock lets the tests compare end times exactly. It is well above zero because
        // the clock is unsigned and one test subtracts 5000 from it.
        GameClock = 100000;
        def_ = MakeDef();
        model_ = std::make_unique<smMODEL>();
        // Both units borrow the same definition and model through raw pointers; the fixture keeps
        // the ownership. A test that replaces the receiver has to set these pointers again.
        for (auto* u : {&sender_, &receiver_}) {
            *u = std::make_unique<smUNIT>();
            (*u)->primaryDef = def_.get();
            (*u)->bodyModel = model_.get();
            (*u)->inUse = 1;
        }
        // Both units carry id 11, the id that Message and Head write into their streams.
        sender_->serverId = 11;
        sender_->controller = UNIT_CONTROL_LOCAL;
        receiver_->serverId = 11;
        receiver_->controller = UNIT_CONTROL_NETWORK;
        receiver_->SetMotionIndex(STAND, 0);
        // The sender is the own character for the length of the test. The global is a raw pointer,
        // so TearDown puts the old value back before the fixture's members, and the unit with
        // them, are destroyed.
        PlayerUnit = sender_.get();
    }
    void TearDown() override {
        GameClock = savedClock_;
        PlayerUnit = savedPlayer_;
    }

    // Builds a raw message with its size at byte 0, its code at 4 and the unit id at 8, and zeros
    // elsewhere. Unlike Stream it does not keep the size and the counts consistent, which is what
    // the tests of malformed and cut-off messages need.
    std::vector<BYTE> Message(uint32_t code, int size) {
        std::vector<BYTE> m(static_cast<size_t>(size));
        std::memcpy(m.data(), &size, 4);
        std::memcpy(m.data() + 4, &code, 4);
        const int32_t id = 11;
        std::memcpy(m.data() + 8, &id, 4);
        // A stream from a sender with no stage loaded.
        if (code == MSG_UNIT_STATE_PACKED && size >= UNIT_STREAM_HEADER_SIZE) {
            // The two field numbers lie at bytes 32 and 34. They are set to -1 because the zeros
            // of a fresh buffer would name field 0.
            const int16_t none = -1;
            std::memcpy(m.data() + 32, &none, 2);
            std::memcpy(m.data() + 34, &none, 2);
        }
        return m;
    }
    // The header of a stream from the sender's id with no stage loaded.
    static TransUnitStream Head() {
        TransUnitStream head = MakeUnitStreamHeader(11, 0, 0);
        head.fields[0] = head.fields[1] = -1;
        return head;
    }
    // Builds a well-formed stream through UnitStreamWriter. Positions go in before status records,
    // and all positions get time 0, so a test that needs time between its records has to build its
    // packet from a sender's ring instead.
    static std::vector<BYTE> Stream(const TransUnitStream& head,
                                    const std::vector<smUNIT_RING_RECORD>& records = {},
                                    const std::vector<sUNIT_STATUS_RECORD>& subs = {}) {
        const int n = static_cast<int>(records.size()), k = static_cast<int>(subs.size());
        // The buffer gets its exact final size first, because the writer works on a raw pointer
        // and a length and cannot make the vector grow.
        std::vector<BYTE> m(static_cast<size_t>(UnitStreamSize(n, k)));
        UnitStreamWriter out(m.data(), static_cast<int>(m.size()), head);
        for (const smUNIT_RING_RECORD& r : records)
            EXPECT_TRUE(out.AddRecord(0, r));
        for (const sUNIT_STATUS_RECORD& sub : subs)
            EXPECT_TRUE(out.AddSubRecord(sub));
        out.Finish();
        return m;
    }
    // Overwrites four bytes of a finished message, for header values that a consistent stream
    // would not hold. The caller has to make sure that the offset and the four bytes lie inside
    // the buffer.
    static void Put(std::vector<BYTE>& m, size_t offset, int32_t v) { std::memcpy(m.data() + offset, &v, 4); }
    static void Put16(std::vector<BYTE>& m, size_t offset, int16_t v) {
        std::memcpy(m.data() + offset, &v, 2);
    }
    // Makes a ring record at height 0. The frame word has two forms: a plain value is an absolute
    // frame, while 0xFFFF in the upper half means an advance by the lower half, so 0xFFFF0050
    // advances by 80. The rows and the event code are -1 rather than the 0 of an empty record.
    static smUNIT_RING_RECORD Record(int x, int z, uint32_t frame, int motion) {
        smUNIT_RING_RECORD r{};
        r.x = x;
        r.z = z;
        r.frameWord = frame;
        r.motionIndex = static_cast<int16_t>(motion);
        r.armourRow = r.leftRow = r.rightRow = r.eventCode = -1;
        return r;
    }
    // Wraps the index with a mask, which works only while the ring size is a power of two. Index
    // -1 gives the last entry, so callers can subtract one from a write index without a check.
    const smUNIT_RING_RECORD& Ring(const smUNIT& u, int index) {
        return u.ring[index & (UNIT_RING_SIZE - 1)];
    }

    DWORD savedClock_;
    smUNIT* savedPlayer_;
    // The definition and the model are declared before the units that point to them. Members are
    // destroyed in reverse order, so the units go first and never hold a dangling pointer.
    std::unique_ptr<smMODELDEF> def_;
    std::unique_ptr<smMODEL> model_;
    std::unique_ptr<smUNIT> sender_, receiver_;
};

TEST_F(UnitStreamTest, AStreamBuiltByOneUnitReplaysItsPathOnAnother) {
    // The sender stands, then walks 64 steps east 256 fine units a step.
    sender_->SetMotionIndex(STAND, 0);
    // There are 33 standing and 32 walking entries. The packet covers 64 of these 65, so it starts
    // within the standing part and contains exactly one change of motion.
    for (int i = 0; i < 33; ++i) {
        sender_->frame = sender_->motionStartTick + i * 8;
        sender_->RecordRingEntry();
    }
    sender_->SetMotionIndex(WALK, 0);
    for (int i = 0; i < 32; ++i) {
        sender_->pX += 256;
        // The walk advances 80 ticks per entry, at most 31 * 80 = 2480, so it stays inside the
        // 4800 ticks of the motion and the frame does not have to loop.
        sender_->frame = sender_->motionStartTick + i * 80;
        sender_->RecordRingEntry();
    }
    // The second argument is the number of ring entries to cover. Only the entries where something
    // changes become records, so the 64 entries shrink to four records here.
    ASSERT_EQ(sender_->BuildStreamPacket(sender_->streamPacket, 64, 1), 1);
    int32_t size, records;
    std::memcpy(&size, sender_->streamPacket, 4);
    std::memcpy(&records, sender_->streamPacket + 16, 4);
    EXPECT_EQ(size, sender_->streamPacketSize);
    // The costume wing's record always goes with the positions.
    EXPECT_EQ(sender_->streamPacket[43], 1);
    EXPECT_EQ(size, UNIT_STREAM_HEADER_SIZE + records * UNIT_STREAM_RECORD_SIZE + UNIT_STREAM_SUB_SIZE);
    ASSERT_EQ(records, 4); // the first, the change of motion (two), the last

    ASSERT_EQ(receiver_->ApplyStreamPacket(sender_->streamPacket, size), 1);
    // One entry per step between the records (the one-step pair at the change writes none).
    EXPECT_EQ(receiver_->ringWriteIndex, 32 + 30);
    const smUNIT_RING_RECORD& last = Ring(*receiver_, receiver_->ringWriteIndex - 1);
    // The packet ends with the entry before ringIndex, so that one is compared here and not the
    // entry at ringIndex itself.
    const smUNIT_RING_RECORD& sent = sender_->ring[(sender_->ringIndex - 1) & 255];
    // A segment of n steps ends at (n - 1) / n of its way. The last walking segment has 30 steps
    // of 256, so its final entry lies about one step, 256, short of the sent position. The frame
    // word has no such gap, because the last entry takes the frame of the closing record
    // unchanged.
    EXPECT_NEAR(last.x, sent.x, 256);
    EXPECT_EQ(last.frameWord, sent.frameWord);
    EXPECT_EQ(receiver_->streamKind, 0);
    EXPECT_EQ(receiver_->lastUpdateTime, GameClock);

    // Played back, the receiver ends where the sender was and walks.
    for (int i = 0; i < 62; ++i)
        receiver_->Main();
    EXPECT_EQ(receiver_->pX, last.x);
    EXPECT_EQ(receiver_->motionIndex, WALK);
    // Equal indices mean that the ring is played out. From here on the receiver would go on
    // without records.
    EXPECT_EQ(receiver_->ringIndex, receiver_->ringWriteIndex);
}

// AddRingPosition turns one bare position into ring entries. A near target is spread over 64
// entries and a far one gets a single entry. The limit lies between 110 and 111 units along the
// ground, and a large difference in height alone is enough for a jump.
TEST_F(UnitStreamTest, SinglePositionsAreWalkedOverSixtyFourEntriesOrJumpedTo) {
    struct Case {
        const char* name;
        int firstX, secondX, secondY;
        int entries; // written by the second position
    };
    const Case cases[] = {
        {"near: walked", 0, 100 * 256, 0, 64},
        {"110 units: still walked", 0, 110 * 256, 0, 64},
        {"111 units: jumped", 0, 111 * 256, 0, 1},
        {"far in height: jumped", 0, 0, 200 * 256, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smUNIT u;
        u.primaryDef = def_.get();
        ASSERT_EQ(u.AddRingPosition(c.firstX, 0, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(u.ringWriteIndex, 64); // an empty ring fills 64 entries at the one position
        EXPECT_EQ(u.ring[63].x, c.firstX);
        u.AddRingPosition(c.secondX, c.secondY, 0, 0, 0, 0, 0);
        EXPECT_EQ(u.ringWriteIndex, 64 + c.entries);
        // A walk of 100 units ends at 25600 * 63 / 64 = 25200, since the 64 entries start at the
        // old position and leave the target itself out. A jump lands exactly on the target.
        const smUNIT_RING_RECORD& last = u.ring[(63 + c.entries) & 255];
        if (c.entries == 1)
            EXPECT_EQ(last.x, c.secondX);
        else
            EXPECT_EQ(last.x, c.firstX + (c.secondX - c.firstX) * 63 / 64); // 1/64 short
        // The last entry is an advance by 80 in both cases. A bare position carries no frame, so
        // the unit's current motion simply plays on.
        EXPECT_EQ(last.frameWord, 0xFFFF0050u);
        EXPECT_EQ(u.smCharInfo.appearanceSerial, 255);
    }
}

// AddRingSegment spreads the time between two records over count entries. The first entry takes
// A's frame and the last takes B's, so the advance is the difference divided by count - 1: (1900 -
// 1000) / 9 = 100. Outside 20 to 4095 it is replaced by 80, as for 90 / 9 = 10 and for 20000 / 2 =
// 10000.
TEST_F(UnitStreamTest, SegmentCountsAndFrameAdvancesAreBounded) {
    struct Case {
        const char* name;
        int count;
        uint32_t frameA, frameB;
        int written;
        uint32_t advance;
    };
    const Case cases[] = {
        {"ten steps", 10, 1000, 1900, 10, 100},
        {"advance below 20 plays at 80", 10, 1000, 1090, 10, 80},
        {"advance above 4095 plays at 80", 3, 0, 20000, 3, 80},
        {"one step writes nothing", 1, 0, 80, 0, 0},
        {"a negative time writes nothing", -5, 0, 80, 0, 0},
        {"a huge time is one ring", 30000, 0, 80, 256, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smUNIT u;
        u.primaryDef = def_.get();
        const smUNIT_RING_RECORD a = Record(0, 0, c.frameA, STAND);
        const smUNIT_RING_RECORD b = Record(2560, 0, c.frameB, STAND);
        u.AddRingSegment(&a, &b, c.count);
        // After a full ring the write index is 256 and not 0. It is not wrapped when it is stored,
        // so code that reads an entry has to mask it. The same case shows the cap: a count of
        // 30000 writes one ring and no more.
        ASSERT_EQ(u.ringWriteIndex, c.written);
        // The cases that write nothing stop here, because entries 0 and 1 were never filled. At
        // least three entries are needed for entry 1 to lie between the first and the last.
        if (c.written < 3) continue;
        EXPECT_EQ(u.ring[0].frameWord, c.frameA);
        EXPECT_EQ(u.ring[1].frameWord, 0xFFFF0000u + c.advance);
        EXPECT_EQ(u.ring[(c.written - 1) & 255].frameWord, c.frameB);
    }
}

// The heading of a segment is worked out from the way between its records only if the motion is
// walking or running, A's frame word is absolute and the two positions differ. In the other cases
// A's own heading is kept.
TEST_F(UnitStreamTest, AWalkingSegmentFacesItsWayAndOthersKeepTheirHeading) {
    struct Case {
        const char* name;
        int motion;
        uint32_t frameA;
        int bx, bz;
        int heading; // of the written entries
    };
    // The expected heading comes from the engine's own function and is masked into the angle
    // range. The test therefore checks when the heading is recomputed, not the arithmetic of the
    // angle.
    const int toward = smHeadingTo(0, 0, 2560, 5120) & ANGLE_MASK;
    const Case cases[] = {
        {"walking, absolute frame: faces B", WALK, 1000, 2560, 5120, toward},
        {"running, absolute frame: faces B", RUN, 1000, 2560, 5120, toward},
        {"standing keeps A's heading", STAND, 1000, 2560, 5120, 700},
        {"an advance frame word keeps A's heading", WALK, 0xFFFF0050u, 2560, 5120, 700},
        {"no way to face: A's heading, not north", WALK, 1000, 0, 0, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smUNIT u;
        u.primaryDef = def_.get();
        smUNIT_RING_RECORD a = Record(0, 0, c.frameA, c.motion);
        // B keeps heading 0, so a result of 700 can only have come from A.
        a.heading = 700;
        const smUNIT_RING_RECORD b = Record(c.bx, c.bz, 2000, c.motion);
        ASSERT_EQ(u.AddRingSegment(&a, &b, 4), 1);
        // The heading is one value for the whole segment. The last entry has it too and does not
        // switch to B's heading.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(u.ring[i].heading, c.heading) << i;
    }
}

// A stream is checked as a whole before any of it is applied. Each case has a count that does not
// fit the bytes given. The huge one, 0x10000000 records of 40 bytes, needs 10737418240 bytes,
// which does not fit in 32 bits, so a check done in 32-bit arithmetic could let it through.
TEST_F(UnitStreamTest, MalformedStreamsChangeNothing) {
    struct Case {
        const char* name;
        int32_t records;
        int subs;
        int size;
        bool recordsOnly; // the direct form reads no sub-records and takes it
    };
    const Case cases[] = {
        {"negative record count", -1, 0, 44, false},
        {"records past the end", 3, 0, 44 + 2 * 40, false},
        {"huge record count", 0x10000000, 0, 44 + 40, false},
        {"sub-records past the end", 1, 2, 44 + 40 + 36, true},
        {"shorter than the header", 0, 0, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> m = Message(MSG_UNIT_STATE_PACKED, c.size);
        // A message of 40 bytes ends before the header's 44, so there is no complete header to
        // write counts into.
        if (c.size >= UNIT_STREAM_HEADER_SIZE) {
            Put(m, offsetof(TransUnitStream, recordCount), c.records);
            m[offsetof(TransUnitStream, subRecordCount)] = static_cast<BYTE>(c.subs);
            // The header offers a life of 77 while the unit has 5. If the life were copied before
            // the counts are checked, the unit would end with 77 although the stream was refused.
            Put16(m, offsetof(TransUnitStream, life), 77);
        }
        receiver_->smCharInfo.life = 5;
        EXPECT_EQ(receiver_->ApplyStreamPacket(m.data(), c.size), 0);
        EXPECT_EQ(receiver_->ringWriteIndex, 0);
        EXPECT_EQ(receiver_->smCharInfo.life, 5);
        // The case with too many sub-records is left out for the direct form, which would accept
        // it. The ring check after this block still holds for the ring as ApplyStreamPacket left
        // it.
        if (!c.recordsOnly) {
            EXPECT_EQ(receiver_->ApplyStreamRecords(m.data(), c.size), 0);
        }
        EXPECT_EQ(receiver_->ringWriteIndex, 0);
    }
}

// A status record carries two values. For an ability, A goes to the first cell and B to the
// second, so 701 and 9 end up side by side.
TEST_F(UnitStreamTest, SubRecordsAreStoredAndAStreamWithoutThemClearsTheShopAndAbilities) {
    const std::vector<BYTE> m =
        Stream(Head(), {smUNIT_RING_RECORD{}},
               {MakeStatusRecord(SUB_SHOP_TITLE, 700, 9), MakeStatusRecord(SUB_ABILITY_VALUE_1, 701, 9),
                MakeStatusRecord(SUB_UNIT_VALUE, 702, 9)});
    ASSERT_EQ(receiver_->ApplyStreamPacket(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(receiver_->shopTitleHash, 700);
    EXPECT_EQ(receiver_->abilityValue[0][0], 701);
    EXPECT_EQ(receiver_->abilityValue[0][1], 9);
    EXPECT_EQ(receiver_->unitValue, 702);

    // This stream has no status records at all. The shop title and the ability are expected back
    // at 0: a sender does not announce their end, it stops sending them, so a record that is
    // missing means off.
    const std::vector<BYTE> bare = Stream(Head());
    ASSERT_EQ(receiver_->ApplyStreamPacket(bare.data(), static_cast<int>(bare.size())), 1);
    EXPECT_EQ(receiver_->shopTitleHash, 0);
    EXPECT_EQ(receiver_->abilityValue[0][0], 0);
}

TEST_F(UnitStreamTest, AOneRecordStreamSnapsAReadyUnitWithNothingLeftToPlay) {
    const std::vector<BYTE> m = Stream(Head(), {Record(5000, 7000, 0, WALK)});
    // The ready unit is put on the single position directly, and the ring stays empty. There is no
    // second record to make a segment with, so playing it back would have nothing between two
    // points.
    receiver_->ready = 1;
    ASSERT_EQ(receiver_->ApplyStreamPacket(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(receiver_->pX, 5000);
    EXPECT_EQ(receiver_->pZ, 7000);
    EXPECT_EQ(receiver_->ringWriteIndex, 0);
}

// A motion that changes at every step gives two records per change: more than the packet buffer
// holds over 64 entries. The stream keeps the first changes and the last entry, inside the buffer,
// and still plays back from where the sender started to where it ended.
TEST_F(UnitStreamTest, AStreamOfChangesAtEveryStepStaysInsideThePacketBuffer) {
    // BuildStreamPacket is given no buffer length, so it has to keep to UNIT_STREAM_BUFFER by
    // itself. The 64 extra bytes of 0xA5 behind that limit reveal a write that goes too far.
    std::vector<BYTE> guarded(UNIT_STREAM_BUFFER + 64, 0xA5);
    for (int i = 0; i < 64; ++i) {
        // RUN and WALK alternate, so neighbouring entries always differ. The 63 changes in a
        // window of 64 entries would need 126 records, over 5000 bytes at 40 bytes each.
        sender_->SetMotionIndex(i % 2 ? WALK : RUN, 0);
        sender_->pX = i * 256;
        sender_->RecordRingEntry();
    }
    ASSERT_EQ(sender_->BuildStreamPacket(guarded.data(), 64, 1), 1);
    EXPECT_LE(sender_->streamPacketSize, UNIT_STREAM_BUFFER);
    for (size_t at = UNIT_STREAM_BUFFER; at < guarded.size(); ++at)
        ASSERT_EQ(guarded[at], 0xA5) << "written past the buffer at " << at;
    sUNIT_STREAM_VIEW stream;
    // Reading the packet back with ReadUnitStream checks that the header's counts still agree with
    // the size after changes were dropped.
    ASSERT_TRUE(ReadUnitStream(guarded.data(), sender_->streamPacketSize, &stream));
    const int records = stream.head.recordCount;
    ASSERT_GT(records, 2);
    // Times count entries from the start of the window. A change is stored as the entry before it
    // and the entry of the change. When the second entry already differs from the first, records 0
    // and 1 both have time 0 and record 2 has time 1.
    EXPECT_EQ(UnitStreamRecordAt(stream, 0).time, 0);
    EXPECT_EQ(UnitStreamRecordAt(stream, 1).time, 0) << "the first change: the entry before it at time 0";
    EXPECT_EQ(UnitStreamRecordAt(stream, 2).time, 1);
    // The last record keeps time 63 although many changes before it were dropped. Room for it has
    // to be held back while the changes are written; otherwise the receiver would stop at an old
    // position.
    EXPECT_EQ(UnitStreamRecordAt(stream, records - 1).time, 63);
    EXPECT_EQ(UnitStreamRecordAt(stream, records - 1).record.x, Ring(*sender_, sender_->ringIndex - 1).x);
}

// A player's level byte that rose shows the level-up; a unit whose level is not known yet (its
// information has not come) does not rise.
TEST_F(UnitStreamTest, APlayerWhoseLevelRoseShowsTheLevelUp) {
    testing_support::ScopedBytes<sUNIT_SHOW_HOOKS> hooks{UnitShowHooks};
    // The hook is a plain function pointer, so its lambda cannot capture a local variable. The
    // counter is static for that reason, and it has to be set to 0 again for each case.
    static int shown;
    UnitShowHooks.levelUp = [](smUNIT*) { ++shown; };
    const struct {
        const char* name;
        int kind, known, sent;
        int shows;
    } cases[] = {
        {"a player one level up", UNIT_KIND_PLAYER, 10, 11, 1},
        {"a player at the same level", UNIT_KIND_PLAYER, 10, 10, 0},
        {"a monster one level up", UNIT_KIND_MONSTER, 10, 11, 0},
        {"a player not known yet", UNIT_KIND_PLAYER, 0, 11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown = 0;
        receiver_->smCharInfo.kind = c.kind;
        // A known level of 0 stands for a unit whose information has not arrived. Going from 0 to
        // 11 is learning the level, not rising, so nothing is shown.
        receiver_->smCharInfo.level = c.known;
        TransUnitStream head = Head();
        head.level = static_cast<uint8_t>(c.sent);
        const std::vector<BYTE> m = Stream(head);
        ASSERT_EQ(receiver_->ApplyStreamPacket(m.data(), static_cast<int>(m.size())), 1);
        EXPECT_EQ(shown, c.shows);
        // The new level is stored in every case, including those that show nothing. The next
        // stream is then compared with the current level, and the same rise is not shown twice.
        EXPECT_EQ(receiver_->smCharInfo.level, c.sent);
    }
}

TEST_F(UnitStreamTest, TheShortInformationCopiesAtMostOneBlock) {
    // A size that claims more than a block: the rest of the message is not copied over the unit.
    const int size = UNIT_SHORT_INFO_HEADER + static_cast<int>(sizeof(smUNITINFO)) + 200;
    std::vector<BYTE> m = Message(MSG_UNIT_STATE_D, size);
    std::memcpy(m.data() + 40, "Brannoc", 8);
    std::memset(m.data() + 40 + sizeof(smUNITINFO), 0x7F, 200);
    // monsterRules is a field of the unit outside the information block. If the surplus bytes of
    // 0x7F were copied past the block, they could show up here.
    const int32_t guardBefore = receiver_->monsterRules[0];
    ASSERT_EQ(receiver_->RecvShortUnitInfo(m.data(), size), 1);
    EXPECT_STREQ(receiver_->smCharInfo.szName, "Brannoc");
    EXPECT_EQ(receiver_->monsterRules[0], guardBefore);

    // Shorter: life 10 of 50 stays where the message ends early.
    std::vector<BYTE> shortOne = Message(MSG_UNIT_STATE_D, 48);
    ASSERT_EQ(receiver_->RecvShortUnitInfo(shortOne.data(), 48), 1);
    EXPECT_EQ(receiver_->smCharInfo.life, 10);
    EXPECT_EQ(receiver_->smCharInfo.lifeMax, 50);
    // One byte less than the header is refused with 0.
    EXPECT_EQ(receiver_->RecvShortUnitInfo(shortOne.data(), 39), 0);
}

// With an empty ring a network unit falls back to its standing motion and does not drift, even if
// it was walking when its records ran out.
TEST_F(UnitStreamTest, ANetworkUnitWithoutRecordsStandsAndLoopsInPlace) {
    receiver_->SetMotionIndex(WALK, 0);
    receiver_->pX = 1234;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(receiver_->Main(), 1);
    EXPECT_EQ(receiver_->motionIndex, STAND);
    EXPECT_EQ(receiver_->pX, 1234);
    // The frame has to stay in the half-open range from the motion's first tick up to, but not
    // including, its end tick, however often the motion has looped.
    EXPECT_GE(receiver_->frame, receiver_->motionStartTick);
    EXPECT_LT(receiver_->frame, receiver_->motionEndTick);
}

// Covers how Main takes one ring record on a network unit. The frame word is applied even if the
// motion index is refused, so a bad motion changes the frame but leaves the unit in the motion it
// had.
TEST_F(UnitStreamTest, RingRecordsSetOrAdvanceTheFrameAndUnknownMotionsAreNotPlayed) {
    struct Case {
        const char* name;
        uint32_t frameWord;
        int motion;
        int expectMotion;
        int expectFrame; // -1: the previous frame + 37
    };
    const Case cases[] = {
        {"absolute frame with a motion", 3 * 100 * 160 + 500, RUN, RUN, 3 * 100 * 160 + 500},
        {"advance by the low 16 bits", 0xFFFF0000u + 37, 0, STAND, -1},
        {"a motion beyond the model's is not played", 100 * 160 + 5, 600, STAND, 100 * 160 + 5},
        {"a negative motion is not played", 100 * 160 + 6, -3, STAND, 100 * 160 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver_->SetMotionIndex(STAND, 0);
        // Both indices go back to 0, so each case plays entry 0 and the record of the case before
        // it is not played again.
        receiver_->ringIndex = receiver_->ringWriteIndex = 0;
        // Starting 10 ticks into the motion separates an advance from a jump to the motion's
        // start: with standing at 16000, the frame goes from 16010 to 16047.
        receiver_->frame = receiver_->motionStartTick + 10;
        const int before = receiver_->frame;
        // The record lies at the unit's own position. For a record with motion 0 the distance
        // chooses the motion, and a distance of 0 keeps the unit standing.
        smUNIT_RING_RECORD r = Record(receiver_->pX, receiver_->pZ, c.frameWord, c.motion);
        receiver_->ring[0] = r;
        receiver_->ringWriteIndex = 1;
        ASSERT_EQ(receiver_->Main(), 1);
        EXPECT_EQ(receiver_->motionIndex, c.expectMotion);
        EXPECT_EQ(receiver_->frame, c.expectFrame < 0 ? before + 37 : c.expectFrame);
        // The record counts as used even if its motion was refused, so a bad record cannot hold up
        // those behind it.
        EXPECT_EQ(receiver_->ringIndex, 1);
    }
}

// A record without a motion leaves the choice to the distance in one step: up to 32 fine units
// stands, 33 to 511 walks, 512 and more runs. A unit that already walks goes on walking even at
// 5000, so the distance alone does not switch it to running.
TEST_F(UnitStreamTest, TheDistanceToARecordWithoutAMotionChoosesStandWalkOrRun) {
    struct Case {
        const char* name;
        int dx;
        int from, expect;
    };
    const Case cases[] = {
        {"32 stands", 32, WALK, STAND},
        {"33 walks", 33, STAND, WALK},
        {"511 walks", 511, STAND, WALK},
        {"512 runs", 512, STAND, RUN},
        {"a walking unit keeps walking far away", 5000, WALK, WALK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver_->SetMotionIndex(c.from, 0);
        receiver_->pX = 0;
        receiver_->ringIndex = 0;
        receiver_->ring[0] = Record(c.dx, 0, 0xFFFF0050u, 0);
        receiver_->ringWriteIndex = 1;
        receiver_->Main();
        EXPECT_EQ(receiver_->motionIndex, c.expect);
        // The position is taken over in full in the same step, whichever motion was chosen. The
        // motion only decides how the unit looks on the way.
        EXPECT_EQ(receiver_->pX, c.dx);
    }
}

// Main returns 0 for a unit it cannot step: one without a body model, one still loading, or one
// whose cached body has no references left. The third case goes further than the other two expect:
// the unit lets go of its entry and is no longer in use.
TEST_F(UnitStreamTest, AUnitWithoutModelsOrWithAReleasedBodyIsNotStepped) {
    receiver_->bodyModel = nullptr;
    EXPECT_EQ(receiver_->Main(), 0);
    receiver_->bodyModel = model_.get();
    receiver_->loading = 1;
    EXPECT_EQ(receiver_->Main(), 0);
    receiver_->loading = 0;
    ModelCacheEntry entry{};
    entry.refCount = 0;
    receiver_->bodyEntry = &entry;
    EXPECT_EQ(receiver_->Main(), 0);
    EXPECT_EQ(receiver_->inUse, 0); // its models were released
    EXPECT_EQ(receiver_->bodyEntry, nullptr);
    // The release ring holds the stand-in entry, which ends with this test.
    ForgetModelReleases();
}

// The own character is moved by its speed and its walk counter, not by records. It writes the ring
// instead of reading it, and that ring is the source of the stream packets.
TEST_F(UnitStreamTest, TheOwnCharacterWalksByItsSpeedAndRecordsEveryStep) {
    sender_->SetMotionIndex(STAND, 0);
    sender_->smCharInfo.moveSpeed = 1; // index 0: 250 per step before the place factor
    sender_->smCharInfo.life = 0;
    sender_->smCharInfo.lifeMax = 300;
    sender_->Main();
    EXPECT_EQ(sender_->smCharInfo.life, 150); // life 0 while standing is raised to half
    // Read after the first step, because that step may have moved the index as well. Only the
    // three walking steps are counted below.
    const int ring = sender_->ringIndex;
    sender_->movingFlag = 1;
    sender_->remainingWalkSteps = 3;
    for (int i = 0; i < 3; ++i)
        sender_->Main();
    // The motion is still WALK although movingFlag is already 0: the counter ran out in the third
    // step, and the change to standing has not been played yet.
    EXPECT_EQ(sender_->motionIndex, WALK);
    EXPECT_EQ(sender_->walkSpeed, 250);
    EXPECT_EQ(sender_->movingFlag, 0); // the walk-steps counter ran out
    EXPECT_EQ(sender_->ringIndex, (ring + 3) & 255);
    // After a step the newest entry is at ringIndex itself. Code that starts from ringIndex - 1
    // gets the entry before it.
    EXPECT_EQ(sender_->ring[sender_->ringIndex].motionIndex, WALK);
}

} // namespace

namespace {

// A name must be relative, and none of its parts may be exactly two dots; both kinds of slash
// separate parts. A part that only begins with dots, such as ..hidden, is accepted. A name like
// char/../a.inf is refused although it would end inside the folder, because the path is not
// resolved first. A trailing two-dot part without a slash after it is refused too.
TEST(IsGameFileName, OnlyNamesInsideTheGameFolderAreLoaded) {
    struct Case {
        const char* name;
        bool ok;
    };
    const Case cases[] = {
        {"char\\sample\\hero.inf", true},
        {"char/monster/mirecrawler.inf", true},
        {"char\\..hidden\\a.inf", true},
        {"", false},
        {"\\windows\\a.inf", false},
        {"/etc/passwd", false},
        {"c:\\a.inf", false},
        {"..\\a.inf", false},
        {"char\\..\\..\\a.inf", false},
        {"char/../a.inf", false},
        {"char\\..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsGameFileName(c.name), c.ok) << c.name;
}

TEST_F(UnitStreamTest, TheOwnCharactersRunningStatesTravelAsStatusSubRecords) {
    struct Case {
        int life;
        int stars; // the stun and ability stars only go with life
    };
    // The second case runs the same states with life 0. Stun, poison and ability are then not
    // sent, while the shop title and the status effect still are.
    for (const Case& c : {Case{100, 5}, Case{0, 0}}) {
        // Each case needs a new receiver. Stun and ability values from the first case would
        // otherwise still be on the unit when the second case expects 0.
        receiver_ = std::make_unique<smUNIT>();
        receiver_->primaryDef = def_.get();
        receiver_->bodyModel = model_.get();
        receiver_->inUse = 1;
        receiver_->serverId = 11;
        receiver_->controller = UNIT_CONTROL_NETWORK;
        sender_->SetMotionIndex(STAND, 0);
        for (int i = 0; i < 4; ++i)
            sender_->RecordRingEntry();
        sender_->smCharInfo.life = static_cast<int16_t>(c.life);
        // Only the stun cells 0 and 3 are set. They use different star images, so both images can
        // be counted separately below.
        sender_->stunSteps[0] = 5;
        sender_->stunSteps[3] = 5;
        sender_->poisonSteps = 3;
        sender_->poisonValue = 7;
        sender_->abilityValue[0][0] = 9;
        sender_->abilityValue[0][1] = 2;
        sender_->shopTitleHash = 77;
        sender_->statusKind = 4;
        // The status travels as time left and not as an end time. The receiver adds it to its own
        // clock, here 100000 + 2000 + 500.
        sender_->statusEndTime = GameClock + 2000;
        sender_->statusValue = 12;
        ASSERT_EQ(sender_->BuildStreamPacket(sender_->streamPacket, 4, 1), 1);
        ASSERT_EQ(receiver_->ApplyStreamPacket(sender_->streamPacket, sender_->streamPacketSize), 1);
        EXPECT_EQ(receiver_->stunSteps[0], c.stars) << "life " << c.life;
        EXPECT_EQ(receiver_->stunSteps[3], c.stars) << "life " << c.life;
        // Each style's three rings of stars, of its own image, for the stun's seconds.
        int stars[2] = {};
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && e->Owner == receiver_.get()) {
                if (std::strcmp(e->FileName, "Star.tga") == 0) ++stars[0];
                if (std::strcmp(e->FileName, "Star_P.tga") == 0) ++stars[1];
            }
        EXPECT_EQ(stars[0], c.stars ? 12 : 0);
        EXPECT_EQ(stars[1], c.stars ? 12 : 0) << "Star_P.tga";
        EXPECT_EQ(receiver_->poisonCounter, c.life ? 1 : 0);
        EXPECT_EQ(receiver_->abilityValue[0][0], c.life ? 9 : 0);
        EXPECT_EQ(receiver_->abilityValue[0][1], c.life ? 2 : 0);
        EXPECT_EQ(receiver_->shopTitleHash, 77);
        EXPECT_EQ(receiver_->statusKind, 4);
        EXPECT_EQ(receiver_->statusValue, 12);
        EXPECT_EQ(receiver_->statusEndTime, GameClock + 2500); // the sender adds half a second
    }
}

// Every state the own character can send at once goes out in the one order the receivers expect:
// the glows, the status effect, the stars and the other running values, the kept effects (Force of
// Nature's 76 first), the shop title, the weapon effect, the pets, the unit value, the second kept
// timer and the siege values.
TEST_F(UnitStreamTest, TheStatusSubRecordsGoInTheirFixedOrder) {
    // The skill list, the skill state and the pet managers are globals that BuildStreamPacket
    // reads directly. They are saved here because the test fills them all.
    testing_support::ScopedBytes<decltype(RunningSkillList)> running{RunningSkillList};
    testing_support::ScopedBytes<sPLAYER_SKILL_STATE> skills{PlayerSkillState};
    testing_support::ScopedBytes<decltype(LowLevelPets.slots)> low{LowLevelPets.slots};
    testing_support::ScopedBytes<decltype(PcBangPets.slots)> bang{PcBangPets.slots};
    testing_support::ScopedValue<int32_t> lastLow{LastPetTargetId, 0}, lastBang{LastPcBangPetTargetId, 0};
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    // Six of these nine codes come back unchanged as A values of kept effects in the table below.
    // The first three do not appear there under their own codes.
    const uint32_t runningCodes[] = {0x10020002, 0x10040003, 0x50040001, 0x01100004, 0x20020001,
                                     0x20040001, 0x20080002, 0x20100004, 0x08100004};
    for (size_t i = 0; i < std::size(runningCodes); ++i) {
        RunningSkillList[i].nInUse = 1;
        RunningSkillList[i].dwCode = runningCodes[i];
        RunningSkillList[i].nDurationSec = 60;
    }
    PlayerSkillState = {};
    // The four end times differ, so a value that reaches the wrong record can be recognised. Force
    // of Nature has 9000 left, which the last check looks for.
    PlayerSkillState.forceOfNatureEnd = GameClock + 9000;
    PlayerSkillState.hellOfValhallaEnd = GameClock + 8000;
    PlayerSkillState.migalEnd = GameClock + 7000;
    PlayerSkillState.midrandaEnd = GameClock + 6000;
    LowLevelPets.Reset();
    PcBangPets.Reset();
    ASSERT_EQ(StartLowLevelPet(sender_.get(), 1), 1);
    ASSERT_EQ(StartPcBangPet(sender_.get(), 2), 1);

    smUNIT& u = *sender_;
    u.smCharInfo.life = 100;
    u.leftHand.model = u.rightHand.model = model_.get();
    u.leftHand.itemCode = 0x01010100;
    u.rightHand.itemCode = 0x01020200;
    // Each hand has only one colour cell set, and not the same one. Both hands still have to send
    // a glow record, so a single cell other than 0 is enough.
    u.leftHand.glow[0] = u.rightHand.glow[1] = 40;
    u.statusKind = 3;
    u.statusEndTime = GameClock + 3000;
    for (int& steps : u.stunSteps)
        steps = 30;
    u.effectValue = 5;
    u.speedStatusSteps = 40; // not a player: the speed goes out without a glow
    u.poisonSteps = 20;
    u.unitMark = 1;
    u.abilityValue[0][0] = u.abilityValue[1][0] = 3;
    u.warCryMark = 1;
    u.effectTimers[2] = u.effectTimers[3] = 100;
    u.shopTitleHash = 4242;
    u.weaponEffectKind = 2;
    u.weaponEffectEnd = GameClock + 2000;
    u.unitValue = 8;
    u.stageFieldType = FIELD_TYPE_CASTLE;
    u.siegeValues[0] = 1;
    u.SetMotionIndex(STAND, 0);
    for (int i = 0; i < 4; ++i)
        u.RecordRingEntry();
    ASSERT_EQ(u.BuildStreamPacket(u.streamPacket, 4, 1), 1);

    // Code, and for the kept effects the effect code carried in A.
    const std::pair<uint32_t, uint32_t> expected[] = {
        {0x48478000, 0},          {0x48478000, 0},          {0x48478002, 0},
        {0x48478004, 0},          {0x4847800B, 0},          {0x48478005, 0},
        {0x48478007, 0},          {0x48478006, 0},          {0x48478008, 0},
        {0x4847800A, 0},          {0x48479011, 0},          {0x4847800C, 0},
        {0x4847800D, 0},          {0x48479020, 76},         {0x48479020, 74},
        {0x48479020, 43},         {0x48479020, 60},         {0x48479020, 58},
        {0x48479020, 45},         {0x48479020, 0},          {0x48479020, 0x50080003},
        {0x48479020, 0x01100004}, {0x48479020, 0x20020001}, {0x48479020, 0x20040001},
        {0x48479020, 0x20040003}, {0x48479020, 0x20080002}, {0x48479020, 0x20100004},
        {0x48479020, 0x08100004}, {0x48479020, 168},        {0x4847800E, 0},
        {0x48479010, 0},          {0x4847800F, 0},          {0x48478AE0, 0},
        {0x48479000, 0},          {0x48479020, 169},        {0x48479012, 0},
    };
    sUNIT_STREAM_VIEW view;
    ASSERT_TRUE(ReadUnitStream(u.streamPacket, u.streamPacketSize, &view));
    // The counts have to match before the loop, because expected is indexed by the packet's own
    // count and a longer packet would read past the table.
    ASSERT_EQ(view.head.subRecordCount, static_cast<int>(std::size(expected)));
    for (int i = 0; i < view.head.subRecordCount; ++i) {
        const sUNIT_STATUS_RECORD sub = UnitStreamSubAt<sUNIT_STATUS_RECORD>(view, i);
        SCOPED_TRACE(testing::Message() << "sub-record " << i);
        EXPECT_EQ(sub.code, expected[i].first) << std::hex << sub.code;
        if (expected[i].first == 0x48479020) EXPECT_EQ(static_cast<uint32_t>(sub.a), expected[i].second);
    }
    // Force of Nature's record carries the milliseconds it has left.
    EXPECT_EQ(UnitStreamSubAt<sUNIT_STATUS_RECORD>(view, 13).b, 9000);
}

// A received kept effect 76 shows Force of Nature on the sender's unit.
TEST_F(UnitStreamTest, AKeptForceOfNatureShowsOnTheUnit) {
    testing_support::ScopedGameDir game;
    testing_support::ScopedScripts scripts;
    testing_support::ScopedEffectTypes effects;
    // The effect's script is copied into the temporary game folder, since that is where the game
    // looks for it during the test. Without the file there would be no script to start.
    std::filesystem::create_directories(game.dir().file("effect/neweffect"));
    std::filesystem::copy_file(std::string(testing_support::DataDir()) +
                                   "/effect/neweffect/skillsagittarionforceofnature.lua",
                               game.dir().file("effect/neweffect/skillsagittarionforceofnature.lua"));
    const std::vector<BYTE> m = Stream(Head(), {}, {MakeStatusRecord(0x48479020, 76, 4000)});
    ASSERT_EQ(receiver_->ApplyStreamPacket(m.data(), static_cast<int>(m.size())), 1);
    // The wire value 76 is not the code of the effect that is shown. The receiver translates it to
    // 0x4080004, so searching for 76 on the unit would find nothing.
    EXPECT_EQ(IsEffectActive(receiver_.get(), 0x4080004), 1);
}

// With bars left, the sent life is bars * 100 plus the percentage of the current bar, and the
// maximum is (bars + 1) * 100. Two bars and 100 of 400 give 200 + 25 = 225 of 300. A living unit
// gets at least one point, so 1 of 1000 sends 101, not 100. With no bars the values go out
// unchanged, except that a dying unit sends 0.
TEST_F(UnitStreamTest, AMultiBarBossSendsItsBarsAsHundredsOfLife) {
    struct Case {
        int bars, life, maximum, dying;
        int16_t sentLife, sentMaximum;
    };
    const Case cases[] = {
        {0, 150, 200, 0, 150, 200}, // an ordinary unit sends its life as it is
        {0, 150, 200, 1, 0, 200},   // and 0 while dying
        {2, 100, 400, 0, 225, 300}, // two bars left, a quarter of the current one
        {1, 1, 1000, 0, 101, 200},  // a sliver of life still shows one point
        {3, 0, 400, 0, 300, 400},   // out of life: only the bars left
        {1, 50, 0, 0, 101, 200},    // no maximum: no percentage, but alive
    };
    for (const Case& c : cases) {
        sender_->lifeBars = c.bars;
        sender_->smCharInfo.life = static_cast<int16_t>(c.life);
        sender_->smCharInfo.lifeMax = static_cast<int16_t>(c.maximum);
        sender_->SetMotionIndex(STAND, 0);
        for (int i = 0; i < 4; ++i)
            sender_->RecordRingEntry();
        // The motion is copied and the copy changed, because the definition is shared by both
        // units. The copy ends with this pass of the loop, so SetMotionIndex at the bottom has to
        // point the sender back into the definition.
        smMOTIONDEF dying = *sender_->motion;
        dying.stateCode = MOTION_STATE_DIE;
        if (c.dying) sender_->motion = &dying;
        ASSERT_EQ(sender_->BuildStreamPacket(sender_->streamPacket, 4, 1), 1);
        int16_t life, maximum;
        // Life and maximum are two-byte values at bytes 24 and 26 of the header, so a boss with
        // many bars still has to fit its hundreds into 16 bits.
        std::memcpy(&life, sender_->streamPacket + 24, 2);
        std::memcpy(&maximum, sender_->streamPacket + 26, 2);
        EXPECT_EQ(life, c.sentLife) << c.bars << " bars, life " << c.life << "/" << c.maximum;
        EXPECT_EQ(maximum, c.sentMaximum) << c.bars << " bars, life " << c.life << "/" << c.maximum;
        sender_->SetMotionIndex(STAND, 0);
    }
}

TEST_F(UnitStreamTest, TheOwnPetsTravelWithTheirKindAndLastTargetOnce) {
    // Both units live in one process and share the pet managers. The own pet and the receiver's
    // copy therefore sit in the same table, in different slots.
    testing_support::ScopedBytes<decltype(LowLevelPets.slots)> low{LowLevelPets.slots};
    testing_support::ScopedBytes<decltype(PcBangPets.slots)> bang{PcBangPets.slots};
    testing_support::ScopedValue<int32_t> lastLow{LastPetTargetId, 0}, lastBang{LastPcBangPetTargetId, 0};
    LowLevelPets.Reset();
    PcBangPets.Reset();
    ASSERT_EQ(StartLowLevelPet(sender_.get(), 2), 1);
    ASSERT_EQ(StartPcBangPet(sender_.get(), 0), 1);
    LastPetTargetId = 4321; // no unit has this id: the receiver's pet has nothing to fly to
    sender_->SetMotionIndex(STAND, 0);
    for (int i = 0; i < 4; ++i)
        sender_->RecordRingEntry();
    ASSERT_EQ(sender_->BuildStreamPacket(sender_->streamPacket, 4, 1), 1);
    // Building the packet has a side effect: it clears the last target. The target is sent with
    // one packet only, so a receiver does not send its pet at the same target again and again.
    EXPECT_EQ(LastPetTargetId, 0) << "sent once";
    ASSERT_EQ(receiver_->ApplyStreamPacket(sender_->streamPacket, sender_->streamPacketSize), 1);
    // The receiver's copy of the sender gets a pet of each manager, of the same kinds.
    const PetSlot& seen = LowLevelPets.slots[1];
    EXPECT_EQ(seen.owner, receiver_.get());
    EXPECT_EQ(seen.kind, 2);
    EXPECT_EQ(seen.ownFlag, 0);
    EXPECT_EQ(PcBangPets.slots[1].owner, receiver_.get());
    EXPECT_EQ(PcBangPets.slots[1].kind, 0);
    // A pet sent away no longer travels.
    StopLowLevelPet(sender_.get());
    // The pet is stepped once after the stop and before the question whether it still travels.
    LowLevelPets.MainAll();
    EXPECT_EQ(LowLevelPets.OwnPetKind(), 0);
    // OwnPetKind gives the kind plus one, so that 0 can mean no pet. The remaining pet has kind 0
    // and answers 1.
    EXPECT_EQ(PcBangPets.OwnPetKind(), 1);
}

// The header has room for two field numbers, the one under the character first. A field counts
// only if its stage is loaded, and otherwise -1 is sent, even though the field pointer is set. On
// no stage at all, stage 0's number fills both places.
TEST_F(UnitStreamTest, TheHeaderNamesTheStageUnderTheCharacterFirst) {
    testing_support::ScopedBytes<sPLAY_STAGE_PAIR> pair{PlayStagePair};
    alignas(8) static unsigned char stageBytes[2][8]; // only whether a stage is loaded is read
    sFIELD fields[2] = {};
    fields[0].FieldNumber = 3;
    // Two different bytes make the byte order visible: 0x1234 has to appear as 34 12.
    fields[1].FieldNumber = 0x1234;
    struct Case {
        const char* name;
        int stageSlot;
        bool secondLoaded;
        BYTE golden[4]; // bytes 32..35
    };
    const Case cases[] = {
        {"on stage 0", 0, true, {0x03, 0x00, 0x34, 0x12}},
        {"on stage 1", 1, true, {0x34, 0x12, 0x03, 0x00}},
        {"on none: stage 0's twice", -1, true, {0x03, 0x00, 0x03, 0x00}},
        {"on stage 0, the other not loaded", 0, false, {0x03, 0x00, 0xFF, 0xFF}},
        {"on stage 1, which is not loaded", 1, false, {0xFF, 0xFF, 0x03, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pair is cleared for each case, or the second stage of an earlier case would still
        // count as loaded.
        PlayStagePair = {};
        PlayStagePair.stage[0] = reinterpret_cast<smSTAGE*>(stageBytes[0]);
        PlayStagePair.field[0] = &fields[0];
        PlayStagePair.field[1] = &fields[1];
        if (c.secondLoaded) PlayStagePair.stage[1] = reinterpret_cast<smSTAGE*>(stageBytes[1]);
        sender_->stageSlot = c.stageSlot;
        sender_->SetMotionIndex(STAND, 0);
        for (int i = 0; i < 4; ++i)
            sender_->RecordRingEntry();
        ASSERT_EQ(sender_->BuildStreamPacket(sender_->streamPacket, 4, 1), 1);
        EXPECT_EQ(std::vector<BYTE>(sender_->streamPacket + 32, sender_->streamPacket + 36),
                  std::vector<BYTE>(c.golden, c.golden + 4));
    }
}

// A field number is accepted if it is -1 or from 0 to 255. One number outside this range, in
// either place, refuses the whole stream, and the life of 77 in its header does not reach the
// unit.
TEST_F(UnitStreamTest, AStreamNamingAFieldOutsideTheTableChangesNothing) {
    struct Case {
        int16_t first, second;
        int applied;
    };
    const Case cases[] = {{-1, -1, 1}, {0, 255, 1}, {256, -1, 0}, {3, -2, 0}, {0x7FFF, 3, 0}, {-32768, 0, 0}};
    for (const Case& c : cases) {
        TransUnitStream head = Head();
        head.fields[0] = c.first;
        head.fields[1] = c.second;
        head.life = 77;
        const std::vector<BYTE> m = Stream(head);
        receiver_->smCharInfo.life = 5;
        EXPECT_EQ(receiver_->ApplyStreamPacket(m.data(), 44), c.applied) << c.first << " " << c.second;
        EXPECT_EQ(receiver_->smCharInfo.life, c.applied ? 77 : 5);
        // The life goes back to 5 so that the direct form is tested by itself and does not pass on
        // the result of the first call.
        receiver_->smCharInfo.life = 5;
        EXPECT_EQ(receiver_->ApplyStreamRecords(m.data(), 44), c.applied) << "received directly";
        EXPECT_EQ(receiver_->smCharInfo.life, c.applied ? 77 : 5);
    }
}

// A weapon-enchant state that arrives shows the element's aura on the unit without the cast burst
// over it.
TEST_F(UnitStreamTest, AReceivedWeaponEnchantStateShowsItsAuraWithoutTheCastScript) {
    testing_support::ScopedScripts scripts;
    // The cast script is put into the store on purpose. If it were not there, no emitter could
    // start, and finding none at the end would prove nothing.
    MainParticleScripts.store.AddScript(
        "ParticleSystem \"EnchantWeaponJang\" 1\n{\n EventSequence \"s\"\n {\n }\n}\n", "EnchantWeaponJang");
    const struct {
        int32_t element;
        int auraKind;
    } cases[] = {{3, AURA_ENCHANT_FIRE}, {4, AURA_ENCHANT_ICE}, {5, AURA_ENCHANT_LIGHT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // Clearing the kind makes each element arrive as a new state, so its aura is started
        // again.
        receiver_->statusKind = 0;
        // The element and the milliseconds left.
        const std::vector<BYTE> m =
            Stream(Head(), {}, {MakeStatusRecord(SUB_STATUS_EFFECT, c.element, 9000)});
        ASSERT_EQ(receiver_->ApplyStreamPacket(m.data(), static_cast<int>(m.size())), 1);
        int auras = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* a = dynamic_cast<const cASSAChar*>(e))
                if (a->Owner == receiver_.get() && a->AuraKind == c.auraKind) {
                    ++auras;
                    // The 9000 milliseconds become 9 seconds of 70 steps, and 210 steps are added:
                    // 630 + 210 = 840.
                    EXPECT_EQ(a->Life, 9 * 70 + 210) << "the state's seconds";
                }
        EXPECT_EQ(auras, 1);
        int casts = 0;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            if (e.IsAlive() && e.systemName == "EnchantWeaponJang") ++casts;
        EXPECT_EQ(casts, 0) << "no cast script over a unit whose state arrived";
    }
}

TEST_F(UnitStreamTest, StatusSubRecordsShowGlowMeritStarKeptEffectsAndShopSigns) {
    std::strcpy(receiver_->smCharInfo.szName, "Orla");
    // Each call sends a complete stream with a single status record. States that are missing from
    // it may be switched off, so the order of the calls matters for what is still on the unit.
    auto stream = [&](uint32_t code, int32_t a, int32_t b) {
        const std::vector<BYTE> m = Stream(Head(), {}, {MakeStatusRecord(code, a, b)});
        EXPECT_EQ(receiver_->ApplyStreamPacket(m.data(), static_cast<int>(m.size())), 1);
    };

    // The speed record: B zero keeps (or lights) the glow, B set runs both effect timers.
    receiver_->glowCounter = 0;
    stream(SUB_SPEED, 30, 0);
    EXPECT_EQ(receiver_->glowCounter, 1);
    receiver_->glowCounter = 40;
    stream(SUB_SPEED, 30, 9);
    EXPECT_EQ(receiver_->glowCounter, -40) << "only B zero keeps the glow";
    EXPECT_EQ(receiver_->effectTimers[0], 120);
    EXPECT_EQ(receiver_->effectTimers[1], 120);
    stream(SUB_SPEED, 30, 0);
    EXPECT_EQ(receiver_->effectTimers[0], 0);

    // The merit star is kept for a week.
    stream(SUB_MERIT_STAR, 0, 1);
    EXPECT_EQ(IsLiveEffectOnUnit(receiver_.get(), 0x48479013), 1);

    struct Keep {
        const char* name;
        uint32_t code;
        int32_t value;
        // null: no live effect started; "kept": a kept effect of the code on the unit; "power":
        // the power enhancement glow of the code on the unit, and no other live effect
        const char* effect;
    };
    // Counts the power glows on the receiver by their type, owner and code. They are kept apart
    // from the other effects because a renewed glow must leave exactly one, whatever the rest of
    // the table does.
    auto powerGlows = [&] {
        int n = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (dynamic_cast<const AssaSkill5PowerEnhance*>(e) && e->Owner == receiver_.get() &&
                e->Kind == 0x01100004)
                ++n;
        return n;
    };
    const Keep keeps[] = {
        {"Alas", 43, 9000, "kept"},
        {"Migal's member", 45, 9000, "kept"},
        {"Migal's member ended", 45, 0, nullptr},
        {"Rage Up", 0x20020001, 1, "kept"},
        {"Midranda's member", 0x50080003, 500, "kept"},
        {"power enhance", 0x01100004, 1, "power"},
        {"power enhance again renews it", 0x01100004, 1, "power"},
        // Wings are scripted effects (their own tests): no live effect is started for them.
        {"a red wing", 0x09010005, 1, nullptr},
        {"no wing", 0, 0, nullptr},
        {"a code naming nothing", 0x12345678, 1, nullptr},
    };
    auto liveEffects = [] {
        int n = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            n += e != nullptr;
        return n;
    };
    for (const Keep& k : keeps) {
        SCOPED_TRACE(k.name);
        // The other effects are counted without the power glow, since the glow may have been there
        // already from the case before. A renewal then does not look like a new effect of another
        // sort.
        const int before = liveEffects(), othersBefore = before - powerGlows();
        stream(SUB_KEEP_EFFECT, static_cast<int32_t>(k.code), k.value);
        if (k.effect && std::strcmp(k.effect, "kept") == 0) {
            EXPECT_EQ(IsLiveEffectOnUnit(receiver_.get(), static_cast<int>(k.code)), 1);
        } else if (k.effect && std::strcmp(k.effect, "power") == 0) {
            EXPECT_EQ(powerGlows(), 1);
            EXPECT_EQ(liveEffects() - powerGlows(), othersBefore);
        } else {
            // An ended effect may leave the table; nothing joins it.
            EXPECT_LE(liveEffects(), before);
        }
    }
    // Hell of Valhalla is the Valhalla aura of that kind on the unit.
    stream(SUB_KEEP_EFFECT, 74, 3000);
    EXPECT_EQ(IsLiveEffectOnUnit(receiver_.get(), 0x6080001), 1);
    stream(SUB_KEEP_EFFECT, 168, 1);
    EXPECT_EQ(receiver_->effectTimers[2], 350);

    // A shop title: the sign is formatted when the title changes, and kept while it stays.
    stream(SUB_SHOP_TITLE, 4242, 0);
    EXPECT_EQ(receiver_->shopTitleHash, 4242);
    // When the title changes, the client can only write the name and a colon. The record carries a
    // hash of the title, not its text.
    EXPECT_STREQ(receiver_->shopSignText, "Orla :");
    // The full text is put in by hand. A second record with the same 4242 must not format the sign
    // again, or the text would be lost with every stream.
    std::strcpy(receiver_->shopSignText, "Orla : fine swords");
    stream(SUB_SHOP_TITLE, 4242, 0);
    EXPECT_STREQ(receiver_->shopSignText, "Orla : fine swords");
}

// The wing is found from the code of the costume in equipment slot 14. The low byte counts as
// well: 0x02065200 gives a wing and 0x02065280 gives none.
TEST_F(UnitStreamTest, AWornWingCostumeSendsItsWing) {
    testing_support::ScopedBytes<decltype(InventoryWindow::page1)> page{InventoryWindow::page1};
    testing_support::ScopedBytes<decltype(EquipSlotTable)> slots{EquipSlotTable};
    struct Case {
        uint32_t costume; // 0: none worn
        uint32_t wing;
    };
    const Case cases[] = {
        {0x02065200, 0x09010006}, {0x02065500, 0x09010006}, {0x02075300, 0x09010006},
        {0x02066500, 0x09010004}, {0x02076800, 0x09010004}, {0x02066900, 0x09010005},
        {0x02076C00, 0x09010005}, {0x02065100, 0},          {0x02066D00, 0},
        {0x02065280, 0},          {0x02056500, 0},          {0, 0},
    };
    sender_->SetMotionIndex(STAND, 0);
    for (int i = 0; i < 4; ++i)
        sender_->RecordRingEntry();
    for (const Case& c : cases) {
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        std::memset(static_cast<void*>(EquipSlotTable), 0, sizeof EquipSlotTable);
        if (c.costume) {
            sITEM& item = InventoryWindow::page1[20];
            item.inUse = 1;
            item.info.code = c.costume;
            // Both numbers count from 1. Slot 14 is element 13 of the table, and itemIndex 21
            // means element 20 of the page, which leaves 0 free to mean nothing worn.
            EquipSlotTable[14 - 1].itemIndex = 21;
        }
        ASSERT_EQ(sender_->BuildStreamPacket(sender_->streamPacket, 4, 1), 1);
        int32_t records;
        // The status records begin right behind the last position, so their place depends on the
        // number of records in the header. Inside a record the code is at byte 4, A at 8 and B at
        // 12.
        std::memcpy(&records, sender_->streamPacket + 16, 4);
        // The wing's record follows the positions whatever is worn: the code and 1, or 0 and 0.
        const BYTE* sub = sender_->streamPacket + UNIT_STREAM_HEADER_SIZE + records * UNIT_STREAM_RECORD_SIZE;
        ASSERT_EQ(sender_->streamPacket[43], 1) << std::hex << c.costume;
        int32_t code, a, b;
        std::memcpy(&code, sub + 4, 4);
        std::memcpy(&a, sub + 8, 4);
        std::memcpy(&b, sub + 12, 4);
        EXPECT_EQ(static_cast<uint32_t>(code), SUB_KEEP_EFFECT);
        EXPECT_EQ(static_cast<uint32_t>(a), c.wing) << std::hex << c.costume;
        EXPECT_EQ(b, c.wing ? 1 : 0) << std::hex << c.costume;
    }
}

// A mode below 4096 is used as the size factor as it is. From 4096 on the factor is 1: 4099 does
// not give 3, so the low bits are not taken out of a larger mode.
TEST_F(UnitStreamTest, TheSizeFactorIsTheAppearanceModeBelow4096) {
    struct Case {
        int mode, size;
    };
    for (const Case& c : {Case{1, 1}, Case{300, 300}, Case{4095, 4095}, Case{4096, 1}, Case{4099, 1}}) {
        smUNITINFO info{};
        info.appearanceMode = c.mode;
        info.sizeScale = 512; // not the size factor
        const TransUnitInfo m = MakeUnitInfo(info, 11, 0, 0, 0);
        ASSERT_EQ(receiver_->RecvUnitInfo(&m, UNIT_INFO_SIZE), 1);
        EXPECT_EQ(receiver_->sizeFactor, c.size) << c.mode;
        // The mode's bytes lie at 172 of the information block.
        int32_t atOffset;
        // The position of the mode in the message is part of the format. This check fails if a
        // change to the structure moves it, even when sender and receiver still agree with each
        // other.
        std::memcpy(&atOffset, reinterpret_cast<const BYTE*>(&m) + offsetof(TransUnitInfo, smCharInfo) + 172,
                    4);
        EXPECT_EQ(atOffset, c.mode);
    }
}

// A unit that is no monster stands on the first stage when it finds a floor there, else on the
// second; a monster keeps the slot it had.
TEST_F(UnitStreamTest, NewInformationPutsAUnitOnTheFirstStageWithAFloorElseOnTheSecond) {
    testing_support::ScopedBytes<sPLAY_STAGE_PAIR> pair{PlayStagePair};
    // The two floors do not overlap: the first spans x from -100 to 100 units and the second from
    // 300 to 500. A unit at 400 has a floor on the second stage only. At 2000 it has none, and
    // still gets slot 1, since the second stage is the fallback and not the result of a second
    // search.
    std::unique_ptr<smSTAGE> first = stage_test::NewStage(64, 64), second = stage_test::NewStage(64, 64);
    stage_test::Flat(*first, -100 * 256, -100 * 256, 100 * 256, 100 * 256, 0);
    stage_test::Flat(*second, 300 * 256, -100 * 256, 500 * 256, 100 * 256, 0);
    stage_test::Finish(*first);
    stage_test::Finish(*second);
    PlayStagePair.stage[0] = first.get();
    PlayStagePair.stage[1] = second.get();
    struct Case {
        const char* what;
        int kind, x, slot;
    } cases[] = {
        {"over the first stage", UNIT_KIND_PLAYER, 0, 0},
        {"over the second stage only", UNIT_KIND_PLAYER, 400 * 256, 1},
        {"over neither", UNIT_KIND_PLAYER, 2000 * 256, 1},
        {"a monster over the first stage", UNIT_KIND_MONSTER, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slot is set to -1 each time, so the monster case can show that its slot was left
        // alone.
        receiver_->stageSlot = -1;
        smUNITINFO info{};
        info.kind = c.kind;
        const TransUnitInfo m = MakeUnitInfo(info, 11, c.x, 0, 0);
        ASSERT_EQ(receiver_->RecvUnitInfo(&m, UNIT_INFO_SIZE), 1);
        EXPECT_EQ(receiver_->stageSlot, c.slot);
    }
}

// A unit that appears next to the own character standing on a start point of its field (within 24
// units of it) sends the own character walking for 100 steps, so that the two do not overlap.
TEST_F(UnitStreamTest, AUnitAppearingAtTheOwnStartPointSendsTheOwnCharacterWalking) {
    testing_support::ScopedBytes<sPLAY_STAGE_PAIR> pair{PlayStagePair};
    sFIELD field = {};
    // Start points are given in whole units while unit positions are in fine units, 256 to one.
    // The test multiplies by U wherever it sets a position.
    field.AddStartPoint(2000, -3000); // whole units
    PlayStagePair.field[0] = &field;
    constexpr int U = 256;
    // Two distances count: from the own character to the start point, and from the new unit to the
    // own character. The second case has 20 and 10, both within 24. The third fails with 40 on the
    // second distance and the fourth with 30 on the first. A character that already walks is left
    // alone.
    const struct {
        const char* name;
        int ownX;  // units from the start point
        int unitX; // units from the own character
        int ownMotion;
        int walks;
    } cases[] = {
        {"standing on the start point, the unit beside it", 0, 20, STAND, 1},
        {"standing near the start point, the unit beside it", 20, -10, STAND, 1},
        {"standing on the start point, the unit 40 units off", 0, 40, STAND, 0},
        {"standing 30 units from the start point", 30, 10, STAND, 0},
        {"walking on the start point", 0, 20, WALK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sender_->stageSlot = 0;
        sender_->SetMotionIndex(c.ownMotion, 0);
        sender_->pX = (2000 + c.ownX) * U;
        sender_->pZ = -3000 * U;
        sender_->movingFlag = 0;
        sender_->remainingWalkSteps = 0;
        smUNITINFO info{};
        info.kind = UNIT_KIND_PLAYER;
        const TransUnitInfo m = MakeUnitInfo(info, 11, sender_->pX + c.unitX * U, 0, sender_->pZ);
        ASSERT_EQ(receiver_->RecvUnitInfo(&m, UNIT_INFO_SIZE), 1);
        EXPECT_EQ(sender_->movingFlag, c.walks);
        EXPECT_EQ(sender_->remainingWalkSteps, c.walks ? 100 : 0);
    }
}

// The standing look of some monsters, and of units with display mode 1: the translucency, the fade
// flag and the status tint (blue, green, red, alpha) the drawing adds.
TEST_F(UnitStreamTest, NewInformationGivesSomeMonstersTheirStandingLook) {
    // The look depends on the code together with the kind, since an NPC with the code 0x11E0 gets
    // no tint. For the code 0x1310 the level chooses it, and only 118, 119 and 120 have one.
    // Display mode 1 tints a monster whose code has no look of its own, but not an NPC.
    struct Case {
        int code, kind, level, displayMode;
        int translucency, fadeFlag;
        int tint[4];
    } cases[] = {
        {0x11B0, UNIT_KIND_MONSTER, 50, 0, -180, 0, {0, 0, 0, 0}},
        {0x1390, UNIT_KIND_MONSTER, 50, 0, -80, 0, {0, 0, 0, 0}},
        {0x1210, UNIT_KIND_MONSTER, 50, 0, 0, 1, {0, 0, 0, 0}},
        {0x13E0, UNIT_KIND_MONSTER, 50, 0, 0, 1, {0, 0, 0, 0}},
        {0x11E0, UNIT_KIND_MONSTER, 50, 0, 0, 0, {100, 100, 0, 0}},
        {0x11E0, UNIT_KIND_NPC, 50, 0, 0, 0, {0, 0, 0, 0}},
        {0x1310, UNIT_KIND_MONSTER, 117, 0, 0, 0, {0, 0, 0, 0}},
        {0x1310, UNIT_KIND_MONSTER, 118, 0, -80, 0, {100, 100, 0, 0}},
        {0x1310, UNIT_KIND_MONSTER, 119, 0, -80, 0, {0, 100, 0, 0}},
        {0x1310, UNIT_KIND_MONSTER, 120, 0, -80, 0, {100, 0, 0, 0}},
        {0x1310, UNIT_KIND_MONSTER, 121, 0, 0, 0, {0, 0, 0, 0}},
        {0x1470, UNIT_KIND_MONSTER, 50, 0, 0, 0, {80, 80, 20, 0}},
        {0x1010, UNIT_KIND_MONSTER, 50, 1, 0, 0, {50, 130, 70, 0}},
        {0x1010, UNIT_KIND_MONSTER, 50, 0, 0, 0, {0, 0, 0, 0}},
        {0x1010, UNIT_KIND_NPC, 50, 1, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " kind " << c.kind << " level "
                                        << c.level << " mode " << c.displayMode);
        // A new unit for each case keeps the look of the one before from showing through where
        // zeros are expected.
        smUNIT unit{};
        unit.bodyModel = model_.get();
        smUNITINFO info{};
        info.kind = c.kind;
        info.monsterCode = c.code;
        info.level = c.level;
        info.displayMode = static_cast<int16_t>(c.displayMode);
        const TransUnitInfo m = MakeUnitInfo(info, 12, 0, 0, 0);
        ASSERT_EQ(unit.RecvUnitInfo(&m, UNIT_INFO_SIZE), 1);
        EXPECT_EQ(unit.translucency, c.translucency);
        EXPECT_EQ(unit.fadeFlag, c.fadeFlag);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(unit.displayColour[i], c.tint[i]) << "tint value " << i;
    }
}

// A unit whose body cannot be shown is named in the game log with the server's texts escaped: a
// line break in them cannot forge a second line, nor other bytes make the file invalid UTF-8.
TEST_F(UnitStreamTest, AMissingBodyIsLoggedWithTheServersTextsEscaped) {
    testing_support::ScopedGameDir game;
    smUNIT unit{};
    smUNITINFO info{};
    // The name contains a line break followed by text that looks like the start of a log line.
    // Written out unchanged, it would stand in the log as a line of its own.
    std::snprintf(info.szName, sizeof info.szName, "%s", "Orla\r\n1-1 (0:0:0) - forged\x01");
    std::snprintf(info.modelFile, sizeof info.modelFile, "%s", "C:\\body\xFF.ini");
    std::snprintf(info.headModelFile, sizeof info.headModelFile, "%s", "C:\\head\x7F.ini");
    const TransUnitInfo m = MakeUnitInfo(info, 13, 0, 0, 0);
    ASSERT_EQ(unit.RecvUnitInfo(&m, UNIT_INFO_SIZE), 1);
    const std::string log = game.dir().read("game.log");
    const size_t start = log.find("Mesh Pattern Error [ ");
    ASSERT_NE(start, std::string::npos) << log;
    const std::string line = log.substr(start);
    // Control bytes, 0x7F and bytes above it appear as \x and two hex digits, so a carriage return
    // becomes \x0D. A plain backslash, as in the paths, is left as it is.
    EXPECT_EQ(line, "Mesh Pattern Error [ Orla\\x0D\\x0A1-1 (0:0:0) - forged\\x01 ] ( C:\\body\\xFF.ini "
                    "C:\\head\\x7F.ini )\r\n");
    // The only line feed is the last byte of the log, so the escaped name did not break the line.
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line";
}

// While the siege runs, a player who shares neither clan nor party with the own character gets the
// monster kind. Clan 0 counts as another clan. The change is made when a stream is applied, so the
// kind follows the siege state with the next stream.
TEST_F(UnitStreamTest, DuringASiegeOtherClansPlayersAreShownAsMonsters) {
    testing_support::ScopedBytes<sPLAY_STAGE_PAIR> pair{PlayStagePair};
    testing_support::ScopedBytes<CastleSiegeStatus> castle{SiegeWindow::castle};
    testing_support::ScopedBytes<sCASTLE_PLACE> place{SiegeWindow::place};
    sFIELD siegeField{};
    siegeField.FieldNumber = 33;
    PlayStagePair = {};
    PlayStagePair.field[0] = &siegeField;
    sender_->stageSlot = 0;
    sender_->smCharInfo.clanCode = 500;
    SiegeWindow::place = {};
    struct Case {
        const char* name;
        int siege, clan, party;
        int kind;
    };
    const Case cases[] = {
        {"another clan", 1, 600, 0, UNIT_KIND_MONSTER}, {"no clan", 1, 0, 0, UNIT_KIND_MONSTER},
        {"the own clan", 1, 500, 0, UNIT_KIND_PLAYER},  {"a party member", 1, 600, 1, UNIT_KIND_PLAYER},
        {"no siege", 0, 600, 0, UNIT_KIND_PLAYER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiegeWindow::castle.state = c.siege;
        receiver_->smCharInfo.kind = UNIT_KIND_PLAYER;
        // savedKind holds the real kind while the unit is shown as a monster, and 0 means that
        // nothing is saved. It must be 0 again after the siege, or a later stream could put back
        // an old kind.
        receiver_->savedKind = 0;
        receiver_->smCharInfo.clanCode = c.clan;
        receiver_->partyFlag = c.party;
        const std::vector<BYTE> m = Stream(Head());
        ASSERT_EQ(receiver_->ApplyStreamPacket(m.data(), UNIT_STREAM_HEADER_SIZE), 1);
        EXPECT_EQ(receiver_->smCharInfo.kind, c.kind);
        // Away from the siege the player is shown as what it is again.
        SiegeWindow::castle.state = 0;
        ASSERT_EQ(receiver_->ApplyStreamPacket(m.data(), UNIT_STREAM_HEADER_SIZE), 1);
        EXPECT_EQ(receiver_->smCharInfo.kind, UNIT_KIND_PLAYER);
        EXPECT_EQ(receiver_->savedKind, 0);
    }
}

} // namespace

// A unit whose information changed is asked for it again whether it moves or stands: a standing
// player's stream carries one record.
TEST_F(UnitStreamTest, AChangedInformationRevisionAsksForTheInformationAgain) {
    testing_support::ScopedBytes<sUNIT_GAME_HOOKS> hooks{UnitGameHooks};
    static int asked;
    UnitGameHooks.askUnitInfo = [](smUNIT*) { ++asked; };
    const struct {
        const char* name;
        int records, revision, asks;
    } cases[] = {
        {"standing, changed", 1, 2, 1},
        {"moving, changed", 2, 2, 1},
        {"standing, unchanged", 1, 1, 0},
        {"moving, unchanged", 2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        std::strcpy(receiver_->smCharInfo.szName, "Ana");
        receiver_->smCharInfo.infoRevision = 1;
        receiver_->infoRequestTime = GameClock - 5000;
        TransUnitStream head = Head();
        head.infoRevision = static_cast<uint8_t>(c.revision);
        // One record goes the way of a single position and two go the way of a segment. Both ways
        // have to compare the revision, so each is tested with and without a change.
        std::vector<smUNIT_RING_RECORD> records(static_cast<size_t>(c.records), Record(5000, 7000, 0, STAND));
        const std::vector<BYTE> m = Stream(head, records);
        ASSERT_EQ(receiver_->ApplyStreamPacket(m.data(), static_cast<int>(m.size())), 1);
        EXPECT_EQ(asked, c.asks);
    }
}

// Stars orbit a stunned unit once per stun: a stun still carried by the next stream keeps its
// stars, and a stun that comes after one has ended shows them again.
TEST_F(UnitStreamTest, EachStunOfARelayedUnitShowsItsStarsOnce) {
    testing_support::ScopedBytes<sUNIT_SHOW_HOOKS> hooks{UnitShowHooks};
    static int shown;
    shown = 0;
    UnitShowHooks.orbitStars = [](smUNIT*, int, int) { ++shown; };
    receiver_->smCharInfo.life = 100;
    auto stream = [&](std::vector<sUNIT_STATUS_RECORD> subs) {
        TransUnitStream head = Head();
        // The header's life is copied to the unit when the stream is applied. With the 0 of a
        // plain Head the unit would be out of life by the time its stun is handled.
        head.life = head.lifeMax = 100;
        const std::vector<BYTE> m = Stream(head, {}, subs);
        EXPECT_EQ(receiver_->ApplyStreamPacket(m.data(), static_cast<int>(m.size())), 1);
    };
    // The steps build on each other and must stay in this order. The third one has no stun record,
    // which ends the stun; without it the second 210 would pass for the same stun and show no new
    // stars.
    const struct {
        const char* name;
        int32_t stunSteps; // 0: the stream carries no stun
        int shownAfter;
    } steps[] = {
        {"stunned", 210, 1},
        {"still stunned", 140, 1},
        {"stun over", 0, 1},
        {"stunned again", 210, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        stream(s.stunSteps ? std::vector<sUNIT_STATUS_RECORD>{MakeStatusRecord(SUB_STUN, s.stunSteps, 0)}
                           : std::vector<sUNIT_STATUS_RECORD>{});
        EXPECT_EQ(shown, s.shownAfter);
    }
}

// The glow of a weapon in another player's hand: the class-up glow for a weapon with its glow flag
// up to grade 20, the aging glow of the grade above it, none for colours alone.
TEST_F(UnitStreamTest, AWeaponGlowRecordShowsTheGlowTheSenderShows) {
    testing_support::ScopedBytes<sUNIT_SHOW_HOOKS> hooks{UnitShowHooks};
    static int shownGrade, shownValue, shows;
    // The hook records the grade and the value it is called with, so the test can tell which glow
    // was asked for without drawing anything.
    UnitShowHooks.weaponGlow = [](smUNIT*, int grade, int value) {
        ++shows;
        shownGrade = grade;
        shownValue = value;
    };
    constexpr int kBlade = 0x01020300;
    // This model belongs to the test function while the sender belongs to the fixture and lives
    // longer. The last line of the test therefore takes the pointer back out of the hand.
    smMODEL blade;
    const struct {
        const char* name;
        int flag, grade, value;
        int shows; // 0 none, 1 the glow of (grade, value)
    } cases[] = {
        {"aged to 22", 1, 22, 60, 1},
        {"class-up weapon", 1, 0, 60, 1},
        {"aged to 12 with its flag", 1, 12, 60, 1},
        {"colours of a mixed item", 0, 0, 60, 0},
        {"aged to 7, no flag", 0, 7, 60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shows = shownGrade = shownValue = 0;
        sender_->SetMotionIndex(STAND, 0);
        for (int i = 0; i < 4; ++i)
            sender_->RecordRingEntry();
        sender_->smCharInfo.life = 100;
        sender_->rightHand.model = &blade;
        sender_->rightHand.itemCode = kBlade;
        // A colour other than 0 makes the hand send its glow record in all cases, including those
        // in which no glow is to be shown.
        sender_->rightHand.glow[0] = 120;
        // The three extra cells carry the glow flag, the grade and the value. Without the flag,
        // grade 0 and grade 7 show nothing; with it, the grades 0, 12 and 22 reach the hook
        // unchanged.
        sender_->rightHand.extra[0] = static_cast<int16_t>(c.flag);
        sender_->rightHand.extra[1] = static_cast<int16_t>(c.grade);
        sender_->rightHand.extra[2] = static_cast<int16_t>(c.value);
        receiver_->rightHand.itemCode = kBlade;
        ASSERT_EQ(sender_->BuildStreamPacket(sender_->streamPacket, 4, 1), 1);
        ASSERT_EQ(receiver_->ApplyStreamPacket(sender_->streamPacket, sender_->streamPacketSize), 1);
        // The colour reaches the receiver's weapon in each case. Only the additional glow depends
        // on the flag and the grade.
        EXPECT_EQ(receiver_->rightHand.glow[0], 120);
        EXPECT_EQ(shows, c.shows);
        if (c.shows) {
            EXPECT_EQ(shownGrade, c.grade);
            EXPECT_EQ(shownValue, c.value);
        }
    }
    sender_->rightHand.model = nullptr;
}
