// The window manager: what each id opens and closes, and what refuses it.
#include "interface_fixture.h"

#include "items/inventory.h"
#include "support/guards.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <memory>

namespace interface_test {
namespace {

// The open flags the manager touches, by a short name.
struct Flag {
    const char* name;
    // Points at the live global, so a write through it changes the very state the manager reads.
    // Zero means closed, and a nonzero value counts as open.
    int32_t* at;
};
// The order of rows here fixes the order of names in OpenFlags, so an expected string must follow
// it: "inventory shop" can match, "shop inventory" can't.
const Flag Flags[] = {
    {"status", &CharStatusWindow::isOpen},
    {"inventory", &InventoryWindow::isOpen},
    {"skill", &SkillWindow::bOpen},
    {"shop", &ShopWindow::isOpen},
    {"trade", &TradeWindow::isOpen},
    {"warehouse", &WarehouseWindow::isOpen},
    {"craft", &CraftWindow::isOpen},
    {"aging", &AgingWindow::isOpen},
    {"smelting", &SmeltingWindow::isOpen},
    {"manufacture", &ManufactureWindow::isOpen},
    {"reset", &ItemResetWindow::isOpen},
    {"socket", &SocketWindow::isOpen},
    {"compound", &CompoundWindow::isOpen},
    {"ownshop", &PersonalShopWindow::isOpen},
    {"viewshop", &PersonalShopViewWindow::isOpen},
    {"menu", &MainBarState.systemMenuShown},
};

// The names of the open flags, in the table's order, joined by blanks.
std::string OpenFlags() {
    std::string s;
    for (const Flag& f : Flags)
        if (*f.at) s += (s.empty() ? "" : " ") + std::string(f.name);
    return s;
}
// Writes each flag of the table, 1 or 0, so nothing an earlier case opened stays behind. The
// blanks put around both the list and the name make whole words match: "shop" is not found in "
// ownshop ". An empty list closes everything.
void OpenOnly(const std::string& names) {
    for (const Flag& f : Flags)
        *f.at = (" " + names + " ").find(" " + std::string(f.name) + " ") != std::string::npos ? 1 : 0;
}

class WindowManagerTest : public InterfaceFixture {
  protected:
    // Owned here; InTown hands only the raw pointer to PlayerUnit, so the unit must outlive the
    // calls to the manager.
    std::unique_ptr<smUNIT> unit = std::make_unique<smUNIT>();
    sFIELD field{};
    // Copied while the fixture is constructed, before SetUp lets InTown write into the pair.
    // TearDown puts it back so that the global doesn't keep a pointer to this fixture's field.
    sPLAY_STAGE_PAIR savedPair = PlayStagePair;

    void SetUp() override {
        InterfaceFixture::SetUp();
        PersonalShopSelling = 0;
        // An open help box refuses some ids, so a type left by an earlier test would change the
        // results here.
        for (sHELP_BOX_SLOT& s : HelpBoxWindow::slots)
            s.type = 0;
        InTown(true);
    }
    void TearDown() override {
        PlayStagePair = savedPair;
        InterfaceFixture::TearDown();
    }
    // Sets the type of the fixture's own field, hangs that field in entry 0 of the pair and gives
    // the unit the same slot number. Calling it again within a test just switches the type, as the
    // refusal cases do for each row.
    void InTown(bool town) {
        field.FieldType = town ? FIELD_TYPE_TOWN : FIELD_TYPE_FOREST;
        PlayStagePair.field[0] = &field;
        unit->stageSlot = 0;
        PlayerUnit = unit.get();
    }
};

struct ManagerCase {
    const char* before;
    int id;
    // Compared with the text from OpenFlags, so it lists names in the table's order, while the
    // names in before may stand in any order.
    const char* after;
};

TEST_F(WindowManagerTest, EachIdOpensItsWindowsAndClosesThoseInItsWay) {
    // Ids 4 and 13 open only the inventory: no trade or other flag follows from the call itself.
    // Ids 18 and 100 only close, and 16, 42 and 101 change nothing. For id 2 the status, skill and
    // work windows go, and the inventory opens beside the shop.
    const ManagerCase cases[] = {
        {"inventory skill menu status", 0, "status"},
        {"status skill menu inventory", 1, "inventory"},
        {"reset aging craft trade skill status smelting manufacture", 2, "inventory shop"},
        {"status inventory menu skill", 3, "skill"},
        {"reset aging craft shop status skill smelting manufacture", 4, "inventory"},
        {"reset shop skill aging craft status smelting manufacture", 5, "inventory warehouse"},
        {"reset shop skill aging status smelting manufacture", 6, "inventory craft"},
        {"reset shop skill craft status smelting manufacture", 7, "inventory aging"},
        {"status skill", 8, "inventory ownshop"},
        {"status skill", 9, "inventory viewshop"},
        {"reset shop skill craft status aging manufacture", 10, "inventory smelting"},
        {"reset shop skill craft status aging smelting", 11, "inventory manufacture"},
        {"shop skill craft status aging smelting manufacture", 12, "inventory reset"},
        {"shop skill craft status aging smelting manufacture", 13, "inventory"},
        {"menu", 14, "inventory socket"},
        {"menu", 17, "inventory compound"},
        {"inventory skill status", 18, ""},
        {"inventory skill status shop menu", 100, ""},
        {"inventory skill", 16, "inventory skill"},
        {"inventory skill", 42, "inventory skill"},
        {"inventory skill", 101, "inventory skill"},
    };
    for (const ManagerCase& c : cases) {
        OpenOnly(c.before);
        InterfaceMainBar::OpenWindow(c.id, 0, 0);
        EXPECT_EQ(OpenFlags(), c.after) << "id " << c.id << " over " << c.before;
    }
}

TEST_F(WindowManagerTest, TheItemWindowsEndTheQuestItemViewAndTheMainWindowsKeepIt) {
    testing_support::ScopedValue<int32_t> view{QuestViewOn};
    const struct {
        int id;
        int viewAfter;
    } cases[] = {{0, 1},  {1, 1},  {2, 0},  {3, 1},  {6, 0},  {12, 0},
                 {13, 0}, {14, 1}, {17, 1}, {18, 1}, {100, 1}};
    for (const auto& c : cases) {
        OpenOnly("");
        // Set again for each row, since an id such as 2 or 6 has just put it to 0 and the next row
        // would then start from the wrong value.
        QuestViewOn = 1;
        InterfaceMainBar::OpenWindow(c.id, 0, 0);
        EXPECT_EQ(QuestViewOn, c.viewAfter) << "id " << c.id;
    }
}

TEST_F(WindowManagerTest, AnOpenFlagKeepsItsValue) {
    OpenOnly("");
    // The value 2 is used because a plain write of 1 over an already open flag would show up here,
    // while a start value of 1 would hide it.
    InventoryWindow::isOpen = 2;
    InterfaceMainBar::OpenWindow(2, 0, 0);
    EXPECT_EQ(InventoryWindow::isOpen, 2);
    EXPECT_EQ(ShopWindow::isOpen, 1);
}

TEST_F(WindowManagerTest, TheSocketWindowTakesItsModeAndValues) {
    OpenOnly("");
    // The id itself becomes the mode, and the two further arguments land in the two fee values.
    // They differ, 7 and 9, so a swap would be noticed.
    InterfaceMainBar::OpenWindow(15, 7, 9);
    EXPECT_EQ(SocketWindow::SocketMode, 15);
    EXPECT_EQ(SocketWindow::SocketFreeOfFee, 7);
    EXPECT_EQ(SocketWindow::RuneFreeOfFee, 9);
}

struct RefusalCase {
    const char* what;
    const char* open;
    int helpBox; // a help box of that kind is open (0 none)
    bool town, guideMap;
    int id;
    // A false here demands a visible change of the flags, so such a row must name an id that opens
    // or closes something.
    bool refused;
};

TEST_F(WindowManagerTest, RefusalsLeaveEveryWindowAsItWas) {
    // The rows that are not refused show how narrow a rule is: a help box of kind 1 stops id 6 but
    // not id 2, and an open warehouse stops id 2 but not id 0.
    const RefusalCase cases[] = {
        {"own shop outside a town", "", 0, false, false, 8, true},
        {"viewed shop outside a town", "", 0, false, false, 9, true},
        {"viewed shop with crafting open", "craft", 0, true, false, 9, true},
        {"own shop with a shop open", "shop", 0, true, false, 8, true},
        {"craft with a help box", "", 1, true, false, 6, true},
        {"shop with a help box", "", 1, true, false, 2, false},
        {"trade with the premium help page", "", HELP_BOX_PREMIUM, true, false, 4, true},
        {"shop with the warehouse open", "warehouse", 0, true, false, 2, true},
        {"status with the warehouse open", "warehouse inventory", 0, true, false, 0, false},
        {"warehouse with the own shop open", "ownshop", 0, true, false, 5, true},
        {"aging with a viewed shop open", "viewshop", 0, true, false, 7, true},
        {"warehouse while the guide map is open", "", 0, true, true, 5, true},
        {"close-all during a trade", "trade inventory", 0, true, false, 100, true},
    };
    for (const RefusalCase& c : cases) {
        OpenOnly(c.open);
        // Slot 3 is used, not the first, so the box is found only if the slots after 0 are looked
        // at too.
        HelpBoxWindow::slots[3].type = c.helpBox;
        GuideMapState = c.guideMap ? 1 : 0;
        InTown(c.town);
        const std::string before = OpenFlags();
        InterfaceMainBar::OpenWindow(c.id, 0, 0);
        if (c.refused)
            EXPECT_EQ(OpenFlags(), before) << c.what;
        else
            EXPECT_NE(OpenFlags(), before) << c.what;
    }
    HelpBoxWindow::slots[3].type = 0;
    GuideMapState = 0;
}

TEST_F(WindowManagerTest, ThePremiumHelpPageCancelsARunningTrade) {
    OpenOnly("trade");
    TradeWindow::partnerId = 4321;
    HelpBoxWindow::slots[0].type = HELP_BOX_PREMIUM;
    // The counter is compared by its difference, because requests sent earlier may already have
    // raised it.
    const int requests = TradeRequestCount;
    InterfaceMainBar::OpenWindow(2, 0, 0);
    EXPECT_EQ(TradeRequestCount, requests + 1);
    EXPECT_EQ(LastTradeRequest.head.code, MSG_TRADE_REQUEST);
    EXPECT_EQ(LastTradeRequest.partnerId, 4321);
    EXPECT_EQ(LastTradeRequest.step, TRADE_STEP_CANCEL);
    EXPECT_EQ(TradeWindow::isOpen, 0) << "the trade was cancelled";
}

TEST_F(WindowManagerTest, TheOwnShopSellingRefusesViewingAnother) {
    OpenOnly("");
    PersonalShopSelling = 1;
    InterfaceMainBar::OpenWindow(9, 0, 0);
    EXPECT_EQ(PersonalShopSelling, 1) << "refused while the own shop sells";
    PersonalShopSelling = 0;
    // Both shop flags are closed by hand, so that the 1 expected below can only come from the call
    // with id 8.
    PersonalShopViewWindow::isOpen = 0;
    PersonalShopWindow::isOpen = 0;
    InterfaceMainBar::OpenWindow(8, 0, 0);
    EXPECT_EQ(PersonalShopWindow::isOpen, 1);
}

TEST_F(WindowManagerTest, ManufactureOpensOnceOnRepeatedCalls) {
    OpenOnly("");
    InterfaceMainBar::OpenWindow(11, 0, 0);
    EXPECT_EQ(ManufactureWindow::isOpen, 1);
    // If the id toggled its window, this second call would bring the flag back to 0.
    InterfaceMainBar::OpenWindow(11, 0, 0);
    EXPECT_EQ(ManufactureWindow::isOpen, 1) << "a second call leaves it open";
}

TEST_F(WindowManagerTest, TheGameMenuShowsTheSystemMenuAndClosesTheMainWindows) {
    OpenOnly("inventory skill");
    OpenGameMenu();
    EXPECT_EQ(OpenFlags(), "menu");
}

} // namespace
} // namespace interface_test
