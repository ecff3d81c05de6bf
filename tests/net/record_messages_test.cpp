/*
 * Feeds messages to RecvProgressMessage and checks what they change in the player, the clocks, the
 * chat log, the record buffer and the server links. ProgressMessageTest passes bytes straight in
 * without a link, so its results are read from globals such as PlayerUnit and ExitLaunchPath. Msg
 * builds raw bodies word by word, while the Make functions build typed messages together with
 * their checks. Because state is global, tests set a known start value first and compare
 * differences. GameStartTest uses connected links instead, since the game start is judged by which
 * link set the time and what frames reach each peer.
 */
#include "support/loopback.h"

#include "world/record_fixture.h"

#include "gamedata/model_info.h"
#include "interface/char_status.h"
#include "net/chat_log.h"
#include "net/message_codes.h"
#include "net/protocol.h"
#include "net/server_links.h"
#include "protocol/link_messages.h"
#include "protocol/progress_messages.h"
#include "support/guards.h"
#include "support/message_bytes.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace record_test;
using net_test::BytesOf;

// A message of the family: size, code, then body words from offset 8.
std::vector<uint8_t> Msg(uint32_t code, std::initializer_list<int32_t> body, int size = 0) {
    // Eight bytes of header, the size at 0 and the code at 4, then four bytes per body word; two
    // words make 16 bytes.
    std::vector<uint8_t> m(8 + 4 * body.size());
    int at = 8;
    for (int32_t word : body) {
        std::memcpy(m.data() + at, &word, 4);
        at += 4;
    }
    // The size can only grow the buffer, with zeros. A smaller one leaves the buffer as it is and
    // changes just the size in the header, so six words with size 12 give 32 bytes that claim to
    // be 12.
    if (size > static_cast<int>(m.size())) m.resize(size, 0);
    const int32_t total = size ? size : static_cast<int32_t>(m.size());
    std::memcpy(m.data(), &total, 4);
    std::memcpy(m.data() + 4, &code, 4);
    return m;
}

// A negative size means the whole buffer. An explicit one tells the handler that fewer bytes
// arrived while the size in the header stays as built. A result of 1 means the message belongs to
// the family, 0 that it does not.
int Recv(const std::vector<uint8_t>& m, smCONNECTION* link = nullptr, int size = -1) {
    return RecvProgressMessage(link, m.data(), size < 0 ? static_cast<int>(m.size()) : size);
}

// Gives each test one monster in OtherUnits[0] with server id 9001, the id the experience grants
// name. The reference reaches the global slot itself, so a test sees what the handler writes
// there.
class ProgressMessageTest : public RecordFixture {
  protected:
    smUNIT& monster = OtherUnits[0];

    void SetUp() override {
        // Start from a fresh unit, or the grantedExp left by an earlier test would make the
        // monster count as already paid.
        monster = smUNIT();
        monster.inUse = 1;
        monster.serverId = 9001;
        monster.smCharInfo.kind = UNIT_KIND_MONSTER;
        monster.smCharInfo.questCode = 77;
    }
    int64_t Exp() { return GetCharExp(&PlayerUnit->smCharInfo); }
    static std::vector<uint8_t> ExpGain(uint32_t code, uint32_t monsterId, int64_t amount,
                                        bool rightCheck = true) {
        // The check is computed from the finished message, so it must come after the other fields
        // are set. Adding 1 to it gives a message that is wrong in its check alone.
        sEXP_GAIN m = MakeExpGain(code, static_cast<int32_t>(monsterId), amount);
        m.check = MakeExpGainCheck(&m) + (rightCheck ? 0 : 1);
        return BytesOf(m);
    }
};

TEST_F(ProgressMessageTest, OnlyTheFamilysCodesAreTaken) {
    EXPECT_EQ(Recv(Msg(0x48470040, {0, 0, 0})), 0);
    EXPECT_EQ(Recv(Msg(MSG_SAVE_NOW, {})), 1);
    // The buffer holds 8 bytes, but 7 are announced; the code ends at offset 8, so it cannot be
    // read and the message is not taken.
    EXPECT_EQ(Recv(Msg(MSG_SAVE_NOW, {}), nullptr, 7), 0) << "no room for a code";
}

TEST_F(ProgressMessageTest, ShortMessagesAreDroppedWithoutReadingPastThem) {
    // Known values for the state the messages below would change; a handler acting on a short
    // message would show up in the checks after the loop.
    GameClock = 500;
    dwSaveSentTime = 400;
    SetCharExp(&PlayerUnit->smCharInfo, 5000, 0);
    PlayerUnit->smCharInfo.money = 100;
    ServerClockTime = 1000;
    struct Case {
        uint32_t code;
        int fullSize;
    } cases[] = {{MSG_GAME_START, 12},  {MSG_CHAR_ID, 16},        {MSG_SAVE_ACK, 24},
                 {MSG_EXP_GAIN, 32},    {MSG_EXP_GAIN_QUEST, 32}, {MSG_EXP_GAIN_CHECKED, 32},
                 {MSG_EXP_REWARD, 16},  {MSG_BOOSTER_GRANT, 24},  {MSG_MONEY_CHANGE, 16},
                 {MSG_LIFE_LOSS, 20},   {MSG_RECOVERY_3, 24},     {MSG_PREMIUM_TIME, 16},
                 {MSG_RUN_AT_EXIT, 17}, {MSG_RECORD_DATA, 21}};
    for (const Case& c : cases) {
        // Only the bytes the size names are handed over: a heap block of exactly that size.
        std::vector<uint8_t> full = Msg(c.code, {9001, 5000, 100, 100, 1, 1}, c.fullSize);
        // One byte less than the handler needs, for example 11 for a game start of 12. The six
        // body words make at least 32 bytes, so the copy below stays inside the full message.
        const int shortSize = c.fullSize - 1;
        std::unique_ptr<uint8_t[]> exact(new uint8_t[shortSize]);
        std::memcpy(exact.get(), full.data(), shortSize);
        // The header is rewritten to agree with the shortened length, so the message is dropped
        // for being too short and not for a size that contradicts itself.
        std::memcpy(exact.get(), &shortSize, 4);
        // A short message still returns 1: its code belongs to the family, so it counts as taken
        // although nothing is done with it.
        EXPECT_EQ(RecvProgressMessage(nullptr, exact.get(), shortSize), 1) << std::hex << c.code;
    }
    EXPECT_EQ(dwSaveSentTime, 400u);
    EXPECT_EQ(Exp(), 5000);
    EXPECT_EQ(PlayerUnit->smCharInfo.money, 100);
    EXPECT_EQ(ExitLaunchPath[0], 0);
}

TEST_F(ProgressMessageTest, TheExitPathIsBoundedByTheMessageAndTheBuffer) {
    struct Case {
        const char* what;
        std::string text;
        int size; // of the message; the text starts at 16
        std::string kept;
    } cases[] = {
        {"a web page", "https://example.com/bye", 0, "https://example.com/bye"},
        {"cut at the end of the message", "http://abcdefgh", 16 + 10, "http://abc"},
        {"cut to the buffer", std::string(300, 'h'), 0, std::string(127, 'h')},
    };
    for (const Case& c : cases) {
        // Filled with a letter and not zeros, so a path stored without its terminator would run on
        // into the z's and fail the comparison.
        std::memset(ExitLaunchPath, 'z', sizeof(ExitLaunchPath));
        // A case size of 0 means the whole text and its terminating zero, which comes from the
        // zeroed block below.
        const int size = c.size ? c.size : 16 + static_cast<int>(c.text.size()) + 1;
        std::unique_ptr<uint8_t[]> m(new uint8_t[size]());
        const uint32_t code = MSG_RUN_AT_EXIT;
        std::memcpy(m.get(), &size, 4);
        std::memcpy(m.get() + 4, &code, 4);
        std::memcpy(m.get() + 16, c.text.data(), std::min<size_t>(c.text.size(), size - 16));
        EXPECT_EQ(RecvProgressMessage(nullptr, m.get(), size), 1);
        EXPECT_EQ(std::string(ExitLaunchPath), c.kept) << c.what;
    }
}

// The gains are totals since the start, so the order of the cases matters. The refused messages
// come before the grant, which shows that a wrong check does not use up the monster's one grant.
// Afterwards neither a repeat nor the quest variant pays again, as both share that grant.
TEST_F(ProgressMessageTest, ExperienceIsGrantedOncePerMonsterWithTheRightCheck) {
    PlayerUnit->smCharInfo.level = 60;
    SetCharExp(&PlayerUnit->smCharInfo, static_cast<int32_t>(LevelExpTable[59]), 0);
    const int64_t start = Exp();
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        int64_t gained;
    } cases[] = {
        {"a wrong check", ExpGain(MSG_EXP_GAIN, 9001, 500, false), 0},
        {"an unknown monster", ExpGain(MSG_EXP_GAIN, 9002, 500), 0},
        {"the grant", ExpGain(MSG_EXP_GAIN, 9001, 500), 500},
        {"the same monster again", ExpGain(MSG_EXP_GAIN, 9001, 500), 500},
        {"the same monster as a quest kill", ExpGain(MSG_EXP_GAIN_QUEST, 9001, 500), 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Recv(c.message), 1);
        EXPECT_EQ(Exp() - start, c.gained) << c.what;
    }
    // The amount paid is kept on the monster itself.
    EXPECT_EQ(monster.grantedExp, 500);
    // A 64-bit grant through the checked message.
    sEXP_GAIN grant = MakeExpGain(MSG_EXP_GAIN_CHECKED, 0, 0x100000010LL);
    grant.check = MakeExpCheckedCheck(&grant);
    std::vector<uint8_t> checked = BytesOf(grant);
    Recv(checked);
    EXPECT_EQ(Exp() - start, 500 + 0x100000010LL);
    checked[20] ^= 1; // the amount no longer matches its check
    Recv(checked);
    EXPECT_EQ(Exp() - start, 500 + 0x100000010LL);
}

TEST_F(ProgressMessageTest, RewardsBoostersMoneyAndLife) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    SetCharExp(&info, static_cast<int32_t>(LevelExpTable[59]), 0);
    const int64_t start = Exp();
    Recv(Msg(MSG_EXP_REWARD, {0x08016800, 1500}));
    EXPECT_EQ(Exp() - start, 1500);
    // The last body word picks the slot: 81 lands in slot 1, and the 5 used below in slot 0. It
    // also goes into the check, so both places must hold the same value. The 40 is experience paid
    // along with the booster, 1500 + 40 = 1540.
    Recv(Msg(MSG_BOOSTER_GRANT, {120, 40, static_cast<int32_t>(MakeBoosterGrantCheck(120, 40, 81)), 81}));
    EXPECT_EQ(QuestWindow::boosterValues[1], 120);
    EXPECT_EQ(Exp() - start, 1540);
    Recv(Msg(MSG_BOOSTER_GRANT, {60, 40, static_cast<int32_t>(MakeBoosterGrantCheck(60, 40, 5)), 5}));
    EXPECT_EQ(QuestWindow::boosterValues[0], 60);
    Recv(Msg(MSG_BOOSTER_GRANT, {61, 40, 12345, 5})); // a wrong check grants nothing
    EXPECT_EQ(QuestWindow::boosterValues[0], 60);
    EXPECT_EQ(Exp() - start, 1580);
    Recv(Msg(MSG_BOOSTER_END, {}));
    EXPECT_EQ(QuestWindow::boosterValues[0], 0);
    EXPECT_EQ(QuestWindow::boosterValues[1], 0);

    info.money = 1000;
    Recv(Msg(MSG_MONEY_CHANGE, {250, 1}));
    EXPECT_EQ(info.money, 1250);
    // 0x100 has a low byte of zero, so the 50 is taken away, 1250 - 50 = 1200; testing the whole
    // word would have added it.
    Recv(Msg(MSG_MONEY_CHANGE, {50, 0x100})); // only the low byte is the add flag
    EXPECT_EQ(info.money, 1200);

    // With percent set, the amount is a share of the life: 50 of 800 takes 400. Otherwise it is
    // points: 300 leaves 500. Zero and negative amounts change nothing, and neither does a loss
    // that would take all the life, such as 100 percent or 800 points.
    struct LifeCase {
        int percent, amount, life, lifeAfter;
    } lives[] = {{0, 0, 800, 800},  {0, -5, 800, 800},  {0, 300, 800, 500},
                 {1, 50, 800, 400}, {1, 100, 800, 800}, {0, 800, 800, 800}};
    for (const LifeCase& c : lives) {
        info.life = static_cast<int16_t>(c.life);
        Recv(Msg(MSG_LIFE_LOSS, {c.percent, 0, c.amount}));
        EXPECT_EQ(info.life, c.lifeAfter) << c.percent << " " << c.amount;
    }
}

// The item code alone picks the chat line, so 700 is announced as 2000M for one code and 100M for
// another. A code without a line still pays its experience.
TEST_F(ProgressMessageTest, AnExperienceRewardAddsItsAmountAndNamesItByTheItemCode) {
    testing_support::ScopedBytes<smCHAT_LOG_RING> chat{ChatLogRing};
    testing_support::ScopedValue<int> shown{ChatShowCounter};
    struct Case {
        uint32_t itemCode;
        int32_t amount;
        const char* line; // null: none
    };
    const Case cases[] = {
        {0x08016600, 700, "You received: 2000M XP"},
        {0x08016900, 700, "You received: 2000M XP"},
        {0x08016800, 700, "You received: 1500M XP"},
        {0x08016A00, 700, "You received: 1000M XP"},
        {0x08016700, 700, "You received: 100M XP"},
        {0x08015200, 700, "You received: 100M XP"},
        {0x08016B00, 700, nullptr},
        {0x08016600, -300, "You received: 2000M XP"},
    };
    smUNITINFO& info = PlayerUnit->smCharInfo;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.itemCode << std::dec << " " << c.amount);
        SetCharExp(&info, static_cast<int32_t>(LevelExpTable[59]), 0);
        // Emptied for each case, so the line lands at index 0 and writeCount counts this message
        // alone.
        std::memset(&ChatLogRing, 0, sizeof ChatLogRing);
        const int64_t start = Exp();
        Recv(Msg(MSG_EXP_REWARD, {static_cast<int32_t>(c.itemCode), c.amount}));
        // The case of -300 must lower the experience; widened without its sign it would add
        // 4294966996.
        EXPECT_EQ(Exp() - start, c.amount) << "the amount is sign-extended";
        EXPECT_EQ(ChatLogRing.writeCount, c.line ? 1 : 0);
        if (c.line) {
            EXPECT_STREQ(ChatLogRing.lines[0].text, c.line);
        }
    }
}

// Death sets the life to 0, takes 10 of the 330 money and lowers the experience to the start of
// level 50, where the 10 points above it are lost. A second message during the death motion takes
// nothing.
TEST_F(ProgressMessageTest, DeathTakesThePenaltyOnce) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.level = 50;
    const int64_t base = LevelExpTable[49];
    SetCharExp(&info, static_cast<int32_t>(base + 10), 0);
    info.life = 300;
    info.money = 330;
    Recv(Msg(MSG_PLAYER_DEATH, {}));
    EXPECT_EQ(info.life, 0);
    EXPECT_EQ(Exp(), base);
    EXPECT_EQ(info.money, 320);
    smMOTIONDEF dying;
    dying.stateCode = 288;
    PlayerUnit->motion = &dying; // the death motion plays already
    info.money = 330;
    Recv(Msg(MSG_PLAYER_DEATH, {}));
    EXPECT_EQ(info.money, 330);
    // The motion is a local of this test, so the player must not keep pointing at it.
    PlayerUnit->motion = nullptr;
}

TEST_F(ProgressMessageTest, IdentityPremiumTimesAndTheDisconnectNotice) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    GameClock = 4000;
    Recv(BytesOf(MakeCharId(555, 7777)));
    EXPECT_EQ(info.accountValue, 555);
    EXPECT_EQ(info.serial, 7777);
    // The identity also schedules the first automatic save, counted from the current game clock.
    EXPECT_EQ(dwAutoSaveTime, 4000u + AUTO_SAVE_INTERVAL);
    DisconnectTime = 0;
    // An identity that arrives while the player has no class sets the disconnect time.
    info.classCode = 0;
    Recv(BytesOf(MakeCharId(1, 2)));
    EXPECT_NE(DisconnectTime, 0u);

    DisconnectTime = 0;
    // A value other than 0, to show that the notice resets the reason.
    DisconnectReason = 3;
    Recv(Msg(MSG_DISCONNECT_NOTICE, {}));
    EXPECT_EQ(DisconnectReason, 0);
    EXPECT_NE(DisconnectTime, 0u);

    ServerClockTime = 1000000;
    // The server clock is anchored at the current tick, so no time has passed and the server time
    // is exactly 1000000. An end of 1000600 then leaves 600.
    ServerClockTick = GameClock;
    std::memset(PremiumTimeLeft, 0, sizeof(PremiumTimeLeft));
    // An end that is now or already past leaves 0, never a negative time. Kinds 0, 9 and -1 have
    // no slot of their own to check, so slot 0 is watched for a stray write.
    struct Case {
        int kind, end;
        int slot, left;
    } cases[] = {{2, 1000600, 2, 600}, {3, 1000000, 3, 0}, {4, 0, 4, 0},
                 {0, 1000600, 0, 0},   {9, 1000600, 0, 0}, {-1, 1000600, 0, 0}};
    for (const Case& c : cases) {
        Recv(Msg(MSG_PREMIUM_TIME, {c.kind, c.end}));
        EXPECT_EQ(PremiumTimeLeft[c.slot], c.left) << c.kind << " " << c.end;
    }
}

// A part is its data plus 32 bytes of header, so 100 bytes make 132. A length of 8161 is one more
// than a message of 8192 can hold, and 5000 in a message of 300 would read past its end. Each is
// taken as a message of the family but stores nothing.
TEST_F(ProgressMessageTest, HostileRecordPartsAreRefusedAndAGoodRecordRestoresOnce) {
    sRECORD_PART part = {};
    part.code = MSG_RECORD_DATA;
    struct Case {
        const char* what;
        int index, length, size;
    } cases[] = {{"index 14", 14, 100, 132},
                 {"index 63", 63, 100, 132},
                 {"a negative index", -7, 100, 132},
                 {"length beyond the message", 0, 5000, 300},
                 {"length past a part", 0, 8161, 8192},
                 {"past the record space", 13, 8000, 8032}};
    for (const Case& c : cases) {
        part.index = c.index;
        part.length = c.length;
        part.size = c.size;
        EXPECT_EQ(RecvProgressMessage(nullptr, &part, c.size), 1) << c.what;
    }
    // Reception is open after these parts, yet no part is marked as received, so the good record
    // below can still complete.
    EXPECT_EQ(CharRecordRecvBuffer.active, 1);
    EXPECT_TRUE(std::all_of(CharRecordRecvBuffer.received, CharRecordRecvBuffer.received + RECORD_PART_FLAGS,
                            [](uint8_t f) { return f == 0; }));

    // A record of a character restored dead wakes at half life on no stage (no town is loaded).
    auto record = std::make_unique<sCHAR_RECORD>();
    PlayerUnit->smCharInfo.life = 0;
    PlayerUnit->smCharInfo.lifeMax = 1000;
    PlayerUnit->smCharInfo.money = 4444;
    MakeCharRecord(record.get(), &PlayerUnit->smCharInfo, InventoryWindow::page1, InventoryWindow::page2,
                   nullptr);
    // Changed after the record was made, so that 4444 can come back only from the record. The
    // stage slot is set to 0 for the same reason, to make the -1 visible.
    PlayerUnit->smCharInfo.money = 1;
    PlayerUnit->stageSlot = 0;
    sRECORD_PART good;
    ASSERT_EQ(BuildRecordPart(record.get(), 0, &good), good.size);
    EXPECT_EQ(RecvProgressMessage(nullptr, &good, good.size), 1);
    // This record fits in part 0, so that one part completes it and closes the reception.
    EXPECT_EQ(CharRecordRecvBuffer.active, 0);
    EXPECT_EQ(PlayerUnit->smCharInfo.money, 4444);
    EXPECT_EQ(PlayerUnit->stageSlot, -1);
    EXPECT_EQ(PlayerUnit->inUse, 1);
    EXPECT_EQ(PlayerUnit->smCharInfo.appearanceMode, 1);
    // The same part again starts a new record; a life above the maximum comes back at half.
    record->info.life = 3000;
    // The part holds a copy of the record's bytes, so it has to be built again after the life was
    // changed.
    ASSERT_EQ(BuildRecordPart(record.get(), 0, &good), good.size);
    RecvProgressMessage(nullptr, &good, good.size);
    // The restore recomputes the maximum from the record's stats first.
    EXPECT_EQ(PlayerUnit->smCharInfo.life, PlayerUnit->smCharInfo.lifeMax / 2);
    EXPECT_GT(PlayerUnit->smCharInfo.life, 0);
}

// The data folder's sample character comes in as a player brings him in: the game start lends the
// player level 1, the status panel's steps run while his record is on its way, then the record
// arrives in its parts. His level 12 is the one he came in with, not a level-up from 1: he has the
// skill points his level gives (he has learnt no skill) and no stat point more than his record.
TEST_F(ProgressMessageTest, TheSampleCharactersRecordLevelIsNoLevelUp) {
    const std::string path = std::string(GAME_DATA_DIR) + "/DataServer/userdata/138/Orrin.dat";
    auto sample = std::make_unique<sCHAR_RECORD>();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    const size_t read = std::fread(sample.get(), 1, sizeof *sample, file);
    std::fclose(file);
    // The file may be shorter than the structure; the rest stays zero from make_unique. What must
    // be there is everything before the items.
    ASSERT_GE(read, static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET));
    ASSERT_EQ(sample->info.level, 12);
    ASSERT_EQ(sample->info.questCode, 0) << "his free stat points";
    testing_support::ScopedBytes<sCHAR_STATUS_STATE> status{CharStatusState};

    CharStatusState.levelRewarded = 0; // as the interface's start leaves it for a new game
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.level = 1; // the game start's stand-in until the record comes
    info.questCode = 0;
    SkillWindow::freePoints[0] = SkillWindow::freePoints[1] = 0;
    // Lets the status panel see level 1 first, so the record's level 12 really does arrive as a
    // jump.
    for (int step = 0; step < 3; ++step)
        CharStatusWindow::Main();

    auto part = std::make_unique<sRECORD_PART>();
    // BuildRecordPart returns 0 once the index is past the last part, which ends the loop.
    for (int index = 0; BuildRecordPart(sample.get(), index, part.get()); ++index)
        RecvProgressMessage(nullptr, part.get(), part->size);
    ASSERT_EQ(info.level, 12) << "the record was not restored";
    for (int step = 0; step < 3; ++step)
        CharStatusWindow::Main();
    // Level 12 gives (12 - 8) / 2 = 2 skill points in the first group and none in the second.
    EXPECT_EQ(SkillWindow::freePoints[0], (12 - 8) / 2);
    EXPECT_EQ(SkillWindow::freePoints[1], 0);
    EXPECT_EQ(info.questCode, 0) << "free stat points";

    // A level reached in play after that is rewarded.
    info.level = 13;
    CharStatusWindow::Main();
    // One level gained in play gives 5 stat points, which questCode holds for the player. The jump
    // from 1 to 12 gave none.
    EXPECT_EQ(info.questCode, 5);
}

// The game start on the Main link sets the game time and is answered there.
class GameStartTest : public net_test::LoopbackTest {
  protected:
    testing_support::ScopedGameDir game;
    RecordGlobals globals;
    testing_support::ScopedBytes<sSERVER_LINK_STATE> links{ServerLinks};
};

TEST_F(GameStartTest, SetsTheGameTimeFromMainAndAnswersOnMain) {
    SOCKET mainPeer, userPeer;
    smCONNECTION* main = Connect(&mainPeer);
    smCONNECTION* user = Connect(&userPeer);
    ASSERT_TRUE(main && user);
    lpConnMain = main;
    lpConnUser = user;
    std::memset(&ServerLinks, 0, sizeof ServerLinks);
    GameMinutes = GameHour = GameMinute = 0;
    // The word counts 800 to the minute: 1507 minutes make 1205600. GameMinutes keeps all 1507,
    // while GameHour wraps at a day, so 25 hours read as 1.
    const uint32_t word = 800u * (60 * 25 + 7); // one day, one hour and seven minutes
    std::vector<uint8_t> start = BytesOf(MakeGameStart(word));
    EXPECT_EQ(RecvProgressMessage(user, start.data(), static_cast<int>(start.size())), 1);
    EXPECT_EQ(GameMinutes, 0) << "only the Main link's start sets the time";
    EXPECT_EQ(ServerLinks.serverTimeTick, 0u) << "nor starts the keep-alive pass";
    // The start came in on User, but its answer goes out on Main. It carries the player's serial,
    // which the player also takes as the server id.
    std::vector<BYTE> ack = ReadFramedPumping(mainPeer);
    sGAME_START_ACK answer;
    ASSERT_EQ(ack.size(), sizeof answer);
    ASSERT_TRUE(ReadMessage(ack.data(), static_cast<int>(ack.size()), &answer));
    EXPECT_EQ(answer.head.code, MSG_GAME_START_ACK);
    EXPECT_EQ(answer.charId, PlayerUnit->smCharInfo.serial);
    EXPECT_EQ(PlayerUnit->serverId, static_cast<uint32_t>(PlayerUnit->smCharInfo.serial));

    EXPECT_EQ(RecvProgressMessage(main, start.data(), static_cast<int>(start.size())), 1);
    EXPECT_EQ(GameMinutes, 60 * 25 + 7);
    EXPECT_EQ(GameHour, 1);
    EXPECT_EQ(GameMinute, 7);
    EXPECT_EQ(GameStartTimeWord, word);
    // The keep-alive pass starts: it needs the server time and its tick, and Main counts as answered.
    EXPECT_EQ(ServerLinks.serverTime, word);
    EXPECT_NE(ServerLinks.serverTimeTick, 0u);
    EXPECT_EQ(ServerLinks.answerTime[LINK_MAIN], ServerLinks.serverTimeTick);
    EXPECT_EQ(ServerLinks.answerTime[LINK_MAIN], GameStartTick) << "one tick for both";
    // Main, not also User: the own information goes again to User, the network mode to every link,
    // and the answer to Main after them.
    auto code = [](const std::vector<BYTE>& m) {
        uint32_t c = 0;
        if (m.size() >= 8) std::memcpy(&c, m.data() + 4, 4);
        return c;
    };
    // Frames are read in the order they were sent, so these reads also check that the network mode
    // comes before the answer.
    EXPECT_EQ(code(ReadFramedPumping(mainPeer)), MSG_NET_MODE);
    const std::vector<BYTE> second = ReadFramedPumping(mainPeer);
    EXPECT_EQ(second.size(), 24u);
    EXPECT_EQ(code(second), MSG_GAME_START_ACK);
    const std::vector<BYTE> info = ReadFramedPumping(userPeer);
    // Only the upper 16 bits are compared with the tag; the lower half of the code is left open.
    EXPECT_EQ(code(info) & 0xFFFF0000u, kWrapTag) << "the own information, wrapped";
    EXPECT_GT(info.size(), 24u);
    EXPECT_EQ(code(ReadFramedPumping(userPeer)), MSG_NET_MODE);
    // The globals must not keep pointing at this test's connections after it ends.
    lpConnMain = lpConnUser = nullptr;
}

} // namespace
