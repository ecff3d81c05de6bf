// The target portrait over the sample hero and crawler on a software device: the copy taken of a
// live unit and its own step, the end of the portrait when its unit goes, the follow of the
// selected and hovered units, the button row of a reached player and its hit test, and the view
// drawn into its box without moving the unit in the world.
#include "units/unit_fixture.h"

#include "../platform/d3d9_fixture.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"
#include "gamedata/motion_states.h"
#include "platform/d3d9_record.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/play_models.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

using namespace unit_test;

constexpr int SCREEN_W = 320, SCREEN_H = 240;
// The sample hero has no death motion: a dying unit plays this one.
smMOTIONDEF Dying = [] {
    // The tests point a unit's motion at this object, so it has to outlive them; only the state
    // code is set.
    smMOTIONDEF m;
    m.stateCode = MOTION_STATE_DIE;
    return m;
}();

// Colour without alpha. CountDrawn takes any pixel of this colour as untouched, so nothing drawn
// may use it.
constexpr uint32_t PORTRAIT_BACKGROUND = 0x203040;

class TargetPortraitTest : public UnitFixture {
  protected:
    // Declared before device, so it is destroyed after it.
    testing_support::ScopedDeviceGlobals deviceGlobals;
    std::unique_ptr<d3d9test::TestDevice> device;

    void SetUp() override {
        UnitFixture::SetUp();
        // These globals go through Keep before the lines below overwrite them.
        Keep(PortraitState);
        Keep(PortraitChar);
        Keep(PortraitModelChar);
        Keep(lpHoverChar);
        Keep(lpTargetChar);
        Keep(MousePosX);
        Keep(MousePosY);
        Keep(PlayImages);
        Keep(OtherUnits);
        smPIPELINE& p = MainPipeline;
        for (int32_t* v : {&p.colourOffsetR, &p.colourOffsetG, &p.colourOffsetB, &p.colourOffsetA,
                           &p.vertexScale, &p.outlineStrength, &p.fixedViewMatrix})
            Keep(*v);
        Keep(p.viewMatrix);
        device = std::make_unique<d3d9test::TestDevice>(SCREEN_W, SCREEN_H, true);
        device->dev->SetRenderState(D3DRS_ZENABLE, TRUE);
        // Set before the texture list, the materials and the images are created further down.
        lpD3DDevice = device->dev;
        TextFont = nullptr; // the names make their own font, released with the device
        p.AllocateBuffers(0);
        p.UseAngleView();
        p.colourOffsetR = p.colourOffsetG = p.colourOffsetB = p.colourOffsetA = 0;
        WinSizeX = SCREEN_W;
        WinSizeY = SCREEN_H;
        // The portrait code may move the centre while it draws; a test below checks that it is
        // back at 160 afterwards.
        ScreenCentreX = SCREEN_W / 2;
        ScreenCentreY = SCREEN_H / 2;
        SetProjection(0.7139983f, SCREEN_W, SCREEN_H, 20.0f, 4000.0f);
        PlayerUnit = nullptr;
        lpHoverChar = lpTargetChar = nullptr;
        MousePosX = MousePosY = 0;
        PortraitState = {};
        for (smUNIT& u : OtherUnits)
            u.Init();
        // The texture list is started afresh before the materials and images are made. TearDown
        // goes the other way and frees the materials before it closes the list.
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        // The images have no files here: each draws as a plain quad, enough to see where it goes.
        PlayImages = {};
        PlayImages.portraitBack[0] = RegisterImage("image\\cw.tga", nullptr, 0, 0, 0, 1);
        PlayImages.portraitBack[1] = RegisterImage("image\\cw-1.tga", nullptr, 0, 0, 0, 1);
        // All the icons share one picture, so tests tell them apart by position and number of
        // draws, not by texture.
        for (int i = 0; i < PARTY_ICON_PAIRS; ++i)
            for (int j = 0; j < 2; ++j)
                PlayImages.partyIcon[i][j] = RegisterImage("image\\party\\icon.bmp", nullptr, 0, 0, 0, 1);
        for (int32_t& label : PlayImages.portraitButton)
            label = RegisterImage("image\\party\\label.bmp", nullptr, 0, 0, 0, 1);
    }
    // The order matters: models, materials, textures and the font are let go while the device
    // still exists, then the global pointer is cleared, the device destroyed and the base fixture
    // torn down last.
    void TearDown() override {
        for (smUNIT& u : OtherUnits)
            u.ReleaseModels();
        FlushModelReleaseQueue();
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        // Keeps the pipeline from holding on to the materials just freed.
        MainPipeline.SetMaterials(nullptr);
        if (TextFont) TextFont->Release();
        TextFont = nullptr;
        lpD3DDevice = nullptr;
        device.reset();
        UnitFixture::TearDown();
    }

    // A unit of the table in use, standing, with a server id.
    smUNIT& Live(int slot, const char* body, int kind) {
        // Positions are in 256ths of a unit: slot 1 stands at x = 40 * 256, which later tests
        // compare against to see that drawing put the unit back.
        smUNIT& u = OtherUnits[slot];
        const int position[3] = {slot * 40 * 256, 0, 100 * 256};
        const int angles[3] = {0, 1000, 0};
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(LoadUnitModel(&u, body, nullptr, position, angles), 1);
        u.smCharInfo.kind = kind;
        u.smCharInfo.life = u.smCharInfo.lifeMax = 100;
        u.SetMotion(MOTION_STATE_STAND);
        u.controller = UNIT_CONTROL_LOCAL;
        // Differs from slot to slot, and the portrait ends when the id of its unit changes.
        u.serverId = 1000 + slot;
        u.inUse = 1;
        return u;
    }

    // Draws the play screen's portrait at (0.5, 0.3) over a cleared frame.
    void Frame(float fx = 0.5f, float fy = 0.3f, int preview = 0) {
        // DrawCharPortrait does more than draw: it also switches to the selected or hovered unit,
        // ends the portrait of a silent network unit and places the button row. Tests of those
        // rules therefore go through this call.
        device->Clear(0xFF000000u | PORTRAIT_BACKGROUND);
        device->dev->BeginScene();
        DrawCharPortrait(fx, fy, preview);
        device->dev->EndScene();
    }

    // Runs draw inside a scene of its own and returns one record per draw call, in drawing order.
    // The records are fetched before recording is switched off.
    template <class F> std::vector<plat::D3D9DrawRecord> Recorded(F draw) {
        plat::D3D9SetRecording(device->dev, true);
        device->dev->BeginScene();
        draw();
        device->dev->EndScene();
        std::vector<plat::D3D9DrawRecord> records = plat::D3D9Records(device->dev);
        plat::D3D9SetRecording(device->dev, false);
        return records;
    }

    // Pixels of the frame other than the background, inside and outside a rectangle.
    void CountDrawn(int left, int top, int right, int bottom, int* inside, int* outside) {
        *inside = *outside = 0;
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) {
                if ((device->Pixel(x, y) & 0xFFFFFFu) == PORTRAIT_BACKGROUND) continue;
                // The right and bottom edges are outside, so a fully covered box counts exactly
                // width times height.
                const bool in = x >= left && x < right && y >= top && y < bottom;
                ++*(in ? inside : outside);
            }
    }
};

// The play screen's box at (0.5, 0.3) on 320 x 240: 50 by 50 pixels around (160, 72).
constexpr int PORTRAIT_BOX_LEFT = 135, PORTRAIT_BOX_TOP = 47, PORTRAIT_BOX_SIZE = 50;

TEST_F(TargetPortraitTest, OnlyAReadyUnitInUseIsShownAndNeverOverAReachedPlayer) {
    smUNIT& hero = Live(1, kHero, UNIT_KIND_PLAYER);
    struct Case {
        const char* what;
        smUNIT* unit;
        int inUse, ready, playerButtons;
        int result;
    } cases[] = {
        {"no unit", nullptr, 1, 1, 0, 0},      {"unit not in use", &hero, 0, 1, 0, 0},
        {"unit not ready", &hero, 1, 0, 0, 0}, {"a reached player keeps its portrait", &hero, 1, 1, 1, 0},
        {"a live unit", &hero, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty state means a refused call must leave shown at 0 and source at
        // null.
        PortraitState = {};
        PortraitState.playerButtons = c.playerButtons;
        hero.inUse = c.inUse;
        hero.ready = c.ready;
        EXPECT_EQ(SetPortraitChar(c.unit), c.result);
        EXPECT_EQ(PortraitState.shown, c.result);
        EXPECT_EQ(PortraitState.source, c.result ? c.unit : nullptr);
    }
}

TEST_F(TargetPortraitTest, TheCopyStandsOnItsOwnAndLooksAtTheHeadOrBelowTheTop) {
    smUNIT& hero = Live(1, kHero, UNIT_KIND_PLAYER);
    // The unit attacks while its copy is taken, which shows that the copy is put into the standing
    // motion by itself and does not inherit the attack.
    hero.SetMotion(MOTION_STATE_ATTACK);
    const int heroFrame = hero.frame;
    ASSERT_EQ(SetPortraitChar(&hero), 1);
    EXPECT_EQ(PortraitChar.motion->stateCode, MOTION_STATE_STAND);
    EXPECT_EQ(PortraitChar.controller, UNIT_CONTROL_PORTRAIT);
    EXPECT_EQ(PortraitChar.serverId, hero.serverId);
    EXPECT_EQ(hero.motion->stateCode, MOTION_STATE_ATTACK) << "the unit in the world plays on";
    EXPECT_EQ(hero.frame, heroFrame);
    int x = 0, y = 0, z = 0;
    // Looks the head up again on the copy's own skeleton and frame, to compare with the view point
    // SetPortraitChar stored.
    ASSERT_EQ(FindBoneOffsets(PortraitChar.skeletonModel, "Bip01 Head", PortraitChar.frame, &x, &y, &z), 1);
    EXPECT_EQ(PortraitState.viewHeight, y);
    EXPECT_EQ(PortraitState.viewDepth, z);
    EXPECT_GT(y, PortraitChar.height / 2) << "the head sits in the upper half of the model";

    // The crawler has no head bone: the view is 10 units below its top, moved by its own offsets.
    smUNIT& crawler = Live(2, kCrawler, UNIT_KIND_MONSTER);
    // The names mislead here: screenOffsetX moves the view height and screenOffsetY its depth.
    // With 3 and -2 the height is the crawler's height - 2560 + 768 and the depth is -512.
    crawler.smCharInfo.screenOffsetX = 3;
    crawler.smCharInfo.screenOffsetY = -2;
    ASSERT_EQ(SetPortraitChar(&crawler), 1);
    EXPECT_EQ(PortraitState.viewHeight, crawler.height - 2560 + 3 * 256);
    EXPECT_EQ(PortraitState.viewDepth, -2 * 256);
    EXPECT_EQ(PortraitState.headX, 0);
}

TEST_F(TargetPortraitTest, TheStepAnimatesTheCopyAloneAndEndsWhenItsUnitGoes) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*change)(smUNIT&);
        bool kept;
    } cases[] = {
        {"nothing changed", [](smUNIT&) {}, true},
        {"the unit left", [](smUNIT& u) { u.inUse = 0; }, false},
        {"another unit took the slot", [](smUNIT& u) { u.serverId += 1; }, false},
        {"the body model changed", [](smUNIT& u) { u.bodyModel = nullptr; }, false},
        {"dying for 80 steps",
         [](smUNIT& u) {
             u.motion = &Dying;
             // The counter may reach 80 with the portrait still shown; 81 ends it.
             u.motionStepCounter = 80;
         },
         true},
        {"dying for 81 steps",
         [](smUNIT& u) {
             u.motion = &Dying;
             u.motionStepCounter = 81;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew for each case, which puts back the flag, the id and the motion the previous
        // case changed.
        smUNIT& hero = Live(1, kHero, UNIT_KIND_PLAYER);
        PortraitState = {};
        ASSERT_EQ(SetPortraitChar(&hero), 1);
        const int copyFrame = PortraitChar.frame, heroFrame = hero.frame;
        // One case sets bodyModel to null. The pointer is saved here and put back at the end of
        // the loop, or the model could no longer be released through the unit.
        smMODEL* body = hero.bodyModel;
        c.change(hero);
        EXPECT_EQ(UpdatePortraitChar(), c.kept ? 1 : 0);
        EXPECT_EQ(PortraitState.shown, c.kept ? 1 : 0);
        if (c.kept) {
            // The copy moves on by one step at the default speed, even while the source plays its
            // dying motion.
            EXPECT_EQ(PortraitChar.frame, copyFrame + UNIT_DEFAULT_FRAME_SPEED);
        }
        if (!c.kept) {
            EXPECT_EQ(PortraitState.source, nullptr);
        }
        EXPECT_EQ(hero.frame, heroFrame) << "the unit in the world is not stepped";
        hero.bodyModel = body;
    }
}

TEST_F(TargetPortraitTest, AnAttackingNonPlayerCharacterIsFollowedByItsCopyWhichThenStandsAgain) {
    // The same body is used as for the player below, so the difference in behaviour comes from the
    // kind.
    smUNIT& npc = Live(1, kHero, UNIT_KIND_NPC);
    ASSERT_EQ(SetPortraitChar(&npc), 1);
    npc.SetMotion(MOTION_STATE_ATTACK);
    ASSERT_EQ(UpdatePortraitChar(), 1);
    EXPECT_EQ(PortraitChar.motion->stateCode, MOTION_STATE_ATTACK);
    npc.SetMotion(MOTION_STATE_STAND);
    // The division rounds down and the added step carries the copy past the end of its attack:
    // with 1000 ticks left and a speed of 80, 13 steps cover 1040. The live unit already stands,
    // so the copy has no attack left to follow.
    const int steps = (PortraitChar.motionEndTick - PortraitChar.frame) / UNIT_DEFAULT_FRAME_SPEED + 1;
    for (int i = 0; i < steps; ++i)
        UpdatePortraitChar();
    EXPECT_EQ(PortraitChar.motion->stateCode, MOTION_STATE_STAND);

    // A player's attack is not copied: the live unit is drawn while it acts.
    smUNIT& player = Live(2, kHero, UNIT_KIND_PLAYER);
    ASSERT_EQ(SetPortraitChar(&player), 1);
    player.SetMotion(MOTION_STATE_ATTACK);
    UpdatePortraitChar();
    EXPECT_EQ(PortraitChar.motion->stateCode, MOTION_STATE_STAND);
}

TEST_F(TargetPortraitTest, ClearingHidesThePortraitAndItsButtons) {
    smUNIT& hero = Live(1, kHero, UNIT_KIND_PLAYER);
    ASSERT_EQ(SetPortraitChar(&hero), 1);
    PortraitState.playerButtons = 1;
    // The buttons have to be placed by a real draw first, or the check after ClearPortrait would
    // prove nothing.
    Frame();
    ASSERT_EQ(PortraitState.buttonsPlaced, 1);
    EXPECT_EQ(ClearPortrait(), 1);
    EXPECT_EQ(PortraitState.shown, 0);
    EXPECT_EQ(PortraitState.source, nullptr);
    EXPECT_EQ(PortraitState.playerButtons, 0);
    // 5 pixels in from the corner always falls on the first button of a placed row without a clan
    // button, so -1 means the row is gone.
    EXPECT_EQ(GetPortraitButtonAt(PortraitState.buttonX + 5, PortraitState.buttonY + 5), -1);
}

TEST_F(TargetPortraitTest, ButtonsAreHitStrictlyInsideAndTheClanRowStartsFurtherLeft) {
    // Buttons are 20 pixels wide and 25 apart. From 100 they start at 100, 125 and 150; with the
    // clan button the row starts at 90 and has a fourth at 165. The edges miss: 101 and 119 hit
    // the first button, 100 and 120 do not.
    struct Case {
        int clan, x, y, button;
    } cases[] = {
        {0, 101, 51, 0},  {0, 100, 51, 0 - 1}, {0, 120, 70, -1}, {0, 119, 69, 0}, {0, 126, 55, 1},
        {0, 151, 55, 2},  {0, 176, 55, -1},    {0, 145, 55, -1}, {1, 91, 51, 0},  {1, 101, 51, 0},
        {1, 111, 51, -1}, {1, 166, 55, 3},     {1, 90, 55, -1},  {1, 141, 55, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clan " << c.clan << " at " << c.x << ", " << c.y);
        PortraitState = {};
        PortraitState.buttonsPlaced = 1;
        PortraitState.buttonX = 100;
        PortraitState.buttonY = 50;
        PortraitState.clanButton = c.clan;
        EXPECT_EQ(GetPortraitButtonAt(c.x, c.y), c.button);
        PortraitState.buttonsPlaced = 0;
        EXPECT_EQ(GetPortraitButtonAt(c.x, c.y), -1);
    }
}

// The row starts at the bottom edge of the box, 47 + 50 = 97. buttonX is 124 without the clan
// button and 114 with it; the hit test and the drawing then take another 10 off for the clan row.
TEST_F(TargetPortraitTest, AReachedPlayersPortraitPlacesItsButtonRowUnderTheBox) {
    smUNIT& hero = Live(1, kHero, UNIT_KIND_PLAYER);
    struct Case {
        int playerButtons, clan, preview;
        int placed, x;
    } cases[] = {
        {1, 0, 0, 1, 160 - 46 + 10},
        {1, 1, 0, 1, 160 - 46},
        {0, 0, 0, 0, 0},
        {1, 0, 1, 0, 0}, // the large view has no buttons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playerButtons << c.clan << c.preview);
        PortraitState = {};
        ASSERT_EQ(SetPortraitChar(&hero), 1);
        // Set after SetPortraitChar, which refuses to take a unit while playerButtons is set.
        PortraitState.playerButtons = c.playerButtons;
        PortraitState.clanButton = c.clan;
        Frame(0.5f, 0.3f, c.preview);
        EXPECT_EQ(PortraitState.buttonsPlaced, c.placed);
        if (!c.placed) continue;
        EXPECT_EQ(PortraitState.buttonX, c.x);
        EXPECT_EQ(PortraitState.buttonY, PORTRAIT_BOX_TOP + PORTRAIT_BOX_SIZE);
    }
}

TEST_F(TargetPortraitTest, TheButtonRowShowsThreeOrFourIconsAndTheHoveredOnesLabel) {
    // Each icon is one draw and the label adds one more. At 130 the pointer is on the second
    // button, which starts at 125, so the label starts at 65; at 170 it is on the fourth of the
    // clan row, which starts at 165.
    struct Case {
        int clan, mouseX;
        size_t draws;
        int labelLeft; // -1 none
    } cases[] = {
        {0, 0, 3, -1},
        {1, 0, 4, -1},
        {0, 130, 4, 125 - 60},
        {1, 170, 5, 165 - 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clan << " " << c.mouseX);
        PortraitState = {};
        PortraitState.buttonsPlaced = 1;
        PortraitState.buttonX = 100;
        PortraitState.buttonY = 50;
        PortraitState.clanButton = c.clan;
        MousePosX = c.mouseX;
        MousePosY = 60;
        const auto records = Recorded([] { DrawPortraitButtons(); });
        ASSERT_EQ(records.size(), c.draws);
        // The recorded vertices are raw bytes, so they are copied out into a Vertex. Adding 0.5
        // before the cast rounds to the nearest pixel, so 99.5 still reads as 100.
        d3d9test::Vertex first;
        std::memcpy(&first, records[0].vertices.data(), sizeof first);
        EXPECT_EQ(int(first.x + 0.5f), 100 + (c.clan ? -10 : 0)) << "the first icon";
        if (c.labelLeft < 0) continue;
        d3d9test::Vertex label;
        // The label is the last draw, which puts it on top of the icons.
        std::memcpy(&label, records.back().vertices.data(), sizeof label);
        EXPECT_EQ(int(label.x + 0.5f), c.labelLeft);
        EXPECT_EQ(int(label.y + 0.5f), 50 + 18);
    }
    PortraitState.buttonsPlaced = 0;
    EXPECT_TRUE(Recorded([] { DrawPortraitButtons(); }).empty());
}

TEST_F(TargetPortraitTest, ThePortraitIsDrawnInsideItsBoxAndTheLiveUnitKeepsItsPlace) {
    smUNIT& hero = Live(1, kHero, UNIT_KIND_PLAYER);
    hero.smCharInfo.szName[0] = 0; // no name: only the box and the view draw
    // Arbitrary marks: drawing the portrait must leave the live unit's own screen values as they
    // were.
    hero.screenX = 77;
    hero.screenRect[1] = 33;
    hero.onScreen = 1;
    LoadPendingTextures();
    ASSERT_EQ(SetPortraitChar(&hero), 1);
    for (int motion : {MOTION_STATE_STAND, MOTION_STATE_ATTACK}) { // the copy, then the live unit
        SCOPED_TRACE(motion);
        hero.SetMotion(motion);
        Frame();
        int inside = 0, outside = 0;
        CountDrawn(PORTRAIT_BOX_LEFT, PORTRAIT_BOX_TOP, PORTRAIT_BOX_LEFT + PORTRAIT_BOX_SIZE,
                   PORTRAIT_BOX_TOP + PORTRAIT_BOX_SIZE, &inside, &outside);
        // The background quad covers the whole box, so all 2500 pixels differ from the clear
        // colour.
        EXPECT_EQ(inside, PORTRAIT_BOX_SIZE * PORTRAIT_BOX_SIZE);
        EXPECT_EQ(outside, 0);
        int unitPixels = 0; // the box's own quad is plain white
        for (int y = PORTRAIT_BOX_TOP; y < PORTRAIT_BOX_TOP + PORTRAIT_BOX_SIZE; ++y)
            for (int x = PORTRAIT_BOX_LEFT; x < PORTRAIT_BOX_LEFT + PORTRAIT_BOX_SIZE; ++x)
                unitPixels += (device->Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
        EXPECT_GT(unitPixels, 100) << "the head fills part of the box";
        EXPECT_EQ(hero.pX, 40 * 256);
        EXPECT_EQ(hero.angleY, 1000);
        EXPECT_EQ(hero.screenX, 77);
        EXPECT_EQ(hero.screenRect[1], 33);
        EXPECT_EQ(ScreenCentreX, SCREEN_W / 2);
        // The view is drawn into a part of the screen; a viewport left at that size would clip
        // whatever is drawn next.
        D3DVIEWPORT9 vp{};
        device->dev->GetViewport(&vp);
        EXPECT_EQ(vp.Width, DWORD(SCREEN_W));
    }
    // Optional output for looking at the result: with the variable set, the last frame, the
    // attacking one, is written as an image. A file that cannot be opened is skipped without
    // failing the test.
    if (const char* dir = std::getenv("INTERFACE_SNAPSHOT_DIR")) {
        const std::string path = std::string(dir) + "/target_portrait.ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            // P6 is the binary PPM format: three bytes per pixel in the order red, green, blue, so
            // the alpha byte is dropped.
            std::fprintf(f, "P6 %d %d 255\n", SCREEN_W, SCREEN_H);
            for (int y = 0; y < SCREEN_H; ++y)
                for (int x = 0; x < SCREEN_W; ++x) {
                    const uint32_t p = device->Pixel(x, y);
                    const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
                    std::fwrite(rgb, 1, 3, f);
                }
            std::fclose(f);
        }
    }
}

TEST_F(TargetPortraitTest, ThePortraitFollowsTheSelectedOrHoveredUnit) {
    smUNIT& shown = Live(1, kHero, UNIT_KIND_PLAYER);
    smUNIT& hovered = Live(2, kCrawler, UNIT_KIND_MONSTER);
    smUNIT& selected = Live(3, kCrawler, UNIT_KIND_MONSTER);
    // The order of precedence: a selected unit always takes over, a hovered one only while neither
    // npcMark nor playerButtons is set. Switching units clears both marks, while selecting the
    // unit already shown leaves its buttons alone.
    struct Case {
        const char* what;
        smUNIT* hover;
        smUNIT* target;
        int npcMark, playerButtons;
        smUNIT* source;
        int buttonsAfter;
    } cases[] = {
        {"nothing pointed at", nullptr, nullptr, 0, 0, &shown, 0},
        {"a hovered unit", &hovered, nullptr, 0, 0, &hovered, 0},
        {"a talking character keeps its portrait", &hovered, nullptr, 1, 0, &shown, 0},
        {"a reached player keeps its portrait and buttons", nullptr, nullptr, 0, 1, &shown, 1},
        {"a selected unit wins over the hovered one", &hovered, &selected, 1, 1, &selected, 0},
        {"the selected unit already shown", nullptr, &shown, 0, 1, &shown, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortraitState = {};
        ASSERT_EQ(SetPortraitChar(&shown), 1);
        PortraitState.npcMark = c.npcMark;
        PortraitState.playerButtons = c.playerButtons;
        lpHoverChar = c.hover;
        lpTargetChar = c.target;
        Frame();
        EXPECT_EQ(PortraitState.source, c.source);
        EXPECT_EQ(PortraitState.playerButtons, c.buttonsAfter);
        if (c.source != &shown) {
            EXPECT_EQ(PortraitState.npcMark, 0);
        }
    }
    // A player the network layer does not know (outside the unit table) loses its buttons.
    std::unique_ptr<smUNIT> stranger = MakeUnit(kHero);
    ASSERT_NE(stranger, nullptr);
    stranger->inUse = 1;
    stranger->serverId = 5555;
    PortraitState = {};
    ASSERT_EQ(SetPortraitChar(stranger.get()), 1);
    PortraitState.playerButtons = 1;
    lpHoverChar = lpTargetChar = nullptr;
    Frame();
    EXPECT_EQ(PortraitState.source, stranger.get());
    EXPECT_EQ(PortraitState.playerButtons, 0);
    // PortraitState still points at this unit, which is destroyed at the end of the test, so the
    // portrait is cleared before the models are released.
    ClearPortrait();
    stranger->ReleaseModels();
    FlushModelReleaseQueue();
}

TEST_F(TargetPortraitTest, ASilentNetworkUnitEndsItsPortraitAfterSevenSeconds) {
    smUNIT& unit = Live(1, kCrawler, UNIT_KIND_MONSTER);
    unit.controller = UNIT_CONTROL_NETWORK;
    // A fixed clock makes the last update fall at 93001 or 93000. A silence of 6999 keeps the
    // portrait and exactly 7000 ends it.
    GameClock = 100000;
    for (uint32_t silence : {6999u, 7000u}) {
        SCOPED_TRACE(silence);
        PortraitState = {};
        ASSERT_EQ(SetPortraitChar(&unit), 1);
        unit.lastUpdateTime = GameClock - silence;
        Frame();
        EXPECT_EQ(PortraitState.shown, silence < 7000 ? 1 : 0);
    }
}

TEST_F(TargetPortraitTest, AMonsterWithoutAClanShowsTheIconOfItsKind) {
    smUNIT& monster = Live(1, kCrawler, UNIT_KIND_MONSTER);
    std::snprintf(monster.smCharInfo.szName, sizeof monster.smCharInfo.szName, "%s", "Crawler");
    monster.smCharInfo.lifeMax = 0; // no life bar: the name's icon is the only small square
    // Only the expected icon has an image here; any other draws nothing.
    const struct {
        // Subtypes 144 to 147 pick icons 2, 1, 3 and 4, 160 has none, and other values such as 0
        // and 161 fall back to icon 0.
        int subtype, icon; // -1: no icon at all
    } cases[] = {{144, 2}, {145, 1}, {146, 3}, {147, 4}, {160, -1}, {0, 0}, {161, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype);
        monster.smCharInfo.unitSubtype = c.subtype;
        // When no icon is expected, every image is registered, so one drawn by mistake would be
        // seen and counted.
        for (int i = 0; i < MAP_MARK_IMAGES; ++i)
            PlayImages.mapMark[i] =
                c.icon < 0 || i == c.icon ? RegisterImage("image\\mark.tga", nullptr, 0, 0, 0, 1) : -1;
        PortraitState = {};
        ASSERT_EQ(SetPortraitChar(&monster), 1);
        const auto records = Recorded([] { DrawCharPortrait(0.5f, 0.3f, 0); });
        int icons = 0;
        for (const plat::D3D9DrawRecord& r : records) {
            // Keeps the draws that use the 2D vertex layout and have at least four corners.
            if (r.stride != sizeof(d3d9test::Vertex) || r.vertices.size() < 4 * sizeof(d3d9test::Vertex))
                continue;
            d3d9test::Vertex v[4];
            std::memcpy(v, r.vertices.data(), sizeof v);
            // Takes the bounds over all four corners, so the order of the vertices does not
            // matter.
            float left = v[0].x, right = v[0].x, top = v[0].y, bottom = v[0].y;
            for (const d3d9test::Vertex& p : v) {
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
            }
            // An icon is recognised by its size alone, 16 by 16 pixels after rounding.
            icons += int(right - left + 0.5f) == 16 && int(bottom - top + 0.5f) == 16;
        }
        EXPECT_EQ(icons, c.icon < 0 ? 0 : 1);
    }
}

TEST_F(TargetPortraitTest, AModelPortraitShowsTheNamedCharacterFromItsFiles) {
    // The named unit is loaded into PortraitModelChar, which then serves as the source, and
    // PortraitChar is the copy taken of it, as with a unit of the world.
    EXPECT_EQ(ShowModelPortrait("Ilvara", kHero, nullptr), 1);
    EXPECT_EQ(PortraitState.shown, 1);
    EXPECT_EQ(PortraitState.source, &PortraitModelChar);
    EXPECT_STREQ(PortraitChar.smCharInfo.szName, "Ilvara");
    EXPECT_EQ(PortraitModelChar.controller, UNIT_CONTROL_PORTRAIT);
    EXPECT_EQ(PortraitModelChar.motion->stateCode, MOTION_STATE_STAND);
    EXPECT_EQ(UpdatePortraitChar(), 1) << "the character is its own source";

    // A long name is cut to the name field.
    ClearPortrait();
    const std::string longName(80, 'n');
    EXPECT_EQ(ShowModelPortrait(longName.c_str(), kHero, nullptr), 1);
    // The cut name fills the field up to its last byte, which is left for the terminator.
    EXPECT_EQ(std::strlen(PortraitModelChar.smCharInfo.szName),
              sizeof PortraitModelChar.smCharInfo.szName - 1);
}

TEST_F(TargetPortraitTest, AUnitPortraitDrawsTheHeadInItsBoxAndPutsTheUnitBack) {
    smUNIT& hero = Live(1, kHero, UNIT_KIND_PLAYER);
    LoadPendingTextures();
    device->Clear(0xFF000000u | PORTRAIT_BACKGROUND);
    device->dev->BeginScene();
    // 20 + 320 / 4 by 20 + 240 / 2 around (160, 120).
    EXPECT_EQ(DrawUnitPortrait(&hero, nullptr, 0.5f, 0.5f), 1);
    device->dev->EndScene();
    int inside = 0, outside = 0;
    CountDrawn(110, 50, 210, 190, &inside, &outside);
    EXPECT_EQ(inside, 100 * 140);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(hero.pX, 40 * 256);
    EXPECT_EQ(hero.angleY, 1000);
    // A null unit is refused with 0.
    EXPECT_EQ(DrawUnitPortrait(nullptr, nullptr, 0.5f, 0.5f), 0);
}

TEST_F(TargetPortraitTest, ThePortraitsSampleImagesLoad) {
    Keep(PlayModels);
    // A copy of the sample's folders: loading a model writes its binary file beside it.
    testing_support::TempDir game;
    for (const char* folder : {"image", "weapons"})
        std::filesystem::copy(std::filesystem::path(GAME_DATA_DIR) / folder, game.file(folder),
                              std::filesystem::copy_options::recursive);
    // The game's paths are relative, so the copy becomes the working directory. Declared after
    // game, it is destroyed before it.
    ScopedCwd sample(game.path());
    ASSERT_EQ(LoadPlayModels(), 1);
    // Textures have to be loaded before GetImageTexture can return one.
    LoadPendingTextures();
    std::vector<int32_t> images = {PlayImages.portraitBack[0], PlayImages.portraitBack[1]};
    for (const auto& pair : PlayImages.partyIcon)
        images.insert(images.end(), std::begin(pair), std::end(pair));
    images.insert(images.end(), std::begin(PlayImages.portraitButton), std::end(PlayImages.portraitButton));
    images.insert(images.end(), std::begin(PlayImages.mapMark), std::end(PlayImages.mapMark));
    // The index in a failure follows the order of collection: the two backgrounds, the party
    // icons, the button labels, then the map marks.
    for (size_t i = 0; i < images.size(); ++i)
        EXPECT_NE(GetImageTexture(images[i]), nullptr) << "image " << i;
    // Freed here, while the device from SetUp still exists.
    FreePlayModels();
}

} // namespace
