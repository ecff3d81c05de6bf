#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "engine/d3d_device.h"
#include "engine/device_fixture.h"
#include "engine/draw_2d.h"
#include "engine/engine_config.h"
#include "engine/image_files.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/message_box_guard.h"
#include "support/player_pointer.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The panel's origin on an 800 x 600 screen.
constexpr int X0 = 800 / 2 - 280;
constexpr int Y0 = (600 - 600) / 2 + 50;

int Edited(int id) {
    return SettingsWindow::Options[id].edited;
}

class SettingsWindowTest : public ::testing::Test {
  protected:
    testing_support::ScopedConfig config_;
    testing_support::ScopedBytes<decltype(SettingsWindow::Options)> options_{SettingsWindow::Options};
    testing_support::ScopedValue<int> width_{WinSizeX}, height_{WinSizeY};
    testing_support::ScopedValue<bool> open_{SettingsWindow::IsOpen};
    testing_support::ScopedValue<int32_t> tab_{SettingsWindow::CurrentTab};
    testing_support::ScopedBytes<decltype(SettingsListOpen)> lists_{SettingsListOpen};
    testing_support::ScopedValue<int> mouseX_{MousePosX}, mouseY_{MousePosY};
    testing_support::ScopedValue<int> viewX_{MouseViewX}, viewY_{MouseViewY};
    testing_support::ScopedWindowLayer windows_;
    void SetUp() override {
        std::memset(SettingsWindow::Options, 0, sizeof(SettingsWindow::Options));
        SettingsWindow::ResetToDefaults();
        for (SettingOption& o : SettingsWindow::Options)
            o.applied = o.edited;
        std::memset(SettingsListOpen, 0, sizeof(SettingsListOpen));
        SettingsWindow::IsOpen = true;
        SettingsWindow::CurrentTab = 0;
        WinSizeX = 800;
        WinSizeY = 600;
        smConfig = smCONFIG{};
        smConfig.screenWidth = 800;
        smConfig.screenHeight = 600;
    }
    void TearDown() override {
        SettingsWindow::IsOpen = false;
        MousePosX = MousePosY = 0;
    }
    // The pointer as the window procedure leaves it between messages.
    static void Move(int x, int y) {
        MouseViewX = MousePosX = X0 + x;
        MouseViewY = MousePosY = Y0 + y;
    }
    // The window hears a press last in the interface's step.
    // A click passes the message boxes' gate first: they start closed.
    testing_support::MessageBoxGuard boxes_;
    testing_support::PlayerPointer pointer{testing_support::InterfaceStep{"SettingsWindow"}};
    void Click(int x, int y) { pointer.Click(X0 + x, Y0 + y); }
    // Every edited value, to see that a click changed only what it should.
    static std::vector<int> EditedValues() {
        std::vector<int> v;
        for (const SettingOption& o : SettingsWindow::Options)
            v.push_back(o.edited);
        return v;
    }

    testing_support::ScopedGameDir game;
};

struct ClickCase {
    int tab;
    int x, y; // from the panel origin
    int option;
    int expected;
};

// One click from the defaults changes exactly one option.
TEST_F(SettingsWindowTest, EachControlChangesItsOwnOption) {
    const ClickCase cases[] = {
        {0, 157, 107, SET_WINDOWED, 0},
        {0, 386, 107, SET_AUTO_ADJUST, 0},
        {0, 157, 198, SET_RATIO, 2},
        {0, 157, 178, SET_RATIO, 1},
        {0, 157, 218, SET_RATIO, 3},
        {0, 428, 158, SET_HP_LOW_WARNING, 1},
        {0, 310, 178, SET_RESOLUTION, 1},
        {0, 310, 218, SET_RESOLUTION, 3},
        {0, 450, 294, SET_BIT_DEPTH, 16},
        {0, 237, 354, SET_EFFECTS, 0},
        {0, 370, 354, SET_DYNAMIC_LIGHTS, 1},
        {0, 370, 394, SET_ANTI_ALIASING, 1},
        {0, 450, 394, SET_VSYNC, 1},
        {0, 237, 394, SET_DYNAMIC_SHADOWS, 0},
        {1, 157, 87, SET_MUSIC, 1},
        {1, 157, 243, SET_SOUND, 1},
        {1, 370, 243, SET_AMBIENT, 1},
        {2, 157, 157, SET_CAMERA_SHAKE, 1},
        {2, 370, 157, SET_CAMERA_INVERTED, 1},
        {2, 157, 209, SET_LOOT_FILTER, 0},
        {2, 157, 229, SET_LOOT_HP, 0},
        {2, 157, 249, SET_LOOT_MP, 0},
        {2, 157, 269, SET_LOOT_SP, 0},
        {2, 157, 289, SET_LOOT_GOLD, 0},
        {2, 157, 309, SET_LOOT_AMULETS, 0},
        {2, 157, 329, SET_LOOT_RINGS, 0},
        {2, 157, 349, SET_LOOT_SHELTOMS, 0},
        {2, 157, 369, SET_LOOT_FORCE, 0},
        {2, 157, 389, SET_LOOT_PREMIUMS, 0},
        {2, 157, 409, SET_LOOT_CRYSTAL, 0},
        {2, 247, 229, SET_LOOT_DEF_ITEM, 0},
        {2, 247, 249, SET_LOOT_OFF_ITEM, 0},
        {2, 247, 269, SET_LOOT_ELSE, 0},
        {2, 370, 209, SET_LOOT_CLASS_FILTER, 0},
        {2, 370, 229, SET_CLASS_MS, 0},
        {2, 370, 249, SET_CLASS_FS, 0},
        {2, 370, 269, SET_CLASS_PS, 0},
        {2, 460, 229, SET_CLASS_ASS, 0},
        {2, 460, 249, SET_CLASS_SAS, 0},
        {2, 460, 269, SET_CLASS_MTS, 0},
        {2, 370, 289, SET_CLASS_AS, 0},
        {2, 370, 309, SET_CLASS_KS, 0},
        {2, 370, 329, SET_CLASS_ATS, 0},
        {2, 370, 349, SET_CLASS_PRS, 0},
        {2, 370, 369, SET_CLASS_MGS, 0},
        {2, 370, 389, SET_CLASS_NAKED, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " at " << c.x << "," << c.y);
        SettingsWindow::ResetToDefaults();
        std::vector<int> expected = EditedValues();
        expected[c.option] = c.expected;
        SettingsWindow::CurrentTab = c.tab;
        Click(c.x, c.y);
        EXPECT_EQ(EditedValues(), expected);
        EXPECT_EQ(SettingsWindow::CurrentTab, c.tab);
    }
}

TEST_F(SettingsWindowTest, CheckBoxesFlipAndBoxEdgesAreOutside) {
    Click(428, 158);
    EXPECT_EQ(Edited(SET_HP_LOW_WARNING), 1);
    Click(428, 158);
    EXPECT_EQ(Edited(SET_HP_LOW_WARNING), 0);
    const std::vector<int> before = EditedValues();
    Click(421, 158); // the box's left edge
    Click(436, 158); // its right edge
    Click(428, 151); // its top edge
    Click(157, 100);
    EXPECT_EQ(EditedValues(), before);
}

TEST_F(SettingsWindowTest, ControlsOfOtherTabsDoNotAct) {
    SettingsWindow::CurrentTab = 1;
    const std::vector<int> before = EditedValues();
    Click(157, 107); // Fullscreen on the video tab
    Click(157, 157); // Camera Shake ON on the general tab
    EXPECT_EQ(EditedValues(), before);
}

TEST_F(SettingsWindowTest, TabButtonsChooseTheTab) {
    const int tabY[4] = {45, 78, 111, 144};
    for (int t : {2, 1, 3, 0}) {
        Click(60, tabY[t] + 16);
        EXPECT_EQ(SettingsWindow::CurrentTab, t);
    }
    Click(9, 61); // the tab's edge
    EXPECT_EQ(SettingsWindow::CurrentTab, 0);
}

struct ListCase {
    int tab;
    int x, y; // the box
    int list;
    int row;
    int option;
    int expected;
};

TEST_F(SettingsWindowTest, ListsOpenOnTheirBoxAndTakeARow) {
    const ListCase cases[] = {
        {0, 150, 287, LIST_TEXTURE_QUALITY, 2, SET_TEXTURE_QUALITY, 2},
        {0, 150, 287, LIST_TEXTURE_QUALITY, 3, SET_TEXTURE_QUALITY, 3},
        {2, 150, 100, LIST_VIEW_RANGE, 2, SET_VIEW_RANGE, 2},
        {2, 363, 100, LIST_ZOOM_RANGE, 3, SET_ZOOM_RANGE, 3},
        {2, 363, 100, LIST_ZOOM_RANGE, 1, SET_ZOOM_RANGE, 1},
        {3, 150, 100, LIST_HP_BOT, 1, SET_HP_BOT, 70},
        {3, 280, 100, LIST_STM_BOT, 3, SET_STM_BOT, 30},
        {3, 420, 100, LIST_MP_BOT, 2, SET_MP_BOT, 50},
        {3, 420, 100, LIST_MP_BOT, 0, SET_MP_BOT, 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " row " << c.row);
        SettingsWindow::ResetToDefaults();
        SettingsWindow::Options[c.option].edited = -5;
        SettingsWindow::CurrentTab = c.tab;
        Click(c.x + 43, c.y + 13);
        EXPECT_EQ(SettingsListOpen[c.list], 1);
        EXPECT_EQ(Edited(c.option), -5);
        Click(c.x + 43, c.y + 26 + 24 * c.row + 12);
        EXPECT_EQ(SettingsListOpen[c.list], 0);
        EXPECT_EQ(Edited(c.option), c.expected);
    }
}

TEST_F(SettingsWindowTest, AClickAwayClosesAnOpenListWithoutAChoice) {
    SettingsWindow::CurrentTab = 3;
    Click(150 + 43, 113);
    ASSERT_EQ(SettingsListOpen[LIST_HP_BOT], 1);
    Click(500, 400);
    EXPECT_EQ(SettingsListOpen[LIST_HP_BOT], 0);
    EXPECT_EQ(Edited(SET_HP_BOT), 0);
}

// The texture list's rows lie over the Effects and Dynamic Shadows choices: a row taken there
// must not also set the choice hidden under it.
TEST_F(SettingsWindowTest, AnOpenListTakesTheClickFromTheControlsUnderIt) {
    SettingsWindow::Options[SET_EFFECTS].edited = 0;
    Click(193, 300);
    ASSERT_EQ(SettingsListOpen[LIST_TEXTURE_QUALITY], 1);
    Click(157, 354); // row 1 ("Medium") over the Effects ON box
    EXPECT_EQ(Edited(SET_TEXTURE_QUALITY), 1);
    EXPECT_EQ(Edited(SET_EFFECTS), 0);
    Click(157, 354); // with the list closed the box takes the click
    EXPECT_EQ(Edited(SET_EFFECTS), 1);
    EXPECT_EQ(Edited(SET_TEXTURE_QUALITY), 1);
}

TEST_F(SettingsWindowTest, ResolutionsFollowTheEditedRatio) {
    Click(157, 198); // 16:9
    Click(310, 158); // its first resolution, 1280x720
    EXPECT_EQ(Edited(SET_RESOLUTION), 5);
    Click(157, 178); // 5:4 offers one resolution: the old choice stays
    EXPECT_EQ(Edited(SET_RATIO), 1);
    Click(310, 178);
    EXPECT_EQ(Edited(SET_RESOLUTION), 5);
    Click(310, 158);
    EXPECT_EQ(Edited(SET_RESOLUTION), 4);
    Click(157, 218); // 16:10, fourth: 1920x1200
    Click(310, 218);
    EXPECT_EQ(Edited(SET_RESOLUTION), 12);
}

TEST_F(SettingsWindowTest, ListsStayOpenAcrossTabsAndClosing) {
    Click(193, 300);
    ASSERT_EQ(SettingsListOpen[LIST_TEXTURE_QUALITY], 1);
    Click(60, 78 + 16); // audio tab
    EXPECT_EQ(SettingsWindow::CurrentTab, 1);
    EXPECT_EQ(SettingsListOpen[LIST_TEXTURE_QUALITY], 1);
    Click(60, 402 + 10); // Cancel
    EXPECT_FALSE(SettingsWindow::IsOpen);
    EXPECT_EQ(SettingsListOpen[LIST_TEXTURE_QUALITY], 1);
    EXPECT_EQ(SettingsWindow::CurrentTab, 1);
}

TEST_F(SettingsWindowTest, ClosedWindowTakesNoClicks) {
    SettingsWindow::IsOpen = false;
    const std::vector<int> before = EditedValues();
    Click(157, 107);
    Click(60, 78 + 16);
    Click(60, 350 + 10);
    EXPECT_EQ(EditedValues(), before);
    EXPECT_EQ(SettingsWindow::CurrentTab, 0);
}

TEST_F(SettingsWindowTest, CancelKeepsAppliedValuesAndWritesNothing) {
    Click(237, 354); // Effects OFF
    Click(60, 412);  // Cancel
    EXPECT_FALSE(SettingsWindow::IsOpen);
    EXPECT_EQ(SettingsWindow::Applied(SET_EFFECTS), 1);
    EXPECT_EQ(Edited(SET_EFFECTS), 0);
    EXPECT_FALSE(game.dir().exists("game.ini"));
}

TEST_F(SettingsWindowTest, ResetPutsDefaultsIntoTheEditedCopyOnly) {
    SettingsWindow::Options[SET_BIT_DEPTH].edited = 16;
    SettingsWindow::Options[SET_BIT_DEPTH].applied = 16;
    SettingsWindow::Options[SET_LOOT_GOLD].edited = 0;
    Click(60, 360); // Reset
    EXPECT_EQ(Edited(SET_BIT_DEPTH), 32);
    EXPECT_EQ(Edited(SET_LOOT_GOLD), 1);
    EXPECT_EQ(SettingsWindow::Applied(SET_BIT_DEPTH), 16);
    EXPECT_TRUE(SettingsWindow::IsOpen);
    EXPECT_FALSE(game.dir().exists("game.ini"));
}

TEST_F(SettingsWindowTest, SaveAppliesAndWritesTheChosenValues) {
    Click(237, 354); // Effects OFF
    Click(157, 198); // 16:9
    Click(310, 198); // 1600x900
    SettingsWindow::CurrentTab = 2;
    Click(157, 289); // Gold hidden
    Click(370, 157); // inverted camera
    SettingsWindow::CurrentTab = 3;
    Click(193, 113);               // HP list
    Click(193, 126 + 24 * 2 + 12); // Medium: 50
    Click(60, 386);                // Save
    EXPECT_TRUE(SettingsWindow::IsOpen);
    EXPECT_EQ(SettingsWindow::Applied(SET_EFFECTS), 0);
    EXPECT_EQ(SettingsWindow::Applied(SET_HP_BOT), 50);
    EXPECT_EQ(smConfig.screenWidth, 1600);
    EXPECT_EQ(smConfig.screenHeight, 900);
    const std::string ini = game.dir().read("game.ini");
    for (const char* line : {"Effects=False", "Width=1600", "Height=900", "Gold=False", "Inverted=True",
                             "HPBot=50", "Windowed=True"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
}

TEST_F(SettingsWindowTest, HeldButtonDragsTheVolumeKnobs) {
    SettingsWindow::CurrentTab = 1;
    plat::InjectInput(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    Move(148 + 21 * 5 + 10, 137 + 26);
    SettingsWindow::Draw();
    EXPECT_EQ(Edited(SET_MUSIC_VOLUME), 5);
    Move(148 + 21 * 8 + 10, 293 + 40);
    SettingsWindow::Draw();
    EXPECT_EQ(Edited(SET_SOUND_VOLUME), 8);
    Move(148 + 21 * 0 + 1, 137 + 1);
    SettingsWindow::Draw();
    EXPECT_EQ(Edited(SET_MUSIC_VOLUME), 0);
    Move(148 + 21 * 9 + 10, 137 + 26); // past the last level
    SettingsWindow::Draw();
    EXPECT_EQ(Edited(SET_MUSIC_VOLUME), 0);

    plat::InjectInput(nullptr, WM_LBUTTONUP, 0, 0);
    Move(148 + 21 * 3 + 10, 137 + 26);
    SettingsWindow::Draw();
    EXPECT_EQ(Edited(SET_MUSIC_VOLUME), 0);

    // Only while the audio tab is shown.
    plat::InjectInput(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SettingsWindow::CurrentTab = 0;
    SettingsWindow::Draw();
    EXPECT_EQ(Edited(SET_MUSIC_VOLUME), 0);
    SettingsWindow::CurrentTab = 1;
    SettingsWindow::IsOpen = false;
    SettingsWindow::Draw();
    EXPECT_EQ(Edited(SET_MUSIC_VOLUME), 0);
}

// At every size the window offers, its boxes answer where it draws them: the panel lies in the
// middle of the screen, while the interface's step moves the pointer into its 800 x 600 layout for
// the older windows (at 1024 x 768 a press on Cancel, 536 pixels down, became one at the top).
TEST_F(SettingsWindowTest, ClicksLandWhereThePanelIsDrawnAtEverySize) {
    const struct {
        int width, height;
    } sizes[] = {{800, 600},  {1024, 768},  {1280, 960}, {1400, 1050}, {1280, 1024}, {1280, 720}, {1366, 768},
                 {1600, 900}, {1920, 1080}, {1280, 800}, {1440, 900},  {1680, 1050}, {1920, 1200}};
    for (const auto& size : sizes) {
        WinSizeX = size.width;
        WinSizeY = size.height;
        const int x0 = size.width / 2 - 280, y0 = (size.height - 600) / 2 + 50;
        const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
        SettingsWindow::IsOpen = true;
        SettingsWindow::CurrentTab = 0;
        SettingsWindow::Options[SET_EFFECTS].edited = 1;
        pointer.Click(x0 + 237, y0 + 354); // Effects OFF, in the panel's lower half
        EXPECT_EQ(Edited(SET_EFFECTS), 0) << at;
        pointer.Click(x0 + 9 + 60, y0 + 111 + 16); // the general tab
        EXPECT_EQ(SettingsWindow::CurrentTab, 2) << at;
        pointer.Click(x0 + 27 + 40, y0 + 402 + 10); // Cancel
        EXPECT_FALSE(SettingsWindow::IsOpen) << at;
    }
}

class SettingsWindowDrawTest : public device_test::DeviceFixture {
  protected:
    testing_support::ScopedBytes<decltype(SettingsWindow::Options)> options_{SettingsWindow::Options};
    testing_support::ScopedBytes<decltype(SettingsWindow::Images)> images_{SettingsWindow::Images};
    testing_support::ScopedValue<int> width_{WinSizeX}, height_{WinSizeY};
    testing_support::ScopedValue<bool> open_{SettingsWindow::IsOpen};
    testing_support::ScopedValue<int32_t> tab_{SettingsWindow::CurrentTab};
    testing_support::ScopedValue<int> mouseX_{MousePosX}, mouseY_{MousePosY};
    testing_support::ScopedBytes<decltype(SettingsListOpen)> lists_{SettingsListOpen};
    testing_support::ScopedValue<int> viewX_{MouseViewX}, viewY_{MouseViewY};
    void SetUp() override {
        DeviceFixture::SetUp();
        MouseViewX = MouseViewY = 0;
        std::memset(SettingsListOpen, 0, sizeof(SettingsListOpen));
        CloseTextureList();
        InitTextureList();
        std::memset(SettingsWindow::Options, 0, sizeof(SettingsWindow::Options));
        SettingsWindow::ResetToDefaults();
        SettingsWindow::IsOpen = true;
        SettingsWindow::CurrentTab = 0;
        MousePosX = MousePosY = 0;
    }
    void TearDown() override {
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        SettingsWindow::IsOpen = false;
        DeviceFixture::TearDown();
    }
    uint32_t Pixel(int x, int y) {
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        return p[y * pitch + x] & 0xFFFFFF;
    }
};

TEST_F(SettingsWindowDrawTest, ChoicesShowTheirMarkedBox) {
    WinSizeX = 800;
    WinSizeY = 600;
    ASSERT_TRUE(StartDevice(800, 600));
    gameDir.dir().write("image/settings/window.tga", image_files::SolidTga(4, 4, 0xFF000080));
    gameDir.dir().write("image/settings/checkbox.tga", image_files::SolidTga(4, 4, 0xFF00FF00));
    gameDir.dir().write("image/settings/checkbox_.tga", image_files::SolidTga(4, 4, 0xFFFF0000));
    CreateImageMaterials();
    SettingsWindow::LoadImages();
    SettingsWindow::Options[SET_WINDOWED].edited = 0; // Fullscreen marked, Windowed not
    ClearAndBeginScene();
    SettingsWindow::Draw();
    EXPECT_EQ(Pixel(X0 + 157, Y0 + 107), 0xFF0000u);
    EXPECT_EQ(Pixel(X0 + 246, Y0 + 107), 0x00FF00u);
    EXPECT_EQ(Pixel(X0 + 4, Y0 + 430), 0x000080u); // the panel
    EXPECT_EQ(Pixel(X0 - 5, Y0 + 200), 0u);

    // Closed: nothing is drawn.
    ClearAndBeginScene();
    SettingsWindow::IsOpen = false;
    SettingsWindow::Draw();
    EXPECT_EQ(Pixel(X0 + 157, Y0 + 107), 0u);
}

// At 1024 x 768 with 800x600 chosen, the window marks 800x600; a press where the 1024x768 box is
// drawn chooses it, and the mark is drawn there.
TEST_F(SettingsWindowDrawTest, At1024x768TheResolutionMarkIsDrawnWhereThePressChoseIt) {
    WinSizeX = 1024;
    WinSizeY = 768;
    ASSERT_TRUE(StartDevice(1024, 768));
    gameDir.dir().write("image/settings/checkbox.tga", image_files::SolidTga(4, 4, 0xFF00FF00));
    gameDir.dir().write("image/settings/checkbox_.tga", image_files::SolidTga(4, 4, 0xFFFF0000));
    CreateImageMaterials();
    SettingsWindow::LoadImages();
    SettingsWindow::Options[SET_RESOLUTION] = {0, 0};
    const int x0 = 1024 / 2 - 280, y0 = (768 - 600) / 2 + 50;
    const POINT box800{x0 + 303 + 7, y0 + 151 + 7}, box1024{x0 + 303 + 7, y0 + 171 + 7};

    ClearAndBeginScene();
    SettingsWindow::Draw();
    EXPECT_EQ(Pixel(box800.x, box800.y), 0xFF0000u);
    EXPECT_EQ(Pixel(box1024.x, box1024.y), 0x00FF00u);

    testing_support::MessageBoxGuard boxes;
    testing_support::PlayerPointer pointer{testing_support::InterfaceStep{"SettingsWindow"}};
    pointer.Click(box1024.x, box1024.y);
    EXPECT_EQ(Edited(SET_RESOLUTION), 1);
    ClearAndBeginScene();
    SettingsWindow::Draw();
    EXPECT_EQ(Pixel(box800.x, box800.y), 0x00FF00u);
    EXPECT_EQ(Pixel(box1024.x, box1024.y), 0xFF0000u);
}

// At 1024 x 768 every box, tab, button and list the window draws takes a press where it is drawn,
// found in the frame by its picture's colour as a player finds it on the screen: each unticked box
// (the resolution ticks among them) ticks, each tab shows, each list opens and takes the row under
// the press, and Reset, Save and Cancel act.
TEST_F(SettingsWindowDrawTest, At1024x768EachControlTakesThePressWhereItIsDrawn) {
    testing_support::ScopedConfig config;
    WinSizeX = 1024;
    WinSizeY = 768;
    smConfig.screenWidth = 1024;
    smConfig.screenHeight = 768;
    ASSERT_TRUE(StartDevice(1024, 768));
    constexpr uint32_t OFF = 0x00FF00, ON = 0xFF0000, TAB = 0x0000FF, SAVE = 0x00FFFF, CANCEL = 0xFFFF00,
                       RESET = 0xFF00FF, LIST = 0x808080, ROW = 0x804000, LAST_ROW = 0x408000,
                       SELECTED = 0x004080;
    const std::pair<const char*, uint32_t> images[] = {
        {"window.tga", 0x000080},
        {"checkbox.tga", OFF},
        {"checkbox_.tga", ON},
        {"video.tga", TAB},
        {"audio.tga", TAB},
        {"general.tga", TAB},
        {"auto.tga", TAB},
        {"save.tga", SAVE},
        {"cancel.tga", CANCEL},
        {"reset.tga", RESET},
        {"combo_box.tga", LIST},
        {"combo_box_down2.tga", ROW},
        {"combo_box_down3.tga", LAST_ROW}, // the last row, apart from the others
        {"combo_box_down_select.tga", SELECTED},
    };
    for (const auto& [name, colour] : images)
        gameDir.dir().write(std::string("image/settings/") + name,
                            image_files::SolidTga(4, 4, 0xFF000000 | colour));
    CreateImageMaterials();
    SettingsWindow::LoadImages();

    testing_support::MessageBoxGuard boxes;
    testing_support::PlayerPointer pointer{testing_support::InterfaceStep{"SettingsWindow"}};
    // The window as a start at 1024 x 768 leaves it, on a tab, drawn with the pointer off it.
    auto fresh = [&](int tab) {
        SettingsWindow::ResetToDefaults();
        for (SettingOption& o : SettingsWindow::Options)
            o.applied = o.edited;
        SettingsWindow::Options[SET_RESOLUTION] = {1, 1};
        std::memset(SettingsListOpen, 0, sizeof(SettingsListOpen));
        SettingsWindow::IsOpen = true;
        SettingsWindow::CurrentTab = tab;
        pointer.MoveTo(1, 1);
    };
    // The patches of one colour in the frame just drawn, in the order their top-left pixels come.
    auto patches = [&](uint32_t colour) {
        ClearAndBeginScene();
        SettingsWindow::Draw();
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        std::vector<uint8_t> seen(size_t(w) * h);
        std::vector<RECT> found;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (seen[size_t(y) * w + x] || (p[y * pitch + x] & 0xFFFFFF) != colour) continue;
                RECT r{x, y, x, y};
                std::vector<POINT> todo{{x, y}};
                seen[size_t(y) * w + x] = 1;
                while (!todo.empty()) {
                    const POINT q = todo.back();
                    todo.pop_back();
                    r.left = std::min<LONG>(r.left, q.x), r.right = std::max<LONG>(r.right, q.x);
                    r.top = std::min<LONG>(r.top, q.y), r.bottom = std::max<LONG>(r.bottom, q.y);
                    for (const POINT n : {POINT{q.x + 1, q.y}, POINT{q.x - 1, q.y}, POINT{q.x, q.y + 1},
                                          POINT{q.x, q.y - 1}}) {
                        if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h) continue;
                        uint8_t& s = seen[size_t(n.y) * w + n.x];
                        if (s || (p[n.y * pitch + n.x] & 0xFFFFFF) != colour) continue;
                        s = 1;
                        todo.push_back(n);
                    }
                }
                // The bits a text drawn over a picture leaves of it are not controls.
                if (r.right - r.left >= 9 && r.bottom - r.top >= 9) found.push_back(r);
            }
        return found;
    };
    auto centre = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    auto at = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
               std::to_string(r.right - r.left + 1) + "x" + std::to_string(r.bottom - r.top + 1);
    };

    // Every unticked box of the tabs that have boxes ticks under a press on it.
    std::set<int> resolutionsTaken;
    for (int tab = 0; tab < 3; ++tab) {
        fresh(tab);
        const std::vector<RECT> unticked = patches(OFF);
        EXPECT_FALSE(unticked.empty()) << "tab " << tab;
        for (const RECT& box : unticked) {
            fresh(tab);
            const POINT c = centre(box);
            pointer.Click(c.x, c.y);
            pointer.MoveTo(1, 1);
            const std::vector<RECT> ticked = patches(ON);
            EXPECT_TRUE(std::any_of(ticked.begin(), ticked.end(),
                                    [&](const RECT& r) { return r.left == box.left && r.top == box.top; }))
                << "tab " << tab << ": the box drawn at " << at(box) << " did not tick";
            if (SettingsWindow::Edited(SET_RESOLUTION) != 1)
                resolutionsTaken.insert(SettingsWindow::Edited(SET_RESOLUTION));
        }
    }
    // With 1024x768 ticked, 4:3's other three: 800x600, 1280x960 and 1400x1050.
    EXPECT_EQ(resolutionsTaken, (std::set<int>{0, 2, 3}));

    // The three tabs not shown (the shown one is drawn with its other picture).
    fresh(0);
    std::set<int> tabsShown;
    for (const RECT& tab : patches(TAB)) {
        const POINT c = centre(tab);
        pointer.Click(c.x, c.y);
        pointer.MoveTo(1, 1);
        tabsShown.insert(SettingsWindow::CurrentTab);
        SettingsWindow::CurrentTab = 0;
    }
    EXPECT_EQ(tabsShown, (std::set<int>{1, 2, 3}));

    // Each list opens under a press on its box and takes the row under a press there.
    for (int tab : {0, 2, 3}) {
        fresh(tab);
        for (const RECT& list : patches(LIST)) {
            fresh(tab);
            const std::vector<int> before = [] {
                std::vector<int> v;
                for (const SettingOption& o : SettingsWindow::Options)
                    v.push_back(o.edited);
                return v;
            }();
            const POINT c = centre(list);
            pointer.Click(c.x, c.y);
            pointer.MoveTo(1, 1);
            const std::vector<RECT> rows = patches(ROW);
            ASSERT_EQ(rows.size(), 1u) << "the list drawn at " << at(list) << " did not open";
            // The row the pointer is over shows itself; the one above the last is taken.
            pointer.MoveTo(c.x, rows[0].bottom - 2);
            const std::vector<RECT> selected = patches(SELECTED);
            ASSERT_EQ(selected.size(), 1u)
                << "no row of the list drawn at " << at(list) << " is under the pointer";
            const POINT row = centre(selected[0]);
            pointer.Click(row.x, row.y);
            EXPECT_EQ(std::count(SettingsListOpen, SettingsListOpen + SETTINGS_LIST_COUNT, 1), 0) << at(list);
            int changed = 0;
            for (int id = 0; id < SET_COUNT; ++id)
                changed += SettingsWindow::Options[id].edited != before[id];
            EXPECT_EQ(changed, 1) << "the row under the press of the list drawn at " << at(list);
        }
    }

    // Reset, Save and Cancel.
    fresh(0);
    const std::vector<RECT> reset = patches(RESET), save = patches(SAVE), cancel = patches(CANCEL);
    ASSERT_EQ(reset.size(), 1u);
    ASSERT_EQ(save.size(), 1u);
    ASSERT_EQ(cancel.size(), 1u);
    SettingsWindow::Options[SET_EFFECTS].edited = 0;
    pointer.Click(centre(save[0]).x, centre(save[0]).y);
    EXPECT_EQ(SettingsWindow::Applied(SET_EFFECTS), 0) << "Save drawn at " << at(save[0]);
    ASSERT_TRUE(gameDir.dir().exists("game.ini"));
    EXPECT_NE(gameDir.dir().read("game.ini").find("Width=1024"), std::string::npos);
    EXPECT_TRUE(SettingsWindow::IsOpen);
    pointer.Click(centre(reset[0]).x, centre(reset[0]).y);
    EXPECT_EQ(SettingsWindow::Edited(SET_EFFECTS), 1) << "Reset drawn at " << at(reset[0]);
    EXPECT_EQ(SettingsWindow::Applied(SET_EFFECTS), 0);
    pointer.Click(centre(cancel[0]).x, centre(cancel[0]).y);
    EXPECT_FALSE(SettingsWindow::IsOpen) << "Cancel drawn at " << at(cancel[0]);
}

// The sample game folder's images decode and land where the window puts them.
TEST_F(SettingsWindowDrawTest, SampleImagesDrawThePanel) {
    WinSizeX = 800;
    WinSizeY = 600;
    ASSERT_TRUE(StartDevice(800, 600));
    const std::filesystem::path from = std::filesystem::path(GAME_DATA_DIR) / "image" / "settings";
    const std::filesystem::path to = std::filesystem::path(gameDir.dir().path()) / "image" / "settings";
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(entry.path(), to / entry.path().filename());
    CreateImageMaterials();
    SettingsWindow::LoadImages();
    for (int i = 0; i < SETTINGS_IMAGE_COUNT; ++i)
        EXPECT_NE(GetImageTexture(SettingsWindow::Images[i]), nullptr) << i;
    SettingsWindow::Options[SET_WINDOWED].edited = 0;
    ClearAndBeginScene();
    SettingsWindow::Draw();
    EXPECT_EQ(Pixel(X0 + 157, Y0 + 107), 0xF0C85Au); // the marked Fullscreen box
    EXPECT_EQ(Pixel(X0 + 246, Y0 + 107), 0x0C101Au); // the unmarked Windowed box
    EXPECT_EQ(Pixel(X0 - 5, Y0 + 200), 0u);
}

// Each slider shows its knob at the level's place; a level outside 0 to 8 shows none.
TEST_F(SettingsWindowDrawTest, VolumeKnobsStandAtTheirLevel) {
    WinSizeX = 800;
    WinSizeY = 600;
    ASSERT_TRUE(StartDevice(800, 600));
    gameDir.dir().write("image/settings/window.tga", image_files::SolidTga(4, 4, 0xFF000080));
    gameDir.dir().write("image/settings/dividers.tga", image_files::SolidTga(4, 4, 0xFF000080));
    gameDir.dir().write("image/settings/volumebar.tga", image_files::SolidTga(4, 4, 0xFF00FF00));
    gameDir.dir().write("image/settings/selector.tga", image_files::SolidTga(4, 4, 0xFFFF0000));
    CreateImageMaterials();
    SettingsWindow::LoadImages();
    SettingsWindow::CurrentTab = 1;
    struct Case {
        int music, sound;
    } cases[] = {{0, 8}, {3, 5}, {12, -1}, {8, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " / " << c.sound);
        SettingsWindow::Options[SET_MUSIC_VOLUME].edited = c.music;
        SettingsWindow::Options[SET_SOUND_VOLUME].edited = c.sound;
        ClearAndBeginScene();
        SettingsWindow::Draw();
        // The bars show where no knob stands over them.
        EXPECT_EQ(Pixel(X0 + 336, Y0 + 150), c.music == 8 ? 0xFF0000u : 0x00FF00u);
        EXPECT_EQ(Pixel(X0 + 336, Y0 + 306), c.sound == 8 ? 0xFF0000u : 0x00FF00u);
        for (int level = 0; level <= 8; ++level) {
            // Below the bar only the knob covers the panel.
            const int x = X0 + 148 + 21 * level + 11;
            EXPECT_EQ(Pixel(x, Y0 + 180), level == c.music ? 0xFF0000u : 0x000080u) << "music " << level;
            EXPECT_EQ(Pixel(x, Y0 + 336), level == c.sound ? 0xFF0000u : 0x000080u) << "sound " << level;
        }
        // Where a level out of range would put its knob the panel shows.
        if (c.music > 8) EXPECT_EQ(Pixel(X0 + 148 + 21 * c.music + 11, Y0 + 180), 0x000080u);
        if (c.sound < 0 || c.sound > 8) EXPECT_EQ(Pixel(X0 + 148 + 21 * c.sound + 11, Y0 + 336), 0x000080u);
    }
}

// An open list lays its head over the box and its rows below, the last one taller, and marks the
// row under the mouse (the last with its own image).
TEST_F(SettingsWindowDrawTest, AnOpenListDrawsItsRowsAndTheOneUnderTheMouse) {
    WinSizeX = 800;
    WinSizeY = 600;
    ASSERT_TRUE(StartDevice(800, 600));
    const std::pair<const char*, uint32_t> images[] = {
        {"window.tga", 0xFF000080},
        {"dividers.tga", 0xFF000080},
        {"combo_box.tga", 0xFF808080},
        {"combo_box_down1.tga", 0xFF00FF00},
        {"combo_box_down2.tga", 0xFF0000FF},
        {"combo_box_down3.tga", 0xFFFFFF00},
        {"combo_box_down_select.tga", 0xFFFF0000},
        {"combo_box_down_select_bottom.tga", 0xFFFF00FF},
    };
    for (const auto& [name, colour] : images)
        gameDir.dir().write(std::string("image/settings/") + name, image_files::SolidTga(4, 4, colour));
    CreateImageMaterials();
    SettingsWindow::LoadImages();
    SettingsListOpen[LIST_TEXTURE_QUALITY] = 1;
    // Rows start 26 + 24 k below the box at (150, 287); x 233 lies right of every row's text.
    const int rowY[4] = {287 + 26, 287 + 50, 287 + 74, 287 + 98};
    struct Case {
        int mouseRow; // -1: the mouse is away
        uint32_t rows[4];
    } cases[] = {
        {-1, {0x0000FF, 0x0000FF, 0x0000FF, 0xFFFF00}},
        {1, {0x0000FF, 0xFF0000, 0x0000FF, 0xFFFF00}},
        {3, {0x0000FF, 0x0000FF, 0x0000FF, 0xFF00FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouseRow);
        MouseViewX = MousePosX = c.mouseRow < 0 ? 0 : X0 + 233;
        MouseViewY = MousePosY = c.mouseRow < 0 ? 0 : Y0 + rowY[c.mouseRow] + 12;
        ClearAndBeginScene();
        SettingsWindow::Draw();
        EXPECT_EQ(Pixel(X0 + 233, Y0 + 289), 0x00FF00u); // the head over the box
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Pixel(X0 + 233, Y0 + rowY[k] + 1), c.rows[k]) << "row " << k;
            EXPECT_EQ(Pixel(X0 + 233, Y0 + rowY[k] + 22), c.rows[k]) << "row " << k;
        }
        EXPECT_EQ(Pixel(X0 + 233, Y0 + rowY[3] + 24), c.rows[3]); // the last row is 25 high
        EXPECT_EQ(Pixel(X0 + 233, Y0 + rowY[3] + 25), 0x000080u);
    }
    // Closed, the box alone shows.
    SettingsListOpen[LIST_TEXTURE_QUALITY] = 0;
    MouseViewX = MousePosX = MouseViewY = MousePosY = 0;
    ClearAndBeginScene();
    SettingsWindow::Draw();
    EXPECT_EQ(Pixel(X0 + 233, Y0 + 289), 0x808080u);
    EXPECT_EQ(Pixel(X0 + 233, Y0 + rowY[0] + 12), 0x000080u);
}

} // namespace
