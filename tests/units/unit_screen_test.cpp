// A unit's place on the screen for a known camera, same-clan flags, the motion-mask strips and
// what the window procedure reads of the player's unit.
#include "unit_fixture.h"

#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"
#include "gamedata/clan_code.h"
#include "units/motion_mask.h"
#include "units/player_input.h"

#include <algorithm>
#include <vector>

namespace {

using namespace unit_test;

class UnitScreenTest : public UnitFixture {
  protected:
    void SetUp() override {
        UnitFixture::SetUp();
        Keep(OtherUnits);
        smPIPELINE& p = MainPipeline;
        Keep(p.viewX);
        Keep(p.viewY);
        Keep(p.viewZ);
        Keep(p.viewAngleX);
        Keep(p.viewAngleY);
        Keep(p.viewAngleZ);
        Keep(p.viewMatrix);
        Keep(p.fixedViewMatrix);
        p.UseAngleView();
        WinSizeX = 800;
        WinSizeY = 600;
        ScreenCentreX = 400;
        ScreenCentreY = 300;
        ScreenFocal = 400;
    }

    // A ready unit 50 units tall (taller than the box is wide) with a current motion.
    smUNIT Standing(int x, int y, int z) {
        smUNIT unit;
        unit.ready = 1;
        unit.motion = &motion;
        unit.height = 50 * 256;
        unit.pX = x;
        unit.pY = y;
        unit.pZ = z;
        return unit;
    }
    smMOTIONDEF motion{};
};

TEST_F(UnitScreenTest, TheUnitsBoxIsProjectedForTheDrawCamera) {
    // The camera 100 units behind the origin looking along +z: view space is the world moved.
    constexpr int kDepth = 100 * 256;
    SetUnitDrawCamera(0, 0, -kDepth, 0, 0, 0);
    EXPECT_EQ(UnitDrawCamera.z, -kDepth);
    const int F = 400, H = 50 * 256, W = 11264;
    const struct {
        const char* name;
        int x, z;
        bool visible;
    } cases[] = {
        {"centre", 0, 0, true},
        {"to the right", 20 * 256, 0, true},
        // screen x = 400 + 400 x (-25600) / 25600 = 0: the left edge itself is outside.
        {"on the left edge", -kDepth, 0, false},
        {"just inside the left edge", -kDepth + 256, 0, true},
        {"past the right edge", kDepth, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smUNIT unit = Standing(c.x, 0, c.z);
        unit.UpdateScreenPosition();
        const int vz = c.z + kDepth;
        EXPECT_EQ(unit.screenDepth, vz);
        EXPECT_EQ(unit.screenX, 400 + F * c.x / vz);
        EXPECT_EQ(unit.screenY, 300 - F * (H / 2) / vz);
        EXPECT_EQ(unit.screenRect[0], 400 + F * (c.x - W / 2) / vz);
        EXPECT_EQ(unit.screenRect[1], 300 - (H / 2 + H / 2) * F / vz); // the label anchor: the head
        EXPECT_EQ(unit.screenRect[2], 400 + F * (c.x + W / 2) / vz);
        EXPECT_EQ(unit.screenRect[3], 300 - (H / 2 - H / 2) * F / vz);
        EXPECT_EQ(unit.onScreen, c.visible ? 1 : 0);
    }
}

TEST_F(UnitScreenTest, ShortUnitsGetABoxAsTallAsItIsWideAndHiddenOnesStayAsTheyWere) {
    SetUnitDrawCamera(0, 0, -25600, 0, 0, 0);
    smUNIT small = Standing(0, 0, 0);
    small.height = 10 * 256;
    small.UpdateScreenPosition();
    const int F = 400, vz = 25600;
    EXPECT_EQ(small.screenRect[1], 300 - (small.height / 2 + 11264 / 2) * F / vz);
    EXPECT_EQ(small.onScreen, 1);

    // Behind the camera: nothing visible, and a visible flag already set is left alone.
    smUNIT behind = Standing(0, 0, -2 * 25600);
    behind.UpdateScreenPosition();
    EXPECT_EQ(behind.onScreen, 0);
    EXPECT_LE(behind.screenDepth, 0);
    behind.onScreen = 1;
    behind.UpdateScreenPosition();
    EXPECT_EQ(behind.onScreen, 1);

    // Not ready, or without a motion: nothing is projected.
    for (int which = 0; which < 2; ++which) {
        smUNIT unit = Standing(0, 0, 0);
        if (which == 0) unit.ready = 0;
        if (which == 1) unit.motion = nullptr;
        unit.screenX = 1234;
        unit.UpdateScreenPosition();
        EXPECT_EQ(unit.screenX, 1234);
        EXPECT_EQ(unit.onScreen, 0);
    }
}

TEST_F(UnitScreenTest, SilentNetworkUnitsLoseTheirAbilityBitsInsteadOfAPlace) {
    SetUnitDrawCamera(0, 0, -25600, 0, 0, 0);
    const struct {
        int controller, streamKind;
        uint32_t silence;
        bool projected;
    } cases[] = {
        {UNIT_CONTROL_NETWORK, 1, 3999, true}, {UNIT_CONTROL_NETWORK, 1, 4000, false},
        {UNIT_CONTROL_NETWORK, 0, 6999, true}, {UNIT_CONTROL_NETWORK, 0, 7000, false},
        {UNIT_CONTROL_LOCAL, 1, 100000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controller << " " << c.streamKind << " " << c.silence);
        smUNIT unit = Standing(0, 0, 0);
        unit.controller = c.controller;
        unit.streamKind = c.streamKind;
        unit.abilityBits = 0x55;
        GameClock = 500000;
        unit.lastUpdateTime = GameClock - c.silence;
        unit.UpdateScreenPosition();
        EXPECT_EQ(unit.onScreen, c.projected ? 1 : 0);
        EXPECT_EQ(unit.abilityBits, c.projected ? 0x55 : 0);
    }
}

TEST_F(UnitScreenTest, ClanFlagsCompareNormalisedCodes) {
    EXPECT_EQ(NormalizeClanCode(123456789), 100456789);
    EXPECT_EQ(NormalizeClanCode(99999999), 999999);
    EXPECT_EQ(NormalizeClanCode(-123456789), -100456789);
    EXPECT_EQ(NormalizeClanCode(1000000), 0);

    smUNIT player;
    PlayerUnit = &player;
    EXPECT_EQ(UpdatePlayerClanFlag(0), 0); // no clan never matches, not even code 0
    player.smCharInfo.clanCode = 123456789;
    EXPECT_EQ(UpdatePlayerClanFlag(100456789), 1);
    EXPECT_EQ(player.sameClan, 1);
    EXPECT_EQ(UpdatePlayerClanFlag(123456789), 0);

    const struct {
        int inUse;
        uint32_t serverId;
        int clanCode, before, after;
    } units[] = {
        {1, 10, 123456789, 0, 1}, // same clan after normalising
        {1, 11, 555, 1, 0},       // another clan
        {1, 12, 0, 1, 0},         // no clan
        {1, 0, 123456789, 0, 0},  // no server id: untouched
        {0, 13, 123456789, 0, 0}, // a free slot: untouched
    };
    for (int i = 0; i < 5; ++i) {
        OtherUnits[i].inUse = units[i].inUse;
        OtherUnits[i].serverId = units[i].serverId;
        OtherUnits[i].smCharInfo.clanCode = units[i].clanCode;
        OtherUnits[i].sameClan = units[i].before;
    }
    UpdateClanFlags(100456789);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(OtherUnits[i].sameClan, units[i].after) << i;
    EXPECT_EQ(player.sameClan, 1);
    // A code no unit has clears every flag.
    UpdateClanFlags(42);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OtherUnits[i].sameClan, 0) << i;
    EXPECT_EQ(player.sameClan, 0);
}

TEST_F(UnitScreenTest, TheMotionMaskStripsStepBy32ndsAnd16ths) {
    Keep(MotionMask);
    InitMotionMask();
    EXPECT_EQ(MotionMask.image, -1); // no image set without a device
    const struct {
        const smMOTION_MASK_STRIP* strip;
        int quads;
        float step;
    } cases[] = {{&MotionMask.fine, 32, 0.03125f}, {&MotionMask.coarse, 16, 0.0625f}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.strip->quadCount, c.quads);
        for (int q = 0; q < c.quads; ++q) {
            const uint16_t* i = &c.strip->indices[q * 6];
            const smMOTION_MASK_VERTEX& top = c.strip->vertices[i[0]];
            const smMOTION_MASK_VERTEX& bottom = c.strip->vertices[i[2]];
            EXPECT_FLOAT_EQ(bottom.v - top.v, c.step) << q;
            EXPECT_FLOAT_EQ(c.strip->vertices[i[1]].u - top.u, 1.0f) << q;
            for (int k = 0; k < 6; ++k)
                EXPECT_LE(i[k], 2 * c.quads + 1);
        }
        EXPECT_FLOAT_EQ(c.strip->vertices[2 * c.quads].v, 1.0f);
    }
}

// The top and bottom edges are outside as the left and right ones are: the point must lie strictly
// within the window.
TEST_F(UnitScreenTest, TheTopAndBottomEdgesAreOutsideTheWindow) {
    SetUnitDrawCamera(0, 0, -25600, 0, 0, 0);
    // screen y = 300 - 400 x (y + 6400) / 25600 for a unit 50 units tall.
    const struct {
        const char* name;
        int y, screenY;
        bool visible;
    } cases[] = {
        {"on the top edge", 12800, 0, false},
        {"just below the top edge", 12544, 4, true},
        {"on the bottom edge", -25600, 600, false},
        {"just above the bottom edge", -25344, 596, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smUNIT unit = Standing(0, c.y, 0);
        unit.UpdateScreenPosition();
        EXPECT_EQ(unit.screenY, c.screenY);
        EXPECT_EQ(unit.onScreen, c.visible ? 1 : 0);
    }
}

// A camera turned a quarter about the vertical axis sees one side, not what lies ahead along z: the
// turn is the drawing camera's, angle by angle.
TEST_F(UnitScreenTest, ATurnedDrawCameraSeesToItsSide) {
    SetUnitDrawCamera(0, 0, 0, 0, 1024, 0);
    smUNIT ahead = Standing(0, 0, 25600), right = Standing(25600, 0, 0), left = Standing(-25600, 0, 0);
    for (smUNIT* unit : {&ahead, &right, &left})
        unit->UpdateScreenPosition();
    EXPECT_EQ(ahead.onScreen, 0);
    EXPECT_EQ(right.onScreen + left.onScreen, 1) << "one side is in view";
    const smUNIT& seen = right.onScreen ? right : left;
    // The sine table's fixed point leaves a few units of the turn.
    EXPECT_NEAR(seen.screenX, 400, 2);
    EXPECT_NEAR(seen.screenDepth, 25600, 64);
}

// With no active clan (code 0) no one is of the player's clan, clanless units included.
TEST_F(UnitScreenTest, ClanCodeZeroMarksNoClanlessUnit) {
    smUNIT player;
    PlayerUnit = &player;
    OtherUnits[0].inUse = 1;
    OtherUnits[0].serverId = 10;
    OtherUnits[0].smCharInfo.clanCode = 0;
    OtherUnits[0].sameClan = 1;
    UpdateClanFlags(0);
    EXPECT_EQ(OtherUnits[0].sameClan, 0);
    EXPECT_EQ(player.sameClan, 0);
}

// Every quad of a motion-mask strip is two triangles over its own four corners.
TEST_F(UnitScreenTest, EachMaskQuadIsTwoTrianglesOverItsCorners) {
    Keep(MotionMask);
    InitMotionMask();
    for (const smMOTION_MASK_STRIP* strip : {&MotionMask.fine, &MotionMask.coarse}) {
        for (int q = 0; q < strip->quadCount; ++q) {
            const uint16_t* i = &strip->indices[q * 6];
            std::vector<uint16_t> corners(i, i + 6);
            std::sort(corners.begin(), corners.end());
            corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
            const std::vector<uint16_t> quad = {uint16_t(2 * q), uint16_t(2 * q + 1), uint16_t(2 * q + 2),
                                                uint16_t(2 * q + 3)};
            EXPECT_EQ(corners, quad) << q;
            for (int t = 0; t < 2; ++t) {
                const uint16_t* tri = i + 3 * t;
                EXPECT_TRUE(tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2])
                    << q << " triangle " << t;
            }
        }
    }
}

// The motion mask's picture is the game's image\MotionMask.bmp, blended.
TEST_F(UnitScreenTest, TheMotionMaskRegistersItsPicture) {
    Keep(MotionMask);
    Keep(ImageMaterials);
    smMTRL_SET images(4); // its end lets the picture go again
    ImageMaterials = &images;
    InitMotionMask();
    ASSERT_GE(MotionMask.image, 0);
    const smMTRL& m = images.materials[MotionMask.image];
    const smTEXTURE_ENTRY* entry = TextureList.EntryAt(m.textures[0]);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "image\\MotionMask.bmp");
    EXPECT_EQ(m.blendType, 1);
}

TEST_F(UnitScreenTest, TheWindowProcedureReadsThePlayersUnit) {
    EXPECT_EQ(IsPlayerMouseBlocked(), 0);
    EXPECT_EQ(IsPlayerForcedMove(), 0);
    EXPECT_EQ(HasPlayerSpeechText(), 0);
    EXPECT_EQ(GetPlayerMotionState(), -1);
    EXPECT_EQ(SetPlayerMotion(MOTION_STATE_STAND), 0);

    auto hero = MakeUnit(kHero, 1);
    ASSERT_TRUE(hero);
    PlayerUnit = hero.get();
    hero->collectAction = 1;
    hero->forcedMove = 1;
    std::strcpy(hero->speechText, "hello");
    EXPECT_EQ(IsPlayerMouseBlocked(), 1);
    EXPECT_EQ(IsPlayerForcedMove(), 1);
    EXPECT_EQ(HasPlayerSpeechText(), 1);
    EXPECT_EQ(SetPlayerMotion(MOTION_STATE_CHEER), 1);
    EXPECT_EQ(GetPlayerMotionState(), MOTION_STATE_CHEER);
    // A motion the hero does not have leaves it cheering.
    EXPECT_EQ(SetPlayerMotion(MOTION_STATE_HIT), 0);
    EXPECT_EQ(GetPlayerMotionState(), MOTION_STATE_CHEER);
}

} // namespace
