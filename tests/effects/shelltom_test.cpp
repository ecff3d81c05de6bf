// The Shelltom effects through the live-effect step: the thrown shell's arc, its burst script and
// sound by type, and the weapon glow's points along each kind of weapon, its colours, its limit of
// ten points and its end; the glow's flares drawn into the recording device.
#include "../engine/image_files.h"
#include "effect_sound_fixture.h"
#include "skill_class_fixture.h"
#include "skill_draw_fixture.h"

#include "effects/skill/shelltom.h"

#include <filesystem>
#include <string>

namespace live_effect_test {
namespace {

// Steps shells and weapon glows through the live-effect table. Hold() chooses the weapon a glow
// follows, and Newest() finds the burst a shell leaves behind.
class ShelltomTest : public SkillClassFixture {
  protected:
    ScopedImages images;

    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"Shelltom", "Bam", "ShelltomHit1"});
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        // The texture must be in the folder before InitLiveEffects() runs: a glow started after an
        // init without it has no life, as the colour test shows at its end.
        game.dir().write("effect/assaeffect/flare.tga", image_files::SolidTga(2, 2, 0xFFFFFFFF));
        InitLiveEffects();
    }
    // The weapon's kind comes from the item code and its length from extents[0]. The left hand is
    // empty unless given.
    void Hold(int32_t right, int length, int32_t left = 0, int leftLength = 0) {
        player->rightHand.itemCode = right;
        player->rightHand.extents[0] = length;
        player->leftHand.itemCode = left;
        player->leftHand.extents[0] = leftLength;
    }
    // The index of the newest emitter running the named script, -1 none.
    static int Newest(const std::string& name) {
        // The scan doesn't stop at a match, so with several the highest index wins.
        int found = -1;
        for (size_t i = 0; i < MainParticleScripts.emitters.size(); ++i)
            if (MainParticleScripts.emitters[i].alive && MainParticleScripts.emitters[i].systemName == name)
                found = int(i);
        return found;
    }
};

// The type picks the trail, burst and sound. The shell is stepped until it leaves the table, and
// what it left behind is then checked.
TEST_F(ShelltomTest, AThrownShellFliesItsArcAndBurstsByItsType) {
    ScopedEffectSounds sounds(game.dir(), {22, 23});
    const struct Case {
        const char* name;
        int type;
        const char* trail;
        const char* burst;
        int sound;
    } cases[] = {
        {"type 1", 1, "Shelltom", "ShelltomHit1", 22},
        {"type 3: no trail, its own burst and common sound 23", 3, "", "Bam", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Silences the previous case, so the sound found playing below comes from this shell.
        ScopedEffectSounds::StopAll();
        const smVEC3 from{0, 0, 0}, to{0, 0, 100 * kMap};
        auto* shot = Store(new AssaShelltomShot());
        shot->Start(&from, &to, c.type);
        EXPECT_EQ(shot->Life, 5000);
        EXPECT_EQ(shot->VerticalSpeed, 400.0f);
        EXPECT_EQ(ScriptName(shot->Script), c.trail);
        // Kept aside because the shell is gone by the time the trail is checked.
        const int trail = shot->Script;
        Steps(1);
        EXPECT_EQ(shot->Spin, 512);
        EXPECT_EQ(shot->Pos.z, 768);
        // The burst must not exist while the shell is still in flight.
        EXPECT_EQ(Newest(c.burst), -1);
        // The burst shows where the shot was when its last step began, not where that step took it.
        smVEC3 lastStart = shot->Pos;
        int steps = 1;
        // Count() is tested before the shell's position is read, because the shell can't be used
        // once it has left the table. The limit of 100 ends the loop if it never lands.
        while (Count() && steps < 100) {
            lastStart = shot->Pos;
            Steps(1);
            ++steps;
        }
        // The total includes the single step made before the loop.
        EXPECT_LE(steps, 61);
        const int burst = Newest(c.burst);
        // Stops here when there is no burst, since -1 can't be used as an emitter index below.
        ASSERT_NE(burst, -1);
        EXPECT_EQ(ScriptPos(burst).z, lastStart.z);
        EXPECT_EQ(ScriptPos(burst).y, lastStart.y);
        // -1 marks a shell without a trail script, which has nothing to stop.
        if (trail != -1) {
            EXPECT_EQ(Emitter(trail).stopEmitting, 1);
        }
        EXPECT_TRUE(ScopedEffectSounds::Playing(c.sound));
        EXPECT_FALSE(ScopedEffectSounds::Playing(c.sound == 22 ? 23 : 22));
    }
    // A throw of 30000 map units or more starts with the doubled vertical speed.
    const smVEC3 from{0, 0, 0}, far{0, 0, 30000 * kMap};
    // This shell stays out of the live table, so nothing steps or ends it, and the test has to
    // stop its script itself.
    AssaShelltomShot farShot;
    farShot.Start(&from, &far, 1);
    EXPECT_EQ(farShot.VerticalSpeed, 800.0f);
    StopParticleScript(farShot.Script);
}

// For straight weapons there is a point for each full 1000 of length, at most ten: 3000 gives 3
// points, 900 gives none and 13000 is cut to 10. Claws, braces, bows, poles and javelins have
// their own rules, given by their rows.
TEST_F(ShelltomTest, TheGlowPlacesItsPointsAlongEachKindOfWeapon) {
    const struct Case {
        const char* name;
        int32_t right;
        int length;
        int32_t left;
        int leftLength;
        int count;
        int baseSize;
        int hasTip;
        // The tip usually sits on the last point, so 5 points give index 4, but the hammer with 6
        // points also has it at 4.
        int tipIndex;
        // Point 2 is placed even when the count is below 3, as for the short axe and the short
        // pole, so it can be compared there too. The bow's 1414 is 2000 times the cosine of 45
        // degrees.
        smVEC3 point2; // hand space of point 2 (the identity hand: world = unit + (x, z, y))
        int tipSize = 15360;
        int altGrip = 0;
    } cases[] = {
        {"a sword", 0x01070100, 3000, 0, 0, 3, 3584, 0, 0, {0, 0, 2000}},
        {"an axe", 0x01010100, 5000, 0, 0, 5, 3072, 1, 4, {0, 0, 2000}, 11520},
        {"a short axe: only the tip flare", 0x01010100, 900, 0, 0, 0, 3072, 1, 0, {0, 0, 2000}, 11520},
        {"the axe 0x0E00 leans its points", 0x01010E00, 5000, 0, 0, 5, 3072, 1, 4, {0, 312, 1968}, 11520},
        {"a long axe: the tip stays on the tenth point",
         0x01010100,
         13000,
         0,
         0,
         10,
         3072,
         1,
         9,
         {0, 0, 2000},
         11520},
        {"a wand", 0x01040100, 4000, 0, 0, 4, 3072, 1, 3, {0, 0, 2000}, 8960},
        {"a hammer", 0x01030100, 6000, 0, 0, 6, 3072, 1, 4, {0, 0, 2000}, 10240},
        {"a sword in the alternate grip", 0x01070100, 3000, 0, 0, 3, 3584, 0, 0, {0, 312, 1968}, 15360, 1},
        {"a claw", 0x01020100, 2000, 0, 0, 6, 3840, 0, 0, {4000, 0, 0}},
        {"a long claw, cut to ten points", 0x01020100, 5000, 0, 0, 10, 3840, 0, 0, {7000, 0, 0}},
        {"a long brace, cut to ten points", 0x010B0100, 6000, 0, 0, 10, 7680, 0, 0, {8000, 0, 0}},
        {"a bow: points turned an eighth about the vertical",
         0x01060100,
         2000,
         0,
         0,
         3,
         3584,
         0,
         0,
         {1414, 0, 1414}},
        {"a bow of 0x1100: seven points", 0x01061100, 2000, 0, 0, 7, 3584, 0, 0, {0, 0, 0}},
        {"a short pole", 0x01050100, 4000, 0, 0, 0, 3584, 0, 0, {0, 0, 2000}},
        {"a javelin", 0x01080100, 4000, 0, 0, 6, 3072, 0, 0, {0, 0, 1024 - 4000 + 2000}},
        {"a left-hand item only", 0, 0, 0x01060100, 3000, 3, 3584, 0, 0, {600, 0, -1000 + 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.right, c.length, c.left, c.leftLength);
        // Written for each row, so the alternate grip of one row doesn't carry over to the next.
        player->kind6Weapon = c.altGrip;
        auto* glow = Store(new AssaShelltomUpWeapon2());
        glow->Start(player.get(), 1000, 0);
        EXPECT_EQ(glow->Kind, SHELLTOM_GLOW_KIND);
        // The points, sizes and tip are read after one step, which also brings the pulse to 100.
        Steps(1);
        EXPECT_EQ(glow->PointCount, c.count);
        EXPECT_EQ(glow->BaseSize, c.baseSize);
        EXPECT_EQ(glow->HasTip, c.hasTip);
        EXPECT_EQ(glow->TipSize, c.tipSize);
        if (c.hasTip) {
            EXPECT_EQ(glow->TipIndex, c.tipIndex);
        }
        EXPECT_EQ(glow->Pulse, 100);
        // The seven points of this bow are checked by number only; the zeros in its row are not an
        // expected position.
        if (c.right != 0x01061100) {
            EXPECT_EQ(glow->Points[2].x, c.point2.x);
            // The hand's z is the world's height, so y and z change places. No unit position is
            // added, which holds for a player at the origin.
            EXPECT_EQ(glow->Points[2].y, c.point2.z);
            EXPECT_EQ(glow->Points[2].z, c.point2.y);
        }
        EXPECT_EQ(glow->Pos.x, glow->Points[0].x);
        // Empties the live table, so the next row steps only its own glow.
        InitLiveEffects();
    }
    player->kind6Weapon = 0;
}

TEST_F(ShelltomTest, TheGlowPulsesBetweenItsTurningPoints) {
    Hold(0x01070100, 3000);
    auto* glow = Store(new AssaShelltomUpWeapon2());
    glow->Start(player.get(), 1000, 0);
    // The pulse moves by 100 a step and turns at 300 and -300, so a full swing takes twelve steps.
    const int pulses[] = {100, 200, 300, 200, 100, 0, -100, -200, -300, -200, -100};
    for (int expected : pulses) {
        Steps(1);
        EXPECT_EQ(glow->Pulse, expected);
    }
}

// Several type ranges share a colour, for instance 0 to 3 with 20 to 23. Types outside the known
// ones, such as 12, 26 or -1, get black but live just as long.
TEST_F(ShelltomTest, TheGlowTakesItsColourByTypeAndEndsFiveStepsBeforeItsLife) {
    const struct Case {
        int type;
        int r, g, b;
    } cases[] = {
        {0, 80, 20, 150},    {1, 80, 20, 150},  {2, 80, 20, 150},  {3, 80, 20, 150},    {20, 80, 20, 150},
        {21, 80, 20, 150},   {22, 80, 20, 150}, {23, 80, 20, 150}, {4, 140, 90, 20},    {24, 140, 90, 20},
        {5, 20, 100, 20},    {25, 20, 100, 20}, {6, 0, 100, 200},  {42, 0, 100, 200},   {7, 190, 30, 150},
        {43, 190, 30, 150},  {8, 255, 40, 20},  {44, 255, 40, 20}, {9, 100, 100, 10},   {45, 100, 100, 10},
        {51, 100, 100, 10},  {10, 10, 255, 10}, {46, 10, 255, 10}, {52, 10, 255, 10},   {11, 255, 255, 255},
        {47, 255, 255, 255}, {50, 255, 72, 72}, {60, 255, 72, 72}, {61, 119, 255, 122}, {62, 73, 72, 255},
        {12, 0, 0, 0},       {26, 0, 0, 0},     {48, 0, 0, 0},     {63, 0, 0, 0},       {-1, 0, 0, 0}};
    Hold(0x01070100, 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* glow = Store(new AssaShelltomUpWeapon2());
        glow->Start(player.get(), 100, c.type);
        EXPECT_EQ(glow->Face.r, c.r);
        EXPECT_EQ(glow->Face.g, c.g);
        EXPECT_EQ(glow->Face.b, c.b);
        EXPECT_EQ(glow->TipFace.b, c.b);
        EXPECT_EQ(glow->TipFace.a, 160);
        EXPECT_EQ(glow->TipFace.width, 15360);
        // A life of 100 ends after 95 steps. Running to the end also clears the table for the next
        // type, and the glow pointer must not be used afterwards.
        EXPECT_EQ(StepsToEnd(), 95);
    }
    // Both hands empty: the glow stays and changes nothing.
    Hold(0, 0);
    auto* idle = Store(new AssaShelltomUpWeapon2());
    idle->Start(player.get(), 100, 0);
    Steps(10);
    // With no weapon to measure, the point count keeps its 3 rather than dropping to 0.
    EXPECT_EQ(idle->PointCount, 3);
    EXPECT_EQ(Count(), 1);
    // Mend: a glow whose character left the table ends with it rather than glow on the slot's next
    // unit.
    InitLiveEffects();
    // A second unit, so that its id can change without disturbing the player.
    auto other = MakeUnit(7);
    Ready(other.get());
    other->rightHand.itemCode = 0x01070100;
    other->rightHand.extents[0] = 3000;
    auto* theirs = Store(new AssaShelltomUpWeapon2());
    theirs->Start(other.get(), 1000, 0);
    Steps(2);
    // The unit's memory stays valid and only its id changes, so the glow has to notice by the id.
    // With a life of 1000, age can't be what ends it.
    other->serverId = 70;
    Steps(1);
    EXPECT_EQ(Count(), 0);
    // Without its texture it goes at the next update.
    InitLiveEffects();
    std::filesystem::remove(game.dir().file("effect/assaeffect/flare.tga"));
    // The init is repeated because the removed texture counts only from the next init on.
    InitLiveEffects();
    auto* bare = Store(new AssaShelltomUpWeapon2());
    bare->Start(player.get(), 100, 0);
    // Start() itself gives up the requested life of 100, and the following step takes the glow out
    // of the table.
    EXPECT_EQ(bare->Life, 0);
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

// Draws a glow directly, without the live table or a step, so the test fills in the fields that
// the drawing reads.
class ShelltomDrawTest : public SkillDrawFixture {
  protected:
    smUNIT owner{};
};

TEST_F(ShelltomDrawTest, TheGlowDrawsItsPointsAndTipOnlyWhileItsCharacterIsDrawn) {
    const struct Case {
        const char* name;
        int count;
        int hasTip;
        int drawn; // 0 none, 1 drawn
        bool draws;
    } cases[] = {{"three points", 3, 0, 1, true},
                 {"only the tip flare", 0, 1, 1, true},
                 {"no point and no tip", 0, 0, 1, false},
                 {"its character not drawn", 3, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssaShelltomUpWeapon2 glow;
        glow.Owner = &owner;
        // A glow is drawn only when its character was, even with points and a tip to show.
        owner.drawnCount = c.drawn;
        glow.Face = {0, 0, 0, 3840, 3840, 0, 1, 0, 1, 3, 120, 80, 20, 150};
        glow.TipFace = glow.Face;
        glow.BaseSize = 3584;
        glow.TipSize = 15360;
        glow.Pulse = 100;
        glow.PointCount = c.count;
        glow.HasTip = c.hasTip;
        // Fills the whole array, including the points beyond the count that is drawn.
        for (int i = 0; i < SHELLTOM_GLOW_POINTS; ++i)
            glow.Points[i] = {0, i * 1000, 100 * kMap};
        EXPECT_EQ(Draws(glow) > 0, c.draws);
        // Nothing was drawn, so the sizes below were not worked out.
        if (!c.drawn) continue;
        // Each flare shrinks by 5 along the row; the tip flare pulses about its own size.
        if (c.count) {
            // Face is reused from flare to flare, so after drawing it holds the last one's size:
            // with three points, 3584 + 100 - 10 = 3674.
            EXPECT_EQ(glow.Face.width, 3584 + 100 - 5 * (c.count - 1));
            EXPECT_EQ(glow.Face.height, glow.Face.width);
        }
        if (c.hasTip) {
            // The tip takes the pulse but not the shrinking: 15360 + 100 = 15460, whatever the
            // number of points.
            EXPECT_EQ(glow.TipFace.width, 100 + 15360);
        }
    }
}

} // namespace
} // namespace live_effect_test
