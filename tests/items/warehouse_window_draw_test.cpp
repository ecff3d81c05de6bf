// The warehouse window drawn through the recording device: each stored item shows the icon of
// the row its looks come from, a wrapped puzzle piece the pouch's.
#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"
#include "items_fixture.h"

#include "engine/d3d_device.h"
#include "items/item_icons.h"
#include "items/trade_family.h"
#include "support/temp_dir.h"
#include "support/warehouse_guard.h"

#include <cctype>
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

} // namespace
} // namespace items_test
