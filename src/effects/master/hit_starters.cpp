// The hit and burst starters.
#include "effects/master/hit_starters.h"

#include "engine/camera_state.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/tier3_auras.h"
#include "units/unit.h"

namespace {

// Heights are in world units of 1/256 map unit, so 3000 lifts a hit by about 11.7 map units.
constexpr int HIT_RAISE = 3000;
constexpr int GRAND_CROSS_RAISE = 4000;
// Added on top of GRAND_CROSS_RAISE, not used instead of it, so the cross model stands 5000 above
// the point that was passed in.
constexpr int GRAND_CROSS_MODEL_RAISE = 1000;
// 12288 / 256 = 48 map units, given to each blade as the x part of its ScatterVec.
constexpr int BLADE_THROW = 12288;
constexpr int EVADE_SHOT_AHEAD = 25600;
constexpr float EVADE_SHOT_DELAY = 1.2f;
constexpr int EVADE_EFFECT_UP = 3000;
constexpr int TWIST_JAVELIN_UP = 2000;
constexpr int BRANDISH_SCRIPT_UP = 2000;
constexpr float BRANDISH_SCRIPT_DELAY = 0.1f;
constexpr int EFFECT_OBJECT_7000 = 7000;

// A model played once at the point.
cASSAEFFECT* StartModelAt(const char* model, const smVEC3& point, int aniCount, int aniDelay) {
    cASSAEFFECT* e = MakeFileEffect(0, model, nullptr, &point, 0);
    // No effect was made, so there is nothing to set. Callers that go on to change the model must
    // test the result for null.
    if (!e) return nullptr;
    e->AniCount = aniCount;
    e->AniDelay = aniDelay;
    return e;
}

int StartRaisedRandomHit(smVEC3* point, const char* script, int red, int green, int blue, int fadeStep) {
    if (!point) return 0;
    // The raise is written into the caller's own point and stays there after the return. Script
    // and light both follow it, so they share the raised height. Passing the same point again
    // would raise it by another 3000.
    point->y += HIT_RAISE;
    TurnScriptAtRandom(StartScriptAt(script, *point));
    StartLightAt(*point, red, green, blue, 0, 250, fadeStep);
    return 1;
}

void TurnScript(int emitter, int angle) {
    // An emitter of -1 means no script was started, so it is skipped. Callers can therefore pass
    // the result of a start straight in.
    if (emitter != -1) AttachParticleScript(emitter, 0, angle, 0);
}

// Throws two blades sideways from the unit; the second one's position, or the unit's when none was
// made.
smVEC3 ThrowBlades(smUNIT* unit, const char* model, bool splash) {
    // Starts as the unit's position, so callers have a usable point even if no blade is made. The
    // unit is read without a null test here, so callers must check it first.
    smVEC3 last = UnitPosition(unit);
    for (int i = 0; i < 2; ++i) {
        cASSAEFFECT* blade = MakeFileEffect(0, model, unit, nullptr, 0);
        // A blade that could not be made leaves last as it was: if only the first succeeds, the
        // first one's position is returned.
        if (!blade) continue;
        blade->AniCount = 20;
        blade->AniDelay = 2;
        blade->ScatterVec = {BLADE_THROW, 0, 0};
        // Angle.y is set twice. The unit's heading less 1024 is in place while ScatterEffect runs,
        // then the negated heading replaces it and stays on the blade. Swapping these steps would
        // change the angle the blade has during the scatter.
        blade->Angle.y = (unit->angleY - 1024) & ANGLE_MASK;
        ScatterEffect(blade);
        blade->Angle.y = (-unit->angleY) & ANGLE_MASK;
        if (splash) StartSplashBurst(&blade->Pos, 0, 0);
        // Read after ScatterEffect, like the splash above, so the callers' light and script start
        // from the blade's position at that moment.
        last = blade->Pos;
    }
    return last;
}

} // namespace

int StartFireHit1(const smVEC3* point) {
    if (!point) return 0;
    StartLightAt(*point, 255, 200, 100, 255, 120, 2);
    StartScriptAt("FireHit1", *point);
    return 1;
}
int StartFireBigHit(const smVEC3* point) {
    if (!point) return 0;
    StartLightAt(*point, 255, 200, 100, 255, 200, 2);
    StartScriptAt("FireBigHit1", *point);
    return 1;
}
int StartFireHit2(const smVEC3* point) {
    if (!point) return 0;
    StartScriptAt("FireHIt2", *point);
    return 1;
}
int StartFireHit2OnUnit(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = UnitPosition(unit);
    return StartFireHit2(&at);
}
int StartIceHit1(const smVEC3* point) {
    if (!point) return 0;
    StartLightAt(*point, 150, 150, 255, 255, 120, 2);
    StartModelAt("EW-ice.ASE", *point, 20, 1);
    StartScriptAt("IceHit1", *point);
    return 1;
}
int StartLightHit1(const smVEC3* point) {
    if (!point) return 0;
    StartLightAt(*point, 255, 255, 255, 255, 150, 2);
    StartScriptAt("LightHit1", *point);
    return 1;
}

int StartFireHit1(int x, int y, int z) {
    // The local point is never null, so the pointer overload's early return cannot happen by this
    // route. The same holds for the other coordinate overloads below.
    const smVEC3 at{x, y, z};
    return StartFireHit1(&at);
}
int StartFireBigHit(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    return StartFireBigHit(&at);
}
int StartIceHit1(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    return StartIceHit1(&at);
}
int StartLightHit1(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    return StartLightHit1(&at);
}
int StartColumnOfWaterHit(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    return StartColumnOfWaterHit(&at);
}

int StartSkill3Hit3(smVEC3* point) {
    return StartRaisedRandomHit(point, "Skill3Hit3", 100, 50, 0, 5);
}
int StartSkill3Hit7(smVEC3* point) {
    return StartRaisedRandomHit(point, "Skill3Hit7", 50, 50, 200, 10);
}
int StartCrescentMoonHit(smVEC3* point) {
    return StartRaisedRandomHit(point, "Skill5_Knight_CrescentMoon2", 100, 50, 0, 5);
}

int StartSkill3Hit4(smVEC3* point, int angle) {
    if (!point) return 0;
    // The light is placed before the raise and so stays at the original height, while the script
    // starts 3000 higher. The caller's point keeps the raised height.
    StartLightAt(*point, 50, 100, 255, 0, 200, 4);
    point->y += HIT_RAISE;
    TurnScript(StartScriptAt("Skill3Hit4", *point), angle);
    return 1;
}

int StartGrandCrossHit(smVEC3* point, int angle) {
    if (!point) return 0;
    StartLightAt(*point, 50, 100, 255, 0, 200, 4);
    // The point climbs in two steps, so the order of the calls sets the heights. With y = 1000 the
    // light is at 1000, the script at 5000 and the model at 6000, and the caller's y is left at
    // 6000. The script takes the angle as given, the model takes it negated and masked.
    point->y += GRAND_CROSS_RAISE;
    TurnScript(StartScriptAt("Skill3Hit5", *point), angle);
    point->y += GRAND_CROSS_MODEL_RAISE;
    if (cASSAEFFECT* cross = StartModelAt("Nt3_GrandCross20.ASE", *point, 20, 3))
        cross->Angle.y = (-angle) & ANGLE_MASK;
    return 1;
}

int StartColumnOfWaterHit(const smVEC3* point) {
    if (!point) return 0;
    StartModelAt("ColumnOfWaterHit.ASE", *point, 20, 4);
    StartScriptAt("ColumnOfWater2", *point);
    return 1;
}

int StartEffectObject7000(const smVEC3* point) {
    if (!point) return 0;
    StartEffectObject(point->x, point->y, point->z, EFFECT_OBJECT_7000, 1);
    return 1;
}

int StartCrescentMoonBlades(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 last = ThrowBlades(unit, "CresentMoon.ASE", true);
    StartLightAt(last, 255, 120, 0, 255, 200, 1);
    return 1;
}

int StartFlameBrandishEffect(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 last = ThrowBlades(unit, "Brabdish.ASE", false);
    // Script and light follow the last blade made, not the unit; the script starts 2000 above it,
    // after a short delay.
    StartParticleScript("Skill3KnightFlameBrandish1", last.x, last.y + BRANDISH_SCRIPT_UP, last.z,
                        BRANDISH_SCRIPT_DELAY);
    StartLightAt(last, 255, 120, 0, 255, 200, 1);
    StartClassEffect<AssaSkill3FlameBrandish>(unit);
    return 1;
}

int StartDiastrophismEffect(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = UnitPosition(unit);
    StartLightAt(at, -150, -150, -255, 255, 300, 2);
    StartModelAt("Mg3_Diastrophism24.ASE", at, 24, 3);
    StartScriptAt("Skill3MagicianDiastrophism1", at);
    // The camera shakes only when the caster is the local PlayerUnit; for other units just the
    // light, model and script are started.
    if (unit == PlayerUnit) StartCameraShake(160, 1);
    return 1;
}

int StartEvadeShotScript(smUNIT* unit) {
    if (!unit) return 0;
    // 25600 / 256 = 100 map units ahead of the unit. The point is worked out now, so the delayed
    // script keeps this place even if the unit moves or turns meanwhile.
    const smVEC3 ahead = PointAheadOfUnit(unit, EVADE_SHOT_AHEAD);
    StartParticleScript("Skill5_Acher_EvadeShot4", ahead.x, ahead.y + SCRIPT_OVER_HEAD, ahead.z,
                        EVADE_SHOT_DELAY);
    return 1;
}

int StartEvadeShotEffect(smUNIT* unit) {
    if (!unit) return 0;
    StartParticleScript("Skill5_Acher_Evade_ShotEffect", unit->pX, unit->pY + EVADE_EFFECT_UP, unit->pZ,
                        0.0f);
    return 1;
}

int StartFinalSpearHit(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = UnitPosition(unit);
    StartScriptAt("Skill5_PikeMan_FinalSpear3", at);
    // Frame is changed only if the model was made; both scripts start either way.
    if (cASSAEFFECT* spear = StartModelAt("pk5_FinalSpear.ASE", at, 24, 3)) spear->Frame = -2;
    StartScriptAt("Skill5_PikeMan_FinalSpear4", UnitDrawnPosition(unit));
    return 1;
}

int StartTwistJavelinDelayed(smUNIT* unit, smUNIT* second, float delay) {
    if (!unit) return 0;
    const int emitter =
        StartParticleScript("TwistJavelin2", unit->pX, unit->pY + TWIST_JAVELIN_UP, unit->pZ, delay);
    // The second unit is optional and gives only its heading. Without it the script keeps its own
    // direction, and the result is still 1.
    if (second) TurnScript(emitter, second->angleY);
    return 1;
}
