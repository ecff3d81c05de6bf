// The file-effect starters: each skill's or hit's look composed from plain faces and models that
// the shared motion and the per-kind updates animate. The piece lists are in creation order; a
// piece that finds no slot is skipped with its settings.
#include "effects/master/file_effects.h"

#include "base/random_range.h"
#include "effects/master/effect_starters.h"
#include "effects/master/live_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "engine/fog_lights.h"
#include "units/unit.h"
#include "win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Each starter checks its arguments, asks MakeFileEffect for one piece after another and fills in
// size, colour, motion and timing; after that the pieces run on their own fields. Kind picks the
// branch of UpdateEffectBySkill or UpdateEffectByCode that animates a piece, the KindOpt switches
// choose within that branch, and a negative Frame delays the start. Some of those updates call
// back into the starters here, for trails, sparks and follow-up ribbons. The result 0 stands for a
// missing or invalid argument, while 1 does not promise that a piece was made. The code shares
// LiveEffectTable, LastEffectSlot, TransformResult and the ring call counter, none of which is
// locked here.
int GroundRingAuraCalls = 0;

namespace {

// Each further piece of a staggered loop starts this many steps after the one before.
constexpr int STAGGER_STEPS = 3;
constexpr int GROUND_RING_EVERY = 70;
// The stars' life per second of the stun, and what a further stun adds to stars still shown.
constexpr int ORBIT_STARS_STEPS = 85;
constexpr int ORBIT_STARS_EXTEND_STEPS = 80;

// Sets the tint alone. Face.a stays as creation left it, so a piece that needs another opacity
// sets Face.a or MaxAlpha itself.
void Colour(cASSAEFFECT* e, int r, int g, int b) {
    e->Face.r = r;
    e->Face.g = g;
    e->Face.b = b;
}

void LightAt(const smVEC3& at, int r, int g, int b, int a, int strength, int step) {
    StartFadingLight(at.x, at.y, at.z, r, g, b, a, strength, step);
}

void LightAt(const smUNIT* unit, int r, int g, int b, int a, int strength, int step) {
    StartFadingLight(unit->pX, unit->pY, unit->pZ, r, g, b, a, strength, step);
}

// +1 for even pieces, -1 for odd ones.
int Sign(int i) {
    return i % 2 == 0 ? 1 : -1;
}

// A life in steps from a time the server sent, kept within what a life can hold.
int StepsFor(int64_t steps) {
    // The caller must multiply in 64 bits before calling, or the overflow happens before the
    // clamp. For example, 25264514 seconds at 85 steps give 2147483690, which is cut to
    // 2147483647.
    return int(std::clamp<int64_t>(steps, INT32_MIN, INT32_MAX));
}

int RandomAngle() {
    return RandomRange(0, 4096);
}

// A random first frame of the frame images the effect has.
int RandomFrame(const cASSAEFFECT* e) {
    // Without frame images the upper bound would be -1, so the first frame is then simply 0.
    return e->AniCount > 0 ? RandomRange(0, e->AniCount - 1) : 0;
}

void Animate(cASSAEFFECT* e, int delay, int mode) {
    // The frame images are loaded before RandomFrame reads AniCount; keep this order, since the
    // random first frame is drawn from that count.
    LoadEffectFrameTextures(e);
    e->AniDelay = delay;
    e->AniMode = mode;
    e->AniFrame = RandomFrame(e);
}

void RideOnOwner(cASSAEFFECT* e) {
    e->MoveCode = MOVE_STICK_TO_OWNER;
}

void Ribbon(cASSAEFFECT* e, int capacity) {
    e->FaceMode = FACE_MODE_RIBBON;
    e->TraceList.SetCapacity(capacity);
}

// Sets MoveCode itself, so a caller must not choose another motion afterwards. The sign of speed
// gives the direction of turning, which callers alternate with Sign so that neighbouring pieces
// circle against each other.
void OrbitOnOwner(cASSAEFFECT* e, int radius, int angle, int speed) {
    SetEffectOrbit(e, radius, angle);
    e->MoveCode = 0xF0FF;
    e->OrbitSpeed = speed;
}

// The light shown with the Piercing and Soul Breaker casts.
void CyanLight(smUNIT* unit) {
    LightAt(unit, 0, 150, 255, 255, 130, 1);
}

// A thrust model on the character that then flies off with its particle script.
int ThrustModel(smUNIT* unit, const char* model, int (*script)(cASSAEFFECT*)) {
    if (!unit) return 0;
    // The model lives 30 steps. ThrustScript stops the particle script 11 steps before the end, so
    // it emits and leaves its trail up to step 18 and is silent from step 19 on.
    cASSAEFFECT* e = MakeFileEffect(30, model, unit, nullptr, 0);
    if (!e) return 1;
    e->NoFadeIn = 1;
    script(e);
    return 1;
}

int CarryScript(cASSAEFFECT* e, const char* script, int slowdown, int kind) {
    if (!e || !e->Owner) return 0;
    GetCharWeaponPoint(e->Owner, &e->Pos, 1.0f);
    // The script's emitter is kept in Face.material, where ThrustScript reads it back each step to
    // move and finally stop it. The kind given here must therefore be one that this update
    // handles.
    e->Face.material = StartParticleScript(script, e->Pos.x, e->Pos.y, e->Pos.z, 0.0f);
    // The heading is turned by 2048, half of a 4096 circle, and the result is negated below, so
    // the two cancel and the piece flies the way the owner faces. The height part is ignored.
    // Flying level, a slowdown of 20 gives a velocity of 32768 / 20 = 1638.
    smRotatePoint(0, 0, 0x8000, e->Angle.x, (e->Owner->angleY - 2048) & ANGLE_MASK, 0);
    e->Velocity.x = -TransformResult.x / slowdown;
    e->Velocity.z = -TransformResult.z / slowdown;
    e->MoveCode = 0xF0;
    e->Kind = kind;
    return 1;
}

// The six faces that turn on random planes around the weapon bone.
void TurningStars(smUNIT* unit, int kind) {
    for (int i = 0; i < 6; ++i) {
        cASSAEFFECT* e = MakeFileEffect(200, "star05B_03.bmp", unit, nullptr, unit->height - 2500);
        if (!e) continue;
        e->SizeW = 4000;
        e->MoveCode = MOVE_TURN_AROUND_CENTRE;
        e->OrbitSpeed = 100;
        e->Velocity.z = 512;
        e->Angle.x = RandomAngle();
        e->Angle.y = RandomAngle();
        // The kind makes the per-step update keep StartPos on the owner's weapon bone. KindOpt4 is
        // not set, so with the Soul Breaker kind the stars follow the bone without running the
        // closing motion of the ribbons.
        e->Kind = kind;
    }
}

void BoneCarrier(smUNIT* unit, int life, int kind) {
    // The carrier's work is done by the update its kind selects: StartPos follows the weapon bone,
    // and a hidden carrier drops a rising spark and a flare cross there every third step, about
    // twenty times in a life of 60.
    if (cASSAEFFECT* e = MakeFileEffect(life, "Bone", unit, nullptr, 7000)) e->Kind = kind;
}

// Ten sparks, each where the one before it was made.
void ChainedSparks(smVEC3 from, const char* file, int size, int radius, int riseLow, int riseHigh) {
    for (int i = 0; i < 10; ++i) {
        StartRisingSpark(&from, file, size, radius, RandomRange(riseLow, riseHigh));
        // StartRisingSpark returns 1 even when the table is full, so the slot is checked instead
        // of the result. After a skipped spark the next one starts from the same place as before.
        if (LastEffectSlot >= 0 && LiveEffectTable[LastEffectSlot])
            from = LiveEffectTable[LastEffectSlot]->Pos;
    }
}

// The three ribbons and companions of the cross ribbons, Windy and Soul Breaker: ribbon and
// companion close in on the weapon.
struct RibbonLook {
    const char* ribbon;
    int ribbonWidth;
    const char* companion;
    int companionWidth;
    int life;
    int height;
    // Chooses the motion as well as the mark: SKILL_WINDY closes in on the weapon point,
    // SKILL_SOUL_BREAKER on the weapon bone, and SKILL_SOUL_BREAKER_HIT drives the pieces away
    // from the bone.
    int kind;
    bool scatter;      // placed to the side of the character first
    bool copyPosition; // the companion starts where the ribbon does
    const char* spark;
    // StartRisingSpark multiplies the radius by ten, so 200 means an orbit radius drawn from 0 to
    // 2000. The two rise values bound the upward speed, to which it adds up to 49 more.
    int sparkSize, sparkRadius, riseLow, riseHigh;
};

void ClosingRibbons(smUNIT* unit, const RibbonLook& look) {
    // Thirds of a 4096 circle, which spread the three ribbons evenly in their orbit.
    const int angles[3] = {1365, 2730, 4095};
    for (int angle : angles) {
        cASSAEFFECT* r = MakeFileEffect(look.life, look.ribbon, unit, nullptr, look.height);
        if (!r) continue;
        Ribbon(r, 10);
        r->SizeW = look.ribbonWidth;
        r->MoveCode = 0xF0F0;
        if (look.scatter) {
            r->ScatterVec.x = 8192;
            // The angle is turned a quarter circle from the heading just for ScatterEffect, so
            // that the offset of 8192 falls to the character's side. It is cleared right after, so
            // the ribbon keeps no turn of its own, and StartPos is taken from the scattered place.
            r->Angle.y = (unit->angleY - 1024) & ANGLE_MASK;
            ScatterEffect(r);
            r->Angle.y = 0;
            r->StartPos = {r->Pos.x, r->Pos.y + unit->height, r->Pos.z};
        } else {
            r->StartPos = {unit->pX, unit->pY + look.height, unit->pZ};
        }
        // The divisor of the closing motion, lowered by Frame / 4 at each step. From 80 it has
        // lost 78 by step 26, and step 27 brings it to 1, where the whole remaining distance is
        // covered at once. A life shorter than that would end before the ribbon arrives.
        r->HomingSteps = 80;
        r->Kind = look.kind;
        r->NoFadeIn = 1;
        // Windy and both Soul Breaker updates run the closing motion for pieces with this switch
        // set and HomingSteps of at least 1; without it StartPos would be refreshed but the ribbon
        // would not close in.
        r->KindOpt4 = 1;
        SetEffectOrbit(r, 0x4000, angle);

        cASSAEFFECT* c = MakeFileEffect(look.life, look.companion, unit, nullptr, look.height);
        // A full table at this point leaves the ribbon alone, without companion and sparks; when
        // the ribbon itself found no slot, the companion is not tried at all.
        if (!c) continue;
        c->SizeW = look.companionWidth;
        c->MoveCode = 0xF0F0;
        // Copied once the ribbon is fully placed, so both pieces share goal, divisor and orbit and
        // travel together. A change to the ribbon's path belongs above this block, or the
        // companion will drift apart from it.
        c->Velocity = r->Velocity;
        c->StartPos = r->StartPos;
        c->HomingSteps = r->HomingSteps;
        c->OrbitRadius = r->OrbitRadius;
        c->OrbitAngle = r->OrbitAngle;
        if (look.copyPosition) c->Pos = r->Pos;
        c->KindOpt4 = 1;
        c->Kind = look.kind;
        ChainedSparks(c->Pos, look.spark, look.sparkSize, look.sparkRadius, look.riseLow, look.riseHigh);
    }
}

// The flares, rings, light and sprays of the splash bursts.
struct SplashLook {
    int flares; // per colour
    // The second group of flares pulses with the first (turned, of the splash kind, at full
    // alpha at once); otherwise they are plain upright glows that fade in, their pulse switch
    // left without a kind to act on.
    bool secondFlaresSplash;
    int flareWidth[2][2];
    int flareColour[2][3];
    int ringLife;
    int ringHeight;
    int ringWidth[2]; // RandomRange bounds, as given
    int ringColour[3];
    bool flatRings;
    int lightHeight;
    int lightWidth[2];
    int lightColour[3];
    bool flatLight;
    int sprays; // per colour
    int sprayVelocity[2];
    int sprayColour[2][3];
    bool pulled;    // rings and light pulled toward the camera
    bool sprayRoll; // the sprays turned at random
    int flareLife;
};

void SplashFlares(const smVEC3* point, int delay, const SplashLook& look) {
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < look.flares; ++i) {
            cASSAEFFECT* e = MakeFileEffect(look.flareLife, "flare.tga", nullptr, point, 0);
            if (!e) continue;
            e->SizeW = RandomRange(look.flareWidth[k][0], look.flareWidth[k][1]);
            // The second group keeps its faces square (no height of their own).
            if (k == 0) e->SizeH = RandomRange(500, 1200);
            if (k == 0 || look.secondFlaresSplash) {
                e->Roll = RandomAngle();
                e->Kind = EFFECT_SPLASH;
                e->NoFadeIn = 1;
            }
            e->PullToCamera = 1;
            e->KindOpt1 = 1;
            Colour(e, look.flareColour[k][0], look.flareColour[k][1], look.flareColour[k][2]);
            // Flares of a group start 5 steps apart: with six flares and no delay their Frame runs
            // from 0 down to -25. A negative delay holds back the whole burst in the same way.
            e->Frame = delay - 5 * i;
        }
}

// The width comes as an argument and not from the look, because the second variant of the orange
// burst uses narrower rings with otherwise equal settings.
void SplashRings(const smVEC3* point, int delay, const SplashLook& look, const int (&width)[2]) {
    for (int i = 0; i < 2; ++i) {
        cASSAEFFECT* e = MakeFileEffect(look.ringLife, "water2.tga", nullptr, point, look.ringHeight);
        if (!e) continue;
        e->SizeW = RandomRange(width[0], width[1]);
        e->Roll = RandomAngle();
        // This switch makes the splash update widen the ring by 150 a step, so over a life of 70
        // steps it grows by about 10500. The second ring starts 10 steps after the first.
        e->KindOpt2 = 1;
        e->Kind = EFFECT_SPLASH;
        Colour(e, look.ringColour[0], look.ringColour[1], look.ringColour[2]);
        e->Frame = delay - 10 * i;
        if (look.flatRings) e->FaceMode = FACE_MODE_ORIENTED;
        if (look.pulled) e->PullToCamera = 1;
    }
}

void SplashLight(const smVEC3* point, int delay, const SplashLook& look) {
    cASSAEFFECT* e = MakeFileEffect(60, "Light01.tga", nullptr, point, look.lightHeight);
    if (!e) return;
    e->SizeW = RandomRange(look.lightWidth[0], look.lightWidth[1]);
    e->Roll = RandomAngle();
    // Selects the slow growth of the splash update, 50 a step, or about 3000 over the light's 60
    // steps.
    e->KindOpt4 = 1;
    e->Kind = EFFECT_SPLASH;
    Colour(e, look.lightColour[0], look.lightColour[1], look.lightColour[2]);
    if (look.flatLight) e->FaceMode = FACE_MODE_ORIENTED;
    if (look.pulled) e->PullToCamera = 1;
    e->Frame = delay;
}

void SplashSprays(const smVEC3* point, int delay, const SplashLook& look) {
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < look.sprays; ++i) {
            cASSAEFFECT* e = MakeFileEffect(100, "flare.tga", nullptr, point, 0);
            if (!e) continue;
            e->SizeW = RandomRange(500, 1300);
            e->NoFadeIn = 1;
            Colour(e, look.sprayColour[k][0], look.sprayColour[k][1], look.sprayColour[k][2]);
            e->MoveCode = MOVE_DRIFT;
            e->Velocity.z = RandomRange(look.sprayVelocity[0], look.sprayVelocity[1]);
            e->KindOpt3 = 1;
            // KindOpt3 makes the splash update lower Gravity by 2 and then add it to the height.
            // Starting at 50, a spray gains 48, 46 and so on, peaks 600 up after 25 steps and is
            // back at its starting height at step 49, so its life of 100 covers the climb and a
            // long fall.
            e->Gravity = 50;
            e->Kind = EFFECT_SPLASH;
            e->PullToCamera = 1;
            if (look.sprayRoll) e->Roll = RandomAngle();
            // A random start within 20 steps keeps the sprays from leaving as a single shell.
            e->Frame = RandomRange(delay - 20, delay);
        }
}

// A full burst of this look asks for 75 slots: 12 flares, 2 rings, 1 light and 60 sprays. Rings
// and light are oriented faces, not pulled toward the camera.
const SplashLook OrangeSplash = {
    .flares = 6,
    .secondFlaresSplash = false,
    .flareWidth = {{10000, 20000}, {15000, 25000}},
    .flareColour = {{255, 150, 0}, {255, 200, 50}},
    .ringLife = 70,
    .ringHeight = 1500,
    .ringWidth = {20000, 10001},
    .ringColour = {255, 150, 0},
    .flatRings = true,
    .lightHeight = 1500,
    .lightWidth = {20000, 10001},
    .lightColour = {255, 200, 50},
    .flatLight = true,
    .sprays = 30,
    .sprayVelocity = {256, 512},
    .sprayColour = {{255, 150, 0}, {255, 200, 50}},
    .pulled = false,
    .sprayRoll = false,
    .flareLife = 50,
};

// Uses as many pieces as the orange look, but rings and light keep the default face mode and are
// pulled toward the camera.
const SplashLook BlueSplash = {
    .flares = 6,
    .secondFlaresSplash = false,
    .flareWidth = {{10000, 20000}, {15000, 25000}},
    .flareColour = {{0, 50, 255}, {0, 50, 255}},
    .ringLife = 70,
    .ringHeight = 1500,
    .ringWidth = {20000, 10001},
    .ringColour = {50, 100, 255},
    .flatRings = false,
    .lightHeight = 1500,
    .lightWidth = {20000, 10001},
    .lightColour = {0, 100, 255},
    .flatLight = false,
    .sprays = 30,
    .sprayVelocity = {256, 512},
    .sprayColour = {{0, 150, 255}, {50, 150, 255}},
    .pulled = true,
    .sprayRoll = false,
    .flareLife = 50,
};

// Asks for 41 slots: 8 flares, 2 rings, 1 light and 30 sprays. Both flare groups are of the splash
// kind here, so both pulse, and the last flare of a group starts 15 steps after the first.
const SplashLook SmallSplash = {
    .flares = 4,
    .secondFlaresSplash = true,
    .flareWidth = {{7000, 10000}, {10000, 15000}},
    .flareColour = {{255, 150, 0}, {255, 200, 50}},
    .ringLife = 70,
    .ringHeight = 0,
    .ringWidth = {3000, 3001},
    .ringColour = {255, 150, 0},
    .flatRings = false,
    .lightHeight = 0,
    .lightWidth = {10000, 10001},
    .lightColour = {255, 200, 50},
    .flatLight = false,
    .sprays = 15,
    .sprayVelocity = {128, 256},
    .sprayColour = {{255, 150, 0}, {255, 200, 50}},
    .pulled = true,
    .sprayRoll = true,
    .flareLife = 90,
};

} // namespace

// --- Building blocks ---

int StartFlareCross(const smVEC3* point) {
    if (!point) return 0;
    // Steps of about a sixth of a 4096 circle. Each face is wide and low, so three of them, some
    // 60 degrees apart, form a six-pointed star.
    const int rolls[3] = {682, 1364, 2046};
    for (int roll : rolls) {
        cASSAEFFECT* e = MakeFileEffect(10, "flare.tga", nullptr, point, 0);
        if (!e) continue;
        e->SizeW = RandomRange(6000, 7000);
        e->SizeH = RandomRange(300, 500);
        e->Roll = roll;
        e->NoFadeIn = 1;
        Colour(e, 0, 255, 255);
    }
    return 1;
}

int StartCharGlow(smUNIT* unit, int type, int life) {
    if (!unit) return 0;
    cASSAEFFECT* e = MakeFileEffect(life, "flare.tga", unit, nullptr, 6000);
    if (!e) return 1;
    static const int colours[5][3] = {
        {255, 180, 120}, {100, 150, 255}, {100, 255, 100}, {255, 100, 230}, {255, 100, 100}};
    // The table starts at type 1. A type outside 1 to 5 is not an error: the glow keeps the colour
    // it was created with.
    if (type >= 1 && type <= 5) Colour(e, colours[type - 1][0], colours[type - 1][1], colours[type - 1][2]);
    e->SizeW = 10000;
    RideOnOwner(e);
    e->MaxAlpha = 150;
    // The general fades are switched off because the update for this kind dims the glow itself, by
    // one a step over the last 150 steps. A life of 200 starts dimming at step 50; a life of 70
    // dims from the beginning.
    e->NoFadeIn = 1;
    e->NoFadeOut = 1;
    e->PullToCamera = 1;
    e->Kind = EFFECT_CHAR_GLOW;
    return 1;
}

int StartWeaponSpark(cASSAEFFECT* effect) {
    if (!effect) return 0;
    cASSAEFFECT* e = MakeFileEffect(RandomRange(80, 100), "star01M_04.bmp", nullptr, &effect->Pos, 0);
    if (!e) return 1;
    // The spark goes to the owner's weapon point, or to the owner's position when that point
    // cannot be found. Without an owner it stays where the given effect is. A hidden Holy
    // Reflection carrier calls this at each step, so its sparks follow the weapon.
    if (effect->Owner && !GetCharWeaponPoint(effect->Owner, &e->Pos, 1.0f))
        e->Pos = {effect->Owner->pX, effect->Owner->pY, effect->Owner->pZ};
    e->SizeW = RandomRange(500, 1000);
    e->Velocity.y = win_rand() % 50;
    SetEffectOrbit(e, RandomRange(0, 640), RandomAngle());
    e->MoveCode = 0xF0;
    return 1;
}

int StartPiercingScript(cASSAEFFECT* effect) {
    return CarryScript(effect, "Piercing1", 20, EFFECT_THRUST_SCRIPT);
}

int StartPiercingScriptSlow(cASSAEFFECT* effect) {
    // Twice the slowdown of the normal thrust, which halves the flying speed: 819 instead of 1638
    // when level.
    return CarryScript(effect, "Piercing1", 40, EFFECT_THRUST_SCRIPT);
}

int StartRushElbowScript(cASSAEFFECT* effect) {
    return CarryScript(effect, "Skill2_MartialArtist_RushElbow_Hit", 20, EFFECT_RUSH_ELBOW_SCRIPT);
}

int StartSpinningRise(const smVEC3* point, const char* file, int count, int rise) {
    if (!point) return 0;
    for (int i = 0; i < count * 7; ++i) {
        // Only multiples of 7 make a piece, so exactly count pieces come out while i still sets
        // the delay. The third piece has i = 14 and waits between 126 and 140 steps, roughly 70
        // after the second.
        if (i % 7 != 0) continue;
        cASSAEFFECT* e = MakeFileEffect(250 - rise / 2, file, nullptr, point, 0);
        if (!e) continue;
        e->MoveCode = 0xFF0;
        // Dividing by 7 gives the piece's own number, so neighbouring pieces spin in opposite
        // directions.
        e->SpinSpeed.y = RandomRange(30, 35) * Sign(i / 7);
        e->Velocity.y = rise;
        e->Frame = RandomRange(-10 * i, -9 * i);
    }
    return 1;
}

int StartRisingLines(const smVEC3* point, const char* file, int size, int waves, int radius, int perWave,
                     int rise) {
    if (!point) return 0;
    int piece = 0;
    // Makes waves * 7 * perWave lines: one wave with three per wave gives 21, the last of them
    // waiting 60 steps. The life shrinks as the rise grows, from 350 to 200 for a rise of 300, and
    // a rise of 700 or more would leave none.
    for (int w = 0; w < waves * 7; ++w)
        for (int i = 0; i < perWave; ++i, ++piece) {
            cASSAEFFECT* e = MakeFileEffect(350 - rise / 2, file, nullptr, point, 0);
            if (!e) continue;
            e->FaceMode = FACE_MODE_LINE;
            e->LineDir.y = RandomRange(size * 100, size * 100 + 100);
            e->SizeW = RandomRange(size - 500, size + 500);
            e->Velocity.y = rise + win_rand() % 50;
            // Lowers the line by half its shortest length. For size 300 the line is at least 30000
            // long and starts 15000 lower.
            e->Pos.y -= size * 50;
            SetEffectOrbit(e, RandomRange(0, radius * 10), RandomAngle());
            e->MoveCode = 0xF0;
            e->Frame = -piece * STAGGER_STEPS;
        }
    return 1;
}

int StartRisingSparks(const smVEC3* point, const char* file, int size, int waves, int radius, int perWave,
                      int rise) {
    if (!point) return 0;
    int piece = 0;
    for (int w = 0; w < waves * 7; ++w)
        for (int i = 0; i < perWave; ++i, ++piece) {
            cASSAEFFECT* e = MakeFileEffect(350 - rise / 2, file, nullptr, point, 0);
            if (!e) continue;
            LoadEffectFrameTextures(e);
            e->AniDelay = RandomRange(4, 10);
            e->AniFrame = RandomRange(0, e->AniCount);
            e->AniMode = 1;
            e->SizeW = RandomRange(size - 500, size + 500);
            e->Velocity.y = rise + win_rand() % 50;
            SetEffectOrbit(e, RandomRange(0, radius * 10), RandomAngle());
            e->MoveCode = 0xF0;
            // The piece number runs on across all waves, so there is one even stream with a new
            // spark every 3 steps and no pause between waves.
            e->Frame = -piece * STAGGER_STEPS;
        }
    return 1;
}

int StartRisingSpark(const smVEC3* point, const char* file, int size, int radius, int rise) {
    if (!point) return 0;
    const int life = RandomRange(50, 70);
    cASSAEFFECT* e = MakeFileEffect(life, file, nullptr, point, 0);
    if (!e) return 1;
    LoadEffectFrameTextures(e);
    // A seventh of the life per image, so about seven images are shown whatever life was drawn: a
    // life of 60 gives 8 steps each, 56 in all.
    e->AniDelay = life / 7;
    e->AniFrame = RandomRange(0, e->AniCount);
    e->SizeW = RandomRange(size - 200, size + 200);
    e->Velocity.y = rise + win_rand() % 50;
    SetEffectOrbit(e, RandomRange(0, radius * 10), RandomAngle());
    e->MoveCode = 0xF0;
    e->NoFadeIn = 1;
    return 1;
}

int StartOrbitRibbons(const smVEC3* point, const char* file, int waves, int radius, int perWave, int rise) {
    if (!point) return 0;
    int piece = 0;
    for (int w = 0; w < waves * 7; ++w)
        for (int i = 0; i < perWave; ++i, ++piece) {
            cASSAEFFECT* e = MakeFileEffect(350 - rise / 2, file, nullptr, point, 0);
            if (!e) continue;
            e->SizeW = 1000;
            e->Velocity.y = rise + win_rand() % 50;
            SetEffectOrbit(e, RandomRange(0, radius * 10), RandomAngle());
            // Must follow SetEffectOrbit, because it replaces the z radius of the orbit with a
            // fixed 4096. The random radius above therefore does not decide how wide the ribbon
            // circles in z.
            e->OrbitRadius.z = 4096;
            e->MoveCode = 0xFF;
            e->OrbitSpeed = 50 * Sign(piece);
            Ribbon(e, EFFECT_TRACE_MAX);
            e->Frame = -piece * STAGGER_STEPS;
        }
    return 1;
}

int StartStarTwistSplash(const smVEC3* point, int age) {
    if (!point) return 0;
    const struct {
        const char* file;
        int width;
    } pieces[2] = {{"star05B_03.bmp", 4000}, {"twist.bmp", 1000}};
    for (const auto& piece : pieces) {
        // The later in the carrier's flight a piece is dropped, the shorter and fainter it is, so
        // the trail dies out together. At age 18, the last one ThrustScript passes, life is 13 to
        // 14 and alpha 255 - 144 = 111. The age has to stay at 30 or below to keep a positive
        // life.
        cASSAEFFECT* e = MakeFileEffect(RandomRange(31 - age, 32 - age), piece.file, nullptr, point, 0);
        if (!e) continue;
        e->SizeW = piece.width;
        e->SizeStepW = e->SizeStepH = 600;
        e->MoveCode = int32_t(MOVE_GROW);
        e->Roll = RandomAngle();
        e->Face.a = 255 - age * 8;
    }
    return 1;
}

int StartSplashBurst(const smVEC3* point, int delay, int variant) {
    if (!point) return 0;
    if (variant == 0) SplashFlares(point, delay, OrangeSplash);
    // Variant 0 is the full burst and variant 1 just narrower rings and the light; any other value
    // shows the light alone. This condition also keeps the index into width within its two rows.
    if (variant == 0 || variant == 1) {
        const int width[2][2] = {{20000, 10001}, {10000, 5001}};
        SplashRings(point, delay, OrangeSplash, width[variant]);
    }
    SplashLight(point, delay, OrangeSplash);
    if (variant == 0) SplashSprays(point, delay, OrangeSplash);
    return 1;
}

int StartBlueSplashBurst(const smVEC3* point, int delay) {
    if (!point) return 0;
    SplashFlares(point, delay, BlueSplash);
    SplashRings(point, delay, BlueSplash, BlueSplash.ringWidth);
    SplashLight(point, delay, BlueSplash);
    SplashSprays(point, delay, BlueSplash);
    return 1;
}

int StartSmallSplashBurst(const smVEC3* point, int delay) {
    if (!point) return 0;
    SplashFlares(point, delay, SmallSplash);
    SplashRings(point, delay, SmallSplash, SmallSplash.ringWidth);
    SplashLight(point, delay, SmallSplash);
    SplashSprays(point, delay, SmallSplash);
    return 1;
}

int StartWeaponGlowLine(smUNIT* unit) {
    if (!unit) return 0;
    for (int i = 0; i < 20; ++i) {
        cASSAEFFECT* e = MakeFileEffect(100, "star05Y_03.bmp", unit, nullptr, 0);
        if (!e) continue;
        // Spreads the 20 faces along the weapon in steps of 1/30, from 0 to about 0.63. The update
        // adds 0.025 a step to each phase and looks the point up again, so they run along the
        // weapon in a row and keep their spacing.
        e->Phase = float(i) / 30.0f;
        GetCharWeaponPoint(unit, &e->Pos, e->Phase);
        e->SizeW = 1700;
        e->MaxAlpha = 50;
        e->NoFadeIn = 1;
        e->Kind = EFFECT_WEAPON_GLOW_LINE;
    }
    return 1;
}

int StartGroundRingAura(smUNIT* unit) {
    if (!unit) return 0;
    // Counts calls, not steps, and shares one counter between all units. The first 69 calls make
    // nothing and still return 1; the 70th resets the counter and makes the ring, so a full table
    // uses up the turn as well.
    if (++GroundRingAuraCalls < GROUND_RING_EVERY) return 1;
    GroundRingAuraCalls = 0;
    if (cASSAEFFECT* e = MakeFileEffect(300, "m_ratoo2.tga", unit, nullptr, 5000)) {
        e->FaceMode = FACE_MODE_ORIENTED;
        e->SizeW = 24000;
        e->MoveCode = 0xFF00;
        e->SpinSpeed.y = SPIN_HOLD;
        e->Kind = EFFECT_GROUND_RING;
        // The ring's update does the fading: it takes one off the alpha every second step, about
        // 150 over 300 steps, while the size grows by 100 a step from 24000 to about 54000.
        e->NoFadeOut = 1;
        e->MaxAlpha = 200;
    }
    if (cASSAEFFECT* e = MakeFileEffect(300, "flare.bmp", unit, nullptr, unit->height / 4)) {
        e->SizeW = 24000;
        RideOnOwner(e);
        // This kind's update swings the alpha between about 100 and 250, and calls
        // StartGroundRingAura again at step 1 and at every hundredth step, which advances the
        // shared counter.
        e->Kind = EFFECT_GROUND_RING_GLOW;
        e->PullToCamera = 1;
        Colour(e, 50, 100, 50);
    }
    return 1;
}

// --- Skill and hit starters ---

int StartOrbitStars(smUNIT* unit, int seconds, int type) {
    static const char* const files[4] = {"Star.tga", "Star_B.tga", "Star_C.tga", "Star_P.tga"};
    // The type indexes the file table below, so it is checked before the first use.
    if (!unit || type < 0 || type > 3) return 0;
    // A stun that starts again before the stars of the last one are gone (they outlast it) keeps
    // those stars longer: stacking sets would pile up twelve faces a time. A set of another type
    // still shows beside them, as each type tells another state.
    bool extended = false;
    for (cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Kind == EFFECT_ORBIT_STARS && e->Owner == unit &&
            std::strcmp(e->FileName, files[type]) == 0) {
            // Life is the total age at which a star ends, so the extra time is added to it and not
            // to what remains. A stun of 3 seconds makes stars of 255 steps, and a second one of 3
            // seconds raises that to 495. All matching stars are extended, which keeps the set
            // together.
            e->Life = StepsFor(int64_t(e->Life) + int64_t(seconds) * ORBIT_STARS_EXTEND_STEPS);
            extended = true;
        }
    if (extended) return 1;
    static const int sizes[4] = {500, 720, 940, 1160};
    static const int alphas[4] = {255, 230, 205, 180};
    // Three groups 1368 apart, about a third of a circle, with four stars 192 apart in each. Along
    // a group the stars get larger and fainter, from 500 at alpha 255 to 1160 at alpha 180, which
    // gives a tail.
    static const int angles[3][4] = {
        {192, 384, 576, 768}, {1560, 1752, 1944, 2136}, {2928, 3120, 3312, 3504}};
    const int life = StepsFor(int64_t(seconds) * ORBIT_STARS_STEPS);
    for (const auto& ring : angles)
        for (int j = 0; j < 4; ++j) {
            cASSAEFFECT* e = MakeFileEffect(life, files[type], unit, nullptr, unit->height + 2000);
            if (!e) continue;
            e->SizeW = e->SizeH = sizes[j];
            e->Face.a = alphas[j];
            e->MoveCode = 0xF00F;
            e->ScatterVec.z = 1024;
            ScatterEffect(e);
            e->OrbitSpeed = 48;
            SetEffectOrbit(e, 2048, ring[j]);
            // The mark by which the next stun finds these stars; without it each new stun would
            // add twelve more.
            e->Kind = EFFECT_ORBIT_STARS;
        }
    return 1;
}

int StartBrandishHit(smUNIT* unit) {
    if (!unit) return 0;
    cASSAEFFECT* last = nullptr;
    for (int i = 0; i < 2; ++i) {
        cASSAEFFECT* e = MakeFileEffect(0, "Brabdish.ASE", unit, nullptr, 0);
        if (!e) continue;
        e->AniCount = 20;
        e->AniDelay = 2;
        e->ScatterVec.x = 0x3000;
        e->Angle.y = (unit->angleY - 1024) & ANGLE_MASK;
        ScatterEffect(e);
        // The angle serves twice: first a quarter turn from the heading to place the model by its
        // x offset, then the negated heading to draw it. The order matters, and the mask brings
        // the negative angle back into range: on a 4096 circle a heading of 1000 becomes 3096.
        e->Angle.y = -unit->angleY & ANGLE_MASK;
        StartSplashBurst(&e->Pos, 0, 0);
        last = e;
    }
    // One light for both models, at the place of the last one made; if neither found a slot there
    // is no light.
    if (last) LightAt(last->Pos, 255, 120, 0, 255, 200, 1);
    return 1;
}

int StartGrandHealingCast(smUNIT* unit) {
    if (!unit) return 0;
    LightAt(unit, 255, 150, 100, 150, 180, 1);
    // Two copies of the model, the second starting 30 steps later. Each plays 30 frames of 4
    // steps, so they overlap for 90 steps.
    for (int frame : {0, -30}) {
        cASSAEFFECT* e = MakeFileEffect(0, "GH.ASE", unit, nullptr, 0);
        if (!e) continue;
        RideOnOwner(e);
        e->AniCount = 30;
        e->AniDelay = 4;
        e->Frame = frame;
    }
    for (int i = 0; i < 20; ++i) {
        cASSAEFFECT* e = MakeFileEffect(200, "star04Y_01.bmp", unit, nullptr, 7000);
        if (!e) continue;
        e->SizeW = 1000;
        Animate(e, RandomRange(30, 45), 1);
        e->ScatterVec.z = RandomRange(4096, 8192);
        ScatterEffect(e);
        e->MoveCode = 0xF0;
        // The alternating sign sends half of the stars up and the other half down.
        e->Velocity.y = -10 * Sign(i);
    }
    for (int k = 0; k < 10; ++k) {
        cASSAEFFECT* e = MakeFileEffect(120, "star06Y_04.bmp", unit, nullptr, 0);
        if (!e) continue;
        Ribbon(e, 30);
        e->SizeW = 1000;
        e->Velocity.y = 300;
        OrbitOnOwner(e, 2048, RandomAngle(), -50 * Sign(k));
        e->Frame = RandomRange(-5 * k, -4 * k);
        e->NoFadeIn = 1;
    }
    return 1;
}

int StartGrandHealingEffect(smUNIT* unit) {
    if (!unit) return 0;
    LightAt(unit, 255, 150, 100, 150, 100, 1);
    for (int k = 0; k < 4; ++k) {
        const int s = -Sign(k);
        // Draws a new delay at each call, so the pieces of one round do not start in step. Round 0
        // starts at once, and round 3 waits 12 to 15 steps.
        auto delay = [k]() { return RandomRange(-5 * k, -4 * k); };
        if (cASSAEFFECT* e = MakeFileEffect(120, "fire01_02.bmp", unit, nullptr, 0)) {
            Ribbon(e, 30);
            e->SizeW = 600;
            e->Velocity.y = 300;
            OrbitOnOwner(e, 1536, RandomAngle(), 100 * s);
            e->NoFadeIn = 1;
            e->Frame = delay();
        }
        if (cASSAEFFECT* e = MakeFileEffect(120, "star01Y_01.bmp", unit, nullptr, 0)) {
            e->SizeW = 2000;
            e->Velocity.y = 200;
            OrbitOnOwner(e, 2048, RandomAngle(), 50 * s);
            e->NoFadeIn = 1;
            Animate(e, RandomRange(10, 15), 0);
            e->Frame = delay();
        }
        if (cASSAEFFECT* e = MakeFileEffect(70, "GreatHealing.ASE", unit, nullptr, 4000)) {
            e->AniCount = 32;
            e->AniDelay = 4;
            OrbitOnOwner(e, 2048, RandomAngle(), 50 * s);
            e->Velocity.y = 200;
            // With this kind the update derives the model's heading from its orbit angle at each
            // step, so it keeps the same side toward the centre while it circles.
            e->Kind = SKILL_GRAND_HEALING;
            e->Frame = delay();
        }
        if (cASSAEFFECT* e = MakeFileEffect(120, "star06Y_04.bmp", unit, nullptr, 0)) {
            e->FaceMode = FACE_MODE_LINE;
            e->LineDir.y = 15000;
            e->SizeW = 1000;
            OrbitOnOwner(e, 1792, RandomAngle(), 50 * s);
            e->NoFadeIn = 1;
            e->Frame = delay();
        }
        if (k < 2) {
            if (cASSAEFFECT* e = MakeFileEffect(140, "ground_ring.bmp", unit, nullptr, k == 0 ? 900 : 600)) {
                e->SizeW = k == 0 ? 6000 : 9000;
                e->FaceMode = FACE_MODE_ORIENTED;
                e->MoveCode = 0xFF00;
                e->SpinSpeed.y = 30;
                e->Frame = delay();
            }
        }
    }
    return 1;
}

int StartHolyReflectionEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    LightAt(unit, 100, 50, 100, 150, 200, 1);
    // A hidden carrier of this kind sheds one weapon spark at each step through StartWeaponSpark.
    if (cASSAEFFECT* e = MakeFileEffect(100, "Bone", unit, nullptr, 14000)) e->Kind = SKILL_HOLY_REFLECTION;
    for (int i = 0; i < 2; ++i) {
        cASSAEFFECT* e = MakeFileEffect(0, "2HolyReflection.ASE", unit, nullptr, 14000);
        if (!e) continue;
        e->AniCount = 30;
        e->AniDelay = 4;
        e->ScatterVec.x = -2560;
        e->Angle.y = (unit->angleY - 1024) & ANGLE_MASK;
        ScatterEffect(e);
        e->Angle.y = (-unit->angleY - 2048) & ANGLE_MASK;
        // The value 2 matches no branch of the update except the one that excludes it from
        // falling. Left unset, the model would sink like the sparks below.
        e->KindOpt2 = 2;
        e->Kind = SKILL_HOLY_REFLECTION;
    }
    const int rolls[3] = {682, 1364, 2046};
    for (int roll : rolls) {
        cASSAEFFECT* e = MakeFileEffect(70, "flare.tga", unit, nullptr, 12500);
        if (!e) continue;
        e->SizeW = RandomRange(3000, 5000);
        e->SizeH = RandomRange(200, 500);
        e->Roll = roll;
        e->NoFadeIn = 1;
        e->KindOpt2 = 1;
        Colour(e, 255, 150, 255);
        e->Kind = SKILL_HOLY_REFLECTION;
        e->Frame = -90;
    }
    for (int i = 0; i < 20; ++i) {
        cASSAEFFECT* e = MakeFileEffect(100, "star05M_02.bmp", unit, nullptr, 12500);
        if (!e) continue;
        e->SizeW = RandomRange(300, 500);
        e->MoveCode = MOVE_DRIFT;
        e->Velocity.z = RandomRange(20, 40);
        e->Angle.y = 0; // with the other angles 0, the drift picks a random direction
        e->Frame = -90;
        e->Gravity = 50;
        // No KindOpt switch is set, so the update lets these sparks fall: from Gravity 50 they
        // climb for 25 steps and then drop. Frame -90 holds them back like the flares above.
        e->Kind = SKILL_HOLY_REFLECTION;
    }
    for (int i = 0; i < 50; ++i) {
        cASSAEFFECT* e = MakeFileEffect(120, "flw.ase", unit, nullptr, 12000);
        if (!e) continue;
        OrbitOnOwner(e, RandomRange(1024, 1280), RandomAngle(), RandomRange(20, 30) * Sign(i));
        e->Frame = RandomRange(-140, -90);
        e->Gravity = RandomRange(30, 50);
        // Selects the branch in which a piece falls, widens its orbit by Frame / 4 a step and
        // tumbles by 10 on all three axes. The random angles below keep the fifty pieces from
        // tumbling alike.
        e->KindOpt1 = 1;
        e->Kind = SKILL_HOLY_REFLECTION;
        e->Angle = {RandomRange(0, 4095), RandomRange(0, 4095), RandomRange(0, 4095)};
    }
    for (int i = 0; i < 2; ++i) {
        cASSAEFFECT* e = MakeFileEffect(seconds * 70, "mn.ASE", unit, nullptr, 7000);
        if (!e) continue;
        e->MoveCode = 0xFF00;
        e->SpinSpeed.y = 10;
        e->Frame = -90;
        e->KindOpt2 = 2;
        e->Kind = SKILL_HOLY_REFLECTION;
    }
    return 1;
}

int StartHolyReflectionHit(smUNIT* unit) {
    if (!unit) return 0;
    LightAt(unit, 100, 50, 100, 150, 200, 1);
    if (cASSAEFFECT* e = MakeFileEffect(40, "HolyReflection-gu.ASE", unit, nullptr, 0)) RideOnOwner(e);
    for (int i = 0; i < 7; ++i) {
        cASSAEFFECT* e = MakeFileEffect(100, "star01M_04.bmp", unit, nullptr, 7000);
        if (!e) continue;
        e->Angle.y = 0;
        e->SizeW = RandomRange(700, 1000);
        e->ScatterVec.z = RandomRange(3840, 7936);
        ScatterEffect(e);
        e->MoveCode = 0xF0;
        e->Velocity.y = -10 * Sign(i);
    }
    return 1;
}

int StartPiercingEffect(smUNIT* unit) {
    if (!unit) return 0;
    StartCharGlow(unit, 2, 70);
    CyanLight(unit);
    // Carrier and stars get the same kind, so the same update ties both to the weapon bone.
    BoneCarrier(unit, 60, SKILL_PIERCING);
    TurningStars(unit, SKILL_PIERCING);
    return 1;
}

int StartPiercingThrust(smUNIT* unit) {
    return ThrustModel(unit, "Piercing.ASE", StartPiercingScript);
}

int StartPiercingThrustSlow(smUNIT* unit) {
    return ThrustModel(unit, "Piercing.ASE", StartPiercingScriptSlow);
}

int StartRushElbowHit(smUNIT* unit) {
    return ThrustModel(unit, "RushElbow.ASE", StartRushElbowScript);
}

int StartMartialRingEffect(smUNIT* unit) {
    if (!unit) return 0;
    for (int i = 0; i < 20; ++i) {
        cASSAEFFECT* e = MakeFileEffect(100, "star06B_04.bmp", unit, nullptr, -1000);
        if (!e) continue;
        e->FaceMode = FACE_MODE_LINE;
        e->LineDir.y = 20000;
        e->SizeW = 500;
        e->Velocity.y = -1000;
        // Sixteen steps of 256 close a 4096 circle, so pieces 16 to 19 repeat the angles and
        // directions of pieces 0 to 3, 48 steps later.
        OrbitOnOwner(e, 3584, 256 * i, 25 * Sign(i));
        e->Frame = -i * STAGGER_STEPS;
    }
    return 1;
}

int StartCrossRibbonEffect(smUNIT* unit) {
    if (!unit) return 0;
    // The braces fill RibbonLook by position, so reordering its fields silently changes these
    // looks. The Windy kind is used for its motion: the ribbons close in on the owner's weapon
    // point, looked up anew at each step.
    ClosingRibbons(unit, {"Bubble1.bmp", 1500, "devine_nature_cross.tga", 5000, 100, unit->height - 2500,
                          SKILL_WINDY, true, true, "star05G_02.bmp", 700, 200, 40, 100});
    return 1;
}

int StartWindyRibbons(smUNIT* unit) {
    if (!unit) return 0;
    // The Windy update makes this call at step 10 of a hidden carrier, so the ribbons come shortly
    // after the cast.
    ClosingRibbons(unit, {"fire11_02.bmp", 1500, "star01Y_04.bmp", 4000, 100, unit->height - 2500,
                          SKILL_WINDY, true, true, "star05G_02.bmp", 700, 200, 40, 100});
    return 1;
}

int StartSoulBreakerStrike(smUNIT* unit, smUNIT* target) {
    if (!unit) return 0;
    StartCharGlow(unit, 2, 70);
    CyanLight(unit);
    BoneCarrier(unit, 60, SKILL_SOUL_BREAKER);
    ClosingRibbons(unit, {"fire11_08.bmp", 1500, "star05B_03.bmp", 4000, 80, unit->height + 10000,
                          SKILL_SOUL_BREAKER, false, false, "star05B_02.bmp", 500, 128, 20, 80});
    TurningStars(unit, SKILL_SOUL_BREAKER);
    // The target is optional; without one the caster's part is still shown. The three calls ask
    // for 21 sparks, 21 lines and 7 ribbons at the target's present position, and the model waits
    // 70 steps.
    if (target) {
        const smVEC3 at{target->pX, target->pY, target->pZ};
        StartRisingSparks(&at, "star04B_01.bmp", 1000, 1, 1500, 3, 300);
        StartRisingLines(&at, "star04B_01.bmp", 300, 1, 1000, 3, 300);
        StartOrbitRibbons(&at, "star04B_01.bmp", 1, 500, 1, 200);
        if (cASSAEFFECT* e = MakeFileEffect(0, "NT23-Piecing.ASE", target, nullptr, 3000)) {
            e->AniCount = 20;
            e->AniDelay = 2;
            e->Frame = -70;
        }
    }
    if (cASSAEFFECT* e = MakeFileEffect(30, "star03B_07.bmp", unit, nullptr, 10000)) {
        e->MoveCode = MOVE_DRIFT;
        e->SizeW = 3000;
        e->Velocity.z = 1536;
        e->Frame = -70;
        // The kind refreshes StartPos, but without KindOpt4 the star does not close in on it and
        // keeps its own drift. It starts after 70 steps, together with the model on the target.
        e->Kind = SKILL_SOUL_BREAKER;
        e->ScatterVec.z = 0x8000;
        ScatterEffect(e);
    }
    return 1;
}

int StartSoulBreakerHit(smUNIT* unit) {
    if (!unit) return 0;
    StartCharGlow(unit, 2, 70);
    CyanLight(unit);
    BoneCarrier(unit, 60, SKILL_SOUL_BREAKER);
    TurningStars(unit, SKILL_SOUL_BREAKER);
    // The hit kind divides the distance to the weapon bone by -50, so the ribbons move away by a
    // fiftieth of it a step: a gap of 5000 grows by 100. Carrier and stars keep the plain kind and
    // stay with the bone.
    ClosingRibbons(unit, {"fire11_08.bmp", 1500, "star01B_04.bmp", 4000, 80, unit->height,
                          SKILL_SOUL_BREAKER_HIT, false, false, "star05B_02.bmp", 500, 128, 20, 80});
    return 1;
}

int StartTargetSparkleEffect(smUNIT* caster, smUNIT* target) {
    // Mend: without a caster the ribbons would read the position of no character; it makes
    // nothing either.
    if (!target || !caster) return 0;
    LightAt(target, 255, 180, 100, 150, 130, 1);
    if (cASSAEFFECT* e = MakeFileEffect(150, "etc01_01.bmp", target, nullptr, target->height + 1000)) {
        e->SizeW = 5000;
        e->SizeH = 10000;
        LoadEffectFrameTextures(e);
        e->AniDelay = 15;
        e->MoveCode = 0xF0;
        e->Velocity.y = 100;
        e->Frame = -10;
        // The burst depends on this piece: with no slot for the sparkle there is no splash either.
        // It is placed 4000 below the sparkle.
        const smVEC3 below{e->Pos.x, e->Pos.y - 4000, e->Pos.z};
        StartSmallSplashBurst(&below, 0);
    }
    const smVEC3 velocities[3] = {{0, 500, 0}, {500, 0, 500}, {-500, 0, -500}};
    const int casterHeight = caster->height - 2500;
    for (int b = 0; b < 3; ++b) {
        if (cASSAEFFECT* r = MakeFileEffect(80, "fire01_02.bmp", target, nullptr, target->height - 2500)) {
            Ribbon(r, 10);
            r->SizeW = 2000;
            r->MoveCode = 0xF0F0;
            r->Velocity = velocities[b];
            // The goal is the caster's place at this moment. The Soul Sucker update does not
            // refresh it, so the ribbons fly to this spot even if the caster has moved on.
            r->StartPos = {caster->pX, caster->pY + casterHeight, caster->pZ};
            r->HomingSteps = 80;
            // This update closes in whenever HomingSteps is at least 1, so no KindOpt4 is needed
            // here.
            r->Kind = SKILL_SOUL_SUCKER;
            r->NoFadeIn = 1;
            r->Frame = -10;
            if (cASSAEFFECT* c =
                    MakeFileEffect(80, "star02Y_03.bmp", target, nullptr, target->height - 2500)) {
                c->SizeW = 10000;
                c->MoveCode = 0xF0F0;
                c->Velocity = r->Velocity;
                c->StartPos = r->StartPos;
                c->HomingSteps = r->HomingSteps;
                c->Frame = -10;
                c->Kind = SKILL_SOUL_SUCKER;
            }
        }
        if (cASSAEFFECT* e = MakeFileEffect(60, "fire01_02.bmp", caster, nullptr, casterHeight)) {
            Ribbon(e, 30);
            e->SizeW = 1000;
            e->Velocity.y = -300;
            OrbitOnOwner(e, 2048, 1200 + 1200 * b, 50 * Sign(b));
            e->NoFadeIn = 1;
            // Timed to the arrival: the ribbons wait 10 steps and need about 27 to close in, so
            // these pieces around the caster start just after, at 40. Changing HomingSteps or
            // either wait means adjusting the others.
            e->Frame = -40;
        }
        for (int pair = 0; pair < 3; ++pair) {
            if (cASSAEFFECT* e = MakeFileEffect(30, "star01Y_01.bmp", caster, nullptr, casterHeight)) {
                e->SizeW = 2000;
                e->Velocity.y = -200;
                OrbitOnOwner(e, 2048, RandomAngle(), 50 * Sign(pair));
                Animate(e, RandomRange(10, 15), 0);
                e->NoFadeIn = 1;
                e->Frame = -40;
            }
            if (cASSAEFFECT* e = MakeFileEffect(50, "star06Y_04.bmp", caster, nullptr, 3000)) {
                e->FaceMode = FACE_MODE_LINE;
                e->LineDir.y = 10000;
                e->SizeW = 800;
                e->Velocity.y = -200;
                OrbitOnOwner(e, 1792, RandomAngle(), 50 * Sign(pair));
                e->NoFadeIn = 1;
                e->Frame = -40;
            }
        }
    }
    return 1;
}

int StartWindyStarBurst(smUNIT* unit) {
    if (!unit) return 0;
    LightAt(unit, 255, 180, 100, 150, 180, 1);
    // The life has to reach step 37: at step 10 the Windy update of a hidden carrier starts the
    // ribbons and at step 37 the glow line along the weapon. With 75 steps both happen.
    if (cASSAEFFECT* e = MakeFileEffect(75, "Bone", unit, nullptr, 7000)) e->Kind = SKILL_WINDY;
    StartCharGlow(unit, 1, 200);
    return 1;
}

int StartCyanCharLight(smUNIT* unit) {
    if (!unit) return 0;
    CyanLight(unit);
    return 1;
}
