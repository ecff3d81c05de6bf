/*
 * Runs two ribbon-band effects, a billboard effect that throws sparks, and the recipe that puts
 * stun bands into an effect group. The bands work alike: Start finds the animation and opens the
 * ribbon, Main turns a fixed offset by a growing angle and pushes the result as the newest point,
 * and Draw hands the ribbon a base point. The power effect wraps its billboard and ends with it.
 * Main and Draw do no work while live is 0. The power effects share one global spark counter; the
 * other running state sits in each effect.
 */
#include "effects/objects/effect_sweeps.h"

#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_script_store.h"
#include "engine/engine_math.h"
#include "units/unit.h"

int32_t PowerEffectSteps = 0;

namespace {

constexpr int HIT_LINE_POINTS = 15;
constexpr float HIT_LINE_WIDTH = 170.0f;
constexpr int HIT_LINE_LIFT = 5000;
constexpr int HIT_LINE_BLEND = 200;
constexpr int HIT_LINE_FADE = 30;
constexpr int HIT_LINE_FADE_STEPS = 6;
constexpr int32_t HIT_LINE_KIND_B = 0x3020002;

constexpr int STUN_POINTS = 10;
constexpr float STUN_WIDTH = 10.0f;
constexpr int STUN_LIFT = 1400;
constexpr int STUN_BLEND = 200;
constexpr int STUN_RADIUS = 3000;
constexpr int STUN_RISE = 10000;
constexpr int STUN_ORBIT_STEP = 81;

constexpr int POWER_SPARK_PERIOD = 6;

// The effect's offset turned about the vertical axis: the newest point of its band.
void PushTurnedOffset(HoEffectObject& e, EffectRibbon& trail, int angle) {
    // The pushed point is only the turned offset, without the effect's position; Draw supplies the
    // base point separately each frame.
    int32_t p[3];
    RotateHeld(ParticleTruncate(e.offset[0]), ParticleTruncate(e.offset[1]), ParticleTruncate(e.offset[2]), 0,
               angle, 0, p);
    trail.Push(p[0], p[1], p[2]);
}

} // namespace

void EffectOwner::Set(smUNIT* owner) {
    unit = owner;
    id = owner ? owner->serverId : 0;
}

smUNIT* EffectOwner::Get() const {
    // The slot is read before the ids are compared, so the pointer must stay readable for as long
    // as the effect holds it.
    if (!unit || !unit->inUse || unit->serverId != id) return nullptr;
    return unit;
}

int HoEffectHitLine::Start(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int kind) {
    const int anim = EffectImages.FindAnimation(kind == 0 ? "SkillTornado.ini" : "SkillTornado2.ini");
    if (anim < 0 || !trail.Begin(anim, HIT_LINE_POINTS, HIT_LINE_WIDTH, HIT_LINE_BLEND)) return 0;
    SetPos(fromX, fromY, fromZ);
    // The first point is the centre, and the second gives the radius and the starting direction:
    // from (0, 0, 0) to (3000, 0, 0) the band runs round a circle of radius 3000.
    SetPosOffset(toX - fromX, toY - fromY, toZ - fromZ);
    sweepAngle = 0;
    endCounter = 0;
    live = 1;
    return 1;
}

int HoEffectHitLine::Main() {
    if (!live || trail.animation < 0) return 1;
    trail.StepAnimation();
    // The angle passes 4096 on the 31st step (31 * 136 = 4216), so the fade begins on the 32nd.
    // Six steps of 30 take 180 off the blend, and the sixth also starts the impact.
    if (sweepAngle >= HIT_LINE_TURN) {
        // The turn is done: the band fades and hands over to the impact.
        ++endCounter;
        trail.blend -= HIT_LINE_FADE;
        if (endCounter >= HIT_LINE_FADE_STEPS) {
            smVEC3 at{};
            GetCurrentPos(&at);
            // Start leaves followUp alone, so the creator has to set it. Any value but 0x3020002
            // gives 6810.
            StartSkillEffectObject(at.x, at.y, at.z, 0, 0, 0, followUp == HIT_LINE_KIND_B ? 0x1020001 : 6810,
                                   0);
            live = 0;
        }
        return 1;
    }
    sweepAngle += HIT_LINE_SWEEP_STEP;
    PushTurnedOffset(*this, trail, sweepAngle);
    return 1;
}

int HoEffectHitLine::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!live || trail.animation < 0) return 1;
    int32_t base[3];
    EffectBasePoint(*this, base);
    EffectRibbon::Look look;
    look.lift = HIT_LINE_LIFT;
    look.depthWritesOff = true;
    trail.Draw(base, look, x, y, z, ax, ay, az);
    return 1;
}

int HoEffectStun::Start(int x, int y, int z, smUNIT* unit) {
    const int anim = EffectImages.FindAnimation("ContinueStun.ini");
    if (anim < 0 || !trail.Begin(anim, STUN_POINTS, STUN_WIDTH, STUN_BLEND)) return 0;
    SetPos(x, y, z);
    SetPosOffset(STUN_RADIUS, 0, 0);
    orbitAngle = 0;
    live = 1;
    owner.Set(unit);
    return 1;
}

int HoEffectStun::Main() {
    if (!live || trail.animation < 0) return 1;
    trail.StepAnimation();
    // The raw pointer tells a stun that was never bound from one whose unit is gone. Get returns
    // null for both, so testing that alone would end an unbound stun on its first step.
    if (owner.unit) {
        const smUNIT* o = owner.Get();
        // The head it circled is gone.
        if (!o) {
            live = 0;
            return 1;
        }
        SetPos(o->pX, o->pY + STUN_RISE, o->pZ);
    }
    // At 4096 to a turn, 81 a step goes round in about 51 steps.
    orbitAngle = (orbitAngle + STUN_ORBIT_STEP) & ANGLE_MASK;
    PushTurnedOffset(*this, trail, orbitAngle);
    return 1;
}

int HoEffectStun::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!live || trail.animation < 0) return 1;
    int32_t base[3];
    EffectBasePoint(*this, base);
    EffectRibbon::Look look;
    look.lift = STUN_LIFT;
    look.depthWritesOff = true;
    trail.Draw(base, look, x, y, z, ax, ay, az);
    return 1;
}

int HoEffectPower::Start(int x, int y, int z, int powerKind, int playMode, int powerValue) {
    kind = powerKind;
    value = powerValue;
    // A missing animation is only noted and Start still returns 1; Main ends the effect once it
    // finds the billboard no longer live.
    if (!billboard.Start(x, y, z, kind == 1 ? "Power1.ini" : "Power2.ini", playMode, BILLBOARD_FACING))
        effect_recipes::NoteMissingAnimation(kind == 1 ? "Power1.ini" : "Power2.ini");
    live = 1;
    SetPos(x, y, z);
    SetPosOffset(0, 0, 0);
    return 1;
}

int HoEffectPower::Main() {
    if (!live) return 1;
    billboard.Main();
    billboard.SetPos(ParticleTruncate(position[0]), ParticleTruncate(position[1]),
                     ParticleTruncate(position[2]));
    // With two power effects A and B stepping in turn, the sixth step comes in the third round and
    // falls to B, so B throws the sparks for both.
    if (++PowerEffectSteps >= POWER_SPARK_PERIOD) {
        PowerEffectSteps = 0;
        StartMonsterHitEffect(ParticleTruncate(position[0]), ParticleTruncate(position[1]),
                              ParticleTruncate(position[2]), kind == 1 ? 29001 : 29004);
    }
    if (!billboard.live) live = 0;
    return 1;
}

int HoEffectPower::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (live) billboard.Draw(x, y, z, ax, ay, az);
    return 1;
}

int EffectObjectManager::CreateStunEffect(int x, int y, int z, int code, int) {
    using namespace effect_recipes;
    // Any other code returns 1 with nothing created; 0 is kept for no free group or an effect that
    // could not be added.
    if (code != 55000) return 1;
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    for (int delay : {0, 80}) {
        auto* stun = new HoEffectStun();
        // The value names no unit the stun could be bound to: it circles the point.
        if (!stun->Start(x, y, z, nullptr)) NoteMissingAnimation("ContinueStun.ini");
        if (!AddToGroup(*g, stun, delay)) return 0;
    }
    return 1;
}
