// Admission of connections to the player table: address ranges compared as numbers, the
// per-address limit counted before the first free slot, the shutdown gate, trust and the busy
// count of the welcome; and the busy welcome of a client that finds every slot taken.
#include "server/server_fixture.h"

#include "net/server_links.h"
#include "platform/blocked_calls.h"
#include "server/accounts/account_book.h"
#include "server/accounts/login_messages.h"
#include "server/core/linked_server.h"
#include "server/players/player_messages.h"
#include "server/record/account_files.h"
#include "support/message_bytes.h"
#include "support/scripted_client.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <future>

namespace {

using net_test::CodeOf;
using server_test::Client;
using server_test::ServerTest;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;
using testing_support::ScriptedClient;

uint32_t Host(const char* text) {
    uint32_t a = 0;
    EXPECT_EQ(ParseHostAddress(text, &a), 1) << text;
    return a;
}

TEST(AddressRangesTest, RangesAreReadAsAddressesBlocksAndSpansAndComparedAsNumbers) {
    testing_support::ScopedGameDir game;
    AddressRangeList list{};
    EXPECT_EQ(ParseAddressRanges("10.0.0.0/24, 192.168.1.10-192.168.1.20 172.16.0.7", &list), 0);
    ASSERT_EQ(list.count, 3);
    struct Case {
        const char* address;
        int inside;
    } cases[] = {
        {"10.0.0.5", 1},     {"110.0.0.5", 0},    {"10.0.0.255", 1}, {"10.0.1.0", 0},    {"192.168.1.10", 1},
        {"192.168.1.20", 1}, {"192.168.1.21", 0}, {"172.16.0.7", 1}, {"172.16.0.70", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAddressInRanges(&list, Host(c.address)), c.inside) << c.address;
}

TEST(AddressRangesTest, EntriesThatAreNoAddressesAreRefusedAndTheRestKept) {
    testing_support::ScopedGameDir game;
    AddressRangeList list{};
    EXPECT_EQ(
        ParseAddressRanges("10.0.0., 10.0.0.0/33, 1.2.3.4-1.2.3.1, 010.0.0.1, 0.0.0.0/0, 8.8.8.8", &list), 4);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(IsAddressInRanges(&list, Host("200.1.2.3")), 1); // the /0 block holds every address
    EXPECT_NE(game.dir().read("error.log").find("\"10.0.0.\" is not taken"), std::string::npos);
    AddressRangeList none{};
    EXPECT_EQ(ParseAddressRanges("", &none), 0);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(IsAddressInRanges(&none, Host("10.0.0.1")), 0);
}

TEST_F(ServerTest, AClientIsAttachedToTheFirstFreeSlotAndWelcomed) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Notices written before the player came are not his to read.
    ScopedValue<int32_t> noticesWritten{nNoticeWriteIndex, 5};
    ScopedValue<int32_t> noticeChanges{nNoticeChangeCount, 9};
    Client a = Join();
    rsPLAYINFO* p = PlayerOf(a);
    ASSERT_EQ(p, &PlayerTable[0]);
    EXPECT_EQ(p->lpsmSock, a.c);
    EXPECT_EQ(p->nField, -1);
    EXPECT_EQ(p->nMoneyMark, -1);
    EXPECT_EQ(p->dwLastRecv, dwServerTick);
    EXPECT_EQ(p->dwLastStream, dwServerTick);
    EXPECT_EQ(p->dwRulesTimer, dwServerTick + 300000);
    EXPECT_EQ(p->nRulesUnitRef[0], -1);
    EXPECT_EQ(p->nRulesUnitRef[1], -1);
    EXPECT_EQ(p->bRulesFlag, 1);
    EXPECT_EQ(p->nNoticeRead, nNoticeWriteIndex);
    EXPECT_EQ(p->nNoticeSerial, nNoticeChangeCount);
    EXPECT_EQ(p->pTransWareHouseSend, nullptr); // made when the player opens its warehouse
    EXPECT_EQ(p->nConnectionSeq, 0);
    EXPECT_EQ(ConnectionSequence, 1u);
    EXPECT_EQ(nOnlinePlayers, 1);
    const std::vector<int32_t> welcome = ReadWelcome(a.s);
    ASSERT_EQ(welcome.size(), 6u);
    EXPECT_EQ(welcome[0], DATA_STATE_SIZE);
    EXPECT_EQ(static_cast<uint32_t>(welcome[1]), MSG_DATA_STATE);
    EXPECT_EQ(welcome[2], 0);
    EXPECT_EQ(welcome[3], WELCOME_VALUE);
}

TEST_F(ServerTest, AReusedSlotKeepsNothingOfItsFormerPlayer) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    rsPLAYINFO* p = PlayerOf(a);
    ASSERT_EQ(p, &PlayerTable[0]);
    std::strcpy(p->szName, "Aria");
    p->dwSerial = 4711;
    p->bInGame = 1;
    p->nMoney = 500;
    int32_t* seen = SeenSeq(0);
    ASSERT_NE(seen, nullptr);
    seen[5] = 77;
    seen[PlayerCapacity - 1] = 78;
    ClosePlayerConnection(a.c);
    ASSERT_EQ(p->lpsmSock, nullptr);
    Client b = Join();
    ASSERT_EQ(PlayerOf(b), p);
    EXPECT_STREQ(p->szName, "");
    EXPECT_EQ(p->dwSerial, 0);
    EXPECT_EQ(p->bInGame, 0);
    EXPECT_EQ(p->nMoney, 0);
    seen = SeenSeq(0);
    ASSERT_NE(seen, nullptr);
    for (int i = 0; i < PlayerCapacity; ++i)
        EXPECT_EQ(seen[i], 0) << "slot " << i;
}

TEST_F(ServerTest, ThePerAddressCountStopsAtTheFirstFreeSlot) {
    ServerSettings.addressLimit = 1;
    ASSERT_NO_FATAL_FAILURE(Start());
    if (!LoopbackAddressesUsable({"127.0.0.2", "127.0.0.6"})) GTEST_SKIP() << "one loopback address only";
    Client a0 = Join("127.0.0.2");
    Client b1 = Join("127.0.0.3");
    Client b2 = Join("127.0.0.4");
    Client b3 = Join("127.0.0.5");
    Client b4 = Join("127.0.0.6");
    Client a5 = Join("127.0.0.2"); // the count is 1: admitted
    ASSERT_EQ(PlayerOf(a5), &PlayerTable[5]);
    ClosePlayerConnection(b3.c); // slot 3 is free: slots 0 and 5 hold 127.0.0.2
    ASSERT_EQ(PlayerTable[3].lpsmSock, nullptr);
    Client a3 = Join("127.0.0.2"); // only slot 0 lies before the free slot: counted 1
    EXPECT_EQ(PlayerOf(a3), &PlayerTable[3]);
    Client refused = Connect("127.0.0.2"); // slots 0 and 3 before slot 6: counted 2
    EXPECT_TRUE(SeesEnd(refused.s));
    EXPECT_EQ(PlayerTable[6].lpsmSock, nullptr);
    // An address of the limit-exempt ranges is let in whatever the count.
    AddAddressRange(&LimitExemptRanges, Host("127.0.0.2"), Host("127.0.0.2"));
    Client exempt = Join("127.0.0.2");
    EXPECT_NE(PlayerOf(exempt), nullptr);
    (void)a0, (void)b1, (void)b2, (void)b4;
}

TEST_F(ServerTest, DuringTheCountdownOnlyTheAdministrationNetworksAreLetIn) {
    std::snprintf(ServerSettings.adminNetworks, sizeof ServerSettings.adminNetworks, "127.0.0.8/30");
    ASSERT_NO_FATAL_FAILURE(Start());
    if (!LoopbackAddressesUsable({"127.0.0.9", "127.0.0.12"})) GTEST_SKIP() << "one loopback address only";
    AtomicSet(bShutdownStarted, 1);
    struct Case {
        const char* from;
        bool admitted;
    } cases[] = {{"127.0.0.9", true}, {"127.0.0.1", false}, {"127.0.0.12", false}};
    for (const Case& c : cases) {
        if (c.admitted) {
            Client cl = Join(c.from);
            ASSERT_NE(PlayerOf(cl), nullptr) << c.from;
            EXPECT_EQ(PlayerOf(cl)->bTrusted, 1);
        } else {
            Client cl = Connect(c.from);
            EXPECT_TRUE(SeesEnd(cl.s)) << c.from;
        }
    }
    EXPECT_EQ(PlayerTable[1].lpsmSock, nullptr);
}

TEST_F(ServerTest, TheWelcomeCarriesTheBusyCountFromEightHundredPlayersForUntrustedAddresses) {
    std::snprintf(ServerSettings.internalNetworks, sizeof ServerSettings.internalNetworks, "127.0.0.20");
    ServerSettings.playerLimit = 1000;
    ASSERT_NO_FATAL_FAILURE(Start());
    if (!LoopbackAddressesUsable({"127.0.0.20"})) GTEST_SKIP() << "one loopback address only";
    struct Case {
        int onlineBefore; // players counted before this one
        const char* from;
        int limit;
        int busy;
        int countLines;
    } cases[] = {
        {798, "127.0.0.1", 1000, 0, 0},   // 799 with it
        {799, "127.0.0.1", 1000, 800, 1}, // 800 with it
        {799, "127.0.0.20", 1000, 0, 0},  // trusted
        {799, "127.0.0.1", 800, 800, 1},  // the limit is 800 itself
        {799, "127.0.0.1", 799, 0, 1},    // the limit is below 800
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        ServerSettings.playerLimit = c.limit;
        nOnlinePlayers = c.onlineBefore;
        const int linesBefore = PlayerCountLines();
        Client cl = Join(c.from);
        ASSERT_NE(PlayerOf(cl), nullptr);
        const std::vector<int32_t> welcome = ReadWelcome(cl.s);
        ASSERT_EQ(welcome.size(), 6u);
        EXPECT_EQ(welcome[2], c.busy);
        EXPECT_EQ(PlayerCountLines() - linesBefore, c.countLines);
    }
}

TEST_F(ServerTest, AClientThatFindsEveryPlayerSlotTakenGetsTheBusyWelcomeAndIsClosed) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Every slot is held by a connection the socket layer does not know of, so the table is full
    // while the socket layer still has room.
    smCONNECTION outside{};
    for (int i = 0; i < PlayerCapacity; ++i)
        PlayerTable[i].lpsmSock = &outside;
    Client late = Connect();
    const std::vector<int32_t> welcome = ReadWelcome(late.s);
    ASSERT_EQ(welcome.size(), 6u);
    EXPECT_GT(welcome[2], 0);
    EXPECT_TRUE(SeesEnd(late.s));
    for (int i = 0; i < PlayerCapacity; ++i)
        PlayerTable[i].lpsmSock = nullptr;
}

class FullServerTest : public ServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(FullServerTest, TheClientBeyondTheCapacityGetsTheBusyWelcomeAndIsClosed) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    for (int i = 0; i < PlayerCapacity; ++i) {
        Client cl = Join();
        ASSERT_EQ(PlayerOf(cl), &PlayerTable[i]) << i;
    }
    Client late = Connect();
    const std::vector<int32_t> welcome = ReadWelcome(late.s);
    ASSERT_EQ(welcome.size(), 6u);
    EXPECT_GT(welcome[2], 0);
    EXPECT_TRUE(SeesEnd(late.s));
    EXPECT_EQ(nOnlinePlayers, PlayerCapacity);
}

INSTANTIATE_TEST_SUITE_P(Capacities, FullServerTest, ::testing::Values(64, 128));

// Loopback peers are counted against the per-address limit as any other address.
TEST_F(ServerTest, LoopbackPeersAreCountedAgainstThePerAddressLimit) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const bool secondAddress = LoopbackAddressesUsable({"127.0.0.3"});
    struct Case {
        const char* what;
        int limit;
        const char* exempt; // a limit-exempt range
        int connects;       // from 127.0.0.1, one after another
        int admitted;       // the first ones; the rest are closed
    } cases[] = {
        {"more than the limit already there: refused", 2, nullptr, 4, 3},
        {"limit 0: one connection an address", 0, nullptr, 2, 1},
        {"a limit-exempt range lets it in whatever the count", 2, "127.0.0.1", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerSettings.addressLimit = c.limit;
        LimitExemptRanges.count = 0;
        if (c.exempt) AddAddressRange(&LimitExemptRanges, Host(c.exempt), Host(c.exempt));
        std::vector<Client> in;
        for (int i = 0; i < c.connects; ++i) {
            if (i < c.admitted) {
                in.push_back(Join());
                ASSERT_NE(PlayerOf(in.back()), nullptr) << i;
            } else {
                Client refused = Connect();
                EXPECT_TRUE(SeesEnd(refused.s)) << i;
            }
        }
        // Another address is counted apart.
        if (secondAddress && c.admitted < c.connects) {
            Client other = Join("127.0.0.3");
            EXPECT_NE(PlayerOf(other), nullptr);
            ClosePlayerConnection(other.c);
        }
        for (const Client& cl : in)
            ClosePlayerConnection(cl.c);
    }
}

// A server whose clients log in over loopback, on a driven clock whose timer messages the test
// gives; accounts of the local-play kind are made at the least hashing cost.
class LoginDeadlineTest : public ServerTest {
  protected:
    LoginDeadlineTest() {
        AccountHashCost = LeastAccountHashCost();
        ServerSettings.localPlay = 1;
    }

    void Timer() { SendMessageA(ServerWindow, WM_TIMER, SERVER_TIMER_ID, 0); }

    // Serves the window as its message loop does, but leaves the finished password checks in the
    // queue: a login stays under check until the test pumps as usual again.
    bool PumpHoldingChecks(const std::function<bool()>& pred) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, WM_LOGIN_HASHED - 1, PM_REMOVE) ||
                   PeekMessageA(&m, nullptr, WM_LOGIN_HASHED + 1, 0xFFFFFFFFu, PM_REMOVE))
                DispatchMessageA(&m);
            if (pred()) return true;
            if (std::chrono::steady_clock::now() >= bound) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The login record as the client builds it.
    static std::vector<BYTE> LoginRequest(const char* id, const char* password) {
        const smLOGIN_REQUEST r = MakeLoginRequest(MSG_LOGIN_REQUEST, id, password);
        const BYTE* p = reinterpret_cast<const BYTE*>(&r);
        return std::vector<BYTE>(p, p + sizeof r);
    }

    std::vector<BYTE> Answer(const ScriptedClient& client) {
        std::vector<BYTE> answer;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            answer = client.ReadAnswer();
            done = true;
        });
        Pump([&] { return done.load(); });
        reader.join();
        return answer;
    }

    int DeadlineLines() {
        const std::string log = game.dir().read("game.log");
        int n = 0;
        for (size_t at = log.find("no login within 15 s"); at != std::string::npos;
             at = log.find("no login within 15 s", at + 1))
            ++n;
        return n;
    }

    testing_support::ScopedManualClock clock;
    ScopedBytes<sACCOUNT_HASH_COST> cost{AccountHashCost};
    ScopedBytes<LinkedServerLinks> links{LinkLinks};
    ScopedBytes<AddressRangeList> trustedLinks{TrustedLinkRanges}, admittedLinks{AdmittedLinkRanges};
};

TEST_F(LoginDeadlineTest, AClientConnectionThatHasNotLoggedInFifteenSecondsAfterItsConnectIsClosed) {
    std::snprintf(ServerHost.admittedLinkNetworks, sizeof ServerHost.admittedLinkNetworks, "127.0.0.1");
    ReadLinkRangeSettings();
    ASSERT_NO_FATAL_FAILURE(Start());
    enum Does {
        NOTHING,
        HALF_A_MESSAGE,
        KEEP_ALIVES,
        REFUSED_LOGIN,
        LOGS_IN,
        LOGIN_CHECKED_AT_DEADLINE,
        LINK
    };
    struct Case {
        const char* what;
        Does does;
        bool closed; // at the deadline
    } cases[] = {
        {"sends nothing", NOTHING, true},
        {"sends half a message", HALF_A_MESSAGE, true},
        {"keeps its link alive without logging in", KEEP_ALIVES, true},
        {"its login was refused", REFUSED_LOGIN, true},
        {"logs in", LOGS_IN, false},
        {"its login is being checked at the deadline", LOGIN_CHECKED_AT_DEADLINE, false},
        {"a server link", LINK, false},
    };
    Timer();
    struct Peer {
        Client joined;
        ScriptedClient client;
        rsPLAYINFO* slot;
    };
    std::vector<Peer> peers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer p;
        p.joined = Join();
        ASSERT_EQ(ReadWelcome(p.joined.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
        p.client = ScriptedClient(p.joined.s);
        p.slot = PlayerOf(p.joined);
        ASSERT_NE(p.slot, nullptr);
        switch (c.does) {
        case HALF_A_MESSAGE: {
            std::vector<BYTE> half = ScriptedClient::Build(200, MSG_ALIVE_MAIN);
            half.resize(60);
            ASSERT_TRUE(p.client.SendPlain(half));
            break;
        }
        case KEEP_ALIVES:
            SendHandled(p.client, ScriptedClient::Build(24, MSG_ALIVE_MAIN));
            break;
        case REFUSED_LOGIN:
            ASSERT_TRUE(p.client.SendWrapped(LoginRequest("../x", "pass")));
            EXPECT_EQ(CodeOf(Answer(p.client)), MSG_LOGIN_RESULT);
            break;
        case LOGS_IN:
            ASSERT_TRUE(p.client.SendWrapped(LoginRequest("early01", "pass")));
            EXPECT_EQ(CodeOf(Answer(p.client)), MSG_CHAR_LIST);
            EXPECT_STREQ(p.slot->szID, "early01");
            break;
        case LINK:
            ASSERT_TRUE(SendHandled(
                p.client, ScriptedClient::Build(LINK_COMMAND_SIZE, MSG_LINK_COMMAND, {LINK_HELLO})));
            EXPECT_EQ(p.slot->nLinkKind, LINK_KIND_SERVER);
            break;
        default:
            break;
        }
        peers.push_back(p);
    }
    // A moment before the deadline every one is still there.
    plat::ClockAdvance(LOGIN_DEADLINE_MS - 100);
    Timer();
    for (const Peer& p : peers)
        ASSERT_EQ(p.slot->lpsmSock, p.joined.c);
    EXPECT_EQ(DeadlineLines(), 0);
    // A login that comes just before the deadline and is still being checked at it.
    const size_t late =
        static_cast<size_t>(std::find_if(std::begin(cases), std::end(cases),
                                         [](const Case& c) { return c.does == LOGIN_CHECKED_AT_DEADLINE; }) -
                            std::begin(cases));
    const int handled = nHandledClientMessages;
    ASSERT_TRUE(peers[late].client.SendWrapped(LoginRequest("late01", "pass")));
    ASSERT_TRUE(PumpHoldingChecks([&] { return nHandledClientMessages == handled + 1; }));
    ASSERT_EQ(IsLoginBeingChecked(peers[late].slot), 1);
    plat::ClockAdvance(100);
    Timer();
    int closed = 0;
    for (size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(peers[i].slot->lpsmSock == nullptr, cases[i].closed);
        if (cases[i].closed) {
            EXPECT_TRUE(SeesEnd(peers[i].joined.s));
            ++closed;
        }
    }
    EXPECT_EQ(DeadlineLines(), closed);
    EXPECT_NE(game.dir().read("game.log").find("connection from 127.0.0.1 closed: no login within 15 s"),
              std::string::npos);
    // The late login goes through, and those that are in stay, however long they take.
    EXPECT_EQ(CodeOf(Answer(peers[late].client)), MSG_CHAR_LIST);
    EXPECT_STREQ(peers[late].slot->szID, "late01");
    plat::ClockAdvance(60000);
    Timer();
    for (size_t i = 0; i < peers.size(); ++i)
        EXPECT_EQ(peers[i].slot->lpsmSock != nullptr, !cases[i].closed) << cases[i].what;
}

// Sixty-four connections that never log in fill the table: a new client is told the server is
// full, and once they are closed, fifteen seconds after their connect, the next client comes in.
TEST_F(LoginDeadlineTest, PeersThatNeverLogInHoldTheTableForFifteenSecondsOnly) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Timer();
    std::vector<Client> silent;
    for (int i = 0; i < PlayerCapacity; ++i) {
        silent.push_back(Join());
        ASSERT_NE(PlayerOf(silent.back()), nullptr) << i;
    }
    Client turnedAway = Connect();
    const std::vector<int32_t> busy = ReadWelcome(turnedAway.s);
    ASSERT_EQ(busy.size(), 6u);
    EXPECT_GT(busy[2], 0);
    EXPECT_TRUE(SeesEnd(turnedAway.s));

    plat::ClockAdvance(LOGIN_DEADLINE_MS);
    Timer();
    for (int i = 0; i < PlayerCapacity; ++i)
        ASSERT_EQ(PlayerTable[i].lpsmSock, nullptr) << i;
    for (const Client& cl : silent)
        EXPECT_TRUE(SeesEnd(cl.s));
    EXPECT_EQ(DeadlineLines(), PlayerCapacity);
    // Their address idled sixty-four times: it waits the longest before it is let in again.
    const DWORD wait = IdleWaitMs(Host("127.0.0.1"));
    EXPECT_EQ(wait, IDLE_WAIT_MAX_MS);
    Client early = Connect();
    EXPECT_TRUE(SeesEnd(early.s));
    EXPECT_EQ(PlayerTable[0].lpsmSock, nullptr);
    plat::ClockAdvance(wait);
    Timer();
    ASSERT_TRUE(Pump([] {
        for (smCONNECTION& c : ConnectionSlots())
            if (!c.IsFree()) return false;
        return true;
    }));
    Client next = Join();
    ASSERT_EQ(PlayerOf(next), &PlayerTable[0]);
    const std::vector<int32_t> welcome = ReadWelcome(next.s);
    ASSERT_EQ(welcome.size(), 6u);
    EXPECT_EQ(welcome[2], 0);
}

// Connections that never log in, reopened from a few addresses as soon as they are closed: each
// address holds a small part of the table's share for those not logged in and is told the server
// is full past it, a newcomer logs in beside them, and after each round of closes their addresses
// wait longer before they are let in again.
TEST_F(LoginDeadlineTest, IdleConnectionsReopenedFromAFewAddressesLeaveANewcomerRoomToLogIn) {
    ServerHost.preLoginLimit = 0; // the default share
    ASSERT_NO_FATAL_FAILURE(Start());
    const char* const attackers[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    if (!LoopbackAddressesUsable({"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}))
        GTEST_SKIP() << "one loopback address only";
    Timer();
    ASSERT_EQ(PreLoginLimit(), PlayerCapacity / 4);
    std::vector<DWORD> waits;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Client> idle;
        for (const char* from : attackers) {
            for (int i = 0; i < PreLoginAddressLimit(); ++i) {
                idle.push_back(Join(from));
                ASSERT_NE(PlayerOf(idle.back()), nullptr) << from;
            }
            Client turned = Connect(from);
            const std::vector<int32_t> busy = ReadWelcome(turned.s);
            ASSERT_EQ(busy.size(), 6u) << from;
            EXPECT_GT(busy[2], 0) << "told the server is full";
            EXPECT_TRUE(SeesEnd(turned.s));
        }
        Client newcomer = Join();
        ASSERT_NE(PlayerOf(newcomer), nullptr);
        ASSERT_EQ(ReadWelcome(newcomer.s).size(), 6u);
        ScriptedClient client(newcomer.s);
        const std::string id = "newcomer" + std::to_string(round);
        ASSERT_TRUE(client.SendWrapped(LoginRequest(id.c_str(), "pass")));
        EXPECT_EQ(CodeOf(Answer(client)), MSG_CHAR_LIST);
        EXPECT_STREQ(PlayerOf(newcomer)->szID, id.c_str());

        plat::ClockAdvance(LOGIN_DEADLINE_MS);
        Timer();
        for (const Client& cl : idle)
            EXPECT_TRUE(SeesEnd(cl.s));
        const DWORD wait = IdleWaitMs(Host(attackers[0]));
        for (const char* from : attackers)
            EXPECT_EQ(IdleWaitMs(Host(from)), wait) << from;
        if (!waits.empty()) EXPECT_GT(wait, waits.back());
        waits.push_back(wait);
        EXPECT_EQ(IdleWaitMs(Host("127.0.0.1")), 0u) << "the newcomer's address idled none";
        // Reopened at once: refused until the wait is over.
        Client again = Connect(attackers[0]);
        EXPECT_TRUE(SeesEnd(again.s));
        plat::ClockAdvance(wait);
        Timer();
    }
    EXPECT_NE(game.dir().read("game.log").find("connections from 127.0.0.2 refused for"), std::string::npos);
}

// Those not logged in share a quarter of the table: past it a newcomer is told the server is full,
// and a slot of the share that logs in leaves room for the next.
TEST_F(LoginDeadlineTest, ConnectionsNotLoggedInShareAPartOfTheTable) {
    ServerHost.preLoginLimit = 0;
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> from;
    for (int i = 0; i * PreLoginAddressLimit() < PreLoginLimit() + 1; ++i)
        from.push_back("127.0.0." + std::to_string(2 + i));
    for (const std::string& a : from)
        if (!LoopbackAddressesUsable({a.c_str()})) GTEST_SKIP() << a << " cannot be used here";
    Timer();
    std::vector<Client> waiting;
    for (int i = 0; i < PreLoginLimit(); ++i) {
        waiting.push_back(Join(from[static_cast<size_t>(i / PreLoginAddressLimit())].c_str()));
        ASSERT_NE(PlayerOf(waiting.back()), nullptr) << i;
        ASSERT_EQ(ReadWelcome(waiting.back().s).size(), 6u);
    }
    const char* late = from.back().c_str();
    Client turned = Connect(late);
    const std::vector<int32_t> busy = ReadWelcome(turned.s);
    ASSERT_EQ(busy.size(), 6u);
    EXPECT_GT(busy[2], 0);
    EXPECT_TRUE(SeesEnd(turned.s));
    // One of them logs in: the share has room again.
    ScriptedClient first(waiting[0].s);
    ASSERT_TRUE(first.SendWrapped(LoginRequest("early01", "pass")));
    EXPECT_EQ(CodeOf(Answer(first)), MSG_CHAR_LIST);
    Client next = Join(late);
    EXPECT_NE(PlayerOf(next), nullptr);
}

// A share full of connections that never log in, from addresses each within its own limit: once
// they have had their time to log in, a newcomer takes the place of the one connected longest, whose
// address then waits as after any late login. Those still within their time keep their place.
TEST_F(LoginDeadlineTest, ANewcomerTakesThePlaceOfTheOldestIdleConnectionOfAFullShare) {
    ServerHost.preLoginLimit = 0;
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> from;
    for (int i = 0; i * PreLoginAddressLimit() < PreLoginLimit() + 2; ++i)
        from.push_back("127.0.0." + std::to_string(2 + i));
    for (const std::string& a : from)
        if (!LoopbackAddressesUsable({a.c_str()})) GTEST_SKIP() << a << " cannot be used here";
    Timer();
    std::vector<Client> waiting;
    for (int i = 0; i < PreLoginLimit(); ++i) {
        waiting.push_back(Join(from[static_cast<size_t>(i / PreLoginAddressLimit())].c_str()));
        ASSERT_NE(PlayerOf(waiting.back()), nullptr) << i;
        ASSERT_EQ(ReadWelcome(waiting.back().s).size(), 6u);
        if (i == 0) {
            plat::ClockAdvance(1000);
            Timer();
        }
    }
    const char* late = from.back().c_str();
    // Within their time to log in: the newcomer is told the server is full.
    plat::ClockAdvance(PRE_LOGIN_GRACE_MS - 1000 - 1);
    Timer();
    Client early = Connect(late);
    ASSERT_EQ(ReadWelcome(early.s).size(), 6u);
    EXPECT_TRUE(SeesEnd(early.s));
    EXPECT_TRUE(PlayerOf(waiting[0]) != nullptr);

    plat::ClockAdvance(1);
    Timer();
    Client next = Join(late);
    ASSERT_NE(PlayerOf(next), nullptr);
    const std::vector<int32_t> welcome = ReadWelcome(next.s);
    ASSERT_EQ(welcome.size(), 6u);
    EXPECT_EQ(welcome[2], 0) << "welcomed, not told the server is full";
    EXPECT_TRUE(SeesEnd(waiting[0].s)) << "the oldest gave its place";
    EXPECT_EQ(IdleWaitMs(Host(from[0].c_str())), IDLE_WAIT_FIRST_MS);
    EXPECT_NE(game.dir().read("game.log").find("from 127.0.0.2 closed to make room"), std::string::npos);
    // The newcomer logs in in the place it was given.
    ScriptedClient client(next.s);
    ASSERT_TRUE(client.SendWrapped(LoginRequest("newcomer", "pass")));
    EXPECT_EQ(CodeOf(Answer(client)), MSG_CHAR_LIST);
    for (size_t i = 1; i < waiting.size(); ++i)
        EXPECT_NE(PlayerOf(waiting[i]), nullptr) << i;
}

// A close made while another thread holds the connection table waits for it: it neither closes
// the socket nor lets the player go under the holder.
TEST_F(ServerTest, AClosePutOffByAnotherHolderOfTheTableWaitsForIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    rsPLAYINFO* p = PlayerOf(a);
    ASSERT_NE(p, nullptr);
    const int blockedBefore = plat::ThreadsBlockedIn(plat::BlockedCall::LOCK);
    std::promise<void> locked;
    bool closeWaited = false, openWhileHeld = false, playerWhileHeld = false;
    std::thread holder([&] {
        LockConnectionTable();
        locked.set_value();
        closeWaited = plat::WaitUntilBlockedIn(plat::BlockedCall::LOCK, blockedBefore + 1,
                                               testing_support::kExpectedWithinMs);
        openWhileHeld = AtomicGet(a.c->sock) != 0;
        playerWhileHeld = p->lpsmSock == a.c;
        UnlockConnectionTable();
    });
    locked.get_future().wait();
    EXPECT_EQ(ClosePlayerConnection(a.c), 1);
    holder.join();
    EXPECT_TRUE(closeWaited);
    EXPECT_TRUE(openWhileHeld);
    EXPECT_TRUE(playerWhileHeld);
    EXPECT_EQ(AtomicGet(a.c->sock), 0u);
    EXPECT_EQ(p->lpsmSock, nullptr);
}

TEST_F(ServerTest, ClosingAConnectionWithoutSocketDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    smCONNECTION closed{};
    EXPECT_EQ(ClosePlayerConnection(&closed), 1);
    EXPECT_EQ(ClosePlayerConnection(nullptr), 1);
    EXPECT_EQ(nOnlinePlayers, 0);
}

} // namespace
