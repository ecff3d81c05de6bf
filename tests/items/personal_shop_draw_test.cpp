// What the personal shop windows write and draw: the own shop's totals, the typed title broken
// into lines, the title box's OK and Cancel with their hover, and the item picked for registering
// at the mouse.
#include "../platform/d3d9_fixture.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "interface/message_box.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"
#include "items/shop_window.h"
#include "support/guards.h"
#include "support/personal_shop_guard.h"
#include "support/recording_font.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Checks the personal shop windows by what they write and what they draw. The first fixture puts a
// recording font in place of the normal one and reads back the rows that PersonalShopDrawText
// writes. The second runs PersonalShopDraw on a test device and turns the recorded draws into
// rectangles, which are compared by place, colour and texture. PersonalShopMain works out the
// hover state from the frame's mouse position, so it must run before the draw that is to show it.
class PersonalShopDrawTest : public ::testing::Test {
  protected:
    testing_support::PersonalShopGuard shops;
    testing_support::TextRecordingFont font;
    ScopedValue<ID3DXFont*> normal{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    smUNITINFO info{};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo, &info};

    // Gives the texts in the order they were written, which the title test relies on to tell the
    // caption from the lines under it.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const testing_support::TextRecordingFont::Row& r : font.rows)
            out.push_back(r.text);
        return out;
    }
};

TEST_F(PersonalShopDrawTest, TheOwnShopShowsItsTotalAndTheRemainingCap) {
    // Level 10 goes with the cap of 200,000 used below. The remaining amount is that cap less the
    // money carried and less the shop's total, 200,000 - 150,000 - 60,000 = -10,000, and it is
    // shown as a negative number rather than held at 0.
    info.level = 10;
    info.money = 150000;
    PersonalShopWindow::isOpen = 1;
    WindowSlideOffsets[8].offset = 384;
    sITEM& potions = PersonalShopWindow::items[0];
    potions.inUse = 1;
    potions.info.code = 0x04020100;
    potions.info.count = 3;
    potions.info.reserved204 = 20000; // per potion
    PersonalShopDrawText();
    const std::vector<std::string> texts = Texts();
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("60,000")) << "three potions at 20,000";
    EXPECT_TRUE(has("-10,000")) << "200,000 less 150,000 less 60,000";
    EXPECT_TRUE(has("3")) << "the potion count";
}

TEST_F(PersonalShopDrawTest, TheTitleBreaksPastTwentyBytesWithoutCuttingACharacter) {
    PersonalShopTitleBoxOpen = 1;
    struct Case {
        // A line is ended after the character that takes it past 20 bytes, so plain letters give
        // 21. With 19 letters followed by a 3-byte character the line has 22 bytes. A space right
        // at the break is dropped and does not start the next line.
        const char* title;
        std::vector<std::string> lines;
    } cases[] = {
        {"Short", {"Short"}},
        {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqrstu", "vwxyz"}},
        {"abcdefghijklmnopqrstu vwx", {"abcdefghijklmnopqrstu", "vwx"}},
        // The character that passes 20 bytes stays whole on its line.
        {"abcdefghijklmnopqrs\xe1\xbb\x91xyz", {"abcdefghijklmnopqrs\xe1\xbb\x91", "xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The font keeps adding rows, so those of the previous title are dropped before the next
        // is written.
        font.rows.clear();
        std::snprintf(PersonalShopTitle, sizeof PersonalShopTitle, "%s", c.title);
        PersonalShopDrawText();
        std::vector<std::string> texts = Texts();
        ASSERT_GE(texts.size(), 1u);
        // The literal is split before "a ha" because a hex escape takes in every hex digit that
        // follows: joined, \x89 and the letter a would be read as one number.
        EXPECT_EQ(texts[0], "Th\xC3\xB4ng tin v\xC3\xAA\xCC\x80 c\xC6\xB0\xCC\x89"
                            "a ha\xCC\x80ng")
            << "as written";
        EXPECT_EQ(font.rows[0].x, 360);
        EXPECT_EQ(font.rows[0].y, 190);
        texts.erase(texts.begin()); // the caption
        EXPECT_EQ(texts, c.lines);
        // The lines stand under the caption, 20 pixels apart.
        for (size_t i = 1; i < font.rows.size(); ++i) {
            EXPECT_EQ(font.rows[i].x, 332);
            EXPECT_EQ(font.rows[i].y, 230 + 20 * static_cast<int>(i - 1));
        }
    }
}

// The windows drawn through the recording device.
class PersonalShopPictureTest : public ::testing::Test {
  protected:
    testing_support::PersonalShopGuard shops;
    // Members are built in this order and destroyed in reverse. The device must come before the
    // guard that installs it, so that the global pointer is put back before the device goes away;
    // the image set and its two guards below follow the same rule.
    d3d9test::TestDevice device{800, 600, false};
    ScopedValue<IDirect3DDevice9*> deviceGuard{lpD3DDevice, device.dev};
    ScopedValue<int> width{WinSizeX, 800};
    ScopedValue<int> height{WinSizeY, 600};
    ScopedValue<int32_t> offsetFlags{DrawOffsetFlags, 0};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedBytes<decltype(MessageBoxTextures)> boxTextures{MessageBoxTextures};
    ScopedValue<int> mouseX{MousePosX, 0};
    ScopedValue<int> mouseY{MousePosY, 0};
    ScopedValue<int> frameMouseX{FrameMouseX, 0};
    ScopedValue<int> frameMouseY{FrameMouseY, 0};
    ScopedValue<HWND> chatEdit{ChatEdit, nullptr};
    ScopedBytes<sITEM> held{HeldItem};
    std::unique_ptr<smMTRL_SET> images = std::make_unique<smMTRL_SET>(64);
    ScopedValue<smMTRL_SET*> imageSet{ImageMaterials, images.get()};
    ScopedValue<smMTRL*> imageArray{ImageMaterialArray, images->materials};
    // Owns the textures made by Picture. TearDown releases them, which is before the device member
    // is destroyed.
    std::vector<IDirect3DTexture9*> made;

    struct Quad {
        float left, top, right, bottom;
        D3DCOLOR diffuse;
        const void* texture;
    };

    void SetUp() override {
        // With no textures loaded, a message box picture that turns up in the records can only be
        // one the test put there itself.
        std::memset(static_cast<void*>(MessageBoxTextures), 0, sizeof MessageBoxTextures);
        std::memset(static_cast<void*>(WindowSlideOffsets), 0, sizeof WindowSlideOffsets);
        HeldItem = sITEM{};
        // The own window is open but slid out: only what stands outside it is drawn.
        PersonalShopWindow::isOpen = 1;
    }
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        for (IDirect3DTexture9* t : made)
            t->Release();
    }
    IDirect3DTexture9* Picture(int w, int h) {
        made.push_back(device.Texture(w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), 0xFFFFFFFF)));
        return made.back();
    }
    // Draws the shop windows once and returns the rectangles in drawing order, so a later index
    // lies on top. Recording is on just for this call.
    std::vector<Quad> Drawn() {
        plat::D3D9SetRecording(device.dev, true);
        PersonalShopDraw();
        std::vector<Quad> quads;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            // Draws with fewer than four vertices cannot be a rectangle and are passed over;
            // copying them would read past their data.
            if (r.vertices.size() < 4 * sizeof(d3d9test::Vertex)) continue;
            d3d9test::Vertex v[4];
            std::memcpy(v, r.vertices.data(), sizeof v);
            // The first and fourth vertices are taken as opposite corners, top left and bottom
            // right. The colour is that of the first vertex alone, and the texture is the one on
            // stage 0.
            quads.push_back({v[0].x, v[0].y, v[3].x, v[3].y, v[0].diffuse, r.texture[0]});
        }
        plat::D3D9SetRecording(device.dev, false);
        return quads;
    }
    // Counts the rectangles that match in place, within one pixel on each side, and in texture. A
    // count is used so that a picture drawn twice is noticed as well.
    static int Count(const std::vector<Quad>& quads, float left, float top, float right, float bottom,
                     const void* texture) {
        int n = 0;
        for (const Quad& q : quads)
            if (std::fabs(q.left - left) <= 1 && std::fabs(q.top - top) <= 1 &&
                std::fabs(q.right - right) <= 1 && std::fabs(q.bottom - bottom) <= 1 && q.texture == texture)
                ++n;
        return n;
    }
};

TEST_F(PersonalShopPictureTest, TheTitleBoxDrawsOkAndCancelLitWhileHovered) {
    // The four pictures have the same size and colour, so a drawn one is recognised by its texture
    // pointer alone.
    IDirect3DTexture9* ok = MessageBoxTextures[MB_TEX_OK] = Picture(32, 16);
    IDirect3DTexture9* okLit = MessageBoxTextures[MB_TEX_OK_HI] = Picture(32, 16);
    IDirect3DTexture9* cancel = MessageBoxTextures[MB_TEX_CANCEL] = Picture(32, 16);
    IDirect3DTexture9* cancelLit = MessageBoxTextures[MB_TEX_CANCEL_HI] = Picture(32, 16);
    struct Case {
        const char* what;
        // OK covers x 335 to 367 and y 327 to 343. The left edge itself is outside, so 335 does
        // not hover, and y 343 is already under the button.
        int mouseX, mouseY;
        int okHover, cancelHover;
    } cases[] = {
        {"nothing hovered", 200, 200, 0, 0},   {"on OK", 350, 335, 1, 0},
        {"on Cancel", 430, 335, 0, 1},         {"on OK's open edge", 335, 335, 0, 0},
        {"under the buttons", 350, 343, 0, 0},
    };
    PersonalShopTitleBoxOpen = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameMouseX = c.mouseX;
        FrameMouseY = c.mouseY;
        PersonalShopMain();
        EXPECT_EQ(PersonalShopTitleOkHover, c.okHover);
        EXPECT_EQ(PersonalShopTitleCancelHover, c.cancelHover);
        const std::vector<Quad> quads = Drawn();
        // The plain button is drawn in every case. Hovering adds the lit picture over it at the
        // same place and does not replace it.
        EXPECT_EQ(Count(quads, 335, 327, 367, 343, ok), 1);
        EXPECT_EQ(Count(quads, 415, 327, 447, 343, cancel), 1);
        EXPECT_EQ(Count(quads, 335, 327, 367, 343, okLit), c.okHover);
        EXPECT_EQ(Count(quads, 415, 327, 447, 343, cancelLit), c.cancelHover);
    }
    PersonalShopTitleBoxOpen = 0;
    PersonalShopMain();
    EXPECT_EQ(PersonalShopTitleOkHover, 0) << "no box, no hover";
    const std::vector<Quad> quads = Drawn();
    EXPECT_EQ(Count(quads, 335, 327, 367, 343, ok), 0) << "no box, no buttons";
}

TEST_F(PersonalShopPictureTest, ThePickedItemStaysAtTheMouseOverItsDarkBox) {
    sITEM& picked = ShopRegisterItem.item;
    picked.inUse = 1;
    picked.info.code = 0x01010100;
    picked.pixelWidth = 22;
    picked.pixelHeight = 44;
    // These coordinates are far from the mouse on purpose: if the drawing used the item's own
    // place, the box would not be found where it is expected.
    picked.x = 500; // where it was carried
    picked.y = 400;
    MousePosX = 200;
    MousePosY = 150;
    // The item is shown at the mouse whether the button is still held or not; what ends it is
    // inUse going to 0.
    for (int picking : {1, 0}) {
        SCOPED_TRACE(picking ? "while the button is down" : "after the button is let go");
        ShopRegisterItem.picking = picking;
        int boxes = 0;
        for (const Quad& q : Drawn())
            if (!q.texture && q.diffuse == 0x7D000080) {
                ++boxes;
                // The box is centred on the mouse: half of 22 x 44 off (200, 150) gives the corner
                // (189, 128), and the full size added to that gives (211, 172).
                EXPECT_NEAR(q.left, 189, 1);
                EXPECT_NEAR(q.top, 128, 1);
                EXPECT_NEAR(q.right, 211, 1);
                EXPECT_NEAR(q.bottom, 172, 1);
            }
        EXPECT_EQ(boxes, 1);
    }
    picked.inUse = 0;
    for (const Quad& q : Drawn())
        EXPECT_NE(q.diffuse, 0x7D000080u) << "nothing picked, no box";
}

// The force-orb glow of the bag, read from the sample folder and let go after the test so no other
// device sees these frames.
class OrbGlowFrames {
  public:
    // Releasing first drops frames an earlier test may have loaded on its own device. The second
    // release runs when the test body ends, while the fixture's device still exists.
    OrbGlowFrames() { ReleaseInventoryImages(); }
    ~OrbGlowFrames() { ReleaseInventoryImages(); }
    OrbGlowFrames(const OrbGlowFrames&) = delete;
    OrbGlowFrames& operator=(const OrbGlowFrames&) = delete;
};

TEST_F(PersonalShopPictureTest, ForceOrbsSparkleInBothWindowsOtherItemsDoNot) {
    // The pictures are found by paths relative to the data folder, so the current folder must be
    // changed before the first draw.
    testing_support::ScopedCurrentDir dataDir{GAME_DATA_DIR};
    ASSERT_TRUE(dataDir.entered());
    OrbGlowFrames glow;
    ScopedValue<int32_t> viewOpen{PersonalShopViewWindow::isOpen, 1};
    WindowSlideOffsets[8].offset = 384;       // the own window at 0
    WindowSlideOffsets[9].offset = 384 + 100; // the viewed one 100 to the right
    auto place = [](sITEM& item, uint32_t code, int x, int y) {
        item.inUse = 1;
        item.info.code = code;
        item.x = x;
        item.y = y;
        item.pixelWidth = item.pixelHeight = 22;
    };
    // Item places are relative to their window. In the own window at 0 the orb appears at 43, but
    // in the viewed window the orb at 21 appears at 121.
    place(PersonalShopWindow::items[0], FAMILY_FORCE_ORB | 0x0100, 43, 108);
    place(PersonalShopWindow::items[1], 0x01010100, 65, 108);
    place(PersonalShopViewWindow::items[0], FAMILY_FORCE_ORB | 0x0200, 21, 86);
    place(PersonalShopViewWindow::items[1], 0x04020100, 87, 86);
    const std::vector<Quad> quads = Drawn();
    // The glow is a textured 32 x 32 square around a 22 x 22 item, which makes it stand out 5
    // pixels on each side: 5 + 22 + 5 = 32.
    auto glowAt = [&](float x, float y) {
        int n = 0;
        for (const Quad& q : quads)
            if (q.texture && std::fabs(q.left - (x - 5)) <= 1 && std::fabs(q.top - (y - 5)) <= 1 &&
                std::fabs(q.right - q.left - 32) <= 1 && std::fabs(q.bottom - q.top - 32) <= 1)
                ++n;
        return n;
    };
    EXPECT_EQ(glowAt(43, 108), 1) << "the own shop's orb";
    EXPECT_EQ(glowAt(100 + 21, 86), 1) << "the viewed shop's orb, at its window's place";
    EXPECT_EQ(glowAt(65, 108), 0) << "a weapon does not sparkle";
    EXPECT_EQ(glowAt(100 + 87, 86), 0) << "nor does a potion";
}

// The own shop's pictures, read from the sample folder and let go after the test.
class OwnShopPictures {
  public:
    OwnShopPictures() { PersonalShopReleaseImages(); }
    ~OwnShopPictures() { PersonalShopReleaseImages(); }
    OwnShopPictures(const OwnShopPictures&) = delete;
    OwnShopPictures& operator=(const OwnShopPictures&) = delete;
};

// A hovered button's explanation (72 x 22) stands next to its button, drawn after the panel's
// pictures, and clear of the price and money boxes (y 168 to 222), whose figures the text pass
// writes later: over a box they ran through its words.
TEST_F(PersonalShopPictureTest, AHoveredButtonsExplanationStandsBesideItClearOfTheTextBoxes) {
    testing_support::ScopedCurrentDir dataDir{GAME_DATA_DIR};
    ASSERT_TRUE(dataDir.entered());
    OwnShopPictures pictures;
    WindowSlideOffsets[8].offset = 384;
    constexpr float BOXES_TOP = 168, BOXES_BOTTOM = 222;
    for (int button : {1, 2, 3}) { // stop, start and the help button
        SCOPED_TRACE(button);
        // Hover numbers start at 1, with 0 for none, while the rectangles are indexed from 0.
        const sSHOP_RECT& r = ShopButtonRects[button - 1];
        FrameMouseX = (r.x1 + r.x2) / 2;
        FrameMouseY = (r.y1 + r.y2) / 2;
        PersonalShopMain();
        ASSERT_EQ(PersonalShopHoverButton, button);
        const std::vector<Quad> quads = Drawn();
        // Both hold positions in the drawing order, -1 until found. Comparing them later tells
        // which picture lies on top.
        int money = -1, explanation = -1;
        for (int i = 0; i < static_cast<int>(quads.size()); ++i) {
            const Quad& q = quads[static_cast<size_t>(i)];
            if (!q.texture) continue;
            if (std::fabs(q.left - 231) <= 1 && std::fabs(q.top - 198) <= 1) money = i;
            // Despite its name this accepts a picture above the button: its lower edge may lie up
            // to 8 pixels over the button's top or overlap it by 1. The next line allows the same
            // distances below the button.
            const bool beside = q.bottom <= r.y1 + 1 && q.bottom >= r.y1 - 8;
            const bool under = q.top >= r.y2 - 1 && q.top <= r.y2 + 8;
            if (std::fabs(q.left - r.x1) <= 1 && std::fabs(q.right - q.left - 72) <= 1 &&
                std::fabs(q.bottom - q.top - 22) <= 1 && (beside || under))
                explanation = i;
        }
        ASSERT_GE(money, 0);
        ASSERT_GE(explanation, 0) << "an explanation next to the button";
        EXPECT_GT(explanation, money) << "drawn after the panel's pictures";
        const Quad& e = quads[static_cast<size_t>(explanation)];
        // The explanation must lie wholly above y 168 or wholly below 222. The text is written
        // after the pictures, so being drawn last among those would not keep the figures off it.
        EXPECT_TRUE(e.bottom <= BOXES_TOP || e.top >= BOXES_BOTTOM)
            << "over the text boxes, from y " << e.top << " to " << e.bottom;
    }
}

// "indishop_exp" stands on the own window as a button of its own, pressed while hovered.
TEST_F(PersonalShopPictureTest, TheHelpButtonIsShownAndPressedWhileHovered) {
    testing_support::ScopedCurrentDir dataDir{GAME_DATA_DIR};
    ASSERT_TRUE(dataDir.entered());
    OwnShopPictures pictures;
    WindowSlideOffsets[8].offset = 384;
    const sSHOP_RECT& r = ShopButtonRects[2];
    // Returns the texture of the last picture that fills the button's rectangle, which is the one
    // left visible on top, or null if none does.
    auto buttonTexture = [&](int mouseX, int mouseY) -> const void* {
        FrameMouseX = mouseX;
        FrameMouseY = mouseY;
        PersonalShopMain();
        const void* texture = nullptr;
        for (const Quad& q : Drawn())
            if (q.texture && std::fabs(q.left - r.x1) <= 1 && std::fabs(q.top - r.y1) <= 1 &&
                std::fabs(q.right - r.x2) <= 1 && std::fabs(q.bottom - r.y2) <= 1)
                texture = q.texture;
        return texture;
    };
    // The point (10, 500) is away from the buttons, as the hover number 0 confirms, and so gives
    // the unpressed picture to compare with.
    const void* plain = buttonTexture(10, 500);
    EXPECT_EQ(PersonalShopHoverButton, 0);
    const void* pressed = buttonTexture((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    EXPECT_EQ(PersonalShopHoverButton, 3);
    EXPECT_NE(plain, nullptr);
    EXPECT_NE(pressed, nullptr);
    // Two non-null textures are not enough: they must differ, or the button would look the same
    // when hovered.
    EXPECT_NE(plain, pressed);
}

} // namespace
