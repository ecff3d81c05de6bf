/*
 * Implements the owner tracking shared by the effect types, and the types that stand at a point,
 * ride on a character, join two characters or fly as shots. Init takes over models or script
 * handles, and Main moves them once per logic step and clears alive when the effect is over.
 * Characters are given in world units and models placed in map units, 256 to one, so positions are
 * converted on the way in and back again for particle scripts. Owners are table slots that can be
 * reused, so Main and Draw go through CurrentOwner rather than the raw pointer.
 */
#include "effects/scripted/effect_types.h"

#include <cmath>

#include "effects/objects/particle_scripts.h"
#include "effects/scripted/effect_draw.h"
#include "effects/scripted/effect_resource_cache.h"
#include "effects/master/effect_resources.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "units/unit.h"
#include "world/field_record.h"

namespace {

// The steps a shot counts as arrived: within 10 map units of its target.
constexpr float kArrivedSquared = 100.0f;

// A world value of 2560 becomes 10 map units.
void ToMap(const int* world, float* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = float(world[i]) / 256.0f;
}

// step = speed x the unit vector from current to target (a zero distance divides by one).
void StepToward(const float* current, const float* target, float speed, float* step) {
    // The result is a move per call of Main, not per second. From (0, 0, 0) to (30, 0, 40) at
    // speed 9 the length is 50 and the step (5.4, 0, 7.2).
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = target[i] - current[i];
    float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len == 0.0f) len = 1.0f;
    for (int i = 0; i < 3; ++i)
        step[i] = speed * d[i] / len;
}

// Left squared to spare the root, so it must be compared with a squared limit such as
// kArrivedSquared.
float SquaredDistance(const float* a, const float* b) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i)
        s += (a[i] - b[i]) * (a[i] - b[i]);
    return s;
}

// The way back from ToMap, held within EFFECT_WORLD_LIMIT. The product is formed in double before
// it becomes an int.
int World(float mapUnits) {
    return EffectClampInt(double(mapUnits) * 256.0, EFFECT_WORLD_LIMIT);
}

bool IsWingCode(int32_t code) {
    return code == EFFECT_WING_WHITE || code == EFFECT_WING_RED || code == EFFECT_WING_BLUE;
}

// The two wing attach points a character carries (the normal one and the one of attack and skill
// motions, relative to the character). Nothing in the unit's model or its messages gives them, so
// both sit at the middle of the back, the attack one a little higher.
void WingAttachPoint(const smUNIT& unit, bool attacking, int* out) {
    out[0] = 0;
    // For a height of 8000 this gives 6000, or 7000 in an attack or skill motion.
    out[1] = unit.height * 3 / 4 + (attacking ? 1000 : 0);
    out[2] = 0;
}

// A character in use, drawn, with its models and motion loaded: what a wing sits on.
bool WingCarrierReady(const smUNIT& unit) {
    // Callers read unit.motion straight after this test, so the pointer check must stay in it.
    return unit.inUse && unit.drawnCount && unit.ready && unit.bodyModel && unit.motion;
}

} // namespace

// Mend: the owner is a slot of the unit table; once that slot holds another character (another
// server id), following it would show this character's effect on a stranger, so the owner counts
// as gone.
smUNIT* HoEffectTypeInterface::CurrentOwner() {
    // An effect on the player takes PlayerUnit and its id afresh on every call, so it stays with
    // the player even if the unit or its server id changes.
    if (followPlayer_) {
        owner = PlayerUnit;
        if (owner) ownerId_ = owner->serverId;
    }
    if (!owner || owner->serverId != ownerId_) return nullptr;
    return owner;
}

// Whether the effect follows the player is settled here, by whether unit is PlayerUnit at this
// moment. The id is what later shows that the slot has changed hands.
void HoEffectTypeInterface::SetOwner(smUNIT* unit) {
    owner = unit;
    ownerId_ = unit ? unit->serverId : 0;
    followPlayer_ = unit && unit == PlayerUnit ? 1 : 0;
}

// The common test for effects that end with their owner: it must be in use, have a motion, not be
// dying and not stand in a town. A unit with no field record passes the town test.
bool EffectOwnerCanKeep(const smUNIT* unit) {
    if (!unit || !unit->inUse || !unit->motion) return false;
    if (unit->motion->stateCode == MOTION_STATE_DIE) return false;
    const sFIELD* field = GetUnitField(unit);
    return !(field && field->FieldType == FIELD_TYPE_TOWN);
}

// ---- At a point ----

void HoEffectType_Default::Init(std::unique_ptr<EffectModel> m, int x, int y, int z, int angleX, int angleY,
                                int angleZ) {
    // The effect owns the model from here on; a null one ends the effect before its first step.
    model = std::move(m);
    if (!model) {
        alive = 0;
        return;
    }
    const float at[3] = {float(x) / 256.0f, float(y) / 256.0f, float(z) / 256.0f};
    const float turn[3] = {float(angleX), float(angleY & 4095), float(angleZ)};
    model->Place(at, turn);
}

void HoEffectType_Default::Main(float seconds) {
    if (!model) {
        alive = 0;
        return;
    }
    model->Main(seconds);
    // There is no duration here: the effect lasts as long as its model stays active.
    if (!model->active) alive = 0;
}

void HoEffectType_Default::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) {
    if (model) model->Draw(camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

// ---- Carried by a character ----

HoEffectType_Attach_Avater::~HoEffectType_Attach_Avater() {
    StopScript();
}

// The handle is cleared after the stop, so Main and the destructor can both call this.
void HoEffectType_Attach_Avater::StopScript() {
    if (particleScript < 0) return;
    StopParticleScript(particleScript);
    particleScript = -1;
}

void HoEffectType_Attach_Avater::Init(smUNIT* character, std::unique_ptr<EffectModel> m, float seconds,
                                      int height) {
    model = std::move(m);
    SetOwner(character);
    duration = seconds;
    // The height is kept twice: in world units for the particle script and in map units for the
    // model.
    heightWorld_ = height;
    heightOffset = float(height) / 256.0f;
    alive = 1;
    if (!model || !character) {
        alive = 0;
        return;
    }
    const float at[3] = {float(character->pX) / 256.0f, float(character->pY) / 256.0f + heightOffset,
                         float(character->pZ) / 256.0f};
    const float turn[3] = {float(character->angleX), float(character->angleY), float(character->angleZ)};
    model->Place(at, turn);
}

void HoEffectType_Attach_Avater::Main(float seconds) {
    smUNIT* unit = CurrentOwner();
    if (!unit || !model) {
        // A slot that now holds another unit: this one's character has gone.
        if (owner && !followPlayer_) {
            // Only an effect on another character ends here. One that follows the player waits
            // instead, with its elapsed time standing still, until there is a player unit again.
            alive = 0;
            StopScript();
        }
        return;
    }
    const bool wing = IsWingCode(code);
    if (wing) {
        // While the character is not ready, the wing keeps its last place.
        if (WingCarrierReady(*unit)) {
            const int state = unit->motion->stateCode;
            int back[3];
            const bool attacking = state == MOTION_STATE_ATTACK || state == MOTION_STATE_SKILL;
            WingAttachPoint(*unit, attacking, back);
            // The deeper drop in attack and skill motions cancels the 1000 added by
            // WingAttachPoint. For a height of 8000 both cases end at 3000: 6000 - 3000 and 7000 -
            // 4000.
            back[1] -= attacking ? 4000 : 3000;
            back[0] += 1;
            back[2] += 1;
            const float at[3] = {float(back[0] + unit->pX) / 256.0f, float(back[1] + unit->pY) / 256.0f,
                                 float(back[2] + unit->pZ) / 256.0f};
            const float turn[3] = {0.0f, float(unit->angleY), 0.0f};
            model->Place(at, turn);
        }
    } else {
        const float at[3] = {float(unit->pX) / 256.0f, float(unit->pY) / 256.0f + heightOffset,
                             float(unit->pZ) / 256.0f};
        // Only the position follows the character; the turn was given once in Init.
        model->Place(at, nullptr);
    }
    elapsed += seconds;
    if (particleScript >= 0) {
        MoveParticleScript(particleScript, float(unit->pX), float(unit->pY + heightWorld_), float(unit->pZ));
        // The handle is held after the stop until the script has died, so what is left of it still
        // moves with the character.
        if (scriptStopping && !IsParticleScriptAlive(particleScript)) particleScript = -1;
        // The script is stopped 0.3 seconds before the effect ends, at 4.7 for a duration of 5.
        // scriptStopping makes sure this happens once.
        if (particleScript >= 0 && elapsed >= duration - 0.3f && !scriptStopping) {
            StopParticleScript(particleScript);
            scriptStopping = 1;
        }
    }
    // Wings skip this test, so neither time, death nor a town ends them here.
    if (!wing) {
        const bool keep = unit->inUse && unit->motion && elapsed < duration && model->active &&
                          unit->motion->stateCode != MOTION_STATE_DIE && EffectOwnerCanKeep(unit);
        if (!keep) {
            alive = 0;
            StopScript();
            return;
        }
    }
    // Comes last so that the model steps at its new place, and not at all once the effect has
    // ended.
    model->Main(seconds);
}

void HoEffectType_Attach_Avater::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                      int camAngleZ) {
    smUNIT* unit = CurrentOwner();
    // The effect is hidden whenever its character is not drawn.
    if (unit && unit->drawnCount && model) model->Draw(camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

// ---- A beam between two characters ----

HoEffectType_Attach_AvaterToAvater::HoEffectType_Attach_AvaterToAvater() = default;

HoEffectType_Attach_AvaterToAvater::~HoEffectType_Attach_AvaterToAvater() {
    StopScripts();
}

void HoEffectType_Attach_AvaterToAvater::StopScripts() {
    for (int32_t& s : scripts)
        if (s >= 0) {
            StopParticleScript(s);
            s = -1;
        }
}

// Takes over both script handles: they are stopped when the beam ends or is deleted. The server
// ids are noted so that Main can tell when a slot has passed to another character.
void HoEffectType_Attach_AvaterToAvater::Init(smUNIT* a, smUNIT* b, int scriptAtFrom, int scriptAtTo) {
    from = a;
    to = b;
    fromId_ = a ? a->serverId : 0;
    toId_ = b ? b->serverId : 0;
    scripts[0] = scriptAtFrom;
    scripts[1] = scriptAtTo;
    if (!a || !b) alive = 0;
}

void HoEffectType_Attach_AvaterToAvater::Main(float seconds) {
    // A character that has left (its slot empty or another's) holds the beam where it was; the
    // beam still ends with its cycle.
    const bool fromHere = from && from->inUse && from->serverId == fromId_;
    const bool toHere = to && to->inUse && to->serverId == toId_;
    // The beam leaves from half the first character's height and arrives at the second one's full
    // height: with both 8000 tall, 4000 and 8000 above their positions.
    if (fromHere) {
        fromPoint[0] = float(from->pX) / 256.0f;
        fromPoint[1] = float(from->pY + from->height / 2) / 256.0f;
        fromPoint[2] = float(from->pZ) / 256.0f;
    }
    if (toHere) {
        toPoint[0] = float(to->pX) / 256.0f;
        toPoint[1] = float(to->pY + to->height) / 256.0f;
        toPoint[2] = float(to->pZ) / 256.0f;
    }
    // The ends must be set before beam.Main so that this step is worked out from the current
    // points.
    for (int i = 0; i < 3; ++i) {
        beam.model.axisStart[i] = fromPoint[i];
        beam.model.axisEnd[i] = toPoint[i];
    }
    beam.Main(seconds);
    if (!beam.active) {
        StopScripts();
        alive = 0;
        return;
    }
    // The scripts move as a pair; if either is missing or dead, neither is moved.
    if (scripts[0] >= 0 && scripts[1] >= 0 && IsParticleScriptAlive(scripts[0]) &&
        IsParticleScriptAlive(scripts[1])) {
        MoveParticleScript(scripts[0], fromPoint[0] * 256.0f, fromPoint[1] * 256.0f, fromPoint[2] * 256.0f);
        MoveParticleScript(scripts[1], toPoint[0] * 256.0f, toPoint[1] * 256.0f, toPoint[2] * 256.0f);
    }
}

void HoEffectType_Attach_AvaterToAvater::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                              int camAngleZ) {
    beam.Draw(camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

// ---- Shots ----

void HoEffectType_Avater_Shot_Default::Init(ShotEffectDesc& d) {
    ToMap(d.from, current);
    ToMap(d.to, target);
    // The speed is in map units per step. It should stay under 20, the width of the arrival
    // sphere, or a step could carry the shot right across it.
    StepToward(current, target, d.speed, step);
    // The models are moved out of d, so a description can start one shot only.
    flight = std::move(d.flight);
    hit = std::move(d.hit);
    if (!d.trailTexture.empty()) {
        trail = 1;
        trailModel.animation.files.assign(1, d.trailTexture);
        trailModel.size[0] = d.trailWidth;
        trailModel.size[1] = d.trailHeight;
    }
    if (flight) {
        // The angles come back in the global TransformResult, so they are read before anything
        // else can overwrite it.
        smAnglesTo(d.from[0], d.from[1], d.from[2], d.to[0], d.to[1], d.to[2]);
        const float turn[3] = {float(TransformResult.x), float(TransformResult.y), 0.0f};
        flight->Place(nullptr, turn);
    }
}

// State 0 waits one step, state 1 flies, and any later state plays the hit until it is over.
void HoEffectType_Avater_Shot_Default::Main(float seconds) {
    switch (state) {
    case 0:
        state = 1;
        break;
    case 1:
        if (!flight) break; // a flight that failed to build stays in the air unseen
        for (int i = 0; i < 3; ++i)
            current[i] += step[i];
        flight->Place(current, nullptr);
        flight->Main(seconds);
        if (SquaredDistance(current, target) < kArrivedSquared) {
            state = 2;
            // From now on Draw shows the hit model, so it is placed where the shot stopped and
            // given a first step of zero seconds.
            if (hit) {
                hit->Place(current, nullptr);
                hit->Main(0.0f);
            }
        }
        // The arrival step adds its point too, so the trail reaches the place of the hit.
        if (trail) trailModel.AddPoint(current);
        break;
    default:
        // This shot bursts as a particle script instead of a hit model, on the step after it
        // arrives.
        if (code == EFFECT_SHOT_BONE_SMASH) {
            alive = 0;
            StartParticleScript("Skill3FighterBoneSmash1", World(current[0]), World(current[1]),
                                World(current[2]), 0.0f);
            break;
        }
        if (!hit) {
            alive = 0;
            break;
        }
        hit->Main(seconds);
        if (!hit->active) alive = 0;
        break;
    }
}

void HoEffectType_Avater_Shot_Default::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                            int camAngleZ) {
    if (!alive) return;
    EffectModel* m = state == 0 ? start.get() : state == 1 ? flight.get() : hit.get();
    if (m) m->Draw(camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
    // The trail stays visible through the hit, until the whole effect ends.
    if (trail && state >= 1) DrawEffectTrail(trailModel, camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

void HoEffectType_FireShot::Init(const int* from, const int* to) {
    ToMap(from, current);
    ToMap(to, target);
    StepToward(current, target, 9.0f, step);
    particleScript = StartParticleScript("Skill4PhoenixShot", World(current[0]), World(current[1]),
                                         World(current[2]), 0.0f);
    // The script is all a fire shot shows: without it there is nothing to fly.
    if (particleScript < 0) alive = 0;
}

// Step length plays no part: the shot moves 9 map units per call. From 90 away, the ninth step
// leaves 9, whose square of 81 is under 100, and the shot has arrived.
void HoEffectType_FireShot::Main(float) {
    for (int i = 0; i < 3; ++i)
        current[i] += step[i];
    const bool running = particleScript >= 0 && IsParticleScriptAlive(particleScript);
    if (running)
        SetParticleScriptPos(particleScript, current[0] * 256.0f, current[1] * 256.0f, current[2] * 256.0f);
    if (SquaredDistance(current, target) >= kArrivedSquared) return;
    // Mend: a script that has died on the way leaves nothing to burst; kept alive until its script
    // runs, the shot would fly on past its target for ever. It ends where it arrives.
    alive = 0;
    if (!running) return;
    // The flight script stops emitting and its handle is let go; the burst is a separate script
    // that runs by itself.
    StopParticleEmit(particleScript);
    particleScript = -1;
    StartParticleScript("FireElementalHit", World(current[0]), World(current[1]), World(current[2]), 0.0f);
}

void HoEffectType_PhoneixShot::Init(const int* from, const int* to) {
    ToMap(from, current);
    ToMap(to, target);
    StepToward(current, target, 9.0f, step);
    smAnglesTo(from[0], from[1], from[2], to[0], to[1], to[2]);
    angles[0] = float(TransformResult.x & 4095);
    // Reverses the heading and adds half a turn, then wraps it into 0 to 4095: 300 gives -2348,
    // which becomes 1748.
    angles[1] = float((-(TransformResult.y & 4095) - 2048) & 4095);
    angles[2] = 0.0f;
    // Unlike the fire shot, this one flies on if its script or mesh is missing; Draw checks for
    // the mesh.
    mesh = GetEffectModel("ac_4-3.ASE", EFFECT_BLEND_LAMP);
    particleScript = StartParticleScript("Skill4PhoenixShot", World(current[0]), World(current[1]),
                                         World(current[2]), 0.0f);
}

void HoEffectType_PhoneixShot::Main(float) {
    // The shot keeps moving while it fades, so it passes through its target rather than stopping
    // there.
    for (int i = 0; i < 3; ++i)
        current[i] += step[i];
    if (particleScript >= 0) {
        if (IsParticleScriptAlive(particleScript))
            SetParticleScriptPos(particleScript, current[0] * 256.0f, current[1] * 256.0f,
                                 current[2] * 256.0f);
        else
            particleScript = -1;
    }
    if (fading) {
        // Fading starts on the step after arrival and takes 10 off each step, so a fade of 100
        // lasts 10 steps. The script goes on emitting until the fade reaches zero.
        fade -= 10.0f;
        if (fade <= 0.0f) {
            if (particleScript >= 0) StopParticleEmit(particleScript);
            particleScript = -1;
            alive = 0;
        }
    } else if (SquaredDistance(current, target) < kArrivedSquared) {
        fading = 1;
    }
}

void HoEffectType_PhoneixShot::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                    int camAngleZ) {
    if (!mesh) return;
    EffectMeshDraw d;
    d.model = mesh;
    for (int i = 0; i < 3; ++i) {
        d.position[i] = current[i];
        d.angles[i] = angles[i];
    }
    // The mesh is held at one frame; only its position and opacity change in flight.
    d.frame = 160;
    d.blendType = EFFECT_BLEND_LAMP;
    d.colour[3] = fade;
    DrawEffectMesh(d, camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}
