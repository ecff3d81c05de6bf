// The timed boss event of field 42 on a running test server with a driven server clock: the trigger
// and its hourly lock, the waves while few are alive, the boss by the kills, and the ends by time
// and by the boss's death, with the signals the players near the temple get.
#include "event_fixture.h"

#include "gamedata/motion_states.h"
#include "messages/chat_input.h"
#include "net/message_reader.h"
#include "messages/party_messages.h"
#include "server/players/server_messages.h"
#include "server/players/unit_streams.h"
#include "support/scripted_client.h"

#include <cstdlib>
#include <string>

namespace area_event_test {

using namespace event_test;

constexpr uint32_t kEventSignal = 0x503220B0;
constexpr char kTrigger[] = "ノロワレシモノ";
constexpr char kIdleReply[] = "神殿秘書 : 主はただ今外出しております。また後程いらしていただけますか？";
constexpr char kRunningReply[] =
    "神殿ボス : 我と戦いたいなら、まず我の部下を倒してみろ！そうしたら相手をしてやる！";

class AreaEventTest : public EventWorldTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EventWorldTest::SetUp());
        area = FieldArea(EVENT_FIELD, EVENT_CENTRE_X, EVENT_CENTRE_Z, 192);
        for (const EventMonsterEntry& e : EventWaveRow.entries)
            if (e.name[0]) Row(e.name, 0x4000 + nMonsterRows);
        for (const EventMonsterRow& r : EventBossRows)
            for (const EventMonsterEntry& e : r.entries)
                if (e.name[0] && std::strlen(e.name) < 32)
                    Row(e.name, 0x4100 + nMonsterRows)->displayMode = 1;
        AreaEventStep(area);
        slot = &AreaEventSlots[EVENT_FIELD];
        near = Player(&nearClient, 41, EVENT_FIELD, EVENT_CENTRE_X + 100, EVENT_CENTRE_Z - 100);
        far = Player(&farClient, 42, EVENT_FIELD, EVENT_CENTRE_X + 800, EVENT_CENTRE_Z);
        ASSERT_TRUE(near && far);
    }

    std::vector<smUNIT*> EventMonsters() const {
        std::vector<smUNIT*> out;
        for (smUNIT* u : Monsters(area))
            if (u->eventTag == EVENT_TAG) out.push_back(u);
        return out;
    }

    // The kinds of the event signals the client got.
    std::vector<int> Signals(const Client& c) {
        std::vector<int> kinds;
        for (const auto& m : Sent(c, kEventSignal)) {
            EXPECT_EQ(m.size(), static_cast<size_t>(EVENT_SIGNAL_SIZE));
            EXPECT_EQ(Word(m, 12), 100);
            kinds.push_back(Word(m, 8));
        }
        return kinds;
    }

    std::vector<std::string> Notices(const Client& c) {
        std::vector<std::string> texts;
        for (const auto& m : Sent(c, MSG_NOTICE_TEXT)) {
            EXPECT_EQ(Word(m, 8), 0);
            texts.emplace_back(reinterpret_cast<const char*>(m.data() + 16), m.size() - 16);
            texts.back().resize(std::strlen(texts.back().c_str()));
        }
        return texts;
    }

    void StartEvent() {
        ASSERT_EQ(OnEventChat(near, kTrigger), 1);
        ASSERT_NE(slot->eventEnd, 0u);
    }

    void At(uint32_t ms) { SetTick(start + ms); }

    // Event monsters of the first wave entry, made directly: the last made.
    smUNIT* MakeEventMonsters(int n) {
        smUNIT* last = nullptr;
        for (int i = 0; i < n; ++i) {
            last = SpawnEventMonster(slot, &MonsterRows[0], EVENT_CENTRE_X, EVENT_CENTRE_Z);
            EXPECT_NE(last, nullptr);
        }
        return last;
    }

    ServerArea* area = nullptr;
    AreaEventSlot* slot = nullptr;
    Client nearClient, farClient;
    rsPLAYINFO* near = nullptr;
    rsPLAYINFO* far = nullptr;
    const uint32_t start = dwServerTick;
};

TEST_F(AreaEventTest, TheSlotsAreFilledOnTheFirstStep) {
    for (int i = 0; i < EVENT_SLOTS; ++i) {
        EXPECT_EQ(AreaEventSlots[i].field, i);
        EXPECT_EQ(AreaEventSlots[i].area, i == EVENT_FIELD ? area : nullptr) << i;
        EXPECT_EQ(AreaEventSlots[i].eventEnd, 0u);
    }
}

TEST_F(AreaEventTest, ASecondTriggerWithinTheHourGetsTheReply) {
    ASSERT_EQ(OnEventChat(near, "いざ ノロワレシモノ よ、来たれ"), 1); // inside a longer line
    EXPECT_EQ(slot->eventEnd, start + EVENT_LENGTH_MS);
    EXPECT_EQ(slot->nextStart, start + EVENT_LOCK_MS);
    EXPECT_EQ(slot->bossTime, start + 10 * 60000u);
    EXPECT_EQ(slot->active, 1);
    EXPECT_NE(EventWaveRow.entries[0].row, nullptr);
    EXPECT_EQ(Signals(nearClient), std::vector<int>{EVENT_STARTED});
    EXPECT_TRUE(Signals(farClient).empty());

    At(60000);
    ASSERT_EQ(OnEventChat(near, "カミノシレン"), 1);
    EXPECT_EQ(slot->eventEnd, start + EVENT_LENGTH_MS); // not started again
    EXPECT_EQ(Notices(nearClient), std::vector<std::string>{kRunningReply});
    // After the end, still within the hour: the other reply.
    At(EVENT_LENGTH_MS);
    EventStep(slot);
    At(EVENT_LENGTH_MS + 1000);
    ASSERT_EQ(OnEventChat(near, kTrigger), 1);
    EXPECT_EQ(slot->eventEnd, 0u);
    EXPECT_EQ(Notices(nearClient), std::vector<std::string>{kIdleReply});
    // An hour after the start it starts again.
    At(EVENT_LOCK_MS);
    ASSERT_EQ(OnEventChat(near, kTrigger), 1);
    EXPECT_EQ(slot->eventEnd, start + EVENT_LOCK_MS + EVENT_LENGTH_MS);
}

TEST_F(AreaEventTest, OnlyATriggerSaidNearTheTempleInField42Counts) {
    struct Case {
        const char* what;
        int field, dx;
        const char* text;
    };
    const Case cases[] = {
        {"no phrase", EVENT_FIELD, 0, "こんにちは"},
        {"at the radius", EVENT_FIELD, EVENT_RADIUS, kTrigger},
        {"another field", 41, 0, kTrigger},
        {"a field beyond the slots", 64, 0, kTrigger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        near->nField = c.field;
        near->x = (EVENT_CENTRE_X + c.dx) * 256;
        near->z = EVENT_CENTRE_Z * 256;
        EXPECT_EQ(OnEventChat(near, c.text), 0);
        EXPECT_EQ(slot->eventEnd, 0u);
    }
    near->nField = EVENT_FIELD;
    near->x = (EVENT_CENTRE_X + EVENT_RADIUS - 1) * 256;
    EXPECT_EQ(OnEventChat(near, kTrigger), 1);
    EXPECT_NE(slot->eventEnd, 0u);
}

TEST_F(AreaEventTest, TheChatIntakeHandsEachLineToTheEvent) {
    const std::string line = std::string("ねえ、") + "アルジヲヨブゾ" + "!";
    std::vector<BYTE> m =
        testing_support::ScriptedClient::Build(8 + static_cast<int>(line.size()) + 1, MSG_CHAT);
    std::memcpy(m.data() + 8, line.c_str(), line.size() + 1);
    ASSERT_EQ(TakeChat(near, MessageReader(m.data(), static_cast<int>(m.size()))), 1);
    EXPECT_NE(slot->eventEnd, 0u);
    EXPECT_STREQ(near->szChat, line.c_str());
}

TEST_F(AreaEventTest, AWaveComesOnlyWhileFewerThanTenAreAlive) {
    StartEvent();
    struct Case {
        int alive, after;
    };
    for (const Case& c : {Case{12, 12}, Case{10, 10}, Case{9, 12}, Case{0, 3}}) {
        SCOPED_TRACE(c.alive);
        for (smUNIT* u : EventMonsters()) {
            u->ReleaseModels();
            RemoveAreaMonster(area, u);
        }
        MakeEventMonsters(c.alive);
        // A dead one does not count.
        smUNIT* dead = MakeEventMonsters(1);
        ASSERT_NE(dead, nullptr);
        dead->smCharInfo.life = 0;
        SetTick(slot->nextWave);
        EventStep(slot);
        EXPECT_EQ(CountEventMonsters(slot), c.after);
        EXPECT_EQ(slot->nextWave, dwServerTick + 10000);
        // Nothing more before the next check.
        SetTick(dwServerTick + 9999);
        EventStep(slot);
        EXPECT_EQ(CountEventMonsters(slot), c.after);
    }
}

TEST_F(AreaEventTest, EventMonstersStandAroundTheCentreOnTheGround) {
    StartEvent();
    SetTick(slot->nextWave);
    EventStep(slot);
    const std::vector<smUNIT*> made = EventMonsters();
    ASSERT_EQ(made.size(), 3u);
    for (const smUNIT* u : made) {
        EXPECT_GE(u->pX, (EVENT_CENTRE_X - EVENT_RADIUS / 2) * 256);
        EXPECT_LT(u->pX, (EVENT_CENTRE_X + EVENT_RADIUS / 2) * 256);
        EXPECT_GE(u->pZ, (EVENT_CENTRE_Z - EVENT_RADIUS / 2) * 256);
        EXPECT_LT(u->pZ, (EVENT_CENTRE_Z + EVENT_RADIUS / 2) * 256);
        EXPECT_EQ(u->pY, kGround * 256);
        EXPECT_EQ(u->wanderX, u->pX);
        EXPECT_EQ(u->wanderRadius2, 0x90000);
        EXPECT_EQ(u->smCharInfo.sight, 640000);
        EXPECT_EQ(u->moveMode, 0);
    }
}

TEST_F(AreaEventTest, TheWaveEntriesAreDrawnInAFixedSplit) {
    // A row of one monster whose four entries are told apart by their rows.
    EventMonsterRow row{};
    row.count = 1;
    for (int i = 0; i < 4; ++i) {
        std::snprintf(row.entries[i].name, sizeof row.entries[i].name, "Entry %d", i);
        row.entries[i].row = Row(row.entries[i].name, 0x4200 + i);
    }
    int seen[4] = {};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        win_srand(seed);
        const int r = win_rand() % 100;
        const int expected = r <= 44 ? 0 : r <= 49 ? 3 : r <= 79 ? 1 : 2;
        win_srand(seed);
        ASSERT_EQ(SpawnEventWave(slot, &row, EVENT_CENTRE_X, EVENT_CENTRE_Z, 0), 1);
        smUNIT* u = EventMonsters().back();
        EXPECT_EQ(u->smCharInfo.monsterCode, 0x4200 + expected) << "draw " << r;
        // Spread 0 is taken as 2: one unit either side.
        EXPECT_GE(u->pX, (EVENT_CENTRE_X - 1) * 256);
        EXPECT_LE(u->pX, EVENT_CENTRE_X * 256);
        ++seen[expected];
        u->ReleaseModels();
        RemoveAreaMonster(area, u);
    }
    for (int n : seen)
        EXPECT_GT(n, 0);
    // An entry without a row makes nothing.
    row.entries[0].row = row.entries[1].row = row.entries[2].row = row.entries[3].row = nullptr;
    EXPECT_EQ(SpawnEventWave(slot, &row, EVENT_CENTRE_X, EVENT_CENTRE_Z, 0), 0);
}

TEST_F(AreaEventTest, TheBossAfterTenMinutesIsChosenByTheKills) {
    struct Case {
        int kills;
        const char* boss; // none: no boss comes
    };
    const Case cases[] = {{0, "呪われたウイッチ"},       {79, "呪われたウイッチ"},
                          {80, "呪われたサキュバス"},    {178, "呪われたサキュバス"},
                          {179, "呪われたスティジアン"}, {1000, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kills);
        for (smUNIT* u : EventMonsters()) {
            u->ReleaseModels();
            RemoveAreaMonster(area, u);
        }
        slot->nextStart = 0;
        StartEvent();
        // The half-width names of the second row bind to no row (see below): the row's first name
        // stands in for them, so that every draw of a boss makes one.
        for (int i : {1, 3})
            EventBossRows[1].entries[i].row = EventBossRows[1].entries[0].row;
        slot->kills = c.kills;
        SetTick(slot->bossTime - 1);
        EventStep(slot);
        EXPECT_EQ(CountEventBosses(slot), 0);
        SetTick(slot->nextWave + 10000); // the next wave check after the boss time
        EventStep(slot);
        EXPECT_EQ(slot->bossTime, 0u);
        ASSERT_EQ(CountEventBosses(slot), c.boss ? 1 : 0);
        int waves = 0;
        for (const smUNIT* u : EventMonsters()) {
            if (u->smCharInfo.displayMode != 1) {
                ++waves;
                continue;
            }
            // The boss's entry is drawn from its row: the same name or its partner.
            const EventMonsterRow* row = nullptr;
            for (const EventMonsterRow& r : EventBossRows)
                if (std::strcmp(r.entries[0].name, c.boss) == 0) row = &r;
            ASSERT_NE(row, nullptr);
            bool ofRow = false;
            for (const EventMonsterEntry& e : row->entries)
                ofRow |= e.name[0] && std::strcmp(e.name, u->smCharInfo.szName) == 0;
            EXPECT_TRUE(ofRow) << u->smCharInfo.szName;
            EXPECT_LE(std::abs(u->pX - EVENT_CENTRE_X * 256), 8 * 256);
        }
        EXPECT_EQ(waves, 9); // the two regular waves and the one that comes with the boss
        slot->eventEnd = 0;
    }
}

TEST_F(AreaEventTest, AfterFifteenMinutesWithoutTheBossEveryEventMonsterDies) {
    StartEvent();
    Drain(nearClient);
    SetTick(slot->nextWave);
    EventStep(slot);
    ASSERT_EQ(CountEventMonsters(slot), 3);
    slot->kills = 7;
    At(EVENT_LENGTH_MS - 1);
    EventStep(slot);
    EXPECT_NE(slot->eventEnd, 0u);
    At(EVENT_LENGTH_MS);
    EventStep(slot);
    EXPECT_EQ(slot->eventEnd, 0u);
    EXPECT_EQ(slot->kills, 0);
    EXPECT_EQ(CountEventMonsters(slot), 0);
    for (const smUNIT* u : EventMonsters())
        EXPECT_EQ(u->smCharInfo.life, 0);
    EXPECT_EQ(Signals(nearClient), std::vector<int>{EVENT_ENDED_BY_TIME});
    EXPECT_TRUE(Signals(farClient).empty());
    // No more waves.
    SetTick(dwServerTick + 60000);
    EventStep(slot);
    EXPECT_EQ(CountEventMonsters(slot), 0);
}

TEST_F(AreaEventTest, KillingTheBossEndsTheEventAndKillsAreCounted) {
    StartEvent();
    Drain(nearClient);
    MakeEventMonsters(2);
    smUNIT* plain = CreateMonsterGroup(area, &MonsterRows[1], 1);
    ASSERT_NE(plain, nullptr); // no event tag: not counted
    EXPECT_EQ(OnEventMonsterKilled(near, plain), 0);
    EXPECT_EQ(slot->kills, 0);
    // The kill credit of the play rules hands its kills over.
    smUNIT* victim = EventMonsters()[0];
    victim->smCharInfo.life = 0;
    victim->killerPlayer = near;
    EXPECT_EQ(CreditMonsterKill(victim), 1);
    EXPECT_EQ(slot->kills, 1);
    // An administrator is told the state.
    near->nAdminLevel = 1;
    const EventMonsterRow& bossRow = EventBossRows[0];
    ASSERT_NE(bossRow.entries[0].row, nullptr);
    smUNIT* boss = SpawnEventMonster(slot, bossRow.entries[0].row, EVENT_CENTRE_X, EVENT_CENTRE_Z);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->smCharInfo.displayMode, 1);
    At(1000);
    EXPECT_EQ(OnEventMonsterKilled(near, boss), 1);
    EXPECT_EQ(slot->eventEnd, 0u);
    EXPECT_EQ(slot->kills, 0);
    EXPECT_EQ(CountEventMonsters(slot), 0);
    const auto all = Drain(nearClient);
    bool signal = false, line = false;
    for (const auto& m : all) {
        if (static_cast<uint32_t>(Word(m, 4)) == kEventSignal) signal = Word(m, 8) == EVENT_BOSS_KILLED;
        if (static_cast<uint32_t>(Word(m, 4)) == MSG_MESSAGE_TEXT) {
            const std::string text(reinterpret_cast<const char*>(m.data() + 16));
            // The kills since the boss's death, and the seconds to the end and to the boss as
            // unsigned differences: the end is cleared by then, the boss time still ten minutes on.
            char expected[96];
            std::snprintf(expected, sizeof expected, ">Condition[0] EventPlayTime[%d] BossTime[%d]",
                          static_cast<int>((0u - dwServerTick) / 1000u), (600000 - 1000) / 1000);
            line = text == expected;
        }
    }
    EXPECT_TRUE(signal);
    EXPECT_TRUE(line);
}

TEST_F(AreaEventTest, NamesBindToRowsOfTheSameNameInAnyCase) {
    EventMonsterRow row{};
    std::snprintf(row.entries[0].name, sizeof row.entries[0].name, "Cursed Mummy");
    std::snprintf(row.entries[1].name, sizeof row.entries[1].name, "Nobody Here");
    smUNITINFO* mummy = Row("CURSED mummy", 0x4300);
    ASSERT_EQ(BindEventRow(&row), 1);
    EXPECT_EQ(row.entries[0].row, mummy);
    EXPECT_EQ(row.entries[1].row, nullptr);
    // A bound entry keeps its row.
    smUNITINFO* other = Row("Cursed Mummy", 0x4301);
    BindEventRow(&row);
    EXPECT_EQ(row.entries[0].row, mummy);
    EXPECT_NE(other, mummy);
    // The half-width names are longer than any row's name: they bind to nothing, and the rest of
    // their row still does.
    StartEvent();
    EXPECT_EQ(EventBossRows[1].entries[1].row, nullptr);
    EXPECT_NE(EventBossRows[1].entries[0].row, nullptr);
    EXPECT_STREQ(EventBossRows[0].entries[1].name, "呪われた インキュバス");
    EXPECT_NE(EventBossRows[0].entries[1].row, nullptr);
}

// The event's rows as the monster rows spell their names: every entry, count and threshold of each
// row, since one lost blank in a name leaves its monster unbound and the wave short of it.
TEST(AreaEventRowsTest, TheWaveAndBossRowsHoldTheirNamesCountsAndThresholds) {
    struct Expected {
        const EventMonsterRow* row;
        const char* names[EVENT_ROW_ENTRIES];
        int count, threshold, bossDelayMinutes, waveIntervalSeconds;
    } rows[] = {
        {&EventWaveRow,
         {"呪われたマミー", "呪われたオーム", "呪われたキングホピー", "呪われたメトロン", ""},
         3,
         0,
         10,
         10},
        {&EventBossRows[0],
         {"呪われたウイッチ", "呪われた インキュバス", "呪われたウイッチ", "呪われたインキュバス", ""},
         1,
         80,
         0,
         0},
        {&EventBossRows[1],
         {"呪われたサキュバス", "呪われたｲﾝｷｭﾊﾞｽｻﾏﾅｰ ", "呪われたサキュバス", "呪われたｲﾝｷｭﾊﾞｽｻﾏﾅｰ ", ""},
         1,
         179,
         0,
         0},
        {&EventBossRows[2],
         {"呪われたスティジアン", "呪われたカオスカラ", "呪われたスティジアン", "呪われたカオスカラ", ""},
         1,
         1000,
         0,
         0},
        {&EventBossRows[3], {"", "", "", "", ""}, 1, 50, 0, 0},
    };
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.threshold);
        for (int i = 0; i < EVENT_ROW_ENTRIES; ++i)
            EXPECT_STREQ(e.row->entries[i].name, e.names[i]) << i;
        EXPECT_EQ(e.row->count, e.count);
        EXPECT_EQ(e.row->threshold, e.threshold);
        EXPECT_EQ(e.row->bossDelayMinutes, e.bossDelayMinutes);
        EXPECT_EQ(e.row->waveIntervalSeconds, e.waveIntervalSeconds);
    }
}

} // namespace area_event_test
