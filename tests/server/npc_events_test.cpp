// The events at their keeper through the intake, as a player's client meets them on a running test
// server: the talk is an attack message on the keeper, the fee, the window's requests and the star
// request the client's own layouts; the server's clock is driven by the test.
#include "npc_field_fixture.h"

#include "gamedata/character_files.h"
#include "protocol/attack_messages.h"
#include "protocol/event_messages.h"
#include "protocol/progress_messages.h"
#include "protocol/world_messages.h"
#include "server/rules/grand_fury_fight.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_events.h"
#include "server/rules/npc_talk.h"
#include "server/world/clock_events.h"
#include "server/world/server_world.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "units/unit.h"
#include "world/event_arena_areas.h"
#include "world/experience.h"
#include "world/field_record.h"
#include "world_fixture.h"

namespace holdings_test {
namespace {

using net_test::BytesOf;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The local time the server's clock reads in these tests.
SYSTEMTIME TestTime{};
void TestLocalTime(SYSTEMTIME* now) {
    *now = TestTime;
}

class NpcEventsTest : public NpcFieldTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(NpcFieldTest::SetUp());
        At(12, 10);
    }

    // The server's clock at that hour and minute of a day.
    static void At(int hour, int minute, int day = 15) {
        TestTime = {};
        TestTime.wYear = 2026;
        TestTime.wMonth = 3;
        TestTime.wDay = static_cast<WORD>(day);
        TestTime.wHour = static_cast<WORD>(hour);
        TestTime.wMinute = static_cast<WORD>(minute);
    }

    // The event keeper of the field at (x, z) map units.
    smUNIT* Keeper(int x, int z) {
        return Npc(x, z, [](sNPC_SERVICES& s) { s.eventTicketOffice = 1; });
    }

    static Message Warp(int field, int x, int z) { return BytesOf(MakeWarpField(x * 256, z * 256, field)); }
    static Message Spent(int32_t gold) { return BytesOf(MakeMoneyChange(gold, false)); }
    static Message FieldStart(int field) {
        return Warp(field, FieldTable[field].DefaultStartX, FieldTable[field].DefaultStartZ);
    }

    ScopedValue<void (*)(SYSTEMTIME*)> clock_{ClockEventsLocalTime, TestLocalTime};
    ScopedBytes<SYSTEMTIME> time_{TestTime};
};

// The keeper's talk opens the boss event's window: with the move while the fight is far, with the
// entry in the last quarter of the hour, the countdown in seconds to the full hour.
TEST_F(NpcEventsTest, TheKeepersTalkOpensTheEventWindowWithTheCountdown) {
    struct Case {
        const char* what;
        int hour, minute;
        sGRANDFURY_STATE expected;
    };
    const Case cases[] = {
        {"far from the fight", 12, 10, MakeGrandFuryState(GRANDFURY_STATE_COUNTDOWN, 0, 3000, 0)},
        {"the entrance just open", 12, 45, MakeGrandFuryState(GRANDFURY_STATE_ENTRANCE, 0, 900, 0)},
        {"the entrance open", 12, 50, MakeGrandFuryState(GRANDFURY_STATE_ENTRANCE, 0, 600, 0)},
        {"a minute before the entrance opens", 12, 44,
         MakeGrandFuryState(GRANDFURY_STATE_COUNTDOWN, 0, 960, 0)},
        {"a minute before the fight", 12, 59, MakeGrandFuryState(GRANDFURY_STATE_ENTRANCE, 0, 60, 0)},
    };
    smUNIT* keeper = Keeper(40, 0);
    Player pl = EnterWith("acct", "Hero", 80, {}, 1000);
    ASSERT_NE(pl.info, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(c.hour, c.minute);
        EXPECT_EQ(Talk(pl, keeper), (std::vector<Message>{BytesOf(c.expected)}));
    }
}

// The edges of the entrance, as the client's window lets the player ask to enter.
TEST(GrandFuryClockTest, TheEntranceIsOpenFrom900To30SecondsBeforeTheFight) {
    struct Case {
        int minute, second, countdown, state;
    };
    const Case cases[] = {
        {0, 0, 3600, GRANDFURY_STATE_COUNTDOWN}, {44, 59, 901, GRANDFURY_STATE_COUNTDOWN},
        {45, 0, 900, GRANDFURY_STATE_ENTRANCE},  {59, 30, 30, GRANDFURY_STATE_ENTRANCE},
        {59, 31, 29, GRANDFURY_STATE_COUNTDOWN}, {59, 59, 1, GRANDFURY_STATE_COUNTDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minute << ":" << c.second);
        EXPECT_EQ(GetGrandFuryCountdown(c.minute, c.second), c.countdown);
        EXPECT_EQ(GetGrandFuryWindowState(c.countdown), c.state);
    }
}

// The event fee is the server's level x 300, in gold, at the keeper, once: the paid player goes to
// the survival arena's field; a refusal takes no gold and moves no one.
TEST_F(NpcEventsTest, TheEventFeeIsTakenOnceAtTheKeeperForTheServersLevel) {
    struct Case {
        const char* what;
        int level, gold;
        bool nearKeeper;
        std::vector<sEVENT_FEE> fees;
        eEVENT_RESULT last;
        int paid;
    };
    sEVENT_FEE silver = MakeEventFee(6000);
    silver.itemCode = 0x05010200;
    const Case cases[] = {
        {"paid", 20, 10000, true, {MakeEventFee(6000)}, EVENT_DONE, 6000},
        {"all his gold", 20, 6000, true, {MakeEventFee(6000)}, EVENT_DONE, 6000},
        {"too poor", 20, 5999, true, {MakeEventFee(6000)}, EVENT_NO_GOLD, 0},
        {"twice", 20, 20000, true, {MakeEventFee(6000), MakeEventFee(6000)}, EVENT_PAID_ALREADY, 6000},
        {"no keeper near", 20, 10000, false, {MakeEventFee(6000)}, EVENT_NO_KEEPER, 0},
        {"a lower level's fee", 20, 10000, true, {MakeEventFee(3000)}, EVENT_WRONG_AMOUNT, 0},
        {"nothing", 20, 10000, true, {MakeEventFee(0)}, EVENT_WRONG_AMOUNT, 0},
        {"a negative fee", 20, 10000, true, {MakeEventFee(-6000)}, EVENT_WRONG_AMOUNT, 0},
        {"not in gold", 20, 10000, true, {silver}, EVENT_WRONG_AMOUNT, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        smUNIT* keeper = Keeper(c.nearKeeper ? 40 : 400, 0);
        Player pl = EnterWith("acct" + std::to_string(n), "Hero" + std::to_string(n), c.level, {}, c.gold);
        ASSERT_NE(pl.info, nullptr);
        Talk(pl, keeper);
        const int32_t before = pl.info->nMoney;
        for (size_t i = 0; i + 1 < c.fees.size(); ++i) {
            EXPECT_TRUE(SendLayout(pl, c.fees[i]));
            Drain(pl.joined);
            // Back by the keeper, as a player who came back would be.
            pl.info->nField = kField;
            pl.info->x = 0;
            pl.info->z = 0;
        }
        // The last one directly, for its result; the intake took the others.
        EXPECT_EQ(TakeEventFee(pl.info, c.fees.back()), c.last);
        EXPECT_EQ(before - pl.info->nMoney, c.paid);
        EXPECT_EQ(HasPaidEventFee(pl.info), c.paid ? 1 : 0);
        const std::vector<Message> sent = Drain(pl.joined);
        if (c.last == EVENT_DONE) {
            EXPECT_EQ(sent, (std::vector<Message>{FieldStart(SURVIVAL_ARENA_FIELD)}));
            EXPECT_EQ(pl.info->nField, SURVIVAL_ARENA_FIELD);
        } else {
            EXPECT_EQ(sent, std::vector<Message>{});
            EXPECT_EQ(pl.info->nField, kField);
        }
        Leave(pl);
    }
}

// The fee sent by the client's box reaches the rule through the intake.
TEST_F(NpcEventsTest, TheClientsFeeIsTakenThroughTheIntake) {
    smUNIT* keeper = Keeper(40, 0);
    Player pl = EnterWith("acct", "Hero", 20, {}, 10000);
    ASSERT_NE(pl.info, nullptr);
    Talk(pl, keeper);
    EXPECT_TRUE(SendLayout(pl, MakeEventFee(6000)));
    EXPECT_EQ(pl.info->nMoney, 4000);
    EXPECT_EQ(HasPaidEventFee(pl.info), 1);
}

// The move to the event's area costs the server's level x 2000 from level 75, at the keeper, once
// per fight; the request's own level is not believed.
TEST_F(NpcEventsTest, TheMoveToTheAreaIsPaidAtTheKeeperOncePerFight) {
    struct Case {
        const char* what;
        int level, gold;
        bool nearKeeper;
        int32_t askedLevel;
        int moves;
        eEVENT_RESULT last;
        int paid;
    };
    const Case cases[] = {
        {"paid", 80, 200000, true, 80, 1, EVENT_DONE, 160000},
        {"the level the client names is not the price", 80, 200000, true, 1, 1, EVENT_DONE, 160000},
        {"too poor", 80, 159999, true, 80, 1, EVENT_NO_GOLD, 0},
        {"too low a level", 74, 1000000, true, 75, 1, EVENT_LOW_LEVEL, 0},
        {"twice for one fight", 80, 400000, true, 80, 2, EVENT_PAID_ALREADY, 160000},
        {"no keeper near", 80, 200000, false, 80, 1, EVENT_NO_KEEPER, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        smUNIT* keeper = Keeper(c.nearKeeper ? 40 : 400, 0);
        Player pl = EnterWith("acct" + std::to_string(n), "Hero" + std::to_string(n), c.level, {}, c.gold);
        ASSERT_NE(pl.info, nullptr);
        Talk(pl, keeper);
        const int32_t before = pl.info->nMoney;
        const sGRANDFURY_STATE move = MakeGrandFuryRequest(GRANDFURY_MOVE_TO_AREA, c.askedLevel, 0, 0);
        for (int i = 1; i < c.moves; ++i) {
            EXPECT_TRUE(SendLayout(pl, move));
            Drain(pl.joined);
            // Back by the keeper, as a player who walked back would be.
            pl.info->nField = kField;
            pl.info->x = 0;
            pl.info->z = 0;
        }
        EXPECT_EQ(TakeGrandFuryRequest(pl.info, move), c.last);
        EXPECT_EQ(before - pl.info->nMoney, c.paid);
        EXPECT_EQ(HasPaidGrandFury(pl.info), c.paid ? 1 : 0);
        const std::vector<Message> sent = Drain(pl.joined);
        // The client spends the price the server took (its window spends nothing of its own).
        if (c.last == EVENT_DONE)
            EXPECT_EQ(sent, (std::vector<Message>{Spent(c.paid), FieldStart(GRANDFURY_AREA_FIELD)}));
        else
            EXPECT_EQ(sent, std::vector<Message>{});
        Leave(pl);
    }
}

// The entry puts into the arena only a player who paid the move for the coming fight, while the
// entrance is open; the player who paid early is told once when it opens.
TEST_F(NpcEventsTest, TheEntryIsOpenToThoseWhoPaidForTheComingFight) {
    smUNIT* keeper = Keeper(40, 0);
    Player paid = EnterWith("acct1", "Payer", 80, {}, 200000);
    Player other = EnterWith("acct2", "Other", 80, {}, 200000);
    ASSERT_NE(paid.info, nullptr);
    ASSERT_NE(other.info, nullptr);
    const sGRANDFURY_STATE enter = MakeGrandFuryRequest(GRANDFURY_ENTER_ARENA, 0, 0, 0);

    At(12, 10);
    Talk(paid, keeper);
    EXPECT_EQ(TakeGrandFuryRequest(paid.info, MakeGrandFuryRequest(GRANDFURY_MOVE_TO_AREA, 80, 0, 0)),
              EVENT_DONE);
    EXPECT_EQ(Drain(paid.joined), (std::vector<Message>{Spent(160000), FieldStart(GRANDFURY_AREA_FIELD)}))
        << "the entrance is not open yet";
    EXPECT_EQ(TakeGrandFuryRequest(paid.info, enter), EVENT_CLOSED);

    At(12, 50);
    EnterServerUpdate();
    StepServerEvents();
    StepServerEvents();
    LeaveServerUpdate();
    EXPECT_EQ(Drain(paid.joined),
              (std::vector<Message>{BytesOf(MakeGrandFuryState(GRANDFURY_STATE_ENTRANCE, 0, 600, 0))}))
        << "told once";
    EXPECT_EQ(Drain(other.joined), std::vector<Message>{});

    EXPECT_TRUE(SendLayout(other, enter));
    EXPECT_EQ(TakeGrandFuryRequest(other.info, enter), EVENT_NOT_PAID);
    EXPECT_EQ(Drain(other.joined), std::vector<Message>{});
    EXPECT_TRUE(SendLayout(paid, enter));
    EXPECT_EQ(Drain(paid.joined),
              (std::vector<Message>{Warp(GRANDFURY_AREA_FIELD, GRANDFURY_ARENA_X, GRANDFURY_ARENA_Z)}));

    At(13, 50);
    EXPECT_EQ(TakeGrandFuryRequest(paid.info, enter), EVENT_NOT_PAID) << "the move paid for the last fight";
    EXPECT_EQ(TakeGrandFuryRequest(paid.info, MakeGrandFuryRequest(GRANDFURY_EXCHANGE, 100, 1, 2)),
              EVENT_NO_KEEPER)
        << "the exchange in the arena, away from the keeper";
}

// The window's exchange at the keeper: every event item the server's lists show on the player goes
// (his client lets go of all of them) and one item of the code his client made room for comes, in
// the exchange's message and on his lists; without an event item nothing moves.
TEST_F(NpcEventsTest, TheExchangeTakesTheEventItemsAndGivesTheRewardOnce) {
    smUNIT* keeper = Keeper(40, 0);
    DefineItem(GRANDFURY_REWARD_ROOM_ITEM, 100);
    Player pl = EnterWith("acct1", "Trader", 80, {}, 0);
    ASSERT_NE(pl.info, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(TrackItem(pl.info, GRANDFURY_EXCHANGE_ITEM, 500 + i, 600 + i), 0);
    Talk(pl, keeper);
    // The words the client names of its first event item are not what the server goes by.
    const sGRANDFURY_STATE exchange = MakeGrandFuryRequest(GRANDFURY_EXCHANGE, 0, 1, 2);
    EXPECT_TRUE(SendLayout(pl, exchange));
    const std::vector<Message> sent = Drain(pl.joined);
    ASSERT_EQ(sent.size(), 1u);
    sGRANDFURY_EXCHANGE given;
    ASSERT_TRUE(ReadMessage(sent[0].data(), static_cast<int>(sent[0].size()), &given));
    EXPECT_EQ(given.item.itemCode, GRANDFURY_REWARD_ROOM_ITEM);
    EXPECT_EQ(given.item.info.code, GRANDFURY_REWARD_ROOM_ITEM);
    EXPECT_NE(given.item.info.checksum, 0) << "stamped";
    EXPECT_TRUE(Followed(pl, GRANDFURY_EXCHANGE_ITEM).empty());
    EXPECT_EQ(Followed(pl, GRANDFURY_REWARD_ROOM_ITEM), (std::vector<Key>{KeyOf(given.item.info)}));

    // Again, with no event item left: nothing is taken or given.
    EXPECT_EQ(TakeGrandFuryRequest(pl.info, exchange), EVENT_NOT_CARRIED);
    EXPECT_EQ(Drain(pl.joined), std::vector<Message>{});
    EXPECT_EQ(Followed(pl, GRANDFURY_REWARD_ROOM_ITEM).size(), 1u);
    Leave(pl);
}

// The survival arena's rooms are for those who paid its fee: the events' step sends anyone else
// found in either of its boxes back to the town, and leaves the rest where they are.
TEST_F(NpcEventsTest, TheSurvivalArenaSendsBackWhoeverDidNotPayItsFee) {
    struct Case {
        const char* what;
        bool paid;
        int admin;
        int field;
        int x, y, z; // map units
        bool sentBack;
    };
    const Case cases[] = {
        {"unpaid, in a room", false, 0, SURVIVAL_ARENA_FIELD, 19485, 1154, 2615, true},
        {"unpaid, in the lower box", false, 0, SURVIVAL_ARENA_FIELD, 20000, 349, 15000, true},
        {"paid, in a room", true, 0, SURVIVAL_ARENA_FIELD, 19485, 1154, 2615, false},
        {"an administrator", false, 1, SURVIVAL_ARENA_FIELD, 19485, 1154, 2615, false},
        {"unpaid, on the box's bound", false, 0, SURVIVAL_ARENA_FIELD, 18516, 1154, 2615, false},
        {"unpaid, between the boxes", false, 0, SURVIVAL_ARENA_FIELD, 19485, 1154, 8000, false},
        {"the same place in another field", false, 0, kField, 19485, 1154, 2615, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        smUNIT* keeper = Keeper(40, 0);
        Player pl = EnterWith("acct" + std::to_string(n), "Hero" + std::to_string(n), 20, {}, 10000);
        ASSERT_NE(pl.info, nullptr);
        if (c.paid) {
            Talk(pl, keeper);
            EXPECT_TRUE(SendLayout(pl, MakeEventFee(6000)));
            Drain(pl.joined);
        }
        ScopedValue admin(pl.info->nAdminLevel, c.admin);
        pl.info->nField = c.field;
        pl.info->x = c.x * 256;
        pl.info->y = c.y * 256;
        pl.info->z = c.z * 256;
        EnterServerUpdate();
        StepServerEvents();
        LeaveServerUpdate();
        if (c.sentBack) {
            EXPECT_EQ(Drain(pl.joined), (std::vector<Message>{FieldStart(EVENT_TOWN_FIELD)}));
            EXPECT_EQ(pl.info->nField, EVENT_TOWN_FIELD);
        } else {
            EXPECT_EQ(Drain(pl.joined), std::vector<Message>{});
            EXPECT_EQ(pl.info->nField, c.field);
        }
        Leave(pl);
    }
}

// The server keeps no star points: every star request is answered with none; the gold a purchase
// spent in the client comes back to it as granted gold, and the server's gold stays as it was.
TEST_F(NpcEventsTest, AStarPurchaseIsRefusedAndItsGoldGivenBack) {
    struct Case {
        const char* what;
        sTRADE_CONFIRM request;
        bool refunded;
    };
    const Case cases[] = {
        {"the count", MakeTradeConfirm(0, 0), false},
        {"two stars", MakeTradeConfirm(STAR_PURCHASE, 200000), true},
        {"all his gold", MakeTradeConfirm(STAR_PURCHASE, 500000), true},
        {"more than his gold", MakeTradeConfirm(STAR_PURCHASE, 600000), false},
        {"part of a star", MakeTradeConfirm(STAR_PURCHASE, 150000), false},
        {"a negative price", MakeTradeConfirm(STAR_PURCHASE, -200000), false},
        {"vouchers", MakeTradeConfirm(0, 300000), false},
    };
    Player pl = EnterWith("acct", "Hero", 20, {}, 500000);
    ASSERT_NE(pl.info, nullptr);
    const Message none = BytesOf(MakeTradeConfirm(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t granted = pl.info->nGoldGranted;
        EXPECT_TRUE(SendLayout(pl, c.request));
        const std::vector<Message> sent = Drain(pl.joined);
        ASSERT_EQ(sent.size(), c.refunded ? 2u : 1u);
        EXPECT_EQ(sent.back(), none);
        if (c.refunded) {
            EXPECT_EQ(CodeOf(sent.front()), MSG_ITEM_RECEIVED);
            EXPECT_EQ(pl.info->nGoldGranted - granted, c.request.value);
        }
        EXPECT_EQ(pl.info->nMoney, 500000);
    }
}

// The boss fight of the hour, for those who paid the move for it and stand in the arena at the full
// hour: the boss of the hour comes to the arena's middle, its players see the fight begin and the
// boss's life on their bar; its death (with the event's sound) or its time ends the fight for them.
// A player in the arena who did not pay sees none of it; an arena without a payer gets no boss.
class GrandFuryFightTest : public NpcEventsTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(NpcEventsTest::SetUp());
        ServerArea* area = &AreaTable[GRANDFURY_AREA_FIELD];
        area->stage =
            world_test::TiledGround(GRANDFURY_ARENA_X, GRANDFURY_ARENA_Z, kGround, 1000, 1000, 0, 256);
        area->field = &FieldTable[GRANDFURY_AREA_FIELD];
        area->spawnSet.perSpawn = 100;
        area->spawnSet.maxLive = 100;
        area->spawnPoints[0] = {1, GRANDFURY_ARENA_X, GRANDFURY_ARENA_Z};
        area->playersNear[0] = 1;
        for (const char* name : GrandFuryBossNames) {
            const int i = nMonsterRows++;
            std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
            std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
            std::snprintf(MonsterRows[i].szName, sizeof MonsterRows[i].szName, "%s", name);
            MonsterRows[i].kind = UNIT_KIND_MONSTER;
            MonsterRows[i].monsterCode = 0x7000 + i;
            MonsterRows[i].level = 90;
            MonsterRows[i].life = MonsterRows[i].lifeMax = 5000;
            MonsterInfos[i].group[0] = MonsterInfos[i].group[1] = 1;
        }
    }

    static void Step() {
        EnterServerUpdate();
        StepGrandFuryFight();
        LeaveServerUpdate();
    }
    static Message State(int state, int selector, int alive) {
        return BytesOf(MakeGrandFuryState(state, selector, 0, alive));
    }
    static Message Bar(int current, int maximum) { return BytesOf(MakeGrandFuryBar(current, maximum)); }
    static std::vector<Message> WithCode(const std::vector<Message>& got, uint32_t code) {
        std::vector<Message> out;
        for (const Message& m : got)
            if (m.size() >= 8 && CodeOf(m) == code) out.push_back(m);
        return out;
    }
    static std::vector<smUNIT*> Monsters() {
        const ServerArea& area = AreaTable[GRANDFURY_AREA_FIELD];
        std::vector<smUNIT*> out;
        for (int i = 0; i < area.monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
            if (area.monsters[i]) out.push_back(area.monsters[i]);
        return out;
    }

    // A player who pays the move at 12:50 and, when `enters`, goes into the arena.
    Player Payer(const std::string& name, smUNIT* keeper, bool enters) {
        Player pl = EnterWith("acct" + name, name, 80, {}, 200000);
        if (!pl.info) return pl;
        Talk(pl, keeper);
        EXPECT_TRUE(SendLayout(pl, MakeGrandFuryRequest(GRANDFURY_MOVE_TO_AREA, 80, 0, 0)));
        if (enters) EXPECT_TRUE(SendLayout(pl, MakeGrandFuryRequest(GRANDFURY_ENTER_ARENA, 0, 0, 0)));
        Drain(pl.joined);
        return pl;
    }

    ScopedBytes<GrandFuryFight> fight_{GrandFury};
    ScopedValue<int> rows_{nMonsterRows};
    ScopedValue<DWORD> tick_{dwServerTick, 100000};
};

TEST_F(GrandFuryFightTest, TheBossComesAtTheFullHourForThoseWhoPaidAndIsBeaten) {
    At(12, 50);
    smUNIT* keeper = Keeper(40, 0);
    Player payer = Payer("Payer", keeper, true);
    ASSERT_NE(payer.info, nullptr);
    ASSERT_TRUE(IsInGrandFuryArena(payer.info->x, payer.info->z));
    // One who did not pay, standing in the arena all the same.
    Player other = EnterWith("acctOther", "Other", 80, {}, 200000);
    ASSERT_NE(other.info, nullptr);
    other.info->nField = GRANDFURY_AREA_FIELD;
    other.info->x = payer.info->x;
    other.info->z = payer.info->z;

    Step();
    At(12, 59);
    Step();
    EXPECT_TRUE(Monsters().empty()) << "no boss before the full hour";
    At(13, 0);
    Step();
    const int selector = GetGrandFurySelector(GrandFury.paidHour);
    ASSERT_EQ(Monsters().size(), 1u);
    smUNIT* boss = Monsters()[0];
    EXPECT_STREQ(boss->smCharInfo.szName, GrandFuryBossNames[selector]);
    EXPECT_EQ(boss->pX, GRANDFURY_ARENA_X * 256);
    EXPECT_EQ(boss->pZ, GRANDFURY_ARENA_Z * 256);
    EXPECT_EQ(Drain(payer.joined),
              (std::vector<Message>{State(GRANDFURY_STATE_FIGHT, selector, 1), Bar(5000, 5000)}));
    EXPECT_EQ(IsInGrandFuryFight(payer.info), 1);
    EXPECT_EQ(IsInGrandFuryFight(other.info), 0);
    // The one who did not pay leaves the arena as the fight begins, and sees none of it.
    EXPECT_EQ(Drain(other.joined), (std::vector<Message>{FieldStart(GRANDFURY_AREA_FIELD)}));

    Step();
    EXPECT_EQ(Drain(payer.joined), std::vector<Message>{}) << "an unchanged bar is not sent again";
    boss->smCharInfo.life = 3200;
    Step();
    EXPECT_EQ(Drain(payer.joined), (std::vector<Message>{Bar(3200, 5000)}));

    boss->smCharInfo.life = 0;
    Step();
    EXPECT_EQ(Drain(payer.joined),
              (std::vector<Message>{Bar(0, 5000), State(GRANDFURY_STATE_SOUND, selector, 0),
                                    State(GRANDFURY_STATE_FIGHT, selector, 0)}));
    EXPECT_EQ(Drain(other.joined), std::vector<Message>{});
    EXPECT_EQ(IsInGrandFuryFight(payer.info), 0);
    Step();
    EXPECT_EQ(Drain(payer.joined), std::vector<Message>{}) << "the fight ended once";
}

TEST_F(GrandFuryFightTest, ABossNotBeatenInTimeLeavesTheArena) {
    At(12, 50);
    smUNIT* keeper = Keeper(40, 0);
    Player payer = Payer("Payer", keeper, true);
    ASSERT_NE(payer.info, nullptr);
    Step();
    At(13, 0);
    Step();
    ASSERT_EQ(Monsters().size(), 1u);
    const int selector = GetGrandFurySelector(GrandFury.paidHour);
    Drain(payer.joined);
    dwServerTick += GRANDFURY_FIGHT_MS - 1;
    Step();
    EXPECT_EQ(Monsters().size(), 1u) << "still in its time";
    dwServerTick += 1;
    Step();
    EXPECT_TRUE(Monsters().empty());
    EXPECT_EQ(Drain(payer.joined), (std::vector<Message>{State(GRANDFURY_STATE_FIGHT, selector, 0)}));
}

TEST_F(GrandFuryFightTest, NoBossComesWhenNoPayerStandsInTheArena) {
    struct Case {
        const char* what;
        bool paid, enters;
    };
    const Case cases[] = {
        {"paid but stayed at the area's start", true, false},
        {"in the arena without paying", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        ScopedBytes<GrandFuryFight> fight(GrandFury);
        At(12, 50);
        smUNIT* keeper = Keeper(40, 0);
        Player pl = c.paid
                        ? Payer("Hero" + std::to_string(n), keeper, c.enters)
                        : EnterWith("acct" + std::to_string(n), "Hero" + std::to_string(n), 80, {}, 200000);
        ASSERT_NE(pl.info, nullptr);
        if (!c.paid) {
            pl.info->nField = GRANDFURY_AREA_FIELD;
            pl.info->x = GRANDFURY_ARENA_X * 256;
            pl.info->z = GRANDFURY_ARENA_Z * 256;
        }
        Step();
        At(13, 0);
        Step();
        EXPECT_TRUE(Monsters().empty());
        EXPECT_EQ(GrandFury.paidHour, 0);
        EXPECT_EQ(Drain(pl.joined), std::vector<Message>{});
        Leave(pl);
    }
}

// The fight is for those who paid its move: as it begins, and at every events' step while it runs,
// whoever else stands in its arena (an administrator aside) goes back to the event area's start;
// the payers stay, and so does anyone outside the arena's rectangle or in another field.
TEST_F(GrandFuryFightTest, OnlyThoseWhoPaidStayInTheArenaWhileTheFightRuns) {
    enum When { AT_THE_START, WALKS_IN_DURING };
    struct Case {
        const char* what;
        bool paid;
        int admin;
        int field;
        int x, z; // map units
        When when;
        bool sentOut;
    };
    constexpr int AX = GRANDFURY_ARENA_X, AZ = GRANDFURY_ARENA_Z;
    const Case cases[] = {
        {"paid, in the arena", true, 0, GRANDFURY_AREA_FIELD, AX, AZ, AT_THE_START, false},
        {"unpaid, in the arena", false, 0, GRANDFURY_AREA_FIELD, AX, AZ, AT_THE_START, true},
        {"unpaid, walks in during the fight", false, 0, GRANDFURY_AREA_FIELD, AX, AZ, WALKS_IN_DURING, true},
        {"unpaid, on the arena's edge", false, 0, GRANDFURY_AREA_FIELD, -4105, -43634, AT_THE_START, true},
        {"unpaid, just past the edge", false, 0, GRANDFURY_AREA_FIELD, -4106, -43634, WALKS_IN_DURING, false},
        {"unpaid administrator", false, 1, GRANDFURY_AREA_FIELD, AX, AZ, AT_THE_START, false},
        {"unpaid, the same place in another field", false, 0, kField, AX, AZ, WALKS_IN_DURING, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        ScopedBytes<GrandFuryFight> fight(GrandFury);
        At(12, 50);
        smUNIT* keeper = Keeper(40, 0);
        // The fight's own payer, so that the boss comes.
        Player payer = Payer("Payer" + std::to_string(n), keeper, true);
        ASSERT_NE(payer.info, nullptr);
        Player pl = c.paid
                        ? Payer("Hero" + std::to_string(n), keeper, true)
                        : EnterWith("acct" + std::to_string(n), "Hero" + std::to_string(n), 80, {}, 200000);
        ASSERT_NE(pl.info, nullptr);
        ScopedValue admin(pl.info->nAdminLevel, c.admin);
        const auto place = [&] {
            pl.info->nField = c.field;
            pl.info->x = c.x * 256;
            pl.info->z = c.z * 256;
        };
        if (c.when == AT_THE_START) place();
        Step();
        At(13, 0);
        Step();
        ASSERT_NE(GrandFury.paidHour, 0);
        Drain(payer.joined);
        if (c.when == WALKS_IN_DURING) {
            Drain(pl.joined);
            place();
            EnterServerUpdate();
            StepServerEvents();
            LeaveServerUpdate();
        }
        const std::vector<Message> got = Drain(pl.joined);
        const std::vector<Message> warps = WithCode(got, MSG_WARP_FIELD);
        if (c.sentOut) {
            EXPECT_EQ(warps, (std::vector<Message>{FieldStart(GRANDFURY_AREA_FIELD)}));
            EXPECT_EQ(pl.info->nField, GRANDFURY_AREA_FIELD);
            EXPECT_FALSE(IsInGrandFuryArena(pl.info->x, pl.info->z));
        } else {
            EXPECT_EQ(warps, std::vector<Message>{});
            EXPECT_EQ(pl.info->nField, c.field);
            EXPECT_EQ(pl.info->x, c.x * 256);
        }
        EXPECT_EQ(Drain(payer.joined), std::vector<Message>{}) << "the payer stays where he is";
        for (smUNIT* u : Monsters())
            u->smCharInfo.life = 0;
        Step();
        Leave(pl);
        Leave(payer);
    }
}

} // namespace
} // namespace holdings_test
