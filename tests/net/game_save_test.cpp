#include "support/loopback.h"

#include "app/winmain.h"
#include "items/box_item_links.h"
#include "world/record_fixture.h"

#include "net/message_codes.h"
#include "protocol/link_messages.h"
#include "protocol/progress_messages.h"
#include "net/send_path.h"
#include "support/guards.h"
#include "world/run_length.h"

#include <algorithm>

namespace {

using namespace net_test;
using namespace record_test;
using testing_support::ScopedManualClock;
using testing_support::ScopedValue;

// The manual clock moves on, and the game's clock with it, as a step of the play loop sees both.
void AdvanceGameClock(DWORD ms) {
    plat::ClockAdvance(ms);
    GameClock = GetTickCount();
}

// The game server's side of a save: the character record in parts from the client, then an
// acknowledgement; and the stored record sent back at the next start.
class GameSaveTest : public LoopbackTest {
  protected:
    testing_support::ScopedGameDir game;
    RecordGlobals globals;
    SOCKET server = INVALID_SOCKET;
    smCONNECTION* link = nullptr;

    void SetUp() override {
        LoopbackTest::SetUp();
        link = Connect(&server);
        ASSERT_NE(link, nullptr);
        lpConnData = lpConnMain = lpConnUser = link;
        // The receive dispatcher's part: the progress messages go to their handlers.
        onMessage = [this](smRECV_RECORD* rec) { RecvProgressMessage(link, rec->data, rec->size); };
        PlayerUnit->smCharInfo.classCode = 2;
        PlayerUnit->serverId = kOwnId; // the fixture's own player
        InventoryWindow::page1[0] = MakeItem(0x01020300, "Storm Axe", 4001, 1);
        InventoryWindow::page1[0].equipPos = 1;
        InventoryWindow::page1[1] = MakeItem(0x02010100, "Plate", 4002, 2);
        InventoryWindow::page2[5] = MakeItem(0x03040100, "Ring", 4003, 3);
    }
    void TearDown() override {
        lpConnData = lpConnMain = lpConnUser = nullptr;
        LoopbackTest::TearDown();
    }

    // One message from the client as the server reads it: unwrapped when it came wrapped.
    std::vector<BYTE> ReadMessage() {
        std::vector<BYTE> wire = ReadFramedPumping(server);
        if (wire.size() < 8) return {};
        uint32_t codeWord;
        std::memcpy(&codeWord, wire.data() + 4, 4);
        if ((codeWord & 0xFFFF0000u) != kWrapTag) return wire;
        std::vector<BYTE> inner(wire.size() - kWrapGrowth);
        if (!UnwrapMessage(wire.data(), inner.data())) return {};
        return inner;
    }
    // Reads the parts of one saved record and reassembles it as the server does.
    bool ReadSavedRecord(sCHAR_RECORD_RECV* buffer, std::vector<std::vector<BYTE>>* parts = nullptr) {
        BeginCharRecordRecv(buffer);
        for (int n = 0; n < RECORD_PART_MAX; ++n) {
            std::vector<BYTE> m = ReadMessage();
            if (m.size() < 20) return false;
            EXPECT_EQ(Word(m, 4), static_cast<int32_t>(MSG_RECORD_DATA));
            if (parts) parts->push_back(m);
            if (RecvCharRecordPart(buffer, reinterpret_cast<const sRECORD_PART*>(m.data()),
                                   static_cast<int>(m.size())))
                return true;
        }
        return false;
    }
    static int32_t Word(const std::vector<BYTE>& m, size_t at) {
        int32_t v;
        std::memcpy(&v, m.data() + at, 4);
        return v;
    }
    void SendAck(int result, int taxPercent, int ownerClan) {
        const sSAVE_ACK ack = MakeSaveAck(result, taxPercent, ownerClan);
        const size_t before = received.size();
        SendAll(server, reinterpret_cast<const BYTE*>(&ack), sizeof(ack));
        ASSERT_TRUE(PumpUntil([&] { return received.size() > before; }));
    }
    // Nothing was sent since the last message read: a marker sent on the same link now is the next
    // message the server reads (a connection delivers in order).
    bool ServerHasNothingToRead() {
        const int32_t marker[6] = {24, static_cast<int32_t>(kMarkerCode), 0, 0, 0, 0};
        if (!LinkSend(link, marker, sizeof(marker), 1)) return false;
        const std::vector<BYTE> next = ReadMessage();
        return next.size() >= 8 && static_cast<uint32_t>(Word(next, 4)) == kMarkerCode;
    }
    static constexpr uint32_t kMarkerCode = 0x7E57F00Du;

    // The quit's notice, the next message the server reads, naming the player who leaves.
    void ReadQuitNotice(const std::string& what) {
        const std::vector<BYTE> m = ReadMessage();
        ASSERT_EQ(m.size(), sizeof(sLINK_VALUE)) << what << ": the quit notice";
        sLINK_VALUE notice;
        std::memcpy(&notice, m.data(), sizeof notice);
        EXPECT_EQ(notice.head.size, LINK_VALUE_SIZE) << what;
        EXPECT_EQ(notice.head.code, MSG_QUIT_NOTICE) << what;
        EXPECT_EQ(notice.value, kOwnId) << what;
    }
    static constexpr int32_t kOwnId = 4711;
};

TEST_F(GameSaveTest, ASaveSendsTheRecordAndTheAcknowledgementEndsIt) {
    ScopedManualClock clock;
    AdvanceGameClock(1000);
    ASSERT_EQ(SaveGame(), 1);
    EXPECT_EQ(dwSaveSentTime, GameClock);
    EXPECT_EQ(IsGameSaveAcknowledged(), 0);
    EXPECT_EQ(SaveGame(), 0) << "one save at a time";

    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(ReadSavedRecord(&stored));
    EXPECT_STREQ(stored.record.header, "RC 1.52");
    EXPECT_EQ(stored.record.itemCount, 3);
    EXPECT_EQ(stored.record.page1Count, 2);
    EXPECT_TRUE(ServerHasNothingToRead()) << "the refused second save sent nothing";

    AdvanceGameClock(500);
    SendAck(1, 7, 808);
    // The second save, owed since it was refused, goes with the answer (a mend; see below).
    EXPECT_EQ(IsGameSaveAcknowledged(), 0);
    ASSERT_TRUE(ReadSavedRecord(&stored));
    SendAck(1, 7, 808);
    EXPECT_EQ(dwSaveSentTime, 0u);
    EXPECT_EQ(IsGameSaveAcknowledged(), 1);
    EXPECT_EQ(LastSaveAckTime, GameClock);
    EXPECT_EQ(dwAutoSaveTime, GameClock + AUTO_SAVE_INTERVAL);
    EXPECT_EQ(SaveFailCount, 0);
    EXPECT_EQ(CastleTax::GetPercent(), 7);
    EXPECT_EQ(ActiveClanCode, 808);
    SendAck(0, 12, 808); // a failed save is counted
    EXPECT_EQ(SaveFailCount, 1);
}

// A grant that reaches the next threshold tells the Main link the new level and saves the game;
// one that stays within the level sends nothing.
TEST_F(GameSaveTest, ALevelUpIsReportedAndSaved) {
    ScopedManualClock clock;
    AdvanceGameClock(1000);
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.level = 5;
    info.classTier = 0;
    SetCharExp(&info, 9500, 0);
    AddExperience(100, 0);
    EXPECT_TRUE(ServerHasNothingToRead());

    AddExperience(7500, 0); // onto row 5, where level 6 begins
    ASSERT_EQ(info.level, 6);
    const std::vector<BYTE> status = ReadMessage();
    ASSERT_GE(status.size(), 12u);
    EXPECT_EQ(static_cast<uint32_t>(Word(status, 4)), MSG_CHAR_STATUS);
    EXPECT_EQ(Word(status, 8), 6);
    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(ReadSavedRecord(&stored));
    EXPECT_EQ(stored.record.info.level, 6);
    EXPECT_EQ(GetCharExp(&stored.record.info), 17100);
}

TEST_F(GameSaveTest, SavesAreRefusedWhileTheyCannotBeMade) {
    struct Case {
        const char* what;
        void (*arrange)();
    } cases[] = {
        {"no Data link", [] { lpConnData = nullptr; }},
        {"a save pending", [] { dwSaveSentTime = 5; }},
        {"no class", [] { PlayerUnit->smCharInfo.classCode = 0; }},
        {"the trade window open", [] { TradeWindow::isOpen = 1; }},
        {"the warehouse window open", [] { WarehouseWindow::isOpen = 1; }},
        {"the quit save made", [] { QuitSaveSent = 1; }},
        {"no player", [] { PlayerUnit = nullptr; }},
    };
    smUNIT* player = PlayerUnit;
    for (const Case& c : cases) {
        c.arrange();
        const DWORD pending = dwSaveSentTime;
        EXPECT_EQ(SaveGame(), 0) << c.what;
        EXPECT_EQ(dwSaveSentTime, pending) << c.what;
        lpConnData = link;
        dwSaveSentTime = 0;
        PlayerUnit = player;
        PlayerUnit->smCharInfo.classCode = 2;
        TradeWindow::isOpen = WarehouseWindow::isOpen = QuitSaveSent = 0;
    }
    EXPECT_TRUE(ServerHasNothingToRead());
}

TEST_F(GameSaveTest, AnUnansweredSaveIsSentAgainAfter8Seconds) {
    ScopedManualClock clock;
    AdvanceGameClock(1000);
    dwAutoSaveTime = GameClock + AUTO_SAVE_INTERVAL;
    ASSERT_EQ(SaveGame(), 1);
    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(ReadSavedRecord(&stored));
    const int retries = SaveRetryCount;
    for (int retry = 1; retry <= 3; ++retry) {
        AdvanceGameClock(SAVE_RETRY_AFTER);
        EXPECT_EQ(CheckAutoSave(), 0) << "8000 ms are not yet more than 8000";
        EXPECT_TRUE(ServerHasNothingToRead());
        AdvanceGameClock(1);
        EXPECT_EQ(CheckAutoSave(), 1) << retry;
        EXPECT_EQ(SaveRetryCount, retries + retry);
        EXPECT_EQ(dwSaveSentTime, GameClock);
        ASSERT_TRUE(ReadSavedRecord(&stored)) << retry;
    }
    SendAck(1, 0, 0);
    AdvanceGameClock(SAVE_RETRY_AFTER + 1);
    EXPECT_EQ(CheckAutoSave(), 0) << "an answered save is not repeated";
    EXPECT_TRUE(ServerHasNothingToRead());
}

TEST_F(GameSaveTest, TheAutomaticSaveRunsWhenDueAndAnswered) {
    ScopedManualClock clock;
    AdvanceGameClock(1000);
    dwAutoSaveTime = GameClock + 600000;
    EXPECT_EQ(CheckAutoSave(), 0);
    EXPECT_TRUE(ServerHasNothingToRead());
    AdvanceGameClock(600000);
    EXPECT_EQ(CheckAutoSave(), 1);
    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(ReadSavedRecord(&stored));
    SendAck(1, 0, 0);
    EXPECT_EQ(dwAutoSaveTime, GameClock + AUTO_SAVE_INTERVAL);
    AdvanceGameClock(AUTO_SAVE_INTERVAL - 1);
    EXPECT_EQ(CheckAutoSave(), 0);
    AdvanceGameClock(1);
    EXPECT_EQ(CheckAutoSave(), 1);
    ASSERT_TRUE(ReadSavedRecord(&stored));
}

// The quit sequence of the message loop saves once and ends as soon as the answer arrives, well
// within its 15-second wait.
TEST_F(GameSaveTest, TheAcknowledgementEndsTheQuitWait) {
    ScopedManualClock clock;
    ScopedValue<int> mode(GameMode, 2);
    ScopedValue<int> quit(QuitRequested, 1);
    ScopedValue<DWORD> hold(QuitHoldUntil, 0);
    AdvanceGameClock(1000);
    EXPECT_EQ(CheckQuitRequest(), 0);
    EXPECT_EQ(QuitSaveSent, 1);
    const DWORD sentAt = GameClock;
    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(ReadSavedRecord(&stored));
    ReadQuitNotice("behind the quit's save");
    // The play loop goes on meanwhile: its retry neither sends nor gives up the awaited answer.
    for (int check = 0; check < 3; ++check) {
        AdvanceGameClock(4000);
        EXPECT_EQ(CheckAutoSave(), 0) << "no save after the quit save, not even a retry";
        EXPECT_EQ(CheckQuitRequest(), 0) << check;
    }
    EXPECT_NE(dwSaveSentTime, 0u);
    EXPECT_TRUE(ServerHasNothingToRead());
    SendAck(1, 0, 0);
    EXPECT_EQ(CheckQuitRequest(), 1);
    EXPECT_EQ(GameClock - sentAt, 12000u) << "ended by the answer, before the 15 s wait";
}

// An item whose sale question is still open when the player quits is saved with the others: it
// goes back into the bag before the quit's save.
TEST_F(GameSaveTest, TheQuitSavesAnItemWaitingForItsSaleAnswer) {
    ScopedManualClock clock;
    ScopedValue<int> mode(GameMode, 2);
    ScopedValue<int> quit(QuitRequested, 1);
    ScopedValue<DWORD> hold(QuitHoldUntil, 0);
    testing_support::ScopedBytes<sITEM> waiting{SaleAwaitingAnswer};
    SaleAwaitingAnswer = MakeItem(0x03070100, "Rune", 4004, 4);
    AdvanceGameClock(1000);
    EXPECT_EQ(CheckQuitRequest(), 0);
    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(ReadSavedRecord(&stored));
    EXPECT_EQ(stored.record.itemCount, 4) << "the rune is saved with the three others";
    EXPECT_EQ(SaleAwaitingAnswer.inUse, 0);
    ReadQuitNotice("behind the quit's save");
}

// What the client saved, the server sends back at the next start: the client restores a player
// equal to the one it saved.
TEST_F(GameSaveTest, TheStoredRecordSentBackRestoresTheSamePlayer) {
    for (int i = 2; i < 40; ++i)
        InventoryWindow::page1[i] = MakeDenseItem(0x01010100, 5000 + i, i);
    PlayerSkillList[4].nLevel = 3;
    PlayerSkillList[4].nMastery = 4400;
    SelectedLeftSkill = &PlayerSkillList[4];
    PlayerUnit->smCharInfo.recordMark = 1;
    GameClock = 1;
    ASSERT_EQ(SaveGame(), 1);
    sCHAR_RECORD_RECV stored;
    std::vector<std::vector<BYTE>> parts;
    ASSERT_TRUE(ReadSavedRecord(&stored, &parts));
    ASSERT_GE(parts.size(), 2u);

    const smUNITINFO info = PlayerUnit->smCharInfo;
    std::vector<sITEM> page1(InventoryWindow::page1, InventoryWindow::page1 + INVENTORY_PAGE_SLOTS);
    std::memset(InventoryWindow::page1, 0, sizeof(InventoryWindow::page1));
    std::memset(InventoryWindow::page2, 0, sizeof(InventoryWindow::page2));
    PlayerSkillList[4] = {};
    SelectedLeftSkill = nullptr;
    PlayerUnit->smCharInfo.money = 1;

    // The parts go back as they came, the last first.
    std::reverse(parts.begin(), parts.end());
    for (const std::vector<BYTE>& part : parts) {
        const size_t before = received.size();
        SendAll(server, part);
        ASSERT_TRUE(PumpUntil([&] { return received.size() > before; }));
    }
    EXPECT_EQ(CharRecordRecvBuffer.active, 0) << "restored and released";
    EXPECT_EQ(std::memcmp(&PlayerUnit->smCharInfo, &info, offsetof(smUNITINFO, appearanceMode)), 0);
    EXPECT_EQ(PlayerUnit->smCharInfo.money, info.money);
    EXPECT_EQ(PlayerUnit->smCharInfo.level, info.level);
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        ASSERT_EQ(InventoryWindow::page1[i].inUse, page1[i].inUse) << i;
        if (page1[i].inUse) {
            EXPECT_EQ(std::memcmp(&InventoryWindow::page1[i].info, &page1[i].info, sizeof(sITEMINFO)), 0)
                << i;
        }
    }
    EXPECT_EQ(PlayerSkillList[4].nLevel, 3);
    EXPECT_EQ(PlayerSkillList[4].nMastery, 4400);
    EXPECT_EQ(SelectedLeftSkill, &PlayerSkillList[4]);
    EXPECT_EQ(dwAutoSaveTime, GameClock + AUTO_SAVE_INTERVAL);
}

} // namespace

namespace {

class WarehouseSaveTest : public GameSaveTest {
  protected:
    std::unique_ptr<sWAREHOUSE> block = std::make_unique<sWAREHOUSE>();

    void Balance() {
        WarehouseTotals.ownGold = PlayerUnit->smCharInfo.money;
        WarehouseTotals.total = static_cast<int64_t>(PlayerUnit->smCharInfo.money) + block->gold;
    }
};

TEST(WarehousePartRuleTest, PartCounts) {
    struct Case {
        int length, count;
    } cases[] = {{288, 0}, {5000, 0}, {7935, 0}, {7936, 1}, {7937, 2}, {15872, 2}, {15873, 3}, {394288, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(GetWarehousePartCount(c.length), c.count) << c.length;
}

// The reception compares a later warehouse with this sum, so its weights and the sign of each
// byte must match the peer's reading exactly.
TEST(WarehouseSumTest, WeighsEachSignedByteByItsPlace) {
    struct Case {
        size_t offset;
        uint8_t byte;
        uint32_t sum;
    } cases[] = {
        {0, 1, 1u},
        {0, 0xFF, 0xFFFFFFFFu},      // read as -1
        {9, 2, 20u},                 // byte 9 weighs 10
        {9, 0x80, 0xFFFFFB00u},      // -128 x 10
        {394000, 1, 394001u},        // the gold word is summed too
        {394015, 1, 394016u},        // the last byte of the block
        {394015, 0xFE, 0xFFF3F9C0u}, // -2 x 394016, wrapping
    };
    for (const Case& c : cases) {
        auto block = std::make_unique<sWAREHOUSE>();
        reinterpret_cast<uint8_t*>(block.get())[c.offset] = c.byte;
        EXPECT_EQ(GetWarehouseSum(block.get()), c.sum) << c.offset << " " << int{c.byte};
    }
}

TEST_F(WarehouseSaveTest, AnEmptyWarehouseStillMakesAMessage) {
    std::vector<BYTE> message(WAREHOUSE_MESSAGE_MAX, 0xEE);
    ReceivedWarehouseGold = 300;
    Balance();
    ASSERT_EQ(SendWarehouseData(block.get(), message.data()), 1);
    EXPECT_EQ(ReceivedWarehouseGold, 0);
    EXPECT_EQ(WarehouseTotals.total, 0) << "the kept totals are used up";
    const int32_t packed = Word(message, 44);
    EXPECT_EQ(Word(message, 0), packed + 288);
    EXPECT_EQ(static_cast<uint32_t>(Word(message, 4)), MSG_WAREHOUSE_DATA);
    EXPECT_EQ(static_cast<uint32_t>(Word(message, 8)), 0u) << "the weighted sum of zeros";
    EXPECT_EQ(Word(message, 12), 5) << "block version 5, and 0 in the half-word after it";
    EXPECT_EQ(Word(message, 16), 0) << "no check words in a copy";
    EXPECT_EQ(Word(message, 20), 0);
    EXPECT_EQ(LastWarehouseLength, packed);
    auto zero = std::make_unique<sWAREHOUSE>();
    std::memset(zero.get(), 0x55, sizeof(sWAREHOUSE));
    int produced = 0;
    EXPECT_EQ(DecodeRLELimit(message.data() + 48, packed, zero.get(), sizeof(sWAREHOUSE), &produced), packed);
    EXPECT_EQ(produced, static_cast<int>(sizeof(sWAREHOUSE)));
    EXPECT_EQ(std::memcmp(zero.get(), block.get(), sizeof(sWAREHOUSE)), 0);
    EXPECT_TRUE(std::all_of(message.begin() + 48 + packed, message.begin() + 48 + packed + 240,
                            [](BYTE b) { return b == 0; }));
    EXPECT_TRUE(ServerHasNothingToRead()) << "a copy sends nothing";
}

TEST_F(WarehouseSaveTest, GoldThatDoesNotAddUpRefusesTheSave) {
    block->gold = 5000;
    Balance();
    PlayerUnit->smCharInfo.money += 1; // changed behind the warehouse window's back
    EXPECT_EQ(SaveWarehouse(block.get()), 0);
    EXPECT_EQ(WarehouseTotals.total, 0);
    PlayerUnit->smCharInfo.money -= 1;
    EXPECT_EQ(SaveWarehouse(block.get()), 0) << "the totals are gone until the warehouse comes again";
    Balance();
    QuitSaveSent = 1;
    EXPECT_EQ(SaveWarehouse(block.get()), 0) << "nothing after the quit save";
    EXPECT_TRUE(ServerHasNothingToRead());
}

TEST_F(WarehouseSaveTest, SendsTheWarehouseInPartsThenSavesTheCharacter) {
    for (int i = 0; i < 120; ++i) {
        block->items[i * 4] = MakeDenseItem(0x02010100, 9000 + i, i);
        block->items[i * 4].x = i;
    }
    block->items[481] = MakeItem(0x01020300, "Stale", 7, 7);
    block->items[481].inUse = 0; // a free record is cleared before packing
    block->gold = 70000;
    Balance();
    std::vector<BYTE> copy(WAREHOUSE_MESSAGE_MAX);
    {
        auto twin = std::make_unique<sWAREHOUSE>(*block);
        twin->items[481] = sITEM{};
        ASSERT_EQ(SendWarehouseData(twin.get(), copy.data()), 1);
    }
    Balance();
    ASSERT_EQ(SaveWarehouse(block.get()), 1);
    EXPECT_EQ(block->items[481].info.serial, 0);
    const int32_t length = Word(copy, 0);
    ASSERT_GT(length, 7936 * 2);
    std::vector<BYTE> joined;
    for (int index = 0; joined.size() < static_cast<size_t>(length); ++index) {
        std::vector<BYTE> part = ReadMessage();
        ASSERT_GE(part.size(), 56u);
        EXPECT_EQ(static_cast<uint32_t>(Word(part, 4)), MSG_WAREHOUSE_DATA);
        EXPECT_EQ(Word(part, 8), index);
        EXPECT_EQ(Word(part, 12), GetWarehousePartCount(length));
        const int32_t chunk = Word(part, 16);
        EXPECT_EQ(Word(part, 0), chunk + 256);
        EXPECT_EQ(Word(part, 20), PlayerUnit->smCharInfo.money);
        EXPECT_LE(chunk, 7936);
        joined.insert(joined.end(), part.begin() + 56, part.begin() + 56 + chunk);
    }
    EXPECT_EQ(Word(joined, 8), static_cast<int32_t>(GetWarehouseSum(block.get())));
    EXPECT_EQ(static_cast<uint32_t>(Word(joined, 16)),
              MakeWarehouseCheck(GetWarehouseSum(block.get()), 70000));
    EXPECT_EQ(static_cast<uint32_t>(Word(joined, 20)),
              MakeWarehouseCheck(GetWarehouseSum(block.get()), PlayerUnit->smCharInfo.money));
    EXPECT_EQ(std::memcmp(joined.data() + 24, copy.data() + 24, length - 24), 0);
    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(ReadSavedRecord(&stored)) << "the character is saved after the warehouse";
}

} // namespace

// A save asked for while another waits for its answer is not dropped: it goes, with the record as
// it is then, once that answer comes; never two at once. A window that opened meanwhile, or the
// retry's own save, leaves nothing owed.
TEST_F(GameSaveTest, ASaveAskedForWhileOneIsAwaitedGoesWhenTheAnswerComes) {
    struct Case {
        const char* what;
        void (*meanwhile)();
        bool retried, sentAtTheAnswer;
    } cases[] = {
        {"nothing else", [] {}, false, true},
        {"the trade window opened", [] { TradeWindow::isOpen = 1; }, false, false},
        {"the warehouse window opened", [] { WarehouseWindow::isOpen = 1; }, false, false},
        {"the unanswered save sent again",
         [] {
             AdvanceGameClock(SAVE_RETRY_AFTER + 1);
             ASSERT_EQ(CheckAutoSave(), 1);
         },
         true, false},
    };
    ScopedManualClock clock;
    for (const Case& c : cases) {
        AdvanceGameClock(1000);
        PlayerUnit->smCharInfo.money = 100;
        ASSERT_EQ(SaveGame(), 1) << c.what;
        sCHAR_RECORD_RECV stored;
        ASSERT_TRUE(ReadSavedRecord(&stored)) << c.what;
        EXPECT_EQ(stored.record.info.money, 100) << c.what;
        PlayerUnit->smCharInfo.money = 250; // picked up while the save was on its way
        EXPECT_EQ(SaveGame(), 0) << c.what << ": one save at a time";
        EXPECT_TRUE(ServerHasNothingToRead()) << c.what;
        c.meanwhile();
        if (c.retried) {
            ASSERT_TRUE(ReadSavedRecord(&stored)) << c.what;
            EXPECT_EQ(stored.record.info.money, 250) << c.what << ": the retry carries the gold";
        }
        SendAck(1, 0, 0);
        if (c.sentAtTheAnswer) {
            EXPECT_EQ(dwSaveSentTime, GameClock) << c.what;
            ASSERT_TRUE(ReadSavedRecord(&stored)) << c.what;
            EXPECT_EQ(stored.record.info.money, 250) << c.what;
            SendAck(1, 0, 0);
        }
        EXPECT_EQ(dwSaveSentTime, 0u) << c.what;
        EXPECT_TRUE(ServerHasNothingToRead()) << c.what << ": nothing more is owed";
        TradeWindow::isOpen = WarehouseWindow::isOpen = 0;
    }
}

// The quit finds a save on its way (the warehouse's, a gift's): its own save, with the last steps
// in it, goes after that answer, and the quit waits for its own answer.
TEST_F(GameSaveTest, TheQuitSaveAskedWhileASaveIsAwaitedGoesAfterItsAnswer) {
    ScopedManualClock clock;
    ScopedValue<int> mode(GameMode, 2);
    ScopedValue<int> quit(QuitRequested, 0);
    ScopedValue<DWORD> hold(QuitHoldUntil, 0);
    AdvanceGameClock(1000);
    PlayerUnit->smCharInfo.money = 100;
    ASSERT_EQ(SaveGame(), 1);
    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(ReadSavedRecord(&stored));
    PlayerUnit->smCharInfo.money = 40; // a tonic bought, say, before the quit
    QuitRequested = 1;
    EXPECT_EQ(CheckQuitRequest(), 0);
    EXPECT_EQ(QuitSaveSent, 1);
    // The notice goes at once; the server reads it as the reason of the close to come, which
    // follows the quit's save whenever that goes.
    ReadQuitNotice("at the quit");
    EXPECT_TRUE(ServerHasNothingToRead()) << "one save at a time";
    AdvanceGameClock(300);
    SendAck(1, 0, 0);
    ASSERT_TRUE(ReadSavedRecord(&stored)) << "the quit's save never went";
    EXPECT_EQ(stored.record.info.money, 40);
    EXPECT_EQ(CheckQuitRequest(), 0) << "the quit ended on the earlier save's answer";
    SendAck(1, 0, 0);
    EXPECT_EQ(CheckQuitRequest(), 1);
    EXPECT_TRUE(ServerHasNothingToRead());
}

// The quit that finds a save on its way keeps its own 15 s bound, counted from the quit, whatever
// becomes of that earlier save: when its answer never comes, the quit's save goes in place of the
// usual 8 s repeat (not lost with it); when its answer comes, the quit's save goes then but the
// wait still ends 15 s after the quit, not 15 s after that later save.
TEST_F(GameSaveTest, TheQuitFindingASaveOnItsWayStillEnds15SecondsAfterTheQuit) {
    struct Case {
        const char* what;
        DWORD earlierAnswerAfter; // ms after the quit; 0: never
    } cases[] = {
        {"the earlier answer never comes", 0},
        {"the earlier answer comes before the repeat", 7000},
    };
    for (const Case& c : cases) {
        ScopedManualClock clock;
        ScopedValue<int> mode(GameMode, 2);
        ScopedValue<int> quit(QuitRequested, 0);
        ScopedValue<int> quitSave(QuitSaveSent, 0);
        ScopedValue<DWORD> hold(QuitHoldUntil, 0);
        AdvanceGameClock(1000);
        PlayerUnit->smCharInfo.money = 100;
        ASSERT_EQ(SaveGame(), 1) << c.what;
        sCHAR_RECORD_RECV stored;
        ASSERT_TRUE(ReadSavedRecord(&stored)) << c.what;
        AdvanceGameClock(300);
        const DWORD quitAt = GameClock;
        PlayerUnit->smCharInfo.money = 40;
        QuitRequested = 1;
        EXPECT_EQ(CheckQuitRequest(), 0) << c.what;
        ReadQuitNotice(c.what);
        EXPECT_TRUE(ServerHasNothingToRead()) << c.what << ": one save at a time";
        bool quitSaveWent = false;
        // The play loop's 256-step checks (about every 3.6 s) and the message loop's quit check.
        for (DWORD at = 100; at <= 15000; at += 100) {
            AdvanceGameClock(100);
            if (c.earlierAnswerAfter && at == c.earlierAnswerAfter) SendAck(1, 0, 0);
            if (at % 3600 == 0) CheckAutoSave();
            if (!quitSaveWent && dwSaveSentTime > quitAt) {
                ASSERT_TRUE(ReadSavedRecord(&stored)) << c.what;
                EXPECT_EQ(stored.record.info.money, 40) << c.what;
                quitSaveWent = true;
            }
            ASSERT_EQ(CheckQuitRequest(), 0) << c.what << " at " << at;
        }
        EXPECT_TRUE(quitSaveWent) << c.what << ": the quit's own save was lost";
        AdvanceGameClock(1);
        EXPECT_EQ(CheckQuitRequest(), 1) << c.what << ": past 15 s after the quit";
        EXPECT_EQ(GameClock - quitAt, 15001u) << c.what;
        EXPECT_TRUE(ServerHasNothingToRead()) << c.what;
        dwSaveSentTime = 0;
        SaveOwedAfterAnswer = 0;
    }
}
