// Effects made by type code: the recipes that are only lists of billboards and bursts are rows of
// a table; those with steps of their own (level-up, potions, meteors, sparks, warps, land mines)
// are code. Everything made belongs to the manager from the moment it is placed.
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_light.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_particle_systems.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/particle_scripts.h"
#include "engine/fog_lights.h"
#include "win32_sys.h"

#include <cstdint>

namespace effect_creation {

using namespace effect_recipes;

namespace {

// The fields stand in the order StartFadingLight takes them, so a recipe can write its light as
// one brace list.
struct LightShape {
    int r, g, b, a, strength, fade;
};

void StartLight(int x, int y, int z, const LightShape& l) {
    StartFadingLight(x, y, z, l.r, l.g, l.b, l.a, l.strength, l.fade);
}

// ---- Recipes that are lists of pieces ----

enum class Place { Group, Sorted };
// None must stay the first value: the unused entries of a recipe's piece array are
// zero-initialised, and that zero is what ends the list.
enum class PieceKind { None, OneShot, Sized, Burst };

// Which fields count depends on the kind: OneShot and Sized read the animation, only Sized reads
// width and height, and Burst reads only the burst shape, which must then not be null.
struct Piece {
    PieceKind kind;
    const char* animation;
    int count;
    int firstDelay;
    // Copy i of a piece is added with firstDelay + i * delayStep, so the three hits of code 210
    // get the delays 0, 4 and 8.
    int delayStep;
    int lift;   // added to y
    int jitter; // 0..jitter-1 added to each axis (0: none)
    int width, height;
    const BurstShape* burst;
};

// A Group recipe plays all its pieces up to the first None. A Sorted recipe places one copy of
// pieces[0] and ignores its count and delays, so a second piece there would not appear.
struct ListRecipe {
    int code;
    bool hasLight;
    LightShape light;
    Place place;
    Piece pieces[3];
};

// The burst shapes are named constants because the table rows keep pointers to them, so they have
// to outlive every use of the table.
constexpr BurstShape ReturnBurst1400{
    "ReturnParticle1.ini", 400, 400, 200, 200, 2, 4, 200, 219, 1365, 16, 16, 97};
constexpr BurstShape AbsorbBurst{
    "PhysicalAbsorbParticle2.ini", 70, 70, 200, 200, 2, 4, 20, 39, 1365, 8, 8, 97};
constexpr BurstShape BombDustBurst{
    "SkillMechanicBombDust1.ini", 100, 100, 100, 100, 6, 8, 10, 29, 1365, 10, 10, 97};

constexpr LightShape NoLight{0, 0, 0, 0, 0, 0};

// CreateEffectObject searches this table before its switch, so a code listed here hides a case
// with the same number there.
const ListRecipe ListRecipes[] = {
    {100,
     false,
     NoLight,
     Place::Group,
     {{PieceKind::OneShot, "NormalHit1.ini", 1, 0, 0, 0, 0, 0, 0, nullptr}}},
    {150,
     false,
     NoLight,
     Place::Group,
     {{PieceKind::OneShot, "NormalHit2.ini", 1, 0, 0, 0, 0, 0, 0, nullptr}}},
    {200,
     false,
     NoLight,
     Place::Group,
     {{PieceKind::Sized, "Light1.ini", 1, 0, 0, 0, 0, 120, 120, nullptr},
      {PieceKind::OneShot, "CriticalHit1.ini", 1, 0, 0, 0, 0, 0, 0, nullptr}}},
    {210,
     true,
     {200, 0, 0, 255, 200, 3},
     Place::Group,
     {{PieceKind::OneShot, "CriticalHit21.ini", 3, 0, 4, 0, 0, 0, 0, nullptr}}},
    {900, false, NoLight, Place::Sorted, {{PieceKind::OneShot, "Blood1.ini", 1, 0, 0, 0, 0, 0, 0, nullptr}}},
    {1000, false, NoLight, Place::Sorted, {{PieceKind::Sized, "Gas1.ini", 1, 0, 0, 0, 0, 120, 120, nullptr}}},
    {1200, false, NoLight, Place::Sorted, {{PieceKind::Sized, "Light1.ini", 1, 0, 0, 0, 0, 5, 5, nullptr}}},
    {1350,
     false,
     NoLight,
     Place::Group,
     {{PieceKind::OneShot, "ScoutHawkLight.ini", 2, 0, 1, 0, 0, 0, 0, nullptr},
      {PieceKind::OneShot, "ScoutHawkGate.ini", 1, 5, 0, 0, 0, 0, 0, nullptr}}},
    // Asks for 200 members: the group holds 100, so it ends full.
    {1400,
     false,
     NoLight,
     Place::Group,
     {{PieceKind::Burst, nullptr, 200, 0, 4, -5000, 0, 0, 0, &ReturnBurst1400}}},
    {4000,
     false,
     NoLight,
     Place::Sorted,
     {{PieceKind::OneShot, "SkillMechanicBombDust1.ini", 1, 0, 0, 0, 50, 0, 0, nullptr}}},
    {5000,
     false,
     NoLight,
     Place::Group,
     {{PieceKind::Burst, nullptr, 1, 0, 0, -5000, 0, 0, 0, &AbsorbBurst}}},
    {7000,
     true,
     {255, 255, 255, 255, 50, 1},
     Place::Group,
     {{PieceKind::OneShot, "SkillPhysicalAbsorb1.ini", 4, 0, 2, 0, 0, 0, 0, nullptr}}},
    {35401,
     false,
     NoLight,
     Place::Group,
     {{PieceKind::OneShot, "SkillArrowOfRage1.ini", 1, 0, 0, 0, 0, 0, 0, nullptr}}},
    {53000,
     true,
     {255, 50, 50, 255, 80, 2},
     Place::Group,
     {{PieceKind::Burst, nullptr, 5, 0, 1, -2000, 0, 0, 0, &BombDustBurst}}},
};

const ListRecipe* FindListRecipe(int code) {
    for (const ListRecipe& r : ListRecipes)
        if (r.code == code) return &r;
    return nullptr;
}

// Makes one copy of a piece without placing it; the caller must hand the result to a slot or a
// group. A None piece gives null.
HoEffectObject* MakePiece(const Piece& p, int x, int y, int z) {
    // Each axis gets its own roll, and the shift goes only upward from the point: a jitter of 50
    // adds 0 to 49. The roll is repeated for every copy.
    if (p.jitter > 0) {
        x += Roll(0, p.jitter - 1);
        y += Roll(0, p.jitter - 1);
        z += Roll(0, p.jitter - 1);
    }
    switch (p.kind) {
    case PieceKind::OneShot:
        return OneShot(x, y, z, p.animation);
    case PieceKind::Sized:
        return Sized(x, y, z, p.width, p.height, p.animation);
    case PieceKind::Burst:
        return Burst(x, y, z, *p.burst);
    case PieceKind::None:
        break;
    }
    return nullptr;
}

// Returns 0 when there is no slot or group, or when the group refuses a member; pieces placed
// before that stay and play on. The light starts first, so it shines even when nothing else finds
// room.
int RunListRecipe(const ListRecipe& r, int x, int y, int z) {
    if (r.hasLight) StartLight(x, y, z, r.light);
    if (r.place == Place::Sorted) {
        // Looked up before MakePiece so that no object is created without a place to put it.
        if (FindFreeSortedSlot() < 0) return 0;
        return PlaceSorted(MakePiece(r.pieces[0], x, y + r.pieces[0].lift, z)) ? 1 : 0;
    }
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    for (const Piece& p : r.pieces) {
        if (p.kind == PieceKind::None) break;
        for (int i = 0; i < p.count; ++i)
            if (!AddToGroup(*group, MakePiece(p, x, y + p.lift, z), p.firstDelay + i * p.delayStep)) return 0;
    }
    return 1;
}

// ---- Recipes with steps of their own ----

int LevelUp(int x, int y, int z) {
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    StartLight(x, y, z, {150, 150, 150, 255, 200, 1});
    const int y1 = y - 1000;
    // Twenty paths fan out around the point, each angle 204 further than the last. The x and z
    // radii are rolled separately, 21000 to 30000 in steps of 1000, which makes the ring uneven.
    // The height angle wraps at 1024: it climbs to 1020 at k = 5 and drops to 200 at k = 6, so the
    // end heights repeat in waves.
    for (int k = 0; k < 20; ++k) {
        // Running out of unsorted slots only cuts this ring short and the later steps still run,
        // while in the loop of side sprites below it ends the whole recipe with 0.
        if (FindFreeUnsortedSlot() < 0) break;
        auto* path = new HoPrimitivePolygon();
        const int r = 21000 + 1000 * Roll(0, 9), r2 = 21000 + 1000 * Roll(0, 9);
        path->StartOnPath(x, y1, z, x + CosOf(204 * k, r), y1 + CosOf((204 * k) % 1024, 10000),
                          z + SinOf(204 * k, r2), "LevelUpParticle1.ini");
        if (!AddToGroup(*group, path, 0)) return 0;
    }
    // These get the delays 25 to 45 and so follow the side sprites, whose five pairs are added at
    // 0 to 20.
    for (int i = 0; i < 5; ++i)
        if (!AddToGroup(*group, OneShot(x + Roll(0, 49), y1 + Roll(0, 49), z + Roll(0, 49), "LevelUp.ini"),
                        25 + 5 * i))
            return 0;
    for (int i = 0; i < 5; ++i) {
        // Left and right differ in animation, direction and the sign of the slide, so the two
        // sprites of a pair move apart at the same pace.
        const struct {
            const char* animation;
            int direction;
            float slide;
        } sides[2] = {{"LevelUp1Left.ini", 1, -230.0f}, {"LevelUp1Right.ini", 3, 230.0f}};
        for (const auto& s : sides) {
            if (FindFreeUnsortedSlot() < 0) return 0;
            auto* sprite = new HoEtcPrimitiveBillboardMove();
            // A start that fails is only noted by name; the sprite is still configured and added
            // to the group.
            if (!sprite->Start(x, y1 + 4000, z, 40, 10, s.animation, EFFECT_PLAY_ONCE))
                NoteMissingAnimation(s.animation);
            sprite->direction = s.direction;
            sprite->slide = s.slide;
            if (!AddToGroup(*group, sprite, 5 * i)) return 0;
        }
    }
    return 1;
}

// The game-start model rising around the point, played once.
int GameStart(int x, int y, int z) {
    auto* pat = new HoEffectPat();
    // models[0] and endFrames[0] belong together: changing the model index without the other would
    // play the model to the wrong end frame.
    pat->Start(x, y - 1000, z, 0, 0, 0, EffectObjects.models[0], 100);
    pat->endFrame = EffectObjects.endFrames[0];
    return PlaceSorted(pat) ? 1 : 0;
}

// Reports 1 whatever happens: the flash may find no sorted slot, and the bursts stop at the first
// one that cannot be placed. These pieces take single slots, not a group, so a potion can appear
// with fewer than 30 bursts.
int Potion(int x, int y, int z, const char* animation) {
    EffectObjects.AddSizedBillboard(x + Roll(0, 49), y + Roll(0, 49), z + Roll(0, 49), 120, 120,
                                    "Light1.ini");
    const BurstShape shape{animation, 70, 70, 70, 70, -5, -3, 55, 74, 1865, 8, 8, 97};
    for (int i = 0; i < 30; ++i)
        if (!PlaceUnsorted(Burst(x, y, z, shape))) break;
    return 1;
}

// Spreads twenty looping bands over a square around the point: 22 * 0..9999 - 110000 gives offsets
// from -110000 to 109978 on x and z, and the height is 0 to 29997 above y. When the sorted slots
// run out it returns 0 and the bands already placed remain.
int FallingBands(int x, int y, int z) {
    for (int i = 0; i < 20; ++i) {
        const int slot = FindFreeSortedSlot();
        if (slot < 0) return 0;
        auto* band = new HoEffectCircleLine();
        if (!band->Start(x - 110000 + 22 * Roll(0, 9999), y + 3 * Roll(0, 9999),
                         z - 110000 + 22 * Roll(0, 9999), 3, 3, "Bandi1.ini", EFFECT_PLAY_LOOP))
            NoteMissingAnimation("Bandi1.ini");
        // The band goes straight into the slot found at the top of the loop, so nothing in between
        // may place another sorted effect.
        EffectObjects.sorted[slot] = band;
    }
    return 1;
}

// A streak flying out along a direction drawn on a sphere, from radius (startR, startQ) to
// (endR, endQ) around the point.
HoEffectObject* Streak(int x, int y, int z, double startR, double startQ, double endR, double endQ,
                       const char* animation, int speed) {
    // One drawn direction serves both ends. x and z scale by the R radii and y by the Q radii, so
    // the start and end points lie on spheres that are flattened when Q is the smaller.
    const SphereDirection d = DrawSphereDirection();
    return Flyer(x + int(startR * d.x), y + int(startQ * d.y), z + int(startR * d.z), x + int(endR * d.x),
                 y + int(endQ * d.y), z + int(endR * d.z), 25, Roll(100, 399), animation, speed, 20);
}

// What differs between the explosions that share MeteorExplosion: the burst and streak animations,
// the burst height and the two closing billboards.
struct MeteorShape {
    const char* burst;
    const char* streak;
    int burstHeight;
    const char* end1;
    const char* end2;
    int endSize; // 0: the animation's own size
};

// Fills the caller's group with 3p + 8 bursts, 4p + 8 streaks and two billboards, 7p + 18 members
// in all. With p = 11 that is 95; p = 12 would need 102, more than the 100 a group holds, and the
// run would end with 0 before the billboards, which are added last.
int MeteorExplosion(EffectObjectGroup& group, int x, int y, int z, int p, const MeteorShape& m) {
    const BurstShape burst{m.burst, 150, 299, 150, 399, -10, -6, 55, 74, 0, 8, m.burstHeight, 18};
    // Four bursts share each delay: with p = 10 there are 38 of them, at delays 0 to 9.
    for (int i = 0; i < 3 * p + 8; ++i)
        if (!AddToGroup(group, Burst(x, y, z, burst), i / 4)) return 0;
    // The end radii grow with the square of p: p = 0 gives 14400 across and 8100 in height, p = 10
    // gives 25600 and 12100.
    const double w = double(4 * p + 120) * (4 * p + 120), u = double(2 * p + 90) * (2 * p + 90);
    // The random delay is multiplied by i before the remainder, so the first streak always gets 0
    // and the others fall within 0 to 14. The 64-bit cast comes before the product to keep it from
    // overflowing an int.
    for (int i = 0; i < 4 * p + 8; ++i)
        if (!AddToGroup(group, Streak(x, y, z, 7225, 4225, w, u, m.streak, 600),
                        int((int64_t(win_rand()) * i) % 15)))
            return 0;
    for (const char* end : {m.end1, m.end2}) {
        HoPrimitiveBillboard* b = OneShot(x, y, z, end);
        // A size of 0 leaves the billboard as OneShot made it.
        if (m.endSize) b->SetBillboardSize(float(m.endSize), float(m.endSize));
        if (!AddToGroup(group, b, 0)) return 0;
    }
    return 1;
}

// The callers start their light before this call, so the light is seen even when no group is free
// and this returns 0.
int Meteor(int x, int y, int z, int p, const MeteorShape& m) {
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    return MeteorExplosion(*group, x, y, z, p, m);
}

// Needs both a free sorted slot and a free group before it makes anything, though all its members
// go into the group.
int MeteorStrike(int x, int y, int z) {
    if (FindFreeSortedSlot() < 0) return 0;
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    const BurstShape burst{"ParticleMeteo1.ini", 150, 299, 240, 489, -10, -6, 55, 74, 0, 10, 70, 18};
    // A full group drops what it refuses and the run goes on.
    for (int i = 0; i < 20; ++i)
        AddToGroup(*group, Burst(x, y, z, burst), i / 4);
    // Only x and z of the direction are used: the streaks start on a flat disc at the height of
    // the point and end further out, 10000 to 10099 higher.
    for (int i = 0; i < 20; ++i) {
        const SphereDirection d = DrawSphereDirection();
        HoEffectObject* s =
            Flyer(x + int(6400 * d.x), y, z + int(6400 * d.z), x + int(32400 * d.x), y + 10000 + Roll(0, 99),
                  z + int(32400 * d.z), 25, Roll(100, 399), "ParticleMeteo2.ini", 700, 20);
        AddToGroup(*group, s, int((int64_t(win_rand()) * i) % 20));
    }
    // The offset is scaled by i, so the first billboard sits exactly over the point with delay 0,
    // the second is up to 2799 away on each axis and the third up to 5598. Unlike the loops above,
    // a refusal here ends the recipe with 0.
    for (int i = 0; i < 3; ++i)
        if (!AddToGroup(*group, OneShot(x + i * Roll(0, 2799), y + 4000, z + i * Roll(0, 2799), "Meteo1.ini"),
                        int((int64_t(i) * win_rand()) % 7)))
            return 0;
    return 1;
}

// Two equal flashes four steps apart, then 5p + 20 flyers, two per step: p = 10 gives 70 flyers at
// delays 0 to 34. The flashes count towards the 100 members of a group, so p = 15 still fits with
// 97 and p = 16 does not.
int Sparks(int x, int y, int z, int p, const char* billboard, const char* flyer) {
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    if (!AddToGroup(*group, OneShot(x, y, z, billboard), 0)) return 0;
    if (!AddToGroup(*group, OneShot(x, y, z, billboard), 4)) return 0;
    const int count = 5 * p + 20;
    for (int i = 0; i < count; ++i) {
        const SphereDirection d = DrawSphereDirection();
        HoEffectObject* f = Flyer(x, y, z, x + int(14400 * d.x), y + int(10000 * d.y), z + int(14400 * d.z),
                                  15, Roll(1600, 1899), flyer, Roll(500, 899), 20);
        if (!AddToGroup(*group, f, i / 2)) return 0;
    }
    return 1;
}

// A few sparks thrown from about the point to a sphere around it, behind one or two flashes.
int SparkFlash(int x, int y, int z, const char* flash, int flashes, const char* flyer, int flyers, double r,
               double q) {
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    // The flashes go in first, at delays 0 and 4, so they have their places before the flyers ask
    // for any.
    for (int i = 0; i < flashes; ++i)
        if (!AddToGroup(*group, OneShot(x, y, z, flash), 4 * i)) return 0;
    for (int i = 0; i < flyers; ++i) {
        const SphereDirection d = DrawSphereDirection();
        HoEffectObject* f =
            Flyer(x + Roll(-500, 499), y + Roll(-500, 499), z + Roll(-500, 499), x + int(r * d.x),
                  y + int(q * d.y), z + int(r * d.z), 3, 500, flyer, 300, 20);
        if (!AddToGroup(*group, f, 0)) return 0;
    }
    return 1;
}

// Eight flyers leave the point itself for a slightly flattened sphere, 10000 across and 8100 in
// height. The first has delay 0, the others 0 to 4.
int Mephit(int x, int y, int z) {
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    for (int i = 0; i < 8; ++i) {
        const SphereDirection d = DrawSphereDirection();
        HoEffectObject* f = Flyer(x, y, z, x + int(10000 * d.x), y + int(8100 * d.y), z + int(10000 * d.z),
                                  10, Roll(200, 249), "MonsterMephit2.ini", 200, 18);
        if (!AddToGroup(*group, f, int((int64_t(win_rand()) * i) % 5))) return 0;
    }
    return 1;
}

// Made as an object instead of through StartLight so that it can join a group with a delay;
// StartLight gives no way to hold a light back.
HoEffectObject* WarpLight(int x, int y, int z, int strength) {
    auto* light = new HoEffectLight();
    light->Start(x, y, z, 250, 250, 250, 255, strength, 1);
    return light;
}

// A timed sequence in one group: low bursts at 0 to 38, high bursts at 60 to 136, lights at 100
// and 160, the outer flyers from 100 to 134 and the inner ones from 130 to 164. That makes 87
// members, so a new step may add at most 13 before the group of 100 is full.
int Warp(int x, int y, int z) {
    StartLight(x, y - 9000, z, {180, 180, 180, 255, 200, 1});
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    // The first three steps drop what a full group refuses and go on.
    const BurstShape low{"ReturnParticle1.ini", 70, 70, 200, 200, -8, -6, 60, 79, 2048, 10, 10, 97};
    for (int i = 0; i < 20; ++i)
        AddToGroup(*group, Burst(x, y + 1000, z, low), 2 * i);
    const BurstShape high{"ReturnParticle1.ini", 70, 70, 200, 200, 2, 4, 80, 99, 1365, 16, 16, 97};
    for (int i = 0; i < 20; ++i)
        AddToGroup(*group, Burst(x, y - 14000, z, high), 60 + 4 * i);
    AddToGroup(*group, WarpLight(x, y - 4000, z, 200), 100);
    AddToGroup(*group, WarpLight(x, y - 4000, z, 170), 160);
    // The outer ring: each flyer covers 12000 in height while its radius only widens from 3000 to
    // 3100, so the paths are almost vertical.
    for (int k = 0; k < 25; ++k) {
        HoEffectObject* f =
            Flyer(x + CosOf(136 * k, 3000), y - 9000, z + SinOf(136 * k, 3000), x + CosOf(136 * k, 3100),
                  y + 3000, z + SinOf(136 * k, 3100), 30, 900, "Return1.ini", 800, 20);
        if (!AddToGroup(*group, f, 100 + int((int64_t(win_rand()) * k) % 35))) return 0;
    }
    for (int k = 0; k < 20; ++k) {
        // Start and end share this x and z, so the inner flyers move straight along y from y -
        // 4000 to y.
        const int fx = x + CosOf(204 * k, 2000), fz = z + SinOf(204 * k, 2000);
        HoEffectObject* f = Flyer(fx, y - 4000, fz, fx, y, fz, 30, 800, "Return1.ini", 800, 18);
        if (!AddToGroup(*group, f, 130 + int((int64_t(win_rand()) * k) % 35))) return 0;
    }
    return 1;
}

// The short form of Warp with 31 members: bursts at delays 0 to 38, one light at 10 and ten flyers
// at 10 to 28. Here each refusal ends the recipe with 0.
int SmallWarp(int x, int y, int z) {
    StartLight(x, y, z, {180, 180, 180, 255, 200, 1});
    EffectObjectGroup* group = FreeGroup();
    if (!group) return 0;
    const BurstShape rise{"ReturnParticle1.ini", 50, 50, 100, 100, 3, 7, 40, 59, 1365, 7, 7, 97};
    for (int i = 0; i < 20; ++i)
        if (!AddToGroup(*group, Burst(x, y - 7000, z, rise), 2 * i)) return 0;
    if (!AddToGroup(*group, WarpLight(x, y - 2000, z, 100), 10)) return 0;
    for (int k = 0; k < 10; ++k) {
        const int fx = x + CosOf(409 * k, 1600), fz = z + SinOf(409 * k, 1600);
        // Each flyer moves straight up the y axis by 600 to 999, a different length for each
        // because the end height is rolled.
        HoEffectObject* f =
            Flyer(fx, y - 4000, fz, fx, y - 3400 + Roll(0, 399), fz, 10, 400, "Return1.ini", 600, 20);
        if (!AddToGroup(*group, f, 10 + 2 * k)) return 0;
    }
    return 1;
}

// Sets ten explosions around the point, each in a group of its own, because one explosion can
// nearly fill a group. If the free groups run out it returns 0, and the blasts made so far still
// play.
int LandMines(int x, int y, int z, int p) {
    const MeteorShape blast{"ParticleMeteo1.ini",
                            "ParticleMeteo2.ini",
                            70,
                            "Skill_Land_Mining_Effect1.ini",
                            "Skill_Land_Mining_Effect2.ini",
                            0};
    for (int k = 0; k < 10; ++k) {
        // x and z roll their distances separately, each 20000 to 23499, so the blasts stand on a
        // slightly uneven ring.
        const int bx = x + SinOf(426 * k, Roll(20000, 23499));
        const int bz = z + CosOf(426 * k, Roll(20000, 23499));
        StartLight(x, y, z, {255, 50, 50, 255, 50, 1});
        EffectObjectGroup* group = FreeGroup();
        if (!group) return 0;
        if (!MeteorExplosion(*group, bx, y, bz, p, blast)) return 0;
    }
    return 1;
}

} // namespace

} // namespace effect_creation

// The table of lists is tried first, then the recipes with steps of their own. 0 means that room
// ran out, possibly after part of the effect was placed; an unknown code does nothing and returns
// 1. p scales only the meteor, spark and land-mine recipes and is ignored by the rest.
int EffectObjectManager::CreateEffectObject(int x, int y, int z, int code, int p) {
    using namespace effect_creation;
    if (const ListRecipe* r = FindListRecipe(code)) return RunListRecipe(*r, x, y, z);
    switch (code) {
    case 300:
        return LevelUp(x, y, z);
    case 500:
        return GameStart(x, y, z);
    case 600:
        return Potion(x, y, z, "Potion1.ini");
    case 700:
        return Potion(x, y, z, "Potion2.ini");
    case 800:
        return Potion(x, y, z, "Potion3.ini");
    case 1300:
        return FallingBands(x, y, z);
    case 3000:
        StartLight(x, y, z, {255, 50, 50, 255, 250, 1});
        return Meteor(
            x, y, z, p,
            {"ParticleMeteo1.ini", "ParticleMeteo2.ini", 70, "MechanicBomb1.ini", "MechanicBomb2.ini", 0});
    case 3200:
        StartLight(x, y, z, {255, 50, 50, 255, 200, 1});
        return MeteorStrike(x, y, z);
    case 3500:
        return Warp(x, y, z);
    case 5001:
        StartLight(x, y, z, {255, 255, 255, 255, 200, 1});
        // The script takes no slot or group here, and the result is 1 whether or not it started.
        StartParticleScript("aging", x, y + 10000, z, 0.0f);
        return 1;
    case 24000:
        return SparkFlash(x, y, z, "SkillSpark2.ini", 1, "SkillSpark1.ini", 3, 1600, 900);
    case 24001:
        StartLight(x, y, z, {50, 50, 255, 255, 300, 2});
        return Sparks(x, y, z, p, "SkillSpark3.ini", "SkillSpark1.ini");
    case 24002:
        StartLight(x, y, z, {50, 50, 255, 255, 300, 2});
        return Sparks(x, y, z, p, "SkillFinalSpear_AD.ini", "SkillSpark4.ini");
    case 24003:
        return SparkFlash(x, y, z, "SkillSpiritImpact2.ini", 2, "SkillSpiritImpact1.ini", 2, 14400, 10000);
    case 24004:
        StartLight(x, y, z, {50, 50, 255, 255, 300, 2});
        return Sparks(x, y, z, p, "SkillSpark3.ini", "SkillSpiritImpact1.ini");
    case 42000:
        StartLight(x, y, z, {255, 50, 50, 255, 80, 2});
        // Five copies of the same script start at one point and so lie on top of each other; none
        // of them is kept for a later stop.
        for (int i = 0; i < 5; ++i)
            StartParticleScript("Skill5ArcherCircleTrapHit", x, y - 2000, z, 0.0f);
        return 1;
    case 54000:
        return Mephit(x, y, z);
    case 56000:
        return SmallWarp(x, y, z);
    // Two strengths of one explosion: 60650 has light strength 100 and burst height 50, 60651 has
    // 170 and 90.
    case 60650:
    case 60651:
        StartLight(x, y, z, {50, 200, 200, 255, code == 60650 ? 100 : 170, 1});
        return Meteor(x, y, z, p,
                      {"ParticleMeteo1_blue.ini", "ParticleMeteo1_blue.ini", code == 60650 ? 50 : 90,
                       "ParticleMeteo1_blue.ini", "ParticleMeteo1_blue.ini", 0});
    case 60751:
        return LandMines(x, y, z, p);
    case 60752:
        StartLight(x, y, z, {20, 20, 20, 255, 100, 1});
        // Only p = 10 gives the closing billboards a fixed size of 35; with another p they keep
        // the size of their animation.
        return Meteor(x, y, z, p,
                      {"MonsterIBomberHit_Scatter.ini", "MonsterIBomberHit_Line.ini", 70,
                       "MonsterIBomberHit_Bomb1.ini", "MonsterIBomberHit_Bomb2.ini", p == 10 ? 35 : 0});
    default:
        return 1;
    }
}

// Returns 1 even when the billboard found no slot, so the caller cannot tell that the dust was
// dropped. Codes other than 1100 do nothing.
int EffectObjectManager::CreateDustEffect(int x, int y, int z, int width, int height, int code) {
    using namespace effect_creation;
    if (code == 1100) AddSizedBillboard(x, y, z, width, height, "Dust1.ini");
    return 1;
}

int EffectObjectManager::CreateBowEffect(int x, int y, int z, int red, int green, int blue, int alpha,
                                         int code) {
    using namespace effect_creation;
    // Other codes leave before the slot search, so they return 1 even when the unsorted slots are
    // full.
    if (code != 1500 && code != 2520) return 1;
    // The slot is found before the bow effect is created, so a full table leaves nothing to free;
    // the object is stored in that same slot once it has started.
    const int slot = FindFreeUnsortedSlot();
    if (slot < 0) return 0;
    auto* bow = new HoParticleBow();
    // The particle textures: 4 is the round spark, 0 the dust.
    if (code == 1500)
        bow->StartBurst(x, y, z, red, green, blue, alpha, particleTextures[4]);
    else
        bow->StartShortBurst(x, y, z, red, green, blue, alpha, particleTextures[0]);
    unsorted[slot] = bow;
    return 1;
}

int EffectObjectManager::AddSizedBillboard(int x, int y, int z, int width, int height,
                                           const char* animationName) {
    using namespace effect_creation;
    // With this check made first, the placement below has a slot waiting and its result is not
    // looked at.
    if (FindFreeSortedSlot() < 0) return 0;
    PlaceSorted(Sized(x, y, z, width, height, animationName));
    return 1;
}

// The counterpart of AddSizedBillboard for the unsorted slots: the billboard keeps its animation's
// own size, and 0 means that no slot was free.
int EffectObjectManager::AddBillboard(int x, int y, int z, const char* animationName) {
    using namespace effect_creation;
    if (FindFreeUnsortedSlot() < 0) return 0;
    PlaceUnsorted(OneShot(x, y, z, animationName));
    return 1;
}
