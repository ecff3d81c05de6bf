// The drops of a killed monster and the random drop, over small definition and drop tables with the
// game's random sequence seeded.
#include "server/core/player_info.h"
#include "protocol/world_messages.h"
#include "server/players/ground_items.h"
#include "server/rules/item_grants.h"
#include "server/rules/monster_drops.h"
#include "server/rules/reward_rolls.h"
#include "server/server_fixture.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world_fixture.h"
#include "../../tools/area_files_text.h"
#include "net/message_codes.h"
#include "messages/record_messages.h"
#include "world/experience.h"
#include "net/server_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

namespace {

using namespace world_test;

// The only entry in the table the fixture first gives its monster. A kill that yields this code
// therefore passed every event rule and reached the monster's own table.
constexpr uint32_t kOwnItem = 0x01010100;
constexpr uint32_t kRuleAItem = 0x08011000; // drop event 3
constexpr uint32_t kRuleBItem = 0x08013300; // drop event 6

// Appends a cleared row and hands it back for further changes. Rows keep the order of the calls,
// and tests rely on that when they index ItemDefs directly. A non-zero key makes a keyed row,
// which some event rules and the random drop treat differently from an unkeyed one.
sDEF_ITEMINFO& Define(uint32_t code, int32_t key = 0) {
    sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
    // Setting nItemDefs back to 0 leaves the old rows in memory, so a reused row would otherwise
    // keep its former limit and count.
    std::memset(&def, 0, sizeof def);
    def.item.code = code;
    def.item.unique = key;
    std::snprintf(def.item.name, sizeof def.item.name, "Item %08X", code);
    return def;
}

// Writes the entries and keeps dropCount and dropTotalWeight in step with them, since the roll
// reads both. Weights are relative: entries of 20, 40 and 40 total 100, so the first comes up in a
// fifth of the draws. The entries must fit in info.drops.
void FillDropTable(sMONSTER_INFO& info, std::initializer_list<sDROP_ENTRY> entries) {
    // Tests swap tables on the same monster, so both totals restart here; otherwise new entries
    // would land behind the old ones.
    info.dropCount = 0;
    info.dropTotalWeight = 0;
    for (const sDROP_ENTRY& e : entries) {
        info.drops[info.dropCount++] = e;
        info.dropTotalWeight += e.weight;
    }
}

class MonsterDropTest : public ::testing::Test {
  protected:
    // Sets up the plainest kill: killer and monster both at level 30, field 0, no special monster
    // code and no event placement. The members below are built before this body runs, so killer
    // and monster already exist here.
    MonsterDropTest() {
        // Counting from 0 fixes the row numbers: kOwnItem is row 0, kRuleAItem row 1 and
        // kRuleBItem row 2.
        nItemDefs = 0;
        for (uint32_t code : {kOwnItem, kRuleAItem, kRuleBItem})
            Define(code);
        killer->nField = 0;
        killer->CharInfo.level = 30;
        monster->smCharInfo.level = 30;
        monster->smCharInfo.monsterCode = 0;
        monster->placementKind = 0;
        // One entry of weight 1 is the whole table, so each draw from it takes that item.
        SetTable({{static_cast<int32_t>(kOwnItem), 1, 0, 0}});
    }

    void SetTable(std::initializer_list<sDROP_ENTRY> entries) {
        FillDropTable(monster->monsterInfo, entries);
    }

    // The code of the kill's drop, 0 for none.
    uint32_t Kill() { return RollMonsterDrop(killer.get(), monster.get(), &holder) ? holder.item.code : 0; }

    ScopedWorldData data;
    // The seed makes the sequence of rolls the same on every run, so the tests that count drops
    // over thousands of kills do not pass one time and fail the next.
    testing_support::ScopedRandState rand_{12345};
    testing_support::ScopedBytes<sDROP_SETTINGS> settings_{DropSettings};
    testing_support::ScopedBytes<sDROP_COUNTS> counts_{DropCounts};
    std::unique_ptr<rsPLAYINFO> killer = std::make_unique<rsPLAYINFO>();
    std::unique_ptr<smUNIT> monster = std::make_unique<smUNIT>();
    // Reused by every kill of a test. Kill() reads its code only after a successful roll, so an
    // item left from an earlier kill is not mistaken for a new drop.
    ItemHolder holder{};
};

// Both rules are on at once, so the cases show the level limits as well as the order: where both
// would pass, as at level 30 against 22, the item of event 3 wins over that of event 6. The level
// gap counts in either direction.
TEST_F(MonsterDropTest, TheLevelRulesOfTheEventDrops) {
    DropSettings.events[3] = DROP_ROLL; // rule A, always
    DropSettings.events[6] = DROP_ROLL; // rule B, always
    const struct {
        int player, monster;
        uint32_t drop;
    } cases[] = {
        {40, 56, kOwnItem},   // 16 apart: neither rule
        {30, 15, kRuleBItem}, // 15 apart below level 20: B only
        {30, 22, kRuleAItem}, // 8 apart: A
        {12, 20, kRuleAItem}, // 8 apart at level 20
        {30, 45, kRuleAItem}, // 15 apart at level 45
    };
    for (const auto& c : cases) {
        killer->CharInfo.level = c.player;
        monster->smCharInfo.level = c.monster;
        EXPECT_EQ(Kill(), c.drop) << c.player << " against " << c.monster;
    }
    // At an even level both rules would pass. With event 3 at 0 the kill goes on to event 6 and
    // does not fall back to the monster's own table.
    DropSettings.events[3] = 0;
    killer->CharInfo.level = 30;
    monster->smCharInfo.level = 30;
    EXPECT_EQ(Kill(), kRuleBItem) << "a rule switched off is passed over";
    // Row 1 is kRuleAItem. Changing its code leaves event 3 switched on with no definition to
    // build its item from.
    ItemDefs[1].item.code = 0x7F7F7F7F;
    DropSettings.events[3] = DROP_ROLL;
    EXPECT_EQ(Kill(), kRuleBItem) << "a rule without a definition makes nothing and the next is tried";
}

// Each event rule alone, always rolled: its items at an even kill (both level 30), and at a level 30
// kill of a level 15 monster (15 apart below level 20) only when its level rule lets it through.
// Rules marked code only find their items on rows with a second key.
TEST_F(MonsterDropTest, EachEventRuleGivesItsItemsUnderItsLevelRule) {
    // A drop passes when it is one of the codes. codeOnly defines the rows with a non-zero key,
    // and farPasses tells whether the rule still gives its items 15 levels apart.
    const struct {
        int rule;
        std::initializer_list<uint32_t> codes;
        bool codeOnly, farPasses;
    } cases[] = {
        {2, {0x08080100, 0x08080200}, false, false},
        {3, {0x08011000}, false, false},
        {4, {0x08010F00}, false, false},
        {5, {0x08012A00}, false, false},
        {6, {0x08013300}, false, true},
        {7,
         {0x08012B00, 0x08012C00, 0x08012D00, 0x08012E00, 0x08012F00, 0x08013000, 0x08013100},
         false,
         false},
        {8, {0x03090900, 0x03090A00, 0x03090B00, 0x0A020A00}, true, true},
        {9, {0x08013400}, false, true},
        {10, {0x03090C00, 0x03090D00, 0x03090E00, 0x0A020B00}, true, true},
        {11, {0x08013500, 0x08013600}, true, true},
        {12, {0x08013700}, false, true},
        {13, {0x08014C00, 0x08014D00, 0x08014E00, 0x08014F00}, false, false},
        {14, {0x08080300, 0x08080400}, false, false},
        {16, {0x08040300, 0x08040400}, false, false},
        {17, {0x08013200}, false, false},
        {18, {0x08015000}, false, true},
        {19, {0x08300100}, false, true},
        {20, {0x08040500}, false, false},
        {21, {0x08010900}, false, false}, // a level 30 monster
        {22, {0x08015200}, false, true},
    };
    for (const auto& c : cases) {
        // The definitions are rebuilt for each rule, leaving kOwnItem and that rule's items alone,
        // so an item of an earlier case cannot come up.
        nItemDefs = 0;
        Define(kOwnItem);
        for (uint32_t code : c.codes)
            Define(code, c.codeOnly ? 7 : 0);
        // Clears the event of the case before, so that a single rule is on for each case.
        DropSettings = {};
        DropSettings.events[c.rule] = INT32_MAX;
        for (int monsterLevel : {30, 15}) {
            killer->CharInfo.level = 30;
            monster->smCharInfo.level = monsterLevel;
            const bool passes = monsterLevel == 30 || c.farPasses;
            // A rule may choose among several codes, so it is rolled repeatedly and each result
            // must be on the list. It is not required that every listed code turns up.
            for (int i = 0; i < 40; ++i) {
                const uint32_t drop = Kill();
                const bool listed = std::find(c.codes.begin(), c.codes.end(), drop) != c.codes.end();
                EXPECT_EQ(listed, passes) << "rule " << c.rule << " at monster level " << monsterLevel
                                          << " dropped " << std::hex << drop;
                // A rule held back by its level limit must let the kill fall through to the
                // monster's own table, not end it empty.
                if (!passes) EXPECT_EQ(drop, kOwnItem) << "rule " << c.rule;
            }
        }
    }
}

// A monster of code 8210 leaves no kind 0x0306 item in a forest field; elsewhere, or another item
// kind, or another monster, drops as usual.
TEST_F(MonsterDropTest, TheForestBarsOneMonstersKindOfItem) {
    testing_support::ScopedBytes<decltype(FieldTable)> fields{FieldTable};
    constexpr uint32_t kBarred = 0x03060100;
    Define(kBarred);
    FieldTable[4].FieldType = FIELD_TYPE_FOREST;
    FieldTable[5].FieldType = 0;
    // Each row after the first changes one thing from it: the field, then the item, then the
    // monster code. Only the unchanged combination loses its drop.
    const struct {
        int32_t monsterCode;
        uint32_t item;
        int field;
        uint32_t drop;
    } cases[] = {
        {8210, kBarred, 4, 0},
        {8210, kBarred, 5, kBarred},
        {8210, kOwnItem, 4, kOwnItem},
        {8211, kBarred, 4, kBarred},
    };
    for (const auto& c : cases) {
        monster->smCharInfo.monsterCode = c.monsterCode;
        killer->nField = c.field;
        // The table holds nothing else, so a result of 0 means the item was barred and not that
        // the draw missed it.
        SetTable({{static_cast<int32_t>(c.item), 1, 0, 0}});
        EXPECT_EQ(Kill(), c.drop) << c.monsterCode << " " << std::hex << c.item << " field " << c.field;
    }
}

// The fixed rule of field 39 drops its item in about 150 of 10,000 kills there and never elsewhere.
TEST_F(MonsterDropTest, FieldThirtyNineDropsItsOwnItemNowAndThen) {
    // Not in the monster's own table, so only the rule of the field can produce it.
    constexpr uint32_t kTowerItem = 0x08040200;
    Define(kTowerItem);
    for (int field : {39, 38}) {
        killer->nField = field;
        int drops = 0;
        for (int i = 0; i < 10000; ++i)
            drops += Kill() == kTowerItem;
        if (field == 39) {
            // With 150 expected in 10,000 kills the standard deviation is about 12, so the limits
            // of 100 and 200 lie some four deviations out on each side.
            EXPECT_GT(drops, 100);
            EXPECT_LT(drops, 200);
        } else {
            EXPECT_EQ(drops, 0);
        }
    }
}

TEST_F(MonsterDropTest, TheLevelScaledEventChancesTakeAnySetting) {
    // Rule 16 scales its chance by the killer's level, rule 20 by the level span: the largest
    // setting the configuration can hold still means every kill.
    for (uint32_t code : {0x08040300u, 0x08040400u, 0x08040500u})
        Define(code);
    // A rule with one item repeats its code in second, so that one check serves both rules. The
    // rule 20 cases have level spans of 5 and 10.
    const struct {
        int rule, player, monster;
        uint32_t first, second;
    } cases[] = {
        {16, 30, 30, 0x08040300, 0x08040400},
        {16, 70, 70, 0x08040300, 0x08040400},
        {20, 30, 25, 0x08040500, 0x08040500},
        {20, 30, 20, 0x08040500, 0x08040500},
    };
    for (const auto& c : cases) {
        DropSettings = {};
        // INT32_MAX times a level does not fit in 32 bits. A product that wrapped to a negative
        // chance would let kOwnItem through and fail the check below.
        DropSettings.events[c.rule] = INT32_MAX;
        killer->CharInfo.level = c.player;
        monster->smCharInfo.level = c.monster;
        for (int i = 0; i < 20; ++i) {
            const uint32_t drop = Kill();
            EXPECT_TRUE(drop == c.first || drop == c.second) << "rule " << c.rule << " dropped " << drop;
        }
    }
}

TEST_F(MonsterDropTest, HalfTheKillsDropFromATableOfNothingAndAnItem) {
    // The entry with code 0 is a real part of the draw: it takes 50 of the total weight of 100,
    // and a kill that lands on it leaves nothing.
    SetTable({{0, 50, 0, 0}, {static_cast<int32_t>(kOwnItem), 50, 0, 0}});
    constexpr int kKills = 4000;
    int dropped = 0;
    for (int i = 0; i < kKills; ++i)
        dropped += Kill() == kOwnItem;
    // About 2,000 of the 4,000 kills should drop the item; the limits are 1,800 and 2,200, roughly
    // six standard deviations away.
    EXPECT_GT(dropped, kKills * 45 / 100);
    EXPECT_LT(dropped, kKills * 55 / 100);
}

TEST_F(MonsterDropTest, AFirstEntryOfNothingEmptiesOneKillInAHundredUnlessSwitchedOff) {
    // Nothing weighs 0, so the draw always takes the item: what does not drop ended before it.
    SetTable({{0, 0, 0, 0}, {static_cast<int32_t>(kOwnItem), 50, 0, 0}});
    constexpr int kKills = 10000;
    for (int off : {0, 1}) {
        // Setting 1 removes the early end of the kill. As the entry of nothing weighs 0 and cannot
        // be drawn, not one empty kill may remain.
        DropSettings.emptyDropsOff = off;
        int empty = 0;
        for (int i = 0; i < kKills; ++i)
            empty += Kill() == 0;
        if (off) {
            EXPECT_EQ(empty, 0);
        } else {
            // One in a hundred is about 100 empty kills of 10,000, and the test accepts more than
            // 50 and fewer than 200.
            EXPECT_GT(empty, kKills / 200);
            EXPECT_LT(empty, kKills * 2 / 100);
        }
    }
}

TEST_F(MonsterDropTest, AMonsterWithoutPositiveWeightDropsNothing) {
    // This event would give its item at an even level if it were reached. Getting 0 shows that a
    // table without positive weight ends the kill before the event rules.
    DropSettings.events[3] = DROP_ROLL;
    const struct {
        const char* what;
        int count, total;
    } cases[] = {{"no entries", 0, 50}, {"no weight", 1, 0}, {"negative weight", 1, -5}};
    for (const auto& c : cases) {
        // Set by hand and not through SetTable, because these counts and totals deliberately
        // disagree with the entry still stored in the table.
        monster->monsterInfo.dropCount = c.count;
        monster->monsterInfo.dropTotalWeight = c.total;
        EXPECT_EQ(Kill(), 0u) << c.what;
    }
}

TEST_F(MonsterDropTest, ADropLimitedItemStopsAtItsLimit) {
    // Row 0 is kOwnItem, the only thing this monster can drop. Two kills use up the limit, and the
    // third must give nothing, raising neither the row's count nor the overall one.
    ItemDefs[0].occurrenceLimit = 2;
    EXPECT_EQ(Kill(), kOwnItem);
    EXPECT_EQ(Kill(), kOwnItem);
    EXPECT_EQ(Kill(), 0u);
    EXPECT_EQ(ItemDefs[0].occurrenceCount, 2);
    EXPECT_EQ(DropCounts.items, 2);
}

TEST_F(MonsterDropTest, GoldIsNamedWithItsAmountAndStamped) {
    // Gold carries its range in the last two values of its entry, here 5 to 20, and both ends are
    // allowed.
    SetTable({{static_cast<int32_t>(ITEM_CODE_GOLD), 10, 5, 20}});
    int64_t total = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Kill(), ITEM_CODE_GOLD);
        // For gold, reserved204 holds the amount. The name has to agree with it, so an amount of
        // 12 reads "12 Gold".
        const int amount = holder.item.reserved204;
        EXPECT_GE(amount, 5);
        EXPECT_LE(amount, 20);
        char name[32];
        std::snprintf(name, sizeof name, "%d Gold", amount);
        EXPECT_STREQ(holder.item.name, name);
        EXPECT_TRUE(VerifyItemChecksum(&holder.item));
        total += amount;
    }
    // DropCounts.gold adds up the amounts and not the number of gold drops, unlike
    // DropCounts.items, which rises by one for each item.
    EXPECT_EQ(DropCounts.gold, total);
}

// The client keeps only an item whose identity verifies: a dropped item, from the monster's own
// table, an event rule or the random drop, is stamped as an item the server gives.
TEST_F(MonsterDropTest, EveryDroppedItemCarriesAStampThatVerifies) {
    // The order of the cases matters. The event rule case leaves event 3 switched on, which would
    // take the kill away from the monster's own table if that case came later.
    const struct {
        const char* what;
        std::function<int()> drop;
    } cases[] = {
        {"own table", [&] { return Kill() == kOwnItem; }},
        {"event rule",
         [&] {
             DropSettings.events[3] = DROP_ROLL;
             killer->CharInfo.level = 30;
             monster->smCharInfo.level = 22;
             return Kill() == kRuleAItem;
         }},
        {"random drop",
         [&] {
             // The clock decides whether a random drop is gold; this tick selects a definition,
             // the case whose stamp is to be checked.
             testing_support::ScopedManualClock clock(0x1010);
             return RollRandomDrop(&holder) && holder.item.code != ITEM_CODE_GOLD;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.drop());
        // Serial and checksum must both be set, so an item left with zeros cannot pass on the
        // verification alone.
        EXPECT_NE(holder.item.serial, 0);
        EXPECT_NE(holder.item.checksum, 0);
        EXPECT_TRUE(VerifyItemChecksum(&holder.item));
    }
}

TEST_F(MonsterDropTest, TheEventItemChanceTakesTheKillsEventItem) {
    Define(0x08060100);
    DropSettings.eventItemChance = DROP_ROLL;
    int events = 0;
    for (int i = 0; i < 200; ++i)
        events += Kill() == 0x08060100;
    // The event item comes only on some kills, so the test asks for at least one in 200 and not
    // for a share.
    EXPECT_GT(events, 0) << "the first event item, when its roll comes";
    // The chance stays switched on, so the placement kind alone must keep the event item away, and
    // every kill falls through to the monster's own table.
    monster->placementKind = EVENT_PLACEMENT_KIND;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(Kill(), kOwnItem) << "a monster an event placed earns none";
}

TEST_F(MonsterDropTest, ARandomDropIsGoldOrADefinitionByTheClock) {
    Define(0x02020200, 7); // a keyed row gives nothing
    // Ticks 0x1000 and 0x100F give gold, while 0x1010 and 0x1020 give a definition, so the switch
    // is checked on both sides of 0x1010.
    const struct {
        ULONGLONG tick;
        bool gold;
    } cases[] = {{0x1000, true}, {0x1010, false}, {0x1020, false}, {0x100F, true}};
    for (const auto& c : cases) {
        testing_support::ScopedManualClock clock(c.tick);
        for (int i = 0; i < 30; ++i) {
            const int made = RollRandomDrop(&holder);
            if (c.gold) {
                // On a gold tick the roll may not fail; on the other ticks it may come out empty.
                ASSERT_EQ(made, 1);
                EXPECT_EQ(holder.item.code, ITEM_CODE_GOLD);
                EXPECT_GE(holder.item.reserved204, 1);
                EXPECT_LE(holder.item.reserved204, 100);
            } else if (made) {
                EXPECT_NE(holder.item.code, 0x02020200u);
                EXPECT_NE(holder.item.code, 0u);
            } else {
                // The holder may still have the item of an earlier roll, so a code of 0 shows that
                // a failed roll clears it.
                EXPECT_EQ(holder.item.code, 0u);
            }
        }
    }
}

// The sample folder's monsters killed for a player: each drops from its own table (nothing, gold in
// its range, or one of its sample items), and what drops lies on the field for the player to see.
class SampleDropTest : public server_test::ServerTest {
  protected:
    ScopedWorldData data;
    testing_support::ScopedBytes<sDROP_COUNTS> counts_{DropCounts};
};

TEST_F(SampleDropTest, EverySampleMonsterDropsFromItsTable) {
    namespace fs = std::filesystem;
    // The data is copied into the test's own game folder and the area files are made there. All of
    // it must be in place before Start, which brings the server up on that folder.
    for (const char* folder : {"field/forest", "field/zorodive", "gameserver", "giftdrop", "char/monster"}) {
        fs::create_directories(game.dir().file(folder));
        fs::copy(fs::path(GAME_DATA_DIR) / folder, game.dir().file(folder),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    ASSERT_EQ(MakeAreaFiles(game.dir().path().c_str()), 0);
    // Files have just appeared in the folder, so remembered path lookups are dropped before the
    // server looks for them.
    plat::ForgetPathCache();
    ASSERT_NO_FATAL_FAILURE(Start());
    // Without any rows the loop below would not run and the test would pass having checked
    // nothing.
    ASSERT_GT(nMonsterRows, 0);
    ServerArea& forest = AreaTable[2];
    ASSERT_NE(forest.stage, nullptr);

    testing_support::ScopedRandState rolls(2024);
    server_test::Client cl;
    // The player stands at the very spot where the drops are laid later, so that each of them is
    // in its sight.
    rsPLAYINFO* killer = EnterAt(&cl, 31, 1400, -13500);
    ASSERT_NE(killer, nullptr);
    killer->nField = 2;
    auto monster = std::make_unique<smUNIT>();
    for (int row = 0; row < nMonsterRows; ++row) {
        // One unit stands in for every monster: its character values and drop table are replaced
        // for each row. It is not placed in the area, as the roll takes them straight from the
        // unit.
        monster->smCharInfo = MonsterRows[row];
        monster->monsterInfo = MonsterInfos[row];
        monster->placementKind = 0;
        // Killer and monster share a level, so a level gap does not influence the drops.
        killer->CharInfo.level = MonsterRows[row].level;
        const sMONSTER_INFO& info = MonsterInfos[row];
        ASSERT_GT(info.dropTotalWeight, 0) << MonsterRows[row].szName << " has a drop table";
        int gold = 0, items = 0, laid = 0;
        for (int kill = 0; kill < 300; ++kill) {
            ItemHolder holder;
            if (!RollMonsterDrop(killer, monster.get(), &holder)) continue;
            bool listed = false;
            for (int i = 0; i < info.dropCount; ++i) {
                const sDROP_ENTRY& e = info.drops[i];
                if (static_cast<uint32_t>(e.itemCode) != holder.item.code) continue;
                // An item needs only its code in the table; gold must also have an amount between
                // the entry's moneyMin and moneyMax.
                listed = holder.item.code != ITEM_CODE_GOLD ||
                         (holder.item.reserved204 >= e.moneyMin && holder.item.reserved204 <= e.moneyMax);
            }
            EXPECT_TRUE(listed) << MonsterRows[row].szName << " dropped " << holder.item.name;
            (holder.item.code == ITEM_CODE_GOLD ? gold : items)++;
            // Only the first four drops of a row are laid, which gives the fixed total of 4 *
            // nMonsterRows messages expected at the end.
            if (laid++ < 4) {
                holder.state = 1;
                GroundItemSlot* slot = AddGroundItem(&forest, &holder, 1400, 0, -13500, 1);
                ASSERT_NE(slot, nullptr);
                EXPECT_EQ(BroadcastGroundItem(&forest, slot), 1);
            }
        }
        EXPECT_GT(gold, 0) << MonsterRows[row].szName;
        EXPECT_GT(items, 0) << MonsterRows[row].szName;
    }
    EXPECT_GT(DropCounts.gold, 0);
    EXPECT_GT(DropCounts.items, 0);
    int seen = 0;
    for (const std::vector<BYTE>& m : Drain(cl)) {
        uint32_t code = 0;
        // A message starts with its size in four bytes, and its code follows at byte 4.
        std::memcpy(&code, m.data() + 4, 4);
        seen += code == MSG_GROUND_ITEMS && m.size() == static_cast<size_t>(GROUND_ITEM_SINGLE_SIZE);
    }
    EXPECT_EQ(seen, 4 * nMonsterRows) << "the player near the drops is shown each";
}

// A monster killed for a player on a running server: it drops from its own table, the drop is shown
// to the player, and what the rules grant for the kill reaches the client, which takes the
// experience by its own check and finds the gold's and the item's checks sound.
class KillForAPlayerTest : public server_test::ServerTest {
  protected:
    ScopedWorldData data;
    // The character the client keeps, with no Data link to save through.
    smUNIT clientPlayer;
    // Client code works on the global PlayerUnit, so it is pointed at clientPlayer. Members are
    // destroyed in reverse order, so this guard ends before the unit it points to.
    testing_support::ScopedValue<smUNIT*> playerUnit_{PlayerUnit, &clientPlayer};
    testing_support::ScopedValue<smCONNECTION*> dataLink_{lpConnData, nullptr};
    testing_support::ScopedBytes<sDROP_SETTINGS> settings_{DropSettings};
    testing_support::ScopedBytes<sDROP_COUNTS> counts_{DropCounts};
    testing_support::ScopedBytes<sGRANT_SETTINGS> grants_{GrantSettings};
};

TEST_F(KillForAPlayerTest, TheDropComesFromTheTableAndTheClientTakesTheGrants) {
    constexpr int kField = 4;
    constexpr uint32_t kDropItem = 0x01010100, kGift = 0x02010100;
    constexpr int64_t kExp = 4321; // well inside the client character's level
    ASSERT_NO_FATAL_FAILURE(Start());
    // Done after Start, so that the two items defined next are the only rows, whatever the start
    // put in the table.
    nItemDefs = 0;
    Define(kDropItem);
    Define(kGift);
    AreaTable[kField].stage = TiledGround(0, 0, 10);
    server_test::Client cl;
    rsPLAYINFO* player = EnterAt(&cl, 41, 0, 0);
    ASSERT_NE(player, nullptr);
    player->nField = kField;
    player->CharInfo.level = 30;
    auto monster = std::make_unique<smUNIT>();
    monster->smCharInfo.level = 31;
    std::snprintf(monster->smCharInfo.szName, sizeof monster->smCharInfo.szName, "Bog Lurker");
    monster->serverArea = &AreaTable[kField];
    // The weights total 100, so of 40 kills about 8 leave nothing and about 16 each leave gold and
    // the item.
    FillDropTable(monster->monsterInfo, {{0, 20, 0, 0},
                                         {static_cast<int32_t>(ITEM_CODE_GOLD), 40, 5, 20},
                                         {static_cast<int32_t>(kDropItem), 40, 0, 0}});

    testing_support::ScopedRandState rolls(31);
    std::vector<uint32_t> laid;
    for (int kill = 0; kill < 40; ++kill) {
        ItemHolder holder;
        if (!RollMonsterDrop(player, monster.get(), &holder)) continue;
        const sITEMINFO& item = holder.item;
        ASSERT_TRUE(item.code == kDropItem || item.code == ITEM_CODE_GOLD) << item.name;
        if (item.code == ITEM_CODE_GOLD) {
            EXPECT_GE(item.reserved204, 5);
            EXPECT_LE(item.reserved204, 20);
            EXPECT_TRUE(VerifyItemChecksum(&item));
        }
        holder.state = 1;
        // The number laid so far serves as z, which gives each drop its own spot close to the
        // player.
        GroundItemSlot* slot =
            AddGroundItem(monster->serverArea, &holder, 0, 10, static_cast<int>(laid.size()), 1);
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(BroadcastGroundItem(monster->serverArea, slot), 1);
        // The order is kept as well as the codes, because the messages the client reads are
        // compared with this list one by one.
        laid.push_back(item.code);
    }
    EXPECT_NE(std::find(laid.begin(), laid.end(), kDropItem), laid.end());
    EXPECT_NE(std::find(laid.begin(), laid.end(), ITEM_CODE_GOLD), laid.end());
    EXPECT_LT(laid.size(), 40u) << "the table's nothing weighs a fifth";

    clientPlayer.smCharInfo.level = 60;
    // Starting 777 above the table's entry leaves room for the 4,321 to be granted without a
    // change of level, so the gain is a plain difference.
    SetCharExp(&clientPlayer.smCharInfo, static_cast<int32_t>(LevelExpTable[59] + 777), 0);
    // Both sides are read before the grant: the server's player and the client's character are
    // separate, and each must gain the same amount.
    const int64_t expBefore = GetCharExp(&PlayerUnit->smCharInfo);
    const int64_t serverExpBefore = GetCharExp(&player->CharInfo);
    ASSERT_EQ(GrantExperience(player, kExp), 1);
    ASSERT_EQ(GiveGold(player, 250), 1);
    ASSERT_EQ(GiveItemByCode(player, kGift), 1);

    std::vector<uint32_t> shown;
    int expMessages = 0;
    std::vector<sITEMINFO> received;
    for (const std::vector<BYTE>& m : Drain(cl)) {
        uint32_t code = 0;
        std::memcpy(&code, m.data() + 4, 4);
        if (code == MSG_GROUND_ITEMS && m.size() == static_cast<size_t>(GROUND_ITEM_SINGLE_SIZE)) {
            uint32_t itemCode = 0;
            std::memcpy(&itemCode, m.data() + 24, 4);
            shown.push_back(itemCode);
        } else if (code == MSG_EXP_GAIN_CHECKED) {
            ++expMessages;
            // The message goes through the client's own receive code, and that is what raises the
            // experience of PlayerUnit.
            EXPECT_EQ(RecvProgressMessage(nullptr, m.data(), static_cast<int>(m.size())), 1);
        } else if (code == MSG_ITEM_RECEIVED && m.size() == static_cast<size_t>(ITEM_DELIVERY_SIZE)) {
            // The delivered item starts at byte 8, after the size and the code. It is copied out
            // because the buffer need not be aligned for the struct.
            sITEMINFO item;
            std::memcpy(&item, m.data() + 8, sizeof item);
            received.push_back(item);
            if (item.code != ITEM_CODE_GOLD) continue;
            int32_t clock = 0, checksum = 0, check = 0;
            std::memcpy(&clock, m.data() + offsetof(sITEM_DELIVERY, grantClock), 4);
            std::memcpy(&checksum, m.data() + offsetof(sITEM_DELIVERY, grantChecksum), 4);
            std::memcpy(&check, m.data() + offsetof(sITEM_DELIVERY, tail), 4);
            EXPECT_TRUE(VerifyItemChecksum(&item));
            EXPECT_EQ(checksum, item.checksum);
            // The check is worked out again from the item's checksum, the clock sent in the same
            // message and the amount of 250, so a change to any of them would show.
            EXPECT_EQ(check, MakeGoldGrantCheck(item.checksum, static_cast<uint32_t>(clock), 250));
        }
    }
    EXPECT_EQ(shown, laid) << "each drop is shown to the player beside it";
    EXPECT_EQ(expMessages, 1);
    EXPECT_EQ(GetCharExp(&PlayerUnit->smCharInfo) - expBefore, kExp) << "the client took the experience";
    ASSERT_EQ(received.size(), 2u);
    // The deliveries arrive in the order of the grants: the gold first, then the gift.
    EXPECT_EQ(received[0].code, ITEM_CODE_GOLD);
    EXPECT_EQ(received[0].reserved204, 250);
    EXPECT_EQ(received[1].code, kGift);
    EXPECT_EQ(player->nGoldGranted, 250);
    EXPECT_EQ(GetCharExp(&player->CharInfo) - serverExpBefore, kExp);
}

} // namespace
