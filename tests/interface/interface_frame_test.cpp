// The in-game interface drawn by the game frame over the sample field: the main bar with its
// gauges, and the system menu and the settings window opened and closed with the mouse. With
// INTERFACE_SNAPSHOT_DIR set, each frame is also saved there as a PNG.
#include "../engine/device_fixture.h"
#include "interface_fixture.h"

#include "app/game_camera.h"
#include "app/graphics_start.h"
#include "app/shell_services.h"
#include "base/shell_state.h"
#include "d3dx9.h"
#include "engine/ase_stage.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "gamedata/motion_states.h"
#include "interface/char_status.h"
#include "interface/help_box.h"
#include "interface/party_window.h"
#include "interface/premium_state.h"
#include "interface/quest_box_links.h"
#include "interface/quest_window.h"
#include "interface/warp_gate_window.h"
#include "items/item_table.h"
#include "items/trade_family.h"
#include "net/chat_log.h"
#include "net/message_families.h"
#include "protocol/trade_messages.h"
#include "support/trade_guard.h"
#include "support/message_box_guard.h"
#include "support/quest_state_guard.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/player_pointer.h"
#include "support/message_box_guard.h"
#include "support/quest_state_guard.h"
#include "units/unit_services.h"
#include "world/field_record.h"
#include "world/world_services.h"
#include "units/model_cache.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace interface_test {
namespace {

class InterfaceFrameTest : public device_test::DeviceFixture {
  protected:
    // The interface starts, steps, draws and closes the clan module.
    testing_support::ClanModuleGuard clanModule;
    SavedGlobals saved;
    // The frames step the message boxes (their shared step counter).
    testing_support::MessageBoxGuard boxes_;
    testing_support::ScopedLiveEffects liveEffects; // the game start initialises the effect master
    // What the game start sets.
    testing_support::ScopedConfig savedConfig;
    testing_support::ScopedValue<DWORD> savedAutoSave{dwAutoSaveTime};
    testing_support::ScopedValue<DWORD> savedSaveSent{dwSaveSentTime};
    testing_support::ScopedValue<int> savedSaveRetries{SaveRetryCount};
    smUNIT player{};
    smUNITINFO* savedInfo = PlayerInfo;
    smUNIT* savedUnit = PlayerUnit;
    std::unique_ptr<sFIELD[]> savedFields{new sFIELD[FIELD_TABLE_SIZE]};
    int savedFieldCount = FieldCount;
    int frames = 0;

    void SetUp() override {
        // Kept before the device fixture sets its own screen size, so the test leaves the size
        // it found.
        KeepInterfaceState(saved);
        DeviceFixture::SetUp();
        InitSinCosTables();
        for (const char* folder : {"field/zorodive", "field/forest", "effect/sky", "image/dovarada",
                                   "image/settings", "image/zezovuro", "image/clanimage", "image/party"}) {
            std::filesystem::create_directories(gameDir.dir().file(folder));
            std::filesystem::copy(std::string(GAME_DATA_DIR) + "/" + folder, gameDir.dir().file(folder),
                                  std::filesystem::copy_options::recursive);
        }
        std::memcpy(static_cast<void*>(savedFields.get()), FieldTable, sizeof(FieldTable));
        player = smUNIT{};
        PlayerUnit = &player;
        PlayerInfo = &player.smCharInfo;
        MainSky.ReleaseSets();
        MainSky.Init();
        MainSky.loaded = 0;
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        LeftButtonHeld = RightButtonHeld = 0;
        MainBarState = sMAIN_BAR_STATE{};
        SettingsWindow::IsOpen = false;
        ActiveChatEdit = nullptr;
    }
    void TearDown() override {
        CloseInterface();
        FreeImageMaterials();
        CloseStagePair();
        // The game's entry preloads the ground models the sample folder holds.
        FreeModelCaches();
        InitModelCaches();
        MainSky.ReleaseSets();
        MainSky.Init();
        MainSky.loaded = 0;
        MainPipeline.SetMaterials(nullptr);
        PlayerUnit = savedUnit;
        PlayerInfo = savedInfo;
        std::memcpy(static_cast<void*>(FieldTable), savedFields.get(), sizeof(FieldTable));
        FieldCount = savedFieldCount;
        ClearInputLatches();
        DeviceFixture::TearDown();
    }

    // The game's entry into the sample field at that screen size, with the interface made.
    void EnterGame(int width, int height) {
        ASSERT_TRUE(StartDevice(width, height));
        WinSizeX = width;
        WinSizeY = height;
        ScreenCentreX = width / 2;
        ScreenCentreY = height / 2;
        SetProjection(0.7139983f, width, height, 20.0f, 4000.0f);
        MainPipeline.AllocateBuffers(0);
        ASSERT_EQ(InitSky(), 1);
        delete LoadAseStage("field\\zorodive\\village-2.ase", nullptr);
        ASSERT_EQ(InitStartField(), 1);
        ASSERT_EQ(InitGamePlay(), 1); // stands the player on the field's start point
        ResetSky();
        StartCameraEasingAtPlayer();
        CreateImageMaterials();
        MainPipeline.SetMaterials(ImageMaterials);
        InitInterface();
        smUNITINFO& p = player.smCharInfo;
        p.level = 12;
        p.life = 75, p.lifeMax = 100;
        p.mana = 30, p.manaMax = 120;
        p.stamina = 60, p.staminaMax = 60;
        GameHour = 14;
    }

    // The interface's logic step as the frame loop runs it in the game view.
    static void InterfaceStep() {
        MapMouseToInterface(&MousePosX, &MousePosY, 1);
        MainInterface();
        MapMouseToInterface(&MousePosX, &MousePosY, 0);
    }
    testing_support::PlayerPointer pointer{InterfaceStep};
    // The mouse moved to (x, y) on the screen and a step there.
    void Step(int x, int y) { pointer.MoveTo(x, y); }
    void Click(int x, int y) { pointer.Click(x, y); }

    // Draws a game frame and keeps its pixels (saved as a PNG when asked).
    void Frame(const char* snapshot) {
        GameCamera camera{};
        ComputeFrameCamera(&camera);
        smPlayD3D(camera.x, camera.y, camera.z, camera.angleX & 4095, camera.angleY & 4095,
                  camera.angleZ & 4095);
        ++frames;
        SaveBackBufferWhenAsked("INTERFACE_SNAPSHOT_DIR", snapshot);
    }
    static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }
    static bool Reddish(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 2 * ((rgb >> 8) & 0xFF) + 20; }
    static bool Bluish(uint32_t rgb) { return (rgb & 0xFF) > 2 * ((rgb >> 16) & 0xFF) + 20; }
    // The pixels of a rectangle of the last frame, and how many of two such differ.
    static std::vector<uint32_t> FramePixels(int left, int top, int width, int height) {
        std::vector<uint32_t> pixels;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                pixels.push_back(BackBufferPixel(x, y));
        return pixels;
    }
    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
};

TEST_F(InterfaceFrameTest, TheMainBarDrawsOverTheFieldAndOpensAndClosesItsWindows) {
    EnterGame(800, 600);
    Step(400, 300);
    Frame("interface_1_bar.png");
    EXPECT_NE(Pixel(400, 100), 0u) << "the sky over the field";
    EXPECT_NE(Pixel(400, 400), 0u) << "the town square under the player";
    EXPECT_EQ(Pixel(580, 595), 0x22283Au) << "the right panel";
    EXPECT_TRUE(Reddish(Pixel(327, 585))) << "a life gauge three quarters full";
    EXPECT_FALSE(Reddish(Pixel(327, 510))) << "its empty top";
    EXPECT_TRUE(Bluish(Pixel(473, 590))) << "the mana gauge";

    // The status button's hover label, then the system menu from its button.
    Step(660, 570);
    Frame("interface_2_hover.png");
    EXPECT_EQ(MainBarState.menuHover, 1);
    Click(790, 570);
    EXPECT_EQ(MainBarState.systemMenuShown, 1);
    Step(750, 484);
    Frame("interface_3_system_menu.png");
    EXPECT_EQ(Pixel(705, 540), 0x22283Au) << "the system menu's panel";

    // Its second entry opens the settings window; the window's Cancel closes it.
    Click(750, 484);
    EXPECT_TRUE(SettingsWindow::IsOpen);
    EXPECT_EQ(MainBarState.systemMenuShown, 0);
    Step(400, 300);
    Frame("interface_4_settings.png");
    Click(187, 462);
    EXPECT_FALSE(SettingsWindow::IsOpen);
    Frame("interface_5_closed.png");
    EXPECT_EQ(Pixel(580, 595), 0x22283Au);
}

TEST_F(InterfaceFrameTest, OnATallerScreenTheBarStandsOnTheBottomEdge) {
    EnterGame(1024, 768);
    Step(400, 300);
    Frame("interface_6_wide.png");
    EXPECT_EQ(Pixel(580, 763), 0x22283Au) << "the right panel, 168 pixels lower";
    EXPECT_TRUE(Reddish(Pixel(327, 753))) << "the life gauge";
    EXPECT_EQ(Pixel(900, 758), 0x22283Au) << "the strip right of the 800 columns";
}

// After death the restart menu stands in the middle of the screen, and on a screen larger than the
// interface's 800 x 600 its buttons answer where they are drawn.
TEST_F(InterfaceFrameTest, TheRestartMenuShowsAfterDeathAndItsButtonsAnswerWhereTheyAreDrawn) {
    EnterGame(1024, 768);
    const int left = 1024 / 2 - 93, top = 768 / 2 - 163; // the menu's corner on the screen
    Step(100, 100);
    Frame("interface_restart_0_alive.png");
    const std::vector<uint32_t> alive = FramePixels(left, top, 188, 128);

    smMOTIONDEF dead{};
    dead.stateCode = MOTION_STATE_DIE;
    testing_support::ScopedValue<smMOTIONDEF*> motion{player.motion, &dead};
    testing_support::ScopedValue<int32_t> counter{player.motionStepCounter, 101};
    Step(100, 100);
    ASSERT_EQ(MainBarState.restartShown, 1);
    Frame("interface_restart_1_menu.png");
    EXPECT_GT(Differing(alive, FramePixels(left, top, 188, 128)), alive.size() / 2)
        << "the menu's panel covers the field";

    // Before the pointer comes, each of the three buttons shows what it is: its label on the panel.
    for (int buttonLeft : {21, 72, 123}) {
        const std::vector<uint32_t> button = FramePixels(left + buttonLeft, top + 22, 44, 44);
        const std::set<uint32_t> colours(button.begin(), button.end());
        EXPECT_GE(colours.size(), 3u) << "the button at " << buttonLeft << " is a blank square";
    }

    // The town button, the second of three, is drawn 72 right and 22 down of the corner.
    const std::vector<uint32_t> unlit = FramePixels(left + 72, top + 22, 44, 44);
    Step(left + 72 + 22, top + 22 + 22);
    EXPECT_EQ(MainBarState.restartHover, 2);
    Frame("interface_restart_2_town.png");
    EXPECT_GT(Differing(unlit, FramePixels(left + 72, top + 22, 44, 44)), 0u)
        << "the button under the pointer lights up";
    Click(left + 72 + 22, top + 22 + 22);
    EXPECT_EQ(MainBarState.restartChoice, 2);
    EXPECT_EQ(MainBarState.restartShown, 0);
}

// The trainer's menu stands in the middle of the screen like the restart menu: on a screen taller
// than 600 its buttons are drawn where the pointer finds them.
TEST_F(InterfaceFrameTest, OnALargerScreenTheTrainerMenuIsDrawnWhereItsButtonsAnswer) {
    EnterGame(1024, 768);
    const int left = 1024 / 2 - 123, top = 768 / 2 - 163; // the menu's corner
    Step(100, 100);
    Frame("interface_trainer_0_none.png");
    const std::vector<uint32_t> field = FramePixels(left, top, 188, 128);
    MainBarState.trainerShown = 1;
    Step(100, 100);
    Frame("interface_trainer_1_menu.png");
    const std::vector<uint32_t> menu = FramePixels(left, top, 188, 128);
    EXPECT_GT(Differing(field, menu), field.size() / 2) << "the menu's panel at its corner";
    const std::vector<uint32_t> exitUnlit = FramePixels(left + 123, top + 22, 44, 44);

    Step(left + 123 + 22, top + 22 + 22);
    EXPECT_EQ(MainBarState.trainerHover, 3);
    Frame("interface_trainer_2_exit.png");
    EXPECT_GT(Differing(exitUnlit, FramePixels(left + 123, top + 22, 44, 44)), 0u)
        << "the exit button under the pointer lights up";
    Click(left + 123 + 22, top + 22 + 22);
    EXPECT_EQ(MainBarState.trainerShown, 0);
    EXPECT_EQ(bSkillTrainMode, 3);
}

// While a trainer teaches, the class-change icon of the learning texts is drawn where the
// interface's click test finds it, also on a screen taller than 600.
TEST_F(InterfaceFrameTest, OnALargerScreenTheLearningIconIsDrawnWhereItsClickIsTaken) {
    testing_support::ScopedValue<int32_t> open{SkillWindow::bOpen, 1};
    testing_support::ScopedValue<int32_t> selected{SkillWindow::selectedSkill, 0};
    testing_support::ScopedValue<int32_t> offer{TrainerOfferFlags[0], 1};
    EnterGame(1024, 768);
    Step(100, 100);
    Frame("interface_learning_0_none.png");
    const std::vector<uint32_t> before = FramePixels(241, 381, 42, 42);
    bSkillTrainMode = 1;
    Step(100, 100);
    Frame("interface_learning_1_icon.png");
    EXPECT_GT(Differing(before, FramePixels(241, 381, 42, 42)), before.size() / 2)
        << "the icon inside the area the click test takes (241..283 by 381..423)";
}

// The inventory draws the potion belt before the bar: every pixel inside the belt's back shows
// the back (its fill, with no potion on it), none the bar's panels or the experience box above.
TEST_F(InterfaceFrameTest, TheBarLeavesThePotionBeltInSight) {
    EnterGame(800, 600);
    Step(400, 300);
    Frame("interface_belt.png");
    constexpr uint32_t kBeltBack = 0x121622;
    for (int pos = 11; pos <= 13; ++pos) {
        const int32_t* r = EquipSlotTable[pos - 1].rect;
        int covered = 0, firstX = -1, firstY = -1;
        // Inside the back's one-pixel edge (the back is 77 x 25 at (495, 565)).
        for (int y = std::max(r[1], 566); y < std::min(r[3], 589); ++y)
            for (int x = std::max(r[0], 496); x < std::min(r[2], 571); ++x)
                if (Pixel(x, y) != kBeltBack && covered++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(covered, 0) << "belt place " << pos - 10 << ": first at " << firstX << ", " << firstY
                              << " shows " << std::hex << Pixel(firstX, firstY);
    }
    EXPECT_EQ(Pixel(505, 558), 0x080A10u) << "the experience box, left of its number";
}

TEST_F(InterfaceFrameTest, TheStatusPanelSlidesUpOverTheRaisedChat) {
    testing_support::QuestStateGuard quests;
    saved.Keep(CharStatusState);
    saved.Keep(ChatLogRing);
    saved.Keep(ChatHistoryScroll);
    EnterGame(800, 600);
    InterfaceMainBar::chatPinned = 1;
    for (int i = 0; i < 20; ++i)
        AddChatLine("a line of the chat log");
    Step(400, 300);
    Frame("interface_7_chat.png");
    EXPECT_EQ(Pixel(120, 570) & 0xFF, 0x9Cu) << "the first tab's strip, the selected tab lit";
    EXPECT_NE(Pixel(292, 480), 0u) << "the scroll bar of a long log";

    // The size button cycles the modes; the second draws the divider.
    Click(20, 570);
    EXPECT_EQ(CharStatusState.chatSize, 1);
    Step(270, 570);
    Click(270, 570);
    EXPECT_EQ(CharStatusState.chatTab, 4) << "the whisper tab";

    player.smCharInfo.questCode = 7; // free stat points show the arrows
    Step(660, 570);
    Click(660, 570);
    EXPECT_EQ(CharStatusWindow::isOpen, 1);
    for (int last = -1, i = 0; i < 200 && WindowSlideOffsets[0].offset != last; ++i) {
        last = WindowSlideOffsets[0].offset;
        Step(700, 300);
    }
    ASSERT_GE(WindowSlideOffsets[0].offset, 256) << "up and still";
    Step(200, 460); // over the first resistance note
    Frame("interface_8_status.png");
    EXPECT_EQ(Pixel(700, 420), 0x22283Au) << "the panel, fully up";
    EXPECT_EQ(CharStatusState.infoHover, 1);
    EXPECT_NE(Pixel(570, 440), Pixel(700, 420)) << "a stat point arrow";
}

TEST_F(InterfaceFrameTest, TheLevel100RewardShowsTheChosenWeaponAndItsArrows) {
    testing_support::QuestStateGuard quests;
    EnterGame(800, 600);
    QuestWindow::quest40 = {40, 0, 0, 13, 0, 0, 0, 0};
    QuestWindowState.shown = 1;
    QuestWindowState.choice = 2;
    Step(110, 375);
    EXPECT_EQ(QuestLeftArrowPressed, 1);
    Frame("interface_9_quest_reward.png");
    const uint32_t sky = Pixel(90, 140);
    EXPECT_NE(Pixel(122, 136), sky) << "the weapon's head";
    EXPECT_NE(Pixel(110, 375), Pixel(110, 395)) << "the pressed left arrow";
    EXPECT_NE(Pixel(340, 375), Pixel(340, 395)) << "the right arrow";
    Click(340, 375);
    EXPECT_EQ(QuestWindowState.choice, 3);
}

TEST_F(InterfaceFrameTest, TheTeleportCoresFieldListShowsItsArrowsOverTheHelpBox) {
    saved.Keep(PremiumState);
    saved.Keep(HelpBoxState);
    EnterGame(800, 600);
    ASSERT_EQ(OpenTeleportChoice(), 1);
    Step(200, 500);
    ASSERT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_PREMIUM);
    Frame("interface_9b_teleport_list.png");
    // Each arrow's plate, whose colour tells the plain picture from the pressed one.
    const uint32_t left = Pixel(105, 370), right = Pixel(335, 370);
    // The same frame without the field list's arrows: the help box alone.
    PremiumState.subState = 0;
    Frame("interface_9c_help_box_only.png");
    EXPECT_NE(Pixel(105, 370), left) << "the left arrow";
    EXPECT_NE(Pixel(335, 370), right) << "the right arrow";
    PremiumState.subState = PREMIUM_TELEPORT_CHOICE;

    // The pointer on the right arrow shows it pressed; a click there turns the page.
    Step(340, 375);
    EXPECT_EQ(PremiumState.arrowHover[1], 1);
    Frame("interface_9d_teleport_arrow.png");
    EXPECT_NE(Pixel(335, 370), right) << "the pressed right arrow";
    EXPECT_EQ(Pixel(105, 370), left);
    Click(340, 375);
    EXPECT_EQ(PremiumState.teleportChoice, 1);
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_PREMIUM) << "the next page's text";
}

TEST_F(InterfaceFrameTest, ThePartyPanelShowsTheMembersWithTheirLifeAndTheInvitePopup) {
    saved.Keep(PartyMemberRows);
    saved.Keep(PartyWindow::memberId);
    saved.Keep(PartyWindow::memberCount);
    saved.Keep(PartyWindow::inviteShown);
    saved.Keep(PartyWindow::inviteName);
    saved.Keep(PartyPanel);
    saved.Keep(PartyImages);
    EnterGame(800, 600);
    PartyWindow::Init(); // as the game start's effect data load registers the panel's pictures
    const struct {
        const char* name;
        int life;
    } members[] = {{"Ana", 100}, {"Bo", 50}, {"Cy", 0}};
    for (int i = 0; i < 3; ++i) {
        PartyMember m{};
        std::snprintf(m.name, sizeof m.name, "%s", members[i].name);
        m.id = 100 + i;
        m.lifePercent = members[i].life;
        m.leader = i == 0;
        SetPartyMember(&m, i);
    }
    SetPartyMemberCount(3);
    SelectPartyWindowTab(1);
    PartyWindow::slideState = PARTY_SLIDE_IN;
    for (int i = 0; i < 40 && PartyWindow::slideState != PARTY_SLIDE_SHOWN; ++i)
        PartyWindow::Main();
    ASSERT_EQ(PartyWindow::slideState, PARTY_SLIDE_SHOWN);
    std::snprintf(PartyWindow::inviteName, sizeof PartyWindow::inviteName, "Wren");
    PartyWindow::inviteShown = 1;
    PartyPanel.inviteSteps = 0;
    PartyPanel.inviteFrames = 0;
    Step(400, 300);
    Frame("interface_10_party.png");
    // Life bars 94 pixels wide from (630, row + 15), rows 30 apart from y 193.
    EXPECT_TRUE(Bluish(Pixel(720, 209))) << "a full bar is blue to its end";
    EXPECT_TRUE(Bluish(Pixel(640, 239))) << "half a bar is blue at its start";
    EXPECT_TRUE(Reddish(Pixel(720, 239))) << "and red past the half";
    EXPECT_TRUE(Reddish(Pixel(640, 269))) << "no life: all red";
    EXPECT_NE(Pixel(PARTY_INVITE_X + 150, PARTY_INVITE_Y + 20),
              Pixel(PARTY_INVITE_X - 20, PARTY_INVITE_Y + 20))
        << "the invite popup's OK button";
}

TEST_F(InterfaceFrameTest, TheWarpGateMapShowsItsMarkersAndItsCloseButtonClosesIt) {
    saved.Keep(WarpGateState);
    saved.Keep(SelectedWarpGate);
    saved.Keep(InventoryWindow::page1);
    saved.Keep(InventoryWindow::page2);
    EnterGame(800, 600);
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
    InventoryWindow::page1[0].itemCode = 0x08030300;
    InventoryWindow::page1[0].inUse = 1;
    ASSERT_EQ(WarpGateWindow::Open(), 1);
    const int markerX = 472 + 88, markerY = 120 + 84; // the third destination
    Step(markerX + 8, markerY + 8);
    EXPECT_EQ(WarpGateState.hovered, 2);
    Frame("interface_11_warp_gate.png");
    const uint32_t grass = Pixel(472 + 30, 120 + 150);
    EXPECT_GT((grass >> 8) & 0xFF, (grass >> 16) & 0xFF) << "the map's green valley";
    EXPECT_NE(Pixel(472 + 78 + 8, 120 + 116 + 8), grass) << "a marker on it";
    EXPECT_EQ(Pixel(472 + 158 + 8, 120 + 137 + 3), Pixel(472 + 158 + 20, 120 + 137 + 3))
        << "no marker where the item offers no destination";

    Click(472 + 184 + 16, 120 + 218 + 10);
    EXPECT_EQ(WarpGateWindowOpen, 0);
    for (int i = 0; i < 40; ++i)
        Step(400, 300); // the rings fade out
    Frame("interface_12_warp_gate_closed.png");
    EXPECT_NE(Pixel(472 + 30, 120 + 150), grass) << "the field shows again";
}

} // namespace
} // namespace interface_test

namespace interface_test {
namespace {

// The colours of the sample's trade pictures (tools/make_trade_family_images.py): the request
// box's accept and decline buttons, the accept button lit, and the trade window's gold, check and
// cancel buttons, each read off a pixel of the button's fill.
constexpr uint32_t kButtonFill = 0x3A4662, kButtonLit = 0x5C709C, kDeclineFill = 0x96342C,
                   kGoldFill = 0xC49C30;

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

// A player standing beside ours asks for a trade: the request box shows his name with its accept
// and decline buttons, the accept lit under the pointer. Accepted, the trade window slides in with
// its gold, check and cancel buttons drawn from their pictures.
TEST_F(InterfaceFrameTest, ATradeRequestShowsItsBoxAndTheTradeWindowItsButtons) {
    testing_support::TradeGuard trade;
    saved.Keep(OtherUnits[0]);
    saved.Keep(PortraitState);
    saved.Keep(PartyListNames);
    EnterGame(800, 600);
    constexpr int kOwnId = 500, kPartnerId = 77;
    // He stands 100 units east of the player (put there again before each of his messages: the
    // frames' unit upkeep drops a unit that no stream keeps).
    auto receive = [&](int step) {
        PlayerUnit->serverId = kOwnId;
        smUNIT& partner = OtherUnits[0];
        std::memset(static_cast<void*>(&partner.smCharInfo), 0, sizeof partner.smCharInfo);
        partner.inUse = partner.ready = 1;
        partner.serverId = kPartnerId;
        partner.pX = PlayerUnit->pX + 100 * 256;
        partner.pY = PlayerUnit->pY;
        partner.pZ = PlayerUnit->pZ;
        std::snprintf(partner.smCharInfo.szName, sizeof partner.smCharInfo.szName, "%s", "Wren");
        const sTRADE_REQUEST_MESSAGE m = MakeTradeRequest(step, kOwnId, kPartnerId);
        return RecvTradeMessage(nullptr, &m, static_cast<int>(sizeof m));
    };

    Step(400, 300);
    Frame("interface_trade_1_world.png");
    const uint32_t worldAccept = Pixel(652, 28), worldDecline = Pixel(652, 49), worldFrame = Pixel(600, 60);
    ASSERT_EQ(receive(TRADE_STEP_ASK), 1);
    ASSERT_EQ(TradeWindow::requestPending, 1);
    Step(400, 300);
    Frame("interface_trade_2_request.png");
    EXPECT_TRUE(Near(Pixel(652, 28), kButtonFill)) << std::hex << Pixel(652, 28) << " was " << worldAccept;
    EXPECT_TRUE(Near(Pixel(652, 49), kDeclineFill)) << std::hex << Pixel(652, 49) << " was " << worldDecline;
    EXPECT_NE(Pixel(600, 60), worldFrame) << "the box's frame round the name";
    Step(659, 23);
    EXPECT_EQ(TradeWindow::requestAnswer, 1);
    Frame("interface_trade_3_accept_lit.png");
    EXPECT_TRUE(Near(Pixel(652, 28), kButtonLit)) << std::hex << Pixel(652, 28);

    // The partner's answer to the accept opens the window; it slides in.
    Click(659, 23);
    EXPECT_EQ(TradeWindow::requestPending, 0);
    ASSERT_EQ(receive(TRADE_STEP_START), 1);
    ASSERT_EQ(TradeWindow::isOpen, 1);
    for (int last = -1, i = 0; i < 200 && WindowSlideOffsets[4].offset != last; ++i) {
        last = WindowSlideOffsets[4].offset;
        Step(400, 300);
    }
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    ASSERT_EQ(left, 0) << "the window is fully in";
    Frame("interface_trade_4_window.png");
    EXPECT_TRUE(Near(Pixel(left + 250, 208), kGoldFill)) << std::hex << Pixel(left + 250, 208);
    EXPECT_TRUE(Near(Pixel(left + 255, y0 + 313), kButtonFill)) << std::hex << Pixel(left + 255, y0 + 313);
    EXPECT_TRUE(Near(Pixel(left + 307, y0 + 317), kDeclineFill)) << std::hex << Pixel(left + 307, y0 + 317);
    // The gold button is lit under the pointer, where its hover is.
    Step(left + 257, 215);
    EXPECT_EQ(TradeFamily.hoverButton, TRADE_BUTTON_GOLD);
    Frame("interface_trade_5_gold_lit.png");
    EXPECT_FALSE(Near(Pixel(left + 250, 208), kGoldFill)) << "lit: " << std::hex << Pixel(left + 250, 208);
}

} // namespace
} // namespace interface_test
