// The window manager asks the area server for the manufacture recipes when the manufacture
// window opens, once, and only while it holds none.
#include "interface/interface_states.h"
#include "items/item_windows.h"
#include "net/links_fixture.h"
#include "protocol/item_processing_messages.h"
#include "support/guards.h"

#include <gtest/gtest.h>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedValue;

// Builds the state in which an area link can be found. The server links have to be up and four
// data state messages dispatched before the stage pair is pointed at field, and GetAreaConnection
// must then give a link.
class WindowManagerLinksTest : public LinksTest {
  protected:
    sFIELD field{};
    int marker = 0;
    ScopedValue<int32_t> open{ManufactureWindow::isOpen, 0};
    ScopedValue<int32_t> held{ManufactureWindow::recipesHeld, 0};

    void SetUp() override {
        LinksTest::SetUp();
        Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
        ASSERT_NE(ConnectServerLinks(), nullptr);
        ASSERT_TRUE(PumpUntilDispatched(MSG_DATA_STATE, 4));
        field.ServerKind = 1;
        PlayStagePair.field[0] = &field;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }

    // The messages of the code the peer took on the link, once a check sent after them is in.
    std::vector<PeerMessage> TakenOn(smCONNECTION* link, uint32_t code) {
        // A new value for each call, 0x7E000001 first, keeps a check left over from an earlier
        // call from matching.
        const int value = 0x7E000000 + ++marker;
        if (!SendLinkCheck(value, link)) return {};
        // The check that comes back also tells the peer's own number for this link, which the
        // filter below needs. It stays -1 if the check does not arrive.
        int number = -1;
        PumpUntil([&] {
            for (const PeerMessage& m : peer->Received())
                if (m.Code() == MSG_LINK_CHECK && m.Word(12) == value) number = m.connection;
            return number >= 0;
        });
        std::vector<PeerMessage> out;
        for (const PeerMessage& m : peer->Received())
            if (m.connection == number && m.Code() == code) out.push_back(m);
        return out;
    }
};

TEST_F(WindowManagerLinksTest, OpeningTheManufactureWindowAsksForTheRecipesOnce) {
    struct Case {
        const char* what;
        int wasOpen, recipesHeld, calls;
        size_t asks;
    } cases[] = {
        {"closed, no recipes, opened twice", 0, 0, 2, 1},
        {"closed with the recipes held", 0, 1, 1, 0},
        {"already open", 1, 0, 1, 0},
    };
    // The peer's list keeps messages of earlier cases, so a case counts only what was added. After
    // the first case the total is 1, and the second case must give 1 - 1 = 0.
    size_t before = 0;
    for (const Case& c : cases) {
        ManufactureWindow::isOpen = c.wasOpen;
        ManufactureWindow::recipesHeld = c.recipesHeld;
        for (int i = 0; i < c.calls; ++i)
            InterfaceMainBar::OpenWindow(11, 0, 0);
        EXPECT_EQ(ManufactureWindow::isOpen, 1) << c.what;
        const std::vector<PeerMessage> asks = TakenOn(GetAreaConnection(), MSG_MANUFACTURE_LIST);
        ASSERT_EQ(asks.size() - before, c.asks) << c.what;
        for (size_t i = before; i < asks.size(); ++i) {
            ASSERT_EQ(asks[i].bytes.size(), 24u) << c.what;
            // The four words after the first two, at offsets 8, 12, 16 and 20, must go out as
            // zero.
            for (int word = 8; word < 24; word += 4)
                EXPECT_EQ(asks[i].Word(word), 0) << c.what << " word " << word;
        }
        before = asks.size();
    }
}

} // namespace
} // namespace net_test
