// The hit and skill effects of monsters' attacks: a few codes are a light and a particle script
// started at once, the rest are composed like the effects by type code, with model animations
// among the pieces.
#include "effects/master/effect_master.h"
#include "effects/objects/effect_light.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/effect_sweeps.h"
#include "effects/objects/effect_tracker.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "win32_sys.h"

#include <cstdint>

namespace monster_hits {

using namespace effect_recipes;

namespace {

// The fire-like burst some codes place alone in an unsorted slot; it needs a free group to exist
// all the same.
int LoneBurst(int x, int y, int z, const char* animation, int size) {
    if (FindFreeGroup() < 0) return 0;
    PlaceUnsorted(Burst(x, y, z, {animation, 85, 85, 70, 70, 2, 4, 15, 19, 409, size, size, 97}));
    return 1;
}

enum class SparkKind { Small, Large, Third };

bool BlueSparks(EffectObjectGroup& g, int x, int y, int z, SparkKind kind) {
    // Indexed by SparkKind, so the rows must keep the order of the enum.
    static constexpr BurstShape Kinds[3] = {
        {"ParticleMeteo1_blue.ini", 150, 199, 100, 349, -9, -5, 30, 49, 0, 7, 40, 18},
        {"ParticleMeteo1_blue.ini", 170, 219, 100, 349, -15, -8, 30, 49, 0, 14, 80, 18},
        {"ParticleMeteo1_blue.ini", 120, 169, 70, 319, -15, -8, 50, 69, 0, 14, 80, 18},
    };
    for (int i = 0; i < 10; ++i)
        if (!AddToGroup(g, Burst(x, y, z, Kinds[int(kind)]), i / 4)) return false;
    return true;
}

bool Imps(EffectObjectGroup& g, int x, int y, int z) {
    const BurstShape imp{"MonsterImp1.ini", 85, 85, 70, 70, 2, 4, 10, 14, 409, 20, 20, 97};
    for (int i = 0; i < 3; ++i)
        if (!AddToGroup(g, Burst(x, y, z, imp), i)) return false;
    return true;
}

// A burst of power: the centre billboard, three imps and ten blue sparks.
int PowerBurst(int x, int y, int z, HoEffectObject* centre, bool imps, SparkKind sparks) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) {
        // The caller builds the centre before anyone knows whether a group is free, so it has to
        // be deleted here when there is none.
        delete centre;
        return 0;
    }
    // A failed add stops the recipe with 0, and nothing here takes back the pieces that were added
    // before it.
    if (!AddToGroup(*g, centre, 0)) return 0;
    if (imps && !Imps(*g, x, y, z)) return 0;
    return BlueSparks(*g, x, y, z, sparks) ? 1 : 0;
}

int Web(int x, int y, int z) {
    // The light starts before the group is asked for, so it shows even when no group is free and
    // the function returns 0.
    StartFadingLight(x, y, z, 200, 200, 200, 255, 100, 1);
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    for (int i = 0; i < 10; ++i) {
        const SphereDirection d = DrawSphereDirection();
        // Flyers start part of the way out and move on along the same direction: for a direction
        // of (1, 0, 0) from x + 7225 to x + 14400. The smaller y factors flatten the burst.
        HoEffectObject* f = Flyer(x + int(7225 * d.x), y + int(4225 * d.y), z + int(7225 * d.z),
                                  x + int(14400 * d.x), y + int(8100 * d.y), z + int(14400 * d.z), 15,
                                  Roll(200, 249), "MonsterWebHit1.ini", 300, 18);
        // Gives a value from 0 to 4, though the pieces with i at 0 and 5 always get 0 because
        // their product is a multiple of 5.
        if (!AddToGroup(*g, f, int((int64_t(win_rand()) * i) % 5))) return 0;
    }
    return AddToGroup(*g, ModelAnimation(x, y, z, 0, 0, 0, "MonsterWeb\\WebHit.ini", 100), 0) ? 1 : 0;
}

int Smoke(int x, int y, int z, bool strong) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    for (int i = 0; i < 10; ++i) {
        const SphereDirection d = DrawSphereDirection();
        HoEffectObject* f = Flyer(x, y, z, x + int(14400 * d.x), y + int(8100 * d.y), z + int(14400 * d.z), 6,
                                  Roll(70, 119), "MonsterMephit2.ini", 200, 18);
        if (!AddToGroup(*g, f, int((int64_t(win_rand()) * i) % 5))) return 0;
    }
    // Despite its name the factor also scales the two numbers LoneBurst calls size: a strong puff
    // has 170, 140 and 40 where a weak one has 85, 70 and 20.
    const int speed = strong ? 2 : 1;
    const BurstShape puff{
        "MonsterMephit1.ini", 85 * speed, 85 * speed, 70 * speed, 70 * speed, 2, 4, 10, 14, 409,
        20 * speed,           20 * speed, 97};
    for (int i = 0; i < 4; ++i)
        if (!AddToGroup(*g, Burst(x, y, z, puff), i)) return 0;
    return 1;
}

// A power billboard pulsing hit sparks, alone in its group.
int PowerRing(int x, int y, int z, int kind) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    auto* power = new HoEffectPower();
    power->Start(x, y, z, kind, EFFECT_PLAY_ONCE, 0);
    return AddToGroup(*g, power, 0) ? 1 : 0;
}

HoEffectObject* Move(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int moveCode) {
    auto* m = new HoNewEffectMove();
    m->StartShot(fromX, fromY, fromZ, toX, toY, toZ, moveCode);
    return m;
}

// Ten shafts rising straight up from a ring around the point.
int RisingMoves(int x, int y, int z) {
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    StartFadingLight(x, y, z, 220, 100, 50, 255, 220, 1);
    for (int k = 0; k < 10; ++k) {
        // Ten steps of 409 span 4090 angle units, and the mask brings the negative headings back
        // into range.
        const int h = (-409 * k) & ANGLE_MASK;
        // The x and z radii are drawn separately, so the shafts are scattered around the ring
        // instead of standing on an exact circle. The same x and z serve as the end point, which
        // keeps each shaft vertical.
        const int fromX = x + CosOf(h, Roll(12000, 17999));
        const int fromZ = z + SinOf(h, Roll(12000, 17999));
        const int toY = y + 14000 + Roll(0, 4999);
        // Each shaft runs from 1000 below the point to between 14000 and 18999 above it, and the
        // numbers given to AddToGroup go 0, 7, 14 up to 63.
        if (!AddToGroup(*g, Move(fromX, y - 1000, fromZ, fromX, toY, fromZ, 35634), 7 * k)) return 0;
    }
    return 1;
}

// Twenty moves flying outward from a ring above the point.
int OutgoingMoves(int x, int y, int z, int code) {
    // The light comes first: it stays even when no group is free.
    if (code != 60750) StartFadingLight(x, y, z, 50, 100, 255, 255, 220, 1);
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    const int turn = code == 60750 ? 232 : 256;
    // Code 60750 numbers its twenty pieces 0 to 19, while the others run from 0 to 133 in sevens.
    const int spacing = code == 60750 ? 1 : 7;
    for (int k = 0; k < 20; ++k) {
        const int h = (-turn * k) & ANGLE_MASK;
        const int fromX = x + SinOf(h, Roll(10000, 13499));
        const int fromZ = z + CosOf(h, Roll(10000, 13499));
        // Reuses the heading of the start point, so the move goes outward, and both ends lie at y
        // + 8000, so it stays level.
        const int toX = fromX + SinOf(h, Roll(22000, 27999));
        const int toZ = fromZ + CosOf(h, Roll(22000, 27999));
        if (!AddToGroup(*g, Move(fromX, y + 8000, fromZ, toX, y + 8000, toZ, code), spacing * k)) return 0;
    }
    return 1;
}

// One row is a coloured light and one particle script; CreateMonsterHitEffect searches these rows
// before its switch.
struct ScriptHit {
    int code;
    int light[3];
    int strength;
    // Added to y for the script only; the light stays at the given point.
    int lift;
    const char* script;
};
// The last three rows repeat the lights and strengths of the first three without the lift.
const ScriptHit SerqbusHits[] = {
    {70003, {100, 100, 255}, 200, 5000, "SerqbusMagic1"},
    {70004, {255, 100, 50}, 200, 5000, "SerqbusMagic2"},
    {70005, {108, 8, 136}, 250, 5000, "SerqbusMagic3"},
    {70006, {100, 100, 255}, 200, 0, "SerqbusMagicAttack1"},
    {70007, {255, 100, 50}, 200, 0, "SerqbusMagicAttack2"},
    {70008, {108, 8, 136}, 250, 0, "SerqbusMagicAttack3"},
};

// Codes the starter shows itself: a light, then one script (of three, by rand, where three are
// named).
struct StarterHit {
    int code;
    // When false, the colour and strength of the row are not read.
    bool lit;
    int light[3];
    int strength;
    // Either one name or all three: only the second entry is tested, and if it is set any of the
    // three may be picked.
    const char* scripts[3];
};
const StarterHit StarterHits[] = {
    {35422, true, {100, 255, 100}, 100, {"HulkHit1", "HulkHit2", "HulkHit3"}},
    {35500, true, {255, 100, 100}, 200, {"MineGolemHit", nullptr, nullptr}},
    {35624, true, {100, 255, 100}, 100, {"BonehoundHit1", "BonehoundHit2", "BonehoundHit3"}},
    {35628, false, {0, 0, 0}, 0, {"DMachineParticle1", nullptr, nullptr}},
    {60690, false, {0, 0, 0}, 0, {"IceValentoHit1", nullptr, nullptr}},
    {60691, false, {0, 0, 0}, 0, {"IceValentoHit2", nullptr, nullptr}},
};

} // namespace

} // namespace monster_hits

// Codes found in the table are finished here and never reach the manager. The result is 1 in every
// case, even when the manager found no free group and returned 0.
int StartMonsterHitEffect(int x, int y, int z, int code) {
    using namespace monster_hits;
    for (const StarterHit& h : StarterHits) {
        if (h.code != code) continue;
        if (h.lit) StartFadingLight(x, y, z, h.light[0], h.light[1], h.light[2], 255, h.strength, 1);
        const char* script = h.scripts[1] ? h.scripts[win_rand() % 3] : h.scripts[0];
        StartParticleScript(script, x, y, z, 0.0f);
        return 1;
    }
    EffectObjects.CreateMonsterHitEffect(x, y, z, code);
    return 1;
}

int EffectObjectManager::CreateMonsterHitEffect(int x, int y, int z, int code) {
    using namespace monster_hits;
    for (const ScriptHit& h : SerqbusHits) {
        if (h.code != code) continue;
        StartFadingLight(x, y, z, h.light[0], h.light[1], h.light[2], 255, h.strength, 1);
        StartParticleScript(h.script, x, y + h.lift, z, 0.0f);
        return 1;
    }
    switch (code) {
    case 29001:
    case 60730:
        return LoneBurst(x, y, z, "FireParticle1.ini", code == 29001 ? 25 : 10);
    case 29004:
        return LoneBurst(x, y, z, "FireParticle2.ini", 25);
    case 29005:
        return LoneBurst(x, y, z, "FireParticle1_blh.ini", 25);
    case 29006:
        return LoneBurst(x, y, z, "SkillSilraphim1.ini", 25);
    case 29007:
        return LoneBurst(x, y, z, "SkillVisTenus1.ini", 25);
    case 30000:
        return Web(x, y, z);
    case 35102:
        // The centre is created while the arguments are evaluated, before PowerBurst looks for a
        // group, which is why PowerBurst takes over deleting it.
        return PowerBurst(x, y, z, Sized(x, y, z, 60, 60, "blackhole.ini"), false, SparkKind::Small);
    case 35200:
        return PowerBurst(x, y, z, OneShot(x, y, z, "Power1.ini"), true, SparkKind::Small);
    case 35201:
        return PowerBurst(x, y, z, Sized(x, y, z, 100, 100, "Power1.ini"), true, SparkKind::Large);
    case 60731:
        return PowerBurst(x, y, z, Sized(x, y, z, 100, 100, "Power1.ini"), true, SparkKind::Third);
    case 35400:
    case 35401:
        return Smoke(x, y, z, code == 35401);
    case 29000:
    case 29003:
        return PowerRing(x, y, z, code == 29000 ? 1 : 2);
    case 35635:
        return RisingMoves(x, y, z);
    case 60680:
    case 60681:
    case 60750:
        return OutgoingMoves(x, y, z, code);
    // An unknown code starts nothing and still counts as success.
    default:
        return 1;
    }
}

int StartMonsterSkillEffect(int x, int y, int z, int ax, int ay, int az, int code) {
    if (code == 35623) {
        // StartFuryHitEffect takes the position and the angles as arrays, and this code returns
        // without going to the manager.
        int point[3] = {x, y, z}, angles[3] = {ax, ay, az};
        StartFuryHitEffect(point, angles);
        return 1;
    }
    // These scripts start before the manager is asked for a group, so they play even when the
    // model pieces cannot be placed.
    if (code == 35411) StartParticleScript("HeadCutterHit1", x, y, z, 0.0f);
    if (code == 35626) StartParticleScript("OmiCronHit1", x, y, z, 0.0f);
    if (code == 35511) StartParticleScript("MineGolemSkill", x, y, z, 0.0f);
    EffectObjects.CreateMonsterSkillEffect(x, y, z, ax, ay, az, code);
    return 1;
}

int EffectObjectManager::CreateMonsterSkillEffect(int x, int y, int z, int ax, int ay, int az, int code) {
    using namespace monster_hits;
    if (code == 35411) {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        // Here the light waits for the group, so a full set of groups leaves only the particle
        // script.
        StartFadingLight(x, y, z, 100, 100, 255, 255, 230, 1);
        if (!AddToGroup(*g, ModelAnimation(x, y, z, ax, ay, az, "MonsterHeadCutter\\HeadCutterHit1.ini", 100),
                        0))
            return 0;
        return AddToGroup(
                   *g, ModelAnimation(x, y, z, ax, ay, az, "MonsterHeadCutter\\HeadCutterHit2.ini", 100), 6)
                   ? 1
                   : 0;
    }
    // Nothing is built for these codes here; the answer only tells whether a group is free. Their
    // moves are made by CreateMonsterHitEffect under the same codes.
    if (code == 35635 || code == 60680 || code == 60750) return FindFreeGroup() >= 0 ? 1 : 0;
    if (code == 35511 || code == 35626) {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        // Negative colours darken the place of the blow.
        auto* shade = new HoEffectLight();
        shade->Start(x, y - 1000, z, -150, -150, -255, 255, 300, 1, 2.0f);
        if (!AddToGroup(*g, shade, 0)) return 0;
        // The burst is placed with zero angles, so the angles passed in have no effect on these
        // two codes.
        HoEffectPat* burst = ModelAnimation(x, y - 1000, z, 0, 0, 0, "OmiCron\\omicronHit1.ini", 100);
        burst->colour = 255;
        return AddToGroup(*g, burst, 10) ? 1 : 0;
    }
    return 1;
}
