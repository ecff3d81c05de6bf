// The Wisp request's bytes as the area server takes them, and no request without an area link.
#include "net/links_fixture.h"
#include "net/server_links.h"
#include "messages/wisp_request.h"
#include "support/effect_guards.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace net_test {
namespace {

class WispRequestTest : public LinksTest {
  protected:
    sFIELD field{};
    void Connect() {
        ASSERT_NE(ConnectServerLinks(), nullptr);
        field.ServerKind = FIELD_SERVER_USER;
        field.FieldNumber = 7;
        PlayStagePair.field[0] = &field;
        PlayerUnit->stageSlot = 0;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }
};

TEST_F(WispRequestTest, TheRequestCarriesItsWordsWhereTheServerReadsThem) {
    Connect();
    PlayerUnit->serverId = 4242;
    EXPECT_EQ(SendWispRequest(33, 5150), 1);
    ASSERT_TRUE(PeerTook(MSG_WISP, 1));
    const std::vector<BYTE> m = LastTaken(MSG_WISP).bytes;
    ASSERT_EQ(m.size(), 24u);
    const int32_t expected[6] = {24, static_cast<int32_t>(MSG_WISP), 15, 33, 5150, 4242};
    EXPECT_EQ(std::memcmp(m.data(), expected, sizeof expected), 0);
}

// The Wisp's hit frame marks its target for anyone's Wisp, but only the own character asks the
// server: another Assassin's Wisp, run first, would reach the peer before the own one.
TEST_F(WispRequestTest, OnlyTheOwnCharactersWispAsksTheServer) {
    Connect();
    testing_support::ScopedLiveEffects liveEffects;
    testing_support::ScopedScripts scripts;
    auto other = std::make_unique<smUNIT>();
    auto target = std::make_unique<smUNIT>();
    target->inUse = 1;
    target->serverId = 5150;
    target->smCharInfo.kind = UNIT_KIND_MONSTER;
    for (smUNIT* u : {other.get(), PlayerUnit}) {
        u->inUse = 1;
        u->smCharInfo.kind = UNIT_KIND_PLAYER;
        u->smCharInfo.classCode = 9;
        u->motionEvent = 29 | 3 << 8;
        u->motionHitCount = 1;
        u->actionTarget = target.get();
        RunClassSkillHit(u, 9);
    }
    ASSERT_TRUE(PeerTook(MSG_WISP, 1));
    EXPECT_EQ(PeerCount(MSG_WISP), 1);
    const std::vector<BYTE> m = LastTaken(MSG_WISP).bytes;
    ASSERT_EQ(m.size(), 24u);
    int32_t ids[2];
    std::memcpy(ids, m.data() + 16, sizeof ids);
    EXPECT_EQ(ids[0], 5150);
    EXPECT_EQ(ids[1], static_cast<int32_t>(PlayerUnit->serverId));
    PlayerUnit->actionTarget = nullptr;
}

TEST_F(WispRequestTest, WithoutAnAreaLinkNothingIsSent) {
    ASSERT_EQ(GetAreaConnection(), nullptr);
    EXPECT_EQ(SendWispRequest(33, 5150), 0);
}

} // namespace
} // namespace net_test
