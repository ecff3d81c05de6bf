// The warehouse window drawn through the recording device: each stored item shows the icon of
// the row its looks come from, a wrapped puzzle piece the pouch's. And the family's members drawn
// into the back buffer where their own slide put them: the warehouse's panel and each processing
// window's background on the screen once slid in, with the trade's slide at rest.
#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"
#include "items_fixture.h"

#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "interface/interface_states.h"
#include "items/item_icons.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "items/trade_family.h"
#include "platform/d3d9_record.h"
#include "win32_file.h"
#include "support/process_windows_guard.h"
#include "support/temp_dir.h"
#include "support/warehouse_guard.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace items_test {
namespace {

constexpr uint32_t PUZZLE_FAMILY = 0x08060000, MOSAIC_FAMILY = 0x08070000;

// The first and the second row of a family.
int RowOfFamily(uint32_t family, int nth) {
    for (int row = 0; row < ITEM_DEF_COUNT; ++row)
        if (ItemDefTable[row].itemCode && (ItemDefTable[row].itemCode & 0xFFFF0000u) == family && nth-- == 0)
            return row;
    return -1;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The icons are read from a game folder of the test's own and let go before and after it, so that
// no other test meets this device's textures.
class StoredIcons {
  public:
    StoredIcons() { ReleaseItemIcons(); }
    ~StoredIcons() { ReleaseItemIcons(); }
    StoredIcons(const StoredIcons&) = delete;
    StoredIcons& operator=(const StoredIcons&) = delete;
};

class WarehouseDrawTest : public ItemsTest {
  protected:
    testing_support::WarehouseGuard warehouse;
    testing_support::ScopedBytes<sTRADE_FAMILY_STATE> family{TradeFamily};
    testing_support::ScopedGameDir game;
    d3d9test::TestDevice device{800, 600, false};
    ScopedValue<IDirect3DDevice9*> deviceGuard{lpD3DDevice, device.dev};
    StoredIcons icons;

    void SetUp() override {
        ItemsTest::SetUp();
        TradeFamily = {};
        WarehouseWindow::isOpen = 1;
        WarehouseWindow::page = 0;
    }
    // Writes the icon of a row into the game folder.
    void WriteIcon(int row) {
        const sITEM& def = ItemDefTable[row];
        game.dir().write(
            Lower("image/dovarada/items/" + std::string(def.imageFolder) + "/it" + def.shortCode + ".bmp"),
            image_files::SolidBmp(22, 22, 0x336699));
    }
    // The textures of the icons the window draws.
    std::vector<const void*> DrawnTextures() {
        plat::D3D9SetRecording(device.dev, true);
        WarehouseWindow::Draw();
        std::vector<const void*> out;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev))
            if (r.texture[0]) out.push_back(r.texture[0]);
        plat::D3D9SetRecording(device.dev, false);
        return out;
    }
};

TEST_F(WarehouseDrawTest, AWrappedPuzzlePieceShowsThePouchsIcon) {
    const int pouch = RowOfFamily(PUZZLE_FAMILY, 0), piece = RowOfFamily(PUZZLE_FAMILY, 1),
              mosaic = RowOfFamily(MOSAIC_FAMILY, 0);
    ASSERT_GE(pouch, 0);
    ASSERT_GE(piece, 0);
    ASSERT_GE(mosaic, 0);
    for (int row : {pouch, piece, mosaic})
        WriteIcon(row);
    const struct {
        const char* what;
        int row, count;
        int shown; // the row whose icon is drawn
    } cases[] = {
        {"a wrapped piece", piece, 1, pouch},
        {"a revealed piece", piece, 2, piece},
        {"a wrapped mosaic piece", mosaic, 0, pouch},
        {"a revealed mosaic piece", mosaic, 2, mosaic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sITEM& stored = WarehouseWindow::items[0][0];
        stored = ItemDefTable[c.row];
        stored.info.code = stored.itemCode;
        stored.inUse = 1;
        stored.info.count = c.count;
        stored.x = 21;
        stored.y = 200;
        WarehouseWindow::LoadIcons();
        EXPECT_EQ(stored.pixelWidth, ItemDefTable[c.shown].pixelWidth);
        IDirect3DTexture9* expected = LoadItemIcon(c.shown);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(DrawnTextures(), std::vector<const void*>{expected});
    }
}

// The held item's place is lit in the colour of what a click would do there, and the item a swap
// would take is lit as well.
TEST_F(WarehouseDrawTest, TheHeldItemsPlaceIsLitByWhatAClickWouldDo) {
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    for (sWINDOW_SLIDE& slide : WindowSlideOffsets)
        slide = {};
    WindowSlideOffsets[5] = {&WarehouseWindow::isOpen, 384, 1};
    ASSERT_EQ(TradeWindowLeft(), 0);
    const int top = TRADE_FAMILY_Y0 + 136;
    sITEM& stored = WarehouseWindow::items[0][0] = Make(AXE, 1);
    stored.x = 65;
    stored.y = top;
    constexpr D3DCOLOR PLACE = 0x8000C000, SWAP = 0x800080FF, REFUSED = 0x80FF0000;
    struct Box {
        D3DCOLOR colour;
        int x, y, w, h;
        bool operator==(const Box&) const = default;
    };
    const struct {
        const char* what;
        uint32_t code;
        int x;
        int state;
        std::vector<Box> boxes;
    } cases[] = {
        {"a free cell", RUNE, 21, CURSOR_PLACE, {{PLACE, 21, top, 22, 22}}},
        {"over the stored axe", RUNE, 65, CURSOR_SWAP, {{SWAP, 65, top, 22, 22}, {SWAP, 65, top, 44, 88}}},
        {"what the warehouse never takes", 0x07013200, 21, CURSOR_REFUSED, {{REFUSED, 21, top, 22, 22}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldItem = Make(RUNE, 2);
        HeldItem.info.code = c.code;
        HeldItem.x = c.x;
        HeldItem.y = top;
        WarehouseWindow::Main();
        ASSERT_EQ(TradeFamily.cursorState, c.state);
        plat::D3D9SetRecording(device.dev, true);
        WarehouseWindow::Draw();
        std::vector<Box> boxes;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            if (r.texture[0] || r.vertices.size() < 4 * sizeof(D2D_VERTEX)) continue;
            D2D_VERTEX v[4];
            std::memcpy(v, r.vertices.data(), sizeof v);
            boxes.push_back({v[0].diffuse, static_cast<int>(v[0].x), static_cast<int>(v[0].y),
                             static_cast<int>(v[3].x - v[0].x), static_cast<int>(v[3].y - v[0].y)});
        }
        plat::D3D9SetRecording(device.dev, false);
        EXPECT_EQ(boxes, c.boxes);
    }
    HeldItem = {};
}

// The pictures the shop and the trade window load, let go before and after: they are this test's
// device's.
class FamilyPictures {
  public:
    FamilyPictures() { Release(); }
    ~FamilyPictures() { Release(); }
    FamilyPictures(const FamilyPictures&) = delete;
    FamilyPictures& operator=(const FamilyPictures&) = delete;

  private:
    static void Release() {
        ShopWindow::ReleaseImages();
        TradeWindow::ReleaseImages();
    }
};

TEST_F(WarehouseDrawTest, EachMemberOfTheFamilyIsDrawnWhereItsOwnSlidePutIt) {
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    testing_support::ProcessWindowsGuard processWindows;
    // Each member's panel a colour of its own, as the game folder holds it.
    const struct {
        const char* what;
        int32_t* open;
        int slide;
        const char* picture;
        int width, height, top;
        uint32_t colour;
    } cases[] = {
        {"the warehouse", &WarehouseWindow::isOpen, 5, "image/dovarada/shopall/warehouse.bmp", 344, 264, 40,
         0x3366CC},
        {"the craft window", &CraftWindow::isOpen, 6, "image/dovarada/shopall/craft/craftmain.bmp", 344, 280,
         70, 0x33CC66},
        {"the aging window", &AgingWindow::isOpen, 7, "image/dovarada/shopall/aging/agingmain.bmp", 344, 280,
         70, 0xCC6633},
        {"the smelting window", &SmeltingWindow::isOpen, 10, "image/dovarada/shopall/smelting/smeltmain.bmp",
         344, 280, 70, 0x6633CC},
        {"the manufacture window", &ManufactureWindow::isOpen, 11,
         "image/dovarada/shopall/manufacture/manumain.bmp", 344, 280, 70, 0xCC3366},
        {"the item reset window", &ItemResetWindow::isOpen, 12,
         "image/dovarada/shopall/itemreset/resetmain.bmp", 344, 280, 70, 0x66CC33},
    };
    for (const auto& c : cases)
        game.dir().write(c.picture, image_files::SolidBmp(c.width, c.height, c.colour));
    plat::ForgetPathCache();
    FamilyPictures pictures;
    ShopWindow::LoadImages();
    TradeWindow::LoadImages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WarehouseWindow::isOpen = 0;
        for (const auto& other : cases)
            *other.open = 0;
        for (sWINDOW_SLIDE& slide : WindowSlideOffsets)
            slide.offset = slide.started = 0;
        *c.open = 1;
        WindowSlideOffsets[c.slide] = {c.open, 384, 1};
        device.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        TradeWindow::Draw();
        int w = 0, h = 0, pitch = 0;
        const uint32_t* bits = plat::D3D9BackBuffer(device.dev, &w, &h, &pitch);
        ASSERT_NE(bits, nullptr);
        auto at = [&](int x, int y) { return bits[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF; };
        EXPECT_EQ(TradeWindowLeft(), 0);
        EXPECT_EQ(at(4, c.top + 4), c.colour) << "its panel's top left is not on the screen";
        EXPECT_EQ(at(c.width - 4, c.top + c.height - 4), c.colour) << "its panel's bottom right";
        EXPECT_NE(at(c.width + 4, c.top + 4), c.colour) << "drawn wider than its panel";
    }
}

} // namespace
} // namespace items_test
