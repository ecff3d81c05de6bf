// The guide map's gate and the summons' switch by their running-skill icons, against the
// scripted peer's area link.
#include "base/shell_state.h"
#include "engine/render_pipeline.h"
#include "interface/guide_map.h"
#include "interface/interface_states.h"
#include "items/item_input.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/item_requests.h"
#include "net/links_fixture.h"
#include "skills/running_skills.h"
#include "skills/skill_costs.h"
#include "skills/skill_use_handlers.h"
#include "skills/skill_values.h"
#include "skills/timed_boosts.h"
#include "support/guards.h"
#include "world/field_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using net_test::LinksTest;
using net_test::PeerMessage;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Checks two entry points by setting the global state they read and looking at the result: the
// guide map's opening and the switch of a summon's attack mode. The fixture puts the window flags,
// the main bar and the modes at zero, so a test changes just the state it is about. The switch is
// driven through a faked icon in the buff bar, and its effect is read both in the mode array and
// in the messages the scripted peer received. Only the message test needs a linked area server, so
// it sets the field record before connecting.
class ItemInputTest : public LinksTest {
  protected:
    ScopedValue<int> guideMap{GuideMapState, 0};
    ScopedBytes<sGUIDE_MAP> guideMapRecord{GuideMap};
    ScopedBytes<sMAIN_BAR_STATE> bar{MainBarState};
    ScopedValue<int32_t> boxOpen{MessageBoxWindow::boxOpen, 0};
    ScopedValue<int32_t> shopOpen{ShopWindow::isOpen, 0};
    ScopedValue<int32_t> craftOpen{CraftWindow::isOpen, 0};
    ScopedValue<int32_t> socketOpen{SocketWindow::isOpen, 0};
    ScopedValue<int32_t> selling{PersonalShopSelling, 0};
    ScopedValue<int32_t> extraOpen{ExtraItemWindow::isOpen, 0};
    ScopedValue<int32_t> secondExtraOpen{SecondExtraItemWindow::isOpen, 0};
    ScopedValue<int32_t> tradeOpen{TradeWindow::isOpen, 0};
    ScopedValue<int32_t> warehouseOpen{WarehouseWindow::isOpen, 0};
    ScopedValue<int32_t> agingOpen{AgingWindow::isOpen, 0};
    ScopedValue<int32_t> smeltingOpen{SmeltingWindow::isOpen, 0};
    ScopedValue<int32_t> manufactureOpen{ManufactureWindow::isOpen, 0};
    ScopedValue<int32_t> resetOpen{ItemResetWindow::isOpen, 0};
    ScopedValue<int32_t> compoundOpen{CompoundWindow::isOpen, 0};
    ScopedValue<int32_t> ownShopOpen{PersonalShopWindow::isOpen, 0};
    ScopedValue<int32_t> viewedShopOpen{PersonalShopViewWindow::isOpen, 0};
    ScopedBytes<sITEM> held{HeldItem};
    ScopedBytes<decltype(SummonAttackMode)> modes{SummonAttackMode};
    ScopedBytes<decltype(BuffBar)> buffBar{BuffBar};
    ScopedValue<int32_t> buffCount{BuffBarCount, 0};
    // -1 stands for no icon under the mouse, since 0 is already the first slot of the bar.
    ScopedValue<int32_t> buffHover{BuffBarHover, -1};
    // A member and not a local, because the stage pair keeps a pointer to it until the test has
    // been torn down.
    sFIELD field{};

    void SetUp() override {
        LinksTest::SetUp();
        // The guards above for these two are given no start value, so they are cleared here; a
        // menu flag left set would refuse the map in every row.
        std::memset(&MainBarState, 0, sizeof MainBarState);
        std::memset(SummonAttackMode, 0, sizeof SummonAttackMode);
    }
    // The icon of a running skill under the mouse.
    static void HoverIcon(uint32_t code) {
        // The whole slot is cleared first so that nothing but the code carries over from an
        // earlier icon; the count of 1 makes slot 0 a valid one to hover.
        BuffBar[0] = {};
        BuffBar[0].dwCode = code;
        BuffBarCount = 1;
        BuffBarHover = 0;
    }
    // Connecting may bring other messages to the peer, so only the toggles are kept, in the order
    // in which they were received.
    std::vector<PeerMessage> Toggles() const {
        std::vector<PeerMessage> out;
        for (const PeerMessage& m : peer->Received())
            if (m.Code() == MSG_RUNNING_SKILL_TOGGLE) out.push_back(m);
        return out;
    }
};

// Each row raises one flag alone and lowers it again, so a refusal can come from that flag only.
// The NPC shop is the one listed window that leaves the map free to open.
TEST_F(ItemInputTest, TheGuideMapOpensUnlessAnExchangeIsInTheWay) {
    struct Case {
        const char* what;
        int32_t* flag;
        int opens;
    } cases[] = {
        {"nothing open", nullptr, 1},
        {"the NPC shop", &ShopWindow::isOpen, 1},
        {"the trade", &TradeWindow::isOpen, 0},
        {"the warehouse", &WarehouseWindow::isOpen, 0},
        {"the craft window", &CraftWindow::isOpen, 0},
        {"the aging window", &AgingWindow::isOpen, 0},
        {"the smelting window", &SmeltingWindow::isOpen, 0},
        {"the manufacture window", &ManufactureWindow::isOpen, 0},
        {"the item reset window", &ItemResetWindow::isOpen, 0},
        {"the socket window", &SocketWindow::isOpen, 0},
        {"the compound window", &CompoundWindow::isOpen, 0},
        {"the own shop's window", &PersonalShopWindow::isOpen, 0},
        {"the own shop selling", &PersonalShopSelling, 0},
        {"a viewed shop", &PersonalShopViewWindow::isOpen, 0},
        {"the sixth item window", &ExtraItemWindow::isOpen, 0},
        {"the seventh item window", &SecondExtraItemWindow::isOpen, 0},
        {"a held item", &HeldItem.inUse, 0},
        {"a confirm box", &MessageBoxWindow::boxOpen, 0},
        {"the system menu", &MainBarState.systemMenuShown, 0},
        {"the restart menu", &MainBarState.restartShown, 0},
        {"the trainer's menu", &MainBarState.trainerShown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row that opened the map leaves its state above 0, which would make the next row look
        // opened as well.
        GuideMapState = 0;
        if (c.flag) *c.flag = 1;
        EXPECT_EQ(TryOpenGuideMap(), c.opens);
        // The return value and the state must agree: a refusal leaves the state at 0.
        EXPECT_EQ(GuideMapState > 0, c.opens == 1);
        if (c.flag) *c.flag = 0;
    }
    // The key pressed again over the open map neither reopens it nor moves it off the area shown.
    GuideMapState = 1;
    // 7 is a marker: had the second call opened the map afresh, the area could have been replaced.
    // The call still answers 1, because the map is open.
    GuideMap.currentArea = 7;
    EXPECT_EQ(TryOpenGuideMap(), 1);
    EXPECT_EQ(GuideMap.currentArea, 7);
}

TEST_F(ItemInputTest, ASummonsIconSwitchesItsModeAndTellsTheServer) {
    field.ServerKind = FIELD_SERVER_USER;
    PlayStagePair.field[0] = &field;
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_NE(GetAreaConnection(), nullptr);
    // An unlisted running skill switches nothing.
    HoverIcon(0x09010001);
    EXPECT_EQ(ToggleRunningSkill(), 0);
    // A summon's place in the code list is also its place in the mode array, so code 2 switches
    // mode 2 and leaves the others alone.
    HoverIcon(SummonCodes[2]);
    EXPECT_EQ(ToggleRunningSkill(), 1);
    EXPECT_EQ(SummonAttackMode[2], 1);
    EXPECT_EQ(ToggleRunningSkill(), 1);
    EXPECT_EQ(SummonAttackMode[2], 0);
    // The window's messages are handled meanwhile: a link reports each finished send to it.
    ASSERT_TRUE(PeerTook(MSG_RUNNING_SKILL_TOGGLE, 2));
    const std::vector<PeerMessage> sent = Toggles();
    // The count must hold before the loop indexes the two messages.
    ASSERT_EQ(sent.size(), 2u) << "the unlisted skill sent nothing";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].Word(0), RUNNING_SKILL_TOGGLE_SIZE);
        EXPECT_EQ(static_cast<uint32_t>(sent[i].Word(8)), SummonCodes[2]);
        // The message carries the mode after the switch: the first press goes from 0 to 1 and
        // sends 1, the second goes back and sends 0.
        EXPECT_EQ(sent[i].Word(12), i == 0 ? 1 : 0);
        EXPECT_EQ(sent[i].Word(16), 0);
    }
}

TEST_F(ItemInputTest, ANewSummonStartsInTheFirstMode) {
    HoverIcon(SummonCodes[0]);
    ToggleRunningSkill();
    // The mode has to be 1 beforehand, or the 0 expected at the end would prove nothing.
    ASSERT_EQ(SummonAttackMode[0], 1);
    SkillRecord summon{};
    summon.dwCode = SummonCodes[0];
    summon.nLevel = 1;
    // Declared after the record it points to, so the guard goes first at the end of the test and
    // the global is not left pointing at a dead local.
    ScopedValue<SkillRecord*> current{lpCurrentSkill, &summon};
    ScopedBytes<decltype(RunningSkillList)> running{RunningSkillList};
    smUNITINFO info{};
    ScopedValue<smUNITINFO*> player{PlayerInfo, &info};
    UseSummonSkill();
    EXPECT_EQ(SummonAttackMode[0], 0);
}

} // namespace
