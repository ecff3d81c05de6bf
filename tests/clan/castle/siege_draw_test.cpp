// The siege window drawn into the back buffer from the sample pictures: the castle menu's tax and
// defence pages with a tooltip, the siege HUD and the movie window's frame, and the target
// portrait's battle-point label. With SIEGE_SNAPSHOT_DIR set, each frame is also saved there as a
// PNG.
#include "../../engine/device_fixture.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/castle/siege_images.h"
#include "clan/castle/siege_window.h"
#include "clan/clan_mark_cache.h"
#include "clan/clan_record.h"
#include "engine/draw_2d.h"
#include "engine/font_image_text.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/clan_code.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/message_box_guard.h"
#include "support/player_pointer.h"
#include "support/siege_window_guard.h"
#include "units/unit.h"
#include "world/video_rect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace siege_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The player's clan and also the castle's owner. SetUp passes it through NormalizeClanCode for the
// castle but stores it as it is in the player, so the two must be compared in the normalized form.
constexpr int32_t CLAN = 2468;

// The bitmap font's glyph tables from the sample's glyph rectangles (the build writes them as the
// binary file the game reads).
void ReadSampleGlyphs() {
    // Each line holds a kind, a code, a width and four edges. Lines that do not parse are skipped,
    // and the code is checked against its table before it is used as an index. When the file
    // cannot be opened, the loop does not run and both tables stay as they were.
    std::ifstream in(std::string(GAME_DATA_DIR) + "/image/zezovuro/fontimagepos.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        int code = 0;
        // The first field is set to 1 here and not read from the file; the stream fills the other
        // five.
        sFONT_IMAGE_GLYPH g{1, 0, 0, 0, 0, 0};
        if (!(words >> kind >> code >> g.width >> g.uLeft >> g.vTop >> g.uRight >> g.vBottom)) continue;
        if (kind == "glyph" && code >= 0 && code < FONT_IMAGE_GLYPHS) FontImageGlyphs[code] = g;
        if (kind == "digit" && code >= 0 && code < FONT_IMAGE_DIGITS) FontImageDigits[code] = g;
    }
}

// Draws the window with a real device into an 800 by 600 back buffer and checks single pixels. The
// expected places are worked out from that size, so another one would move the HUD's parts.
class SiegeDrawTest : public device_test::DeviceFixture {
  protected:
    testing_support::SiegeWindowGuard siege_;
    // The page-switch and tab clicks pass the boxes' gate.
    testing_support::MessageBoxGuard boxes_;
    ScopedBytes<sCLAN_DATA> clan_{cldata};
    ScopedValue<int32_t> offsetFlags_{DrawOffsetFlags, 0};
    ScopedValue<int> mouseX_{MousePosX, -100}, mouseY_{MousePosY, -100};
    ScopedBytes<decltype(TooltipTiles)> tips_{TooltipTiles};
    ScopedBytes<decltype(FontImageGlyphs)> glyphs_{FontImageGlyphs};
    ScopedBytes<decltype(FontImageDigits)> digits_{FontImageDigits};
    ScopedValue<int32_t> page_{FontImagePage};
    // Declared before the two guards below, which point PlayerUnit and PlayerInfo into it. Members
    // are destroyed in reverse order, so the guards end before the unit is freed.
    std::unique_ptr<smUNIT> player_ = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> playerUnit_{PlayerUnit, player_.get()};
    ScopedValue<smUNITINFO*> playerInfo_{PlayerInfo, &player_->smCharInfo};

    // The order matters: the sample files and the device must be there before pictures and fonts
    // are loaded, and the window's state is cleared after Init. The player ends as chief of the
    // clan that owns the castle.
    void SetUp() override {
        DeviceFixture::SetUp();
        for (const char* folder :
             {"image/dovarada/siege", "image/dovarada/player", "image/dovarada/inter", "image/zezovuro"}) {
            // The copy makes the last folder of a path but not its parents, so the whole path is
            // created first.
            std::filesystem::create_directories(gameDir.dir().file(folder));
            std::filesystem::copy(std::string(GAME_DATA_DIR) + "/" + folder, gameDir.dir().file(folder),
                                  std::filesystem::copy_options::recursive);
        }
        ASSERT_TRUE(StartDevice(800, 600));
        WinSizeX = 800;
        WinSizeY = 600;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        CreateInterfaceFonts();
        LoadTooltipTiles();
        LoadFontImage();
        // Runs after LoadFontImage, so the sample's rectangles are the ones that stay in the
        // tables.
        ReadSampleGlyphs();
        LoadPendingTextures();
        SiegeWindow::Init();
        SiegeWindow::castle = {};
        SiegeWindow::menu = {};
        CastleSettings = {};
        SiegeWindow::hud = {};
        SiegeWindow::movie = {};
        std::memset(SiegeWindow::scores, 0, sizeof SiegeWindow::scores);
        cldata.myPos = CLAN_POS_CHIEF;
        player_->smCharInfo.clanCode = CLAN;
        SiegeWindow::castle.ownerClan = NormalizeClanCode(CLAN);
    }
    // Lets go of the window's images, the fonts and the materials before the base's part ends the
    // device they were made with. The texture list is opened again empty for the next test.
    void TearDown() override {
        SiegeWindow::ReleaseImages();
        SiegeWindow::Init();
        ReleaseInterfaceFonts();
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        DeviceFixture::TearDown();
    }

    // One frame of the window, saved when asked.
    void Frame(const char* snapshot) {
        // Clears to black, so a pixel that nothing was drawn on reads as 0. The tests use that to
        // find places that must stay empty.
        lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        lpD3DDevice->BeginScene();
        SiegeWindow::Draw();
        SiegeWindow::DrawText();
        lpD3DDevice->EndScene();
        SaveBackBufferWhenAsked("SIEGE_SNAPSHOT_DIR", snapshot);
    }
    // Builds the server's settings message by hand. The head takes bytes 0 to 15, the tax 24 to
    // 27, the six tower values 28 to 39, two single bytes 52 and 53, and the option 56 to 59. The
    // rest stays 0. The offsets must follow the message's layout, as no struct checks them here.
    static void OpenMenu(int tax) {
        uint8_t m[CASTLE_SETTINGS_SIZE] = {};
        const int32_t head[4] = {CASTLE_SETTINGS_SIZE, MSG_CASTLE_SETTINGS, 0, 1};
        std::memcpy(m, head, sizeof head);
        std::memcpy(m + 24, &tax, 4);
        const int16_t towers[6] = {1, 0, 3, 0, 0, 2};
        std::memcpy(m + 28, towers, sizeof towers);
        m[52] = 20, m[53] = 4;
        const int32_t option = 2;
        std::memcpy(m + 56, &option, 4);
        SiegeWindow::OpenCastleMenu(m, sizeof m);
    }
    testing_support::PlayerPointer pointer{testing_support::InterfaceStep{"MessageBoxWindow", "SiegeWindow"}};
    void Hover(int x, int y) { pointer.MoveTo(x, y); }
    // A press and release where the pointer is.
    void ClickHere() {
        pointer.Press();
        pointer.Release();
    }
};

TEST_F(SiegeDrawTest, TheTaxPageShowsItsBackgroundKnobAndBar) {
    OpenMenu(5);
    SiegeWindow::treasury = {1234567, 1234567, 0};
    Hover(238, 350); // over OK
    Frame("siege_tax_page.png");
    // The page's stone inside the window, nothing outside it.
    EXPECT_EQ(BackBufferPixel(90, 300), 0x3A3632u);
    EXPECT_EQ(BackBufferPixel(60, 300), 0u);
    // The bar fills from 96 to the knob (204 for 5 %); past the knob the track shows.
    EXPECT_NE(BackBufferPixel(150, 148), BackBufferPixel(250, 148));
    // The highlighted OK button over the page.
    EXPECT_NE(BackBufferPixel(225, 342), 0x3A3632u);
}

// Reads the tooltip's fields after a frame, since the drawing sets them for the icon under the
// pointer. The second column's icon is 84 right of the first, 205 against 121, and its tooltip
// moves by the same 84, from 106 to 190.
TEST_F(SiegeDrawTest, TheDefencePageShowsItsTabsIconsAndATooltip) {
    OpenMenu(3);
    Hover(133, 350);
    ClickHere(); // to the defence page
    // Fatal, because the icons below only exist on the second page.
    ASSERT_EQ(SiegeWindow::menu.menuPage, 2);
    Hover(121, 179); // the first element icon
    Frame("siege_defence_towers.png");
    EXPECT_EQ(SiegeWindow::menu.tooltipCols, 15);
    EXPECT_EQ(SiegeWindow::menu.tooltipX, 22 + 84);
    Hover(270, 96);
    ClickHere(); // the soldiers tab
    Hover(205, 179);
    Frame("siege_defence_soldiers.png");
    EXPECT_EQ(SiegeWindow::menu.tooltipRows, 7);
    Hover(205, 301); // the attack option
    Frame("siege_defence_option.png");
    EXPECT_EQ(SiegeWindow::menu.tooltipX, 106 + 84);
    EXPECT_EQ(SiegeWindow::menu.tooltipY, 190);
}

// The own clan did 600 of the total of 1000, which gives a hit rate of 60. The player's 30 out of
// the clan's 600 give a contribution of 5.
TEST_F(SiegeDrawTest, TheHudShowsTheClansTheirScoresAndTheTowers) {
    SiegeWindow::castle.state = CASTLE_SIEGE_ON;
    SiegeWindow::castle.elapsedSeconds = 2;
    SiegeWindow::castle.totalSeconds = 1800;
    SiegeWindow::SetSiegeTime(1798);
    SiegeWindow::counters[0] = 30;
    SiegeWindow::counters[1] = 345;
    SiegeWindow::hud.totalScore = 1000;
    SiegeWindow::scores[0] = {1, 600, 0, "Ironhold", NormalizeClanCode(CLAN), nullptr};
    SiegeWindow::scores[1] = {1, 250, 1, "Ashen Vale", 777, nullptr};
    // Placed in slot 6, past the first five, so that the list has a gap and an entry beyond them.
    SiegeWindow::scores[6] = {1, 150, 2, "Beyond five", 778, nullptr};
    SiegeWindow::hud.towerCounts[0] = 2;
    SiegeWindow::hud.towerCounts[1] = 1;
    // The start picture moves a little with each frame, so several are drawn before its place is
    // checked.
    for (int i = 0; i < 4; ++i)
        Frame("siege_hud.png");
    EXPECT_EQ(SiegeWindow::hud.lastHitRate, 60);
    EXPECT_EQ(SiegeWindow::hud.lastConRate, 5);
    EXPECT_GT(SiegeWindow::hud.startX, 0) << "the start picture slides in";
    // Three tower pictures from W/2 - 360, 20 apart; none after them.
    const uint32_t grey = 0x606060u;
    // Two towers of one kind and one of another give three pictures in a row. They start at 800 /
    // 2 - 360 = 40, so the samples are at 45, 65 and 85, and the one at 105 must not be grey.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BackBufferPixel(40 + 20 * i + 5, 30 + 20), grey) << i;
    EXPECT_NE(BackBufferPixel(40 + 60 + 5, 30 + 20), grey);
}

// The HUD keeps the number of its registered picture in a static. After the registry is built
// anew, that number can belong to another picture, so Init has to make the HUD register its own
// again.
TEST_F(SiegeDrawTest, ANewGameRegistersTheHudPictureAgain) {
    SiegeWindow::castle.state = CASTLE_SIEGE_ON;
    SiegeWindow::castle.elapsedSeconds = 2;
    SiegeWindow::castle.totalSeconds = 1800;
    SiegeWindow::SetSiegeTime(1798);
    Frame("siege_hud_first_game.png");
    const int32_t first = siege_images::StartImage;
    ASSERT_GE(first, 0);
    // The game closes and the next one starts: a new registry, in which another picture comes first.
    FreeImageMaterials();
    CreateImageMaterials();
    int other = -1;
    // Registers the tax picture until it holds the number that the start picture had. The bound of
    // first + 1 tries keeps the loop from running on when the numbers do not rise as expected.
    for (int i = 0; i <= first && other < first; ++i)
        other = RegisterImage("image\\Dovarada\\Siege\\war_tax.bmp", nullptr, 0, 0, 0, 1);
    ASSERT_EQ(other, first);
    SiegeWindow::Init();
    Frame("siege_hud_second_game.png");
    EXPECT_GE(siege_images::StartImage, 0);
    EXPECT_NE(siege_images::StartImage, other) << "the HUD would draw the tax page as its start picture";
}

// With a total of 0 there is nothing to divide by, so the hit rate must be left out and its last
// value kept. The contribution divides by the clan's own 600 and is still drawn.
TEST_F(SiegeDrawTest, AScoreBoardWithoutATotalGivesNoHitRate) {
    // The scores look the clan's mark up in the cache.
    ScopedBytes<decltype(ClanInfo)> cache{ClanInfo};
    SiegeWindow::castle.state = CASTLE_SIEGE_ON;
    SiegeWindow::castle.elapsedSeconds = 100;
    SiegeWindow::castle.totalSeconds = 1800;
    SiegeWindow::SetSiegeTime(1700);
    SiegeWindow::counters[0] = 30;
    sCASTLE_SCORES_MESSAGE m{};
    m.head = {CASTLE_SCORES_SIZE, MSG_CASTLE_SETTINGS};
    m.kind = CASTLE_SETTINGS_SCORES;
    m.total = 0;
    m.clanCodes[0] = NormalizeClanCode(CLAN);
    m.damage[0] = 600;
    SiegeWindow::SetSiegeScores(&m, sizeof m);
    ASSERT_EQ(SiegeWindow::scores[0].active, 1);
    // A value that no drawing here would give, so it survives only when the rate is skipped.
    SiegeWindow::hud.lastHitRate = 77;
    Frame("siege_hud_no_total.png");
    EXPECT_EQ(SiegeWindow::hud.lastHitRate, 77) << "no rate drawn";
    EXPECT_EQ(SiegeWindow::hud.lastConRate, 5) << "the contribution still is";
}

// The row keeps its pointer to the mark in both cases; only the cache's slot changes. So the
// drawing has to ask the cache whether the texture is still held, and must not use the row's
// pointer alone.
TEST_F(SiegeDrawTest, AScoreRowShowsItsMarkOnlyWhileTheCacheHoldsIt) {
    ScopedBytes<decltype(ClanInfo)> cache{ClanInfo};
    SiegeWindow::castle.totalSeconds = 1800;
    SiegeWindow::castle.elapsedSeconds = 100;
    SiegeWindow::SetSiegeTime(1700);
    // A grey sample picture stands for the clan's mark.
    IDirect3DTexture9* mark = LoadImageTexture("image\\Dovarada\\Siege\\Tower_image.bmp");
    ASSERT_NE(mark, nullptr);
    SiegeWindow::scores[0] = {1, 600, 0, "Ironhold", 777, mark};
    const struct {
        IDirect3DTexture9* held; // what the cache slot holds now
        bool drawn;
    } cases[] = {{mark, true}, {nullptr, false}};
    for (const auto& c : cases) {
        ClanInfo[0].image16 = c.held;
        Frame("siege_hud_mark.png");
        EXPECT_EQ(BackBufferPixel(400 + 20 + 4, 30 + 12) == 0x606060u, c.drawn) << c.drawn;
    }
    // The slot is emptied before the texture is released, so the cache never points at a released
    // one.
    ClanInfo[0].image16 = nullptr;
    ReleaseObject(&mark);
}

TEST_F(SiegeDrawTest, TheMovieWindowDrawsItsFrameAndButtons) {
    SiegeWindow::OpenMovieWindow("movie\\castle.wmv", "The castle falls");
    Hover(294, 374);
    Frame("siege_movie.png");
    EXPECT_NE(BackBufferPixel(50, 80), 0u) << "the top-left corner tile";
    EXPECT_NE(BackBufferPixel(330, 340), 0u) << "the bottom-right corner tile";
    EXPECT_NE(BackBufferPixel(156, 375), 0u) << "the first interval button";
    // Opening the window also starts the film, which has to be stopped before the device goes.
    StopVideo();
}

// Counts pixels by their stronger colour instead of comparing exact values, so the smooth edges of
// the glyphs do no harm.
TEST_F(SiegeDrawTest, TheBattlePointLabelIsDrawnInTheBitmapFont) {
    lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    lpD3DDevice->BeginScene();
    EXPECT_EQ(SiegeWindow::DrawBattlePoint(300, 300, 42), 1);
    lpD3DDevice->EndScene();
    SaveBackBufferWhenAsked("SIEGE_SNAPSHOT_DIR", "siege_battle_point.png");
    // "B.P" in green from x, the points in red from x + 24.
    int green = 0, redBeforePoints = 0, redFromPoints = 0;
    for (int y = 300; y < 320; ++y)
        for (int x = 300; x < 360; ++x) {
            const uint32_t p = BackBufferPixel(x, y);
            const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF);
            green += g > r;
            // The points start at 324. The split is at 323, which leaves one pixel of room for a
            // soft left edge. Black pixels, with red and green equal, count for neither side.
            if (r > g) (x < 323 ? redBeforePoints : redFromPoints) += 1;
        }
    EXPECT_GT(green, 10);
    EXPECT_GT(redFromPoints, 10);
    EXPECT_EQ(redBeforePoints, 0);
}

} // namespace
} // namespace siege_test
