// The NPC shop's items drawn through the recording device: the grid cells under the hovered item
// with the half-transparent box over them, the red box behind an item the character cannot use,
// and every shown item's icon at its place.
#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"
#include "items_fixture.h"

#include "base/input_state.h"
#include "engine/d3d_device.h"
#include "interface/interface_states.h"
#include "items/item_icons.h"
#include "items/shop_window.h"
#include "platform/d3d9_record.h"
#include "support/temp_dir.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace items_test {
namespace {

std::string ShopIconPath(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Quad {
    int x, y, w, h;
    D3DCOLOR diffuse;
    const void* texture;
};

class ShopDrawTest : public ItemsTest {
  protected:
    testing_support::ScopedGameDir game;
    d3d9test::TestDevice device{800, 600, false};
    ScopedValue<IDirect3DDevice9*> deviceGuard{lpD3DDevice, device.dev};
    ScopedBytes<decltype(ShopWindow::shown)> shown{ShopWindow::shown};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedValue<int32_t> shopOpen{ShopWindow::isOpen, 1};
    ScopedValue<int32_t> hoverItem{ShopHoverItem, 0};
    ScopedBytes<decltype(ShopHoverRect)> hoverRect{ShopHoverRect};
    ScopedValue<int> mouseX{FrameMouseX, 0}, mouseY{FrameMouseY, 0};
    ScopedBytes<sITEM> held{HeldItem};

    void SetUp() override {
        ItemsTest::SetUp();
        ReleaseItemIcons();
        ShopWindow::ReleaseImages();
        std::memset(static_cast<void*>(WindowSlideOffsets), 0, sizeof WindowSlideOffsets);
        std::memset(ShopWindow::shown, 0, sizeof ShopWindow::shown);
        HeldItem = sITEM{};
        game.dir().write("image/dovarada/shopall/grid.bmp", image_files::SolidBmp(22, 22, 0x808080));
        ShopWindow::LoadImages();
    }
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        ShopWindow::ReleaseImages();
        ReleaseItemIcons();
    }
    // The item of the code shown at (x, y) of the shop, its icon in the game folder.
    sITEM& Show(int slot, uint32_t code, int x, int y) {
        const int row = FindItemTableIndex(code);
        const sITEM& def = ItemDefTable[row];
        game.dir().write(ShopIconPath("image/dovarada/items/" + std::string(def.imageFolder) + "/it" +
                                      def.shortCode + ".bmp"),
                         image_files::SolidBmp(def.pixelWidth, def.pixelHeight, 0x336699));
        sITEM& item = ShopWindow::shown[slot];
        item = Make(code, 300 + slot);
        item.x = x;
        item.y = y;
        return item;
    }
    std::vector<Quad> Drawn() {
        plat::D3D9SetRecording(device.dev, true);
        ShopWindow::Draw();
        std::vector<Quad> out;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            if (r.vertices.size() < 4 * sizeof(d3d9test::Vertex)) continue;
            d3d9test::Vertex v[4];
            std::memcpy(v, r.vertices.data(), sizeof v);
            out.push_back({int(v[0].x + 0.5f), int(v[0].y + 0.5f), int(v[3].x - v[0].x + 0.5f),
                           int(v[3].y - v[0].y + 0.5f), v[0].diffuse, r.texture[0]});
        }
        plat::D3D9SetRecording(device.dev, false);
        return out;
    }
    // The index of the first quad at that place and size (and texture, unless any), -1 none.
    static int Find(const std::vector<Quad>& quads, int x, int y, int w, int h, const void* texture,
                    bool anyTexture = false) {
        for (size_t i = 0; i < quads.size(); ++i) {
            const Quad& q = quads[i];
            if (q.x == x && q.y == y && q.w == w && q.h == h && (anyTexture || q.texture == texture))
                return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(ShopDrawTest, TheHoveredItemsCellsTheUnusableBoxAndEveryIconAtItsPlace) {
    WindowSlideOffsets[2].offset = SHOP_SLIDE_FULL; // the shop (window 2) slid fully in
    const int left = ShopLeft();
    const sITEM& axe = Show(0, AXE, 21, 86);       // 44 x 88, hovered
    sITEM& rune = Show(1, RUNE, 65, 86);           // 22 x 22, beyond the player's level
    const sITEM& shield = Show(2, SHIELD, 87, 86); // 44 x 66
    rune.info.reqLevel = 200;
    FrameMouseX = left + axe.x + 10;
    FrameMouseY = axe.y + 10;
    ShopWindow::Main();
    ASSERT_EQ(ShopHoverItem, 1);
    ASSERT_EQ(rune.info.cannotUse, 1);
    const std::vector<Quad> quads = Drawn();

    // The grid cells under the hovered item, 22 x 22 each, all of one picture.
    const int firstCell = Find(quads, left + axe.x, axe.y, 22, 22, nullptr, true);
    ASSERT_GE(firstCell, 0);
    const void* grid = quads[firstCell].texture;
    ASSERT_NE(grid, nullptr);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_GE(Find(quads, left + axe.x + 22 * c, axe.y + 22 * r, 22, 22, grid), 0)
                << "cell " << c << ", " << r;
    EXPECT_EQ(Find(quads, left + rune.x, rune.y, 22, 22, grid), -1) << "no cells under an item not hovered";

    // The half-transparent box over the hovered cells, drawn after them.
    const int over = Find(quads, left + axe.x, axe.y, 44, 88, nullptr);
    ASSERT_GE(over, 0);
    EXPECT_EQ(quads[over].diffuse >> 24, 128u);
    EXPECT_GT(over, firstCell);

    // The red box behind the unusable rune only.
    const int red = Find(quads, left + rune.x, rune.y, 22, 22, nullptr);
    ASSERT_GE(red, 0);
    EXPECT_EQ(quads[red].diffuse, 0x80FF0000u);
    EXPECT_EQ(Find(quads, left + shield.x, shield.y, 44, 66, nullptr), -1) << "a usable item has none";

    // Every icon at its place, the rune's over its red box.
    for (const sITEM* item : {&axe, static_cast<const sITEM*>(&rune), &shield}) {
        SCOPED_TRACE(item->info.code);
        IDirect3DTexture9* icon = LoadItemIcon(FindItemTableIndex(item->info.code));
        ASSERT_NE(icon, nullptr);
        EXPECT_GE(Find(quads, left + item->x, item->y, item->pixelWidth, item->pixelHeight, icon), 0);
    }
    EXPECT_GT(Find(quads, left + rune.x, rune.y, 22, 22, LoadItemIcon(FindItemTableIndex(RUNE))), red);
}

} // namespace
} // namespace items_test
