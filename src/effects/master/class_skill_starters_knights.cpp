// The skill effects of the Knight and the Atalanta.
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/tier5_effects.h"
#include "units/unit.h"

#include <cstdint>

namespace {

constexpr int KIND_TRIUMPH_OF_VALHALLA = 0x6040002;
constexpr int KIND_HELL_OF_VALHALLA = 0x6080001;
constexpr int KIND_TALARIA = 0x6100001;
constexpr float GODLY_SHIELD_DELAY = 0.3f;
constexpr int TWIST_JAVELIN_UP = 2000;
// The radius of the circle on which the javelins of one throw are spread.
constexpr int SPLIT_JAVELIN_RING = 1280;
constexpr int SPLIT_JAVELIN_DELAY_STEP = 10;
constexpr float TRIUMPH_SHOT_RISE = 7.0f;

// Mend: the seconds of a relayed skill come from another player's message, unbounded; past the
// int range the conversion (and the product) was undefined. They are held at the range's ends.
int HeldInt(double value) {
    // NaN is the one value unequal to itself. It would pass both range tests below and reach the
    // conversion, so it is turned to 0 first.
    if (!(value == value)) return 0;
    // For example 3000000000 becomes 2147483647, and infinity ends here too.
    if (value >= double(INT32_MAX)) return INT32_MAX;
    if (value <= double(INT32_MIN)) return INT32_MIN;
    return int(value);
}

int SecondsToSteps(float seconds) {
    // A product too large for a float becomes infinity, which HeldInt also holds at the end of the
    // range.
    return HeldInt(seconds * float(STEPS_PER_SECOND));
}

} // namespace

int StartSaintBladeHit1(const smVEC3* point) {
    return point ? StartScriptAt("Skill5_Knight_SaintBlade1", *point) : -1;
}

int StartSaintBladeHit2(const smVEC3* point) {
    return point ? StartScriptAt("Skill5_Knight_SaintBlade2", *point) : -1;
}

int StartDivineInhalationEffect(smUNIT* unit, float seconds) {
    if (!unit) return 0;
    // A model without the left hand shows the burst high above the unit instead.
    const smVEC3 hand = GetLeftHandPoint(unit);
    StartLightAt(hand, 50, 100, 255, 0, 250, 2);
    StartFlareBurst(DivineInhalationFlares, hand);
    StartScriptAt("Skill3KnightDivineInhalation1", hand);
    // The aura takes whole seconds, so 2.9 becomes 2. The aura's own result is returned, not a
    // fixed 1.
    return StartDivineInhalationAura(unit, HeldInt(seconds));
}

int StartGodlyShieldEffect(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = UnitDrawnPosition(unit);
    // The script waits 0.3 seconds while both flare bursts below begin at once.
    StartScriptAt("GodlyShield", at, GODLY_SHIELD_DELAY);
    StartFlareBurst(HolyValorFlares[0], at);
    StartFlareBurst(HolyValorFlares[1], at);
    return 1;
}

int StartWindyAura(smUNIT* unit, int seconds) {
    ShortenCharEffect(unit, AURA_WINDY, 3);
    // The product is made in double, since two ints could overflow before HeldInt had a chance to
    // hold the result.
    StartClassEffect<cASSAChar>(unit, AURA_WINDY, HeldInt(double(seconds) * STEPS_PER_SECOND), 0.0f);
    return 1;
}

int StartTwistJavelinShot(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return 0;
    cASSAEFFECT* model = MakeFileEffect(0, "TwistJavelin2.ASE", nullptr, from, 0);
    // A model that could not be made does not stop the shot; it is then started with a null model.
    if (model) {
        model->Frame = 0;
        model->AniCount = 60;
        model->AniDelay = 4;
        model->MoveCode = int32_t(MOVE_SPIN);
        // The angles come back in the global TransformResult, so they have to be read before
        // another call overwrites it.
        smAnglesTo(from->x, from->y, from->z, to->x, to->y, to->z);
        // The yaw is negated and turned by half a turn, at 4096 units to the full one. A yaw of 0
        // gives 2048, and 1024 gives 1024 again after the mask.
        model->Angle = {TransformResult.x, (-TransformResult.y - 2048) & ANGLE_MASK, 0};
        model->NoFadeIn = 1;
        model->SpinSpeed.z = 200;
    }
    const int slot = FindFreeEffectSlot();
    auto* shot = new cASSAPARTSHOT();
    shot->StartWithModel(from, to, model, SHOT_TWIST_JAVELIN);
    StoreClassEffect(slot, shot);
    return 1;
}

int StartTwistJavelin2(smUNIT* unit, smUNIT* other, float delay) {
    if (!unit) return 0;
    const int emitter =
        StartParticleScript("TwistJavelin2", unit->pX, unit->pY + TWIST_JAVELIN_UP, unit->pZ, delay);
    // The script is turned to the other unit's heading, not to that of the unit it starts at.
    // Without another unit the angle is 0.
    AttachParticleScript(emitter, 0, other ? other->angleY : 0, 0);
    return 1;
}

int StartStormJavelin(const smVEC3* from, const smVEC3* to) {
    StartClassEffect<AssaSkill3StormJavelin>(from, to);
    return 1;
}

int StartSplitJavelin(const smVEC3* from, smVEC3* to, int count) {
    // Refusing a count below 1 also keeps the division on the next line from dividing by zero.
    if (!from || !to || count < 1) return 0;
    // The full turn is shared out in whole units: three javelins stand at 0, 1365 and 2730.
    const int step = 4096 / count;
    for (int k = 0, angle = 0, delay = 0; k < count; ++k, angle += step, delay += SPLIT_JAVELIN_DELAY_STEP) {
        smRotatePoint(0, SPLIT_JAVELIN_RING, 0, 0, 0, angle & ANGLE_MASK);
        const smVEC3 offset = TransformResult;
        // The offset is added to the caller's own point and stays there, so the second target
        // carries the first offset as well and the caller gets the point back moved. The start
        // below is measured afresh from the unchanged origin.
        to->x += offset.x;
        to->y += offset.y;
        to->z += offset.z;
        const smVEC3 start{from->x + offset.x, from->y + offset.y, from->z + offset.z};
        // The delays grow by 10 steps a javelin: 0, 10, 20 and so on.
        StartClassEffect<AssaSkill3SplitJavelin>(&start, to, delay);
    }
    return 1;
}

int StartTriumphOfValhallaEffect(smUNIT* unit, int seconds) {
    ShortenCharEffect(unit, KIND_TRIUMPH_OF_VALHALLA, 0);
    StartClassEffect<AssaSkillTriumphOfValhallaPart>(unit, seconds);
    return 1;
}

int StartTriumphOfValhallaShot(smUNIT* from, smUNIT* to, int seconds) {
    const float velocity[3] = {0.0f, TRIUMPH_SHOT_RISE, 0.0f};
    const int slot = FindFreeEffectSlot();
    auto* shot = new AssaSkillTriumphOfValhallaShot();
    shot->Start(from, to, velocity, seconds);
    // Gives the slot number so that the caller can find the shot again, or -1 when it could not be
    // stored.
    return StoreClassEffect(slot, shot) ? slot : -1;
}

int StartHellOfValhallaEffect(smUNIT* unit, float seconds) {
    if (!unit) return 0;
    // A running effect of this kind is given the new length and no second one is made. Renewal
    // counts in steps, while the start below takes whole seconds.
    if (RenewCharEffect(unit, KIND_HELL_OF_VALHALLA, SecondsToSteps(seconds))) return 1;
    const int slot = FindFreeEffectSlot();
    auto* part = new AssaSkillTriumphOfValhallaPart();
    part->StartHell(unit, HeldInt(seconds));
    StoreClassEffect(slot, part);
    return 1;
}

int StartFrostJavelinAura(smUNIT* unit, float seconds) {
    if (!unit) return 0;
    StartWindyStarBurst(unit);
    // Nothing is shortened or renewed here first, so a repeated call starts a further aura.
    StartClassEffect<cASSAChar>(unit, AURA_FROST_JAVELIN, SecondsToSteps(seconds), 0.0f);
    return 1;
}

int StartTalariaEffect(smUNIT* unit, float seconds) {
    if (!unit) return 0;
    // Returning early on a renewal also keeps the particle script below from playing again; it
    // belongs to a fresh start.
    if (RenewCharEffect(unit, KIND_TALARIA, SecondsToSteps(seconds))) return 1;
    StartParticleScript("Skill5_Atalanta_Talaria_EndEffect", unit->pX, unit->pY, unit->pZ, 0.0f);
    StartClassEffect<AssaSkill5AtaTalaria>(unit, HeldInt(seconds));
    return 1;
}
