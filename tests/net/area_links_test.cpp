/*
 * Checks how the client stores the area servers' addresses and turns them into links for the two
 * fields of the stage pair. AreaServerMessage builds the table message, which AreaTableTest stores
 * and looks up without a peer. AreaPassTest stores a table of loopback addresses, points the stage
 * pair at fields and calls AreaServerPass by hand in place of the thread. A pass goes from a
 * field's AreaIndex through the address table to a connection, and its outcome is read from
 * AreaConnTable: link holds the connections, while current tells which one serves a stage slot.
 * Table, area mode, fields and the player's stage slot have to be set before a pass.
 */
#include "links_fixture.h"

#include "net/connection_table.h"
#include "net/net_atomic.h"

#include <vector>

namespace {

using net_test::LinksTest;
using net_test::PeerMessage;
using net_test::ScriptedPeer;

// An area-server message of the given size whose address entries are index * 16 + 1.
std::vector<BYTE> AreaServerMessage(int size) {
    // The size must be at least 8, since the two head words are copied in without a check. The
    // 0xEE filling keeps bytes that are neither head nor address apart from zeroed ones.
    std::vector<BYTE> m(static_cast<size_t>(size), 0xEE);
    const int32_t head[2] = {size, static_cast<int32_t>(MSG_AREA_SERVER)};
    std::memcpy(m.data(), head, sizeof head);
    // Writes whole four-byte entries while they fit, so a long message carries entries beyond the
    // end of the table too.
    for (int i = 0; AREA_SERVER_ADDRESS_OFFSET + 4 * i + 4 <= size; ++i) {
        const DWORD address = static_cast<DWORD>(i * 16 + 1);
        std::memcpy(m.data() + AREA_SERVER_ADDRESS_OFFSET + 4 * i, &address, 4);
    }
    return m;
}

class AreaTableTest : public ::testing::Test {
  protected:
    net_test::LinkGlobalsGuard guard;
};

TEST_F(AreaTableTest, KeepsAtMost388BytesOfTheMessage) {
    struct Case {
        // The accepted sizes run from 8, the two head words, to 8192. What lies past 388 bytes is
        // cut off and does not cause a refusal.
        int size;
        int stored; // 0: refused, the table unchanged
    } cases[] = {{388, 388}, {389, 388}, {8192, 388}, {140, 140}, {8, 8}, {7, 0}, {8193, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // A filling that is neither 0 nor 0xEE tells an untouched table from one that was cleared.
        std::memset(AreaServerTable, 0x5A, sizeof AreaServerTable);
        // The buffer holds at least 8 bytes even where the row claims 7 or -1; the claimed size is
        // then written over the first word.
        std::vector<BYTE> message = AreaServerMessage(c.size > 8 ? c.size : 8);
        std::memcpy(message.data(), &c.size, 4);
        EXPECT_EQ(StoreAreaServerTable(message.data()), c.stored ? 1 : 0);
        for (int i = 0; i < AREA_SERVER_TABLE_SIZE; ++i) {
            // An accepted message replaces the whole table: with a size of 140, the bytes from 140
            // on become 0, so no entries of an older table survive. A refused one leaves 0x5A
            // everywhere.
            const BYTE expected = !c.stored ? 0x5A : i < c.stored ? message[static_cast<size_t>(i)] : 0;
            ASSERT_EQ(AreaServerTable[i], expected) << i;
        }
    }
    EXPECT_EQ(StoreAreaServerTable(nullptr), 0);
}

TEST_F(AreaTableTest, AnAreaIndexOutsideTheTableHasNoServer) {
    const std::vector<BYTE> message = AreaServerMessage(AREA_SERVER_TABLE_SIZE);
    ASSERT_EQ(StoreAreaServerTable(message.data()), 1);
    struct Case {
        // Entry i holds i * 16 + 1, so index 5 gives 81 and the last entry, 63, gives 1009. The
        // lowest int is among the rows because a check of the upper bound alone would let negative
        // indexes through.
        int index;
        DWORD address;
    } cases[] = {{0, 1}, {5, 81}, {63, 63 * 16 + 1}, {64, 0}, {-1, 0}, {1000000, 0}, {-2147483647 - 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetAreaServerAddress(c.index), c.address) << c.index;
}

TEST_F(AreaTableTest, TheFirstAreaServerMessageTurnsAreaModeOnAndStartsTheThread) {
    std::memset(&AreaConnTable, 0, sizeof AreaConnTable);
    const std::vector<BYTE> message = AreaServerMessage(AREA_SERVER_TABLE_SIZE);
    // A message that is four bytes long in all: it has to be refused by its size, before the code
    // word behind it is read.
    int32_t bad = 4;
    EXPECT_EQ(StartAreaServerThread(&bad), 0);
    EXPECT_EQ(AreaConnTable.areaMode, 0);
    EXPECT_EQ(StartAreaServerThread(message.data()), 1);
    EXPECT_EQ(AreaConnTable.areaMode, 1);
    // Starting again reports success although the thread is already running. The two stops below
    // show that there was one thread to end.
    EXPECT_EQ(StartAreaServerThread(message.data()), 1); // one thread
    // Ends the thread inside the test, so it does not go on working on the shared table during
    // later ones.
    EXPECT_EQ(StopAreaServerThread(), 1);
    EXPECT_EQ(StopAreaServerThread(), 0);
}

class AreaPassTest : public LinksTest {
  protected:
    void SetUp() override {
        LinksTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the lines below would use a peer that may not exist.
        if (HasFatalFailure()) return;
        // The port is one setting for all area servers, so a second peer has to listen on the same
        // port at another address.
        AreaServerPort = peer->port();
        std::vector<BYTE> message = AreaServerMessage(AREA_SERVER_TABLE_SIZE);
        // An entry of 0 means no server. After this, areas 3 and 5 share one address, 6 has
        // another and the rest have none.
        std::memset(message.data() + AREA_SERVER_ADDRESS_OFFSET, 0, 4 * AREA_SERVER_MAX);
        SetAddress(message, 3, "127.0.0.1");
        SetAddress(message, 5, "127.0.0.1");
        SetAddress(message, 6, "127.0.0.2");
        ASSERT_EQ(StoreAreaServerTable(message.data()), 1);
        AreaConnTable.areaMode = 1;
        // Field i gets area index i, so the numbers given to Fields can be read as area indexes,
        // except for field 9.
        for (int i = 0; i < 10; ++i)
            fields[i].AreaIndex = i;
        fields[9].AreaIndex = AREA_SERVER_MAX; // past the table
        PlayerUnit->stageSlot = 0;
        PlayerUnit->pX = 256;
        PlayerUnit->pY = 512;
        PlayerUnit->pZ = 768;
    }
    // inet_addr gives network byte order, the order sin_addr uses as well, so the value is stored
    // and compared without conversion.
    static void SetAddress(std::vector<BYTE>& message, int index, const char* host) {
        const DWORD address = inet_addr(host);
        std::memcpy(message.data() + AREA_SERVER_ADDRESS_OFFSET + 4 * index, &address, 4);
    }
    // A negative number leaves that half of the stage pair without a field.
    void Fields(int first, int second) {
        PlayStagePair.field[0] = first < 0 ? nullptr : &fields[first];
        PlayStagePair.field[1] = second < 0 ? nullptr : &fields[second];
    }
    // Gives 0 for a missing link, so a comparison fails with a message and does not crash the
    // test.
    static DWORD AddressOf(const smCONNECTION* c) { return c ? c->peerAddr.sin_addr.s_addr : 0; }
    sFIELD fields[10] = {};
};

TEST_F(AreaPassTest, TwoFieldsOfOneServerShareOneAreaLink) {
    Fields(3, 5);
    // The parity of the pass number picks the stage slot: 0 and 2 work on slot 0, and 1 on slot 1.
    // Slot 1 still gets its connection here, because its server turns out to be the same.
    EXPECT_EQ(AreaServerPass(0), 1);
    smCONNECTION* link = AreaConnTable.link[0];
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->peerText, "127.0.0.1");
    EXPECT_EQ(AreaConnTable.current[0], link);
    EXPECT_EQ(AreaConnTable.current[1], link);
    EXPECT_EQ(AreaConnTable.connectAttempts, 1);

    // The player is introduced on the new link.
    ASSERT_TRUE(PeerTook(MSG_CHAR_INFO));
    const PeerMessage info = LastTaken(MSG_CHAR_INFO);
    EXPECT_TRUE(info.wrapped);
    ASSERT_EQ(info.bytes.size(), static_cast<size_t>(CHAR_INFO_SIZE));
    EXPECT_EQ(info.Word(472), static_cast<int32_t>(kOwnId));
    EXPECT_EQ(info.Word(476), 256);
    EXPECT_EQ(info.Word(480), 512);
    EXPECT_EQ(info.Word(484), 768);
    EXPECT_EQ(info.Word(488), 0);
    // Then it says the client is ready there, in the fixed-key wrapped form.
    ASSERT_TRUE(PeerTook(MSG_CLIENT_READY));
    const PeerMessage ready = LastTaken(MSG_CLIENT_READY);
    EXPECT_TRUE(ready.wrapped);
    ASSERT_EQ(ready.bytes.size(), static_cast<size_t>(LINK_VALUE_SIZE));
    EXPECT_EQ(ready.Word(12), 1);
    // Keeps just the two codes of interest, so other traffic to the peer cannot disturb the check
    // of their order.
    std::vector<uint32_t> order;
    for (const PeerMessage& m : peer->Received())
        if (m.Code() == MSG_CHAR_INFO || m.Code() == MSG_CLIENT_READY) order.push_back(m.Code());
    EXPECT_EQ(order, (std::vector<uint32_t>{MSG_CHAR_INFO, MSG_CLIENT_READY}));

    EXPECT_EQ(AreaServerPass(1), 1); // the second field's server is the same: no new link
    EXPECT_EQ(AreaConnTable.connectAttempts, 1);
    EXPECT_EQ(AreaConnTable.link[0], link);
    EXPECT_EQ(AreaConnTable.link[1], nullptr);
    EXPECT_EQ(AreaConnTable.current[1], link);
    EXPECT_EQ(OpenConnections(), 1);
}

TEST_F(AreaPassTest, EachFieldGetsItsServerOnAlternatePasses) {
    ScriptedPeer second(peer->port(), "127.0.0.2");
    // Not every system lets a program listen on a second loopback address without setup.
    if (!second.ok()) GTEST_SKIP() << "127.0.0.2 cannot be listened on here";
    Fields(3, 6);
    ASSERT_EQ(AreaServerPass(0), 1);
    ASSERT_EQ(AreaServerPass(1), 1);
    EXPECT_EQ(AddressOf(AreaConnTable.link[0]), inet_addr("127.0.0.1"));
    EXPECT_EQ(AddressOf(AreaConnTable.link[1]), inet_addr("127.0.0.2"));
    EXPECT_EQ(AreaConnTable.current[0], AreaConnTable.link[0]);
    EXPECT_EQ(AreaConnTable.current[1], AreaConnTable.link[1]);

    // Leaving both fields for one of the second server and one without a server: the link no field
    // needs is closed.
    smCONNECTION* kept = AreaConnTable.link[1];
    // Pass 2 works on slot 0, whose new server is already connected in link[1]. It is reused, so
    // connectAttempts stays at 2.
    Fields(6, 7);
    ASSERT_EQ(AreaServerPass(2), 1);
    EXPECT_EQ(AreaConnTable.link[0], nullptr);
    EXPECT_EQ(AreaConnTable.link[1], kept);
    EXPECT_TRUE(PeerSawClosed(1));
    EXPECT_EQ(AreaConnTable.connectAttempts, 2);
}

TEST_F(AreaPassTest, ANewLinkTakesTheFieldsPlaceAndTheOldOneMovesAside) {
    ScriptedPeer second(peer->port(), "127.0.0.2");
    if (!second.ok()) GTEST_SKIP() << "127.0.0.2 cannot be listened on here";
    Fields(3, 3);
    ASSERT_EQ(AreaServerPass(0), 1);
    smCONNECTION* first = AreaConnTable.link[0];
    ASSERT_NE(first, nullptr);
    Fields(6, 3); // slot 0 now needs the second server
    ASSERT_EQ(AreaServerPass(2), 1);
    EXPECT_EQ(AddressOf(AreaConnTable.link[0]), inet_addr("127.0.0.2"));
    // The old link is kept because the second field still needs it: the same connection moves to
    // link[1], without a new connect.
    EXPECT_EQ(AreaConnTable.link[1], first);
    EXPECT_EQ(AreaConnTable.current[0], AreaConnTable.link[0]);
    EXPECT_EQ(AreaConnTable.current[1], first);
}

TEST_F(AreaPassTest, NoServerMeansNoConnect) {
    struct Case {
        const char* name;
        int first, second, slot;
        // The result is 1 when there is a field but no address for it, and 0 when no field is
        // loaded or the player stands on no stage. The last row names fields that do have servers,
        // so the stage slot alone stops it.
        int result;
    } cases[] = {
        {"EmptyEntry", 7, 8, 0, 1},
        {"IndexPastTheTable", 9, 9, 0, 1},
        {"NoFieldLoaded", -1, -1, 0, 0},
        {"OwnUnitOffTheStages", 3, 5, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fields(c.first, c.second);
        PlayerUnit->stageSlot = c.slot;
        EXPECT_EQ(AreaServerPass(0), c.result);
        EXPECT_EQ(AreaConnTable.connectAttempts, 0);
        EXPECT_EQ(AreaConnTable.link[0], nullptr);
    }
}

TEST_F(AreaPassTest, AOneSidedStagePairServesBothSlotsFromItsField) {
    // With the first half empty, slot 0 is served from field 5 as well.
    Fields(-1, 5);
    EXPECT_EQ(AreaServerPass(0), 1);
    EXPECT_STREQ(AreaConnTable.link[0]->peerText, "127.0.0.1");
    EXPECT_EQ(AreaConnTable.current[1], AreaConnTable.link[0]);
}

TEST_F(AreaPassTest, AQuitDuringTheConnectEndsThePass) {
    Fields(3, 5);
    QuitRequested = 1;
    // A quit gives -1, apart from the 0 and 1 of ordinary passes, and leaves no half-made link
    // behind.
    EXPECT_EQ(AreaServerPass(0), -1);
    EXPECT_EQ(AreaConnTable.link[0], nullptr);
}

TEST_F(AreaPassTest, AClosedAreaLinkLeavesTheSlotsItServed) {
    Fields(3, 5);
    ASSERT_EQ(AreaServerPass(0), 1);
    smCONNECTION* link = AreaConnTable.link[0];
    // Close has to clear every entry that points to the connection, here one link and two current
    // slots, or the next user of the table would follow a stale pointer.
    link->Close();
    EXPECT_EQ(AreaConnTable.link[0], nullptr);
    EXPECT_EQ(AreaConnTable.current[0], nullptr);
    EXPECT_EQ(AreaConnTable.current[1], nullptr);
    EXPECT_EQ(ChatLogRing.writeCount, 0); // no notice
    // Losing an area link does not count as losing the game connection: no time of disconnection
    // is set.
    EXPECT_EQ(DisconnectTime, 0u);
}

} // namespace
