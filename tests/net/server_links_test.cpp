/*
 * Checks how the client's server links are made, shared, looked up and lost, with a scripted peer
 * on loopback playing every server. The links are the global pointers lpConnMain, lpConnData,
 * lpConnUser and lpConnExtend, and several of them may name one connection. A typical test sets
 * hosts and ports, calls a connecting or selecting function, and then compares the pointers with
 * each other and with the number of open connections. Loss is judged by its traces: cleared
 * pointers, lines in ChatLogRing and the stamp in DisconnectTime.
 */
#include "links_fixture.h"

#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "support/guards.h"

namespace {

using net_test::LinksTest;
using net_test::ScriptedPeer;

// Expected when Main, User or Extend is lost, and also when the lost connection carries Data
// together with Main.
constexpr char kLinkLost[] = "서버와의 연결이 끊어 졌습니다";
// Expected only when Data is lost on a connection of its own.
constexpr char kDataLinkLost[] = "데이타 서버와의 연결이 끊어 졌습니다";

// All the texts below reach 127.0.0.1 (inet_aton reads each), but as texts they differ.
struct SharingCase {
    const char* name;
    const char* main;
    const char* data;
    const char* user;
    const char* extend;
    bool dataSharesMain, userSharesMain, extendSharesMain;
    int connections;
};

class LinkSharingTest : public LinksTest, public ::testing::WithParamInterface<SharingCase> {};

// The flags compare each link with Main only, so the connection count is needed as well. It is
// checked from both ends: what the peer accepted and what the client holds open.
TEST_P(LinkSharingTest, LinksOfTheSameHostShareOneConnection) {
    const SharingCase& c = GetParam();
    Configure(c.main, c.data, c.user, c.extend);
    smCONNECTION* main = ConnectServerLinks();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, lpConnMain);
    ASSERT_NE(lpConnData, nullptr);
    ASSERT_NE(lpConnUser, nullptr);
    ASSERT_NE(lpConnExtend, nullptr);
    EXPECT_EQ(lpConnData == lpConnMain, c.dataSharesMain);
    EXPECT_EQ(lpConnUser == lpConnMain, c.userSharesMain);
    EXPECT_EQ(lpConnExtend == lpConnMain, c.extendSharesMain);
    EXPECT_TRUE(PeerAccepted(c.connections));
    EXPECT_EQ(peer->Accepted(), c.connections);
    EXPECT_EQ(OpenConnections(), c.connections);
    // A second call finds every link made.
    EXPECT_EQ(ConnectServerLinks(), main);
    EXPECT_EQ(OpenConnections(), c.connections);
}

// The last argument turns the name of a case into its test name, so names must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Hosts, LinkSharingTest,
    ::testing::Values(
        SharingCase{"AllSameHost", "127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1", true, true, true, 1},
        SharingCase{"EmptyHostsShareMain", "127.0.0.1", "", "", "", true, true, true, 1},
        SharingCase{"SameHostIgnoringCase", "localhost", "LOCALHOST", "LocalHost", "localHOST", true, true,
                    true, 1},
        SharingCase{"DataApart", "127.0.0.1", "127.0.0.2", "127.0.0.1", "", false, true, true, 2},
        SharingCase{"EveryLinkApart", "127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", false, false, false,
                    4}),
    [](const ::testing::TestParamInfo<SharingCase>& info) { return std::string(info.param.name); });

TEST_F(LinksTest, MainWithoutAPortTakesThePortServerPort) {
    // Port 0 stands for "not set" and makes Main fall back to PortServerPort, while the host stays
    // as configured.
    smConfig.mainServerPort = 0;
    smConfig.dataServerAddr[0] = '\0';
    ASSERT_NE(ConnectServerLinks(), nullptr);
    EXPECT_EQ(ServerLinks.port[LINK_MAIN], PortServerPort);
    EXPECT_STREQ(ServerLinks.host[LINK_MAIN], "127.0.0.1");
}

// A failed Main gives null and leaves Data and User null too, so a caller does not get a partly
// linked set.
TEST_F(LinksTest, NoLinkIsMadeWhenMainCannotConnect) {
    peer->StopListening(false);
    EXPECT_EQ(ConnectServerLinks(), nullptr);
    EXPECT_EQ(lpConnMain, nullptr);
    EXPECT_EQ(lpConnData, nullptr);
    EXPECT_EQ(lpConnUser, nullptr);
}

TEST_F(LinksTest, ClosingASharedConnectionClearsEveryLinkWithOneNotice) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    // Taken before the close and compared for equality below, which holds only if the tick count
    // does not move in between.
    const DWORD now = GetTickCount();
    lpConnMain->Close();
    EXPECT_EQ(lpConnMain, nullptr);
    EXPECT_EQ(lpConnData, nullptr);
    EXPECT_EQ(lpConnUser, nullptr);
    EXPECT_EQ(lpConnExtend, nullptr);
    // Four pointers are cleared but only one connection closed, so one line is written instead of
    // four.
    EXPECT_EQ(ChatLogRing.writeCount, 1);
    EXPECT_EQ(ChatLine(0), kLinkLost);
    EXPECT_EQ(DisconnectTime, now);
    EXPECT_EQ(DisconnectReason, 0);
}

TEST_F(LinksTest, TheServerClosingALinkIsReportedAsALostLink) {
    // Only Data has another host. User and Extend share Main's connection, which leaves two
    // connections to lose.
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.1");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    peer->StopListening(true);
    // The peer ends the connections here, so the client learns of it by serving its messages. A
    // local Close() has cleared the pointers by the time it returns.
    EXPECT_TRUE(PumpUntil([] { return !lpConnMain && !lpConnData; }));
    EXPECT_EQ(lpConnUser, nullptr);
    EXPECT_NE(DisconnectTime, 0u);
    EXPECT_EQ(ChatLogRing.writeCount, 2); // Main's and Data's
}

TEST_F(LinksTest, EachClosedLinkGivesItsOwnNotice) {
    struct Case {
        const char* name;
        // Points at the global pointer and not at the connection, because every pass connects anew
        // and the link then holds a different value.
        smCONNECTION** link;
        const char* notice;
    } cases[] = {{"Data", &lpConnData, kDataLinkLost},
                 {"User", &lpConnUser, kLinkLost},
                 {"Extend", &lpConnExtend, kLinkLost}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
        ASSERT_NE(ConnectServerLinks(), nullptr);
        // The log keeps growing over the passes, so the difference is checked. ChatLine(0) is the
        // newest line.
        const int before = ChatLogRing.writeCount;
        // Cleared so that the stamp checked below must come from this pass.
        DisconnectTime = 0;
        smCONNECTION* main = lpConnMain;
        (*c.link)->Close();
        EXPECT_EQ(*c.link, nullptr);
        EXPECT_EQ(lpConnMain, main);
        EXPECT_EQ(ChatLogRing.writeCount, before + 1);
        EXPECT_EQ(ChatLine(0), c.notice);
        EXPECT_EQ(DisconnectTime, GetTickCount());
    }
}

TEST_F(LinksTest, AClosedConnectionOfNoLinkGivesNoNotice) {
    // Opened directly, so none of the four link pointers names it. The notice and the time stamp
    // belong to the loss of a link, not to every Close().
    smCONNECTION* other = ConnectServer("127.0.0.1", peer->port());
    ASSERT_NE(other, nullptr);
    other->Close();
    EXPECT_EQ(ChatLogRing.writeCount, 0);
    EXPECT_EQ(DisconnectTime, 0u);
}

TEST_F(LinksTest, ConnectDataLinkConnectsOnceAndForgetsTheOldDataState) {
    // A leftover from an earlier connection. It must be gone after connecting, or the old server's
    // state would be taken for the new one's.
    ServerLinks.dataState[8] = 7;
    smCONNECTION* data = ConnectDataLink();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, lpConnData);
    EXPECT_EQ(ServerLinks.port[LINK_DATA], DataLinkPort);
    EXPECT_EQ(ServerLinks.dataState[8], 0);
    // Null here means that no new connection was made, not that the link is missing. A caller that
    // needs the link must read lpConnData.
    EXPECT_EQ(ConnectDataLink(), nullptr); // already there
    EXPECT_EQ(lpConnData, data);

    CloseAllServerLinks();
    smConfig.dataServerAddr[0] = '\0';
    // The link is free again at this point, so this null comes from the empty host alone.
    EXPECT_EQ(ConnectDataLink(), nullptr);
    EXPECT_EQ(lpConnData, nullptr);
}

TEST_F(LinksTest, SelectingTheDataServerAsGameServerReusesTheDataLink) {
    ASSERT_NE(ConnectDataLink(), nullptr);
    // The greeting has to be served before the state is planted below, or its arrival would
    // overwrite the planted value.
    ASSERT_TRUE(PumpUntilDispatched(MSG_DATA_STATE)); // the greeting: accepted, not full
    // ApplyDataState reports 0, 1 or 2, so -1 shows whether a report was made at all.
    LoginStatus = -1;
    ServerLinks.dataState[8] = 1; // as if the server had said it is full
    const int port = peer->port();
    smCONNECTION* main = SelectGameServerLinks("127.0.0.1", port, "127.0.0.1", port, "", 0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, lpConnData);
    EXPECT_EQ(lpConnUser, main);
    EXPECT_EQ(lpConnExtend, main);
    EXPECT_EQ(GetConnectionByType(3), lpConnUser);
    EXPECT_EQ(LoginStatus, 2); // the stored block was tested again
    EXPECT_EQ(OpenConnections(), 1);
    EXPECT_STREQ(smConfig.mainServerAddr, "127.0.0.1");
    EXPECT_STREQ(smConfig.extendServerAddr, "");

    // Leaving the game server keeps the Data link.
    CloseGameServerLinks();
    // Main, User and Extend shared the Data connection. Leaving clears the Main pointer, but the
    // socket must stay open because Data still uses it.
    EXPECT_EQ(lpConnMain, nullptr);
    EXPECT_EQ(lpConnData, main);
    EXPECT_NE(AtomicGet(main->sock), 0u);
}

TEST_F(LinksTest, SelectingAnotherServerDropsTheOldGameLinks) {
    const int port = peer->port();
    ASSERT_NE(SelectGameServerLinks("127.0.0.1", port, "127.0.0.1", port, "127.0.0.1", port), nullptr);
    ASSERT_TRUE(PeerAccepted(1));
    smCONNECTION* old = lpConnMain;
    // Same peer and same port: only the host text differs, and that is enough to count as another
    // server.
    ASSERT_NE(SelectGameServerLinks("127.0.0.2", port, "127.0.0.2", port, "", 0), nullptr);
    EXPECT_TRUE(PeerSawClosed(1)); // the old server's connection
    EXPECT_TRUE(PeerAccepted(2));
    EXPECT_STREQ(lpConnMain->peerText, "127.0.0.2");
    EXPECT_EQ(lpConnUser, lpConnMain);
    EXPECT_EQ(lpConnExtend, lpConnMain);
    EXPECT_EQ(DisconnectTime, 0u); // a choice, not a loss
    (void)old;
}

TEST_F(LinksTest, SelectingAServerWhoseLinkCannotConnectGivesNull) {
    const int port = peer->port();
    ScriptedPeer closed; // a port where nothing listens once it stops
    const int deadPort = closed.port();
    closed.StopListening(false);
    // Main connects and User does not. Null therefore does not mean that nothing was made: Main
    // stays linked, and the next call completes the pair on that connection.
    EXPECT_EQ(SelectGameServerLinks("127.0.0.1", port, "127.0.0.1", deadPort, "", 0), nullptr);
    EXPECT_NE(lpConnMain, nullptr);
    EXPECT_EQ(lpConnUser, nullptr);
    EXPECT_EQ(SelectMainUserLinks("127.0.0.1", port, "127.0.0.1", port), lpConnMain);
    EXPECT_EQ(lpConnUser, lpConnMain);
}

// The version is tested before the load: a full server that also asks for a newer build gives 1,
// not 2. A minimum equal to the client's build is accepted, and a negative full count does not
// mean full.
TEST(ApplyDataStateTest, ReportsOutdatedClientFullServerOrAccepted) {
    testing_support::ScopedValue keepStatus(LoginStatus);
    struct Case {
        int32_t serverFull, minimumVersion;
        int status;
    } cases[] = {{0, CLIENT_BUILD_NUMBER, 0},     {0, CLIENT_BUILD_NUMBER - 1, 0},
                 {0, CLIENT_BUILD_NUMBER + 1, 1}, {3, CLIENT_BUILD_NUMBER, 2},
                 {3, CLIENT_BUILD_NUMBER + 1, 1}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimumVersion);
        // Six 32-bit words, hence the size 24 in the first one. The message code, the full count
        // and the minimum version follow in that order.
        const int32_t block[6] = {24, static_cast<int32_t>(MSG_DATA_STATE), c.serverFull, c.minimumVersion, 0,
                                  0};
        LoginStatus = -1;
        ApplyDataState(block);
        EXPECT_EQ(LoginStatus, c.status);
    }
}

TEST_F(LinksTest, ConnectionByServerTypeFallsBackFromExtendToUser) {
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.3");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    smCONNECTION area0 = {}, area1 = {};
    AreaConnTable.current[0] = &area0;
    AreaConnTable.current[1] = &area1;
    struct Case {
        // 1 to 3 select Main, User and Extend, 11 and 12 the two current area connections. Other
        // values tried here give null.
        int type;
        smCONNECTION* expected;
    } cases[] = {{1, lpConnMain}, {2, lpConnUser}, {3, lpConnExtend}, {11, &area0},
                 {12, &area1},    {0, nullptr},    {4, nullptr},      {13, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(GetConnectionByType(c.type), c.expected) << c.type;
    // An Extend that merely shares Main's connection counts as absent, so type 3 gives User, just
    // as it does for a null Extend.
    lpConnExtend = lpConnMain;
    EXPECT_EQ(GetConnectionByType(3), lpConnUser);
    lpConnExtend = nullptr;
    EXPECT_EQ(GetConnectionByType(3), lpConnUser);
    AreaConnTable.current[0] = AreaConnTable.current[1] = nullptr;
}

// Two steps lead to the answer: stageSlot picks the field in PlayStagePair, and that field's
// ServerKind picks the link. Slot 0 holds kind 2 and gives User. A slot of -1 or an empty field
// gives null.
TEST_F(LinksTest, AreaConnectionFollowsTheFieldUnderTheOwnUnit) {
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.1");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    sFIELD user{}, main{};
    user.ServerKind = 2;
    main.ServerKind = 1;
    PlayStagePair.field[0] = &user;
    PlayStagePair.field[1] = &main;
    PlayerUnit->stageSlot = 0;
    EXPECT_EQ(GetAreaConnection(), lpConnUser);
    PlayerUnit->stageSlot = 1;
    EXPECT_EQ(GetAreaConnection(), lpConnMain);
    PlayerUnit->stageSlot = -1;
    EXPECT_EQ(GetAreaConnection(), nullptr);
    PlayStagePair.field[0] = nullptr;
    PlayerUnit->stageSlot = 0;
    EXPECT_EQ(GetAreaConnection(), nullptr);

    smCONNECTION area = {};
    // The slot still points at an empty field, so the connection found now can only come from the
    // area table.
    AreaConnTable.areaMode = 1;
    AreaConnTable.current[0] = &area;
    EXPECT_EQ(GetAreaConnection(), &area);
    AreaConnTable.current[0] = nullptr;
}

TEST_F(LinksTest, CloseAllServerLinksEndsEveryLinkWithoutTheEndNotice) {
    // Extend shares Main's host, so four links make three connections, and the peer must see three
    // closed.
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.1");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_TRUE(PeerAccepted(3));
    EXPECT_EQ(CloseAllServerLinks(), 1);
    EXPECT_EQ(lpConnMain, nullptr);
    EXPECT_EQ(lpConnData, nullptr);
    EXPECT_EQ(lpConnUser, nullptr);
    EXPECT_EQ(lpConnExtend, nullptr);
    // Closing on purpose leaves no loss stamp, unlike a Close() on a linked connection.
    EXPECT_EQ(DisconnectTime, 0u);
    EXPECT_TRUE(PeerSawClosed(3));
}

} // namespace
