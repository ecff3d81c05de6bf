// The network upkeep against the scripted peer with the manual clock: the first step completes
// the links and sends the character request; the later steps stream the own position, drop stale
// units, watch the request's answer and probe silent links.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "messages/attack_messages.h"
#include "net/connection_table.h"
#include "net/links_fixture.h"
#include "net/message_codes.h"
#include "net/net_atomic.h"
#include "messages/network_upkeep.h"
#include "messages/request_senders.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "units/unit_fixture.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace net_test {
namespace {

using testing_support::ScopedValue;

class NetworkUpkeepTest : public LinksTest {
  protected:
    ScopedValue<sNETWORK_UPKEEP> upkeep{NetworkUpkeep, sNETWORK_UPKEEP{}};
    ScopedValue<DWORD> wait{CharRequestWaitStart, 0};
    ScopedValue<DWORD> clock{GameClock, 0};
    ScopedValue<int> retries{SaveRetryCount, 5};
    ScopedValue<int> poll{RecvPollInterval, 0};

    // One logic step as the frame loop runs it: the game clock, then the upkeep.
    int Step() {
        GameClock = GetTickCount();
        return UpdateNetwork();
    }
    void StepFor(int steps, ULONGLONG msEach) {
        for (int i = 0; i < steps; ++i) {
            Advance(msEach);
            Step();
        }
    }
};

TEST_F(NetworkUpkeepTest, TheFirstStepCompletesTheLinksAndSendsTheCharacterRequestOnce) {
    std::snprintf(PlayerUnit->smCharInfo.szName, sizeof PlayerUnit->smCharInfo.szName, "Brindle");
    smConfig.netTransferLevel = NET_SETTING_POLL;
    ASSERT_EQ(Step(), 1);
    ASSERT_NE(lpConnData, nullptr);
    EXPECT_EQ(NetworkUpkeep.started, 1);
    EXPECT_NE(CharRequestWaitStart, 0u);
    EXPECT_EQ(SaveRetryCount, 0);
    EXPECT_EQ(RecvPollInterval, NET_POLL_INTERVAL);
    ASSERT_TRUE(PeerTook(MSG_CLIENT_VERSION));
    const PeerMessage request = LastTaken(MSG_CLIENT_VERSION);
    ASSERT_EQ(request.bytes.size(), 52u);
    EXPECT_FALSE(request.wrapped) << "the character request goes plain";
    EXPECT_EQ(request.Word(12), 0);
    EXPECT_EQ(request.Word(16), CLIENT_VERSION_NUMBER);
    EXPECT_STREQ(reinterpret_cast<const char*>(request.bytes.data() + 20), "Brindle");
    // All four links share one connection: no link information goes out.
    EXPECT_EQ(PeerCount(MSG_LINK_INFO), 0);
    // The client says it is ready, once, with the value 1.
    ASSERT_TRUE(PeerTook(MSG_CLIENT_READY));
    const PeerMessage ready = LastTaken(MSG_CLIENT_READY);
    ASSERT_EQ(ready.bytes.size(), 24u);
    EXPECT_EQ(ready.Word(12), 1);
    EXPECT_EQ(ready.Word(16), 0);
    StepFor(3, 14);
    PumpFor(50);
    EXPECT_EQ(PeerCount(MSG_CLIENT_VERSION), 1);
    EXPECT_EQ(PeerCount(MSG_CLIENT_READY), 1);
}

TEST_F(NetworkUpkeepTest, TheOwnRowOfTheCharacterListGivesThePremiumValuesAndAMissingOneIsReported) {
    testing_support::ScopedBytes<decltype(CharListRows)> rows{CharListRows};
    ScopedValue<int> count{CharListCount, 0};
    testing_support::ScopedBytes<decltype(LoginAccount)> account{LoginAccount};
    std::snprintf(LoginAccount, sizeof LoginAccount, "tamsin01");
    const char* const names[] = {"Brindle", "Tamsin", "Orrin"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(CharListRows[i].name, sizeof CharListRows[i].name, "%s", names[i]);
        CharListRows[i].kept1 = 10 * (i + 1);
        CharListRows[i].kept2 = 10 * (i + 1) + 1;
    }
    CharListCount = 3;
    struct Case {
        const char* own;
        int first, second;
        int notFound;
    };
    const Case cases[] = {
        {"Tamsin", 20, 21, 0},
        {"Brindle", 10, 11, 0},
        {"Wren", 30, 31, 1}, // not listed: the last row's, and the server is told
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        const int before = PeerCount(MSG_PREMIUM_TIME);
        const int versions = PeerCount(MSG_CLIENT_VERSION);
        NetworkUpkeep.started = 0;
        std::snprintf(PlayerUnit->smCharInfo.szName, sizeof PlayerUnit->smCharInfo.szName, "%s", c.own);
        ASSERT_EQ(Step(), 1);
        EXPECT_EQ(PlayerUnit->premium[0], c.first);
        EXPECT_EQ(PlayerUnit->premium[1], c.second);
        EXPECT_EQ(PlayerUnit->premiumNotFound, c.notFound);
        // The character request goes after the premium time on the same link.
        ASSERT_TRUE(PeerTook(MSG_CLIENT_VERSION, versions + 1));
        if (c.notFound) {
            ASSERT_TRUE(PeerTook(MSG_PREMIUM_TIME, before + 1));
            const PeerMessage m = LastTaken(MSG_PREMIUM_TIME);
            EXPECT_EQ(m.Word(8), c.second);
            EXPECT_EQ(m.Word(12), c.first);
            EXPECT_STREQ(reinterpret_cast<const char*>(m.bytes.data() + 20), "tamsin01");
        } else {
            EXPECT_EQ(PeerCount(MSG_PREMIUM_TIME), before);
        }
    }
}

TEST_F(NetworkUpkeepTest, WithoutAServerEveryStepRetriesAndTheFailureIsLoggedOnceAMinute) {
    testing_support::ScopedGameDir game;
    int away = 0;
    SOCKET probe = OpenLoopbackListener(0, &away);
    ASSERT_NE(probe, INVALID_SOCKET);
    closesocket(probe); // a port nothing listens on
    smConfig.mainServerPort = away;
    const std::string failed = "Connection to 127.0.0.1:" + std::to_string(away) + " failed";
    auto failures = [&] {
        const std::string log = game.dir().read("error.log");
        size_t n = 0;
        for (size_t at = log.find(failed); at != std::string::npos; at = log.find(failed, at + 1))
            ++n;
        return n;
    };
    // Two seconds of steps: each one tries the links again, one line says so.
    for (int step = 0; step < 140; ++step) {
        ASSERT_EQ(Step(), 0) << step;
        Advance(14);
    }
    EXPECT_EQ(failures(), 1u);
    EXPECT_EQ(OpenConnections(), 0);
    // A minute on, the next step's failure is said with the count of all since the first line.
    Advance(60000 - 140 * 14);
    ASSERT_EQ(Step(), 0);
    ASSERT_EQ(failures(), 2u);
    EXPECT_NE(game.dir().read("error.log").find("failures since the last line: 140"), std::string::npos)
        << game.dir().read("error.log");
    // The server is back: the next step completes the links.
    smConfig.mainServerPort = peer->port();
    EXPECT_EQ(Step(), 1);
    EXPECT_NE(lpConnMain, nullptr);
}

TEST_F(NetworkUpkeepTest, AnUnansweredCharacterRequestEndsTheGameAfterTenSeconds) {
    ASSERT_EQ(Step(), 1);
    const DWORD started = CharRequestWaitStart;
    ASSERT_NE(started, 0u);
    Advance(10000);
    Step();
    EXPECT_EQ(DisconnectTime, 0u) << "10000 ms is still within the wait";
    Advance(1);
    Step();
    EXPECT_EQ(DisconnectTime, GetTickCount());
    EXPECT_EQ(CharRequestWaitStart, 0u);
}

TEST_F(NetworkUpkeepTest, ThePositionStreamGoesOnTheUserLinkEveryFourHundredMillisecondsAtMost) {
    ASSERT_EQ(Step(), 1);
    const int before = PeerCount(MSG_UNIT_STATE_PACKED);
    struct Case {
        ULONGLONG advance;
        uint32_t id;
        int ringIndex;
        int sent; // streams expected after this step
    };
    const Case cases[] = {
        {401, kOwnId, 0, 1},  // more than 400 ms since the start: sent
        {400, kOwnId, 0, 1},  // exactly 400 ms later: not yet
        {1, kOwnId, 0, 2},    // 401 ms: sent
        {500, 0, 0, 2},       // no server id: nothing
        {500, kOwnId, 65, 2}, // the ring index is not a multiple of 64
        {1, kOwnId, 128, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "+" << c.advance << " id " << c.id << " ring " << c.ringIndex);
        PlayerUnit->serverId = c.id;
        PlayerUnit->ringIndex = c.ringIndex;
        Advance(c.advance);
        Step();
        EXPECT_TRUE(PumpUntil([&] { return PeerCount(MSG_UNIT_STATE_PACKED) - before >= c.sent; }));
        PumpFor(20);
        EXPECT_EQ(PeerCount(MSG_UNIT_STATE_PACKED) - before, c.sent);
    }
}

TEST_F(NetworkUpkeepTest, StaleAndFarUnitsAreDroppedOnTheStaleCheck) {
    ASSERT_EQ(Step(), 1);
    GameClock = GetTickCount();
    unit_test::SavedList kept;
    struct Case {
        int slot;
        DWORD silentMs;
        int ready;
        int x; // map units from the player
        bool dropped;
    };
    const Case cases[] = {
        {10, 30000, 1, 0, false},
        {11, 30001, 0, 0, true},
        {12, 0, 1, 1811, true},
        {13, 0, 0, 5000, false},
        {14, 0, 1, 1810, false},
        // Squares that a 32-bit product wraps to a negative number and to 0.
        {15, 0, 1, 50000, true},
        {16, 0, 1, 65536, true},
    };
    PlayerUnit->pX = PlayerUnit->pZ = 0;
    for (const Case& c : cases) {
        smUNIT& unit = OtherUnits[c.slot];
        kept.push_back(unit_test::Save(unit));
        unit.inUse = 1;
        unit.ready = c.ready;
        unit.lastUpdateTime = GameClock - c.silentMs;
        unit.pX = c.x * 256;
        unit.pZ = 0;
        unit.streamConnection = nullptr;
    }
    // The stale check waits for 71 steps after the first one.
    EXPECT_EQ(DropStaleUnits(), 1);
    for (const Case& c : cases)
        EXPECT_EQ(OtherUnits[c.slot].inUse, c.dropped ? 0 : 1) << "slot " << c.slot;
}

TEST_F(NetworkUpkeepTest, TheFirstStepEmptiesTheDispatchersIdList) {
    DispatchIdList[0] = 7;
    DispatchIdList[DISPATCH_ID_LIST_SIZE - 1] = 9;
    ASSERT_EQ(Step(), 1);
    for (uint32_t id : DispatchIdList)
        ASSERT_EQ(id, 0u);
}

TEST_F(NetworkUpkeepTest, ATradeBothSidesAcceptedIsFinishedOnce) {
    ASSERT_EQ(Step(), 1);
    struct Case {
        int open, own, partner;
        int finished;
    };
    const Case cases[] = {{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << c.own << c.partner);
        TradeWindow::isOpen = c.open;
        TradeWindow::ownChecked = c.own;
        TradeWindow::partnerOffer.checked = c.partner;
        TradeWindow::readySent = 0;
        StepFor(1, 14);
        EXPECT_EQ(TradeWindow::readySent, c.finished);
    }
}

TEST_F(NetworkUpkeepTest, TheDeferredTradeCheckGoesToDataOnceMoreAfterEightHundredMilliseconds) {
    ASSERT_EQ(Step(), 1);
    std::vector<BYTE> check(264, 0);
    const int32_t words[2] = {264, static_cast<int32_t>(0x48470043)};
    std::memcpy(check.data(), words, sizeof words);
    EXPECT_EQ(SetDeferredDataMessage(check.data(), 265), 0) << "larger than the copy";
    EXPECT_EQ(NetworkUpkeep.deferredDataTime, 0u);
    GameClock = GetTickCount();
    ASSERT_EQ(SetDeferredDataMessage(check.data(), 264), 1);
    Advance(800);
    Step();
    PumpFor(30);
    EXPECT_EQ(PeerCount(0x48470043), 0) << "800 ms is not yet past";
    Advance(1);
    Step();
    ASSERT_TRUE(PeerTook(0x48470043));
    EXPECT_EQ(LastTaken(0x48470043).bytes.size(), 264u);
    EXPECT_EQ(NetworkUpkeep.deferredDataTime, 0u);
    StepFor(100, 14);
    PumpFor(30);
    EXPECT_EQ(PeerCount(0x48470043), 1);
}

TEST_F(NetworkUpkeepTest, SilentLinksAreProbedEveryThirtySecondStepInGameModeOnly) {
    ASSERT_EQ(Step(), 1);
    ASSERT_NE(lpConnMain, nullptr);
    ScopedValue<int> mode{GameMode, 2};
    struct Case {
        int gameMode;
        uint32_t step;
        DWORD silentMs;
        int added;
    };
    const Case cases[] = {
        {2, 64, 3001, LINK_PROBE_READS},
        {1, 64, 3001, 0},
        {2, 65, 3001, 0},
        {2, 64, 3000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.gameMode << " step " << c.step << " silent " << c.silentMs);
        AtomicSet(lpConnMain->pendingReads, 0);
        GameMode = c.gameMode;
        NetworkUpkeep.stepCounter = c.step;
        NetworkUpkeep.lastStaleStep = c.step;
        ServerLinks.recvTime[LINK_MAIN] = GetTickCount() - c.silentMs;
        Step();
        EXPECT_EQ(AtomicGet(lpConnMain->pendingReads), c.added);
    }
    AtomicSet(lpConnMain->pendingReads, 0);
}

TEST_F(NetworkUpkeepTest, TheKeepAlivePassRunsOnEveryFiveHundredTwelfthStep) {
    ASSERT_EQ(Step(), 1);
    CharRequestWaitStart = 0; // answered
    PlayerUnit->serverId = 0; // no position stream
    StartGame(GetTickCount());
    struct Case {
        uint32_t step;
        bool pass;
    };
    const Case cases[] = {{511, false}, {512, true}, {513, false}, {768, false}, {1024, true}, {1056, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Advance(4001); // the pass's own spacing is past
        for (DWORD& t : ServerLinks.answerTime)
            t = GetTickCount();
        for (DWORD& t : ServerLinks.recvTime)
            t = GetTickCount();
        NetworkUpkeep.stepCounter = NetworkUpkeep.lastStaleStep = c.step;
        const int32_t serial = lpConnMain->sendSerial;
        Step();
        EXPECT_EQ(lpConnMain->sendSerial != serial, c.pass);
    }
}

TEST_F(NetworkUpkeepTest, DataUserAndExtendLinksOfTheirOwnAreProbedByTheirOwnRules) {
    ASSERT_EQ(Step(), 1);
    ScopedValue<int> mode{GameMode, 2};
    PlayerUnit->serverId = 0; // no position stream on the stand-in links
    enum Which { DATA, USER, EXTEND };
    struct Case {
        Which link;
        DWORD silentMs; // 0: never heard from
        bool waiting;   // the character request is unanswered
        int32_t pending;
        int32_t after;
    };
    const Case cases[] = {
        {DATA, 0, false, -1, -1 + LINK_PROBE_READS}, // never heard from, and no sign test
        {DATA, 100, false, 0, 0},
        {DATA, 100, true, 0, LINK_PROBE_READS},
        {DATA, 7000, false, 0, 0},
        {DATA, 7001, false, 0, LINK_PROBE_READS},
        {USER, 3001, false, 0, LINK_PROBE_READS},
        {USER, 3001, false, -1, -1}, // a closed link is left alone
        {USER, 0, false, 0, 0},      // never heard from: nothing to compare
        {EXTEND, 3001, false, 0, LINK_PROBE_READS},
        {EXTEND, 3000, false, 0, 0},
    };
    const int slots[] = {LINK_DATA, LINK_USER, LINK_EXTEND};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "link " << c.link << " silent " << c.silentMs << " waiting "
                                        << c.waiting << " pending " << c.pending);
        smCONNECTION own[3] = {};
        lpConnData = &own[DATA];
        lpConnUser = &own[USER];
        lpConnExtend = &own[EXTEND];
        const DWORD now = GetTickCount();
        for (int slot : slots)
            ServerLinks.recvTime[slot] = now - 100;
        ServerLinks.recvTime[slots[c.link]] = c.silentMs ? now - c.silentMs : 0;
        own[c.link].pendingReads = c.pending;
        CharRequestWaitStart = c.waiting ? now : 0;
        NetworkUpkeep.stepCounter = NetworkUpkeep.lastStaleStep = LINK_PROBE_STEPS;
        Step();
        EXPECT_EQ(own[c.link].pendingReads, c.after);
        lpConnData = lpConnUser = lpConnExtend = lpConnMain;
    }
}

TEST_F(NetworkUpkeepTest, OutsideBothLoadedFieldsNoPositionGoesOutButItsTimeIsNoted) {
    ASSERT_EQ(Step(), 1);
    const int before = PeerCount(MSG_UNIT_STATE_PACKED);
    AreaConnTable.areaMode = 1;
    AreaConnTable.current[0] = AreaConnTable.current[1] = lpConnMain;
    PlayerUnit->serverId = kOwnId;
    PlayerUnit->ringIndex = 0;
    PlayerUnit->stageSlot = -1;
    Advance(401);
    Step();
    EXPECT_EQ(NetworkUpkeep.lastPositionTime, GameClock);
    PlayerUnit->stageSlot = 1;
    Advance(401);
    Step();
    EXPECT_TRUE(PumpUntil([&] { return PeerCount(MSG_UNIT_STATE_PACKED) - before >= 1; }));
    PumpFor(20);
    EXPECT_EQ(PeerCount(MSG_UNIT_STATE_PACKED) - before, 1) << "only the step inside a field sent";
}

} // namespace
} // namespace net_test
