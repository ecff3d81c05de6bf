// The main bar: its gauges and texts, day and night, the buttons and menus under the mouse, the
// restart menu after death and the pop-ups.
#include "interface_fixture.h"

#include "clan/clan_dialogs.h"
#include "engine/d3d_device.h"
#include "effects/master/live_effects.h"
#include "gamedata/motion_states.h"
#include "interface/interface_fonts.h"
#include "interface/item_flow.h"
#include "interface/quest_services.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/message_box_guard.h"
#include "support/player_pointer.h"
#include "support/recording_font.h"
#include "world/experience.h"
#include "world/field_record.h"
#include "world/stage_pair.h"

#include <memory>

namespace interface_test {
namespace {

class MainBarTest : public InterfaceFixture {
  protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        MainBarState = sMAIN_BAR_STATE{};
        WinSizeX = 800;
        WinSizeY = 600;
        RelayoutMainBar();
        ActiveChatEdit = nullptr;
        InterfaceMainBar::chatPinned = 0;
        CharStatusWindow::isOpen = InventoryWindow::isOpen = SkillWindow::bOpen = 0;
        SettingsWindow::IsOpen = false;
    }
    // A click passes the message boxes' gate first: they start closed.
    testing_support::MessageBoxGuard boxes_;
    testing_support::PlayerPointer pointer{testing_support::InterfaceStep{"InterfaceMainBar"}};
    // The mouse moved to (x, y), on the screen as in the interface, and a step of the bar there.
    void StepAt(int x, int y) { pointer.MoveTo(x, y); }
    void ClickAt(int x, int y) { pointer.Click(x, y); }
};

TEST_F(MainBarTest, GaugeFillIsTheShareOfItsHeightAndEmptyWithoutAMaximum) {
    struct Case {
        int64_t value, maximum;
        int height, fill;
    } cases[] = {
        {50, 100, 94, 47}, {100, 100, 94, 94}, {150, 100, 94, 94}, {1, 3, 76, 25},
        {0, 100, 94, 0},   {10, 0, 94, 0},     {-5, 100, 86, 0},   {5, -1, 86, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GaugeFill(c.value, c.maximum, c.height), c.fill) << c.value << "/" << c.maximum;
}

TEST_F(MainBarTest, GaugesRefillOnlyWhenTheirValueChanges) {
    SetVitals(50, 100, 0, 0, 38, 76);
    ResetStatBarFills();
    EXPECT_EQ(MainBarState.fill[0], 47);
    EXPECT_EQ(MainBarState.fill[1], 0) << "no mana maximum: empty";
    EXPECT_EQ(MainBarState.fill[2], 38);
    EXPECT_EQ(MainBarState.gaugesFilled, 1);

    info.lifeMax = 200; // the same life, a new maximum: not looked at again
    UpdateStatBarFills();
    EXPECT_EQ(MainBarState.fill[0], 47);
    info.life = 150;
    UpdateStatBarFills();
    EXPECT_EQ(MainBarState.fill[0], 70);
    info.life = 51;
    UpdateStatBarFills();
    EXPECT_EQ(MainBarState.fill[0], 23);
}

TEST_F(MainBarTest, TheExperienceTextHasThreeDecimals) {
    struct Case {
        int64_t progress, span;
        int level;
        const char* text;
    } cases[] = {
        {1234, 10000, 10, "12.340%  "},
        {5, 100000, 10, "0.005%  "},
        {50, 100000, 10, "0.050%  "},
        {0, 0, 10, "0.000%  "},
        {-40, 1000, 10, "0.000%  "},
        {5000000000LL, 10000000000LL, 90, "50.000%  "},
        {20000000000LL, 10000000000LL, 90, "99.999%  "},
        {20000, 10000, 50, "200.000%  "},
    };
    char text[64];
    for (const Case& c : cases) {
        FormatExpPercent(c.progress, c.span, c.level, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.progress << "/" << c.span;
    }
}

TEST_F(MainBarTest, DayAndNightFollowTheGameHour) {
    struct Case {
        int hour, phase, progress, day;
    } cases[] = {
        {23, 2, 50, 0}, {0, 2, 10, 0},  {3, 2, 40, 0},  {4, 1, 0, 0},
        {8, 1, 10, 1},  {12, 1, 21, 1}, {18, 1, 36, 1}, {22, 1, 47, 0},
    };
    for (const Case& c : cases) {
        UpdateDayNight(c.hour);
        EXPECT_EQ(MainBarState.dayPhase, c.phase) << c.hour;
        EXPECT_EQ(MainBarState.progress, c.progress) << c.hour;
        EXPECT_EQ(MainBarState.dayFlag, c.day) << c.hour;
        EXPECT_EQ(MainBarState.nightFlag, !c.day) << c.hour;
    }
}

TEST_F(MainBarTest, ButtonsAreHitInsideTheirEdgesOnly) {
    struct Case {
        int x, y, menu, small;
    } cases[] = {
        {648, 570, 0, 0}, {649, 570, 1, 0}, {673, 570, 0, 0}, {674, 570, 2, 0}, {772, 570, 5, 0},
        {773, 570, 6, 0}, {796, 570, 6, 0}, {797, 570, 0, 0}, {660, 560, 0, 0}, {660, 586, 1, 0},
        {570, 556, 0, 1}, {595, 570, 0, 0}, {600, 570, 0, 2}, {630, 580, 0, 3}, {630, 581, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuButtonAt(c.x, c.y), c.menu) << c.x << "," << c.y;
        EXPECT_EQ(SmallButtonAt(c.x, c.y), c.small) << c.x << "," << c.y;
    }
}

TEST_F(MainBarTest, TheSmallButtonsSwitchRunCameraAndMinimap) {
    InterfaceMainBar::runFlag = 1;
    InterfaceMainBar::cameraMode = 0;
    InterfaceMainBar::minimapShown = 0;
    ClickAt(580, 570);
    EXPECT_EQ(InterfaceMainBar::runFlag, 0);
    for (int expected : {1, 2, 0}) {
        ClickAt(608, 570);
        EXPECT_EQ(InterfaceMainBar::cameraMode, expected);
    }
    ClickAt(634, 570);
    EXPECT_EQ(InterfaceMainBar::minimapShown, 1);
}

TEST_F(MainBarTest, MenuButtonsOpenTheirWindowsOnRelease) {
    InventoryWindow::isOpen = 1;
    StepAt(660, 570);
    EXPECT_EQ(MainBarState.menuHover, 1);
    pointer.Press();
    EXPECT_EQ(MainBarState.menuPressed, 1);
    EXPECT_EQ(CharStatusWindow::isOpen, 0) << "nothing opens before the release";
    pointer.Release();
    EXPECT_EQ(CharStatusWindow::isOpen, 1);
    EXPECT_EQ(InventoryWindow::isOpen, 0) << "the status window closes the inventory";
    EXPECT_EQ(MainBarState.menuPressed, 0);
    EXPECT_EQ(MainBarState.firstOpenDone, 1);

    ClickAt(735, 570); // 4: the party tab
    EXPECT_EQ(PartyWindow::tab, 1);
    ClickAt(790, 570); // 6: the system menu
    EXPECT_EQ(MainBarState.systemMenuShown, 1);
    EXPECT_EQ(CharStatusWindow::isOpen, 0) << "the system menu closes the main windows";
    ClickAt(660, 570);
    ClickAt(660, 570);
    EXPECT_EQ(CharStatusWindow::isOpen, 0) << "a second click closes it again";

    // The release acts on the button under the pointer, wherever the press was.
    StepAt(400, 300);
    pointer.Press();
    StepAt(660, 570);
    EXPECT_EQ(MainBarState.menuPressed, 0);
    pointer.Release();
    EXPECT_EQ(CharStatusWindow::isOpen, 1) << "a release over the status button";
    StepAt(660, 570);
    pointer.Press();
    StepAt(400, 300);
    pointer.Release();
    EXPECT_EQ(CharStatusWindow::isOpen, 1) << "a release away from the buttons does nothing";
    EXPECT_EQ(MainBarState.menuPressed, 0);
}

TEST_F(MainBarTest, TheSystemMenuOpensTheSettingsAndHidesItself) {
    MainBarState.systemMenuShown = 1;
    StepAt(750, 484);
    EXPECT_EQ(MainBarState.systemMenuHover, 2);
    pointer.Press();
    EXPECT_TRUE(SettingsWindow::IsOpen);
    EXPECT_EQ(MainBarState.systemMenuShown, 0);
    pointer.Release();

    MainBarState.systemMenuShown = 1;
    for (auto [y, hover] : {std::pair{514, 1}, {545, 3}, {530, 0}}) {
        StepAt(750, y);
        EXPECT_EQ(MainBarState.systemMenuHover, hover) << y;
    }
}

TEST_F(MainBarTest, CtrlEnterPinsTheChatBox) {
    Key(VK_RETURN, true);
    InterfaceMainBar::KeyDown();
    EXPECT_EQ(InterfaceMainBar::chatPinned, 0) << "Enter alone is the chat's";
    ClearInputLatches();
    Key(VK_CONTROL, true);
    InterfaceMainBar::KeyDown();
    EXPECT_EQ(InterfaceMainBar::chatPinned, 1);
    InterfaceMainBar::KeyDown();
    EXPECT_EQ(InterfaceMainBar::chatPinned, 1) << "once per press";
    Key(VK_RETURN, false);
    Key(VK_CONTROL, false);
}

TEST_F(MainBarTest, TheChatBoxRisesOverAnOpenWindowAndItsButtonUnpinsIt) {
    InterfaceMainBar::chatPinned = 1;
    StepAt(400, 300);
    EXPECT_EQ(MainBarState.chatRaise, 0);
    EXPECT_EQ(MainBarState.chatState, 1);
    EXPECT_EQ(InterfaceMainBar::chatLayoutSmall, 0);
    SkillWindow::bOpen = 1;
    StepAt(400, 300);
    EXPECT_EQ(MainBarState.chatRaise, 170);
    EXPECT_EQ(MainBarState.chatState, 2);
    EXPECT_EQ(InterfaceMainBar::chatLayoutSmall, 1);
    ClickAt(12, 420); // the button at (7, 580 - 170)
    EXPECT_EQ(InterfaceMainBar::chatPinned, 0);
    StepAt(400, 300);
    EXPECT_EQ(MainBarState.chatState, 0);
    ClickAt(12, 420);
    EXPECT_EQ(InterfaceMainBar::chatPinned, 0) << "the hidden button does not pin the box";
}

TEST_F(MainBarTest, TheGaugeTooltipShowsTheValueWithTheRunningSkillsShare) {
    SetVitals(50, 100, 20, 40, 10, 30);
    SkillWindow::lifePercent = 10;
    StepAt(325, 550);
    EXPECT_STREQ(MainBarState.tooltip, "H P : 55/100  ");
    EXPECT_EQ(MainBarState.tooltipX, 343);
    StepAt(470, 550);
    EXPECT_STREQ(MainBarState.tooltip, "M P : 20/40  ");
    StepAt(305, 550);
    EXPECT_STREQ(MainBarState.tooltip, "STM : 10/30  ");
    StepAt(100, 100);
    EXPECT_STREQ(MainBarState.tooltip, "");
}

TEST_F(MainBarTest, MenusCentreOnTheScreen) {
    WinSizeX = 1024;
    WinSizeY = 768;
    RelayoutMainBar();
    EXPECT_EQ(MainBarState.restartX, 512 - 93);
    EXPECT_EQ(MainBarState.restartY, 384 - 163);
    EXPECT_EQ(MainBarState.trainerX, 512 - 123);
    EXPECT_EQ(MainBarState.trainerTextY, 384 - 90);
}

class RestartMenuTest : public MainBarTest {
  protected:
    std::unique_ptr<smUNIT> unit = std::make_unique<smUNIT>();
    smMOTIONDEF dead{};
    void SetUp() override {
        MainBarTest::SetUp();
        dead.stateCode = MOTION_STATE_DIE;
        unit->motion = &dead;
        unit->motionStepCounter = 101;
        // A level-20 character just at the start of its level cannot pay the death penalty.
        unit->smCharInfo.level = 20;
        SetCharExp(&unit->smCharInfo, static_cast<int32_t>(LevelExpTable[19]), 0);
        PlayerUnit = unit.get();
    }
    // The middle of restart button n (1..3) on the screen.
    int ButtonX(int n) const { return MainBarState.restartX + 21 + 51 * (n - 1) + 22; }
    int ButtonY() const { return MainBarState.restartY + 44; }
};

TEST_F(RestartMenuTest, ShowsAfterTheDeadMotionAndPicksTheTownAfterTwentySeconds) {
    unit->motionStepCounter = 100;
    StepAt(0, 0);
    EXPECT_EQ(MainBarState.restartShown, 0);
    unit->motionStepCounter = 101;
    StepAt(0, 0);
    EXPECT_EQ(MainBarState.restartShown, 1);
    EXPECT_EQ(MainBarState.fieldRestartRefused, 1) << "the penalty cannot be paid";
    for (int step = 2; step < 1400; ++step)
        StepAt(0, 0);
    EXPECT_EQ(MainBarState.restartShown, 1);
    StepAt(0, 0);
    EXPECT_EQ(MainBarState.restartShown, 0);
    EXPECT_EQ(MainBarState.restartChoice, 2);
    EXPECT_EQ(MainBarState.restartCooldown, 1);
    for (int step = 0; step < 100; ++step)
        StepAt(0, 0);
    EXPECT_EQ(MainBarState.restartShown, 0) << "held back while the cooldown runs";
    StepAt(0, 0);
    EXPECT_EQ(MainBarState.restartShown, 1);
}

TEST_F(RestartMenuTest, ButtonsHintAndChooseUnlessTheFieldRestartIsRefused) {
    StepAt(ButtonX(2), ButtonY());
    EXPECT_EQ(MainBarState.restartHover, 2);
    EXPECT_STREQ(MainBarState.restartLine[0], " Quay trở về thành");
    StepAt(ButtonX(1), ButtonY());
    EXPECT_EQ(MainBarState.restartHover, 1);
    EXPECT_STREQ(MainBarState.restartLine[0], " Không đủ XP");
    ClickAt(ButtonX(1), ButtonY());
    EXPECT_EQ(MainBarState.restartShown, 1) << "restarting here is refused";
    ClickAt(ButtonX(3), ButtonY());
    EXPECT_EQ(MainBarState.restartChoice, 3);
    EXPECT_EQ(MainBarState.restartShown, 0);
}

TEST_F(RestartMenuTest, EachButtonHasItsLinesAndTheFieldRestartItsPlaces) {
    testing_support::ScopedValue<sPLAY_STAGE_PAIR> pair{PlayStagePair};
    sFIELD field{};
    PlayStagePair.field[0] = &field;
    unit->stageSlot = 0;
    struct Case {
        const char* what;
        bool canPay;
        int fieldType, button, hover;
        const char *first, *second;
        int choiceOnClick;
    } cases[] = {
        {"here, unpaid", false, FIELD_TYPE_FOREST, 1, 1, " Không đủ XP", " để bắt đầu lại từ chỗ này", 0},
        {"here", true, FIELD_TYPE_FOREST, 1, 1, " Bắt đầu lại từ chỗ này", " Phạt thêm (Gold/XP) 1%", 1},
        {"here, in a castle field", true, FIELD_TYPE_CASTLE, 1, 0, "", "", 0},
        {"town", true, FIELD_TYPE_FOREST, 2, 2, " Quay trở về thành", "", 2},
        {"quit", false, FIELD_TYPE_FOREST, 3, 3, " Thoát Game", "", 3},
    };
    for (const Case& c : cases) {
        MainBarState = sMAIN_BAR_STATE{};
        RelayoutMainBar();
        field.FieldType = c.fieldType;
        SetCharExp(&unit->smCharInfo,
                   static_cast<int32_t>(LevelExpTable[c.canPay ? 20 : 19] - (c.canPay ? 1 : 0)), 0);
        StepAt(ButtonX(c.button), ButtonY());
        EXPECT_EQ(MainBarState.restartHover, c.hover) << c.what;
        EXPECT_STREQ(MainBarState.restartLine[0], c.first) << c.what;
        EXPECT_STREQ(MainBarState.restartLine[1], c.second) << c.what;
        ClickAt(ButtonX(c.button), ButtonY());
        EXPECT_EQ(MainBarState.restartChoice, c.choiceOnClick) << c.what;
        EXPECT_EQ(MainBarState.restartShown, c.choiceOnClick ? 0 : 1) << c.what;
    }
}

TEST_F(RestartMenuTest, TheShopPassWritesTheHoveredButtonsLinesUnderTheMenu) {
    testing_support::TextRecordingFont font;
    testing_support::ScopedValue<ID3DXFont*> normal(InterfaceFonts[INTERFACE_FONT_NORMAL], &font);
    const auto menuRows = [&] {
        std::vector<std::pair<std::string, int>> rows;
        for (const testing_support::TextRecordingFont::Row& r : font.rows)
            if (r.x == 400 - 70) rows.emplace_back(r.text, r.y);
        return rows;
    };
    ShopWindow::DrawText();
    EXPECT_TRUE(menuRows().empty()) << "no menu while alive";
    StepAt(ButtonX(2), ButtonY());
    ShopWindow::DrawText();
    using Rows = std::vector<std::pair<std::string, int>>;
    ASSERT_EQ(MainBarState.restartHover, 2);
    EXPECT_EQ(menuRows(), (Rows{{MainBarState.restartLine[0], 300 - 90}, {"", 300 - 90 + 16}}))
        << "the town button's line, and under it its empty second line";
    font.rows.clear();
    ClickAt(ButtonX(2), ButtonY());
    ShopWindow::DrawText();
    EXPECT_TRUE(menuRows().empty()) << "gone with the choice";
}

TEST_F(MainBarTest, PopUpsTakeTheFirstFreeSlotHoldThenFade) {
    EXPECT_EQ(AddBarPopup(0), 0);
    EXPECT_EQ(AddBarPopup(4), 0);
    for (int i = 0; i < BAR_POPUP_MAX; ++i)
        EXPECT_EQ(AddBarPopup(1 + i % 3), 1) << i;
    EXPECT_EQ(AddBarPopup(2), 0) << "all ten slots are used";
    const sBAR_POPUP& p = MainBarState.popups[0];
    EXPECT_EQ(p.x, 354);
    EXPECT_EQ(p.y, 488);
    for (int step = 0; step < 25; ++step)
        UpdateBarPopups();
    EXPECT_EQ(p.alpha, 255) << "held for the first two 255-age bands";
    UpdateBarPopups();
    EXPECT_EQ(p.alpha, 245);
    EXPECT_EQ(p.width, 131);
    EXPECT_EQ(p.x, 353);
    int steps = 0;
    while (p.used && steps < 100) {
        UpdateBarPopups();
        ++steps;
    }
    EXPECT_EQ(p.used, 0);
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(AddBarPopup(3), 1) << "a freed slot takes the next pop-up";
}

// The trainer's learning texts are drawn while the training lasts: it lasts while its skill panel
// is open, and ends at the bar's next step once the panel was shut by any way (the close-all an
// Escape asks for, the S key's toggle), the next talk held five seconds as the close of the
// trainer's menu holds it. A mode other than learning is not ended.
TEST_F(MainBarTest, TheTrainingEndsWithItsSkillPanel) {
    testing_support::ScopedValue<DWORD> clock{GameClock, 20000};
    testing_support::ScopedValue<uint32_t> allowed{TrainerTalkAllowedAt, 0};
    struct Case {
        const char* what;
        int mode;
        void (*shut)();
        int modeAfter;
        uint32_t allowedAfter;
    } cases[] = {
        {"the panel left open", 1, [] {}, 1, 0},
        {"the panel shut by the close-all", 1, [] { InterfaceMainBar::OpenWindow(100, 0, 0); }, 0, 25000},
        {"the panel shut by its own toggle", 1, [] { SkillWindow::bOpen = 0; }, 0, 25000},
        {"the third mode, the panel shut", 3, [] { SkillWindow::bOpen = 0; }, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrainerTalkAllowedAt = 0;
        bSkillTrainMode = c.mode;
        SkillWindow::bOpen = 1;
        c.shut();
        StepAt(400, 300);
        EXPECT_EQ(bSkillTrainMode, c.modeAfter);
        EXPECT_EQ(TrainerTalkAllowedAt, c.allowedAfter);
    }
}

TEST_F(MainBarTest, TheChatLineShowsTheLastCharactersUnlessTheClanCreationHoldsTheEdit) {
    testing_support::TextRecordingFont font;
    testing_support::ScopedValue<ID3DXFont*> textFont(TextFont, &font);
    testing_support::ScopedValue<int> held(ClanMakeWindow.holdsChatEdit, 0);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    testing_support::ScopedValue<HWND> active(ActiveChatEdit, edit);
    // 50 characters, the last ones two bytes each: a cut by bytes would split one.
    std::string typed(40, 'a');
    for (int i = 0; i < 10; ++i)
        typed += "\xC3\xA9";
    SetWindowTextA(edit, typed.c_str());
    const auto chatRows = [&] {
        std::vector<std::string> texts;
        for (const testing_support::TextRecordingFont::Row& r : font.rows)
            if (r.x == 21 && r.y == 583) texts.push_back(r.text);
        return texts;
    };
    InterfaceMainBar::Draw();
    const std::string expected = "  " + std::string(34, 'a') + typed.substr(40);
    EXPECT_EQ(chatRows(), std::vector<std::string>{expected}) << "the last 44 characters, whole";

    font.rows.clear();
    ClanMakeWindow.holdsChatEdit = 1;
    InterfaceMainBar::Draw();
    EXPECT_TRUE(chatRows().empty()) << "the clan name is typed in the clan window, not the chat line";
    DestroyWindow(edit);
}

} // namespace
} // namespace interface_test
