// Quest commands on a running test server, as a client sends them and reads the answers: the
// guard of the finished quests, the capped item steps, the one quest monster a player may have,
// the weapon quest's drop roll and the class-up item; and the quest letters' tables.
#include "gamedata/motion_states.h"
#include "messages/party_messages.h"
#include "net/protocol.h"
#include "messages/request_senders.h"
#include "server/rules/item_lists.h"
#include "server/rules/quest_commands.h"
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "support/message_bytes.h"
#include "support/scripted_client.h"
#include "units/unit.h"
#include "world/item_serial.h"
#include "world_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using server_test::Client;
using server_test::ServerTest;
using testing_support::ScriptedClient;
using namespace world_test;

using Message = std::vector<BYTE>;
using net_test::CodeOf;

// Index into AreaTable of the one area SetUp prepares for the player. The summoning test adds a
// second area of its own.
constexpr int kField = 7;
constexpr int kGround = 10; // map units
// An item code that tests also send in the step word of quest 41's command, where it asks for the
// orb's action instead of a numbered step.
constexpr uint32_t kOrb = 0x07011100;
// Used in both ways too: as the item that steps 9 and 10 deliver, and as a step value that asks
// about the event switch or a stone.
constexpr uint32_t kFood = 0x07011200;

// Reads one 32-bit word at a byte offset; memcpy keeps the read legal at any alignment. There is
// no bounds check, so the message must hold offset + 4 bytes. In a quest answer the step is at 8,
// the reward or result at 12, the check at 16 and the quest at 20.
int32_t WordAt(const Message& m, int offset) {
    int32_t v = 0;
    std::memcpy(&v, m.data() + offset, 4);
    return v;
}

// Fixture with one player in one prepared area. Commands leave through client, answers are
// collected from cl, and tests read or set the server's own record through player. Each test fills
// the item and monster tables it needs, since SetUp empties both.
class QuestTest : public ServerTest {
  protected:
    // The order matters: the server starts first, the area gets its ground and spawn point before
    // the player enters, and client is built from the connection that EnterAt was given.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        QuestSettings = sQUEST_SETTINGS{};
        // With both counts at zero only what a test defines exists. The class-up test relies on
        // this when it expects nothing for class 7.
        nItemDefs = 0;
        nMonsterRows = 0;
        AreaTable[kField].stage = TiledGround(0, 0, kGround, 1000, 1000, 0, 128);
        AreaTable[kField].spawnSet.perSpawn = 3;
        area = &AreaTable[kField];
        // AddSpawnPoint writes through area, so the pointer has to be set before this call.
        AddSpawnPoint(40, 40);
        player = EnterAt(&cl, 21, 10, 12);
        ASSERT_NE(player, nullptr);
        // Heights on the player are in 1/256 of a map unit, so ground 10 becomes 2560.
        player->y = kGround * 256;
        // Level 110 is above the level gates tried here (49, 85, 100 and 103), so a test lowers
        // the level only when the gate itself is its subject.
        player->CharInfo.level = 110;
        player->CharInfo.classCode = 2;
        client = ScriptedClient(cl.s);
    }

    // Appends a definition to the item table. The same code may be added more than once with
    // different keys, which the second-key check of quest 40 needs. The table's capacity is not
    // checked.
    void Define(uint32_t code, int32_t key = 0) {
        sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
        std::memset(&def, 0, sizeof def);
        def.item.code = code;
        def.item.unique = key;
        std::snprintf(def.item.name, sizeof def.item.name, "Item %08X", code);
    }

    // Fills the same index in MonsterRows and MonsterInfos, so the two tables stay in step. Life
    // is set to 100 because a unit with life 0 counts as dead to HasLivingQuestMonster.
    void MonsterRow(const char* name) {
        const int i = nMonsterRows++;
        std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
        std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
        std::snprintf(MonsterRows[i].szName, sizeof MonsterRows[i].szName, "%s", name);
        MonsterRows[i].kind = UNIT_KIND_MONSTER;
        // Codes follow the row number: the first row gets 100, the second 101. A test that needs a
        // particular code overwrites it afterwards.
        MonsterRows[i].monsterCode = 100 + i;
        MonsterRows[i].life = MonsterRows[i].lifeMax = 100;
    }

    // Takes the first free slot of the area, where a zero value marks a slot as free. If the slots
    // are all in use, nothing is added and no failure is raised.
    void AddSpawnPoint(int x, int z) {
        for (int i = 0; i < AREA_SPAWN_POINTS; ++i)
            if (!area->spawnPoints[i].value) {
                area->spawnPoints[i] = {1, x, z};
                return;
            }
    }

    // Sends the quest command through the intake.
    void Command(int quest, int step, int32_t value = 0, int32_t extra = 0) {
        // On the wire the step comes before the quest, the reverse of this helper's parameters:
        // step at 8, quest at 12, value at 16, extra at 20. A failed ASSERT leaves only this
        // helper; the test goes on.
        ASSERT_TRUE(SendHandled(client, ScriptedClient::Build(QUEST_COMMAND_SIZE, MSG_GAME_COMMAND,
                                                              {step, quest, value, extra})));
    }

    // Drains the connection and keeps only the messages with this code; the others are lost. A
    // test that needs two kinds of message from one command must call Drain once and sort them
    // itself.
    std::vector<Message> Got(uint32_t code) {
        std::vector<Message> out;
        for (Message& m : Drain(cl))
            if (CodeOf(m) == code) out.push_back(m);
        return out;
    }

    // Counts delivered items with this code, emptying the connection as Got does. Deliveries of
    // other items are discarded, so a second call for another code after the same command would
    // find nothing.
    int Deliveries(uint32_t code) {
        int n = 0;
        for (const Message& m : Drain(cl)) {
            // The item follows an 8-byte header. A shorter message is skipped, because the copy
            // below would read past its end.
            if (CodeOf(m) != MSG_ITEM_RECEIVED || m.size() < 8 + sizeof(sITEMINFO)) continue;
            sITEMINFO item;
            std::memcpy(&item, m.data() + 8, sizeof item);
            n += item.code == code ? 1 : 0;
        }
        return n;
    }

    // Counts units by their slot being in use, not by life: a killed monster still counts until it
    // leaves the world. The tests use this to tell a dead monster from a removed one.
    int UnitsNamed(const char* name) const {
        int n = 0;
        for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
            n += ServerUnits[i].inUse && std::strcmp(ServerUnits[i].smCharInfo.szName, name) == 0 ? 1 : 0;
        return n;
    }

    // The lines of the day's quest record log.
    std::string QuestLog() {
        std::string all;
        const std::filesystem::path folder = game.dir().file("LogFile");
        // The folder may not exist before something has been logged; an empty string then lets a
        // test take the log's length beforehand.
        if (!std::filesystem::exists(folder)) return all;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            // Matches on part of the file name, so the rest of the name does not matter to the
            // tests.
            if (e.path().filename().string().find("(RecordQuest)") == std::string::npos) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            all += s.str();
        }
        return all;
    }

    // This and the two guards below are built before SetUp runs, so they see the global state
    // before the fixture and the tests overwrite it.
    ScopedWorldData data;
    ScopedBytes<sQUEST_SETTINGS> questSettings_{QuestSettings};
    ScopedValue<DWORD> tick_{dwServerTick};
    ServerArea* area = nullptr;
    Client cl;
    ScriptedClient client;
    // Points at the server's own record, so a test sees changes at once and can set levels or
    // flags without a message. It is not freed here.
    rsPLAYINFO* player = nullptr;
};

TEST_F(QuestTest, AFinishedQuestLeavesTheRingAfter32LaterEntries) {
    EXPECT_EQ(IsQuestInRing(player, 41), 0) << "an empty ring holds nothing, not even zeros";
    EXPECT_EQ(IsQuestInRing(player, 0), 0);
    // From here the code 41 has to survive 31 further entries and fall out at the 32nd, which
    // fixes the ring's size at 32.
    AddQuestToRing(player, 41);
    EXPECT_EQ(IsQuestInRing(player, 41), 1);
    // 41 + 65536 is 65577, whose low 16 bits are 41 again, so it matches the stored entry.
    EXPECT_EQ(IsQuestInRing(player, 41 + 65536), 1) << "codes are 16-bit";
    // The command as raw words, for calling the check without the network: size 24, message code,
    // step 3, quest 41, value 0, extra 41.
    const int32_t message[QUEST_COMMAND_WORDS] = {24, static_cast<int32_t>(MSG_GAME_COMMAND), 3, 41, 0, 41};
    EXPECT_EQ(ValidateQuestCommand(player, message), 0);
    for (int i = 0; i < 31; ++i)
        AddQuestToRing(player, 1000 + i);
    EXPECT_EQ(IsQuestInRing(player, 41), 1) << "31 later entries";
    // The 32nd later entry (1000 to 1030 are 31) takes the slot that held 41.
    AddQuestToRing(player, 2000);
    EXPECT_EQ(IsQuestInRing(player, 41), 0) << "32 later entries overwrote it";
    // Acceptance also records the quest: the check itself puts 41 back into the ring, as the next
    // line shows. Calling it twice for one command would therefore refuse the second call.
    EXPECT_EQ(ValidateQuestCommand(player, message), 1);
    EXPECT_EQ(IsQuestInRing(player, 41), 1);
    // Code 8821 is the log entry for a quest found in the ring. A repeated low command is logged
    // as 8820 instead.
    EXPECT_NE(QuestLog().find("( 8821 ) - ( 103 , 0 )"), std::string::npos) << QuestLog();
}

// Two separate guards are at work: one compares the step with the last accepted one, the other
// looks the quest up in the ring. The three messages are chosen so that each refusal can come from
// one of them only.
TEST_F(QuestTest, TheSameLowCommandTwiceIsRefusedAndLogged) {
    const int32_t first[QUEST_COMMAND_WORDS] = {24, static_cast<int32_t>(MSG_GAME_COMMAND), 5, 10, 0, 0};
    const int32_t second[QUEST_COMMAND_WORDS] = {24, static_cast<int32_t>(MSG_GAME_COMMAND), 5, 11, 0, 0};
    const int32_t third[QUEST_COMMAND_WORDS] = {24, static_cast<int32_t>(MSG_GAME_COMMAND), 6, 9, 0, 0};
    EXPECT_EQ(ValidateQuestCommand(player, first), 1);
    EXPECT_EQ(player->QuestState.lastCommand, 5);
    // Quest 11 is not in the ring, so the refusal comes from step 5 being equal to lastCommand.
    EXPECT_EQ(ValidateQuestCommand(player, second), 0) << "another quest with the same command value";
    EXPECT_NE(QuestLog().find("( 8820 ) - ( 90 , 5 )"), std::string::npos) << QuestLog();
    // Step 6 differs from the last command and is accepted. When step 5 is sent again below it is
    // no longer the previous command, so that refusal has to come from the ring.
    EXPECT_EQ(ValidateQuestCommand(player, third), 1);
    EXPECT_EQ(ValidateQuestCommand(player, first), 0) << "quest 10 is in the ring";
}

TEST_F(QuestTest, Quest41RewardsNeedTheLevelTheEarlierStepAndComeOnce) {
    // Step 7 pays only once step 3 has put 41 into the ring. Sending it first, and again at the
    // end, shows both sides of that condition.
    Command(41, 7, 0, 42);
    EXPECT_TRUE(Got(MSG_GAME_COMMAND).empty()) << "quest 41 is not in the ring";
    EXPECT_EQ(player->nExp64, 0);

    // The gate is exact: 102 is refused here and 103 is accepted below.
    player->CharInfo.level = 102;
    Command(41, 3, 0, 41);
    EXPECT_TRUE(Got(MSG_GAME_COMMAND).empty()) << "level 102 is below the gate";

    player->CharInfo.level = 103;
    for (int round = 0; round < 2; ++round) {
        // The client's last word changes from 1000 to 1001 between the rounds, which must not make
        // the second request look new.
        Command(41, 3, 0, 1000 + round); // the ring is keyed by the quest the step ends, not +20
        // One Drain for both kinds, since a Got for the answer would throw the notice away.
        const std::vector<Message> got = Drain(cl);
        std::vector<Message> answers, notices;
        for (const Message& m : got) {
            if (CodeOf(m) == MSG_GAME_COMMAND) answers.push_back(m);
            if (CodeOf(m) == MSG_NOTICE_TEXT) notices.push_back(m);
        }
        if (round == 1) {
            EXPECT_TRUE(answers.empty()) << "given once";
            continue;
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].size(), static_cast<size_t>(QUEST_COMMAND_SIZE));
        EXPECT_EQ(WordAt(answers[0], 8), 3);
        EXPECT_EQ(WordAt(answers[0], 12), QUEST_41_EXPERIENCE);
        // The check is computed from the step and the reward together, so an answer with either of
        // them changed would not match it.
        EXPECT_EQ(WordAt(answers[0], 16), MakeQuestAnswerCheck(3, QUEST_41_EXPERIENCE))
            << "the client grants only with this check";
        // The answer names quest 41, not the 1000 the client sent in that word.
        EXPECT_EQ(WordAt(answers[0], 20), 41);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(WordAt(notices[0], 8), 3);
    }
    // Read after both rounds: the total equals a single reward, so the refused repeat added no
    // experience either.
    EXPECT_EQ(player->nExp64, QUEST_41_EXPERIENCE);
    EXPECT_EQ(player->QuestState.bExpChanged, 1);
    Command(41, 7, 0, 42);
    EXPECT_EQ(Got(MSG_GAME_COMMAND).size(), 1u) << "quest 41 is now in the ring";
    // Steps 3 and 7 pay the same amount. The factor is 64-bit so that the product is not computed
    // in 32 bits.
    EXPECT_EQ(player->nExp64, 2LL * QUEST_41_EXPERIENCE);
}

// Steps 5 and 9 hand out a full set and answer; steps 6 and 10 give the number asked for, up to
// the same cap, and send no answer. Asking step 6 for 1000 orbs gives 7, for 3 gives 3, and for -5
// gives none.
TEST_F(QuestTest, ItemStepsGiveAtMostTheirFullSet) {
    Define(kOrb);
    Define(kFood);
    const struct {
        int step;
        // Sent as the command's value word. The full-set steps ignore it: with 0 asked they still
        // give 7 and 8.
        int32_t asked;
        uint32_t item;
        int given;
        bool answered;
    } cases[] = {
        {5, 0, kOrb, 7, true},   {6, 1000, kOrb, 7, false}, {6, 3, kOrb, 3, false},
        {6, -5, kOrb, 0, false}, {9, 0, kFood, 8, true},    {10, 1000, kFood, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " asks " << c.asked);
        Command(41, c.step, c.asked);
        int given = 0, answers = 0;
        for (const Message& m : Drain(cl)) {
            if (CodeOf(m) == MSG_GAME_COMMAND) {
                ++answers;
                // An item step carries no experience, so the reward word is 0 and the check is
                // made for 0.
                EXPECT_EQ(WordAt(m, 12), 0);
                EXPECT_EQ(WordAt(m, 16), MakeQuestAnswerCheck(c.step, 0));
            }
            if (CodeOf(m) == MSG_ITEM_RECEIVED) {
                sITEMINFO item;
                std::memcpy(&item, m.data() + 8, sizeof item);
                given += item.code == c.item ? 1 : 0;
            }
        }
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(answers, c.answered ? 1 : 0);
    }
}

// Quest 41's full sets of stones and food come once each, to a character of the quest's level, as
// its rewards do: a request again, or below the level, gives nothing and is not answered.
TEST_F(QuestTest, Quest41ItemSetsComeOnceAtTheQuestsLevel) {
    Define(kOrb);
    Define(kFood);
    const struct {
        const char* what;
        // The rows below the level come first on purpose. If they followed a successful request,
        // the once-only rule alone could explain why nothing was given.
        int level, step;
        uint32_t item;
        int given;
    } cases[] = {
        {"stones below the level", 102, 5, kOrb, 0},
        {"food below the level", 102, 9, kFood, 0},
        {"stones", 103, 5, kOrb, 7},
        {"food", 103, 9, kFood, 8},
        {"stones again", 103, 5, kOrb, 0},
        {"food again", 110, 9, kFood, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player->CharInfo.level = c.level;
        // The log is compared by length: only text added after this point is searched below, so an
        // 8821 from an earlier case cannot satisfy the check.
        const std::string logBefore = QuestLog();
        Command(41, c.step);
        int given = 0, answers = 0;
        for (const Message& m : Drain(cl)) {
            if (CodeOf(m) == MSG_GAME_COMMAND) ++answers;
            if (CodeOf(m) != MSG_ITEM_RECEIVED) continue;
            sITEMINFO item;
            std::memcpy(&item, m.data() + 8, sizeof item);
            given += item.code == c.item ? 1 : 0;
        }
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(answers, c.given ? 1 : 0);
        // Only repeats at a sufficient level are expected to log 8821. A request below the level
        // gives nothing, but no log entry is asserted for it.
        if (c.level > 102 && !c.given)
            EXPECT_NE(QuestLog().substr(logBefore.size()).find("8821"), std::string::npos) << QuestLog();
    }
}

// Each row is sent twice; the first pays and puts its quest into the ring, the second is refused.
// The rows paying QUEST_256_EXPERIENCE also raise bExpChanged, while those paying
// QUEST_262_EXPERIENCE leave it at 0.
TEST_F(QuestTest, RankQuestExperienceIsGivenOnce) {
    const struct {
        int quest, step;
        int32_t reward;
        int32_t finished;
        int changedFlag;
    } cases[] = {
        {262, 2, QUEST_262_EXPERIENCE, 262, 0},  {265, 11, QUEST_262_EXPERIENCE, 265, 0},
        {256, 2, QUEST_256_EXPERIENCE, 256, 1},  {257, 5, QUEST_256_EXPERIENCE, 257, 1},
        {259, 11, QUEST_256_EXPERIENCE, 259, 1}, {267, 17, QUEST_262_EXPERIENCE, 267, 0},
    };
    int64_t total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quest);
        // Cleared for each case, otherwise the flag raised by quest 256 would still be set when
        // quest 267 expects 0.
        player->QuestState.bExpChanged = 0;
        for (int round = 0; round < 2; ++round) {
            Command(c.quest, c.step);
            const std::vector<Message> answers = Got(MSG_GAME_COMMAND);
            if (round == 1) {
                EXPECT_TRUE(answers.empty()) << "a repeat gives nothing";
                continue;
            }
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(WordAt(answers[0], 12), c.reward);
            EXPECT_EQ(WordAt(answers[0], 16), MakeQuestAnswerCheck(c.step, c.reward));
            EXPECT_EQ(WordAt(answers[0], 20), c.finished);
            // The player's experience is not reset between cases, so the expected value is the
            // running sum.
            total += c.reward;
        }
        EXPECT_EQ(player->nExp64, total);
        EXPECT_EQ(player->QuestState.bExpChanged, c.changedFlag);
        EXPECT_TRUE(IsQuestInRing(player, c.finished));
    }
    // Quest 262 is already in the ring from the first row, yet its step 8 still answers: a marker
    // step pays nothing and names 264.
    Command(262, 8);
    const std::vector<Message> answers = Got(MSG_GAME_COMMAND);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(WordAt(answers[0], 12), 0);
    EXPECT_EQ(WordAt(answers[0], 20), 264);
}

TEST_F(QuestTest, QuestCommandsMakeOneLivingMonsterAtATime) {
    MonsterRow("C-Stone");
    // A fixed tick makes the life end predictable: 5000 + 60000 = 65000.
    dwServerTick = 5000;
    for (int i = 0; i < 10; ++i)
        Command(41, 99);
    EXPECT_EQ(UnitsNamed("C-Stone"), 1);
    // The player's record holds the one monster; while it lives, the other nine commands make
    // nothing.
    smUNIT* stone = player->QuestState.pQuestMonster;
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->pX, player->x);
    EXPECT_EQ(stone->pZ, player->z);
    EXPECT_EQ(stone->summoner, player);
    EXPECT_EQ(stone->summonExpiry, 5000u + 60000u);
    EXPECT_EQ(HasLivingQuestMonster(player), 1);

    // Setting life to 0 ends the monster's hold on the player but leaves its slot in use, which is
    // why the count below becomes 2 and not 1.
    stone->smCharInfo.life = 0; // killed
    EXPECT_EQ(HasLivingQuestMonster(player), 0);
    Command(41, 99);
    EXPECT_EQ(UnitsNamed("C-Stone"), 2) << "another once the first has gone";
    EXPECT_NE(player->QuestState.pQuestMonster, stone);
}

TEST_F(QuestTest, AQuestMonsterPastItsLifeEndMakesWayForTheNext) {
    MonsterRow("C-Stone");
    dwServerTick = 5000;
    Command(41, 99);
    smUNIT* stone = player->QuestState.pQuestMonster;
    ASSERT_NE(stone, nullptr);
    // The id is kept because the pointer alone would not tell a new stone in a reused slot from
    // the old one.
    const uint32_t first = stone->serverId;
    ServerArea* held = stone->serverArea;
    ASSERT_NE(held, nullptr);
    // Taken while one stone lives. Replacing it has to leave the number unchanged: the old stone
    // is taken off the count as the new one is added.
    const int live = held->liveMonsters;

    // Tick 64999 is one short of the life end, so the command changes nothing and the id stays the
    // same.
    dwServerTick = 5000 + 60000 - 1;
    Command(41, 99);
    EXPECT_EQ(HasLivingQuestMonster(player), 1) << "a millisecond before its life end";
    EXPECT_EQ(player->QuestState.dwQuestMonsterId, first);

    // The limit is inclusive: at tick 65000 the stone no longer counts as living, although its
    // life is still 100.
    dwServerTick = 5000 + 60000;
    EXPECT_EQ(HasLivingQuestMonster(player), 0) << "its life end has come";
    Command(41, 99);
    ASSERT_NE(player->QuestState.pQuestMonster, nullptr);
    EXPECT_NE(player->QuestState.dwQuestMonsterId, first) << "a new stone";
    // Unlike a killed stone, which still occupied its slot after the next was made, the expired
    // one is removed when its successor is made.
    EXPECT_EQ(UnitsNamed("C-Stone"), 1) << "the old stone left the world";
    EXPECT_EQ(held->liveMonsters, live);
    int listed = 0;
    // The area's list may contain null entries and units no longer in use, so both are ruled out
    // before the name is compared.
    for (smUNIT* u : held->monsters)
        listed += u && u->inUse && std::strcmp(u->smCharInfo.szName, "C-Stone") == 0 ? 1 : 0;
    EXPECT_EQ(listed, 1);
}

// The summoned monster and the stone share the player's single quest monster pointer, so either
// one blocks the other until it dies.
TEST_F(QuestTest, TheSummonedQuestMonsterIsOneAtATimeToo) {
    ServerArea* summonArea = &AreaTable[32];
    summonArea->stage = TiledGround(22091, 9673, kGround);
    summonArea->spawnPoints[0] = {1, 22091, 9673};
    MonsterRow("Spirit");
    // MonsterRow gave this row the code 100; it is replaced here, before the next MonsterRow call,
    // because the index means the last row added.
    MonsterRows[nMonsterRows - 1].monsterCode = 8224;
    MonsterRow("C-Stone");
    player->CharInfo.classCode = 2;
    player->CharInfo.level = 48;
    // Class 2 at level 48 is refused and level 49 is accepted; the step has to be 32 as well, as
    // 31 at the right level shows.
    Command(16, 32);
    EXPECT_EQ(UnitsNamed("Spirit"), 0) << "level 48 is below the gate";
    player->CharInfo.level = 49;
    Command(16, 31);
    EXPECT_EQ(UnitsNamed("Spirit"), 0) << "only step 32 summons";
    Command(16, 32);
    smUNIT* spirit = player->QuestState.pQuestMonster;
    ASSERT_NE(spirit, nullptr);
    EXPECT_EQ(UnitsNamed("Spirit"), 1);
    Command(16, 32);
    // A stone request while the spirit lives makes no stone; after the spirit's life is set to 0
    // the same command succeeds.
    Command(41, 99);
    EXPECT_EQ(player->QuestState.pQuestMonster, spirit) << "nothing more while it lives";
    EXPECT_EQ(UnitsNamed("C-Stone"), 0);
    spirit->smCharInfo.life = 0;
    Command(41, 99);
    EXPECT_EQ(UnitsNamed("C-Stone"), 1);
}

// The steps of the two chains that only mark the way answer without a reward, naming the quest
// the step reaches (the last step of the second chain keeps the client's).
TEST_F(QuestTest, TheChainsMarkerStepsAnswerTheQuestTheyReach) {
    const struct {
        int quest, step;
        int32_t reached;
    } cases[] = {
        {256, 8, 258}, {256, 14, 260}, {256, 17, 261}, {262, 5, 263},
        {262, 8, 264}, {262, 14, 266}, {262, 20, 268}, {262, 23, 777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "quest " << c.quest << " step " << c.step);
        // 777 is sent as the client's own quest word. Only the last row gets it back; the others
        // must overwrite it with the quest reached.
        Command(c.quest, c.step, 0, 777);
        const std::vector<Message> answers = Got(MSG_GAME_COMMAND);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(WordAt(answers[0], 8), c.step);
        EXPECT_EQ(WordAt(answers[0], 12), 0);
        EXPECT_EQ(WordAt(answers[0], 16), MakeQuestAnswerCheck(c.step, 0));
        EXPECT_EQ(WordAt(answers[0], 20), c.reached);
    }
    // Eight answered steps leave the experience at 0, so the markers pay nothing behind an answer
    // that says 0.
    EXPECT_EQ(player->nExp64, 0);
}

TEST_F(QuestTest, TheOrbLooksForAnEvilSpiritAndTheFoodForAStone) {
    MonsterRow("Evil Spirit");
    MonsterRow("C-Stone");
    // The orb with no spirit about calls one up and is taken (+12 = 1).
    Command(41, static_cast<int32_t>(kOrb), 77, 88);
    // The answer carries the item code in the step word and repeats the client's 77 and 88; only
    // the word at 12 is the server's result.
    std::vector<Message> echo = Got(MSG_GAME_COMMAND);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(echo[0], 8)), kOrb);
    EXPECT_NE(WordAt(echo[0], 12), 0);
    EXPECT_EQ(WordAt(echo[0], 16), 77);
    EXPECT_EQ(WordAt(echo[0], 20), 88);
    EXPECT_EQ(UnitsNamed("Evil Spirit"), 1);
    // With the spirit there it answers 0 and makes none.
    Command(41, static_cast<int32_t>(kOrb), 77, 88);
    echo = Got(MSG_GAME_COMMAND);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(WordAt(echo[0], 12), 0);
    EXPECT_EQ(UnitsNamed("Evil Spirit"), 1);

    // The food answers the event switch: off 0; on, 1 with other units about, -1 by a stone.
    Command(41, static_cast<int32_t>(kFood), 5, 6);
    // SetUp cleared the settings, so the event switch is off here and the result is 0.
    echo = Got(MSG_GAME_COMMAND);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(WordAt(echo[0], 12), 0);
    QuestSettings.eventSwitch = 1;
    Command(41, static_cast<int32_t>(kFood), 5, 6);
    echo = Got(MSG_GAME_COMMAND);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(WordAt(echo[0], 12), 1);
    // The spirit the orb called up is the player's one quest monster. It has to be dead before the
    // stone request below can make anything.
    player->QuestState.pQuestMonster->smCharInfo.life = 0;
    Command(41, static_cast<int32_t>(kFood), 0, 6); // without +16 it is a stone request
    EXPECT_EQ(UnitsNamed("C-Stone"), 1);
    // A stone request gets no answer, so the next echo belongs to the command after it.
    EXPECT_TRUE(Got(MSG_GAME_COMMAND).empty());
    Command(41, static_cast<int32_t>(kFood), 5, 6);
    echo = Got(MSG_GAME_COMMAND);
    ASSERT_EQ(echo.size(), 1u);
    // The same request that gave 1 now gives -1, because the stone stands where the player is.
    EXPECT_EQ(WordAt(echo[0], 12), -1);
}

TEST_F(QuestTest, TheWeaponDropRollsFivePerMilleAtTheFirstLevelAndNoItemTenAbove) {
    // Class 1, stage 1 of the second set: level 8.
    player->CharInfo.classCode = 1;
    // Has no part in the roll; it is set so that the state message can be seen to return it at
    // offset 16.
    player->QuestState.weaponValue = 12;
    smUNIT monster;
    std::memset(static_cast<void*>(&monster), 0, sizeof monster);
    // A roll from 0 to 999 wins when it is below the threshold: 0 to 4 at level 8, 0 to 54 at
    // level 18. The win at level 18 yields item 0, yet the stage still moves on.
    const struct {
        int level;
        int32_t threshold;
        uint32_t item;
    } cases[] = {{8, 5, 0x01010400}, {18, 55, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        player->CharInfo.level = c.level;
        // Eight levels above the player is still in reach; a gap of nine is tried further down.
        monster.smCharInfo.level = c.level + 8;
        int hits = 0, misses = 0;
        // Tries seeds until two wins and two losses have been seen. The bound ends the loop if
        // wins never come, and the checks after it then fail.
        for (unsigned seed = 1; seed < 4000 && (hits < 2 || misses < 2); ++seed) {
            int32_t roll;
            {
                // Draws the first number of this seed in a scope of its own; the real call then
                // starts from the same seed. This holds only while the drop's win roll is the
                // first number it draws.
                testing_support::ScopedRandState peek(seed);
                roll = win_rand() % 1000;
            }
            testing_support::ScopedRandState rolls(seed);
            // Set again for each seed, since a win moves the stage to 2.
            player->QuestState.weaponStage = 1;
            const uint32_t got = RollWeaponQuestDrop(player, &monster);
            if (roll < c.threshold) {
                ++hits;
                EXPECT_EQ(got, c.item);
                EXPECT_EQ(player->QuestState.weaponStage, 2);
                const std::vector<Message> told = Got(MSG_WEAPON_QUEST_STATE);
                ASSERT_EQ(told.size(), 1u);
                EXPECT_EQ(WordAt(told[0], 8), 2);
                EXPECT_EQ(WordAt(told[0], 12), QUEST_WEAPON_KIND);
                EXPECT_EQ(WordAt(told[0], 16), 12);
            } else {
                ++misses;
                EXPECT_EQ(got, 0u);
                EXPECT_EQ(player->QuestState.weaponStage, 1);
            }
        }
        EXPECT_GE(hits, 2);
        EXPECT_GE(misses, 2);
    }
    // Out of reach: a level gap of 9, a level below the first, a stage past the last.
    testing_support::ScopedRandState rolls(1);
    player->CharInfo.level = 20;
    monster.smCharInfo.level = 29;
    player->QuestState.weaponStage = 1;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(RollWeaponQuestDrop(player, &monster), 0u);
    monster.smCharInfo.level = 20;
    // Level 7 is one below the first level of the set. Many rolls are made because a single one
    // would most likely lose anyway.
    player->CharInfo.level = 7;
    monster.smCharInfo.level = 7;
    player->QuestState.weaponStage = 1;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(RollWeaponQuestDrop(player, &monster), 0u);
    // Three stages exist, so 4 means finished: no item, and the stage must not count further.
    player->QuestState.weaponStage = 4;
    EXPECT_EQ(RollWeaponQuestDrop(player, &monster), 0u);
    EXPECT_EQ(player->QuestState.weaponStage, 4);

    // In this message the stage is at word 2, the kind at word 3 and the value at word 4, the same
    // places as in the server's own state message.
    const int32_t state[QUEST_COMMAND_WORDS] = {24, 0, 3, QUEST_WEAPON_KIND, 9, 0};
    SetWeaponQuestState(player, state);
    EXPECT_EQ(player->QuestState.weaponStage, 3);
    EXPECT_EQ(player->QuestState.weaponValue, 9);
    // A kind other than QUEST_WEAPON_KIND is ignored, so the stage stays 3 and does not become 1.
    const int32_t other[QUEST_COMMAND_WORDS] = {24, 0, 1, 255, 1, 0};
    SetWeaponQuestState(player, other);
    EXPECT_EQ(player->QuestState.weaponStage, 3);
}

// The weapon quest's whole table: each class and stage of both row sets, at its first level and on
// a roll that wins, gives its item and moves the stage on.
TEST_F(QuestTest, TheWeaponDropGivesEachClassAndStageItsItem) {
    struct Set {
        // Selects the row set: 1 uses levels 12, 26 and 38, 0 uses 8, 20 and 35.
        int accountFlags;
        int levels[3];
        // Indexed by class - 1 and stage - 1, as both count from 1. Classes 7 and 8 share their
        // items in both sets.
        uint32_t items[10][3]; // classes 1..10
    };
    const Set sets[] = {
        {1,
         {12, 26, 38},
         {{0x01010500, 0x01010700, 0x01010900},
          {0x01020500, 0x01060700, 0x01060900},
          {0x01060600, 0x01060900, 0x01060B00},
          {0x01050600, 0x01050800, 0x01050A00},
          {0x01080600, 0x01080800, 0x01080A00},
          {0x01070700, 0x01070900, 0x01070B00},
          {0x01040600, 0x01040800, 0x01040A00},
          {0x01040600, 0x01040800, 0x01040A00},
          {0x010A0600, 0x010A0800, 0x010A0A00},
          {0x01090600, 0x01090800, 0x01090A00}}},
        {0,
         {8, 20, 35},
         {{0x01010400, 0x01010600, 0x01010800},
          {0x01020400, 0x01020600, 0x01020800},
          {0x01060500, 0x01060600, 0x01060A00},
          {0x01050400, 0x01050700, 0x01050900},
          {0x01080500, 0x01080700, 0x01080900},
          {0x01070500, 0x01070800, 0x01070A00},
          {0x01040500, 0x01040700, 0x01040900},
          {0x01040500, 0x01040700, 0x01040900},
          {0x010A0500, 0x010A0700, 0x010A0900},
          {0x01090500, 0x01090700, 0x01090900}}},
    };
    // A roll below 5 in 1000 wins at the first level.
    unsigned seed = 0;
    {
        // The search reseeds the generator many times, so it runs under its own guard. A seed of 0
        // means none was found, which is why the search starts at 1.
        testing_support::ScopedRandState keep;
        for (unsigned s = 1; !seed && s < 1000000; ++s) {
            win_srand(s);
            if (win_rand() % 1000 < 5) seed = s;
        }
    }
    ASSERT_NE(seed, 0u);
    smUNIT monster;
    std::memset(static_cast<void*>(&monster), 0, sizeof monster);
    for (const Set& set : sets)
        for (int classCode = 1; classCode <= 10; ++classCode)
            for (int stage = 1; stage <= 3; ++stage) {
                SCOPED_TRACE(testing::Message()
                             << "set " << set.accountFlags << " class " << classCode << " stage " << stage);
                player->QuestState.accountFlags = set.accountFlags;
                player->CharInfo.classCode = classCode;
                // Player and monster both stand at the stage's first level, so the level gap is 0
                // and the threshold is the lowest, 5.
                player->CharInfo.level = monster.smCharInfo.level = set.levels[stage - 1];
                player->QuestState.weaponStage = static_cast<int16_t>(stage);
                // Seeded again for each combination, so each call begins with the same winning
                // roll.
                testing_support::ScopedRandState rolls(seed);
                EXPECT_EQ(RollWeaponQuestDrop(player, &monster), set.items[classCode - 1][stage - 1]);
                EXPECT_EQ(player->QuestState.weaponStage, stage + 1);
                // Throws away the state message each win sends, so that they do not pile up over
                // 60 drops.
                Drain(cl);
            }
}

TEST_F(QuestTest, TheClassUpItemComesOnceForTheFirstTier) {
    Define(0x03050400);
    Define(0x03050300);
    // Class 3 matches the first definition, class 1 the second. The tier and the step are then
    // broken one at a time before the call that succeeds.
    player->CharInfo.classCode = 3;
    player->CharInfo.classTier = 2;
    EXPECT_EQ(GiveClassUpItem(player, 2), 0) << "second tier";
    player->CharInfo.classTier = 1;
    EXPECT_EQ(GiveClassUpItem(player, 1), 0) << "step 1";
    EXPECT_NE(GiveClassUpItem(player, 2), 0);
    std::vector<Message> got = Got(MSG_ITEM_RECEIVED);
    ASSERT_EQ(got.size(), 1u);
    sITEMINFO item;
    std::memcpy(&item, got[0].data() + 8, sizeof item);
    EXPECT_EQ(item.code, 0x03050400u);
    EXPECT_EQ(item.specialKind, 7);
    // Tracking is switched on only after the delivery, so the test enters the item in the list
    // itself, using the serial and checksum that reached the client.
    ServerSettings.itemTracking = 1;
    player->StoreState.bWareHouseChecked = 1;
    ASSERT_GE(TrackItem(player, 0x03050400, item.serial, item.checksum), 0);
    EXPECT_EQ(GiveClassUpItem(player, 2), 0) << "already held";
    EXPECT_TRUE(Got(MSG_ITEM_RECEIVED).empty());
    // Holding class 3's item does not count for class 1: the check looks for the item of the
    // current class.
    player->CharInfo.classCode = 1;
    EXPECT_NE(GiveClassUpItem(player, 2), 0) << "another class's item is not held";
    EXPECT_EQ(Deliveries(0x03050300), 1);
    player->CharInfo.classCode = 7;
    EXPECT_EQ(GiveClassUpItem(player, 2), 0) << "class 7's item is not defined";
}

// The item reaches the client with an identity its checksum check accepts and the server's list
// follows; held, it is not given again, also before the warehouse was ever opened.
TEST_F(QuestTest, TheClassUpItemIsStampedTrackedAndNotGivenTwice) {
    Define(0x03050200);
    Define(0x03050300);
    Define(0x03050400);
    ServerSettings.itemTracking = 1;
    player->CharInfo.classTier = 1;
    const struct {
        int classCode;
        uint32_t code;
    } cases[] = {{8, 0x03050200}, {2, 0x03050300}, {5, 0x03050400}};
    for (const auto& c : cases) {
        // Each case starts with an empty tracking list and an unopened warehouse, so a refusal
        // below can only come from the item just given.
        std::memset(player->ItemTrack, 0, sizeof player->ItemTrack);
        player->StoreState.bWareHouseChecked = 0;
        player->CharInfo.classCode = c.classCode;
        Drain(cl);
        ASSERT_NE(GiveClassUpItem(player, 2), 0) << c.classCode;
        const std::vector<Message> got = Got(MSG_ITEM_RECEIVED);
        ASSERT_EQ(got.size(), 1u) << c.classCode;
        sITEMINFO item;
        std::memcpy(&item, got[0].data() + 8, sizeof item);
        EXPECT_EQ(item.code, c.code);
        EXPECT_NE(item.serial, 0) << c.classCode;
        EXPECT_NE(item.checksum, 0) << c.classCode;
        EXPECT_TRUE(VerifyItemChecksum(&item)) << c.classCode;
        EXPECT_GE(FindCarriedItem(player, item.code, item.serial, item.checksum), 0) << c.classCode;
        // A found item must have a real place in the list, so the value for an untracked item is
        // ruled out besides the range check.
        EXPECT_NE(FindCarriedItem(player, item.code, item.serial, item.checksum), TRACK_UNTRACKED);
        EXPECT_EQ(GiveClassUpItem(player, 2), 0) << "held, warehouse never opened: " << c.classCode;
        EXPECT_EQ(Deliveries(c.code), 0) << c.classCode;
    }
}

TEST_F(QuestTest, LowQuestsGiveTheirItemsByLevelAndClass) {
    for (uint32_t code : {0x07010800u, 0x07010700u, 0x01020200u, 0x01051500u})
        Define(code);
    // The code now has two definitions, with keys 0 and 2. The delivered item's key shows which of
    // them was chosen.
    Define(0x01051500, 2);
    player->CharInfo.level = 84;
    Command(10, 0);
    EXPECT_EQ(Deliveries(0x07010800), 0);
    player->CharInfo.level = 85;
    Command(10, 0);
    EXPECT_EQ(Deliveries(0x07010800), 1);
    Command(32, 2); // class 2's weapon
    EXPECT_EQ(Deliveries(0x01020200), 1);
    Command(40, 2, 4);
    EXPECT_EQ(Deliveries(0x01051500), 0) << "below level 100";
    player->CharInfo.level = 100;
    Command(40, 2, 4);
    // Sent before the messages are read, so the single delivery below covers both commands and
    // shows that value 11 added nothing.
    Command(40, 2, 11); // no such value
    std::vector<Message> got = Got(MSG_ITEM_RECEIVED);
    ASSERT_EQ(got.size(), 1u);
    sITEMINFO item;
    std::memcpy(&item, got[0].data() + 8, sizeof item);
    EXPECT_EQ(item.code, 0x01051500u);
    EXPECT_EQ(item.unique, 2) << "the definition whose second key is 2";
}

// An item step sent again, or replayed, gives nothing more: every item step gives its items once
// in the character's session (a mend: each message was a new set).
TEST_F(QuestTest, EachItemStepGivesOnceHoweverOftenItIsSent) {
    const struct {
        int quest, step;
        int32_t value;
        uint32_t item;
        // Zero marks a step whose items an earlier row already used up: quest 10 step 5 after step
        // 0, and quest 258 step 4 after quest 256 step 4. The rows' order therefore matters.
        // Sharing an item is not enough, as quest 48 gives the same one at steps 1 and 3.
        int count; // deliveries of the item the first time
    } cases[] = {
        {10, 0, 0, 0x07010800, 1},   {10, 5, 0, 0x07010800, 0},   {11, 0, 0, 0x07010700, 1},
        {48, 1, 0, 0x07011900, 1},   {48, 3, 0, 0x07011900, 1},   {48, 9, 0, 0x07012A00, 1},
        {256, 4, 0, 0x07012B00, 1},  {258, 4, 0, 0x07012B00, 0},  {259, 10, 0, 0x07012C00, 1},
        {260, 13, 0, 0x07012D00, 1}, {261, 16, 0, 0x07012D00, 1}, {262, 1, 0, 0x07012E00, 1},
        {263, 4, 0, 0x07012E00, 1},  {264, 7, 0, 0x07012F00, 1},  {266, 16, 0, 0x07013000, 1},
        {268, 19, 0, 0x07013100, 1}, {269, 22, 0, 0x07013100, 1}, {32, 1, 0, 0x07010F00, 1},
        {32, 2, 0, 0x01020200, 1},   {33, 2, 0, 0x03020200, 1},   {34, 1, 0, 0x07010E00, 1},
        {34, 2, 0, 0x04020100, 1},   {35, 2, 0, 0x03040600, 2},   {36, 2, 0, 0x03060400, 2},
        {37, 2, 0, 0x04010300, 1},   {38, 2, 0, 0x03060600, 2},   {40, 2, 4, 0x01051500, 1},
    };
    for (const auto& c : cases)
        Define(c.item, c.item == 0x01051500 ? 2 : 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "quest " << c.quest << " step " << c.step);
        Command(c.quest, c.step, c.value);
        // This also empties the connection, so the count after the repeat contains only what the
        // repeat delivered.
        EXPECT_EQ(Deliveries(c.item), c.count) << "the first time";
        Command(c.quest, c.step, c.value);
        EXPECT_EQ(Deliveries(c.item), 0) << "sent again";
    }
}

TEST_F(QuestTest, Quest41Step11GivesTheWeaponOfTheNamedClassAfterBothRewards) {
    Define(0x02052A00);
    Define(0x02012A00);
    player->CharInfo.level = 103;
    const struct {
        // The class comes from the command's value word, not from the player, who stays class 2
        // throughout.
        int32_t classValue;
        bool bothInRing;
        uint32_t item; // 0: none
    } cases[] = {{7, true, 0x02052A00}, {8, true, 0x02052A00}, {10, true, 0x02052A00},
                 {1, true, 0x02012A00}, {9, true, 0x02012A00}, {7, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classValue << (c.bothInRing ? "" : " without 42"));
        // Clears the ring and the other quest state, so the last case really lacks 42 and an
        // earlier delivery does not block a later one.
        player->QuestState = {};
        AddQuestToRing(player, 41);
        if (c.bothInRing) AddQuestToRing(player, 42);
        Command(41, 11, c.classValue);
        const std::vector<Message> got = Got(MSG_ITEM_RECEIVED);
        if (!c.item) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        sITEMINFO item;
        std::memcpy(&item, got[0].data() + 8, sizeof item);
        EXPECT_EQ(item.code, c.item);
    }
}

TEST_F(QuestTest, ChainStepsGiveTheirItems) {
    const struct {
        int quest, step;
        uint32_t item; // 0: none
    } cases[] = {
        {256, 4, 0x07012B00},  {259, 10, 0x07012C00}, {260, 13, 0x07012D00},
        {261, 16, 0x07012D00}, {256, 3, 0},           {262, 1, 0x07012E00},
        {263, 4, 0x07012E00},  {264, 7, 0x07012F00},  {266, 16, 0x07013000},
        {268, 19, 0x07013100}, {269, 22, 0x07013100}, {269, 21, 0},
        {48, 3, 0x07011900},   {48, 9, 0x07012A00},   {48, 2, 0},
    };
    // Rows with item 0 are steps that deliver nothing, such as quest 256 step 3, so there is
    // nothing to define for them.
    for (const auto& c : cases)
        if (c.item) Define(c.item);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quest << " step " << c.step);
        Command(c.quest, c.step);
        const std::vector<Message> got = Got(MSG_ITEM_RECEIVED);
        if (!c.item) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        sITEMINFO item;
        std::memcpy(&item, got[0].data() + 8, sizeof item);
        EXPECT_EQ(item.code, c.item);
    }
}

TEST_F(QuestTest, AQuestItemOfAMonsterGoesToLowTiersOnAFifthOfRolls) {
    smUNIT monster;
    std::memset(static_cast<void*>(&monster), 0, sizeof monster);
    EXPECT_EQ(CanGetQuestItemDrop(player, &monster), 1) << "a monster without the item";
    // The item sits in the second drop entry, so the check has to go through the list up to
    // dropCount, not just look at the first entry.
    monster.monsterInfo.dropCount = 2;
    monster.monsterInfo.drops[1].itemCode = 0x07010D00;
    // Tier 3 is refused without regard to the roll; tier 2 is left to chance below.
    player->CharInfo.classTier = 3;
    EXPECT_EQ(CanGetQuestItemDrop(player, &monster), 0);
    player->CharInfo.classTier = 2;
    for (unsigned seed = 1; seed < 40; ++seed) {
        int roll;
        {
            testing_support::ScopedRandState peek(seed);
            roll = win_rand() % 100;
        }
        testing_support::ScopedRandState rolls(seed);
        // The limit is inclusive: rolls 0 to 20 pass, which is 21 of the 100 values.
        EXPECT_EQ(CanGetQuestItemDrop(player, &monster), roll <= 20 ? 1 : 0) << seed;
    }
}

TEST(QuestLetters, TablesByLetter) {
    // These functions need only a player record, so no server is started. Zeroed memory stands in
    // for a real player, and the test frees it itself.
    rsPLAYINFO* player = static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO)));
    // Both sides of a limit are tried where one is known: letter 73 accepts level 102 and refuses
    // 103. Letter 59, just below the first letter of the table, is refused.
    const struct {
        int letter, level, inWindow;
    } windows[] = {{60, 8, 1},   {61, 15, 1},  {62, 7, 0},   {64, 31, 1}, {73, 103, 0},
                   {73, 102, 1}, {79, 500, 1}, {80, 100, 0}, {59, 10, 0}};
    for (const auto& w : windows) {
        player->CharInfo.level = w.level;
        EXPECT_EQ(GetQuestLevelWindow(player, w.letter), w.inWindow) << w.letter << " " << w.level;
    }
    std::free(player);
    // All of a letter's amounts must be met: letter 75 passes with 20, 20, 15 and fails with 14 as
    // the last. A surplus elsewhere does not help, as 39, 99, 99 fails for letter 68. Letters 59
    // and 83 pass with nothing.
    const struct {
        int letter, a, b, c, pass;
    } needs[] = {{75, 20, 20, 15, 1}, {75, 20, 20, 14, 0}, {63, 16, 10, 0, 1}, {63, 15, 10, 0, 0},
                 {82, 99, 0, 0, 0},   {82, 100, 0, 0, 1},  {83, 0, 0, 0, 1},   {59, 0, 0, 0, 1},
                 {72, 10, 0, 0, 1},   {68, 40, 0, 0, 1},   {68, 39, 99, 99, 0}};
    for (const auto& n : needs)
        EXPECT_EQ(CheckQuestRequirements(n.letter, n.a, n.b, n.c), n.pass) << n.letter;
    // Letters 83 and 0 return 1, not 0, so a caller cannot take a zero reward as the sign of a
    // letter without one.
    const struct {
        int letter;
        int32_t reward;
    } rewards[] = {{60, 14295},    {63, 39898}, {72, 100000000}, {79, 524500000},
                   {82, 40450000}, {83, 1},     {0, 1}};
    for (const auto& r : rewards)
        EXPECT_EQ(GetQuestLetterReward(r.letter), r.reward) << r.letter;
}

} // namespace
