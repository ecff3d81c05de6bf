// The Wisp request's bytes as the area server takes them, and no request without an area link.
#include "net/links_fixture.h"
#include "net/server_links.h"
#include "net/wisp_request.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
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

TEST_F(WispRequestTest, WithoutAnAreaLinkNothingIsSent) {
    ASSERT_EQ(GetAreaConnection(), nullptr);
    EXPECT_EQ(SendWispRequest(33, 5150), 0);
}

} // namespace
} // namespace net_test
