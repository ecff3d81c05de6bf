// The clan frame box drawn into the back buffer: a tile of each skin image at its place, the box's
// extent from its columns and rows, and when it draws nothing.
#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"
#include "clan_module_fixture.h"

#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_states.h"
#include "support/temp_dir.h"
#include "win32_file.h"

#include <memory>
#include <string>

namespace {

using namespace clan_test;

// The 256 by 256 box ends at column 272 and row 264, inside the 320 by 320 target, so pixels just
// past its edges can still be read.
constexpr int SCREEN_W = 320, SCREEN_H = 320;
// Away from the corner of the screen, so that the probes at -1 fall on column 15 and row 7 and not
// outside the target.
constexpr int BOX_X = 16, BOX_Y = 8;

// One colour per tile, 0xRRGGBB.
constexpr uint32_t TileColours[CLAN_SKIN_SCROLL_ICON] = {
    0x404040, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xC86400, 0x0064C8, 0x64C800,
};

// Gives every skin tile one solid colour and draws into a real back buffer, so a single pixel
// tells which tile covers it however far the tile is stretched. Module globals the tests write,
// such as the help box slots, are held by scoped members that put them back.
class ClanFrameBoxTest : public ClanModuleFixture {
  protected:
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedGameDir game;
    ScopedBytes<sHELP_BOX_SLOT[HELP_BOX_SLOTS]> helpSlots_{HelpBoxWindow::slots};
    ScopedValue<int32_t> offsetFlags_{DrawOffsetFlags, 0};
    // A pointer, because the device is made after the skin files are written and has to go before
    // the scoped members restore the globals.
    std::unique_ptr<d3d9test::TestDevice> device;

    void SetUp() override {
        // The order is that of the skin numbers: entry i is written in TileColours[i], so moving a
        // name here would swap two tiles in every check. CLAN_SKIN_SCROLL_ICON serves as the
        // count, and the icon itself gets no file.
        static const char* const Names[CLAN_SKIN_SCROLL_ICON] = {
            "party_win", "HelpBoxCorner", "HelpBoxLine", "box3", "box4",
            "box5",      "box6",          "box7",        "box8", "box9"};
        for (int i = 0; i < CLAN_SKIN_SCROLL_ICON; ++i)
            game.dir().write(std::string("image/Dovarada/Help/") + Names[i] + ".tga",
                             image_files::SolidTga(8, 8, 0xFF000000u | TileColours[i]));
        // Dropped once the files are written and before anything looks for them, so that no
        // earlier lookup of these names is reused.
        plat::ForgetPathCache();
        device = std::make_unique<d3d9test::TestDevice>(SCREEN_W, SCREEN_H, false);
        // The drawing code reaches the device through this global, so it is set before the texture
        // list, the materials and the skin are built.
        lpD3DDevice = device->dev;
        // Closed and opened again to start from an empty list that belongs to this test's device.
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        ClanInterface::RegisterSkin(0);
        // Comes after RegisterSkin, which is what puts the skin's images in line for loading.
        LoadPendingTextures();
    }
    void TearDown() override {
        // Materials and textures are freed while their device still exists. The global is cleared
        // before the device goes, so it does not point at a destroyed object, and the list is left
        // open and empty.
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
    }
    // Cleared to black first, so a pixel the box does not cover reads 0.
    void Draw(int cols, int rows) {
        device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->dev->BeginScene();
        EXPECT_EQ(ClanInterface::DrawFrameBox(BOX_X, BOX_Y, cols, rows), 1);
        device->dev->EndScene();
    }
    // Coordinates count from the box's top left corner, and the mask drops the alpha byte so the
    // result compares with TileColours.
    uint32_t At(int x, int y) { return device->Pixel(BOX_X + x, BOX_Y + y) & 0xFFFFFF; }
};

TEST_F(ClanFrameBoxTest, FourBySixTilesCover256By256) {
    // Columns and rows count the 32 pixel steps between the fixed edges: 64 + 4 x 32 + 64 across
    // and 32 + 5 x 32 + 64 down, 256 both ways.
    Draw(4, 5);
    EXPECT_EQ(boxShown, 1);
    EXPECT_EQ(ClanInterface::frameColumns, 4);
    // Each tile at its place: top row 32 high, five side rows, the bottom row 64 high.
    struct Probe {
        int x, y, tile;
    };
    // Two probes for each of the nine areas, its first and its last pixel. A tile that is one
    // pixel short or shifted fails at one of them.
    const Probe probes[] = {
        {0, 0, CLAN_SKIN_CORNER},   {63, 31, CLAN_SKIN_CORNER}, {64, 0, CLAN_SKIN_LINE},
        {191, 31, CLAN_SKIN_LINE},  {192, 0, CLAN_SKIN_BOX3},   {255, 31, CLAN_SKIN_BOX3},
        {0, 32, CLAN_SKIN_BOX4},    {63, 191, CLAN_SKIN_BOX4},  {64, 32, CLAN_SKIN_BOX5},
        {191, 191, CLAN_SKIN_BOX5}, {192, 32, CLAN_SKIN_BOX6},  {255, 191, CLAN_SKIN_BOX6},
        {0, 192, CLAN_SKIN_BOX7},   {63, 255, CLAN_SKIN_BOX7},  {64, 192, CLAN_SKIN_BOX8},
        {191, 255, CLAN_SKIN_BOX8}, {192, 192, CLAN_SKIN_BOX9}, {255, 255, CLAN_SKIN_BOX9},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(At(p.x, p.y), TileColours[p.tile]) << p.x << "," << p.y;
    // Nothing outside the 256 x 256 pixels.
    for (const auto& [x, y] :
         {std::pair{-1, 0}, {256, 0}, {0, -1}, {0, 256}, {256, 256}, {128, 256}, {256, 128}})
        EXPECT_EQ(At(x, y), 0u) << x << "," << y;
}

TEST_F(ClanFrameBoxTest, NoColumnsDrawOnlyTheCornersAndTheSides) {
    // With no columns the two 64 pixel edges meet, 128 across; two rows give 32 + 2 x 32 + 64 =
    // 160 down.
    Draw(0, 2);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint32_t c = At(x, y);
            EXPECT_NE(c, TileColours[CLAN_SKIN_LINE]) << x << "," << y;
            EXPECT_NE(c, TileColours[CLAN_SKIN_BOX5]) << x << "," << y;
            EXPECT_NE(c, TileColours[CLAN_SKIN_BOX8]) << x << "," << y;
            // One wrong tile would fail for thousands of the 20480 pixels, so the scan stops at
            // the first.
            if (::testing::Test::HasFailure()) return;
        }
    EXPECT_EQ(At(0, 0), TileColours[CLAN_SKIN_CORNER]);
    EXPECT_EQ(At(64, 0), TileColours[CLAN_SKIN_BOX3]);
    EXPECT_EQ(At(0, 40), TileColours[CLAN_SKIN_BOX4]);
    // The side rows run from 32 to 95, and the bottom edge starts at 96.
    EXPECT_EQ(At(64, 95), TileColours[CLAN_SKIN_BOX6]);
    EXPECT_EQ(At(0, 96), TileColours[CLAN_SKIN_BOX7]);
    EXPECT_EQ(At(127, 159), TileColours[CLAN_SKIN_BOX9]);
    EXPECT_EQ(At(128, 0), 0u);
    EXPECT_EQ(At(0, 160), 0u);
}

TEST_F(ClanFrameBoxTest, AHelpBoxOrNoDeviceDrawsNothing) {
    // A slot counts as an open help box when its type is not 0.
    HelpBoxWindow::slots[0].type = 1;
    EXPECT_EQ(ClanInterface::DrawFrameBox(BOX_X, BOX_Y, 4, 5), 0);
    EXPECT_EQ(boxShown, 0);
    guideShown = 1; // the guide list draws over a help box
    EXPECT_EQ(ClanInterface::DrawFrameBox(BOX_X, BOX_Y, 4, 5), 1);
    EXPECT_EQ(boxShown, 1);
    HelpBoxWindow::slots[0].type = 0;
    // Both conditions return to normal, and boxShown goes back to 0 after the draw above set it,
    // so the last check tests the missing device alone.
    guideShown = boxShown = 0;
    lpD3DDevice = nullptr;
    EXPECT_EQ(ClanInterface::DrawFrameBox(BOX_X, BOX_Y, 4, 5), 0);
    EXPECT_EQ(boxShown, 0);
}

// What the module draws each frame: the clan box in the states that own it, the notice box, the
// guide's box, and nothing with the clan host missing or under a help box.
TEST_F(ClanFrameBoxTest, TheModuleDrawsTheBoxOfTheRunningState) {
    struct Case {
        const char* what;
        // These are what the module decides by. An index or guide mode of -1 stands for none.
        int open, state, hostMissing, noticeIndex, guideMode, helpBox;
        int boxShown, columns, cornerX, cornerY; // the corner tile's top left when drawn
    };
    // The notice page's box is nine columns wide and starts at row 61, but at row 11 when notice
    // pages are held or the clan host is missing. A missing host stops the clan box but not the
    // notice page, and a help box stops the drawing even with the guide's list up.
    const Case cases[] = {
        {"a clan box state", 1, 1000, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"the first state", 1, 0, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"the last of a range", 1, 1064, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"a state of no box", 1, 11, 0, -1, -1, 0, 0, 0, -1, -1},
        {"a state between ranges", 1, 1062, 0, -1, -1, 0, 0, 0, -1, -1},
        // Each range of box states ends where the next state draws nothing.
        {"after 0-9", 1, 10, 0, -1, -1, 0, 0, 0, -1, -1},
        {"20", 1, 20, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"21", 1, 21, 0, -1, -1, 0, 0, 0, -1, -1},
        {"22", 1, 22, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"23", 1, 23, 0, -1, -1, 0, 0, 0, -1, -1},
        {"the end of 24-48", 1, 48, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"after 24-48", 1, 49, 0, -1, -1, 0, 0, 0, -1, -1},
        {"after 51-53", 1, 54, 0, -1, -1, 0, 0, 0, -1, -1},
        {"55", 1, 55, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"the join question", 1, 60, 0, -1, -1, 0, 0, 0, -1, -1},
        {"the check", 1, 66, 0, -1, -1, 0, 0, 0, -1, -1},
        {"68", 1, 68, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"72", 1, 72, 0, -1, -1, 0, 0, 0, -1, -1},
        {"the end of 73-75", 1, 75, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"after 201-203", 1, 204, 0, -1, -1, 0, 0, 0, -1, -1},
        {"254", 1, 254, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"the close", 1, 255, 0, -1, -1, 0, 0, 0, -1, -1},
        {"1007", 1, 1007, 0, -1, -1, 0, 0, 0, -1, -1},
        {"the no-service box", 1, 1010, 0, -1, -1, 0, 0, 0, -1, -1},
        {"the end of 1014-1020", 1, 1020, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"the clan data", 1, 1021, 0, -1, -1, 0, 0, 0, -1, -1},
        {"1024", 1, 1024, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"the notice fetch", 1, 1030, 0, -1, -1, 0, 0, 0, -1, -1},
        {"the start of 1033-1061", 1, 1033, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"the end of 1033-1061", 1, 1061, 0, -1, -1, 0, 1, 4, CLAN_BOX_X, CLAN_BOX_Y},
        {"after 1063-1064", 1, 1065, 0, -1, -1, 0, 0, 0, -1, -1},
        {"no dialog", 0, 1000, 0, -1, -1, 0, 0, 0, -1, -1},
        {"the notice page", 1, 1031, 0, -1, -1, 0, 1, 9, 208, 61},
        {"the notice page with pages held", 1, 1031, 0, 0, -1, 0, 1, 9, 208, 11},
        {"the host missing", 1, 1000, 1, -1, -1, 0, 0, 0, -1, -1},
        {"the host missing, the notice page", 1, 1031, 1, -1, -1, 0, 1, 9, 208, 11},
        {"the guide's list", 0, 0, 0, -1, 0, 0, 1, 9, 208, 11},
        {"under a help box", 1, 1000, 0, -1, 0, 1, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every input is written for every case, since a value left from the case before would
        // choose another box.
        menuOpen = c.open;
        C_menuN = c.state;
        clanHostMissing = c.hostMissing;
        noticeIndex = c.noticeIndex;
        ClanGuideWindow.mode = c.guideMode;
        HelpBoxWindow::slots[0].type = c.helpBox;
        // Zeroed before each draw, because a case that draws nothing would otherwise show the
        // numbers of the last box.
        boxShown = ClanInterface::frameColumns = 0;
        device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->dev->BeginScene();
        DrawClanModule();
        device->dev->EndScene();
        EXPECT_EQ(boxShown, c.boxShown);
        EXPECT_EQ(ClanInterface::frameColumns, c.columns);
        // Cases without a box have -1 here and look at no pixel.
        if (c.cornerX >= 0) {
            EXPECT_EQ(device->Pixel(c.cornerX, c.cornerY) & 0xFFFFFF, TileColours[CLAN_SKIN_CORNER]);
            // The pixel to the left must not be the corner's colour, which pins the box's left
            // edge to cornerX.
            EXPECT_NE(device->Pixel(c.cornerX - 1, c.cornerY) & 0xFFFFFF, TileColours[CLAN_SKIN_CORNER]);
        }
    }
    HelpBoxWindow::slots[0].type = 0;
}

// The guide's list sits in a box of nine columns and nine rows at (208, 11): its ninth row of
// sides starts 32 + 8 x 32 pixels below the top, where a box of fewer rows has its bottom edge.
TEST_F(ClanFrameBoxTest, TheGuidesBoxHasNineRows) {
    ClanGuideWindow.mode = 0;
    device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->dev->BeginScene();
    DrawClanModule();
    device->dev->EndScene();
    EXPECT_EQ(ClanInterface::frameColumns, 9);
    // Row 299 is where the ninth side row begins. With eight rows it would show the colour of the
    // bottom left tile.
    EXPECT_EQ(device->Pixel(208, 11 + 32 + 8 * 32) & 0xFFFFFF, TileColours[CLAN_SKIN_BOX4]);
    // Row 319, the last of the target: the box runs on below the screen, so the side tile is
    // followed as far as it can be seen.
    EXPECT_EQ(device->Pixel(208, 11 + 32 + 8 * 32 + 20) & 0xFFFFFF, TileColours[CLAN_SKIN_BOX4]);
}

// Every dialog state, from none to past the last: the clan box comes up exactly in the states
// listed for it, and the notice page's own box in 1031.
TEST_F(ClanFrameBoxTest, EveryStateOfTheClanBoxAndNoOther) {
    struct Range {
        int first, last;
    };
    // Both ends belong to each range. A state added to the module's box has to be added here too,
    // or the loop below reports it.
    const Range boxStates[] = {{0, 9},       {20, 20},     {22, 22},     {24, 48},     {51, 53},
                               {55, 55},     {68, 68},     {70, 71},     {73, 75},     {201, 203},
                               {254, 254},   {1000, 1000}, {1005, 1006}, {1008, 1009}, {1014, 1020},
                               {1024, 1024}, {1027, 1029}, {1033, 1061}, {1063, 1064}};
    menuOpen = 1;
    clanHostMissing = 0;
    noticeIndex = -1;
    ClanGuideWindow.mode = -1;
    // Goes on past 1064, the last listed state, so that a range left open at its upper end would
    // show.
    for (int state = 0; state <= 1100; ++state) {
        bool listed = false;
        for (const Range& range : boxStates)
            listed = listed || (state >= range.first && state <= range.last);
        C_menuN = state;
        boxShown = ClanInterface::frameColumns = 0;
        // No pixel is read in this loop, so it needs neither a clear nor a scene; the two globals
        // tell which box was chosen.
        DrawClanModule();
        // Four columns mark the clan box, nine the notice page, and 0 means nothing was drawn.
        const int columns = listed ? 4 : state == CLAN_STATE_NOTICE_SHOWN ? 9 : 0;
        EXPECT_EQ(ClanInterface::frameColumns, columns) << "state " << state;
        EXPECT_EQ(boxShown, columns ? 1 : 0) << "state " << state;
    }
}

} // namespace
