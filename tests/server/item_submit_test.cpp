// A worn item handed in once its maturing count reached its end, as the client's counter sends it:
// the answer ends the maturing of the item the player carries and keeps its identity; anything else
// is answered with an empty block, so that the client's next submit may go out.
#include "combat_fixture.h"

#include "protocol/item_throw_messages.h"
#include "server/rules/item_lists.h"
#include "support/scripted_client.h"
#include "world/item_serial.h"

#include <functional>
#include <memory>

namespace item_submit_test {

using namespace combat_test;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;

constexpr int kSerial = 7801;
constexpr uint32_t SWORD = 0x01020300;

class ItemSubmitTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ServerSettings.itemTracking = 1;
        p = Player(cl, kSerial);
        client = std::make_unique<ScriptedClient>(cl.s);
    }
    // The answer to the submit of the block, read through the layout the client reads.
    bool Submit(const sITEMINFO& item, sITEM_MESSAGE* answer) {
        const sITEM_MESSAGE m = MakeItemMessage(MSG_ITEM_SUBMIT, item, 0, 0, 0);
        const auto* at = reinterpret_cast<const BYTE*>(&m);
        EXPECT_TRUE(SendHandled(*client, Message(at, at + sizeof m)));
        for (const Message& got : Drain(cl))
            if (ReadMessage(got.data(), static_cast<int>(got.size()), answer) &&
                answer->head.code == MSG_ITEM_SUBMIT)
                return true;
        return false;
    }

    Client cl;
    rsPLAYINFO* p = nullptr;
    std::unique_ptr<ScriptedClient> client;
};

TEST_F(ItemSubmitTest, AMaturedItemEndsItsMaturingAndKeepsItsIdentity) {
    struct Case {
        const char* what;
        std::function<void(sITEMINFO&)> arrange;
        bool finished;
    };
    const Case cases[] = {
        {"the count at its end", [](sITEMINFO&) {}, true},
        {"the count past its end", [](sITEMINFO& i) { i.maturingCount = 40; }, true},
        {"the count short", [](sITEMINFO& i) { i.maturingCount = 29; }, false},
        {"no maturing", [](sITEMINFO& i) { i.maturingState = 0; }, false},
        {"a length of 0", [](sITEMINFO& i) { i.maturingMax = i.maturingCount = 0; }, false},
        {"not his", [&](sITEMINFO& i) { TakeTrackedItem(p, i.code, i.serial, i.checksum); }, false},
        {"a block changed in the client", [](sITEMINFO& i) { i.attackMax += 30; }, false},
    };
    int32_t serial = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sITEMINFO item{};
        item.code = SWORD;
        item.serial = ++serial;
        item.specialKind = 2;
        item.agingLevel = 4;
        item.dropKey2 = 77;
        item.dropKey3 = 88;
        item.checksum = GetItemChecksum(&item, item.serial);
        item.maturingState = 1;
        item.maturingMax = 30;
        item.maturingCount = 30;
        TrackGivenItem(p, &item);
        c.arrange(item);
        sITEM_MESSAGE answer;
        ASSERT_TRUE(Submit(item, &answer));
        const sITEMINFO& done = answer.info;
        if (!c.finished) {
            EXPECT_EQ(done.code, 0u);
            continue;
        }
        // The client finds the item by its code and keys; the server's list by its identity.
        EXPECT_EQ(done.code, SWORD);
        EXPECT_EQ(done.dropKey2, 77);
        EXPECT_EQ(done.dropKey3, 88);
        EXPECT_EQ(done.maturingState, 0);
        EXPECT_EQ(done.maturingCount, 0);
        EXPECT_EQ(done.maturingMax, 0);
        EXPECT_EQ(done.agingLevel, 4);
        EXPECT_TRUE(VerifyItemChecksum(&done));
        EXPECT_GE(FindCarriedItem(p, done.code, done.serial, done.checksum), 0);
    }
}

} // namespace item_submit_test
