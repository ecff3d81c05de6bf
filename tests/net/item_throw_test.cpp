// Item throws against the scripted peer: the notice's bytes, when a throw may wait, the answer that
// sends it on Main or on the area link, and what used-up items do; the field change by item.
#include "base/process_globals.h"
#include "clan/clan_windows.h"
#include "engine/camera_state.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "messages/item_throw.h"
#include "net/links_fixture.h"
#include "support/message_bytes.h"
#include "net/net_atomic.h"
#include "net/protocol.h"
#include "protocol/world_messages.h"
#include "messages/receive_dispatcher.h"
#include "messages/unit_finders.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/delayed_events.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/record_fixture.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace net_test {
namespace {

// Two item codes the throw rules treat differently: throws of kPotion are counted towards a save,
// while an axe stays an ordinary item on Main even with a count of 100.
constexpr uint32_t kAxe = 0x01020300;
constexpr uint32_t kPotion = 0x04010100;
// The axes differ in size and sign (256000, 5120, -768000), so a swapped or negated coordinate
// shows in the comparisons.
constexpr int kX = 1000 * 256, kY = 20 * 256, kZ = -3000 * 256;

// The checksum is taken last, from the filled record and its serial. Tests that set specialKind or
// originMark afterwards leave it stale on purpose: Answer copies the checksum from the same
// record, so notice and answer still match.
sITEMINFO MakeInfo(uint32_t code, int count, int32_t serial = 0x5151) {
    sITEMINFO info{};
    info.code = code;
    info.count = count;
    std::snprintf(info.name, sizeof info.name, "Item %08X", code);
    info.serial = serial;
    info.checksum = GetItemChecksum(&info, serial);
    return info;
}

// The server's answer to a notice: the item's keys and four values for the throw.
Bytes Answer(const sITEMINFO& info, int32_t w24 = 24, int32_t w28 = 28, int32_t w32 = 32, int32_t w36 = 36) {
    // The keys at 8, 12 and 16 are what the waiting throw is matched by. By default each of the
    // four values equals its own offset, so a value read from the wrong place can be recognised.
    Bytes m = Message(MSG_ITEM_THROW_NOTICE, ITEM_THROW_NOTICE_SIZE);
    Put(m, 8, info.serial);
    Put(m, 12, static_cast<int32_t>(info.code));
    Put(m, 16, info.checksum);
    Put(m, 24, w24);
    Put(m, 28, w28);
    Put(m, 32, w32);
    Put(m, 36, w36);
    return m;
}

// Fixture for throws over live links to the scripted peer. Its guards take hold of the
// process-wide throw state, such as the one waiting throw, the potion count and the recovery due
// time, because a value left by one test would change when the next one may throw or save.
class ItemThrowTest : public LinksTest {
  protected:
    record_test::RecordGlobals globals;
    testing_support::ScopedValue<sITEM_THROW_MESSAGE> pending{PendingItemThrow, sITEM_THROW_MESSAGE{}};
    testing_support::ScopedValue<int32_t> potions{ThrownPotionCount, 0};
    testing_support::ScopedValue<int> lock{AttackLockSteps, 0};
    testing_support::ScopedValue<DWORD> recoveryDue{PendingRecoveryDueTime, 0};
    testing_support::ScopedBytes<sDELAYED_EVENT[DELAYED_EVENT_ROWS]> delayed{DelayedEventTable};
    testing_support::ScopedRandState rand;
    // Used premium items start timers in the premium window.
    testing_support::ScopedBytes<sPREMIUM_STATE> premiumState{PremiumState};
    // Goes up with each Flush, so a marker the peer already holds from an earlier call can't be
    // taken for the new one.
    int marker = 0;

    void SetUp() override {
        LinksTest::SetUp();
        // The record guard's player, whose class lets the game save, with the fixture's id on
        // stage slot 0.
        PlayerUnit = globals.player.get();
        // The recovery message carries this id, and the test of the healing item compares it with
        // the bytes the peer took.
        PlayerUnit->serverId = kOwnId;
        PlayerUnit->stageSlot = 0;
        PlayerUnit->pX = kX;
        PlayerUnit->pY = kY;
        PlayerUnit->pZ = kZ;
        // The field table and its count are saved here because the teleport tests overwrite both.
        globals.saved.push_back(unit_test::Save(FieldTable));
        globals.saved.push_back(unit_test::Save(FieldCount));
        std::memset(DelayedEventTable, 0, sizeof DelayedEventTable);
        // The clock starts well above zero: a save time equal to GameClock then differs from the
        // cleared 0, and a test can set the last save some seconds back without wrapping below
        // zero.
        GameClock = 200000;
        // With the last save acknowledged just now, a big potion stack doesn't save unless a test
        // moves this time back.
        LastSaveAckTime = GameClock;
        // Four different addresses keep the servers on separate connections. The checks below
        // confirm that Main differs from Data and User, since TakenOn could not tell which link a
        // message used if they shared one.
        Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
        ASSERT_NE(ConnectServerLinks(), nullptr);
        ASSERT_NE(lpConnMain, lpConnData);
        ASSERT_NE(lpConnMain, lpConnUser);
        // Every link's greeting is in: nothing else arrives unasked to refresh a link's last
        // receive time.
        ASSERT_TRUE(PumpUntilDispatched(MSG_DATA_STATE, 4));
        // Cleared only after the links are up, so that a nonzero save time later in a test comes
        // from the throw being tested.
        dwSaveSentTime = 0;
        QuitSaveSent = 0;
    }
    void TearDown() override {
        ApplyPendingRecovery(); // nothing stays for the next test
        LinksTest::TearDown();
    }

    // The peer's number of the link's connection. A marker sent after anything else on the link
    // arrives after it, so every earlier message has been taken once this returns.
    int Flush(smCONNECTION* link) {
        // The running number is added to a fixed high base, which gives 0x7A000001 for the first
        // marker of a test.
        const int value = 0x7A000000 + ++marker;
        // A result of -1 means no connection was identified, either because the marker could not
        // be sent or because it had not arrived when pumping ended.
        if (!SendLinkCheck(value, link)) return -1;
        int number = -1;
        PumpUntil([&] {
            for (const PeerMessage& m : peer->Received())
                if (m.Code() == MSG_LINK_CHECK && m.Word(12) == value) number = m.connection;
            return number >= 0;
        });
        return number;
    }
    // The messages with the code the peer took on the link's connection, every one sent so far.
    std::vector<PeerMessage> TakenOn(smCONNECTION* link, uint32_t code) {
        // The flush has to come before the list is read: it gives the connection number to filter
        // by and makes sure that what was sent earlier on this link is already in the list.
        // Repeated calls return growing totals, so tests compare with running sums.
        const int number = Flush(link);
        std::vector<PeerMessage> out;
        for (const PeerMessage& m : peer->Received())
            if (m.connection == number && m.Code() == code) out.push_back(m);
        return out;
    }
    // Hands the bytes straight to the message handler as if they had come in on the Data link,
    // without using the socket. In the tests here 1 means the message was taken and 0 that it was
    // dropped.
    int Dispatch(const Bytes& m) {
        return HandleServerMessage(lpConnData, m.data(), static_cast<int>(m.size()));
    }
    // Queues the item's throw and answers it as the server does.
    void ThrowAndAnswer(const sITEMINFO& info) {
        // A failed ASSERT leaves only this helper, not the test that called it. A refused throw is
        // therefore reported here first, and later checks in the test may fail as a result of it.
        ASSERT_EQ(QueueItemThrow(&info, kX, kY, kZ), 1);
        EXPECT_EQ(Dispatch(Answer(info)), 1);
        EXPECT_EQ(PendingItemThrow.head.code, 0u) << "the answer ends the waiting throw";
    }
};

// Both pairs pin the result bit for bit, the second with a negative argument. The first pair is
// used again in the notice test, where 3 is the item's count and 0x1234 its checksum.
TEST(ItemThrowCheckTest, TheCheckWordIsTheOneTheServerComputes) {
    // The server recomputes it: the values are fixed by the shared rule.
    EXPECT_EQ(static_cast<uint32_t>(MakeItemThrowCheck(3, 0x1234)), 0x499547ECu);
    EXPECT_EQ(static_cast<uint32_t>(MakeItemThrowCheck(100, -5)), 0x24307FA1u);
}

// The indexes sit at the edges of the ranges that have a time: 12 lasts 3600 seconds and 13
// nothing, 53 lasts 3600 and 54 nothing, 63 lasts 3600 and 64 nothing. The index is the code's
// third byte, so 0x03060500 is index 5 and runs 700 seconds.
TEST(ItemThrowCheckTest, ForceOrbsLastTheirTableTime) {
    const struct {
        int index, seconds;
    } cases[] = {{0, 0},    {1, 500},  {5, 700},    {8, 2400},   {12, 3600},  {13, 0},    {20, 0},
                 {21, 500}, {26, 900}, {36, 10800}, {37, 86400}, {40, 86400}, {41, 3600}, {53, 3600},
                 {54, 0},   {60, 0},   {61, 3600},  {63, 3600},  {64, 0},     {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetForceOrbSeconds(c.index), c.seconds) << c.index;
}

// Spot checks with written-out numbers. A second kind of 0 means the code starts one timer;
// 0x080C0100 starts two, kind 1 with value 50 and kind 2 with value 30, both for 10800 seconds.
TEST(ItemThrowCheckTest, PremiumItemsStartTheirTimers) {
    const struct {
        uint32_t code;
        int seconds;
        int kinds[2], values[2];
        const char* firstName;
    } cases[] = {
        {0x080B0C00, 86400, {1, 0}, {50, 0}, "Third Eyes"},
        {0x080B0E00, 604800, {1, 0}, {50, 0}, "Third Eyes"},
        {0x080B1800, 86400, {2, 0}, {30, 0}, "EXP Increase Potion"},
        {0x080B1900, 604800, {2, 0}, {30, 0}, "EXP Increase Potion"},
        {0x080B3C00, 604800, {2, 0}, {30, 0}, "EXP Increase Potion"},
        {0x080B6000, 3600, {2, 0}, {30, 0}, "EXP Increase Potion"},
        {0x080B2A00, 604800, {5, 0}, {300, 0}, "Might of awell"},
        {0x080B2D00, 604800, {6, 0}, {30, 0}, "Mana Reduce Potion"},
        {0x080B4300, 2592000, {7, 0}, {500, 0}, "Phoenix Pet"},
        {0x080B4400, 2592000, {8, 0}, {500, 0}, "Rion (Rion)"},
        {0x080B5200, 604800, {9, 0}, {500, 0}, "Nepushisu (Nepsys)"},
        {0x080B5500, 86400, {8, 0}, {500, 0}, "Rion (Rion)"},
        {0x080B6B00, 86400, {13, 0}, {30, 0}, "Stamina Reduce potion"},
        {0x080C0100, 10800, {1, 2}, {50, 30}, "Third Eyes"},
        {0x080C1800, 86400, {1, 2}, {50, 30}, "Third Eyes"},
        {0x080C0C00, 2592000, {1, 2}, {50, 30}, "Third Eyes"},
        {0x080C2A00, 10800, {2, 6}, {10, 10}, "EXP Increase Potion"},
        {0x080C3000, 10800, {2, 6}, {30, 30}, "EXP Increase Potion"},
        {0x080C3900, 10800, {14, 0}, {30, 0}, "Wing of Babel ( 1st )"},
        {0x080C3C00, 10800, {17, 0}, {30, 0}, "Wing of Babel ( 4st )"},
        {0x080C4000, 604800, {18, 0}, {0, 0}, "WareHouse Page"},
        {0x080C4400, 2592000, {18, 0}, {0, 0}, "WareHouse Page"},
        {0x080B5E00, 3600, {1, 0}, {50, 0}, "Third Eyes"},
        {0x080B4200, 2592000, {2, 0}, {30, 0}, "EXP Increase Potion"},
        {0x080B2F00, 2592000, {5, 0}, {500, 0}, "Might of awell"},
        {0x080B6300, 3600, {6, 0}, {30, 0}, "Mana Reduce Potion"},
        {0x080B3200, 10800, {7, 0}, {500, 0}, "Phoenix Pet"},
        {0x080B4600, 2592000, {10, 0}, {500, 0}, "Io (Io)"},
        {0x080B5C00, 3600, {11, 0}, {500, 0}, "Mutu (Mute)"},
        {0x080B6C00, 604800, {13, 0}, {30, 0}, "Stamina Reduce potion"},
        {0x080C1900, 604800, {1, 2}, {50, 30}, "Third Eyes"},
        {0x080C2E00, 86400, {2, 6}, {20, 20}, "EXP Increase Potion"},
        {0x080C3500, 604800, {2, 6}, {40, 40}, "EXP Increase Potion"},
        {0x080C3B00, 10800, {16, 0}, {30, 0}, "Wing of Babel ( 3st )"},
        {0x080C4100, 604800, {19, 0}, {0, 0}, "WareHouse Page"},
        {0x080C4700, 2592000, {21, 0}, {0, 0}, "WareHouse Page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sPREMIUM_TIMER timers[2] = {};
        int seconds = 0;
        // The count is asserted before the timers are read, because entries past the returned
        // count are not filled for this code.
        ASSERT_EQ(GetPremiumTimers(c.code, timers, &seconds), c.kinds[1] ? 2 : 1);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_STREQ(timers[0].name, c.firstName);
        for (int i = 0; i < (c.kinds[1] ? 2 : 1); ++i) {
            EXPECT_EQ(timers[i].kind, c.kinds[i]);
            EXPECT_EQ(timers[i].value, c.values[i]);
        }
    }
    sPREMIUM_TIMER timers[2] = {};
    int seconds = 0;
    // Neighbours of listed codes that must start nothing. 0x080B4410 differs from the listed
    // 0x080B4400 only in its lowest byte, which shows that the whole code is compared and not just
    // its upper part.
    for (uint32_t code : {0x080B1700u, 0x080B0000u, 0x080C4800u, 0x080C3D00u, 0x080B4410u, 0x080B4800u,
                          0x080C0D00u, 0x080C3600u, 0x080B6D00u})
        EXPECT_EQ(GetPremiumTimers(code, timers, &seconds), 0) << code;
}

// The premium table row by row: every code of a row starts the row's timers for its length.
TEST(ItemThrowCheckTest, EveryCodeOfThePremiumTableStartsItsRowsTimers) {
    // Lengths in seconds: one hour, three hours, a day, a week and thirty days.
    constexpr int H = 3600, H3 = 10800, D = 86400, W = 604800, M = 2592000;
    struct Timer {
        int kind, value;
        const char* name;
    };
    const Timer third = {1, 50, "Third Eyes"}, exp = {2, 30, "EXP Increase Potion"};
    auto expOf = [](int v) { return Timer{2, v, "EXP Increase Potion"}; };
    auto manaOf = [](int v) { return Timer{6, v, "Mana Reduce Potion"}; };
    // Codes in a row share their timers but each has its own length, so one row can hold the day,
    // week and hour versions of the same effect.
    struct Row {
        std::vector<std::pair<uint32_t, int>> codes; // code and its seconds
        std::vector<Timer> timers;
    };
    const Row rows[] = {
        {{{0x080B0C00, D}, {0x080B0E00, W}, {0x080B5E00, H}}, {third}},
        {{{0x080B0D00, D},
          {0x080B1800, D},
          {0x080B0F00, W},
          {0x080B1900, W},
          {0x080B3B00, D},
          {0x080B3C00, W},
          {0x080B4200, M},
          {0x080B5F00, H},
          {0x080B6000, H}},
         {exp}},
        {{{0x080B2A00, W}, {0x080B2B00, M}}, {{5, 300, "Might of awell"}}},
        {{{0x080B2E00, W}, {0x080B2F00, M}}, {{5, 500, "Might of awell"}}},
        {{{0x080B2C00, D}, {0x080B2D00, W}, {0x080B6300, H}}, {manaOf(30)}},
        {{{0x080B3000, D}, {0x080B3100, W}, {0x080B3200, H3}, {0x080B4300, M}, {0x080B5D00, H}},
         {{7, 500, "Phoenix Pet"}}},
        {{{0x080B6B00, D}, {0x080B6C00, W}}, {{13, 30, "Stamina Reduce potion"}}},
        {{{0x080C0100, H3}, {0x080C0500, H3}, {0x080C0900, H3}, {0x080C1700, H3}}, {third, exp}},
        {{{0x080C0200, D}, {0x080C0600, D}, {0x080C0A00, D}, {0x080C1800, D}}, {third, exp}},
        {{{0x080C0300, W}, {0x080C0700, W}, {0x080C0B00, W}, {0x080C1900, W}}, {third, exp}},
        {{{0x080C0400, M}, {0x080C0800, M}, {0x080C0C00, M}}, {third, exp}},
        {{{0x080C2A00, H3}, {0x080C2B00, D}, {0x080C2C00, W}}, {expOf(10), manaOf(10)}},
        {{{0x080C2D00, H3}, {0x080C2E00, D}, {0x080C2F00, W}}, {expOf(20), manaOf(20)}},
        {{{0x080C3000, H3}, {0x080C3100, D}, {0x080C3200, W}}, {expOf(30), manaOf(30)}},
        {{{0x080C3300, H3}, {0x080C3400, D}, {0x080C3500, W}}, {expOf(40), manaOf(40)}},
    };
    // Runs of four codes: the position in the run picks the pet kind, the wing or the page.
    const char* const pets[4] = {"Rion (Rion)", "Nepushisu (Nepsys)", "Io (Io)", "Mutu (Mute)"};
    const char* const wings[4] = {"Wing of Babel ( 1st )", "Wing of Babel ( 2st )", "Wing of Babel ( 3st )",
                                  "Wing of Babel ( 4st )"};
    // The fixed rows are joined by generated ones, so that the loops below treat both alike.
    std::vector<Row> all(std::begin(rows), std::end(rows));
    // Each start code opens a run of four, 0x100 apart. From 0x080B5500 with k = 2 comes
    // 0x080B5700: kind 10, value 500, "Io (Io)", for one day.
    for (const auto& [first, seconds] : std::vector<std::pair<uint32_t, int>>{
             {0x080B4400, M}, {0x080B5100, W}, {0x080B5500, D}, {0x080B5900, H}})
        for (int k = 0; k < 4; ++k)
            all.push_back({{{first + 0x100u * k, seconds}}, {{8 + k, 500, pets[k]}}});
    // Wings use kinds 14 to 17 and come in one length only, three hours. Pages use kinds 18 to 21
    // with value 0, once for a week and once for thirty days, so 0x080C4200 and 0x080C4600 both
    // start kind 20.
    for (int k = 0; k < 4; ++k) {
        all.push_back({{{0x080C3900 + 0x100u * k, H3}}, {{14 + k, 30, wings[k]}}});
        all.push_back({{{0x080C4000 + 0x100u * k, W}}, {{18 + k, 0, "WareHouse Page"}}});
        all.push_back({{{0x080C4400 + 0x100u * k, M}}, {{18 + k, 0, "WareHouse Page"}}});
    }
    int codes = 0;
    for (const Row& row : all)
        for (const auto& [code, length] : row.codes) {
            // Prints the code in hex on failure, the form in which the table is written.
            SCOPED_TRACE(testing::Message() << std::hex << code);
            ++codes;
            sPREMIUM_TIMER timers[2] = {};
            int seconds = 0;
            ASSERT_EQ(GetPremiumTimers(code, timers, &seconds), static_cast<int>(row.timers.size()));
            EXPECT_EQ(seconds, length);
            for (size_t i = 0; i < row.timers.size(); ++i) {
                EXPECT_EQ(timers[i].kind, row.timers[i].kind) << i;
                EXPECT_EQ(timers[i].value, row.timers[i].value) << i;
                EXPECT_STREQ(timers[i].name, row.timers[i].name) << i;
            }
        }
    // Every other code of the two families sets nothing (the number draw has its own effect).
    std::set<uint32_t> listed;
    // Built from the same rows that were just checked, so a code added to the table is left out of
    // the sweep below without a second edit.
    for (const Row& row : all)
        for (const auto& code : row.codes)
            listed.insert(code.first);
    sPREMIUM_TIMER timers[2] = {};
    int seconds = 0;
    // Steps through the 256 codes of each family whose lowest byte is zero. A code that gains a
    // timer without a row above fails here.
    for (uint32_t family : {0x080B0000u, 0x080C0000u})
        for (uint32_t low = 0; low < 0x10000; low += 0x100)
            if (!listed.count(family + low))
                EXPECT_EQ(GetPremiumTimers(family + low, timers, &seconds), 0) << std::hex << family + low;
}

TEST_F(ItemThrowTest, AUsedPremiumItemRunsItsTimerInThePremiumWindow) {
    testing_support::ScopedValue<sPREMIUM_STATE> premium{PremiumState, sPREMIUM_STATE{}};
    // The server clock is set to 500000 seconds as of this very tick, so no time has passed
    // between the two. The timer's end is then exactly 500000 + 86400 = 586400.
    ServerClockTime = 500000;
    ServerClockTick = GameClock;
    // A count of 300 marks an item of this family as used. The throw below has a count of 1 and is
    // compared against the second slot, which must stay free.
    ThrowAndAnswer(MakeInfo(0x080B0C00, 300));
    const TimedItemSlot& slot = PremiumState.slots[0];
    EXPECT_EQ(slot.active, 1);
    EXPECT_EQ(slot.kind, 1);
    EXPECT_STREQ(slot.name, "Third Eyes");
    EXPECT_EQ(slot.time[1], 500000u + 86400u);
    // The same item not marked as used is only thrown: no timer.
    ThrowAndAnswer(MakeInfo(0x080B0C00, 1, 0x5152));
    EXPECT_EQ(PremiumState.slots[1].active, 0);
}

TEST_F(ItemThrowTest, TheNoticeCarriesTheItemKeysAndTheGoldWithTheirCheckWords) {
    PlayerUnit->smCharInfo.money = 5000;
    // Count 3 together with the checksum set below gives the check word 0x499547EC already pinned
    // above. MakeInfo's own checksum is replaced for that reason.
    sITEMINFO info = MakeInfo(kAxe, 3, 0x1111);
    info.checksum = 0x1234;
    info.reserved204 = 77;
    ASSERT_EQ(SendItemThrowNotice(&info), 1);
    const std::vector<PeerMessage> taken = TakenOn(lpConnData, MSG_ITEM_THROW_NOTICE);
    ASSERT_EQ(taken.size(), 1u);
    // Ten words make the 40 bytes: size, message code, serial, item code, checksum, item check
    // word, gold check word, gold, a zero and reserved204. The gold's product is written with
    // unsigned numbers because it passes 32 bits and has to wrap.
    const int32_t expected[10] = {40,
                                  0x48470057,
                                  0x1111,
                                  static_cast<int32_t>(kAxe),
                                  0x1234,
                                  static_cast<int32_t>(0x499547ECu),
                                  static_cast<int32_t>(5000u * 0x2F6B1B53u),
                                  5000,
                                  0,
                                  77};
    ASSERT_EQ(taken[0].bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(taken[0].bytes.data(), expected, sizeof expected), 0);
    EXPECT_EQ(MoneyCheckWord(5000), expected[6]);
}

// Each case breaks a single condition and expects a refusal that leaves the waiting record as it
// was. The last part restores all of them and expects the throw to be queued.
TEST_F(ItemThrowTest, AThrowWaitsOnlyWhileEverythingLetsItStart) {
    const sITEMINFO info = MakeInfo(kAxe, 1);
    struct Case {
        const char* why;
        // A plain function pointer, so the lambdas can't capture anything: they change globals
        // directly and ask for passing time through the argument.
        void (*spoil)(ULONGLONG* advance);
    };
    const Case cases[] = {
        {"no Data link", [](ULONGLONG*) { lpConnData = nullptr; }},
        {"no Main link", [](ULONGLONG*) { lpConnMain = nullptr; }},
        {"the quit save was made", [](ULONGLONG*) { QuitSaveSent = 1; }},
        {"Main silent for more than 4 s", [](ULONGLONG* advance) { *advance = ITEM_THROW_MAIN_SILENCE + 1; }},
        {"a throw already waits", [](ULONGLONG*) { PendingItemThrow.head.code = MSG_ITEM_THROW; }},
    };
    // Kept because two cases set the global pointers to null, and the links are needed again for
    // later cases and for the final checks.
    smCONNECTION* const main = lpConnMain;
    smCONNECTION* const data = lpConnData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every condition is put right before each case. Otherwise a refusal could come from the
        // previous case's damage and hide that the current condition isn't tested at all.
        lpConnMain = main;
        lpConnData = data;
        QuitSaveSent = 0;
        PendingItemThrow = {};
        AtomicSet(main->lastRecvTime, GetTickCount());
        ULONGLONG advance = 0;
        c.spoil(&advance);
        Advance(advance);
        // MSG_ITEM_THROW in the case where a throw already waits and 0 in the others. Comparing
        // with it covers both rules: a refusal starts nothing and doesn't erase what waits.
        const uint32_t before = PendingItemThrow.head.code;
        EXPECT_EQ(QueueItemThrow(&info, kX, kY, kZ), 0);
        EXPECT_EQ(PendingItemThrow.head.code, before);
    }
    lpConnMain = main;
    lpConnData = data;
    QuitSaveSent = 0;
    PendingItemThrow = {};
    main->lastRecvTime = GetTickCount();
    Advance(ITEM_THROW_MAIN_SILENCE); // exactly 4 s of silence still lets it start
    // The held-item entry point takes the whole sITEM; the comparison below shows that its info is
    // what gets queued.
    sITEM held{};
    held.info = info;
    ASSERT_EQ(QueueHeldItemThrow(&held, kX, kY, kZ), 1);
    EXPECT_EQ(PendingItemThrow.head.code, MSG_ITEM_THROW);
    EXPECT_EQ(PendingItemThrow.head.size, ITEM_THROW_SIZE);
    EXPECT_EQ(std::memcmp(&PendingItemThrow.info, &info, sizeof info), 0);
    EXPECT_EQ(PendingItemThrow.x, kX);
    EXPECT_EQ(PendingItemThrow.y, kY);
    EXPECT_EQ(PendingItemThrow.z, kZ);
    // A single notice in total also proves that none of the five refused attempts sent one.
    EXPECT_EQ(TakenOn(lpConnData, MSG_ITEM_THROW_NOTICE).size(), 1u);
    EXPECT_EQ(TakenOn(lpConnMain, MSG_ITEM_THROW).size(), 0u) << "the throw waits for the answer";
}

TEST_F(ItemThrowTest, TheAnswerSendsTheWaitingThrowOnMainWithItsValues) {
    const sITEMINFO info = MakeInfo(kAxe, 1);
    // The item is placed in the bag because the answer has to remove it there before it is thrown;
    // an item still carried is not sent.
    InventoryWindow::page1[4].inUse = 1;
    InventoryWindow::page1[4].info = info;
    ASSERT_EQ(QueueItemThrow(&info, kX, kY, kZ), 1);
    // Four distinct values, so their order in the outgoing message can be followed.
    EXPECT_EQ(Dispatch(Answer(info, 0x240, 0x280, 0x320, 0x360)), 1);
    EXPECT_EQ(InventoryWindow::page1[4].inUse, 0) << "the thrown item left the bag";
    const std::vector<PeerMessage> taken = TakenOn(lpConnMain, MSG_ITEM_THROW);
    ASSERT_EQ(taken.size(), 1u);
    const std::vector<BYTE>& m = taken[0].bytes;
    ASSERT_EQ(m.size(), static_cast<size_t>(ITEM_THROW_SIZE));
    EXPECT_EQ(taken[0].Word(0), ITEM_THROW_SIZE);
    EXPECT_EQ(static_cast<uint32_t>(taken[0].Word(4)), MSG_ITEM_THROW);
    EXPECT_EQ(std::memcmp(m.data() + 8, &info, sizeof info), 0);
    // From byte 540 come the position and then the answer's values, with the first two changing
    // places: the word at 28 (0x280) goes before the word at 24 (0x240).
    const int32_t tail[7] = {kX, kY, kZ, 0x280, 0x240, 0x320, 0x360};
    EXPECT_EQ(std::memcmp(m.data() + 540, tail, sizeof tail), 0);
    EXPECT_EQ(TakenOn(lpConnUser, MSG_ITEM_THROW).size(), 0u);
}

// Serial, code and checksum are spoiled one at a time, and a single wrong key is enough to drop
// the throw. It is dropped rather than kept waiting, which is why the next pass can queue the item
// again.
TEST_F(ItemThrowTest, AnAnswerThatDoesNotNameTheWaitingItemDropsIt) {
    const sITEMINFO info = MakeInfo(kAxe, 1);
    const struct { int offset; } keys[] = {{8}, {12}, {16}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.offset);
        ASSERT_EQ(QueueItemThrow(&info, kX, kY, kZ), 1);
        Bytes answer = Answer(info);
        Put(answer, key.offset, 0x0BAD);
        EXPECT_EQ(Dispatch(answer), 1);
        EXPECT_EQ(PendingItemThrow.head.code, 0u);
    }
    EXPECT_EQ(Dispatch(Answer(info)), 1) << "an answer with nothing waiting is taken and ignored";
    EXPECT_EQ(TakenOn(lpConnMain, MSG_ITEM_THROW).size(), 0u);
}

TEST_F(ItemThrowTest, ShortAnswersAreDroppedWholeAndKeepTheThrowWaiting) {
    const sITEMINFO info = MakeInfo(kAxe, 1);
    ASSERT_EQ(QueueItemThrow(&info, kX, kY, kZ), 1);
    Bytes shortAnswer = Answer(info);
    shortAnswer.resize(ITEM_THROW_ANSWER_MIN - 4);
    // The size word is corrected to the shortened length. The message is then consistent in
    // itself, and only the minimum length can be the reason for dropping it.
    Put(shortAnswer, 0, static_cast<int32_t>(shortAnswer.size()));
    EXPECT_EQ(Dispatch(shortAnswer), 0);
    EXPECT_EQ(PendingItemThrow.head.code, MSG_ITEM_THROW);
    // The teleport answer has a minimum of its own and is refused in the same way, with 0.
    Bytes shortTeleport = Message(MSG_ITEM_DROP_MAIN, TELEPORT_ITEM_ANSWER_MIN - 4);
    EXPECT_EQ(Dispatch(shortTeleport), 0);
}

TEST_F(ItemThrowTest, UsedUpItemsGoOnTheAreaLinkAndOthersOnMain) {
    // Gives the client an area link, which used-up items go to in preference to Main.
    AreaConnTable.areaMode = 1;
    AreaConnTable.current[0] = lpConnExtend;
    // The count that marks an item as used depends on its family: 300 for 0x080B and 0x080C, 100
    // for force orbs and for 0x080A, where 300 no longer counts as about to be used. An axe with
    // 100 is no used item, and gold goes by its specialKind whatever its count.
    const struct {
        uint32_t code;
        int count;
        int32_t specialKind;
        bool used;
    } cases[] = {
        {0x080B0C00, 300, 0, true},
        {0x080B0C00, 1, 0, false},
        {0x03060D00, 100, 0, true},
        {0x03060D00, 99, 0, false},
        {0x08020100, 100, 0, true},
        {0x08080100, 100, 0, true},
        {0x080D0100, 100, 0, true},
        {0x080A0100, 100, 0, true},
        {0x080A0100, 300, 0, false},
        {0x080C0100, 300, 0, true},
        {0x080C0100, 100, 0, false},
        {kAxe, 100, 0, false},
        {ITEM_CODE_GOLD, 1, DROPPED_GOLD_KIND, true},
        {ITEM_CODE_GOLD, 1, 0, false},
    };
    // Running totals, since TakenOn returns everything sent so far. Checking both links after
    // every throw also catches one that goes out twice or on the wrong link.
    int onArea = 0, onMain = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " count " + std::to_string(c.count));
        sITEMINFO info = MakeInfo(c.code, c.count);
        info.specialKind = c.specialKind;
        ThrowAndAnswer(info);
        (c.used ? onArea : onMain)++;
        EXPECT_EQ(TakenOn(lpConnExtend, MSG_ITEM_THROW).size(), static_cast<size_t>(onArea));
        EXPECT_EQ(TakenOn(lpConnMain, MSG_ITEM_THROW).size(), static_cast<size_t>(onMain));
    }
    const std::vector<PeerMessage> last = TakenOn(lpConnExtend, MSG_ITEM_THROW);
    // The item record starts at byte 8 and its code lies 24 bytes in. The last used row of the
    // table is the dropped gold, so that must be the newest throw on the area link.
    EXPECT_EQ(last.back().Word(8 + 24), static_cast<int32_t>(ITEM_CODE_GOLD));
    // Without an area link a used-up item goes on Main.
    AreaConnTable.current[0] = nullptr;
    ThrowAndAnswer(MakeInfo(0x080B0C00, 300));
    EXPECT_EQ(TakenOn(lpConnMain, MSG_ITEM_THROW).size(), static_cast<size_t>(onMain + 1));
}

TEST_F(ItemThrowTest, PotionThrowsSaveForABigStackOrEveryFifteen) {
    auto throwPotions = [&](int count) {
        // The serial is derived from the count, so stacks of 12 and 5 are different items to the
        // answer's matching.
        const sITEMINFO info = MakeInfo(kPotion, count, 0x600 + count);
        ThrowAndAnswer(info);
    };
    // One millisecond past the limit. Twelve potions are fewer than fifteen, so this save can come
    // only from the rule for big stacks.
    LastSaveAckTime = GameClock - ITEM_THROW_SAVE_AFTER - 1;
    throwPotions(12);
    EXPECT_EQ(ThrownPotionCount, 0);
    EXPECT_EQ(dwSaveSentTime, GameClock) << "a big stack long after the last save saves at once";
    dwSaveSentTime = 0;

    LastSaveAckTime = GameClock;
    throwPotions(12);
    EXPECT_EQ(ThrownPotionCount, 12) << "within 4 s of the last save it only counts";
    EXPECT_EQ(dwSaveSentTime, 0u);

    // Starts the small stacks from zero: 5 + 5 leaves 10 and no save, and the third 5 reaches 15,
    // which saves and sets the count back to 0.
    ThrownPotionCount = 0;
    throwPotions(5);
    throwPotions(5);
    EXPECT_EQ(ThrownPotionCount, 10);
    EXPECT_EQ(dwSaveSentTime, 0u);
    throwPotions(5);
    EXPECT_EQ(ThrownPotionCount, 0);
    EXPECT_EQ(dwSaveSentTime, GameClock) << "the fifteenth potion saves";
    // One throw from the first part, one from the second and three from the last: saving does not
    // hold a throw back.
    EXPECT_EQ(TakenOn(lpConnMain, MSG_ITEM_THROW).size(), 5u) << "potions are thrown after their count";
}

// Whether the item counts as used and whether its index has an orb time are separate questions:
// index 13 goes out as used yet leaves orbCode at 0 and sends no effect.
TEST_F(ItemThrowTest, AForceOrbRunsForItsTimeAndAnIndexWithoutOneDoesNothing) {
    AreaConnTable.areaMode = 1;
    AreaConnTable.current[0] = lpConnExtend;
    ThrowAndAnswer(MakeInfo(0x03060D00, 100));
    EXPECT_EQ(PlayerUnit->orbCode, 0) << "index 13 has no orb";
    EXPECT_EQ(TakenOn(lpConnUser, MSG_EFFECT_AT).size(), 0u);
    EXPECT_EQ(TakenOn(lpConnExtend, MSG_ITEM_THROW).size(), 1u) << "but it is thrown as used";

    ThrowAndAnswer(MakeInfo(0x03060500, 100));
    EXPECT_EQ(PlayerUnit->orbCode, 0x03060500);
    // The table's seconds become milliseconds on the game clock: 200000 + 700 * 1000 = 900000.
    EXPECT_EQ(PlayerUnit->orbEndTime, GameClock + 700u * 1000u);
    const std::vector<PeerMessage> effects = TakenOn(lpConnUser, MSG_EFFECT_AT);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].Word(12), 320);
}

TEST_F(ItemThrowTest, TheRecoveryItemHealsInsteadOfBeingThrown) {
    ThrowAndAnswer(MakeInfo(0x080A0400, 100));
    const std::vector<PeerMessage> recovery = TakenOn(lpConnUser, MSG_RECOVERY_1);
    ASSERT_EQ(recovery.size(), 1u);
    // Six words, 24 bytes: size, code, three amounts of 3000 and the player's own id. The whole
    // message is compared, so the order of the fields matters.
    const int32_t expected[6] = {24,   static_cast<int32_t>(MSG_RECOVERY_1), 3000, 3000,
                                 3000, static_cast<int32_t>(kOwnId)};
    ASSERT_EQ(recovery[0].bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(recovery[0].bytes.data(), expected, sizeof expected), 0);
    EXPECT_EQ(PendingRecoveryDueTime, GameClock + 1000) << "the same heal is applied here";
    EXPECT_EQ(TakenOn(lpConnMain, MSG_ITEM_THROW).size(), 0u);
    // Another booster of the family is marked 200 and thrown as used.
    ThrowAndAnswer(MakeInfo(0x080A0100, 100));
    const std::vector<PeerMessage> thrown = TakenOn(lpConnMain, MSG_ITEM_THROW);
    ASSERT_EQ(thrown.size(), 1u);
    // The count lies 72 bytes into the item record. It was 100 when queued and must leave as 200.
    EXPECT_EQ(thrown[0].Word(8 + 72), 200);
}

// In both halves the answer still ends the waiting throw, as ThrowAndAnswer checks; the item is
// simply never sent.
TEST_F(ItemThrowTest, AnItemStillCarriedOrBlockedIsNotThrown) {
    // Held in the trade offer, where the deletion does not reach: still carried after it.
    sITEMINFO offered = MakeInfo(kAxe, 1, 0x700);
    TradeWindow::isOpen = 1;
    TradeWindow::ownOffer[0].inUse = 1;
    TradeWindow::ownOffer[0].info = offered;
    ThrowAndAnswer(offered);
    // The trade is closed first, so the second item is held back by its originMark alone.
    TradeWindow::isOpen = 0;
    sITEMINFO blocked = MakeInfo(kAxe, 1, 0x701);
    blocked.originMark = 1;
    ThrowAndAnswer(blocked);
    EXPECT_EQ(TakenOn(lpConnMain, MSG_ITEM_THROW).size(), 0u);
}

TEST_F(ItemThrowTest, PremiumPetsComeOutWithTheirTimers) {
    // Both pets start hidden, so that each throw can be seen to bring out its own pet and leave
    // the other alone.
    GuidePet::kind = 0;
    GuidePet::shown = 0;
    PcBangGuidePet::shown = 0;
    // The third code of the run that begins at 0x080B4400, and it brings out guide pet kind 3. The
    // 0x080B3000 item below shows the other pet instead.
    ThrowAndAnswer(MakeInfo(0x080B4600, 300));
    EXPECT_EQ(GuidePet::kind, 3);
    EXPECT_EQ(GuidePet::shown, 1);
    EXPECT_EQ(PcBangGuidePet::shown, 0);
    ThrowAndAnswer(MakeInfo(0x080B3000, 300));
    EXPECT_EQ(PcBangGuidePet::shown, 1);
    // Hidden again, since the first throw left it shown and the last check would otherwise read
    // that old value.
    GuidePet::shown = 0;
    ThrowAndAnswer(MakeInfo(0x080B4400, 1)); // not used up: only thrown
    EXPECT_EQ(GuidePet::shown, 0);
}

TEST_F(ItemThrowTest, TheNumberDrawShowsItsFourDigitsOverThePlayer) {
    ThrowAndAnswer(MakeInfo(0x080B1700, 300));
    const std::vector<PeerMessage> effects = TakenOn(lpConnUser, MSG_EFFECT_AT);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].Word(12), 352);
    const int number = effects[0].Word(8);
    // The number is even and below 16384, so each base-20 digit read from it stands for an even
    // last place.
    EXPECT_EQ(number % 2, 0);
    EXPECT_LT(number, 2 * 8192);
    // Splits the number into four base-20 digits, highest first. 16382, for instance, gives 2, 0,
    // 19 and 2, as 2 * 8000 + 0 * 400 + 19 * 20 + 2 is 16382.
    const int digits[4] = {number / 8000 % 20, number / 400 % 20, number / 20 % 20, number % 20};
    int found = 0;
    for (const sDELAYED_EVENT& row : DelayedEventTable) {
        if (row.kind != DELAYED_FIREWORK) continue;
        // The digit's place is worked out from its due time, 500 ms apart, so the rows may lie in
        // the table in any order. The division rounds down, so the exact time is compared below: a
        // row due after 700 ms gives place 1 but fails against 500.
        const int i = static_cast<int>((row.dueTime - GameClock) / 500);
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 4);
        EXPECT_EQ(row.dueTime, GameClock + 500u * static_cast<DWORD>(i));
        EXPECT_EQ(row.x, digits[i]) << i;
        EXPECT_EQ(row.unit, PlayerUnit);
        ++found;
    }
    EXPECT_EQ(found, 4);
    EXPECT_EQ(PlayerUnit->queuedMotionState, 544);
}

TEST_F(ItemThrowTest, DroppedGoldIsANewStampedGoldItemOfTheAmount) {
    // The first two rows are replaced below, and the guard puts them back for later tests.
    globals.saved.push_back(unit_test::Save(ItemDefTable[0]));
    globals.saved.push_back(unit_test::Save(ItemDefTable[1]));
    // Row 0 holds another item, so the gold row has to be found by its code and not by being
    // first.
    ItemDefTable[0] = sITEM{};
    ItemDefTable[0].itemCode = kAxe;
    ItemDefTable[1] = sITEM{};
    ItemDefTable[1].itemCode = ITEM_CODE_GOLD;
    std::strcpy(ItemDefTable[1].info.name, "Gold");
    EXPECT_EQ(DropGold(1234), 1);
    const sITEMINFO& gold = PendingItemThrow.info;
    EXPECT_EQ(PendingItemThrow.head.code, MSG_ITEM_THROW);
    EXPECT_EQ(gold.code, ITEM_CODE_GOLD);
    EXPECT_EQ(gold.reserved204, 1234);
    EXPECT_EQ(gold.specialKind, DROPPED_GOLD_KIND);
    EXPECT_STREQ(gold.name, "1234 Gold") << "named by its amount";
    // The checksum must fit the finished item; one copied from the table row, before the amount
    // and name were set, would be refused.
    EXPECT_TRUE(VerifyItemChecksum(&gold));
    EXPECT_EQ(DropGold(50), 0) << "one throw waits at a time";
    // Without any gold row (the table's own one included) nothing is thrown.
    for (sITEM& row : ItemDefTable) {
        if (row.itemCode != ITEM_CODE_GOLD) continue;
        globals.saved.push_back(unit_test::Save(row));
        row.itemCode = 0;
    }
    // Clears the throw left by the first drop. Without this the refusal would come from the
    // waiting throw and not from the missing gold row.
    PendingItemThrow = {};
    EXPECT_EQ(DropGold(50), 0) << "no gold row";
}

// Adds a carried scroll and a nearly empty field table to the throw fixture, so that field 12 is
// the one destination prepared for use.
class TeleportItemTest : public ItemThrowTest {
  protected:
    sITEMINFO scroll = MakeInfo(0x06010500, 1, 0x900);

    void SetUp() override {
        ItemThrowTest::SetUp();
        std::memset(static_cast<void*>(FieldTable), 0, sizeof(FieldTable));
        // After the clearing every row would bear number 0; giving each its index lets a field be
        // found by its number.
        for (int i = 0; i < FIELD_COUNT; ++i)
            FieldTable[i].FieldNumber = i;
        FieldCount = FIELD_COUNT;
        // Field 12 names a stage file that isn't there. The move itself can be tested without
        // loading a stage, and the player ends up with stageSlot -1.
        std::strcpy(FieldTable[12].szStageFile, "field\\none\\missing.ase");
        FieldTable[12].AddStartPoint(10, 10);
        InventoryWindow::page1[7].inUse = 1;
        InventoryWindow::page1[7].info = scroll;
        PlayStagePair = {};
    }
    // The position is sent height first: the word at 8 becomes pY, the one at 12 pX and the one at
    // 16 pZ. Then come the field and the three keys that name the carried item.
    Bytes TeleportAnswer(int field) const {
        Bytes m = Message(MSG_ITEM_DROP_MAIN, TELEPORT_ITEM_ANSWER_MIN);
        Put(m, 8, 77 * 256);
        Put(m, 12, 4000 * 256);
        Put(m, 16, -5000 * 256);
        Put(m, 20, field);
        Put(m, 24, scroll.serial);
        Put(m, 28, static_cast<int32_t>(scroll.code));
        Put(m, 32, scroll.checksum);
        return m;
    }
};

TEST_F(TeleportItemTest, TheNamedItemIsUsedUpAndThePlayerMovedToItsField) {
    // The camera points start with values unlike the destination and unlike each other, so the
    // checks at the end pass only if both were set by the move.
    testing_support::ScopedValue<smVEC3> focus{EasedCameraPoint, smVEC3{1, 2, 3}};
    testing_support::ScopedValue<smVEC3> focusGoal{EasedCameraTarget, smVEC3{4, 5, 6}};
    EXPECT_EQ(Dispatch(TeleportAnswer(12)), 1);
    EXPECT_EQ(InventoryWindow::page1[7].inUse, 0);
    EXPECT_EQ(PlayerUnit->pX, 4000 * 256);
    // 77 * 256 - 512 = 19200, so the height is lowered on arrival while the other two axes are
    // taken unchanged.
    EXPECT_EQ(PlayerUnit->pY, 77 * 256 - 512); // the unit stands half a unit below the point
    EXPECT_EQ(PlayerUnit->pZ, -5000 * 256);
    EXPECT_EQ(AttackLockSteps, TELEPORT_ITEM_PROTECTION);
    EXPECT_EQ(PlayerUnit->stageSlot, -1) << "no stage of the pair is loaded";
    // The camera is set on the player where it landed, so it does not travel there.
    for (const smVEC3& camera : {EasedCameraPoint, EasedCameraTarget}) {
        EXPECT_EQ(camera.x, PlayerUnit->pX);
        EXPECT_EQ(camera.y, PlayerUnit->pY);
        EXPECT_EQ(camera.z, PlayerUnit->pZ);
    }
}

TEST_F(TeleportItemTest, AnItemNoLongerCarriedMovesNothing) {
    // The answer still names the scroll, but its slot is empty. The position and the attack lock
    // must then stay as they were, so the item is a condition of the move.
    InventoryWindow::page1[7] = sITEM{};
    EXPECT_EQ(ApplyTeleportItem(TeleportAnswer(12).data()), 0);
    EXPECT_EQ(PlayerUnit->pX, kX);
    EXPECT_EQ(AttackLockSteps, 0);
}

TEST_F(TeleportItemTest, AFieldThisClientDoesNotHaveLeavesThePlayerInPlace) {
    // Two numbers far too high, a negative one, and 13, which unlike 12 was given neither a stage
    // file nor a start point.
    for (int field : {256, 1000, -1, 13}) {
        SCOPED_TRACE(field);
        // The scroll is put back on every pass; if it were missing, the refusal could come from
        // that and not from the field.
        InventoryWindow::page1[7].inUse = 1;
        InventoryWindow::page1[7].info = scroll;
        EXPECT_EQ(ApplyTeleportItem(TeleportAnswer(field).data()), 0);
        EXPECT_EQ(PlayerUnit->pX, kX);
        EXPECT_EQ(PlayerUnit->pZ, kZ);
        // The slot is checked along with the position, because a refused move must not take the
        // player off the current stage.
        EXPECT_EQ(PlayerUnit->stageSlot, 0);
        EXPECT_EQ(AttackLockSteps, 0);
    }
}

} // namespace
} // namespace net_test
