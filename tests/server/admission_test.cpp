// Admission of connections to the player table: address ranges compared as numbers, the
// per-address limit counted before the first free slot, the shutdown gate, trust and the busy
// count of the welcome; and the busy welcome of a client that finds every slot taken.
#include "server/server_fixture.h"

namespace {

using server_test::Client;
using server_test::ServerTest;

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
    Client a = Join();
    rsPLAYINFO* p = PlayerOf(a);
    ASSERT_EQ(p, &PlayerTable[0]);
    EXPECT_EQ(p->lpsmSock, a.c);
    EXPECT_EQ(p->nField, -1);
    EXPECT_EQ(p->nMoneyMark, -1);
    EXPECT_EQ(p->dwLastRecv, dwServerTick);
    EXPECT_EQ(p->pTransWareHouseSend, nullptr); // made when the player opens its warehouse
    EXPECT_EQ(p->nConnectionSeq, 0);
    EXPECT_EQ(ConnectionSequence, 1u);
    EXPECT_EQ(nOnlinePlayers, 1);
    const std::vector<int32_t> welcome = ReadWelcome(a.s);
    ASSERT_EQ(welcome.size(), 6u);
    EXPECT_EQ(welcome[0], WELCOME_SIZE);
    EXPECT_EQ(static_cast<uint32_t>(welcome[1]), MSG_WELCOME);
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

TEST_F(ServerTest, ClosingAConnectionWithoutSocketDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    smCONNECTION closed{};
    EXPECT_EQ(ClosePlayerConnection(&closed), 1);
    EXPECT_EQ(ClosePlayerConnection(nullptr), 1);
    EXPECT_EQ(nOnlinePlayers, 0);
}

} // namespace
