// The events and the castle on the sample game folder, as a player meets them under scripts/run: the
// server loads the folder's fields, monsters and NPCs, the client's messages go through the intake in
// the protocol's own layouts, and the server's timer is run as its loop runs it, past a full hour of
// the clock the test sets.
#include "npc_field_fixture.h"

#include "../../tools/area_files_text.h"
#include "interface/help_box.h"
#include "base/shell_state.h"
#include "gamedata/character_files.h"
#include "messages/receive_dispatcher.h"
#include "protocol/event_messages.h"
#include "protocol/fund_messages.h"
#include "protocol/npc_services.h"
#include "protocol/progress_messages.h"
#include "protocol/quest_steps.h"
#include "protocol/shop_messages.h"
#include "protocol/world_messages.h"
#include "server/rules/castle_money.h"
#include "server/rules/castle_siege.h"
#include "server/rules/grand_fury_fight.h"
#include "server/rules/npc_events.h"
#include "server/rules/quest_steps.h"
#include "server/world/clock_events.h"
#include "engine/stage.h"
#include "server/world/server_world.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "units/unit.h"
#include "world/event_arena_areas.h"
#include "world/field_record.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace holdings_test {
namespace {

using net_test::BytesOf;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr int TOWN = 3;
// The town's NPC records, in the order of gameserver/field/area_files.txt.
constexpr int HERBALIST = 0, HERALD = 7, CASTELLAN = 11, FUND_KEEPER = 13, FERRYMAN = 19;

SYSTEMTIME SampleTime{};
void SampleLocalTime(SYSTEMTIME* now) {
    *now = SampleTime;
}

std::vector<Message> WithCode(const std::vector<Message>& got, uint32_t code) {
    std::vector<Message> out;
    for (const Message& m : got)
        if (m.size() >= 8 && CodeOf(m) == code) out.push_back(m);
    return out;
}

class SampleEventsTest : public NpcFieldTest {
  protected:
    // The server started on a copy of the sample folder, with its area files made as the build
    // makes them.
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* folder : {"field/forest", "field/zorodive", "field/dungeon", "field/sod",
                                   "gameserver", "giftdrop", "char/monster"}) {
            fs::create_directories(game.dir().file(folder));
            fs::copy(fs::path(GAME_DATA_DIR) / folder, game.dir().file(folder),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        ASSERT_EQ(MakeAreaFiles(game.dir().path().c_str()), 0);
        plat::ForgetPathCache();
        ASSERT_NO_FATAL_FAILURE(NpcFieldTest::SetUp());
        At(12, 10);
    }

    static void At(int hour, int minute) {
        SampleTime = {};
        SampleTime.wYear = 2026;
        SampleTime.wMonth = 3;
        SampleTime.wDay = 15;
        SampleTime.wHour = static_cast<WORD>(hour);
        SampleTime.wMinute = static_cast<WORD>(minute);
    }

    static smUNIT* TownNpc(int record) {
        return FindServerUnitBySerial(AreaTable[TOWN].npcRecords[record].id);
    }

    // The player walked up to the NPC in the town, within its reach.
    static void StandBy(Player& pl, const smUNIT* npc) {
        pl.info->nField = TOWN;
        pl.info->x = npc->pX;
        pl.info->y = npc->pY;
        pl.info->z = npc->pZ + 40 * 256;
    }

    // A character of the level and gold, standing by the NPC.
    Player PlayerBy(const smUNIT* npc, const std::string& name, int level, int gold) {
        Player pl = EnterWith("acct" + name, name, level, {}, gold);
        if (pl.info) StandBy(pl, npc);
        return pl;
    }

    // The server's timer message, as its loop gives it.
    static void Timer() { OnServerTimer(); }

    static std::vector<smUNIT*> EventMonsters() {
        const ServerArea& area = AreaTable[GRANDFURY_AREA_FIELD];
        std::vector<smUNIT*> out;
        for (int i = 0; i < area.monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
            if (area.monsters[i]) out.push_back(area.monsters[i]);
        return out;
    }

    static Message Warp(int field, int x, int z) { return BytesOf(MakeWarpField(x * 256, z * 256, field)); }
    static Message FieldStart(int field) {
        return Warp(field, FieldTable[field].DefaultStartX, FieldTable[field].DefaultStartZ);
    }

    ScopedValue<void (*)(SYSTEMTIME*)> clock_{ClockEventsLocalTime, SampleLocalTime};
    ScopedBytes<SYSTEMTIME> time_{SampleTime};
    ScopedBytes<GrandFuryFight> fight_{GrandFury};
    ScopedBytes<CastleSiegeState> siege_{CastleSiege};
    ScopedValue<int64_t> treasury_{CastleTreasury};
    ScopedValue<int64_t> fundGold_{ServerFundGold};
    ScopedValue<int32_t> fundUnits_{ServerFundTotal};
    ScopedValue<int32_t> lastMove_{CastleLastMove};
};

// The sample holds what the events need: the event area with its arena and the survival arena as
// stages the server loads, and the two bosses of the fight among its monsters.
TEST_F(SampleEventsTest, TheSampleHoldsTheEventAreasAndTheBosses) {
    ASSERT_NE(AreaTable[GRANDFURY_AREA_FIELD].stage, nullptr);
    ASSERT_NE(AreaTable[SURVIVAL_ARENA_FIELD].stage, nullptr);
    for (int selector = 0; selector < GRANDFURY_BOSSES; ++selector)
        EXPECT_GE(FindGrandFuryBossRow(selector), 0) << GrandFuryBossNames[selector];
    // Where the fee puts a player is in the survival arena's box, on its floor.
    const sFIELD& rings = FieldTable[SURVIVAL_ARENA_FIELD];
    const int floor = AreaTable[SURVIVAL_ARENA_FIELD].stage->TopHeight(rings.DefaultStartX * 256,
                                                                       rings.DefaultStartZ * 256);
    EXPECT_EQ(IsInEventArena(rings.DefaultStartX * 256, floor, rings.DefaultStartZ * 256, EVENT_ARENA_BOX_A),
              1);
    // The arena's middle, where the entry puts the player and the boss comes, has ground.
    const int middle =
        AreaTable[GRANDFURY_AREA_FIELD].stage->TopHeight(GRANDFURY_ARENA_X * 256, GRANDFURY_ARENA_Z * 256);
    EXPECT_NE(middle, STAGE_NO_HEIGHT);
    EXPECT_TRUE(IsInGrandFuryArena(GRANDFURY_ARENA_X * 256, GRANDFURY_ARENA_Z * 256));
}

// The fifth class quest's hunt calls up its one foe by name: the sample holds it, so a player in
// the hunt in the forest (a field with spawn points: a town has none) meets it beside him.
TEST_F(SampleEventsTest, TheClassQuestHuntMeetsItsFoeOnTheSample) {
    constexpr int FOREST = 2;
    Player pl = EnterWith("acctHunter", "Hunter", 80, {}, 0);
    ASSERT_NE(pl.info, nullptr);
    pl.info->nField = FOREST;
    pl.info->x = 1800 * 256;
    pl.info->z = -11000 * 256;
    pl.info->y = AreaTable[FOREST].stage->TopHeight(pl.info->x, pl.info->z);
    pl.info->QuestState.classQuestStage = CLASS_QUEST_5_HUNT;
    EXPECT_TRUE(
        SendLayout(pl, MakeQuestStep(MSG_CLASS_QUEST_CHEER, CLASS_QUEST_5_HUNT, CLASS_QUEST_5, 0, 0)));
    const smUNIT* foe = pl.info->QuestState.pQuestMonster;
    ASSERT_NE(foe, nullptr);
    EXPECT_STREQ(foe->smCharInfo.szName, CLASS_QUEST_5_HUNTED);
    EXPECT_EQ(foe->pX, pl.info->x);
}

// The sample's ferryman sells travel: his talk opens the travel master's box on the client, its
// places and fees read from the sample's text (the fourth only from level 55).
TEST_F(SampleEventsTest, TheFerrymanOpensTheTravelMastersBoxOnTheSample) {
    namespace fs = std::filesystem;
    fs::create_directories(game.dir().file("image/dovarada/help"));
    fs::copy(fs::path(GAME_DATA_DIR) / "image/dovarada/help/teleport.sin",
             game.dir().file("image/dovarada/help/teleport.sin"));
    plat::ForgetPathCache();
    smUNIT* ferryman = TownNpc(FERRYMAN);
    ASSERT_NE(ferryman, nullptr);
    ASSERT_STREQ(ferryman->smCharInfo.szName, "Dunstan the Ferryman");
    Player pl = PlayerBy(ferryman, "Traveller", 20, 5000);
    ASSERT_NE(pl.info, nullptr);
    smUNITINFO own{}; // the client's copy of the character
    own.level = 20;
    ScopedValue<smUNITINFO*> clientSide{PlayerInfo, &own};
    ScopedBytes<sHELP_BOX_STATE> helpState{HelpBoxState};
    for (int i = 0; i < HELP_BOX_SLOTS; ++i)
        ClearHelpSlot(i);
    testing_support::OnExit closeBoxes([] {
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
    });
    // He says the first of his file's lines, and his talk opens the box.
    const char* line = GetPooledText(ferryman->monsterInfo.chat[0]);
    ASSERT_NE(line, nullptr);
    std::vector<Message> got = Talk(pl, ferryman);
    ASSERT_EQ(got, (std::vector<Message>{Said(ferryman, line),
                                         BytesOf(MakeNpcEventTalk(NPC_HELP_TRAVEL_MASTER, NPC_TALK_NONE))}));
    got.erase(got.begin());
    HandleServerMessage(nullptr, got[0].data(), static_cast<int>(got[0].size()));
    const sHELP_BOX_SLOT& box = HelpBoxWindow::slots[0];
    EXPECT_EQ(box.type, HELP_BOX_TRAVEL);
    std::vector<std::string> places;
    for (int i = 0; i < HELP_BOX_LINES && box.lines[i]; ++i)
        if (std::strstr(box.lines[i], " gold")) places.push_back(box.lines[i]);
    ASSERT_EQ(places.size(), 4u);
    EXPECT_NE(places[0].find("100 gold"), std::string::npos) << places[0];
    EXPECT_NE(places[2].find("500 gold"), std::string::npos) << places[2];
    EXPECT_NE(places[3].find("1000 gold"), std::string::npos) << places[3];
}

// Orla the Herald's talk opens the event window; the move to the event's area is paid to her and
// charged on the server's copy (the client told to spend the same), the entry puts the player into
// the arena, and once the server's clock passes the full hour the fight begins for him with the boss
// of the hour at the arena's middle. The next hour's fight, paid for again, brings the other boss.
TEST_F(SampleEventsTest, APaidPlayerInTheArenaMeetsTheBossOfTheHour) {
    smUNIT* herald = TownNpc(HERALD);
    ASSERT_NE(herald, nullptr);
    ASSERT_STREQ(herald->smCharInfo.szName, "Orla the Herald");
    Player pl = PlayerBy(herald, "Payer", 80, 500000);
    ASSERT_NE(pl.info, nullptr);
    int32_t gold = pl.info->nMoney;
    std::vector<std::string> bosses;
    for (const int hour : {12, 13}) {
        SCOPED_TRACE(hour);
        At(hour, 50);
        StandBy(pl, herald);
        const Message window = BytesOf(
            MakeGrandFuryState(GRANDFURY_STATE_ENTRANCE, GetGrandFurySelector(GetEventHour()), 600, 0));
        EXPECT_EQ(WithCode(Talk(pl, herald), CodeOf(window)), std::vector<Message>{window});
        // Paid in the entrance's time, the window comes back with the entry.
        EXPECT_TRUE(SendLayout(pl, MakeGrandFuryRequest(GRANDFURY_MOVE_TO_AREA, 80, 0, 0)));
        EXPECT_EQ(Drain(pl.joined), (std::vector<Message>{BytesOf(MakeMoneyChange(160000, false)),
                                                          FieldStart(GRANDFURY_AREA_FIELD), window}));
        gold -= 160000;
        EXPECT_EQ(pl.info->nMoney, gold);
        EXPECT_TRUE(SendLayout(pl, MakeGrandFuryRequest(GRANDFURY_ENTER_ARENA, 0, 0, 0)));
        EXPECT_EQ(Drain(pl.joined),
                  (std::vector<Message>{Warp(GRANDFURY_AREA_FIELD, GRANDFURY_ARENA_X, GRANDFURY_ARENA_Z)}));
        Timer();
        At(hour, 59);
        Timer();
        EXPECT_NE(GrandFury.paidHour, GetEventHour()) << "no fight for this hour's payments before its end";
        Drain(pl.joined);

        At(hour + 1, 0);
        Timer();
        ASSERT_NE(GrandFury.paidHour, 0);
        const int selector = GetGrandFurySelector(GrandFury.paidHour);
        const std::vector<smUNIT*> monsters = EventMonsters();
        ASSERT_EQ(monsters.size(), 1u);
        smUNIT* boss = monsters[0];
        EXPECT_STREQ(boss->smCharInfo.szName, GrandFuryBossNames[selector]);
        EXPECT_EQ(boss->pX, GRANDFURY_ARENA_X * 256);
        EXPECT_EQ(boss->pZ, GRANDFURY_ARENA_Z * 256);
        EXPECT_EQ(IsInGrandFuryFight(pl.info), 1);
        const std::vector<Message> got = Drain(pl.joined);
        EXPECT_EQ(WithCode(got, MSG_GRANDFURY_STATE),
                  (std::vector<Message>{BytesOf(MakeGrandFuryState(GRANDFURY_STATE_FIGHT, selector, 0, 1))}));
        EXPECT_EQ(WithCode(got, MSG_GRANDFURY_BAR), (std::vector<Message>{BytesOf(MakeGrandFuryBar(
                                                        boss->smCharInfo.life, boss->smCharInfo.lifeMax))}));
        bosses.push_back(boss->smCharInfo.szName);
    }
    EXPECT_NE(bosses[0], bosses[1]) << "the two bosses take turns";
    EXPECT_EQ(pl.info->nMoney, 500000 - 2 * 160000);
}

// The fee and the move are charged on the server's copy of the gold, once, and only what the player
// holds: the gold taken is the gold the player has less, no more and no less.
TEST_F(SampleEventsTest, TheFeeAndTheMoveAreChargedOnceFromTheServersGold) {
    smUNIT* herald = TownNpc(HERALD);
    ASSERT_NE(herald, nullptr);
    struct Case {
        const char* what;
        bool move; // the move to the event's area; else the event fee
        int gold;
        int times;
        int32_t taken;
        int field; // where the player is afterwards
        // What the client is told to do with its gold: the move's price spent (its window spends
        // nothing itself), a refused fee given back (its box spent it before sending).
        std::vector<sMONEY_CHANGE> told;
    };
    const sMONEY_CHANGE spent = MakeMoneyChange(160000, false), back = MakeMoneyChange(24000, true);
    const Case cases[] = {
        {"the fee, paid", false, 30000, 1, 24000, SURVIVAL_ARENA_FIELD, {}},
        {"the fee, too poor", false, 23999, 1, 0, TOWN, {back}},
        {"the fee, twice", false, 100000, 2, 24000, TOWN, {back}},
        {"the move, paid", true, 200000, 1, 160000, GRANDFURY_AREA_FIELD, {spent}},
        {"the move, too poor", true, 159999, 1, 0, TOWN, {}},
        {"the move, twice for one fight", true, 400000, 2, 160000, TOWN, {spent}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(12, 10);
        Player pl = PlayerBy(herald, "Hero" + std::to_string(++n), 80, c.gold);
        ASSERT_NE(pl.info, nullptr);
        std::vector<Message> told;
        for (int i = 0; i < c.times; ++i) {
            // Back by the herald, as a player who walked back would be.
            StandBy(pl, herald);
            Talk(pl, herald);
            if (c.move)
                EXPECT_TRUE(SendLayout(pl, MakeGrandFuryRequest(GRANDFURY_MOVE_TO_AREA, 80, 0, 0)));
            else
                EXPECT_TRUE(SendLayout(pl, MakeEventFee(80 * EVENT_FEE_PER_LEVEL)));
            for (const Message& m : WithCode(Drain(pl.joined), MSG_MONEY_CHANGE))
                told.push_back(m);
        }
        std::vector<Message> expected;
        for (const sMONEY_CHANGE& m : c.told)
            expected.push_back(BytesOf(m));
        EXPECT_EQ(told, expected);
        EXPECT_EQ(c.gold - pl.info->nMoney, c.taken);
        EXPECT_EQ(pl.info->nField, c.field);
        Leave(pl);
    }
}

// The castle's NPCs of the sample, in the town: the castellan sends the stored settings (which open
// the castle menu) to an administrator and to nobody else without a clan; a purchase's tax goes to
// the treasury and a donation to the fund, the gold of the player, the treasury and the fund together
// neither growing nor shrinking but by what the purchase's item cost.
TEST_F(SampleEventsTest, TheCastellanAndTheCastlesGoldOnTheSample) {
    smUNIT* castellan = TownNpc(CASTELLAN);
    ASSERT_NE(castellan, nullptr);
    ASSERT_STREQ(castellan->smCharInfo.szName, "Corin the Castellan");
    Player pl = PlayerBy(castellan, "Hero", 40, 400000);
    ASSERT_NE(pl.info, nullptr);
    EXPECT_EQ(WithCode(Talk(pl, castellan), MSG_CASTLE_SETTINGS), std::vector<Message>{})
        << "no clan, no administrator";
    {
        ScopedValue admin(pl.info->nAdminLevel, 1);
        const std::vector<Message> menu = WithCode(Talk(pl, castellan), MSG_CASTLE_SETTINGS);
        ASSERT_EQ(menu.size(), 1u);
        EXPECT_EQ(WordOf(menu[0], offsetof(sCASTLE_SETTINGS_MESSAGE, kind)), CASTLE_SETTINGS_MENU);
    }

    CastleSiege.currentTax = 10;
    CastleTreasury = 0;
    ServerFundGold = 0;
    ServerFundTotal = 0;
    smUNIT* herbalist = TownNpc(HERBALIST);
    smUNIT* fundKeeper = TownNpc(FUND_KEEPER);
    ASSERT_NE(herbalist, nullptr);
    ASSERT_NE(fundKeeper, nullptr);
    ASSERT_GT(herbalist->shopCounts[0], 0);
    const sDEF_ITEMINFO* ware = herbalist->shopItems[0][0];
    ASSERT_NE(ware, nullptr);
    const int32_t bare = ware->item.price;
    struct Case {
        const char* what;
        bool donation;
        int32_t gold;           // the player's gold before
        int32_t amount;         // the donation
        int64_t treasury, fund; // what the treasury and the fund gained
        int32_t givenBack;      // the donation the client is told to take back (it spent it first)
    };
    const Case cases[] = {
        {"a purchase with its tax", false, 400000, 0, bare / 10, 0, 0},
        {"a purchase too dear", false, bare - 1, 0, 0, 0, 0},
        {"a donation", true, 400000, 250000, 0, 250000, 0},
        {"a donation of all he has", true, 100000, 100000, 0, 100000, 0},
        {"a donation past his gold", true, 100000, 100001, 0, 0, 100001},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player buyer = PlayerBy(fundKeeper, "Giver" + std::to_string(++n), 40, c.gold);
        ASSERT_NE(buyer.info, nullptr);
        const int64_t treasury = CastleTreasury, fund = ServerFundGold;
        if (c.donation) {
            Talk(buyer, fundKeeper);
            EXPECT_TRUE(SendLayout(buyer, MakeFundContribution(FUND_MODE_GOLD, c.amount)));
        } else {
            StandBy(buyer, herbalist);
            Talk(buyer, herbalist);
            sITEM item{};
            item.itemCode = ware->item.code;
            item.inUse = 1;
            item.info.code = ware->item.code;
            item.info.price = bare;
            EXPECT_TRUE(SendLayout(buyer, MakeShopBuy(item, 1)));
        }
        const std::vector<Message> back = WithCode(Drain(buyer.joined), MSG_MONEY_CHANGE);
        EXPECT_EQ(back, c.givenBack ? std::vector<Message>{BytesOf(MakeMoneyChange(c.givenBack, true))}
                                    : std::vector<Message>{});
        EXPECT_EQ(CastleTreasury - treasury, c.treasury);
        EXPECT_EQ(ServerFundGold - fund, c.fund);
        const bool bought = c.treasury > 0;
        // Only the bought item's bare price leaves the three sums: the tax stays in the treasury.
        EXPECT_EQ(int64_t{c.gold} + treasury + fund,
                  int64_t{buyer.info->nMoney} + CastleTreasury + ServerFundGold + (bought ? bare : 0));
        Leave(buyer);
    }
}

} // namespace
} // namespace holdings_test
