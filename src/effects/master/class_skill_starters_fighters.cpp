// The skill effects of the Fighter, the Mechanician, the Pikeman and the Archer.
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier5_effects.h"
#include "effects/skill/trails.h"
#include "base/random_range.h"
#include "engine/fog_lights.h"
#include "units/unit.h"

namespace {

// Kind numbers given to ShortenCharEffect, which looks at the effects already running on a unit.
// They are not used for creating the new effect.
constexpr uint32_t KIND_SWIFT_AXE = 0x2040003;
constexpr uint32_t KIND_SPARK_SHIELD = 0x1040004;
constexpr int HIT_60750 = 60750;
constexpr int IMPULSION_OBJECT = 0x1040002;
constexpr int SPARK_SHIELD_AHEAD = 2560;
constexpr int SPARK_SHIELD_UP = 8000;
constexpr float SPARK_SHIELD_DELAY = 0.2f;
constexpr int VANISH_UP = 6000;
constexpr int VENOM_CAST_AHEAD = 6400;
constexpr int VENOM_CAST_UP = 1000;

const FlareBurstSet SwiftAxeFlares[2] = {
    {20, "flare.tga", 80, 0, 8000, -18, 18, 19000, 20000, 0, 2, -400, -8000, 400, 0, 50, 80, 255, 255, 0},
    {40, "flare.tga", 200, 0, 8000, -100, 100, 5000, 7000, 15, 2, 150, -12000, 500, 0, 50, 80, 255, 255, 0},
};
const FlareBurstSet VanishFlares = {100, "flare.tga", 50, 0,    VANISH_UP, -20, 20,  19000, 20000, 0,
                                    1,   -610,        0,  1200, 500,       150, 150, 255,   220,   1};

struct SparkLineRow {
    int life;
    smVEC3 line;
};
// Two lines lean towards positive x and z and two towards the negative side, all climbing steeply.
// The lives differ, from 80 to 100, so the four do not end on the same step.
const SparkLineRow SparkShieldLines[4] = {{90, {30000, 80000, 30000}},
                                          {100, {22000, 75000, 22000}},
                                          {80, {-30000, 80000, -30000}},
                                          {85, {-22000, 75000, -22000}}};

// An animated green line of sparks.
void StartGreenSparkLine(int life, const smVEC3& at, const smVEC3& line, int alpha) {
    // MakeFileEffect can return null, and then the line is left out without telling the caller.
    cASSAEFFECT* e = MakeFileEffect(life, "spark01_01.bmp", nullptr, &at, 0);
    if (!e) return;
    LoadEffectFrameTextures(e);
    e->AniDelay = 3;
    e->Face.a = alpha;
    e->Face.r = 150;
    e->Face.g = 255;
    e->Face.b = 150;
    e->SizeW = 5000;
    // In this mode the face is stretched along LineDir, so that field holds an offset from the
    // start point and not an end point.
    e->FaceMode = FACE_MODE_LINE;
    e->LineDir = line;
}

} // namespace

int StartSwiftAxeEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    // Runs before the new effect is created, so it can reach only an earlier one. After
    // StartClassEffect it could cut short the effect just started.
    ShortenCharEffect(unit, KIND_SWIFT_AXE, 0);
    const smVEC3 at = UnitDrawnPosition(unit);
    StartFlareBurst(SwiftAxeFlares[0], at);
    StartFlareBurst(SwiftAxeFlares[1], at);
    StartClassEffect<AssaSkill3SwiftAxe>(unit, seconds);
    return 1;
}

int StartEnchantLightAura(smUNIT* unit, float seconds) {
    ShortenCharEffect(unit, AURA_ENCHANT_LIGHT_KEPT, 3);
    // This class takes its length in steps, so the seconds are converted here and a fraction of a
    // step is dropped. The skill classes in this file are given plain seconds.
    StartClassEffect<cASSAChar>(unit, AURA_ENCHANT_LIGHT_KEPT, int(seconds * float(STEPS_PER_SECOND)), 1.0f);
    return 1;
}

int StartHitEffect60750(smUNIT* unit) {
    if (!unit) return 0;
    StartMonsterHitEffect(unit->pX, unit->pY, unit->pZ, HIT_60750);
    return 1;
}

int StartSparkShieldCast(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    ShortenCharEffect(unit, KIND_SPARK_SHIELD, 0);
    smVEC3 at = PointAheadOfUnit(unit, SPARK_SHIELD_AHEAD, 0, false);
    // The height is counted from the unit's own position and replaces the one PointAheadOfUnit
    // returned. The script and all four lines then share this point.
    at.y = unit->pY + SPARK_SHIELD_UP;
    StartScriptAt("Skill3MechanicianSparkShield", at, SPARK_SHIELD_DELAY);
    for (const SparkLineRow& row : SparkShieldLines)
        StartGreenSparkLine(row.life, at, row.line, 200);
    StartClassEffect<AssaSkill3SparkShield>(unit, seconds);
    StartFadingLight(unit->pX, unit->pY, unit->pZ, 150, 255, 150, 255, 150, 3);
    return 1;
}

int StartSparkShieldDischarge(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return 0;
    StartScriptAt("LightStart1", *from);
    StartScriptAt("LightHit1", *to);
    StartLightAt(*to, 255, 255, 255, 255, 150, 2);
    // The line is the way from one point to the other: from (100, 0, 0) to (400, 50, 0) it is
    // (300, 50, 0).
    const smVEC3 line{to->x - from->x, to->y - from->y, to->z - from->z};
    StartGreenSparkLine(100, *from, line, 255);
    // The second line has the same place, life and colour as the first and lies exactly over it.
    StartGreenSparkLine(100, *from, line, 255);
    return 1;
}

int StartImpulsionHit(const smVEC3* point) {
    if (!point) return -1;
    StartSkillEffectObject(point->x, point->y, point->z, 0, 0, 0, IMPULSION_OBJECT, 0);
    StartLightAt(*point, 0, 100, 50, 0, 250, 5);
    // The result is the one from StartScriptAt, with -1 for a null point. It must not be read like
    // the plain 1 or 0 that other starters here return.
    return StartScriptAt("Skill4ImpulsionHit1", *point);
}

int StartVanishEffect(smUNIT* unit) {
    if (!unit) return 0;
    StartClassEffect<AssaSkill3Vanish>(unit);
    StartFlareBurst(VanishFlares, {unit->pX, unit->pY, unit->pZ});
    return 1;
}

int StartVenomSpearHit(smUNIT* unit) {
    if (!unit) return 0;
    // One delay for the script and the model, so that both start together.
    const float delay = float(RandomRange(0, 32767) % 3) / 3.0f;
    const smVEC3 at{unit->pX, unit->pY, unit->pZ};
    StartScriptAt("Skill3PikeManVenomSpear", at, delay);
    if (cASSAEFFECT* e = MakeFileEffect(0, "pk3_Venom24-2.ASE", nullptr, &at, 0)) {
        e->AniCount = 24;
        e->AniDelay = 3;
        // The model has no delay argument, so it starts at a negative frame, as many steps below
        // zero as the script waits. With no delay it starts at frame 0.
        e->Frame = -int(delay * float(STEPS_PER_SECOND));
    }
    return 1;
}

int StartVenomSpearCast(smUNIT* unit) {
    if (!unit) return -1;
    smVEC3 at = PointAheadOfUnit(unit, VENOM_CAST_AHEAD, 0, false);
    // Added to the height PointAheadOfUnit returned, unlike the spark shield's point, which
    // replaces it.
    at.y += VENOM_CAST_UP;
    return StartScriptAt("Skill3PikeManVenomSpear1", at, 1.0f);
}

int StartRayWeaponTrail(smUNIT* unit, int seconds) {
    const int slot = FindFreeEffectSlot();
    // Built by hand because the trail begins through StartWithTexture, which StartClassEffect does
    // not call here. StoreClassEffect then takes the object over, and the 1 returned does not tell
    // whether a slot was found.
    auto* trail = new AssaSkillWeaponMotionBlur();
    trail->StartWithTexture(unit, seconds * STEPS_PER_SECOND, "Ray03.bmp");
    StoreClassEffect(slot, trail);
    return 1;
}

int StartThunderRoopShot(const smVEC3* from, const smVEC3* to) {
    StartClassEffect<AssaSkill5ThunderRoop>(from, to);
    return 1;
}

int StartThunderRoopHit(const smVEC3* point) {
    return StartSparkHitBurst(point, "Skill5ArcherThubderRoopShot2");
}

int StartThunderRoopHit(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    // The point is a local, so its address is good only until this call returns.
    return StartThunderRoopHit(&at);
}
