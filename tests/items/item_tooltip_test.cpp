// The item tooltip as a player sees it: the pointer comes to rest over an item of the bag or of
// a shop's goods and the item information box shows itself over it, then the pointer leaves and
// the box goes. Each frame runs as the frame loop runs it: the interface's step (the item window
// clears the tooltip first, then the windows after it) and then the game-core hub's drawing.
#include "../widgets/widget_fixture.h"

#include "base/input_state.h"
#include "interface/interface_states.h"
#include "items/inventory_window.h"
#include "items/items_fixture.h"
#include "items/shop_window.h"
#include "skills/skill_services.h"
#include "support/guards.h"
#include "support/stat_recalc_guard.h"
#include "support/interface_step.h"
#include "support/temp_dir.h"
#include "widgets/item_info_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace items_test {
namespace {

constexpr D3DCOLOR BACKDROP = 0xFF808080;

class ItemTooltipTest : public ItemsTest {
  protected:
    testing_support::ScopedGameDir gameDir;
    widget_test::RegistryGuard registry;
    widget_test::HubGuard hubGuard;
    testing_support::StatRecalcGuard stats;
    ScopedBytes<sINVENTORY_WINDOW_STATE> window{InventoryWindowState};
    ScopedBytes<sITEMINFO> tooltipInfo{ItemInfoWindow::tooltipInfo};
    ScopedBytes<decltype(ItemInfoWindow::setLines)> setLines{ItemInfoWindow::setLines};
    ScopedBytes<decltype(ItemInfoWindow::priceValues)> prices{ItemInfoWindow::priceValues};
    ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    ScopedValue<sUSING_ITEM*> using_{PlayerUsingItem, nullptr};
    ScopedBytes<sSHOP_REGISTER_ITEM> register_{ShopRegisterItem};
    ScopedBytes<decltype(PersonalShopWindow::prices)> shopPrices{PersonalShopWindow::prices};
    ScopedBytes<decltype(ShopWindow::items)> lists{ShopWindow::items};
    ScopedBytes<decltype(ShopWindow::shown)> goods{ShopWindow::shown};
    ScopedValue<int32_t> npcShopOpen{ShopWindow::isOpen, 0};
    ScopedValue<int32_t> byList{ShopOpenedByList, 0};
    ScopedValue<int32_t> hoverButton{ShopHoverButton, 0};
    ScopedValue<int32_t> hoverItem{ShopHoverItem, 0};
    ScopedValue<int32_t> hoverPrice{ShopHoverPrice, 0};
    ScopedBytes<decltype(ShopHoverRect)> hoverRect{ShopHoverRect};
    ScopedValue<int32_t> cursor{ShopCursorMode, SHOP_CURSOR_NORMAL};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedValue<int> frameMouseX{FrameMouseX, -100};
    ScopedValue<int> frameMouseY{FrameMouseY, -100};
    ScopedValue<int32_t> viewedShopOpen{PersonalShopViewWindow::isOpen, 0};
    std::unique_ptr<widget_test::WidgetWorld> world;

    void SetUp() override {
        ItemsTest::SetUp();
        // The box's frame pictures, as the sample game folder holds them.
        const std::filesystem::path from = std::filesystem::path(GAME_DATA_DIR) / "image/dovarada/items";
        const std::filesystem::path to = std::filesystem::path(gameDir.dir().path()) / "image/dovarada/items";
        std::filesystem::create_directories(to);
        std::filesystem::copy(from / "iteminfobox", to / "iteminfobox");
        plat::ForgetPathCache();
        world = std::make_unique<widget_test::WidgetWorld>(800, 600);
        InventoryWindowState = {};
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        std::memset(static_cast<void*>(ShopWindow::items), 0, sizeof ShopWindow::items);
        std::memset(static_cast<void*>(ShopWindow::shown), 0, sizeof ShopWindow::shown);
        InventoryWindow::ApplyClassTable();
        pointer.SetStep([this] { Frame(); });
    }
    void TearDown() override { world.reset(); }

    // One frame: the interface's step for the windows under test, then the hub draws.
    void Frame() {
        testing_support::InterfaceStep{"MessageBoxWindow", "ItemInfoWindow", "InventoryWindow",
                                       "ShopWindow"}();
        world->ClearScreen(BACKDROP);
        lpGameCore->Render();
    }
    // Pixels of the box's dark body within its frame as the last frame drew it over the item.
    int BoxPixels(const sITEM& item) {
        const UI::ItemInfoBox& box = *lpGameCore->GetItemInfoBox();
        const int n = static_cast<int>(box.leftRows.size());
        const int x = std::max(item.x + item.pixelWidth / 2 - 90, 0);
        int y = item.y - (n + 1) * 14;
        if (y < 0) y = 16;
        return world->Count(x, y - 10, std::max<int>(box.boxWidth, 0), 20 + n * 14, [](uint32_t rgb) {
            return (rgb & 0xFF) < 0x40 && (rgb >> 8 & 0xFF) < 0x40 && (rgb >> 16 & 0xFF) < 0x40;
        });
    }
};

TEST_F(ItemTooltipTest, TheBoxShowsWhileThePointerRestsOnAnItemAndGoesWhenItLeaves) {
    struct Case {
        const char* where;
        std::function<const sITEM&()> place;
        int32_t mode;
    } cases[] = {
        {"an item in the bag",
         []() -> const sITEM& { return Put(0, Make(AXE), BagOriginX + 44, BagOriginY); },
         ItemInfoWindow::TOOLTIP_BOTTOM},
        {"a shop's goods",
         []() -> const sITEM& {
             InventoryWindow::isOpen = 0;
             ShopWindow::isOpen = 1;
             WindowSlideOffsets[2].offset = SHOP_SLIDE_FULL; // the shop's slide, fully open
             sITEM& goods = ShopWindow::shown[0];
             goods = Make(AXE, 3000);
             goods.x = 200;
             goods.y = 180;
             return goods;
         },
         ItemInfoWindow::TOOLTIP_NORMAL},
        {"a bag item under an item on the mouse",
         []() -> const sITEM& {
             ShopWindow::isOpen = 0;
             InventoryWindow::isOpen = 1;
             HeldItem = Make(RUNE, 3100);
             return Put(1, Make(AXE, 3101), BagOriginX + 132, BagOriginY);
         },
         ItemInfoWindow::TOOLTIP_BOTTOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const sITEM& item = c.place();
        ASSERT_GT(item.pixelWidth, 0);
        pointer.MoveTo(item.x + item.pixelWidth / 2, item.y + item.pixelHeight / 2);
        EXPECT_EQ(ItemInfoWindow::tooltipMode, c.mode);
        // The first frame measures the box; the frame is drawn from the next one on.
        pointer.Step();
        ASSERT_NE(lpGameCore->GetItemInfoBox()->boxWidth, -1);
        EXPECT_GT(BoxPixels(item), 1000) << "the box is drawn over the item";

        pointer.MoveTo(700, 20);
        EXPECT_EQ(ItemInfoWindow::tooltipMode, ItemInfoWindow::TOOLTIP_HIDDEN);
        EXPECT_EQ(BoxPixels(item), 0) << "the box is gone";
    }
}

} // namespace
} // namespace items_test
