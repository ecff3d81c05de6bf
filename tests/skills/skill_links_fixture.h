// The skills' fixture with the server links up against the scripted peer, for the numbers the
// skills send when a timed skill ends or is stopped.
#pragma once

#include "net/links_fixture.h"
#include "net/protocol.h"
#include "net/send_path.h"
#include "skills/skill_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace skills_test {

class SkillLinksTest : public SkillFixture<net_test::LinksTest> {
  protected:
    void SetUp() override {
        SkillFixture::SetUp();
        ASSERT_NE(ConnectServerLinks(), nullptr);
        field_.ServerKind = FIELD_SERVER_USER;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }
    // The (number, level) pairs of the item-effect messages the peer took: waits for `count` of
    // them in all, and returns those after the first `from`.
    std::vector<std::pair<int, int>> Ended(int from, int count) {
        EXPECT_TRUE(count == 0 || PeerTook(MSG_ITEM_EFFECT, count)) << "waiting for " << count;
        std::vector<std::pair<int, int>> out;
        int seen = 0;
        for (const net_test::PeerMessage& m : peer->Received()) {
            if (m.Code() != MSG_ITEM_EFFECT) continue;
            if (seen++ >= from) out.emplace_back(m.Word(12), m.Word(8));
        }
        return out;
    }
    // A marker sent after everything else on the area link: once the peer has it, nothing sent
    // before is still on its way.
    bool Flushed() {
        constexpr uint32_t MARKER = 0x48470F03;
        std::vector<BYTE> marker(16, 0);
        const int32_t size = 16, code = static_cast<int32_t>(MARKER);
        std::memcpy(marker.data(), &size, 4);
        std::memcpy(marker.data() + 4, &code, 4);
        const int before = PeerCount(MARKER);
        LinkSend(GetAreaConnection(), marker.data(), 16, 1);
        return PeerTook(MARKER, before + 1);
    }
};

} // namespace skills_test
