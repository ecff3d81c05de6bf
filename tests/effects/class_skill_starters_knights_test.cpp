// The Knight's and Atalanta's skill effects: the renewals of Hell of Valhalla and Talaria, the
// restart of Triumph of Valhalla, the Split Javelin's aims and the hand point's fallback.
#include "../engine/image_files.h"
#include "skill_class_fixture.h"

#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/particle_emitters.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/tier5_effects.h"

#include <cstring>
#include <functional>

namespace live_effect_test {
namespace {

// Starts Knight and Atalanta effects on the player, on a second unit or between two points, and
// checks the objects they leave in LiveEffectTable, the script emitters and the lights. Much of it
// is about what a second start does to a running effect: renew the same object, cut it to 280
// steps beside a new one, or leave it alone. For that the tests take a pointer to the first effect
// before the second start and read it afterwards. Durations are seconds turned into steps at 70 a
// second, with the fraction of a step dropped.
class KnightStartersTest : public SkillClassFixture {
  protected:
    ScopedImages images;

    void SetUp() override {
        SkillClassFixture::SetUp();
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        // The bitmap has to be on disk before InitLiveEffects runs, so the order of these calls
        // matters.
        game.dir().write("effect/assaeffect/Shield1.bmp", image_files::SolidBmp(2, 2, 0xFFFFFF));
        InitLiveEffects();
    }
    // Gives the first match in table order, or null. With two effects of one Kind on a unit it
    // can't tell which is newer, so callers use it while just one is running and keep the pointer.
    static cASSAEFFECT* Owned(const smUNIT* unit, int kind) {
        for (cASSAEFFECT* e : LiveEffectTable)
            if (e && e->Owner == unit && e->Kind == kind) return e;
        return nullptr;
    }
};

TEST_F(KnightStartersTest, HellOfValhallaAndTalariaRenewWhileTriumphRestarts) {
    const struct Case {
        const char* name;
        // The start functions take their seconds in different types, so each is wrapped to fit one
        // signature.
        std::function<void(int)> start;
        int kind;
        bool renews;
    } cases[] = {
        {"hell", [&](int s) { StartHellOfValhallaEffect(player.get(), s); }, 0x6080001, true},
        {"talaria", [&](int s) { StartTalariaEffect(player.get(), float(s)); }, 0x6100001, true},
        {"triumph", [&](int s) { StartTriumphOfValhallaEffect(player.get(), s); }, 0x6040002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.start(30);
        cASSAEFFECT* first = Owned(player.get(), c.kind);
        ASSERT_NE(first, nullptr);
        // Moves Frame off 0, so that the reset checked below can be seen to come from the renewal.
        Steps(40);
        c.start(20);
        if (c.renews) {
            EXPECT_EQ(CountOwned(player.get(), c.kind), 1);
            EXPECT_EQ(first->Frame, 0);
            // The new time replaces the old, even when shorter: 30 s was 2100 steps and the
            // renewal sets 1400. It neither adds up nor keeps the longer one.
            EXPECT_EQ(first->Life, 20 * 70);
        } else {
            EXPECT_EQ(CountOwned(player.get(), c.kind), 2);
            // Triumph starts a second object, and the old one fades out over its last 280 steps.
            EXPECT_EQ(first->Life - first->Frame, 280);
        }
    }
}

TEST_F(KnightStartersTest, SplitJavelinsAimRoundTheTargetAndTheLastAtIt) {
    const smVEC3 from{0, 0, 0};
    // Not const, because StartSplitJavelin moves the target point as it goes: the offsets are
    // added to the caller's own variable.
    smVEC3 to{0, 0, 100 * kMap};
    StartSplitJavelin(&from, &to, 4);
    std::vector<const AssaSkill3SplitJavelin*> javelins;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* j = dynamic_cast<const AssaSkill3SplitJavelin*>(e)) javelins.push_back(j);
    ASSERT_EQ(javelins.size(), 4u);
    // Four offsets a quarter turn apart cancel out, apart from up to about a unit of rounding for
    // each, hence the tolerance of 4.
    EXPECT_NEAR(to.x, 0, 4) << "a full turn's offsets add up to about nothing";
    EXPECT_NEAR(to.y, 0, 4);
    EXPECT_EQ(to.z, 100 * kMap);
    // Repeats the running sum the aims are built from. An offset is added to the previous aim, not
    // to the target: the first aim is 1280 to one side, the second adds 1280 at a right angle, the
    // third cancels the first, and the fourth comes back to the target.
    smVEC3 aim{0, 0, 100 * kMap};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The ring is turned about z, so z stays the same; with four javelins the step is 4096 / 4
        // = 1024.
        smRotatePoint(0, 1280, 0, 0, 0, k * 1024);
        aim.x += TransformResult.x;
        aim.y += TransformResult.y;
        EXPECT_EQ(javelins[size_t(k)]->DestPos.x, aim.x);
        // Each javelin leaves from its own point of the ring round the weapon, 10 steps after the last.
        EXPECT_EQ(javelins[size_t(k)]->Pos.x, TransformResult.x);
        EXPECT_EQ(javelins[size_t(k)]->Pos.y, TransformResult.y);
        EXPECT_EQ(javelins[size_t(k)]->StartDelay, 10 * k);
    }
    ClearTable();
    // A count of zero or less gives no ring to divide, so the call must return 0 and leave the
    // table empty.
    for (int count : {0, -2})
        EXPECT_EQ(StartSplitJavelin(&from, &to, count), 0);
    EXPECT_EQ(Count(), 0);
}

TEST_F(KnightStartersTest, TheTwistJavelinSpinsAlongItsFlightAndTurnsTheHitByTheThrower) {
    // Thrown along +x: the heading toward the target is a quarter turn, the model faces back
    // along (-h - 2048) & 4095 = 1024 (a sign or offset slip gives 3072 or 0).
    const smVEC3 from{0, 0, 0}, to{100 * kMap, 0, 0};
    smAnglesTo(0, 0, 0, to.x, 0, 0);
    // Saved now because TransformResult is shared, and the shot started next may overwrite it.
    const int h = TransformResult.y;
    StartTwistJavelinShot(&from, &to);
    const cASSAPARTSHOT* shot = nullptr;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* s = dynamic_cast<const cASSAPARTSHOT*>(e)) shot = s;
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->ShotKind, 0x6020002);
    // The visible javelin is a separate effect that the shot holds through Carried, so flight is
    // checked on the shot and looks on the model.
    ASSERT_NE(shot->Carried, nullptr);
    const cASSAEFFECT* model = shot->Carried;
    EXPECT_STREQ(model->FileName, "TwistJavelin2.ASE");
    EXPECT_EQ(model->Angle.y, (-h - 2048) & 4095);
    EXPECT_EQ(model->Angle.z, 0);
    EXPECT_EQ(model->MoveCode, 0xF00);
    // The spin is about the model's long flight axis, starting from an Angle.z of 0, so it leaves
    // the heading checked above untouched.
    EXPECT_EQ(model->SpinSpeed.z, 200);
    EXPECT_EQ(model->AniCount, 60);
    EXPECT_EQ(model->AniDelay, 4);
    EXPECT_EQ(model->NoFadeIn, 1);

    AddScripts({"TwistJavelin2"});
    auto thrower = MakeUnit(9, 0, 0, 0);
    thrower->angleY = 1536;
    // The target gets a height of its own while the thrower stays at 0, so a hit placed on the
    // wrong unit would come out at 2000 instead of 2300.
    player->pY = 300;
    StartTwistJavelin2(player.get(), thrower.get(), 0.5f);
    const HoNewParticleEmitter* hit = nullptr;
    for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
        if (e.alive && e.systemName == "TwistJavelin2") hit = &e;
    ASSERT_NE(hit, nullptr);
    // Emitter positions are in units of 1/256 of the map's, so they are multiplied back before
    // comparing.
    EXPECT_FLOAT_EQ(hit->position[1] * 256.0f, 300.0f + 2000.0f);
    EXPECT_FLOAT_EQ(hit->startDelay, 0.5f);
    // The thrower's heading is handed over as it is, in 4096ths of a turn, without conversion to
    // degrees or radians.
    EXPECT_FLOAT_EQ(hit->rotation[1], 1536.0f);
    EXPECT_FLOAT_EQ(hit->rotation[0], 0.0f);
}

TEST_F(KnightStartersTest, TheAtalantaAurasLastTheirSecondsTruncatedToSteps) {
    const struct Case {
        const char* name;
        std::function<void()> start;
        int kind;
        int life;
    } cases[] = {
        {"windy", [&] { StartWindyAura(player.get(), 3); }, 1200, 210},
        // 1.995 s is 139.65 steps: truncated, not rounded.
        {"frost javelin", [&] { StartFrostJavelinAura(player.get(), 1.995f); }, 0x6080003, 139},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.start();
        const cASSAEFFECT* aura = Owned(player.get(), c.kind);
        ASSERT_NE(aura, nullptr);
        EXPECT_EQ(aura->Life, c.life);
    }
}

TEST_F(KnightStartersTest, TheGodlyShieldShowsItsScriptLateAndTheHolyValorStreaks) {
    AddScripts({"GodlyShield"});
    player->pY = 400;
    StartGodlyShieldEffect(player.get());
    const HoNewParticleEmitter* script = nullptr;
    for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
        if (e.alive && e.systemName == "GodlyShield") script = &e;
    ASSERT_NE(script, nullptr);
    // The delay is in seconds, the emitter's own unit; 0.3 s is 21 steps.
    EXPECT_FLOAT_EQ(script->startDelay, 0.3f);
    EXPECT_FLOAT_EQ(script->position[1] * 256.0f, 400.0f);
    int gathering = 0, scattering = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && std::strcmp(e->FileName, "flare.tga") == 0) {
            // Each comparison adds 1 or 0. Life separates the two groups: 80 for the 20 gathering
            // streaks and 200 for the 40 scattering ones.
            gathering += e->Life == 80;
            scattering += e->Life == 200;
            EXPECT_EQ(e->Face.r, 100);
            EXPECT_EQ(e->Face.g, 180);
            EXPECT_EQ(e->Face.b, 230);
        }
    EXPECT_EQ(gathering, 20);
    EXPECT_EQ(scattering, 40);
}

TEST_F(KnightStartersTest, TheDivineInhalationFallsBackAboveAUnitWithoutTheHand) {
    player->pY = 500;
    StartDivineInhalationEffect(player.get(), 7.9f); // the model has no such bone
    const std::vector<smFADELIGHT> lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    // Without a hand to take the position from, the light goes to a fixed 10000 above the unit's
    // feet, so the effect still starts.
    EXPECT_EQ(lights[0].y, 500 + 10000);
    EXPECT_EQ(CountOf<AssaSkill3DivineInhalation>(), 1);
}

TEST_F(KnightStartersTest, ATriumphShotGivesItsSlot) {
    auto member = MakeUnit(8, 0, 0, 100 * kMap);
    Ready(member.get());
    const int slot = StartTriumphOfValhallaShot(player.get(), member.get(), 30);
    // Slot 0 is a real place in the table, so failure has to be negative; a test for zero would
    // reject a good shot.
    ASSERT_GE(slot, 0);
    const auto* shot = dynamic_cast<AssaSkillTriumphOfValhallaShot*>(LiveEffectTable[slot]);
    ASSERT_NE(shot, nullptr);
    EXPECT_FLOAT_EQ(shot->FlightVelocity[0], 0.0f);
    // The shot leaves straight up although the member stands far off along z, so its first
    // velocity says nothing about the target's direction.
    EXPECT_FLOAT_EQ(shot->FlightVelocity[1], 7.0f);
    EXPECT_FLOAT_EQ(shot->FlightVelocity[2], 0.0f);
    EXPECT_EQ(shot->EffectSeconds, 30);
    // With no free slot the start must give -1, which callers have to check before using the
    // result as an index.
    FillTable();
    EXPECT_EQ(StartTriumphOfValhallaShot(player.get(), member.get(), 30), -1);
}

TEST_F(KnightStartersTest, ARenewalTakesTheFractionOfItsSecondsTruncatedToSteps) {
    const struct Case {
        const char* name;
        std::function<void(float)> start;
        int kind;
    } cases[] = {
        {"hell", [&](float s) { StartHellOfValhallaEffect(player.get(), s); }, 0x6080001},
        {"talaria", [&](float s) { StartTalariaEffect(player.get(), s); }, 0x6100001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.start(30.0f);
        cASSAEFFECT* first = Owned(player.get(), c.kind);
        // The first run is long, 30 s or 2100 steps, so a Life of 139 afterwards can come from
        // nothing but the renewal.
        ASSERT_NE(first, nullptr);
        Steps(3);
        // 1.995 s is 139.65 steps: a renewal that took whole seconds first would give 70.
        c.start(1.995f);
        EXPECT_EQ(CountOwned(player.get(), c.kind), 1);
        EXPECT_EQ(first->Life, 139);
        EXPECT_EQ(first->Frame, 0);
    }
}

TEST_F(KnightStartersTest, TheDivineInhalationEffectLeavesARunningOneAlone) {
    // Unlike the hit-frame burst, the skill event's effect does not cut the aura already running.
    const struct Case {
        const char* name;
        std::function<void()> start;
        bool cuts;
    } cases[] = {
        {"skill event", [&] { StartDivineInhalationEffect(player.get(), 5.9f); }, false},
        {"hit-frame burst", [&] { StartDivineInhalationBurst(player.get(), 5); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        StartDivineInhalationAura(player.get(), 30);
        cASSAEFFECT* first = Owned(player.get(), 0x5040002);
        ASSERT_NE(first, nullptr);
        // Taken before the second start, since that is the value the skill event must leave
        // unchanged.
        const int left = first->Life - first->Frame;
        c.start();
        // A new aura is added in both cases; what differs is just the fate of the old one.
        EXPECT_EQ(CountOwned(player.get(), 0x5040002), 2);
        if (c.cuts) {
            EXPECT_EQ(first->Life - first->Frame, 280);
        } else {
            EXPECT_EQ(first->Life - first->Frame, left);
        }
    }
    // The aura of the skill event lasts the whole seconds: 5.9 s is 5.
    ClearTable();
    StartDivineInhalationEffect(player.get(), 5.9f);
    // Serves as the yardstick: an aura of exactly 5 s on the same unit. If the fraction of 5.9 s
    // counted, the two lives would differ by 0.9 * 70 = 63 steps.
    StartDivineInhalationAura(player.get(), 5);
    std::vector<int> lives;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Owner == player.get() && e->Kind == 0x5040002) lives.push_back(e->Life);
    ASSERT_EQ(lives.size(), 2u);
    EXPECT_EQ(lives[0], lives[1]);
}

} // namespace
} // namespace live_effect_test
