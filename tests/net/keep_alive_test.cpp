#include "links_fixture.h"

#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "interface/guide_pet.h"
#include "messages/request_senders.h"
#include "protocol/progress_messages.h"
#include "support/message_bytes.h"
#include "world/world_services.h"

#include <functional>

namespace {

using net_test::LinksTest;
using net_test::PeerMessage;

class KeepAliveTest : public LinksTest {
  protected:
    void SetUp() override {
        LinksTest::SetUp();
        if (HasFatalFailure()) return;
        baseTime = 7000000;
    }
    // The links made and the game started, with the greetings of every connection taken.
    // Waits for the greetings of these links: a test that connects again counts them past the
    // earlier ones', so that the peer has taken the new connections before the test pushes on them.
    void StartLinks(int connections) {
        const size_t greeted = CountDispatched(MSG_DATA_STATE);
        ASSERT_NE(ConnectServerLinks(), nullptr);
        ASSERT_TRUE(PumpUntilDispatched(MSG_DATA_STATE, greeted + static_cast<size_t>(connections)));
        StartGame(baseTime);
    }
    // A pass whose Main keep-alive is answered before it returns.
    void PassAnswered() {
        const size_t echoes = CountDispatched(MSG_ALIVE_MAIN);
        ASSERT_EQ(KeepAliveAndReconnect(), 1);
        ASSERT_TRUE(PumpUntilDispatched(MSG_ALIVE_MAIN, echoes + 1));
    }
    // Marks c closed by its peer once everything sent on it has been dispatched and its receive
    // thread sleeps: a thread still reading finds the stream empty and clears the mark.
    void MarkPeerClosed(smCONNECTION* c, uint32_t lastCode, size_t lastCount) {
        ASSERT_TRUE(PumpUntilDispatched(lastCode, lastCount));
        ASSERT_TRUE(PumpUntil(
            [&] { return AtomicGet(c->recv.sleeping) == 1 && AtomicGet(c->recv.readRequests) <= 0; }));
        AtomicSet(c->pendingReads, -1);
    }
    DWORD baseTime = 0;
};

TEST_F(KeepAliveTest, RunsOnlyAfterTheGameStartAndFourSecondsApart) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    const int32_t serial = lpConnMain->sendSerial;
    EXPECT_EQ(KeepAliveAndReconnect(), 0); // no game yet
    EXPECT_EQ(lpConnMain->sendSerial, serial);

    StartGame(baseTime);
    EXPECT_EQ(KeepAliveAndReconnect(), 1);
    ASSERT_TRUE(PeerTook(MSG_ALIVE_MAIN));
    PeerMessage first = LastTaken(MSG_ALIVE_MAIN);
    EXPECT_TRUE(first.wrapped);
    EXPECT_EQ(first.bytes.size(), 24u);
    EXPECT_EQ(first.Word(8), 0); // the keep-alive counter
    EXPECT_EQ(first.Word(12), static_cast<int32_t>(baseTime));
    EXPECT_EQ(first.Word(16), 0);
    EXPECT_EQ(first.Word(20), 0);

    Advance(3999);
    const int32_t afterFirst = lpConnMain->sendSerial;
    EXPECT_EQ(KeepAliveAndReconnect(), 0);
    EXPECT_EQ(lpConnMain->sendSerial, afterFirst); // nothing went out

    Advance(1);
    EXPECT_EQ(KeepAliveAndReconnect(), 1);
    ASSERT_TRUE(PeerTook(MSG_ALIVE_MAIN, 2));
    PeerMessage second = LastTaken(MSG_ALIVE_MAIN);
    EXPECT_EQ(second.Word(8), 1);
    EXPECT_EQ(second.Word(12), static_cast<int32_t>(baseTime + 4000)); // the estimated server time
}

TEST_F(KeepAliveTest, EveryLinkOfItsOwnGetsItsKeepAliveAndItsEchoCounts) {
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
    StartLinks(4);
    const DWORD start = GetTickCount();
    ASSERT_EQ(KeepAliveAndReconnect(), 1);
    for (uint32_t code : {MSG_ALIVE_MAIN, MSG_ALIVE_DATA, MSG_ALIVE_USER, MSG_ALIVE_EXTEND})
        EXPECT_TRUE(PeerTook(code)) << std::hex << code;
    // Each on its own connection.
    EXPECT_NE(LastTaken(MSG_ALIVE_DATA).connection, LastTaken(MSG_ALIVE_MAIN).connection);
    EXPECT_NE(LastTaken(MSG_ALIVE_USER).connection, LastTaken(MSG_ALIVE_EXTEND).connection);
    // Sent while never answered: the answer clocks start now.
    for (int k : {LINK_DATA, LINK_USER, LINK_EXTEND})
        EXPECT_EQ(ServerLinks.answerTime[k], start) << k;

    Advance(4000);
    ASSERT_EQ(KeepAliveAndReconnect(), 1);
    for (uint32_t code : {MSG_ALIVE_DATA, MSG_ALIVE_USER, MSG_ALIVE_EXTEND})
        ASSERT_TRUE(PumpUntilDispatched(code, 2)) << std::hex << code;
    for (int k : {LINK_DATA, LINK_USER, LINK_EXTEND})
        EXPECT_EQ(ServerLinks.answerTime[k], start + 4000) << k;
}

TEST_F(KeepAliveTest, MainIsReplacedAtTheLimitsOfItsClocks) {
    struct Case {
        const char* name;
        std::function<void(DWORD now)> set;
        bool replaced;
    } cases[] = {
        {"Silent14000", [](DWORD now) { ServerLinks.recvTime[LINK_MAIN] = now - 14000; }, false},
        {"Silent14001", [](DWORD now) { ServerLinks.recvTime[LINK_MAIN] = now - 14001; }, true},
        {"NeverHeard", [](DWORD) { ServerLinks.recvTime[LINK_MAIN] = 0; }, false},
        {"Unanswered60000", [](DWORD now) { ServerLinks.answerTime[LINK_MAIN] = now - 60000; }, false},
        {"Unanswered60001", [](DWORD now) { ServerLinks.answerTime[LINK_MAIN] = now - 60001; }, true},
        {"PeerClosed", [](DWORD) { AtomicSet(lpConnMain->pendingReads, -1); }, true},
        {"NoLinks", [](DWORD) { lpConnMain = lpConnData = lpConnUser = lpConnExtend = nullptr; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAllServerLinks();
        std::memset(&ServerLinks, 0, sizeof ServerLinks);
        ASSERT_NE(ConnectServerLinks(), nullptr);
        StartGame(baseTime);
        smCONNECTION* before = lpConnMain;
        const int reconnects = ServerLinks.mainReconnects;
        Advance(4000);
        const DWORD now = GetTickCount();
        ServerLinks.recvTime[LINK_MAIN] = now;
        c.set(now);
        const int result = KeepAliveAndReconnect();
        ASSERT_NE(lpConnMain, nullptr);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ServerLinks.mainReconnects, reconnects + (c.replaced ? 1 : 0));
        EXPECT_EQ(lpConnMain != before, c.replaced);
        EXPECT_EQ(lpConnData, lpConnMain);
        EXPECT_EQ(lpConnUser, lpConnMain);
        EXPECT_EQ(lpConnExtend, lpConnMain);
        if (c.replaced) {
            EXPECT_EQ(ChatLine(0), "Reconnect Server(Main)");
        }
    }
}

TEST_F(KeepAliveTest, ASilentPeerMakesTheClientReplaceItsLinksAfterFourteenSeconds) {
    StartLinks(1);
    PassAnswered(); // heard at t0
    peer->SetSilent(true);
    smCONNECTION* old = lpConnMain;
    for (int i = 1; i <= 3; ++i) { // t0 + 4000 .. t0 + 12000: still trusted
        Advance(4000);
        ASSERT_EQ(KeepAliveAndReconnect(), 1);
        ASSERT_EQ(lpConnMain, old);
    }
    ASSERT_TRUE(PeerTook(MSG_ALIVE_MAIN, 4));
    Advance(4000); // 16 s without a message
    const DWORD now = GetTickCount();
    ASSERT_EQ(KeepAliveAndReconnect(), 1);
    ASSERT_NE(lpConnMain, nullptr);
    EXPECT_NE(lpConnMain, old);
    EXPECT_EQ(lpConnData, lpConnMain);
    EXPECT_EQ(lpConnUser, lpConnMain);
    EXPECT_EQ(lpConnExtend, lpConnMain);
    EXPECT_EQ(ServerLinks.mainReconnects, 1);
    EXPECT_EQ(ServerLinks.answerTime[LINK_MAIN], now);
    EXPECT_EQ(ChatLine(0), "Reconnect Server(Main)");
    EXPECT_EQ(DisconnectTime, 0u); // the replaced connection was closed without a notice

    // The new link introduces the player; the old connection is closed.
    ASSERT_TRUE(PeerTook(MSG_LINK_CHECK));
    const PeerMessage check = LastTaken(MSG_LINK_CHECK);
    EXPECT_FALSE(check.wrapped);
    EXPECT_EQ(check.bytes.size(), static_cast<size_t>(LINK_CHECK_SIZE));
    EXPECT_EQ(check.Word(12), static_cast<int32_t>(kOwnId));
    EXPECT_EQ(check.connection, 2);
    EXPECT_TRUE(PeerSawClosed(1));
    EXPECT_EQ(OpenConnections(), 1);
}

// The server gives the client its session key with the character's id at the entry; the link
// that replaces a silent one proves the session with it, and a client that left the game keeps
// none.
TEST_F(KeepAliveTest, TheReplacementLinksCheckCarriesTheSessionKeyGivenAtTheEntry) {
    // What the entry's welcome changes of the guide.
    testing_support::ScopedValue<int> welcome{GuidePetState.welcomeArmed}, delay{GuidePetState.welcomeDelay};
    testing_support::ScopedValue<DWORD> autoSave{dwAutoSaveTime}, waitStart{CharRequestWaitStart};
    PlayerUnit->smCharInfo.classCode = 1;
    uint8_t key[SESSION_KEY_SIZE];
    for (int i = 0; i < SESSION_KEY_SIZE; ++i)
        key[i] = static_cast<uint8_t>(0x5A ^ (i * 7));
    const std::vector<uint8_t> given(key, key + SESSION_KEY_SIZE);
    struct Case {
        const char* what;
        bool leftTheGame; // the links were all closed after the entry
        std::vector<uint8_t> carried;
    } cases[] = {
        {"in the game it entered", false, given},
        {"after the player left the game", true, std::vector<uint8_t>(SESSION_KEY_SIZE, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseAllServerLinks();
        std::memset(&ServerLinks, 0, sizeof ServerLinks);
        const int before = PeerCount(MSG_LINK_CHECK);
        const size_t ids = CountDispatched(MSG_CHAR_ID);
        StartLinks(1);
        ASSERT_TRUE(peer->Push(peer->Accepted(), {net_test::BytesOf(MakeCharId(1, kOwnId, key))}));
        ASSERT_TRUE(PumpUntilDispatched(MSG_CHAR_ID, ids + 1));
        if (c.leftTheGame) {
            CloseAllServerLinks();
            StartLinks(1);
        }
        Advance(4000);
        ServerLinks.recvTime[LINK_MAIN] = GetTickCount() - LINK_SILENCE_LIMIT - 1; // gone silent
        ASSERT_EQ(KeepAliveAndReconnect(), 1);
        ASSERT_TRUE(PeerTook(MSG_LINK_CHECK, before + 1));
        const PeerMessage check = LastTaken(MSG_LINK_CHECK);
        ASSERT_EQ(check.bytes.size(), static_cast<size_t>(LINK_CHECK_SIZE));
        EXPECT_EQ(check.Word(12), static_cast<int32_t>(kOwnId));
        EXPECT_EQ(
            std::vector<uint8_t>(check.bytes.begin() + offsetof(sLINK_CHECK, sessionKey), check.bytes.end()),
            c.carried);
    }
}

TEST_F(KeepAliveTest, AMainLinkThatCannotBeReplacedEndsTheGame) {
    StartLinks(1);
    peer->StopListening(false);
    Advance(4000);
    AtomicSet(lpConnMain->pendingReads, -1);
    const DWORD now = GetTickCount();
    EXPECT_EQ(KeepAliveAndReconnect(), 0);
    EXPECT_EQ(lpConnMain, nullptr);
    EXPECT_EQ(DisconnectReason, 1);
    EXPECT_EQ(DisconnectTime, now);
}

TEST_F(KeepAliveTest, TheDataLinkIsNeverReplacedAndItsSilenceEndsTheGame) {
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.1");
    peer->Answer(MSG_ALIVE_DATA, {}); // the Data server stops answering
    StartLinks(2);
    smCONNECTION* data = lpConnData;
    PassAnswered();
    const DWORD firstSent = ServerLinks.answerTime[LINK_DATA];
    ASSERT_EQ(firstSent, GetTickCount());
    // 120 s of passes: Main answers, Data does not.
    for (int i = 1; i <= 30; ++i) {
        Advance(4000);
        PassAnswered();
        ASSERT_EQ(lpConnData, data);
    }
    ASSERT_TRUE(PeerTook(MSG_ALIVE_DATA, 31)); // the last at 120000 ms, still in time
    Advance(4000);
    EXPECT_EQ(KeepAliveAndReconnect(), 0);
    EXPECT_EQ(DisconnectReason, 2);
    EXPECT_EQ(DisconnectTime, GetTickCount());
    EXPECT_EQ(lpConnData, data);
    EXPECT_NE(AtomicGet(data->sock), 0u);
    EXPECT_EQ(PeerCount(MSG_ALIVE_DATA), 31);
}

TEST_F(KeepAliveTest, ASilentUserLinkIsReplacedAndMainStays) {
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.1");
    peer->Answer(MSG_ALIVE_USER, {});
    StartLinks(2);
    smCONNECTION* main = lpConnMain;
    smCONNECTION* user = lpConnUser;
    ASSERT_NE(user, main);
    for (int i = 0; i < 4; ++i) { // the User greeting came at t0; up to t0 + 12000 all is well
        if (i) Advance(4000);
        PassAnswered();
        ASSERT_EQ(lpConnUser, user);
    }
    Advance(4000); // User silent for 16 s
    const int result = KeepAliveAndReconnect();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lpConnMain, main);
    ASSERT_NE(lpConnUser, nullptr);
    EXPECT_NE(lpConnUser, user);
    EXPECT_EQ(ServerLinks.userReconnects, 1);
    EXPECT_EQ(ChatLine(0), "Reconnect Server(User)");
    ASSERT_TRUE(PeerTook(MSG_LINK_CHECK));
    EXPECT_EQ(LastTaken(MSG_LINK_CHECK).connection, 3);
    EXPECT_TRUE(PeerSawClosed(1)); // the old User connection
}

TEST_F(KeepAliveTest, AnExtendLinkThatCannotBeReplacedEndsTheGame) {
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.2");
    StartLinks(2);
    PassAnswered();
    peer->StopListening(false);
    Advance(4000);
    MarkPeerClosed(lpConnExtend, MSG_ALIVE_EXTEND, 1);
    EXPECT_EQ(KeepAliveAndReconnect(), 0);
    EXPECT_EQ(lpConnExtend, nullptr);
    EXPECT_NE(lpConnMain, nullptr);
    EXPECT_EQ(DisconnectReason, 3);
    EXPECT_EQ(DisconnectTime, GetTickCount());
}

TEST_F(KeepAliveTest, AreaLinksCarryTheirIdentityAndAreConnectedAgainWhenSilent) {
    StartLinks(1);
    AreaConnTable.areaMode = 1;
    smCONNECTION* area = ConnectServer("127.0.0.2", peer->port());
    ASSERT_NE(area, nullptr);
    AreaConnTable.link[0] = area;
    AreaConnTable.current[0] = AreaConnTable.current[1] = area;
    ASSERT_TRUE(PeerAccepted(2));

    PassAnswered();
    ASSERT_TRUE(PeerTook(MSG_ALIVE_AREA));
    EXPECT_EQ(LastTaken(MSG_ALIVE_AREA).Word(20), static_cast<int32_t>(area->sock));
    Advance(4000);
    PassAnswered();
    ASSERT_TRUE(PumpUntilDispatched(MSG_ALIVE_AREA, 2));
    EXPECT_EQ(area->connectTime, GetTickCount()); // its echo found it

    // More than a minute without an area echo: connected again at the port-server port.
    peer->Answer(MSG_ALIVE_AREA, {});
    for (int i = 0; i < 15; ++i) { // up to 60000 ms after the last echo
        Advance(4000);
        PassAnswered();
        ASSERT_EQ(AreaConnTable.link[0], area);
    }
    Advance(4000); // 64 s
    PassAnswered();
    smCONNECTION* fresh = AreaConnTable.link[0];
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, area);
    EXPECT_STREQ(fresh->peerText, "127.0.0.2");
    EXPECT_EQ(AreaConnTable.current[0], fresh);
    EXPECT_EQ(AreaConnTable.current[1], fresh);
    EXPECT_EQ(ChatLine(0), "Reconnect Server Area (0)");
    ASSERT_TRUE(PeerTook(MSG_LINK_CHECK));
    EXPECT_TRUE(PeerSawClosed(1)); // the old area connection

    // Its server gone: the link is closed and cleared.
    peer->StopListening(false);
    MarkPeerClosed(fresh, MSG_DATA_STATE, 3); // its greeting read
    Advance(4000);
    PassAnswered();
    EXPECT_EQ(AreaConnTable.link[0], nullptr);
    EXPECT_EQ(AreaConnTable.current[0], nullptr);
    EXPECT_EQ(AreaConnTable.current[1], nullptr);
}

} // namespace
