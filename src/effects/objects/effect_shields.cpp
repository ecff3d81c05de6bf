/*
 * Runs a character's shield from its binding to its end. Start ties the shield to its unit and
 * opens the band's trail; Main then follows the unit, emits sparks and checks whether the status
 * bit still holds, and Draw shows the trail, the billboard and the model. Points in the trail are
 * relative to the shield's position, so Main must move the shield before Draw uses them. Live
 * shields share one spark counter.
 */
#include "effects/objects/effect_shields.h"

#include "d3d9.h"
#include "effects/objects/char_effects.h"
#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_quads.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_script_store.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "units/unit.h"

// Advanced once by each live shield's Main, so two shields move it by 2 in a logic step and share
// the multiples between them.
int32_t ShieldEffectSteps = 0;

namespace {

constexpr int SHIELD_POINTS = 15;
constexpr float SHIELD_WIDTH = 20.0f;
constexpr int SHIELD_RISE = 3000;
// A full turn takes 4096 / 68, about 60 steps. The 15 trail points span 14 * 68 = 952 angle units,
// a little under a quarter of the circle.
constexpr int SHIELD_ORBIT_STEP = 68;
constexpr int SHIELD_ORBIT_RISE = 4500;
constexpr int SHIELD_MODEL_DROP = 1000;
constexpr int BAND_SPARK_PERIOD = 25;
constexpr int SPARKS_PERIOD = 20;
// Both periods divide it, so the shared counter can start again there.
constexpr int SHARED_PERIOD = 100;
constexpr int SPARK_RISE = 3000;
constexpr int SPARK_DROP = 2000;

} // namespace

int HoEffectShield::Start(int x, int y, int z, int shieldKind, int tiltValue, int radius, smUNIT* unit) {
    if (live || !unit) return 0;
    const char* band = nullptr;
    if (shieldKind == SHIELD_KIND_BAND) {
        const char* spark = unit->smCharInfo.classCode == SHIELD_AMPLIFIED_CLASS
                                ? "Skill5Pikeman_Amplified_ShieldParticle.ini"
                                : "ShieldParticle1.ini";
        // A missing spark is only noted and the shield goes on without it, whereas a missing band
        // animation makes Start return 0.
        if (!billboard.Start(x, y, z, spark, EFFECT_PLAY_LOOP, BILLBOARD_FACING))
            effect_recipes::NoteMissingAnimation(spark);
        band = "Shield1.ini";
    } else if (shieldKind == SHIELD_KIND_SPARKS) {
        band = "Shield2.ini";
    } else {
        return 0;
    }
    kind = shieldKind;
    stepCounter = 0;
    owner.Set(unit);
    unit->areaSkillCode = SHIELD_KIND_BAND;
    tilt = tiltValue;
    orbitAngle = 0;
    const int anim = EffectImages.FindAnimation(band);
    const EffectAnimation* a = EffectImages.Animation(anim);
    if (!a || a->keys.empty() || !trail.Begin(anim, SHIELD_POINTS, SHIELD_WIDTH, a->startBlend)) {
        effect_recipes::NoteMissingAnimation(band);
        return 0;
    }
    SetPos(x, unit->pY + SHIELD_RISE, z);
    // The unturned arm of the orbit. Main rotates it afresh by the whole angle, so truncation does
    // not build up from step to step.
    SetPosOffset(0, 0, radius);
    const EffectAnimKey& k = *a->Key(0);
    blendStep = float(k.blend - a->startBlend) / float(EffectKeyDelay(k));
    live = 1;
    return 1;
}

// Takes null when the owner is gone; then only the shield's own state and its character binding
// are cleared.
void HoEffectShield::End(smUNIT* present) {
    if (present) present->areaSkillCode = 0;
    live = 0;
    RemoveCharEffect(this);
}

int HoEffectShield::Main() {
    if (!live || trail.animation < 0) return 1;
    trail.StepAnimation();
    smUNIT* o = owner.Get();
    if (o) SetPos(o->pX, o->pY + SHIELD_RISE, o->pZ);
    ++stepCounter;
    ShieldEffectSteps = (ShieldEffectSteps + 1) % SHARED_PERIOD;
    int32_t base[3];
    EffectBasePoint(*this, base);
    const int px = base[0], py = base[1], pz = base[2];

    if (kind == SHIELD_KIND_BAND) {
        orbitAngle = (orbitAngle + SHIELD_ORBIT_STEP) & ANGLE_MASK;
        int32_t turned[3], orbit[3];
        // The turn about y comes first and the tilt second, which tilts the whole circle; the
        // other order would carry the point round at one height.
        RotateHeld(ParticleTruncate(offset[0]), ParticleTruncate(offset[1]), ParticleTruncate(offset[2]), 0,
                   orbitAngle, 0, turned);
        RotateHeld(turned[0], turned[1], turned[2], tilt, 0, 0, orbit);
        // Added after the rotations so the rise stays vertical. Together with SHIELD_RISE the
        // circle's centre lies 7500 above the owner's pY.
        orbit[1] += SHIELD_ORBIT_RISE;
        billboard.SetPos(px + orbit[0], py + orbit[1], pz + orbit[2]);
        billboard.Main();
        trail.Push(orbit[0], orbit[1], orbit[2]);
        if (ShieldEffectSteps % BAND_SPARK_PERIOD == 0)
            StartEffectObject(px + orbit[0], py + orbit[1], pz + orbit[2], 5000, 0);
        // Mend: an owner whose record went to another unit would have this shield follow and read
        // the status of a stranger; a gone owner ends the shield like a lost status bit.
        if (stepCounter >= SHIELD_MAX_STEPS || !o || !(o->statusBits & SHIELD_STATUS_BAND)) End(o);
        return 1;
    }

    if (model.live) {
        model.SetPos(px, py - SHIELD_MODEL_DROP, pz);
        model.Main();
    }
    if (ShieldEffectSteps % SPARKS_PERIOD == 0) {
        StartFollowSparkEffect(px, py + SPARK_RISE, pz, 20002, this);
        StartFollowSparkEffect(px, py - SPARK_DROP, pz, 20002, nullptr);
    }
    // Mend: as for the band, a gone owner ends it.
    if (stepCounter >= SHIELD_MAX_STEPS || (owner.unit && (!o || !(o->statusBits & SHIELD_STATUS_SPARKS))))
        End(o);
    return 1;
}

int HoEffectShield::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!live || trail.animation < 0) return 1;
    int32_t base[3];
    EffectBasePoint(*this, base);
    EffectRibbon::Look look;
    look.spreadOverGaps = true;
    // Only the band kind pushes points, so for the sparks kind the trail has none and this submits
    // nothing.
    trail.Draw(base, look, x, y, z, ax, ay, az);
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    billboard.Draw(x, y, z, ax, ay, az);
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    if (kind == SHIELD_KIND_SPARKS && model.live) model.Draw(x, y, z, ax, ay, az);
    return 1;
}
