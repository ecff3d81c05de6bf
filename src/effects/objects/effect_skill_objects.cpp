// The effect objects of skills by effect code or skill code: impacts, shields, absorbs, roars and
// pike rings composed of billboards, bursts, flyers, model animations and light objects; and the
// sparks that follow a travelling effect.
#include "effects/objects/effect_light.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_model_shot.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "engine/fog_lights.h"
#include "win32_sys.h"

#include <cstdint>

namespace skill_objects {

using namespace effect_recipes;

namespace {

// Places in the manager's particleTextures list, not texture handles.
enum : int { TEXTURE_DUST = 0, TEXTURE_BLUE = 3, TEXTURE_FIRE = 5 };

// The first seven parts but the last go to LightObject; delay is the wait passed to AddToGroup.
struct LightRow {
    int r, g, b, a, strength, kind, delay;
};

// Stops at the first refusal. A light added before it stays in the group, and callers give up the
// rest of their recipe.
bool AddLights(EffectObjectGroup& g, int x, int y, int z, const LightRow (&rows)[2]) {
    for (const LightRow& l : rows)
        if (!AddToGroup(g, LightObject(x, y, z, l.r, l.g, l.b, l.a, l.strength, l.kind), l.delay))
            return false;
    return true;
}

// Sends a flyer from the centre to a random place on a flattened sphere, r wide and q high. A
// direction of 0.5 along x with r = 400 ends 200 units from the centre on that axis.
HoEffectObject* SphereFlyer(int x, int y, int z, double r, double q, const char* animation, int speed) {
    const SphereDirection d = DrawSphereDirection();
    return Flyer(x, y, z, x + int(r * d.x), y + int(q * d.y), z + int(r * d.z), 25, Roll(100, 299), animation,
                 speed, 20);
}

// A template without an animation: its users copy it and set one before calling Burst.
const BurstShape SmallBurst{nullptr, 200, 200, 100, 100, -5, 0, 40, 59, 0, 9, 9, 33};

// Sends 60 flyers up from a ring, then fills the rest of the group with sparks. It ends through a
// refusal and so returns 0 even when the whole effect is running; the result says nothing about
// whether it was shown.
int SkillUp(int x, int y, int z) {
    StartFadingLight(x, y, z, 200, 200, 200, 255, 260, 1);
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    for (int i = 0; i < 60; ++i) {
        const int a = win_rand() % 4096;
        // The end radius shrinks from 4000 to 2377 while the start radius stays 2900. Flyers
        // before i = 40 therefore drift outward, number 40 rises straight up, and later ones close
        // in.
        const int inner = int(4000 - 27.5 * i);
        HoEffectObject* f = Flyer(x + CosOf(a, 2900), y, z + SinOf(a, 2900), x + CosOf(a, inner), y + 1500,
                                  z + SinOf(a, inner), 40, Roll(300, 599), "SkillUp2.ini", 600, 20);
        if (!AddToGroup(*g, f, win_rand() % 20)) return 0;
    }
    // The rising sparks fill what the group has left: it refuses the first one too many.
    for (;;) {
        // The loop has no other exit than the refusal, so it relies on the group having a limited
        // capacity.
        const int a = win_rand() % 4096;
        HoEffectObject* f = Flyer(x + CosOf(a, 3400), y, z + SinOf(a, 3400), x + CosOf(a, 3990), y + 5000,
                                  z + SinOf(a, 3990), 25, Roll(500, 799), "SkillUp1.ini", 1000, 20);
        if (!AddToGroup(*g, f, Roll(15, 49))) return 0;
    }
}

// The data of one impact. The light values are the six arguments that follow the position in
// StartFadingLight. When hit is null the bursts are skipped too, so burst may also be null.
struct Impact {
    bool lit;
    int light[6];
    const char* hit; // null: only the flyers
    int hitSize;
    const char* flyer;
    int flyerSpeed;
    const char* burst;
    int burstSize;
};

// Shows the hit billboard and 15 bursts at once, while the 20 flyers leave one after another with
// delays 0 to 19.
int RunImpact(int x, int y, int z, const Impact& m) {
    // The light is started before a group is claimed, so it appears even when the rest finds no
    // free group.
    if (m.lit)
        StartFadingLight(x, y, z, m.light[0], m.light[1], m.light[2], m.light[3], m.light[4], m.light[5]);
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    if (m.hit && !AddToGroup(*g, Sized(x, y, z, m.hitSize, m.hitSize, m.hit), 0)) return 0;
    for (int i = 0; i < 20; ++i)
        if (!AddToGroup(*g, SphereFlyer(x, y, z, 400, 256, m.flyer, m.flyerSpeed), i)) return 0;
    if (!m.hit) return 1;
    // Works on a copy, since the shared template has no animation and a different size.
    BurstShape burst = SmallBurst;
    burst.animation = m.burst;
    burst.width = burst.height = m.burstSize;
    for (int i = 0; i < 15; ++i)
        if (!AddToGroup(*g, Burst(x, y, z, burst), 0)) return 0;
    return 1;
}

// The light and the first billboard stand outside the group and appear even if none is free.
// Inside it the big billboards come at 0 and 2, the bursts at 2 and the small billboards at 15 and
// 20.
int Shield(int x, int y, int z) {
    StartFadingLight(x, y, z, 230, 150, 150, 255, 200, 1);
    EffectObjects.AddSizedBillboard(x + Roll(0, 49), y + Roll(0, 49), z + Roll(0, 49), 120, 120,
                                    "Light1.ini");
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    for (int d : {0, 2})
        if (!AddToGroup(*g, OneShot(x, y, z, "SkillExtremeShieldBig.ini"), d)) return 0;
    BurstShape burst = SmallBurst;
    burst.animation = "returnParticle1.ini";
    burst.hLo = burst.hHi = 220;
    burst.vLo = burst.vHi = 200;
    for (int i = 0; i < 15; ++i)
        if (!AddToGroup(*g, Burst(x, y - 4000, z, burst), 2)) return 0;
    for (int d : {15, 20})
        if (!AddToGroup(*g, OneShot(x, y, z, "SkillExtremeShieldSmall.ini"), d)) return 0;
    return 1;
}

// The absorb's bursts and flyers; the row's lights and billboards follow in the caller.
bool Absorb(EffectObjectGroup& g, int x, int y, int z, bool smallStart) {
    // These 20 bursts start 10000 below the point, one for each delay from 0 to 19. The second set
    // starts 4000 above it, all at delay 40 together with the flyers.
    const BurstShape rise{"PhysicalAbsorbParticle2.ini", 120, 120, 400, 400, 2, 4, 30, 49, 1365, 10, 10, 97};
    for (int i = 0; i < 20; ++i)
        if (!AddToGroup(g, Burst(x, y - 10000, z, rise), i)) return false;
    BurstShape fall = SmallBurst;
    fall.animation = "PhysicalAbsorbParticle2.ini";
    fall.hLo = fall.hHi = 220;
    fall.vLo = fall.vHi = 200;
    for (int i = 0; i < 20; ++i)
        if (!AddToGroup(g, Burst(x, y + 4000, z, fall), 40)) return false;
    // The small start is a quarter of the end shape on each axis: 5625 of 22500 and 2500 of 10000.
    // The larger start, 7225 and 4900, leaves the flyers a shorter way to go.
    const double r = smallStart ? 5625 : 7225, q = smallStart ? 2500 : 4900;
    for (int i = 0; i < 30; ++i) {
        // One direction serves both the start and the end of a flyer, so its path leads outward
        // instead of crossing the middle.
        const SphereDirection d = DrawSphereDirection();
        HoEffectObject* f = Flyer(x + int(r * d.x), y + 8000 + int(q * d.y), z + int(r * d.z),
                                  x + int(22500 * d.x), y + 8000 + int(10000 * d.y), z + int(22500 * d.z), 20,
                                  Roll(130, 429), "PhysicalAbsorbParticle1.ini", 600, 20);
        if (!AddToGroup(g, f, 40)) return false;
    }
    return true;
}

constexpr LightRow AbsorbLights[2] = {{200, 200, 256, 255, 100, 1, 0}, {100, 100, 200, 256, 300, 2, 45}};

// The code selects what joins the shared particles: 0x1010003 gets its own lights and a model,
// 0x1020002 and 0x1020003 get pairs of side billboards, and 61000 only the common lights. All of
// them close with the same billboard at delay 45.
int AbsorbRecipe(int x, int y, int z, int ax, int ay, int az, int code) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    const bool physical = code == 0x1010003;
    if (!Absorb(*g, x, y, z, physical)) return 0;
    if (physical) {
        constexpr LightRow lights[2] = {{180, 180, 250, 255, 200, 1, 0}, {200, 200, 300, 255, 200, 2, 45}};
        if (!AddLights(*g, x, y, z, lights)) return 0;
        HoEffectPat* pat = ModelAnimation(x, y, z, ax, ay, az, "PhysicalAbsorb\\PhysicalAbsorb.ini", 100);
        pat->SetCode(0x1010003);
        if (!AddToGroup(*g, pat, 45)) return 0;
    } else {
        if (!AddLights(*g, x, y, z, AbsorbLights)) return 0;
        if (code == 0x1020002 || code == 0x1020003) {
            const bool max = code == 0x1020002;
            // Six rounds, at 45, 47, 49, 51, 53 and 55, add a left and a right billboard each, 12
            // in all.
            for (int d = 45; d <= 55; d += 2) {
                if (!AddToGroup(*g, OneShot(x, y + 8000, z, max ? "MaximizeLeft.ini" : "AutoMationLeft.ini"),
                                d))
                    return 0;
                if (!AddToGroup(
                        *g, OneShot(x, y + 8000, z, max ? "MaximizeRight.ini" : "AutoMationRight.ini"), d))
                    return 0;
            }
        }
    }
    return AddToGroup(*g, OneShot(x, y + 8000, z, "Pung1.ini"), 45) ? 1 : 0;
}

// Plays several copies of one model, staggered by 2. The value sets both their number and their
// length.
int Roar(int x, int y, int z, int ax, int ay, int az, int v, const LightRow (&lights)[2]) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    if (!AddLights(*g, x, y, z, lights)) return 0;
    // Whole-number division, so the count grows once for each 5 of v: v = 10 gives 6 models at
    // delays 45 to 55, each with endFrame 11.
    const int n = v / 5 + 4;
    for (int i = 0; i < n; ++i) {
        HoEffectPat* pat = ModelAnimation(x, y, z, ax, ay, az, "Roar\\Roar.ini", 100);
        pat->endFrame = v / 5 + 9;
        if (!AddToGroup(*g, pat, 45 + 2 * i)) return 0;
    }
    // The script does not go through the group, so it starts at once and not at delay 45. It is
    // reached only if all lights and models found room.
    StartParticleScript("Skill2FighterRoar1", x, y + 3000, z, 0.5f);
    return 1;
}

// Places an optional ring of pike models and then a ring of dust flying outward. Both hold v + 15
// objects and share one group, so a larger v needs more room in it.
int PikeRing(int x, int y, int z, int v, bool pikes) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    const int n = v + 15;
    // Also guards the division below: v = -15 would make the divisor of the dust ring's angle step
    // zero.
    if (n <= 0) return 1;
    if (pikes) {
        const int s = 4096 / (v / 2 + 15);
        for (int k = 0; k < n; ++k) {
            // The heading falls by the same step by which the ring angle rises, which ties each
            // pike's facing to its place on the ring. The radius is 6500 for v = 10 and 0 for v =
            // 0.
            HoEffectPat* pat = ModelAnimation(x + CosOf(k * s, 650 * v), y, z + SinOf(k * s, 650 * v), 0,
                                              2048 - k * s, 0, "PikeWind\\bong.ini", 100);
            if (!AddToGroup(*g, pat, 8)) return 0;
        }
    }
    // For v = 10 this is 4096 / 25 = 163, so the 25 dust objects go once round the circle.
    const int t = 4096 / (v + 15);
    for (int k = 0; k < n; ++k) {
        auto* dust = new HoParticleDest();
        // The ring widens with v, but the dust travels about 10000 in each case: from 11250 to
        // 21250 for v = 10, give or take the random shift of the end point.
        const int from = 325 * v + 8000, to = 325 * v + 18000;
        dust->Start(x + CosOf(k * t, from), y + 500, z + SinOf(k * t, from),
                    x + CosOf(k * t, to) + Roll(-500, 499), y + 500, z + SinOf(k * t, to) + Roll(-500, 499),
                    EffectObjects.particleTextures[TEXTURE_DUST], 1);
        if (!AddToGroup(*g, dust, 10)) return 0;
    }
    return 1;
}

// A particle flyer whose emission lasts longer with the skill's value.
HoParticleDest* ValueFlyer(int x, int y, int z, int tx, int ty, int tz, int texture, int type, int v) {
    auto* flyer = new HoParticleDest();
    flyer->Start(x, y, z, tx, ty, tz, EffectObjects.particleTextures[texture], type);
    // For v = 10 the emission time is 0.49; for v = 0 it is 0.29.
    flyer->emissionTime = 0.02f * float(v) + 0.29f;
    return flyer;
}

int TripleSwing(int x, int y, int z, int ay, int v) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    // Started after the group is claimed, so unlike the round impacts this effect shows no light
    // when no group is free.
    StartFadingLight(x, y, z, 255, 50, 50, 255, 200, 3);
    const char* swing1 = "BrutalSwing\\BrutalSwing1.ini";
    const char* swing2 = "BrutalSwing\\BrutalSwing2.ini";
    const int low = y - 2000;
    // The first swing is doubled with a delay of 1 and ignores the heading. The second lies 2000
    // lower, follows the heading, repeats at 5, and has a copy turned half a circle.
    const struct {
        const char* file;
        int y, heading, delay;
    } models[] = {
        {swing1, y, 0, 0},    {swing1, y, 0, 1},           {swing2, low, ay, 0},
        {swing2, low, ay, 5}, {swing2, low, ay + 2048, 0},
    };
    for (const auto& m : models)
        if (!AddToGroup(*g, ModelAnimation(x, m.y, z, 0, m.heading, 0, m.file, 100), m.delay)) return 0;
    if (!AddToGroup(*g, Sized(x, y, z, 100, 100, "SkillTripleImpactHit.ini"), 5)) return 0;
    // Two flyers share each delay, so the 30 of them are spread over 0 to 14.
    for (int i = 0; i < 30; ++i)
        if (!AddToGroup(*g, SphereFlyer(x, y, z, 400, 256, "SkillTripleImpactParticle.ini", 800), i / 2))
            return 0;
    // 409 is a tenth of 4096 rounded down, which puts ten flyers about 36 degrees apart on a
    // circle of radius 8000.
    for (int k = 0; k < 10; ++k) {
        HoParticleDest* f = ValueFlyer(x, low, z, x + CosOf(409 * k, 8000), low, z + SinOf(409 * k, 8000),
                                       TEXTURE_FIRE, 2, v);
        if (!AddToGroup(*g, f, 10)) return 0;
    }
    return 1;
}

int FlyingPikes(int x, int y, int z, int v) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    StartFadingLight(x, y, z, 50, 100, 255, 255, 10 * v + 200, 3);
    // The reach grows by 1000 with each point of v: 38000 for v = 10, where the light's strength
    // argument is 300.
    const int radius = 1000 * v + 28000;
    for (int k = 0; k < 10; ++k) {
        const int tx = x + CosOf(409 * k, radius), tz = z + SinOf(409 * k, radius);
        // The model and its particle flyer share a target but draw separate delays from 0 to 9, so
        // they need not leave together.
        HoEffectPatDest* pike = ModelFlyer(x, y, z, tx, y, tz, "GroundPike\\GroundPike.ini", 0x3020001, 0);
        if (!AddToGroup(*g, pike, win_rand() % 10)) return 0;
        if (!AddToGroup(*g, ValueFlyer(x, y, z, tx, y, tz, TEXTURE_BLUE, 0, v), win_rand() % 10)) return 0;
    }
    return 1;
}

// Takes over an object the caller has already built. That is why it must delete it when no group
// is free; otherwise AddToGroup receives it.
int OneGroup(HoEffectObject* first, int delay) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) {
        delete first;
        return 0;
    }
    return AddToGroup(*g, first, delay) ? 1 : 0;
}

} // namespace

} // namespace skill_objects

// Selects a recipe by effect or skill code. An unknown code returns 1, while 0 mostly means that a
// group or a place in it was lacking; 6500 is the exception, as SkillUp ends with 0 in any case.
int EffectObjectManager::CreateSkillEffect(int x, int y, int z, int ax, int ay, int az, int code, int v) {
    using namespace skill_objects;
    switch (code) {
    case 1400: {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        for (const char* name : {"AniLayer1.ini", "AniLayer2.ini", "AniLayer3.ini"})
            if (!AddToGroup(*g, OneShot(x, y, z, name), 0)) return 0;
        return 1;
    }
    case 2000:
        return OneGroup(ModelAnimation(x, y, z, ax, ay, az, "test\\test.ini", 100), 0);
    case 6500:
        return SkillUp(x, y, z);
    case 6810:
        return RunImpact(x, y, z,
                         {true,
                          {250, 0, 0, 255, 200, 3},
                          "SkillRoundImpactHit.ini",
                          120,
                          "ParticleMeteo2.ini",
                          800,
                          "ParticleMeteo3.ini",
                          9});
    // The first two billboards are placed outside the group, slightly scattered. If the second
    // cannot be placed, the four delayed copies at 0, 2, 4 and 6 are left out as well.
    case 44000: {
        AddSizedBillboard(x + Roll(0, 49), y + Roll(0, 49), z + Roll(0, 49), 120, 120, "Light1.ini");
        if (!PlaceSorted(OneShot(x + Roll(0, 49), y + Roll(0, 49), z + Roll(0, 49), "CriticalHit1.ini")))
            return 0;
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        for (int d : {0, 2, 4, 6})
            if (!AddToGroup(*g, OneShot(x, y, z, "SkillRageofZecram1.ini"), d)) return 0;
        return 1;
    }
    case 44001: {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        if (!AddToGroup(*g, OneShot(x, y, z, "SkillZecram1.ini"), 0)) return 0;
        const BurstShape fire{"FireParticle1.ini", 85, 85, 70, 70, 2, 4, 15, 19, 409, 25, 25, 97};
        return AddToGroup(*g, Burst(x, y, z, fire), 0) ? 1 : 0;
    }
    case 50001:
        return OneGroup(ModelAnimation(x, y, z, ax, ay, az, "Avalanche\\avalanche.ini", 100), 0);
    case 60740:
    case 0x1010001:
        return Shield(x, y, z);
    case 60741: {
        // The second light waits 45, the same delay as the first roar model, so the two come
        // together.
        constexpr LightRow lights[2] = {{255, 10, 10, 255, 150, 2, 0}, {255, 10, 10, 255, 200, 3, 45}};
        return Roar(x, y, z, ax, ay, az, v, lights);
    }
    case 0x2020003: {
        constexpr LightRow lights[2] = {{200, 150, 80, 255, 150, 2, 0}, {255, 200, 100, 255, 200, 3, 45}};
        return Roar(x, y, z, ax, ay, az, v, lights);
    }
    case 61000:
    case 0x1010003:
    case 0x1020002:
    case 0x1020003:
        return AbsorbRecipe(x, y, z, ax, ay, az, code);
    case 0x1020001:
        return RunImpact(x, y, z,
                         {true,
                          {90, 90, 250, 255, 200, 3},
                          "SkillRoundImpactHit.ini",
                          120,
                          "SkillRoundImpactParticle.ini",
                          800,
                          "PhysicalAbsorbParticle2.ini",
                          9});
    case 0x1040002:
        // With neither light nor hit this reduces the impact to its 20 flyers, and the null burst
        // name is not used.
        return RunImpact(x, y, z, {false, {}, nullptr, 0, "SkillRoundImpactParticle.ini", 800, nullptr, 0});
    case 0x2020001:
    case 0x2020002:
        return RunImpact(x, y, z,
                         {true,
                          {255, 100, 100, 255, 200, 3},
                          "SkillTripleImpactHit.ini",
                          120,
                          "SkillTripleImpactParticle.ini",
                          800,
                          "returnParticle1.ini",
                          9});
    // The same impact as 0x2020001 with a hit billboard five times the size, and with the flyer
    // speed and the burst size doubled.
    case 0x2100003:
        return RunImpact(x, y, z,
                         {true,
                          {255, 100, 100, 255, 200, 3},
                          "SkillTripleImpactHit.ini",
                          600,
                          "SkillTripleImpactParticle.ini",
                          1600,
                          "returnParticle1.ini",
                          18});
    case 0x3010001:
        // The strength argument grows with the value, 300 for v = 10, and the light starts before
        // PikeRing looks for a group.
        StartFadingLight(x, y, z, 50, 50, 200, 255, 10 * v + 200, 3);
        return PikeRing(x, y, z, v, true);
    case 0x6100003:
        StartFadingLight(x, y, z, 50, 50, 200, 255, 10 * v + 200, 3);
        return PikeRing(x, y, z, v, false);
    case 0x4010003: {
        // Without a group the recipe stops before the bow sparks, as every recipe does.
        if (!OneGroup(ModelAnimation(x, y, z, ax, ay, az, "WindArrow\\WindArrow.ini", 100), 0)) return 0;
        StartBowEffect(x, y, z, 100, 100, 100, 150, 2520);
        return 1;
    }
    case 0x4100002: {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        // Follows the same schedule as the absorb's side billboards: six copies at delays 45 to
        // 55.
        for (int d = 45; d <= 55; d += 2)
            if (!AddToGroup(*g, OneShot(x, y + 8000, z, "ThunderRoop2.ini"), d)) return 0;
        return 1;
    }
    case 44002:
        // Brings the heading into one turn before TripleSwing adds its half turn: -100 becomes
        // 3996.
        return TripleSwing(x, y, z, ay & 4095, v);
    case 0x3020001:
        return FlyingPikes(x, y, z, v);
    default:
        return 1;
    }
}

// Creates sparks and binds each to the followed effect. The code is checked first, so an unknown
// one returns 1 without claiming a group.
int EffectObjectManager::CreateFollowSparkEffect(int x, int y, int z, int code, HoEffectObject* followed) {
    using namespace skill_objects;
    if (code != 20002 && code != 24000 && code != 24003) return 1;
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    // Returns the billboard it was given so that the binding can be done inside the AddToGroup
    // call. The followed pointer is passed on as it is, null included, as the shield's lower spark
    // does.
    auto follow = [followed](HoPrimitiveBillboard* b) {
        b->Follow(followed);
        return b;
    };
    if (code == 20002) {
        // Picks a random place on a circle of radius 2000. The start and the end share it, so the
        // spark rises straight up by 4000.
        const int a = win_rand() % 4096;
        const int fx = x + CosOf(a, 2000), fz = z + SinOf(a, 2000);
        return AddToGroup(*g, follow(Flyer(fx, y, fz, fx, y + 4000, fz, 20, 450, "Shield2.ini", 300, 20)), 0)
                   ? 1
                   : 0;
    }
    const bool spark = code == 24000;
    if (!AddToGroup(*g, follow(OneShot(x, y, z, spark ? "SkillSpark2.ini" : "SkillSpiritImpact2.ini")), 0))
        return 0;
    // Three flyers start within 500 of the point on each axis and head for a flattened sphere
    // around it, 2500 wide and 1225 high. Like the first billboard they have no delay.
    for (int i = 0; i < 3; ++i) {
        const SphereDirection d = DrawSphereDirection();
        HoPrimitiveBillboard* f = Flyer(x + Roll(-500, 499), y + Roll(-500, 499), z + Roll(-500, 499),
                                        x + int(2500 * d.x), y + int(1225 * d.y), z + int(2500 * d.z), 3, 400,
                                        spark ? "SkillSpark1.ini" : "SkillSpiritImpact1.ini", 300, 20);
        if (!AddToGroup(*g, follow(f), 0)) return 0;
    }
    return 1;
}
