/*
 * Checks that an outgoing peer connection takes a free slot of the other-units table, and that
 * none is opened when the table is full. Each test declares UnitTableGuard before it touches
 * anything, so the in-use flags and the game clock are put back even when an assertion ends the
 * test early.
 */
#include "links_fixture.h"

#include "base/process_globals.h"
#include "net/connection_table.h"

#include <vector>

namespace {

using net_test::LinksTest;

// Keeps the other-units table's in-use flags and the unit a test binds, restored at the end.
class UnitTableGuard {
  public:
    UnitTableGuard() : clock_(GameClock) {
        for (const smUNIT& u : OtherUnits)
            inUse_.push_back(u.inUse);
    }
    ~UnitTableGuard() {
        for (size_t i = 0; i < inUse_.size(); ++i) {
            // Only a slot that the test bound is reset. This has to happen before the next line
            // overwrites the flag that it compares.
            if (!inUse_[i] && OtherUnits[i].inUse) OtherUnits[i].Init();
            OtherUnits[i].inUse = inUse_[i];
            if (!inUse_[i]) OtherUnits[i].streamConnection = nullptr;
        }
        GameClock = clock_;
    }

  private:
    std::vector<int32_t> inUse_;
    DWORD clock_;
};

TEST_F(LinksTest, APeerConnectionIsBoundToAFreeUnitAsANetworkUnit) {
    UnitTableGuard units;
    GameClock = 200000;
    smUNIT* slot = FindFreeUnitSlot();
    ASSERT_NE(slot, nullptr);
    // A leftover name in the free slot shows whether binding clears the unit or merely marks it as
    // used.
    std::strcpy(slot->smCharInfo.szName, "stale");
    ASSERT_EQ(ConnectPeer(inet_addr("127.0.0.1")), 1);
    ASSERT_TRUE(PeerAccepted(1));
    EXPECT_EQ(slot->inUse, 1);
    EXPECT_EQ(slot->controller, UNIT_CONTROL_NETWORK);
    EXPECT_STREQ(slot->smCharInfo.szName, "");
    EXPECT_EQ(slot->lastUpdateTime, 200000u - 1000u); // 70 steps ago
    auto* c = static_cast<smCONNECTION*>(slot->streamConnection);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ownerUnit, slot);
    EXPECT_EQ(c->peerPort, DataLinkPort);

    // Its close is no lost link.
    c->Close();
    EXPECT_EQ(ChatLogRing.writeCount, 0);
    EXPECT_EQ(DisconnectTime, 0u);
}

TEST_F(LinksTest, NoPeerConnectionWithoutAFreeUnit) {
    UnitTableGuard units;
    for (smUNIT& u : OtherUnits)
        u.inUse = 1;
    EXPECT_EQ(ConnectPeer(inet_addr("127.0.0.1")), 0);
    EXPECT_EQ(OpenConnections(), 0);
}

} // namespace
