// Compound and socket requests of a player whose items the server tracks, and the item record
// files, on a running test server.
#include "gamedata/character_files.h"
#include "protocol/item_delivery.h"
#include "server/rules/item_processing.h"
#include "server/core/player_table.h"
#include "server/rules/item_lists.h"
#include "server/rules/item_makers.h"
#include "server/rules/npc_talk.h"
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/item_serial.h"
#include "world_fixture.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using server_test::Client;
using server_test::ServerTest;
using namespace world_test;
using Message = std::vector<BYTE>;

// STONE is the third and last grade of its family, which gives it the highest fee and the lowest
// chance, and makes its product a finished stone instead of a further grade.
constexpr uint32_t STONE = 0x03130300, BOOSTER = 0x03070500, SOCKET_STONE = 0x080C4F00;
constexpr uint32_t ARMOUR = 0x02010100, PASS = 0x08100100;
// What a compound of STONE costs, whatever amount the request names.
constexpr int32_t STONE_FEE = 2000000;
// Gold enough for any number of compounds a test asks for.
constexpr int32_t RICH = 2000000000;

// Gives 0 for a message too short to hold the word, so a 0 can also mean that nothing was there to
// read.
int32_t RequestWordAt(const Message& m, int offset) {
    int32_t v = 0;
    if (m.size() >= static_cast<size_t>(offset + 4)) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

class ItemProcessingTest : public ServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        ServerSettings.itemTracking = 1;
        player = EnterAt(&cl, 21, 0, 0);
        ASSERT_NE(player, nullptr);
        player->nMoney = 10000;
        // With the table emptied, a test knows only the items it adds with Define.
        nItemDefs = 0;
    }
    // The checksum is always serial + 1, the same rule the request helpers use. The lookup goes by
    // code, serial and checksum together, so changing the rule in one place would make held items
    // look missing.
    void Hold(uint32_t code, int32_t serial) { TrackItem(player, code, serial, serial + 1); }
    bool Holds(uint32_t code, int32_t serial) {
        // The lookup answers TRACK_FULL when no tracked item matches.
        return FindTrackedItem(player, code, serial, serial + 1) != TRACK_FULL;
    }
    // Appends to the global table without a bounds check. The entry is cleared first, because
    // resetting nItemDefs leaves old entries in place.
    sDEF_ITEMINFO& Define(uint32_t code, int reqLevel = 0, int price = 0) {
        sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
        std::memset(&def, 0, sizeof def);
        def.item.code = code;
        def.item.reqLevel = reqLevel;
        def.item.price = price;
        return def;
    }
    // A compound request as the client's window sends it (serials 1..4, checksum serial + 1).
    static sCOMPOUND_MESSAGE Compound(int amount, uint32_t stone, uint32_t base, uint32_t booster = 0,
                                      uint32_t charm = 0) {
        sCOMPOUND_MESSAGE m = MakeMessage<sCOMPOUND_MESSAGE>(MSG_COMPOUND_REQUEST);
        m.amount = amount;
        SetItem(&m.stone, stone, 1);
        SetItem(&m.base, base, 2);
        if (booster) SetItem(&m.booster, booster, 3);
        if (charm) SetItem(&m.charm, charm, 4);
        return m;
    }
    static void SetItem(sITEM* item, uint32_t code, int32_t serial) {
        item->itemCode = code;
        item->info.serial = serial;
        item->info.checksum = serial + 1;
    }
    // The result of the last compound answer, read as the client's window reads it.
    int32_t LastCompoundResult() {
        // Takes everything queued for the client and reads the last message. This also empties the
        // queue, so the next request's answer is not mixed up with this one. No message, or one
        // that cannot be read, gives 0.
        const std::vector<Message> got = Drain(cl);
        sCOMPOUND_MESSAGE answer{};
        if (got.empty() || !ReadMessage(got.back().data(), static_cast<int>(got.back().size()), &answer))
            return 0;
        EXPECT_EQ(answer.head.code, MSG_COMPOUND_RESULT);
        return answer.amount;
    }
    int32_t LastResult(int at) {
        const std::vector<Message> got = Drain(cl);
        return got.empty() ? 0 : RequestWordAt(got.back(), at);
    }

    // A compound draws random numbers and adds to the spent money, both of which are global; these
    // scoped members tie such state to the life of one test.
    ScopedWorldData data;
    testing_support::ScopedBytes<sITEM_PROCESS_SETTINGS> settings_{ItemProcessSettings};
    testing_support::ScopedValue<int64_t> spent_{ProcessingMoneySpent};
    testing_support::ScopedRandState rand_{3};
    Client cl;
    rsPLAYINFO* player = nullptr;
};

TEST_F(ItemProcessingTest, TwoDifferentStonesTakeOnlyTheMoney) {
    // The fee follows the stone to upgrade, not the base: the base here is a second grade worth
    // 1500000, yet 2000000 is taken and 10000 remains.
    player->nMoney = STONE_FEE + 10000;
    Hold(STONE, 1);
    Hold(0x03130200, 2);
    const sCOMPOUND_MESSAGE m = Compound(300, STONE, 0x03130200);
    EXPECT_EQ(HandleCompoundRequest(player, &m), 1);
    const int32_t result = LastCompoundResult();
    EXPECT_EQ(result, COMPOUND_STONES_DIFFER);
    EXPECT_LT(result, 0) << "the window takes an answer of 0 or more for a done compound";
    EXPECT_EQ(player->nMoney, 10000);
    EXPECT_EQ(ProcessingMoneySpent, STONE_FEE);
    EXPECT_TRUE(Holds(STONE, 1));
    EXPECT_TRUE(Holds(0x03130200, 2));
}

TEST_F(ItemProcessingTest, RefusedRequestsConsumeNothing) {
    // Exactly the fee, with both stones held, so no case below can fail for lack of money or of a
    // STONE, and any charge would show.
    player->nMoney = STONE_FEE;
    Hold(STONE, 1);
    Hold(STONE, 2);
    struct Case {
        const char* what;
        sCOMPOUND_MESSAGE m;
        int32_t result;
    };
    // The wrong charm is not held either, so its code is judged before the tracked list is
    // searched. A right charm that is not held gets the same answer as a missing booster.
    const Case cases[] = {
        {"a missing booster", Compound(300, STONE, STONE, BOOSTER), COMPOUND_NO_BOOSTER},
        {"a wrong charm", Compound(300, STONE, STONE, 0, 0x08111800), COMPOUND_WRONG_CHARM},
        {"a missing charm", Compound(300, STONE, STONE, 0, COMPOUND_CHARM_CODE), COMPOUND_NO_BOOSTER},
        {"a rune the window does not take", Compound(300, 0x03131000, 0x03131000), COMPOUND_NO_STONE},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HandleCompoundRequest(player, &c.m), 1);
        EXPECT_EQ(LastCompoundResult(), c.result);
        EXPECT_EQ(player->nMoney, STONE_FEE);
        EXPECT_TRUE(Holds(STONE, 1));
        EXPECT_TRUE(Holds(STONE, 2));
    }
    {
        SCOPED_TRACE("too little money, however little the request names");
        // One short of the fee while the request names 0: the check has to compare the money with
        // the server's fee and not with the named amount.
        player->nMoney = STONE_FEE - 1;
        const sCOMPOUND_MESSAGE poor = Compound(0, STONE, STONE);
        EXPECT_EQ(HandleCompoundRequest(player, &poor), 1);
        const int32_t result = LastCompoundResult();
        EXPECT_EQ(result, COMPOUND_NO_MONEY);
        EXPECT_LT(result, 0) << "the window takes an answer of 0 or more for a done compound";
        EXPECT_EQ(player->nMoney, STONE_FEE - 1);
        EXPECT_TRUE(Holds(STONE, 1));
        EXPECT_TRUE(Holds(STONE, 2));
    }
    // A negative amount pays nobody: the fee is the rune's, and it is still too much.
    const sCOMPOUND_MESSAGE negative = Compound(-500, STONE, STONE);
    EXPECT_EQ(HandleCompoundRequest(player, &negative), 1);
    EXPECT_EQ(LastCompoundResult(), COMPOUND_NO_MONEY);
    EXPECT_EQ(player->nMoney, STONE_FEE - 1);
}

// The fee is the server's by the rune's grade: the amount the client names neither lowers nor
// raises it.
TEST_F(ItemProcessingTest, TheFeeIsTheRunesWhateverTheRequestNames) {
    // The third byte of the code counts through the grades, three to a family: remainder 1 after
    // division by 3 costs 1000000, remainder 2 costs 1500000 and remainder 0 costs 2000000. For
    // 0x03130B00 that is 11, remainder 2, so 1500000. The named amounts lie below, at and above
    // the fee.
    struct Case {
        uint32_t rune;
        int32_t named;
        int32_t fee;
    };
    const Case cases[] = {
        {0x03130100, 0, 1000000},       {0x03130400, 0, 1000000}, {0x03130700, 2000000, 1000000},
        {0x03130A00, -500, 1000000},    {0x03130D00, 1, 1000000}, {0x03130200, 0, 1500000},
        {0x03130500, 0, 1500000},       {0x03130800, 1, 1500000}, {0x03130B00, 3000000, 1500000},
        {0x03130E00, 0, 1500000},       {0x03130300, 0, 2000000}, {0x03130600, 1500000, 2000000},
        {0x03130900, 1000000, 2000000}, {0x03130C00, 0, 2000000}, {0x03130F00, 0, 2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rune);
        player->nMoney = 5000000;
        Hold(c.rune, 1);
        Hold(c.rune, 2);
        const sCOMPOUND_MESSAGE m = Compound(c.named, c.rune, c.rune);
        ASSERT_EQ(HandleCompoundRequest(player, &m), 1);
        const int32_t result = LastCompoundResult();
        // The roll is not steered here, so both outcomes are accepted; the fee is due in either.
        EXPECT_TRUE(result == COMPOUND_DONE || result == COMPOUND_ROLL_FAILED) << result;
        EXPECT_EQ(player->nMoney, 5000000 - c.fee);
        // A failed roll leaves the stone to upgrade tracked, so it is removed before the next
        // rune.
        RemoveTrackedItem(player, c.rune, 1, 2);
    }
}

TEST_F(ItemProcessingTest, AnItemNamedTwiceIsHeldOnlyOnce) {
    player->nMoney = RICH;
    Define(0x03131000);
    Hold(STONE, 1);
    Hold(BOOSTER, 3);
    Hold(BOOSTER, 1);
    struct Case {
        const char* what;
        sCOMPOUND_MESSAGE m;
        int32_t result;
    };
    // The booster as the stones is no rune the window takes: it has no fee and is refused first.
    Case cases[] = {
        {"one stone as both stones", Compound(0, STONE, STONE, BOOSTER), COMPOUND_NO_BASE},
        {"the booster as the base stone", Compound(0, BOOSTER, BOOSTER, BOOSTER), COMPOUND_NO_STONE},
    };
    // Both stone slots now name serial 1, the only STONE held. The first slot claims it, so the
    // search for the base must come up empty.
    SetItem(&cases[0].m.base, STONE, 1);
    // Serials 1 and 3 are both held, so this request is refused for the kind of item and not for a
    // missing one.
    SetItem(&cases[1].m.base, BOOSTER, 3);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HandleCompoundRequest(player, &c.m), 1);
        EXPECT_EQ(LastCompoundResult(), c.result);
        EXPECT_EQ(player->nMoney, RICH) << "nothing is paid";
        EXPECT_TRUE(Holds(STONE, 1));
        EXPECT_TRUE(Holds(BOOSTER, 1));
        EXPECT_TRUE(Holds(BOOSTER, 3));
    }
}

TEST_F(ItemProcessingTest, AFailedRollTakesTheBaseStoneAndASuccessMakesTheNextGrade) {
    Define(0x03131000);
    int failed = 0, made = 0;
    // Runs until both outcomes have been seen, with 60 tries as the limit. Without a booster this
    // stone succeeds on only 4 rolls in 100, so the success is the one that takes long.
    for (int i = 0; i < 60 && (failed == 0 || made == 0); ++i) {
        player->nMoney = RICH;
        // Both stones are tracked again for every try, since each outcome uses up at least the
        // base.
        Hold(STONE, 1);
        Hold(STONE, 2);
        const sCOMPOUND_MESSAGE m = Compound(0, STONE, STONE);
        ASSERT_EQ(HandleCompoundRequest(player, &m), 1);
        // All messages are kept, not just the last, because a success sends two: the delivery of
        // the new item, then the compound's answer.
        const std::vector<Message> got = Drain(cl);
        ASSERT_FALSE(got.empty());
        const int32_t result = RequestWordAt(got.back(), offsetof(sCOMPOUND_MESSAGE, amount));
        EXPECT_FALSE(Holds(STONE, 2)) << "the base stone is taken either way";
        if (result == COMPOUND_ROLL_FAILED) {
            ++failed;
            EXPECT_TRUE(Holds(STONE, 1)) << "the stone to upgrade stays on a failed roll";
        } else {
            ASSERT_EQ(result, COMPOUND_DONE);
            ++made;
            EXPECT_FALSE(Holds(STONE, 1));
            ASSERT_GE(got.size(), 2u);
            // The item block starts 8 bytes into the delivery and its code lies 24 bytes into the
            // block.
            EXPECT_EQ(static_cast<uint32_t>(RequestWordAt(got[got.size() - 2], 8 + 24)), 0x03131000u)
                << "the last grade goes on to the family's finished stone";
        }
        RemoveTrackedItem(player, STONE, 1, 2);
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(made, 0);
}

// The chance is the grade's plus the booster's: a roll of 1..100 equal to it still makes the next
// grade, one above it fails.
TEST_F(ItemProcessingTest, TheGradeAndTheBoosterSetTheChanceTheRollMustNotExceed) {
    // The grades give 30, 12 and 4. The boosters add 7 (0x03070100), 2 (0x03070200), 5
    // (0x03070400) and 10 (0x03070500), so a third grade with 0x03070500 has 4 + 10 = 14 and a
    // first grade 30 + 10 = 40.
    struct Case {
        uint32_t stone, booster;
        int chance;
    } cases[] = {
        {0x03130100, 0, 30},          {0x03130400, 0, 30},          {0x03130D00, 0, 30},
        {0x03130200, 0, 12},          {0x03130B00, 0, 12},          {0x03130E00, 0, 12},
        {0x03130300, 0, 4},           {0x03130900, 0, 4},           {0x03130F00, 0, 4},
        {0x03130300, 0x03070100, 11}, {0x03130300, 0x03070200, 6},  {0x03130300, 0x03070400, 9},
        {0x03130300, 0x03070500, 14}, {0x03130100, 0x03070500, 40},
    };
    // A seed whose first roll, as the compound makes it (rand() % 100 + 1), is `roll`.
    auto seedRolling = [](int roll) {
        testing_support::ScopedRandState keep;
        for (unsigned seed = 1; seed < 100000; ++seed) {
            win_srand(seed);
            if (win_rand() % 100 + 1 == roll) return seed;
        }
        return 0u;
    };
    for (const Case& c : cases) {
        // Only the two rolls at the edge are tried: for a chance of 14, a 14 must succeed and a 15
        // must fail.
        for (const int roll : {c.chance, c.chance + 1}) {
            SCOPED_TRACE(testing::Message() << std::hex << "stone 0x" << c.stone << " booster 0x" << c.booster
                                            << std::dec << " roll " << roll);
            player->nMoney = RICH;
            Hold(c.stone, 1);
            Hold(c.stone, 2);
            if (c.booster) Hold(c.booster, 3);
            const sCOMPOUND_MESSAGE m = Compound(0, c.stone, c.stone, c.booster);
            const unsigned seed = seedRolling(roll);
            ASSERT_NE(seed, 0u);
            // Seeded right before the request, because the compound's roll has to be the first
            // number drawn. Any draw in between, in the test or in the handler, would shift the
            // roll.
            win_srand(seed);
            ASSERT_EQ(HandleCompoundRequest(player, &m), 1);
            EXPECT_EQ(LastCompoundResult(), roll <= c.chance ? COMPOUND_DONE : COMPOUND_ROLL_FAILED);
            EXPECT_EQ(Holds(c.stone, 1), roll > c.chance)
                << "the stone to upgrade stays only on a failed roll";
            RemoveTrackedItem(player, c.stone, 1, 2);
        }
    }
}

TEST_F(ItemProcessingTest, TheLastGradeOfEachFamilyGoesOnToItsFinishedStone) {
    struct Case {
        uint32_t stone, product;
    };
    // The products follow the order of the families: 0x03130900 ends the third family and gives
    // the third finished stone, 0x03131200.
    const Case cases[] = {{0x03130300, 0x03131000},
                          {0x03130600, 0x03131100},
                          {0x03130900, 0x03131200},
                          {0x03130C00, 0x03131300},
                          {0x03130F00, 0x03131400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stone);
        // Leaves only this case's product defined, so a product of an earlier case cannot stand in
        // for it.
        nItemDefs = 0;
        Define(c.product);
        bool made = false;
        // The booster raises the chance from 4 to 14 in 100, so 200 tries practically always
        // contain a success.
        for (int i = 0; i < 200 && !made; ++i) {
            player->nMoney = RICH;
            Hold(c.stone, 1);
            Hold(c.stone, 2);
            Hold(BOOSTER, 3);
            const sCOMPOUND_MESSAGE m = Compound(0, c.stone, c.stone, BOOSTER);
            ASSERT_EQ(HandleCompoundRequest(player, &m), 1);
            const std::vector<Message> got = Drain(cl);
            ASSERT_FALSE(got.empty());
            if (RequestWordAt(got.back(), offsetof(sCOMPOUND_MESSAGE, amount)) != COMPOUND_DONE) continue;
            made = true;
            ASSERT_GE(got.size(), 2u);
            EXPECT_EQ(static_cast<uint32_t>(RequestWordAt(got[got.size() - 2], 8 + 24)), c.product);
            // The product has its own identity, or the client's check refuses it.
            sITEM_DELIVERY delivery{};
            // The whole delivery is decoded this time, because the checksum is verified over the
            // item block and not over single words.
            ASSERT_TRUE(ReadMessage(got[got.size() - 2].data(), static_cast<int>(got[got.size() - 2].size()),
                                    &delivery));
            EXPECT_NE(delivery.info.serial, 0);
            EXPECT_TRUE(VerifyItemChecksum(&delivery.info));
        }
        EXPECT_TRUE(made);
        RemoveTrackedItem(player, c.stone, 1, 2);
    }
}

class SocketTest : public ItemProcessingTest {
  protected:
    // The player talks to a socket smith beside him: only the window an NPC opened takes requests.
    void SetUp() override {
        ItemProcessingTest::SetUp();
        smith = FindFreeServerUnit();
        ASSERT_NE(smith, nullptr);
        smith->Init();
        smith->inUse = 1;
        smith->serverId = NewObjectSerial();
        smith->serverArea = &AreaTable[player->nField];
        smith->pX = player->x + 40 * 256;
        smith->pY = player->y;
        smith->pZ = player->z;
        smith->smCharInfo.kind = UNIT_KIND_NPC;
        // Clears all services first, so the socket window is the only thing this smith offers.
        std::memset(&smith->monsterInfo.services, 0, sizeof smith->monsterInfo.services);
        smith->monsterInfo.services.socketKind = SOCKET_WINDOW_KIND;
        ASSERT_EQ(TalkToNpc(player, smith), 1);
        // Throws away what the talk itself sent. Otherwise a request that got no answer would seem
        // to be answered by one of those messages.
        Drain(cl);
    }
    // Also runs when SetUp stopped early, hence the null check. The unit is released and the talks
    // are forgotten before the base class shuts down, so no talk with this smith carries over into
    // another test.
    void TearDown() override {
        if (smith) smith->inUse = 0;
        ForgetNpcTalks();
        ItemProcessingTest::TearDown();
    }
    smUNIT* smith = nullptr;

    static void Name(sITEM& slot, uint32_t code, int32_t serial) {
        slot.itemCode = code;
        slot.info.serial = serial;
        slot.info.checksum = serial + 1;
    }
    // A socket window's request (the worked item 10 as the server signed it, stones 11, 12 and 14
    // in the first, third and fifth slot, the pass 13) with the level and price the item's block
    // claims.
    static std::unique_ptr<sSOCKET_MESSAGE> Socket(uint32_t item, int clientLevel, int clientPrice,
                                                   bool withPass) {
        // The worked item differs from the stones and the pass: its checksum is computed from the
        // filled block instead of being serial + 1. The claimed level and price therefore have to
        // be set before it is signed.
        sITEM main{}, tool{};
        sITEM stones[SOCKET_STONES] = {};
        main.itemCode = main.info.code = item;
        main.info.reqLevel = clientLevel;
        main.info.price = clientPrice;
        main.info.serial = 10;
        main.info.checksum = GetItemChecksum(&main.info, 10);
        Name(stones[0], SOCKET_STONE, 11);
        Name(stones[2], SOCKET_STONE, 12);
        Name(stones[4], SOCKET_STONE, 14);
        if (withPass) Name(tool, PASS, 13);
        return std::make_unique<sSOCKET_MESSAGE>(MakeSocketRequest(main, stones, tool, SOCKET_WINDOW_KIND));
    }
    // The answer reuses the request's layout and carries the result in the mode field.
    static constexpr int RESULT_AT = offsetof(sSOCKET_MESSAGE, mode);
    // Builds the item through Socket so that the tracked checksum comes from the same block. A
    // test must pass the same level and price here as in its request, or the item counts as not
    // held.
    void HoldWorked(uint32_t item, int clientLevel = 0, int clientPrice = 0) {
        const sITEMINFO info = Socket(item, clientLevel, clientPrice, false)->main.info;
        TrackItem(player, info.code, info.serial, info.checksum);
    }
};

TEST_F(SocketTest, TheDefinitionDecidesAndEverythingIsCheckedFirst) {
    Define(ARMOUR, 80, 1000);
    Define(0x02020200, 60, 1000);
    // Held with the very block that claims level 80, so the refusal below comes from the
    // definition's level 60 and not from an unknown checksum.
    HoldWorked(0x02020200, 80);
    Hold(SOCKET_STONE, 11);
    Hold(SOCKET_STONE, 14);
    struct Case {
        const char* what;
        uint32_t item;
        int clientLevel, clientPrice;
        bool pass, holdsStone12;
        int32_t result; // 0: done, no answer
    };
    // Item 0x02020300 is neither held nor defined and gets the same answer as one of too low a
    // level. The other two cases use a valid item, so only the named part is missing.
    const Case cases[] = {
        {"a client copy claiming level 80", 0x02020200, 80, 0, false, true, SOCKET_LOW_LEVEL},
        {"an item not held", 0x02020300, 90, 0, false, true, SOCKET_LOW_LEVEL},
        {"a missing stone", ARMOUR, 0, 0, false, false, SOCKET_NO_STONE},
        {"a missing pass", ARMOUR, 0, 0, true, true, SOCKET_NO_PASS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HoldWorked(ARMOUR);
        // Sets stone 12 anew for each case, because the previous one may have left it held or
        // removed.
        if (c.holdsStone12)
            Hold(SOCKET_STONE, 12);
        else
            RemoveTrackedItem(player, SOCKET_STONE, 12, 13);
        const auto m = Socket(c.item, c.clientLevel, c.clientPrice, c.pass);
        EXPECT_EQ(HandleSocketRequest(player, m.get()), 1);
        EXPECT_EQ(LastResult(RESULT_AT), c.result);
        EXPECT_EQ(player->nMoney, 10000) << "nothing is taken";
        EXPECT_TRUE(Holds(SOCKET_STONE, 11));
    }
    // One held stone named in two slots, or as the pass, is there only once.
    Hold(SOCKET_STONE, 12);
    const auto twice = Socket(ARMOUR, 0, 0, false);
    // Stone 12 is still held but no longer named. The first slot claims stone 11, so the third
    // finds none left.
    Name(twice->stones[2], SOCKET_STONE, 11);
    EXPECT_EQ(HandleSocketRequest(player, twice.get()), 1);
    EXPECT_EQ(LastResult(RESULT_AT), SOCKET_NO_STONE);
    const auto asPass = Socket(ARMOUR, 0, 0, false);
    // The third slot has already claimed stone 12 when the pass is looked up, so the stones are
    // served before the pass.
    Name(asPass->tool, SOCKET_STONE, 12);
    EXPECT_EQ(HandleSocketRequest(player, asPass.get()), 1);
    EXPECT_EQ(LastResult(RESULT_AT), SOCKET_NO_PASS);
    EXPECT_EQ(player->nMoney, 10000);
    EXPECT_TRUE(Holds(SOCKET_STONE, 11));
    EXPECT_TRUE(Holds(SOCKET_STONE, 12));

    // Exactly level 80, priced by the definition although the client says 0.
    Hold(SOCKET_STONE, 12);
    {
        // The fee is twice the defined price, 2 * 1000 = 2000. Going by the client's price of 0,
        // this request would be free. The player's 10000 are back once the block ends.
        testing_support::ScopedValue<int32_t> poor{player->nMoney, 1999};
        const auto m = Socket(ARMOUR, 0, 0, false);
        EXPECT_EQ(HandleSocketRequest(player, m.get()), 1);
        EXPECT_EQ(LastResult(RESULT_AT), SOCKET_NO_MONEY) << "one short of twice the price";
        EXPECT_EQ(player->nMoney, 1999);
        EXPECT_TRUE(Holds(SOCKET_STONE, 11));
        EXPECT_TRUE(Holds(SOCKET_STONE, 12));
    }
    const auto m = Socket(ARMOUR, 0, 0, false);
    EXPECT_EQ(HandleSocketRequest(player, m.get()), 1);
    // 10000 less the fee of 2000.
    EXPECT_EQ(player->nMoney, 8000);
    EXPECT_FALSE(Holds(SOCKET_STONE, 11));
    EXPECT_FALSE(Holds(SOCKET_STONE, 12));
    // A done request is answered with the finished item (mend: the window waits for it and would
    // otherwise keep its items for good).
    EXPECT_EQ(LastResult(RESULT_AT), SOCKET_DONE);
}

TEST_F(ItemProcessingTest, ItemRecordFilesAreWrittenForKeptItemsAndReadBySafeNames) {
    std::vector<uint8_t> delivery(ITEM_DELIVERY_SIZE, 0);
    sITEMINFO item = {};
    item.serial = 55;
    item.checksum = 66;
    struct Case {
        uint32_t code;
        int written;
    };
    // Two conditions show here: index 0x04FF, 1279, is below the limit of 1280, and 0x02360500
    // reaches the limit but belongs to another category. Only 0x02350500 meets both.
    const Case cases[] = {{0x023504FF, 0}, {0x02350500, 1}, {0x02360500, 0}};
    for (const Case& c : cases) {
        item.code = c.code;
        // The writer expects the item block 8 bytes into the delivery, behind the message head.
        std::memcpy(delivery.data() + 8, &item, sizeof item);
        EXPECT_EQ(WriteReceivedItemRecordFile(delivery.data(), ITEM_DELIVERY_SIZE), c.written)
            << std::hex << c.code;
    }
    sITEMINFO read = {};
    // The name is the serial, an @ and the checksum. All three cases share 55 and 66, so finding
    // 0x02350500 also shows that the refused item after it did not overwrite the file.
    EXPECT_EQ(ReadItemRecordFile(&read, "55@66"), 1);
    EXPECT_EQ(read.code, 0x02350500u);
    // A name may not lead to another folder. The one with the backslash is refused although it
    // points at the record just written.
    for (const char* bad : {"../55@66", "LogItemData\\55@66", "", "a/b", ".."})
        EXPECT_EQ(ReadItemRecordFile(&read, bad), 0) << bad;
    // The reader adds the folder and the .itm ending itself, so the name passed is only "short".
    // Three bytes cannot fill a record, and a partly read item must not count as a success.
    game.dir().write("LogItemData/short.itm", "abc");
    EXPECT_EQ(ReadItemRecordFile(&read, "short"), 0) << "a file shorter than a record";
}

} // namespace
