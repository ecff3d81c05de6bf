// The inventory window drawn into the back buffer through the recording device: the puzzle board
// under a carried piece, the laid puzzle's glow, the mark over a clan scroll that carries a
// destination; and the ring that sparkles over a place of the window as it grows and fades.
// A particle keeps the colour it was given, faded out or not, and the particle pass draws only the
// records in use.
#include "../platform/d3d9_fixture.h"
#include "items_fixture.h"
#include "support/crafting_guard.h"

#include "base/process_globals.h"
#include "effects/master/crafting_effects.h"
#include "effects/master/effect_master.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "interface/interface_states.h"
#include "items/inventory_window.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace items_test {
namespace {

using d3d9test::Vertex;

// One drawn rectangle, read from the first and fourth vertices of a record as its opposite
// corners. As a wanted value, a diffuse of 0 means that the colour does not matter; textured
// separates an icon from a plain coloured box on the same place.
struct Quad {
    float left, top, right, bottom;
    D3DCOLOR diffuse;
    bool textured;
};

// Lets the real drawing code run against a recording device and compares the rectangles it
// produced. The globals that drawing reads are pinned to an 800 x 600 screen, with the bag's
// corner at (23, 436) and the window fully open, so expected positions can be written as plain
// numbers.
class WindowDrawTest : public ItemsTest {
  protected:
    // Members are built in this order and destroyed in reverse. The device therefore exists before
    // the guard that publishes its pointer, and outlives it; the image set stands before its two
    // guards for the same reason.
    d3d9test::TestDevice device{800, 600, false};
    ScopedValue<IDirect3DDevice9*> deviceGuard{lpD3DDevice, device.dev};
    ScopedValue<int> width{WinSizeX, 800};
    ScopedValue<int> height{WinSizeY, 600};
    ScopedValue<int32_t> offsetFlags{DrawOffsetFlags, 0};
    ScopedBytes<sINVENTORY_WINDOW_STATE> window{InventoryWindowState};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedValue<int32_t> puzzle{PuzzleComplete, 0};
    ScopedValue<int32_t> bagX{BagOriginX, 23};
    ScopedValue<int32_t> bagY{BagOriginY, 436};
    testing_support::ScopedCurrentDir dataDir{GAME_DATA_DIR};
    // A fresh image-material set for the icons registered on demand; its first entry stands for
    // the images the game registers before any icon, so no icon gets index 0.
    std::unique_ptr<smMTRL_SET> images = std::make_unique<smMTRL_SET>(64);
    ScopedValue<smMTRL_SET*> imageSet{ImageMaterials, images.get()};
    ScopedValue<smMTRL*> imageArray{ImageMaterialArray, images->materials};

    // Icons left from an earlier set are released before anything is registered in the new one.
    // The reserved image has to be registered before the window's images and icons, because an
    // item's image value of 0 means that it has no icon.
    void SetUp() override {
        ItemsTest::SetUp();
        ReleaseInventoryIcons();
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 1);
        InventoryWindowState = {};
        WindowSlideOffsets[1].offset = 256;
        InventoryWindow::isOpen = 1;
        LoadInventoryImages();
    }
    // This runs before the member guards restore the globals, so the images are released while
    // ImageMaterials still points to this test's set and the device is still alive. Releasing them
    // later would go through the restored pointers.
    void TearDown() override {
        plat::D3D9SetRecording(device.dev, false);
        ReleaseInventoryImages();
        // The rows' icons and the memo of missing pictures belong to this set: none outlives it.
        ReleaseInventoryIcons();
        ItemsTest::TearDown();
    }
    // Draws the window once and returns its rectangles in drawing order, so that a higher index
    // means drawn later and on top. Records too short for four vertices are left out.
    std::vector<Quad> Drawn() {
        plat::D3D9SetRecording(device.dev, true);
        InventoryWindow::Draw();
        std::vector<Quad> quads;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            if (r.vertices.size() < 4 * sizeof(Vertex)) continue;
            Vertex v[4];
            // The record keeps raw bytes, so the vertices are copied out instead of read through a
            // cast pointer. Vertices beyond the fourth are ignored.
            std::memcpy(v, r.vertices.data(), sizeof v);
            quads.push_back({v[0].x, v[0].y, v[3].x, v[3].y, v[0].diffuse, r.texture[0] != nullptr});
        }
        plat::D3D9SetRecording(device.dev, false);
        return quads;
    }
    // Counts exact matches, so a test can demand that something is drawn once or not at all.
    // Comparing floats for equality works because the coordinates are whole numbers.
    static int Count(const std::vector<Quad>& quads, const Quad& want) {
        int n = 0;
        for (const Quad& q : quads)
            if (q.left == want.left && q.top == want.top && q.right == want.right &&
                q.bottom == want.bottom && q.textured == want.textured &&
                (want.diffuse == 0 || q.diffuse == want.diffuse))
                ++n;
        return n;
    }
};

constexpr float BOARD_LEFT = 23 + 176, BOARD_TOP = 436;

// The panel, the covers of the worn positions, the belt's back, the red box behind an unusable
// item and the blue one under an item offered in the own shop, then the icons over them: all at
// their layout place moved by the slide, the belt excepted.
TEST_F(WindowDrawTest, ThePanelCoversBeltBoxesAndIconsFollowTheSlide) {
    ScopedBytes<decltype(PersonalShopWindow::prices)> offered{PersonalShopWindow::prices};
    const sITEM& axe = Put(0, Make(AXE, 1), 585, 445, 1); // 44 x 88 in the right hand
    sITEM& ring = Put(1, Make(RING, 2), 45, 436);         // 22 x 22 in the bag
    ring.info.cannotUse = 1;
    const sITEM& offeredRing = Put(2, Make(RING, 3), 67, 436); // offered in the shop
    // Prices go by slot number, so entry 2 marks the ring in page1[2] as offered.
    PersonalShopWindow::prices[2] = 500;
    const sITEM& potion = Put(3, Potion(LIFE_POTION, 4), 505, 567, 11);
    struct Case {
        int slide;
    } cases[] = {{256}, {128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slide);
        WindowSlideOffsets[1].offset = c.slide;
        // An offset of 256 is the fully open window. At 128 everything that slides lies 128 pixels
        // lower: the panel's top moves from 400 to 528.
        const float dy = static_cast<float>(256 - c.slide);
        const std::vector<Quad> quads = Drawn();
        // Gives the index of the first match, or -1. Comparing two indices tells which was drawn
        // first, which a count could not.
        auto at = [&](const Quad& want) {
            for (size_t i = 0; i < quads.size(); ++i) {
                const Quad& q = quads[i];
                if (q.left == want.left && q.top == want.top && q.right == want.right &&
                    q.bottom == want.bottom && q.textured == want.textured &&
                    (want.diffuse == 0 || q.diffuse == want.diffuse))
                    return static_cast<int>(i);
            }
            return -1;
        };
        // Builds the wanted rectangle from the item's own place and size. A box and an icon on one
        // item share it and differ only in the textured flag.
        auto box = [&](const sITEM& item, float shift, D3DCOLOR colour, bool textured) {
            const float x = static_cast<float>(item.x), y = static_cast<float>(item.y) + shift;
            return at({x, y, x + static_cast<float>(item.pixelWidth),
                       y + static_cast<float>(item.pixelHeight), colour, textured});
        };
        const int panel = at({0, 400 + dy, 800, 600 + dy, 0, true});
        EXPECT_EQ(panel, 0) << "the panel comes first";
        const int cover = at({575, 434 + dy, 641, 544 + dy, 0, true});
        // Because the panel is at index 0, this also fails when the cover is missing and the index
        // is -1. The icon checks below rest on the same effect.
        EXPECT_GT(cover, panel) << "the right hand's cover";
        EXPECT_GE(at({495, 565, 572, 590, 0, true}), 0) << "the belt's back, not slid";
        const int red = box(ring, dy, 0x80FF0000, false);
        const int ringIcon = box(ring, dy, 0, true);
        EXPECT_GE(red, 0);
        EXPECT_GT(ringIcon, red) << "the red box lies behind the icon";
        const int blue = box(offeredRing, dy, 0xB42D85FF, false);
        const int offeredIcon = box(offeredRing, dy, 0, true);
        EXPECT_GE(blue, 0);
        EXPECT_GT(offeredIcon, blue) << "the shop's box lies under the icon";
        EXPECT_GT(box(axe, dy, 0, true), cover) << "the worn axe over its cover";
        // A shift of 0 in both cases: the potion does not move with the window even when it is
        // half slid.
        EXPECT_GE(box(potion, 0, 0, true), 0) << "the belt potion at its own place";
    }
}

// Only inUse and the code are filled in, so the code alone decides whether the board appears. The
// board is 88 pixels square, from (199, 436) to (287, 524).
TEST_F(WindowDrawTest, ThePuzzleBoardShowsOnlyUnderACarriedPiece) {
    struct Case {
        const char* what;
        uint32_t held; // 0 nothing held
        int boards;
    };
    const Case cases[] = {
        {"a puzzle piece", 0x08060100, 1},
        {"a mosaic piece", 0x08070100, 1},
        {"another item", AXE, 0},
        {"nothing", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldItem = sITEM{};
        if (c.held) {
            HeldItem.inUse = 1;
            HeldItem.info.code = c.held;
        }
        EXPECT_EQ(Count(Drawn(), {BOARD_LEFT, BOARD_TOP, BOARD_LEFT + 88, BOARD_TOP + 88, 0, true}),
                  c.boards);
    }
    HeldItem = sITEM{};
}

// The glow value serves twice: as the alpha of a yellow veil over the board and as the offset of
// two orange lines, each 2 pixels thick. With 40 the lines lie at y 476 to 478 and x 239 to 241.
// The glow runs up to 82, so a line ends at 84 at most, inside the 88 pixels.
TEST_F(WindowDrawTest, TheLaidPuzzleGlowsWithItsGlowValue) {
    struct Case {
        int complete, glow, veils;
    };
    // A glow of 0 still draws all three. The veil's colour is then 0x00FFFF00, not 0, so Count
    // compares it exactly instead of accepting every colour.
    const Case cases[] = {{1, 40, 1}, {1, 0, 1}, {0, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "complete " << c.complete << ", glow " << c.glow);
        PuzzleComplete = c.complete;
        InventoryWindowState.puzzleGlow = c.glow;
        const std::vector<Quad> quads = Drawn();
        const float g = static_cast<float>(c.glow);
        EXPECT_EQ(Count(quads, {BOARD_LEFT, BOARD_TOP, BOARD_LEFT + 88, BOARD_TOP + 88,
                                D3DCOLOR_ARGB(c.glow, 255, 255, 0), false}),
                  c.veils);
        EXPECT_EQ(
            Count(quads, {BOARD_LEFT, BOARD_TOP + g, BOARD_LEFT + 88, BOARD_TOP + g + 2, 0xFFFF8000, false}),
            c.veils);
        EXPECT_EQ(
            Count(quads, {BOARD_LEFT + g, BOARD_TOP, BOARD_LEFT + g + 2, BOARD_TOP + 88, 0xFFFF8000, false}),
            c.veils);
    }
}

// Count accepts each textured quad on the scroll's rectangle, an icon as well as the mark. The
// zeros therefore hold only while the sample data has no picture for these two codes.
TEST_F(WindowDrawTest, AClanScrollIsMarkedOnlyWhenItCarriesADestination) {
    struct Case {
        const char* what;
        uint32_t code;
        const char* second; // the name stored after the first one's zero
        bool open;
        int marks;
    };
    const Case cases[] = {
        {"a destination", 0x06010500, "Hall", true, 1},
        {"no destination", 0x06010500, "", true, 0},
        {"another scroll", 0x06010600, "Hall", true, 0},
        {"window closed", 0x06010500, "Hall", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sITEM& scroll = InventoryWindow::page1[0];
        scroll = sITEM{};
        scroll.inUse = 1;
        scroll.info.code = c.code;
        std::strcpy(scroll.info.name, "Scroll");
        // "Scroll" takes six bytes and its zero the seventh, so the second name begins at offset
        // 7. An empty one leaves a zero there, which is how a missing destination is told.
        std::strcpy(scroll.info.name + 7, c.second);
        scroll.x = 100;
        scroll.y = 450;
        scroll.pixelWidth = scroll.pixelHeight = 22;
        InventoryWindow::isOpen = c.open;
        EXPECT_EQ(Count(Drawn(), {100, 450, 122, 472, 0, true}), c.marks);
    }
}

// After n steps the ring is at x = 112 - n, y = 200 - n, with size 20 + 2n and alpha 255 - 6n. The
// centre stays at (122, 210): after 10 steps it is 102 + 20 and 190 + 20. The last living step, n
// = 40, still has alpha 15, and one more step frees the record.
TEST_F(WindowDrawTest, ARingGrowsAboutItsCentreFadesAndEnds) {
    ScopedBytes<decltype(RingSparkles)> rings{RingSparkles};
    std::memset(RingSparkles, 0, sizeof RingSparkles);
    // One call takes the whole table, so the return value is the number of records started and a
    // second call finds none free.
    EXPECT_EQ(SpawnRingSparkle(100, 200, 0), RING_SPARKLES);
    EXPECT_EQ(SpawnRingSparkle(100, 200, 0), 0) << "both records are taken";
    struct Case {
        int steps; // taken from the start
        bool alive;
        int x, y, size, alpha;
    };
    const Case cases[] = {
        {0, true, 112, 200, 20, 255},
        {1, true, 111, 199, 22, 249},
        {10, true, 102, 190, 40, 195},
        {RING_SPARKLE_LIFETIME, true, 72, 160, 100, 15},
        {RING_SPARKLE_LIFETIME + 1, false, 0, 0, 0, 0},
    };
    // Steps add up across the cases rather than starting afresh, so the cases must stay sorted by
    // their step count.
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps");
        for (; taken < c.steps; ++taken)
            StepRingSparkles();
        for (const sRING_SPARKLE& ring : RingSparkles) {
            EXPECT_EQ(ring.alive != 0, c.alive);
            if (!c.alive) continue;
            EXPECT_EQ(ring.x, c.x);
            EXPECT_EQ(ring.y, c.y);
            EXPECT_EQ(ring.width, c.size);
            EXPECT_EQ(ring.height, c.size);
            EXPECT_EQ(ring.alpha, c.alpha);
        }
    }
    EXPECT_EQ(SpawnRingSparkle(0, 0, 0), RING_SPARKLES) << "ended records are free again";
}

// The colour is packed as alpha, red, green, blue from the high byte down: alpha 128 with white
// gives 0x80FFFFFF. At alpha 0 the particle is still drawn and keeps its blue of 200 (C8) instead
// of falling back to another colour.
TEST_F(WindowDrawTest, AParticleIsDrawnInItsOwnColourWhateverItsValue) {
    struct Case {
        const char* what;
        int alpha, red, green, blue;
        D3DCOLOR colour;
    } cases[] = {
        {"opaque red", 255, 255, 0, 0, 0xFFFF0000},
        {"half faded white", 128, 255, 255, 255, 0x80FFFFFF},
        {"faded out blue", 0, 0, 0, 200, 0x000000C8},
        {"faded out black", 0, 0, 0, 0, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The age stays 0, which marks a free record in the table, yet the particle is drawn:
        // skipping free records is the work of the pass, not of this function.
        InterfaceParticle particle{};
        particle.x = 40;
        particle.y = 60;
        particle.width = 16;
        particle.height = 8;
        particle.alpha = c.alpha;
        particle.red = c.red;
        particle.green = c.green;
        particle.blue = c.blue;
        plat::D3D9SetRecording(device.dev, true);
        EXPECT_EQ(DrawInterfaceParticle(&particle), 1);
        const std::vector<plat::D3D9DrawRecord> records = plat::D3D9Records(device.dev);
        plat::D3D9SetRecording(device.dev, false);
        ASSERT_EQ(records.size(), 1u);
        ASSERT_GE(records[0].vertices.size(), 4 * sizeof(Vertex));
        Vertex v[4];
        std::memcpy(v, records[0].vertices.data(), sizeof v);
        // Vertex 0 is the top left corner and vertex 3 the bottom right: 40 + 16 = 56 and 60 + 8 =
        // 68.
        EXPECT_EQ(v[0].x, 40.0f);
        EXPECT_EQ(v[0].y, 60.0f);
        EXPECT_EQ(v[3].x, 56.0f);
        EXPECT_EQ(v[3].y, 68.0f);
        for (const Vertex& corner : v)
            EXPECT_EQ(corner.diffuse, c.colour);
    }
}

// The interface's particle pass draws every record in use, in record order, and skips the free
// ones (age 0).
TEST_F(WindowDrawTest, TheParticlePassDrawsEveryRecordInUseAndNoFreeOne) {
    testing_support::ScopedCraftingEffects crafting;
    const struct {
        int index, age, x, y;
    } records[] = {{0, 1, 10, 20}, {1, 0, 30, 40}, {7, 12, 50, 60}, {299, 3, 70, 80}};
    for (const auto& r : records) {
        InterfaceParticle& p = InterfaceParticles[r.index];
        p.age = r.age;
        p.x = r.x;
        p.y = r.y;
        p.width = p.height = 10;
        p.alpha = p.red = p.green = p.blue = 255;
    }
    plat::D3D9SetRecording(device.dev, true);
    EXPECT_EQ(DrawInterfaceParticles(), 1);
    const std::vector<plat::D3D9DrawRecord> drawn = plat::D3D9Records(device.dev);
    plat::D3D9SetRecording(device.dev, false);
    const float want[][2] = {{10, 20}, {50, 60}, {70, 80}};
    // Exactly three draws are expected, so every other record of the table has to be free when the
    // pass runs.
    ASSERT_EQ(drawn.size(), 3u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(drawn[i].vertices.size(), sizeof(Vertex));
        Vertex v{};
        std::memcpy(&v, drawn[i].vertices.data(), sizeof v);
        EXPECT_EQ(v.x, want[i][0]);
        EXPECT_EQ(v.y, want[i][1]);
    }
}

// Drawing itself looks up the icon and stores it in the item, so an item can enter the page with
// image 0. When the picture is missing, image stays 0 and nothing textured is drawn on the item's
// place.
TEST_F(WindowDrawTest, AnItemPlacedWithoutItsIconGetsItWhenFirstDrawn) {
    struct Case {
        const char* what;
        uint32_t code;
        bool icon; // the sample folder has the row's picture
    };
    const Case cases[] = {
        {"a sample weapon", AXE, true},
        {"a row whose picture the sample lacks", 0x01010200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sITEM& item = InventoryWindow::page1[0];
        // The slot is written directly and not through Put, and clearing it makes sure that no
        // image from the case before is carried over.
        item = sITEM{};
        item.inUse = 1;
        item.info.code = c.code;
        item.x = 23;
        item.y = 436; // the window fully open: where it lies is where it shows
        item.pixelWidth = 44;
        item.pixelHeight = 88;
        const std::vector<Quad> quads = Drawn();
        EXPECT_EQ(item.image != 0, c.icon);
        EXPECT_EQ(Count(quads, {23, 436, 23 + 44, 436 + 88, 0, true}), c.icon ? 1 : 0);
        item = sITEM{};
    }
}

} // namespace
} // namespace items_test
