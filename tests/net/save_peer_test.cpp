// The game save end to end against the scripted peer: the client's links connect to it, the record
// goes out in its parts, and the peer's recorded acknowledgement comes back through the progress
// messages' handler. The clock is the driven one, so the retry and the quit wait are exact.
#include "app/winmain.h"
#include "net/links_fixture.h"
#include "world/record_fixture.h"

#include "net/message_codes.h"
#include "protocol/progress_messages.h"
#include "net/protocol.h"
#include "support/guards.h"
#include "support/message_bytes.h"

namespace {

using namespace net_test;
using testing_support::ScopedValue;

std::vector<BYTE> SaveAck(int32_t result, int32_t taxPercent, int32_t ownerClan) {
    return BytesOf(MakeSaveAck(result, taxPercent, ownerClan));
}

class SaveAgainstPeerTest : public LinksTest {
  protected:
    testing_support::ScopedGameDir game;
    record_test::RecordGlobals globals;
    int progressMessages = 0;

    void SetUp() override {
        LinksTest::SetUp();
        PlayerUnit = globals.player.get();
        // The receive dispatcher's part: what the peer sends is unwrapped, its serial checked, and
        // the progress messages go to their handlers.
        onMessage = [this](smRECV_RECORD* rec) {
            smCONNECTION* connection = rec->Connection();
            std::vector<BYTE> inner(static_cast<size_t>(rec->size));
            const DWORD serialWord = UnwrapMessage(rec->data, inner.data());
            if (!serialWord || !connection->AcceptSerial(static_cast<int>(serialWord & 0xFFFF))) return;
            progressMessages += RecvProgressMessage(connection, inner.data(), rec->size - kWrapGrowth);
        };
        ASSERT_NE(ConnectServerLinks(), nullptr);
        ASSERT_NE(lpConnData, nullptr);
        Tick();
    }

    // The play loop's clock follows the driven tick count.
    void Tick(ULONGLONG ms = 0) {
        Advance(ms);
        GameClock = GetTickCount();
    }

    // The record of the last save the peer took, reassembled as the server does.
    bool LastSavedRecord(sCHAR_RECORD_RECV* buffer) {
        BeginCharRecordRecv(buffer);
        for (const PeerMessage& m : peer->Received()) {
            if (m.Code() != MSG_RECORD_DATA) continue;
            const auto* part = reinterpret_cast<const sRECORD_PART*>(m.bytes.data());
            if (RecvCharRecordPart(buffer, part, static_cast<int>(m.bytes.size()))) return true;
        }
        return false;
    }
};

TEST_F(SaveAgainstPeerTest, TheAcknowledgementOfTheQuitSaveEndsTheQuitWait) {
    peer->Answer(MSG_RECORD_DATA, {SaveAck(1, 9, 0)});
    ScopedValue<int> mode(GameMode, 2);
    ScopedValue<DWORD> hold(QuitHoldUntil, 0);
    QuitRequested = 1;
    EXPECT_EQ(CheckQuitRequest(), 0);
    EXPECT_EQ(QuitSaveSent, 1);
    const DWORD sentAt = dwSaveSentTime;
    EXPECT_EQ(sentAt, GameClock);
    ASSERT_TRUE(PeerTook(MSG_RECORD_DATA));
    sCHAR_RECORD_RECV stored;
    ASSERT_TRUE(LastSavedRecord(&stored)) << "a small character goes in one part";
    EXPECT_STREQ(stored.record.header, "RC 1.52");
    EXPECT_STREQ(stored.record.info.szName, "Talwen");

    // The peer answers as soon as it has the record (the clock stands still meanwhile).
    ASSERT_TRUE(PumpUntil([] { return IsGameSaveAcknowledged() == 1; }));
    EXPECT_EQ(CastleTax::GetPercent(), 9);
    EXPECT_EQ(LastSaveAckTime, sentAt);
    Tick(3000);
    EXPECT_EQ(CheckQuitRequest(), 1) << "the answer ends the wait long before 15 s";
    EXPECT_EQ(PeerCount(MSG_RECORD_DATA), 1);
}

TEST_F(SaveAgainstPeerTest, WithoutAnAnswerTheQuitWaitEndsAfter15Seconds) {
    peer->Answer(MSG_RECORD_DATA, {});
    ScopedValue<int> mode(GameMode, 2);
    ScopedValue<DWORD> hold(QuitHoldUntil, 0);
    QuitRequested = 1;
    EXPECT_EQ(CheckQuitRequest(), 0);
    ASSERT_TRUE(PeerTook(MSG_RECORD_DATA));
    Tick(15000);
    EXPECT_EQ(CheckAutoSave(), 0) << "the quit save is never sent again";
    EXPECT_EQ(CheckQuitRequest(), 0);
    Tick(1);
    EXPECT_EQ(CheckQuitRequest(), 1);
    EXPECT_EQ(IsGameSaveAcknowledged(), 0);
}

// The server stays silent to the first saves: each is sent again 8 s after it left, until one is
// answered; then the next save waits for the automatic save's interval.
TEST_F(SaveAgainstPeerTest, AnUnansweredSaveIsRepeatedEvery8SecondsUntilAnswered) {
    peer->Answer(MSG_RECORD_DATA, {});
    dwAutoSaveTime = GameClock + AUTO_SAVE_INTERVAL;
    ASSERT_EQ(SaveGame(), 1);
    ASSERT_TRUE(PeerTook(MSG_RECORD_DATA, 1));
    const int retries = SaveRetryCount;
    for (int sent = 2; sent <= 3; ++sent) {
        Tick(SAVE_RETRY_AFTER);
        EXPECT_EQ(CheckAutoSave(), 0) << "not before more than 8000 ms";
        Tick(1);
        EXPECT_EQ(CheckAutoSave(), 1);
        EXPECT_EQ(dwSaveSentTime, GameClock);
        ASSERT_TRUE(PeerTook(MSG_RECORD_DATA, sent));
    }
    EXPECT_EQ(SaveRetryCount, retries + 2);

    peer->Answer(MSG_RECORD_DATA, {SaveAck(1, 0, 0)});
    Tick(SAVE_RETRY_AFTER + 1);
    EXPECT_EQ(CheckAutoSave(), 1);
    ASSERT_TRUE(PeerTook(MSG_RECORD_DATA, 4));
    ASSERT_TRUE(PumpUntil([] { return IsGameSaveAcknowledged() == 1; }));
    EXPECT_EQ(dwAutoSaveTime, GameClock + AUTO_SAVE_INTERVAL);
    EXPECT_EQ(SaveFailCount, 0);

    Tick(SAVE_RETRY_AFTER + 1);
    EXPECT_EQ(CheckAutoSave(), 0) << "an answered save is not repeated";
    Tick(AUTO_SAVE_INTERVAL - SAVE_RETRY_AFTER - 1);
    EXPECT_EQ(CheckAutoSave(), 1) << "the automatic save is due";
    ASSERT_TRUE(PeerTook(MSG_RECORD_DATA, 5));
}

TEST_F(SaveAgainstPeerTest, AFailedSaveIsCountedAndAnsweredSavesResetTheCount) {
    peer->Answer(MSG_RECORD_DATA, {SaveAck(0, 0, 0)});
    SaveFailCount = 0;
    for (int failed = 1; failed <= 2; ++failed) {
        ASSERT_EQ(SaveGame(), 1);
        ASSERT_TRUE(PumpUntil([] { return IsGameSaveAcknowledged() == 1; }));
        EXPECT_EQ(SaveFailCount, failed);
    }
    peer->Answer(MSG_RECORD_DATA, {SaveAck(1, 0, 0)});
    ASSERT_EQ(SaveGame(), 1);
    ASSERT_TRUE(PumpUntil([] { return IsGameSaveAcknowledged() == 1; }));
    EXPECT_EQ(SaveFailCount, 0);
}

} // namespace
