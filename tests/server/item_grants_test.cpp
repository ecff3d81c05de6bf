// Items, gold and experience the rules hand a player on a running test server, as its client
// receives them; and the reward rolls over small definition and gift tables, rand seeded.
#include "net/message_codes.h"
#include "messages/record_messages.h"
#include "server/players/server_messages.h"
#include "server/rules/item_grants.h"
#include "server/rules/monster_drops.h"
#include "server/rules/reward_rolls.h"
#include "server/server_fixture.h"
#include "units/unit.h"
#include "world/experience.h"
#include "world/item_serial.h"
#include "world_fixture.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using server_test::Client;
using server_test::ServerTest;
using namespace world_test;

using Message = std::vector<BYTE>;

// Copies four bytes out instead of casting the pointer, so the offset need not be aligned. It
// checks no length: the caller must know that offset + 4 lies within the message.
int32_t WordAt(const Message& m, int offset) {
    int32_t v = 0;
    std::memcpy(&v, m.data() + offset, 4);
    return v;
}

// The item starts at byte 8, after the word at offset 4 that holds the message code. The message
// must hold a whole sITEMINFO from there, so callers test the size first.
sITEMINFO ItemOf(const Message& m) {
    sITEMINFO item;
    std::memcpy(&item, m.data() + 8, sizeof item);
    return item;
}

// Each test gets a started server with one entered player and an empty definition table. It fills
// rows with Define, calls a rule on the player, then reads what reached the client through
// Deliveries or Drain.
class ItemGrantTest : public ServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        // Starting from zero rows makes the first Define of a test row 0, which is what a
        // comparison with &ItemDefs[0] relies on.
        nItemDefs = 0;
        player = EnterAt(&cl, 21, 0, 0);
        ASSERT_NE(player, nullptr);
    }

    // Appends one row and zeroes it first, so a field not set here, such as count or price, is 0
    // in the item a rule hands out. Rows keep the order of the calls and a code may be defined
    // twice, which the first-row and keyed-row tests need. The returned reference points into the
    // global table.
    sDEF_ITEMINFO& Define(uint32_t code, int32_t key = 0, int reqLevel = 0) {
        sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
        std::memset(&def, 0, sizeof def);
        def.item.code = code;
        def.item.unique = key;
        def.item.reqLevel = reqLevel;
        std::snprintf(def.item.name, sizeof def.item.name, "Item %08X", code);
        return def;
    }

    // The item deliveries the client got since the last look.
    std::vector<sITEMINFO> Deliveries() {
        std::vector<sITEMINFO> items;
        // Messages of another size or code are dropped for good, so a test that wants them must
        // call Drain itself. The size is compared first, which keeps WordAt and ItemOf from
        // reading past a shorter message.
        for (const Message& m : Drain(cl))
            if (m.size() == ITEM_DELIVERY_SIZE && static_cast<uint32_t>(WordAt(m, 4)) == MSG_ITEM_RECEIVED)
                items.push_back(ItemOf(m));
        return items;
    }

    ScopedWorldData data;
    // GrantSettings is global and the experience test writes expRelay, so its bytes are guarded
    // for the length of each test.
    testing_support::ScopedBytes<sGRANT_SETTINGS> grantSettings_{GrantSettings};
    Client cl;
    rsPLAYINFO* player = nullptr;
};

// Sent stamped, a mend: an item of serial and checksum 0 is refused by the client's checksum check.
TEST_F(ItemGrantTest, ItemsByCodeAndForAClassAreSentStamped) {
    // Two rows share one code and differ in their key, 0 and then 5, so the test can tell which
    // row a lookup took.
    Define(0x01010100);
    Define(0x01010100, 5);
    Define(0x04010200);
    EXPECT_EQ(GiveItemByCode(player, 0x7F000000), 1) << "no definition still answers 1";
    // The form that returns the definition reports the unknown code as null, where the plain form
    // just above answers 1 for it.
    EXPECT_EQ(GiveItemByCodeGetDefinition(player, 0x7F000000), nullptr);
    EXPECT_EQ(GiveItemByCodeGetDefinition(player, 0x01010100), &ItemDefs[0]);
    EXPECT_EQ(GiveItemForClass(player, 0x04010200, 7), 1);
    EXPECT_EQ(GiveItemForClassKey(player, 0x01010100, 2, 5), 1);
    // Without a player the answer is 0, and the count of three below shows that nothing was sent
    // for this call.
    EXPECT_EQ(GiveItemByCode(nullptr, 0x01010100), 0);
    const std::vector<sITEMINFO> got = Deliveries();
    // Only the three calls that found a definition reach the client, in call order: the definition
    // form, the class form and the class form with a key.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].code, 0x01010100u);
    for (const sITEMINFO& item : got) {
        EXPECT_NE(item.serial, 0) << std::hex << item.code;
        EXPECT_TRUE(VerifyItemChecksum(&item)) << std::hex << item.code;
    }
    // Both items come from the code 0x01010100, yet their serials differ: a serial belongs to one
    // handed-out item and not to its definition.
    EXPECT_NE(got[0].serial, got[2].serial);
    EXPECT_EQ(got[1].code, 0x04010200u);
    EXPECT_EQ(got[1].count, 7) << "a potion code takes n as its stack";
    EXPECT_EQ(got[2].unique, 5) << "the row of the asked second key";
}

TEST_F(ItemGrantTest, AValueCouponIsPriced) {
    // A missing definition answers 0 here, unlike GiveItemByCode, which answers 1 in the same
    // situation.
    EXPECT_EQ(GiveValueCoupon(player, 900), 0) << "no coupon defined";
    Define(VALUE_COUPON_CODE);
    EXPECT_EQ(GiveValueCoupon(player, 900), 1);
    const std::vector<sITEMINFO> got = Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, VALUE_COUPON_CODE);
    // Define left the row's price at 0, so the 900 can only come from the argument of the call.
    EXPECT_EQ(got[0].price, 900);
    EXPECT_NE(got[0].serial, 0) << "stamped with its own identity";
    EXPECT_TRUE(VerifyItemChecksum(&got[0]));
}

TEST_F(ItemGrantTest, GoldCarriesACheckOverTheGoldGranted) {
    // Both grants go to the same player, so the running total is 250 and then 290, while the items
    // carry 250 and 40. One grant alone could not tell the total from the amount.
    const int amounts[] = {250, 40};
    int32_t granted = 0;
    for (int amount : amounts) {
        const int32_t before = player->nMoney;
        ASSERT_EQ(GiveGold(player, amount), 1);
        granted += amount;
        EXPECT_EQ(player->nGoldGranted, granted);
        EXPECT_EQ(player->nMoney, before + amount) << "the server's copy holds the gold handed over";
        // Draining in each round keeps the messages apart: one grant must give exactly one
        // message.
        std::vector<Message> got = Drain(cl);
        ASSERT_EQ(got.size(), 1u);
        const Message& m = got[0];
        ASSERT_EQ(m.size(), static_cast<size_t>(ITEM_DELIVERY_SIZE));
        const sITEMINFO item = ItemOf(m);
        char name[32];
        std::snprintf(name, sizeof name, "%d Gold", amount);
        EXPECT_EQ(item.code, ITEM_CODE_GOLD);
        EXPECT_STREQ(item.name, name);
        EXPECT_EQ(item.reserved204, amount);
        EXPECT_TRUE(VerifyItemChecksum(&item));
        // The item's checksum travels a second time outside the item, in the delivery's own
        // grantChecksum field.
        EXPECT_EQ(WordAt(m, offsetof(sITEM_DELIVERY, grantChecksum)), item.checksum);
        // The check in the tail is rebuilt from the item checksum, the clock as it arrived in the
        // message and the player's total after this grant. In the second round that total is 290,
        // not the 40 just handed over.
        EXPECT_EQ(WordAt(m, offsetof(sITEM_DELIVERY, tail)),
                  MakeGoldGrantCheck(item.checksum,
                                     static_cast<uint32_t>(WordAt(m, offsetof(sITEM_DELIVERY, grantClock))),
                                     granted));
        // The same check over a total of 0 must differ, which proves that the total really enters
        // the value.
        EXPECT_NE(WordAt(m, offsetof(sITEM_DELIVERY, tail)),
                  MakeGoldGrantCheck(item.checksum, WordAt(m, offsetof(sITEM_DELIVERY, grantClock)), 0));
    }
}

TEST_F(ItemGrantTest, ExperienceIsGrantedDirectlyOrOnlyRelayed) {
    SetCharExp(&player->CharInfo, 1000, 0);
    // The amount is 4,294,967,796, just past 32 bits, so a grant cut to one word would show up as
    // 500.
    const int64_t amount = (int64_t{1} << 32) + 500;
    // The relayed grant comes first because it must leave the experience at 1,000, from which the
    // direct grant below then counts.
    GrantSettings.expRelay = 1;
    EXPECT_EQ(GrantExperience(player, amount), 1);
    EXPECT_EQ(GetCharExp(&player->CharInfo), 1000) << "a relayed grant changes nothing here";
    std::vector<Message> got = Drain(cl);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(got[0], 4)), MSG_RELAY_DATA);
    // The relay message wraps a complete message. Cutting it out at RELAY_MESSAGE_OFFSET lets the
    // offsets below count from the inner message's own start, so its code is again at 4.
    const Message inner(got[0].begin() + RELAY_MESSAGE_OFFSET, got[0].end());
    EXPECT_EQ(static_cast<uint32_t>(WordAt(inner, 4)), MSG_EXP_GAIN_CHECKED);
    EXPECT_EQ(WordAt(inner, 24), 0) << "the relayed form has no check value";

    GrantSettings.expRelay = 0;
    EXPECT_EQ(GrantExperience(player, amount), 1);
    EXPECT_EQ(GetCharExp(&player->CharInfo), 1000 + amount);
    // The running sum holds one amount and not two: the relayed grant before it was not counted.
    EXPECT_EQ(player->nExp64, amount);
    got = Drain(cl);
    ASSERT_EQ(got.size(), 1u);
    const Message& m = got[0];
    ASSERT_EQ(m.size(), static_cast<size_t>(EXP_GRANT_SIZE));
    EXPECT_EQ(static_cast<uint32_t>(WordAt(m, 4)), MSG_EXP_GAIN_CHECKED);
    // The 64-bit amount travels as two words, the low one at 16 and the high one at 20: 1 * 2^32 +
    // 500.
    EXPECT_EQ(WordAt(m, 16), 500);
    EXPECT_EQ(WordAt(m, 20), 1);
    // The check is eight bytes wide at offset 24, and it is recomputed from the received message
    // itself.
    uint64_t check;
    std::memcpy(&check, m.data() + 24, 8);
    EXPECT_EQ(check, MakeExpCheckedCheck(m.data())) << "the client's check accepts it";
}

TEST_F(ItemGrantTest, TheRequirementComesFromTheFirstRowOfTheCode) {
    // The item asked about below has key 0, which would match the second row with level 20. The
    // answer 12 shows that the key is ignored and the first row of the code decides.
    Define(0x01010100, 3, 12);
    Define(0x01010100, 0, 20);
    sITEMINFO item{};
    item.code = 0x01010100;
    EXPECT_EQ(GetItemDefinitionRequirement(&item), 12);
    item.code = 0x01010200;
    // A code without any row has no requirement, which is answered as 0.
    EXPECT_EQ(GetItemDefinitionRequirement(&item), 0);
}

TEST_F(ItemGrantTest, GiftTablesWithoutTriesOrWeightGiveNothing) {
    Define(0x02010100);
    // The answer and the number of items sent are listed apart because they differ: no tries or no
    // weight answers 1 and sends nothing, while a chosen entry of code 0 or without a definition
    // answers 0. Two tries still send one item.
    const struct {
        const char* what;
        int32_t kind;
        int table, tries, weight, code;
        int answer;
        size_t given;
    } cases[] = {
        {"no tries", 0, 0, 0, 10, 0x02010100, 1, 0},   {"no weight", 0, 0, 3, 0, 0x02010100, 1, 0},
        {"nothing chosen", 0x6900, 1, 1, 10, 0, 0, 0}, {"no definition", 0x16700, 2, 1, 10, 0x02019900, 0, 0},
        {"given", 0x6700, 2, 2, 10, 0x02010100, 1, 1},
    };
    for (const auto& c : cases) {
        // All tables are cleared in each round, so a kind that led to a table other than the one
        // named in its case would find no tries there and fail the "given" case.
        std::memset(GiftDropTables, 0, sizeof GiftDropTables);
        sDROP_TABLE& t = GiftDropTables[c.table];
        t.count = 1;
        t.itemCounter = c.tries;
        t.totalWeight = c.weight;
        // The only entry carries the table's whole weight, so any roll chooses it and no seed is
        // needed.
        t.entries[0] = {c.code, c.weight, 0, 0};
        EXPECT_EQ(GiveRandomGiftItem(player, c.kind), c.answer) << c.what;
        const std::vector<sITEMINFO> got = Deliveries();
        EXPECT_EQ(got.size(), c.given) << c.what;
        for (const sITEMINFO& item : got)
            EXPECT_TRUE(item.serial != 0 && VerifyItemChecksum(&item)) << "stamped: " << c.what;
    }
}

// The weights of this box's row add up to 8,600 while the roll runs to 9,999. Rolls below 2,000
// hit the first entry by its own share, and rolls from 8,600 up fall past all shares and come back
// to it.
TEST_F(ItemGrantTest, RewardBoxBGivesTenOfItsFirstEntryPastTheRowsWeights) {
    Define(0x04010400, 7); // a keyed row of the code is not box B's
    Define(0x04010400);
    int high = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        testing_support::ScopedRandState rolls(seed);
        // The state is saved before the test takes the roll itself and put back afterwards, so the
        // box draws the same number. Without that it would use the next one and the expected
        // branch would be wrong.
        const unsigned state = plat::RandState();
        const int roll = win_rand() % 10000;
        win_srand(state);
        const int given = OpenRewardBoxB(player, 0x08010100);
        if (roll < 2000 || roll >= 8600) {
            ++high;
            ASSERT_EQ(given, 1) << roll;
            const std::vector<sITEMINFO> got = Deliveries();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].code, 0x04010400u);
            EXPECT_EQ(got[0].count, 10);
            // The row with key 7 was defined first, so a key of 0 shows that the box passed over
            // it to the unkeyed row.
            EXPECT_EQ(got[0].unique, 0);
        } else {
            EXPECT_EQ(given, 0) << "only the first entry is defined; roll " << roll;
        }
    }
    // Guards against a seed range that never reaches the first entry, which would leave the
    // delivery checks unused.
    EXPECT_GT(high, 0);
    EXPECT_EQ(OpenRewardBoxB(player, 0x08020600), 0) << "not a reward box";
}

// A seed whose first roll modulo `span` lies in [low, high).
unsigned SeedRolling(int span, int low, int high) {
    // The search reseeds the shared generator many times; the guard keeps that away from the
    // caller's own sequence.
    testing_support::ScopedRandState keep;
    // Seeds start at 1, so that 0 can stand for "none found"; callers must check for it before
    // using the seed.
    for (unsigned seed = 1; seed < 2000000; ++seed) {
        win_srand(seed);
        const int roll = win_rand() % span;
        if (roll >= low && roll < high) return seed;
    }
    return 0;
}

// One share of a box's roll: the weight is its width out of 10,000, and the entry's position in
// the list decides where the share begins.
struct BoxEntry {
    int weight;
    uint32_t code;
};

// Every entry of every row of box B, each at a roll inside its share: the row the box code names,
// and ten of the first entry.
TEST_F(ItemGrantTest, RewardBoxBGivesEachEntryOfEachRowInItsShare) {
    // The order of entries is part of the expectation, since shares are cumulative; a code listed
    // twice in a row is still two shares. The first two rows add up to 8,600 and the last to
    // 8,650, the four between them to the full 10,000.
    const struct {
        uint32_t box;
        BoxEntry entries[8];
    } rows[] = {
        {0x08010100,
         {{2000, 0x04010400},
          {2900, 0x080B0800},
          {1000, 0x08021300},
          {1500, 0x03060800},
          {1000, 0x03060800},
          {100, 0x080C0900},
          {50, 0x080B0800},
          {50, 0x080B1300}}},
        {0x08010600,
         {{2600, 0x04010400},
          {2620, 0x080B0800},
          {700, 0x08021300},
          {1000, 0x03060800},
          {1500, 0x03060700},
          {80, 0x080C0900},
          {50, 0x080B0800},
          {50, 0x080B1300}}},
        {0x08010700,
         {{2750, 0x04010400},
          {2400, 0x080B0800},
          {800, 0x08021200},
          {1500, 0x03060700},
          {1000, 0x03060600},
          {50, 0x080C0900},
          {750, 0x080B1500},
          {750, 0x080B1300}}},
        {0x08010800,
         {{2450, 0x04010300},
          {2850, 0x080B0800},
          {500, 0x08021200},
          {1500, 0x03060600},
          {1000, 0x03060500},
          {200, 0x080C0500},
          {750, 0x080B1500},
          {750, 0x080B1300}}},
        {0x08010900,
         {{2320, 0x04010300},
          {2000, 0x080B0800},
          {1500, 0x08021100},
          {1500, 0x03060400},
          {1000, 0x03060400},
          {180, 0x080C0500},
          {750, 0x080B1500},
          {750, 0x080B1300}}},
        {0x08010A00,
         {{2850, 0x04010200},
          {2000, 0x080B0800},
          {1000, 0x08021100},
          {1500, 0x03060400},
          {1000, 0x03060400},
          {150, 0x080C0500},
          {750, 0x080B1500},
          {750, 0x080B1300}}},
        {0x08016600,
         {{2850, 0x080C0B00},
          {2000, 0x080B5100},
          {1500, 0x080B0A00},
          {1300, 0x080B5300},
          {400, 0x08111000},
          {300, 0x08111100},
          {200, 0x08113E00},
          {100, 0x08113F00}}},
    };
    // All codes are defined before any box is opened, because a chosen entry without a definition
    // gives nothing.
    for (const auto& row : rows)
        for (const BoxEntry& e : row.entries)
            Define(e.code);
    for (const auto& row : rows) {
        int sum = 0;
        for (int i = 0; i < 8; ++i) {
            const BoxEntry& e = row.entries[i];
            SCOPED_TRACE(testing::Message() << std::hex << "box " << row.box << std::dec << " entry " << i);
            // The share runs from the sum of the weights before it: entry 1 of the first box
            // covers rolls 2,000 to 4,899.
            const unsigned seed = SeedRolling(10000, sum, sum + e.weight);
            ASSERT_NE(seed, 0u);
            testing_support::ScopedRandState rolls(seed);
            ASSERT_EQ(OpenRewardBoxB(player, row.box), 1);
            const std::vector<sITEMINFO> got = Deliveries();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].code, e.code);
            // The stack of ten belongs to the first position and not to a kind of item: the last
            // box's first entry, 0x080C0B00, comes as ten too.
            EXPECT_EQ(got[0].count, i == 0 ? 10 : 0);
            sum += e.weight;
        }
    }
}

// Every entry of box A within the roll, each at a roll inside its share; entries 10 and 11 come thirty.
TEST_F(ItemGrantTest, RewardBoxAGivesEachReachableEntryInItsShare) {
    const BoxEntry entries[] = {
        {1000, 0x03060600}, {500, 0x03060600},  {1000, 0x03060700}, {1000, 0x03060800}, {1000, 0x03060900},
        {800, 0x03060A00},  {1000, 0x03061900}, {600, 0x03061900},  {1000, 0x03062A00}, {1000, 0x03062B00},
        {800, 0x03062C00},  {200, 0x03070100},  {400, 0x08021700},
    };
    for (const BoxEntry& e : entries)
        Define(e.code);
    int sum = 0;
    for (int i = 0; i < static_cast<int>(sizeof entries / sizeof entries[0]); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        // The thirteenth entry's share runs past the roll: only its part below 10,000 is reached.
        const int high = sum + entries[i].weight < 10000 ? sum + entries[i].weight : 10000;
        // For the last entry the sum is 9,900 and its weight of 400 would end at 10,300, so the
        // search is held to the 100 rolls from 9,900 to 9,999.
        const unsigned seed = SeedRolling(10000, sum, high);
        ASSERT_NE(seed, 0u);
        testing_support::ScopedRandState rolls(seed);
        ASSERT_EQ(OpenRewardBoxA(player, 0x08010100), 1);
        const std::vector<sITEMINFO> got = Deliveries();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].code, entries[i].code);
        EXPECT_EQ(got[0].count, i == 10 || i == 11 ? 30 : 0);
        sum += entries[i].weight;
    }
}

TEST_F(ItemGrantTest, RewardBoxANeverYieldsItsLastTwoEntries) {
    testing_support::ScopedRandState rolls(7);
    // Only the two unreachable entries are defined at first, so any item given in the 3,000
    // openings would have to be one of them.
    Define(0x08022E00);
    Define(0x08016600);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(OpenRewardBoxA(player, 0x08010600), 0);
    Define(0x03070100, 4); // entry 11: a stack of 30, from the first row of its code whatever its key
    int given = 0;
    // Entry 11 has 200 of 10,000 rolls, so about six of these 300 openings should give it.
    for (int i = 0; i < 300; ++i)
        given += OpenRewardBoxA(player, 0x08010600);
    EXPECT_GT(given, 0);
    for (const sITEMINFO& item : Deliveries()) {
        EXPECT_EQ(item.count, 30);
        EXPECT_EQ(item.unique, 4);
        EXPECT_TRUE(item.serial != 0 && VerifyItemChecksum(&item)) << "stamped";
    }
}

TEST_F(ItemGrantTest, KillEventItemsFollowTheLevelsAndSkipTheFourthEntry) {
    testing_support::ScopedRandState rolls(99);
    auto monster = std::make_unique<smUNIT>();
    monster->placementKind = 0;
    // The level gap allowed depends on the player's level: 15 passes at level 30 and 16 fails at
    // 40, while at level 10 a gap of 8 passes and 9 fails. A placement of 256 gives nothing even
    // at equal levels.
    const struct {
        int player, monster, placement;
        bool any;
    } cases[] = {
        {40, 56, 0, false}, {30, 45, 0, true},    {10, 19, 0, false},
        {10, 18, 0, true},  {30, 30, 256, false}, {30, 30, 0, true},
    };
    for (const auto& c : cases) {
        player->CharInfo.level = c.player;
        monster->smCharInfo.level = c.monster;
        monster->placementKind = c.placement;
        bool any = false;
        // A kill gives an item only now and then, so one empty pick proves nothing; 2,000 of them
        // make the expected yes or no dependable.
        for (int i = 0; i < 2000; ++i) {
            const uint32_t code = PickEventItemForKill(player, monster.get());
            ASSERT_NE(code, 0x08070100u);
            any |= code != 0;
        }
        EXPECT_EQ(any, c.any) << c.player << " against " << c.monster;
    }
}

TEST_F(ItemGrantTest, AKillLaysAnEventItemOnTheGroundNowAndThen) {
    constexpr int kField = 4;
    AreaTable[kField].stage = TiledGround(0, 0, 10);
    for (uint32_t code = 0x08090100; code <= 0x08090700; code += 0x100)
        Define(code);
    auto monster = std::make_unique<smUNIT>();
    monster->serverArea = &AreaTable[kField];
    monster->pX = monster->pZ = 0;
    // The monster's height is 10 in units of 1/256, to match the 10 given to TiledGround.
    monster->pY = 10 * 256;
    testing_support::ScopedRandState rolls(3);
    int dropped = 0;
    for (int i = 0; i < 2000; ++i)
        dropped += DropEventItemOnKill(monster.get());
    // The bounds are wide on purpose: 11 to 79 drops in 2,000 kills is roughly 0.5 to 4 percent.
    EXPECT_GT(dropped, 10);
    EXPECT_LT(dropped, 80);
    int onGround = 0;
    for (const GroundItemSlot& s : AreaTable[kField].groundItems)
        if (s.inUse) {
            ++onGround;
            // Shifting away the low 12 bits turns each of the seven codes, 0x08090100 to
            // 0x08090700, into the same 0x08090.
            EXPECT_EQ(s.holder.item.code >> 12, 0x08090u);
            EXPECT_TRUE(s.holder.item.serial != 0 && VerifyItemChecksum(&s.holder.item)) << "stamped";
        }
    // Each success must have left one item in a slot of the field, so the answers and the ground
    // agree.
    EXPECT_EQ(onGround, dropped);
}

// The kill's event item is one of the drop roll's steps: a kill an event rule already paid, or a
// monster without a drop table, lays none; a kill that reaches the monster's own table may.
TEST_F(ItemGrantTest, TheKillsEventItemComesOnlyWhereTheDropRollReachesTheTable) {
    constexpr uint32_t kOwnItem = 0x01010100, kRuleAItem = 0x08011000;
    for (uint32_t code = 0x08090100; code <= 0x08090700; code += 0x100)
        Define(code);
    Define(kOwnItem);
    Define(kRuleAItem);
    testing_support::ScopedBytes<sDROP_SETTINGS> settings{DropSettings};
    testing_support::ScopedBytes<sDROP_COUNTS> counts{DropCounts};
    testing_support::ScopedRandState rolls(7);
    // Each case has a field of its own, so items lying from one case are not counted in the next.
    const struct {
        const char* what;
        int field;
        bool table;
        bool eventRule;
        bool groundItems;
    } cases[] = {
        {"a monster without a drop table", 4, false, false, false},
        {"a kill an event rule pays", 5, true, true, false},
        {"a kill the monster's table pays", 6, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AreaTable[c.field].stage = TiledGround(0, 0, 10);
        // With the setting equal to DROP_ROLL the event rule takes each of the 2,000 kills, so the
        // roll never gets to the monster's table.
        DropSettings.events[3] = c.eventRule ? DROP_ROLL : 0;
        auto monster = std::make_unique<smUNIT>();
        monster->serverArea = &AreaTable[c.field];
        monster->pY = 10 * 256;
        // Equal levels keep the level rule out of the result: where no event item appears, the gap
        // is not the reason.
        monster->smCharInfo.level = player->CharInfo.level;
        sMONSTER_INFO& info = monster->monsterInfo;
        info.dropCount = c.table ? 1 : 0;
        info.dropTotalWeight = c.table ? 1 : 0;
        // One entry with weight 1 of a total of 1 is certain to be chosen once the roll reaches
        // the table.
        info.drops[0] = {static_cast<int32_t>(kOwnItem), 1, 0, 0};
        ItemHolder holder{};
        for (int i = 0; i < 2000; ++i)
            RollMonsterDrop(player, monster.get(), &holder);
        int onGround = 0;
        // Only the event codes are counted, so the monster's own item or the event rule's item
        // cannot disturb the result.
        for (const GroundItemSlot& slot : AreaTable[c.field].groundItems)
            onGround += slot.inUse && (slot.holder.item.code >> 12) == 0x08090u;
        if (c.groundItems) {
            EXPECT_GT(onGround, 10);
        } else {
            EXPECT_EQ(onGround, 0);
        }
    }
}

} // namespace
