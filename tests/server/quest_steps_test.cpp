// The fifth class quest's steps outside the game command, as clients send them through the intake:
// the way into the last hunt, its monster, and giving it up, each decided on the server's copy.
#include "net/message_checks.h"
#include "protocol/progress_messages.h"
#include "protocol/quest_steps.h"
#include "server/rules/item_lists.h"
#include "server/rules/quest_commands.h"
#include "server/rules/quest_steps.h"
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "support/scripted_client.h"
#include "units/unit.h"
#include "world_fixture.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using server_test::Client;
using server_test::ServerTest;
using testing_support::ScopedValue;
using testing_support::ScriptedClient;
using namespace world_test;

using Message = std::vector<BYTE>;

// Both players enter this field, and its spawn settings are written over in SetUp.
constexpr int kHuntField = 7;
constexpr int kHuntGround = 10; // map units

// The whole object is copied, so a comparison with a received message covers every byte of the
// step, not only the fields a test names.
Message QuestStepBytes(const sQUEST_STEP& step) {
    return Message(reinterpret_cast<const BYTE*>(&step), reinterpret_cast<const BYTE*>(&step) + sizeof step);
}

// A step as the client sends it, cut to size bytes.
Message StepBytes(uint32_t code, int32_t state, int32_t quest, int size = QUEST_STEP_SIZE) {
    // Built at full size first, then cut. With size 20 the tail is dropped and the length stored
    // in the first four bytes becomes 20 too, so the stated length still agrees with the bytes
    // sent and the message is only too short, not inconsistent.
    Message m = QuestStepBytes(MakeQuestStep(code, state, quest, CLASS_QUEST_STEP_VALUE, 0));
    m.resize(size);
    std::memcpy(m.data(), &size, 4);
    return m;
}

// Giving up as the client sends it: the quest, then its state.
Message AbandonBytes(int32_t quest, int32_t state, int size = QUEST_STEP_SIZE) {
    // The order is quest, then state, the reverse of StepBytes. Both are plain integers, so
    // swapped arguments compile silently; a case of the abandon test sends them that way on
    // purpose.
    const sQUEST_ABANDON message = MakeQuestAbandon(quest, state);
    Message m(reinterpret_cast<const BYTE*>(&message),
              reinterpret_cast<const BYTE*>(&message) + sizeof message);
    m.resize(size);
    std::memcpy(m.data(), &size, 4);
    return m;
}

// Two players stand in one field, both at the quest's level. The first does the quest; the second
// sends the same messages from its own connection, to show that a step acts on its sender alone.
// Tests set the stage and the tracked items directly on the server's players, send bytes through a
// ScriptedClient, then look at the server's state and at what each Client received.
class QuestStepTest : public ServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        // Emptied so that the row added by HuntedRow is row 0 and the only monster in the table.
        nMonsterRows = 0;
        AreaTable[kHuntField].stage = TiledGround(0, 0, kHuntGround, 1000, 1000, 0, 128);
        AreaTable[kHuntField].spawnSet.perSpawn = 3;
        area = &AreaTable[kHuntField];
        area->spawnPoints[0] = {1, 40, 40};
        player = EnterAt(&cl, 21, 10, 12);
        ASSERT_NE(player, nullptr);
        // Heights on a unit are in 1/256 of a map unit, so 10 * 256 = 2560 puts the player level
        // with the ground laid above.
        player->y = kHuntGround * 256;
        player->CharInfo.level = CLASS_QUEST_5_LEVEL;
        // Made only after EnterAt has been given cl, because it takes the connection from cl.s.
        client = ScriptedClient(cl.s);
        other = EnterAt(&otherCl, 22, 10, 12);
        ASSERT_NE(other, nullptr);
        other->CharInfo.level = CLASS_QUEST_5_LEVEL;
        otherClient = ScriptedClient(otherCl.s);
        HuntedRow();
    }

    // Adds the monster the hunt looks up by name. The row and its info share one index, so both
    // are cleared together before the few fields needed are filled in; the first row gets code 100
    // and starts with full life, 100 of 100.
    void HuntedRow() {
        const int i = nMonsterRows++;
        std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
        std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
        std::snprintf(MonsterRows[i].szName, sizeof MonsterRows[i].szName, "%s", CLASS_QUEST_5_HUNTED);
        MonsterRows[i].kind = UNIT_KIND_MONSTER;
        MonsterRows[i].monsterCode = 100 + i;
        MonsterRows[i].life = MonsterRows[i].lifeMax = 100;
    }

    // The player carries count items of the code, as the server tracks them.
    static void Carry(rsPLAYINFO* p, uint32_t code, int count) {
        // The two numbers give each item its own identity: three tokens are 1000/2000, 1001/2001
        // and 1002/2002. They start over on each call, so items of different codes may share them
        // and differ by code alone. A negative result from TrackItem means the item was not taken
        // in and fails the test.
        for (int i = 0; i < count; ++i)
            ASSERT_GE(TrackItem(p, code, 1000 + i, 2000 + i), 0);
    }

    static int Carried(const rsPLAYINFO* p, uint32_t code) {
        int n = 0;
        for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
            n += static_cast<uint32_t>(p->ItemTrack[i].code) == code ? 1 : 0;
        return n;
    }

    // Counts by name over the whole unit table, whoever the monster belongs to, so a second one
    // called up by mistake shows. The inUse test comes first so that a name left in a free slot
    // does not count.
    int Hunted() const {
        int n = 0;
        for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
            n += ServerUnits[i].inUse &&
                 std::strcmp(ServerUnits[i].smCharInfo.szName, CLASS_QUEST_5_HUNTED) == 0;
        return n;
    }

    // Empties what the client has received and keeps only the stage messages, so each call reports
    // what came since the last one. Other messages are dropped here and cannot be looked at
    // afterwards.
    std::vector<Message> StageMessages(const Client& c) {
        std::vector<Message> out;
        for (Message& m : Drain(c)) {
            uint32_t code = 0;
            // The code sits after the four length bytes. Anything shorter than 8 bytes has no full
            // code, keeps 0 and is passed over.
            if (m.size() >= 8) std::memcpy(&code, m.data() + 4, 4);
            if (code == MSG_QUEST_STAGE) out.push_back(m);
        }
        return out;
    }

    ScopedWorldData data;
    ScopedValue<DWORD> tick_{dwServerTick};
    // Switched on for each test, since the tokens and quest items are judged by the player's
    // tracked items.
    ScopedValue<int32_t> tracking_{ServerSettings.itemTracking, 1};
    ServerArea* area = nullptr;
    Client cl, otherCl;
    ScriptedClient client, otherClient;
    rsPLAYINFO* player = nullptr;
    rsPLAYINFO* other = nullptr;
};

// The table walks each condition to its edge: level 80 passes and 79 does not, three tokens pass
// and two do not. The other player has the level but carries no tokens, so its step is refused and
// must leave the first player's stage alone too.
TEST_F(QuestStepTest, TheStepBeforeTheHuntSendsItsOwnerThereOnce) {
    struct Case {
        const char* what;
        int level, tokens, stage;
        bool fromOther;
        Message message;
        // These differ on purpose: a step of the right length is handled even when its conditions
        // fail and nothing is sent, while a short one is not handled at all.
        bool handled, sent;
    } cases[] = {
        {"level, tokens and the step", 80, 3, 0, false, StepBytes(MSG_CLASS_QUEST_STEP, 7, 48), true, true},
        {"more tokens than needed", 85, 4, 0, false, StepBytes(MSG_CLASS_QUEST_STEP, 7, 48), true, true},
        {"below the level", 79, 3, 0, false, StepBytes(MSG_CLASS_QUEST_STEP, 7, 48), true, false},
        {"two tokens", 80, 2, 0, false, StepBytes(MSG_CLASS_QUEST_STEP, 7, 48), true, false},
        {"another state", 80, 3, 0, false, StepBytes(MSG_CLASS_QUEST_STEP, 8, 48), true, false},
        {"another quest", 80, 3, 0, false, StepBytes(MSG_CLASS_QUEST_STEP, 7, 16), true, false},
        {"already in the hunt (twice)", 80, 3, 8, false, StepBytes(MSG_CLASS_QUEST_STEP, 7, 48), true, false},
        {"from another player", 80, 3, 0, true, StepBytes(MSG_CLASS_QUEST_STEP, 7, 48), true, false},
        {"too short", 80, 3, 0, false, StepBytes(MSG_CLASS_QUEST_STEP, 7, 48, 20), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the tokens would add up: the case with four would leave the next one with
        // seven.
        std::fill(player->ItemTrack, player->ItemTrack + PLAYER_TRACKED_ITEMS, rsITEM_KEY{});
        player->CharInfo.level = c.level;
        // A case that succeeds leaves the stage at the hunt, which would make the next one fail as
        // already in it.
        player->QuestState.classQuestStage = c.stage;
        Carry(player, CLASS_QUEST_5_TOKEN, c.tokens);
        EXPECT_EQ(SendHandled(c.fromOther ? otherClient : client, c.message), c.handled);
        const std::vector<Message> sent = StageMessages(cl);
        EXPECT_TRUE(StageMessages(otherCl).empty());
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            // Compared byte for byte, so the answer must carry state 7 and quest 48 with both last
            // values 0.
            EXPECT_EQ(sent[0], QuestStepBytes(MakeQuestStep(MSG_QUEST_STAGE, 7, 48, 0, 0)));
            EXPECT_EQ(player->QuestState.classQuestStage, CLASS_QUEST_5_HUNT);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(player->QuestState.classQuestStage, c.stage);
        }
        EXPECT_EQ(other->QuestState.classQuestStage, 0);
        EXPECT_EQ(Carried(player, CLASS_QUEST_5_TOKEN), c.tokens) << "the step takes no token";
    }
}

TEST_F(QuestStepTest, TheHuntCallsUpOneMonsterOnlyInTheHunt) {
    // Outside the hunt nothing comes.
    EXPECT_TRUE(SendHandled(client, StepBytes(MSG_CLASS_QUEST_CHEER, 8, 48)));
    EXPECT_EQ(Hunted(), 0);
    // Set directly rather than through the step before, so this test needs neither tokens nor that
    // step to work.
    player->QuestState.classQuestStage = CLASS_QUEST_5_HUNT;
    EXPECT_TRUE(SendHandled(client, StepBytes(MSG_CLASS_QUEST_CHEER, 7, 48)));
    // The other player's own stage is not the hunt, so the right step from him calls up nothing
    // although the first player is in it.
    EXPECT_TRUE(SendHandled(otherClient, StepBytes(MSG_CLASS_QUEST_CHEER, 8, 48)));
    EXPECT_EQ(Hunted(), 0);
    EXPECT_FALSE(SendHandled(client, StepBytes(MSG_CLASS_QUEST_CHEER, 8, 48, 20)));
    EXPECT_EQ(Hunted(), 0);
    // In it, one at a time however often the step comes.
    EXPECT_TRUE(SendHandled(client, StepBytes(MSG_CLASS_QUEST_CHEER, 8, 48)));
    // Handled like the first, but the monster still alive keeps the count at one.
    EXPECT_TRUE(SendHandled(client, StepBytes(MSG_CLASS_QUEST_CHEER, 8, 48)));
    EXPECT_EQ(Hunted(), 1);
    ASSERT_NE(player->QuestState.pQuestMonster, nullptr);
    EXPECT_EQ(player->QuestState.pQuestMonster->pX, player->x);
    EXPECT_EQ(player->QuestState.pQuestMonster->summoner, nullptr) << "a target, not the player's summon";
}

// Every case starts with the monster alive and the items carried, even the one outside the hunt,
// so a refusal has to leave all of them in place and not merely find nothing to remove.
TEST_F(QuestStepTest, GivingUpTheHuntEndsItsStageMonsterAndQuestItems) {
    struct Case {
        const char* what;
        int stage;
        bool fromOther;
        Message message;
        bool handled, givenUp;
    } cases[] = {
        {"in the hunt", 8, false, AbandonBytes(48, 8), true, true},
        {"not in the hunt", 0, false, AbandonBytes(48, 8), true, false},
        {"another state", 8, false, AbandonBytes(48, 7), true, false},
        {"another quest", 8, false, AbandonBytes(16, 8), true, false},
        {"state and quest swapped", 8, false, AbandonBytes(8, 48), true, false},
        {"from another player", 8, true, AbandonBytes(48, 8), true, false},
        {"too short", 8, false, AbandonBytes(48, 8, 20), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(player->ItemTrack, player->ItemTrack + PLAYER_TRACKED_ITEMS, rsITEM_KEY{});
        // A refused case leaves its monster alive; it is ended here so that Hunted() counts only
        // the one spawned for this case.
        EndQuestMonster(player);
        Carry(player, CLASS_QUEST_5_TOKEN, 3);
        Carry(player, CLASS_QUEST_5_REWARD_ITEM, 1);
        // Must outlast a successful abandon, which shows that only the quest's items are taken.
        Carry(player, 0x01010100, 1); // a weapon of his own
        player->QuestState.classQuestStage = c.stage;
        smUNIT* hunted = SpawnQuestMonster(player, CLASS_QUEST_5_HUNTED);
        ASSERT_NE(hunted, nullptr);
        EXPECT_EQ(SendHandled(c.fromOther ? otherClient : client, c.message), c.handled);
        EXPECT_EQ(player->QuestState.classQuestStage, c.givenUp ? 0 : c.stage);
        EXPECT_EQ(Carried(player, CLASS_QUEST_5_TOKEN), c.givenUp ? 0 : 3);
        EXPECT_EQ(Carried(player, CLASS_QUEST_5_REWARD_ITEM), c.givenUp ? 0 : 1);
        EXPECT_EQ(Carried(player, 0x01010100), 1);
        EXPECT_EQ(Hunted(), c.givenUp ? 0 : 1);
        EXPECT_EQ(HasLivingQuestMonster(player), c.givenUp ? 0 : 1);
        if (c.givenUp) {
            // The same message again finds nothing to give up.
            EXPECT_TRUE(SendHandled(client, c.message));
            EXPECT_EQ(player->QuestState.classQuestStage, 0);
        }
    }
}

// The report is answered with the grant that ends the quest, whose check the client weighs: the
// done flag for the day and no experience (the kills are the client's word), so nothing the server
// keeps of the character moves; midnight clears the flag again. A quest outside the daily ones and
// a short report are answered with nothing.
TEST_F(QuestStepTest, TheDailyReportIsAnsweredWithTheGrantThatEndsIt) {
    const int32_t kills[3] = {58, 59, 0};
    // Same cutting as in StepBytes: the length in front always matches the bytes sent, so the last
    // case fails for being four bytes short.
    auto bytes = [&](int32_t quest, int size) {
        const sDAILY_QUEST_REPORT report = MakeDailyQuestReport(20, quest, 0, 0, kills);
        Message m(reinterpret_cast<const BYTE*>(&report),
                  reinterpret_cast<const BYTE*>(&report) + sizeof report);
        m.resize(static_cast<size_t>(size));
        std::memcpy(m.data(), &size, 4);
        return m;
    };
    // The check is made from the same three values as the grant, so the expected answer differs
    // between quests in both the quest and its check.
    auto grant = [](int32_t quest) {
        const sBOOSTER_GRANT g = MakeBoosterGrant(1, 0, quest, MakeBoosterGrantCheck(1, 0, quest));
        return Message(reinterpret_cast<const BYTE*>(&g), reinterpret_cast<const BYTE*>(&g) + sizeof g);
    };
    // Quests 60 and 82 are the first and last that are answered; 59 and 83 lie just outside. Those
    // two are still handled, with an empty answer.
    struct Case {
        const char* what;
        Message message;
        bool handled;
        std::vector<Message> answer;
    } cases[] = {
        {"a repeat quest", bytes(66, DAILY_QUEST_REPORT_SIZE), true, {grant(66)}},
        {"the same again", bytes(66, DAILY_QUEST_REPORT_SIZE), true, {grant(66)}},
        {"the first daily quest", bytes(60, DAILY_QUEST_REPORT_SIZE), true, {grant(60)}},
        {"the special giver's last", bytes(82, DAILY_QUEST_REPORT_SIZE), true, {grant(82)}},
        {"below the daily quests", bytes(59, DAILY_QUEST_REPORT_SIZE), true, {}},
        {"above the daily quests", bytes(83, DAILY_QUEST_REPORT_SIZE), true, {}},
        {"too short", bytes(66, DAILY_QUEST_REPORT_SIZE - 4), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case, so the second report of quest 66 meets a fresh day and the
        // count checked below comes from this message alone.
        player->nDailyCount1 = 0;
        const smUNITINFO info = player->CharInfo;
        const rsRECORD_STATE record = player->RecordState;
        EXPECT_EQ(SendHandled(client, c.message), c.handled);
        // Takes everything the client received, unfiltered, so an extra message of another kind
        // fails the case as well.
        EXPECT_EQ(Drain(cl), c.answer);
        EXPECT_EQ(player->nDailyCount1, c.answer.empty() ? 0 : 1) << "midnight clears a granted day";
        EXPECT_EQ(std::memcmp(&player->CharInfo, &info, sizeof info), 0) << "no experience, gold or level";
        EXPECT_EQ(std::memcmp(&player->RecordState, &record, sizeof record), 0) << "no experience granted";
    }
}

} // namespace
