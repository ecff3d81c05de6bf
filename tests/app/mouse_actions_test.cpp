#include "app/mouse_actions.h"
#include "app/shell_services.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "engine/camera_state.h"
#include "engine/engine_math.h"
#include "interface/guide_map.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/party_window.h"
#include "interface/quest_services.h"
#include "skills/skill_services.h"
#include "support/clan_module_guard.h"
#include "support/guards.h"
#include "support/kept_globals.h"
#include "units/unit_services.h"
#include "world/field_record.h"
#include "world/play_state.h"
#include "world/stage_pair.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class MouseActionsTest : public ::testing::Test {
  protected:
    // A portrait's clan button opens a clan dialog, whose box then keeps world clicks.
    testing_support::ClanModuleGuard clanModule;
    smUNIT player{};
    smMOTIONDEF motion{64};
    smUNIT other{};
    // Every global SetUp sets, kept from before the test: a test may run SetUp again for each case,
    // so SetUp itself cannot note what to put back.
    testing_support::KeptGlobals kept_;
    // What picking a target sets.
    testing_support::ScopedValue<int> hand_{TargetSkillHand}, action_{bTargetAction},
        autoAttack_{bAutoAttack}, hold_{bHoldAttack}, outOfReach_{bOutOfReach};

    MouseActionsTest() {
        kept_.Keep(GameMode), kept_.Keep(WinSizeX), kept_.Keep(WinSizeY), kept_.Keep(PlayerUnit);
        kept_.Keep(lpHoverChar), kept_.Keep(lpHoverItem), kept_.Keep(lpTargetChar), kept_.Keep(lpTargetItem);
        kept_.Keep(PortraitState), kept_.Keep(DoubleClickPending), kept_.Keep(ClickCounter);
        kept_.Keep(SideViewActive), kept_.Keep(GuideMapState), kept_.Keep(CameraYaw), kept_.Keep(CameraPitch);
        kept_.Keep(CameraDistance), kept_.Keep(CameraZoomGoal), kept_.Keep(CameraYawMomentum);
        kept_.Keep(CameraAutoFollow), kept_.Keep(CameraInverted), kept_.Keep(MouseViewX),
            kept_.Keep(MousePosX);
        kept_.Keep(MouseViewY), kept_.Keep(MousePosY), kept_.Keep(MouseDeltaX), kept_.Keep(MouseDeltaY);
    }

    void SetUp() override {
        GameMode = 2;
        WinSizeX = 800;
        WinSizeY = 600;
        player = smUNIT{};
        player.motion = &motion;
        player.smCharInfo.level = 30;
        PlayerUnit = &player;
        lpHoverChar = nullptr;
        lpHoverItem = nullptr;
        lpTargetChar = nullptr;
        lpTargetItem = nullptr;
        PortraitState = {};
        DoubleClickPending = {};
        ClickCounter = 0;
        SideViewActive = 0;
        GuideMapState = 0;
        CameraYaw = 0;
        CameraPitch = 48;
        CameraDistance = 100;
        CameraZoomGoal = 0;
        CameraYawMomentum = 0;
        CameraAutoFollow = 1;
        CameraInverted = 0;
        MouseViewX = MousePosX = 400;
        MouseViewY = MousePosY = 300;
        MouseDeltaX = MouseDeltaY = 0;
    }
    void TearDown() override {
        PlayerUnit = nullptr;
        lpHoverChar = nullptr;
        lpTargetChar = nullptr;
        PortraitState = {};
    }
    void MouseAt(int x, int y) {
        MouseViewX = MousePosX = x;
        MouseViewY = MousePosY = y;
    }
};

TEST_F(MouseActionsTest, OutsideTheGameEveryActionIsHandledAndNothingChanges) {
    GameMode = 1;
    EXPECT_EQ(WorldMouseAction(MOUSE_ACTION_LEFT_DOWN), 1);
    EXPECT_EQ(ClickCounter, 0);
    EXPECT_EQ(player.movingFlag, 0);
}

TEST_F(MouseActionsTest, APlayerThatCannotActRefusesEveryAction) {
    struct Case {
        const char* what;
        void (*set)(smUNIT&);
    };
    const Case cases[] = {
        {"no motion", [](smUNIT& p) { p.motion = nullptr; }},
        {"dead", [](smUNIT& p) { p.motion->stateCode = 288; }},
        {"first block flag", [](smUNIT& p) { p.actionBlock[0] = 1; }},
        {"last block flag", [](smUNIT& p) { p.actionBlock[3] = 1; }},
    };
    for (const Case& c : cases) {
        smMOTIONDEF m{64};
        smUNIT p{};
        p.motion = &m;
        c.set(p);
        PlayerUnit = &p;
        for (int code : {0, 1, 3, 11})
            EXPECT_EQ(WorldMouseAction(code), 0) << c.what << " code " << code;
        EXPECT_EQ(p.movingFlag, 0) << c.what;
        EXPECT_EQ(ClickCounter, 0) << c.what;
    }
    PlayerUnit = nullptr;
    EXPECT_EQ(WorldMouseAction(MOUSE_ACTION_LEFT_DOWN), 0);
}

TEST_F(MouseActionsTest, ClickDirectionFollowsTheCursorAndTheCameraHeading) {
    struct Case {
        int x, y, yaw, heading;
    };
    const Case cases[] = {
        // The engine's heading approximation is a few steps off the axes.
        {400, 200, 0, 4},      // straight up the screen: ahead
        {500, 300, 0, 1020},   // right: +x
        {400, 400, 0, 2044},   // down: behind
        {300, 300, 0, 3076},   // left
        {500, 300, 4000, 924}, // the camera heading adds, wrapping at a turn
        {400, 200, -16, 4084}, // a negative camera heading wraps too
        {500, 200, 0, 512},    // the diagonal
    };
    for (const Case& c : cases) {
        MouseAt(c.x, c.y);
        CameraYaw = c.yaw;
        EXPECT_EQ(GetClickDirection(), c.heading) << c.x << "," << c.y << " yaw " << c.yaw;
    }
    player.screenX = 100;
    player.screenY = 500;
    MouseAt(200, 500);
    CameraYaw = 700; // the side view ignores the camera
    EXPECT_EQ(GetSideViewDirection(), 1020);
    MouseAt(100, 400);
    EXPECT_EQ(GetSideViewDirection(), 4);
}

TEST_F(MouseActionsTest, CodesSetTheirCallsAndFlags) {
    struct Case {
        int code;
        int motion;
        bool hovered, target, sideView;
        int startMoving;
        int result, moving, clicks, sideClick, actionKind, heading;
    };
    // The cursor sits right of the screen centre: a walking player turns to 1020.
    constexpr int TOWARD_TARGET = -1; // the heading from the player to the target
    other.pX = 300 * 256;
    other.pZ = 100 * 256;
    const Case cases[] = {
        // Left down picks, counts the click, walks and turns toward the cursor.
        {1, 64, false, false, false, 0, 1, 1, 1, 0, 0, 1020},
        // A left drag turns a walking player, a standing one keeps its heading.
        {2, 80, false, false, false, 1, 1, 1, 0, 0, 0, 1020},
        {2, 80, false, false, false, 0, 1, 0, 0, 0, 0, 7},
        // Left up stops the player unless the unit he goes for is under the mouse (a unit that
        // only crossed the pointer does not keep a walk on the ground going).
        {0, 80, false, false, false, 1, 1, 0, 0, 0, 0, 7},
        {0, 80, true, false, false, 1, 1, 0, 0, 0, 0, 7},
        {0, 80, true, true, false, 1, 1, 1, 0, 0, 0, 7},
        {0, 80, false, true, false, 1, 1, 0, 0, 0, 0, 7},
        // Right up stops likewise, then turns.
        {10, 80, false, false, false, 1, 1, 0, 0, 0, 0, 7},
        {10, 80, true, false, false, 1, 1, 0, 0, 0, 0, 7},
        {10, 80, true, true, false, 1, 1, 1, 0, 0, 0, TOWARD_TARGET},
        // Right down: a side-view click; an action on the target chosen before (the player goes
        // for it) or on the unit under the cursor; or, with neither, just a click.
        {11, 64, false, false, true, 0, 1, 0, 1, 1, 0, 7},
        {11, 64, true, false, false, 0, 1, 1, 1, 0, 2, TOWARD_TARGET},
        {11, 64, false, false, false, 0, 1, 0, 1, 0, 0, 7},
        {11, 64, false, true, false, 0, 1, 1, 1, 0, 2, TOWARD_TARGET},
        // Right drag does nothing.
        {4, 80, false, false, false, 1, 1, 1, 0, 0, 0, 7},
        // Attack, skill and cheer motions hold the heading and report 0.
        {1, 256, false, false, false, 0, 0, 1, 1, 0, 0, 7},
        {2, 336, false, false, false, 1, 0, 1, 0, 0, 0, 7},
        {10, 544, true, true, false, 1, 0, 1, 0, 0, 0, 7},
        // An unknown code only turns.
        {7, 80, false, false, false, 1, 1, 1, 0, 0, 0, 1020},
    };
    for (const Case& c : cases) {
        SetUp();
        MouseAt(500, 300);
        motion.stateCode = c.motion;
        player.movingFlag = c.startMoving;
        player.angleY = 7;
        if (c.hovered) lpHoverChar = &other;
        if (c.target) lpTargetChar = &other;
        bTargetAction = c.target ? 1 : 0; // a target chosen by a click is being gone for
        SideViewActive = c.sideView;
        SCOPED_TRACE(testing::Message() << "code " << c.code << " motion " << c.motion << " hovered "
                                        << c.hovered << " target " << c.target << " side " << c.sideView);
        EXPECT_EQ(WorldMouseAction(c.code), c.result);
        EXPECT_EQ(player.movingFlag, c.moving);
        EXPECT_EQ(ClickCounter, c.clicks);
        EXPECT_EQ(player.sideViewRightClick, c.sideClick);
        EXPECT_EQ(player.actionKind, c.actionKind);
        EXPECT_EQ(player.angleY, c.heading == TOWARD_TARGET ? smHeadingTo(0, 0, 300, 100) : c.heading);
    }
}

TEST_F(MouseActionsTest, RightClickOnATargetStopsCameraFollowingAndThePortraitMode) {
    other.pX = -200 * 256;
    other.pZ = 50 * 256;
    // The unit under the cursor, or the target chosen before with nothing under the cursor.
    for (bool hovered : {true, false}) {
        SCOPED_TRACE(hovered ? "hovered" : "chosen before");
        SetUp();
        if (hovered)
            lpHoverChar = &other;
        else
            lpTargetChar = &other;
        PortraitState.mode = 1;
        WorldMouseAction(MOUSE_ACTION_RIGHT_DOWN);
        EXPECT_EQ(lpTargetChar, &other);
        EXPECT_EQ(CameraAutoFollow, 0);
        EXPECT_EQ(PortraitState.mode, 0);
        EXPECT_EQ(player.movingFlag, 1);
        EXPECT_EQ(player.angleY, smHeadingTo(0, 0, -200, 50)); // turned to the target
    }
}

// The right button on the unit under the cursor makes it the target of the right button's skill,
// whichever button acted before and also when no target was chosen before; with nothing under the
// cursor the hand and the target are left alone.
TEST_F(MouseActionsTest, RightClickOnATargetActsWithTheRightButtonsSkill) {
    smUNIT chosen{};
    struct Case {
        bool hovered;
        smUNIT* before;
        int hand;
        smUNIT* target;
    };
    const Case cases[] = {{true, nullptr, 2, &other},
                          {true, &chosen, 2, &other},
                          {false, &chosen, 1, &chosen},
                          {false, nullptr, 1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "hovered " << c.hovered << " chosen before " << (c.before != nullptr));
        SetUp();
        TargetSkillHand = 1;
        bTargetAction = c.before != nullptr;
        lpTargetChar = c.before;
        if (c.hovered) lpHoverChar = &other;
        WorldMouseAction(MOUSE_ACTION_RIGHT_DOWN);
        EXPECT_EQ(TargetSkillHand, c.hand);
        EXPECT_EQ(lpTargetChar, c.target);
        EXPECT_EQ(bTargetAction, c.target ? 1 : 0);
    }
}

// A skill that found its target out of reach leaves a flag; picking a unit to attack anew clears
// it, a click on nothing keeps it.
TEST_F(MouseActionsTest, ANewAttackForgetsTheTargetOutOfReach) {
    struct Case {
        bool hovered;
        int flag;
    };
    const Case cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hovered);
        SetUp();
        bOutOfReach = 1;
        if (c.hovered) lpHoverChar = &other;
        WorldMouseAction(MOUSE_ACTION_RIGHT_DOWN);
        EXPECT_EQ(bOutOfReach, c.flag);
    }
}

TEST_F(MouseActionsTest, DoubleClickBecomesForcedMoveAtTheNextLeftUp) {
    DoubleClickRequest(620, 140);
    EXPECT_EQ(DoubleClickPending.pending, 1);
    EXPECT_EQ(DoubleClickPending.x, 620);
    EXPECT_EQ(DoubleClickPending.y, 140);
    EXPECT_EQ(WorldMouseAction(MOUSE_ACTION_LEFT_UP), 1);
    EXPECT_EQ(DoubleClickPending.pending, 0);
    EXPECT_EQ(player.forcedMove, 1);
    EXPECT_EQ(player.movingFlag, 1);
    EXPECT_EQ(player.moveKind, 2);
    // The next left up is an ordinary one again.
    WorldMouseAction(MOUSE_ACTION_LEFT_UP);
    EXPECT_EQ(player.movingFlag, 0);
}

// The walk a double click starts ends with the next press: the pointer alone no longer steers.
TEST_F(MouseActionsTest, ThePressAfterADoubleClicksWalkEndsItsForcedMove) {
    DoubleClickRequest(620, 140);
    WorldMouseAction(MOUSE_ACTION_LEFT_UP);
    ASSERT_EQ(player.forcedMove, 1);
    WorldMouseAction(MOUSE_ACTION_LEFT_DOWN);
    EXPECT_EQ(player.forcedMove, 0);
    WorldMouseAction(MOUSE_ACTION_LEFT_UP);
    EXPECT_EQ(player.movingFlag, 0);
    EXPECT_EQ(player.forcedMove, 0);
}

TEST_F(MouseActionsTest, MiddleDragZoomsTowardItsLimits) {
    struct Case {
        int pitch, distance, goal, deltaY, newGoal;
    };
    const Case cases[] = {
        {48, 300, 0, 10, 260},   // up 10 pixels: 40 nearer, from the distance
        {48, 300, 200, 10, 160}, // from a goal already set
        {48, 430, 0, -10, 440},  // down: never past 440
        {48, 120, 0, 10, 100},   // below 100 at a steep pitch: 100
        {40, 120, 0, 10, 80},    // at a flat pitch it may go nearer
        {40, 60, 0, 10, 40},     // but not below 40
        {48, 300, 0, 0, 0},      // no vertical move: no goal
    };
    for (const Case& c : cases) {
        SetUp();
        CameraPitch = c.pitch;
        CameraDistance = c.distance;
        CameraZoomGoal = c.goal;
        MouseDeltaY = c.deltaY;
        EXPECT_EQ(WorldMouseAction(MOUSE_ACTION_MIDDLE_DRAG), 1);
        EXPECT_EQ(CameraZoomGoal, c.newGoal)
            << "pitch " << c.pitch << " distance " << c.distance << " goal " << c.goal << " dy " << c.deltaY;
        EXPECT_EQ(CameraDistance, c.distance);
    }
}

TEST_F(MouseActionsTest, MiddleDragSpinsTheCameraThroughItsMomentum) {
    struct Case {
        int inverted, deltaX, momentum, newMomentum;
    };
    const Case cases[] = {
        {0, 5, 0, 40},       // eight per pixel
        {1, 5, 0, -40},      // reversed when Inverted
        {0, 100, 10, 266},   // one drag adds at most 256
        {0, -100, 0, -256},  // either way
        {1, -100, 300, 556}, // momentum itself is not limited
    };
    for (const Case& c : cases) {
        SetUp();
        CameraInverted = c.inverted;
        CameraYawMomentum = c.momentum;
        MouseDeltaX = c.deltaX;
        WorldMouseAction(MOUSE_ACTION_MIDDLE_DRAG);
        EXPECT_EQ(CameraYawMomentum, c.newMomentum) << "inverted " << c.inverted << " dx " << c.deltaX;
        EXPECT_EQ(CameraYaw, 0);
        EXPECT_EQ(player.angleY, 0); // a camera drag never turns the player
    }
}

TEST_F(MouseActionsTest, AWorldClickClosesAnEmptyChatInputButKeepsTypedText) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    struct Case {
        int code;
        const char* text;
        bool closes;
    };
    const Case cases[] = {
        {1, "", true}, {1, "hello", false}, {11, "", true}, {11, "hi", false}, {0, "", false}};
    for (const Case& c : cases) {
        SetUp();
        SetWindowTextA(edit, c.text);
        ActiveChatEdit = edit;
        std::strcpy(WhisperTarget, "/:Someone ");
        WhisperTargetLength = 10;
        WorldMouseAction(c.code);
        EXPECT_EQ(ActiveChatEdit == nullptr, c.closes) << "code " << c.code << " text \"" << c.text << "\"";
        // Only the left click clears the whisper with it.
        EXPECT_EQ(WhisperTargetLength == 0, c.closes && c.code == 1) << "code " << c.code;
    }
    ActiveChatEdit = nullptr;
    DestroyWindow(edit);
}

} // namespace

namespace {

TEST_F(MouseActionsTest, APressTheInterfaceKeepsStopsThePlayerInsteadOfWalking) {
    struct Case {
        const char* name;
        int x, y;
        int moving, clicks;
    } cases[] = {
        {"over the main bar", 300, 570, 0, 0},
        {"in the open world", 500, 300, 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        MouseAt(c.x, c.y);
        motion.stateCode = 64;
        player.movingFlag = 1;
        WorldMouseAction(MOUSE_ACTION_LEFT_DOWN);
        EXPECT_EQ(player.movingFlag, c.moving) << c.name;
        EXPECT_EQ(ClickCounter, c.clicks) << c.name;
    }
}

} // namespace

namespace {

TEST_F(MouseActionsTest, APressOnTheShownMinimapNeitherWalksNorPicks) {
    testing_support::ScopedValue shown(InterfaceMainBar::minimapShown, 1);
    testing_support::ScopedValue skills(SkillWindow::bOpen, 0);
    // Opening the guide map loads its images and stage list: both are put back.
    testing_support::ScopedBytes<sGUIDE_MAP> guideMap(GuideMap);
    testing_support::ScopedValue<sFIELD*> stage(PlayStagePair.field[0]);
    sFIELD field{};
    struct Case {
        int x, y, minimapShown, level, fieldNumber;
        bool walks, opensGuideMap;
    } cases[] = {
        {800 - 80, 600 - 110, 1, 30, 3, false, false}, // the box's centre: a high level only turns
        {800 - 80, 600 - 110, 1, 19, 3, false, true},  // below level 20 the guide map opens
        {800 - 80, 600 - 110, 1, 20, 3, false, false},
        {800 - 80, 600 - 110, 1, 19, 47, true, false}, // field 47 has no minimap click
        {800 - 144, 600 - 110, 1, 19, 3, true, false}, // its left edge is outside
        {800 - 80, 600 - 110, 0, 19, 3, true, false},  // a hidden minimap takes no clicks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " shown " << c.minimapShown << " level "
                                        << c.level << " field " << c.fieldNumber);
        SetUp();
        InterfaceMainBar::minimapShown = c.minimapShown;
        field.FieldNumber = c.fieldNumber;
        PlayStagePair.field[0] = &field;
        player.stageSlot = 0;
        player.smCharInfo.level = c.level;
        MouseAt(c.x, c.y);
        EXPECT_EQ(WorldMouseAction(MOUSE_ACTION_LEFT_DOWN), 1);
        EXPECT_EQ(ClickCounter, c.walks ? 1 : 0);
        EXPECT_EQ(player.movingFlag, c.walks ? 1 : 0);
        EXPECT_EQ(GuideMapState > 0, c.opensGuideMap);
        OpenGuideMap(0);
    }
}

TEST_F(MouseActionsTest, APressOnAPortraitButtonTakesTheClickAndClosesThePortrait) {
    struct Case {
        int x, y, buttonsPlaced;
        bool taken;
    } cases[] = {
        {700 + 80, 100 + 10, 1, true},   // the fourth (clan) button
        {700 + 5, 100 + 10, 1, true},    // the first button, the row shifted left
        {700 + 120, 100 + 10, 1, false}, // right of the row
        {700 + 80, 100 + 10, 0, false},  // a row not placed this frame takes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " placed " << c.buttonsPlaced);
        SetUp();
        PortraitState.shown = 1;
        PortraitState.source = &other;
        PortraitState.playerButtons = 1;
        PortraitState.clanButton = 1;
        PortraitState.buttonsPlaced = c.buttonsPlaced;
        PortraitState.buttonX = 710;
        PortraitState.buttonY = 100;
        MouseAt(c.x, c.y);
        EXPECT_EQ(WorldMouseAction(MOUSE_ACTION_LEFT_DOWN), 1);
        EXPECT_EQ(PortraitState.shown, c.taken ? 0 : 1);
        EXPECT_EQ(ClickCounter, c.taken ? 0 : 1) << "a taken click neither picks nor walks";
    }
}

} // namespace

namespace {

// Which button of the row took the press shows in what it did: only the third (whisper) button puts
// the unit's name on the recent whisper list and slides the hidden party window in on that tab.
TEST_F(MouseActionsTest, APortraitButtonDoesItsOwnAction) {
    auto names = std::make_unique<testing_support::ScopedBytes<decltype(PartyListNames)>>(PartyListNames);
    testing_support::ScopedBytes<sPARTY_PANEL> panel(PartyPanel);
    testing_support::ScopedBytes<sPARTY_TAB_PAGE> tabPage(PartyTabPage);
    testing_support::ScopedValue<int> slide(PartyWindow::slideState), tab(PartyWindow::tab);
    struct Case {
        int button;
        bool whispers;
    } cases[] = {{0, false}, {2, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button);
        SetUp();
        std::memset(PartyListNames, 0, sizeof PartyListNames);
        PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
        PartyWindow::tab = 0;
        std::strcpy(other.smCharInfo.szName, "Talia");
        PortraitState.shown = 1;
        PortraitState.source = &other;
        PortraitState.playerButtons = 1;
        PortraitState.clanButton = 1;
        PortraitState.buttonsPlaced = 1;
        PortraitState.buttonX = 710;
        PortraitState.buttonY = 100;
        MouseAt(700 + 25 * c.button + 10, 110); // the middle of the button, the row 10 to the left
        EXPECT_EQ(WorldMouseAction(MOUSE_ACTION_LEFT_DOWN), 1);
        EXPECT_EQ(PortraitState.shown, 0);
        EXPECT_EQ(std::strcmp(PartyListNames[PARTY_LIST_RECENT][0], "Talia") == 0, c.whispers);
        EXPECT_EQ(PartyWindow::slideState, c.whispers ? PARTY_SLIDE_IN : PARTY_SLIDE_HIDDEN);
        EXPECT_EQ(PartyWindow::tab, c.whispers ? 2 : 0);
    }
}

} // namespace
