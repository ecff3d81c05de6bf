// The effect types that draw meshes of their own: the spark shield, the regeneration field and the
// summoned creatures.
#include "effects/scripted/effect_types.h"

#include <cmath>

#include "effects/master/effect_resources.h"
#include "effects/objects/particle_scripts.h"
#include "effects/scripted/effect_draw.h"
#include "effects/scripted/effect_resource_cache.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "messages/skill_requests.h"
#include "messages/unit_finders.h"
#include "units/unit.h"

namespace {

constexpr float kTicksPerSecond = 4800.0f;
// At 4800 ticks a second the shield's loop lasts 9280 / 4800, about 1.93 seconds, and the field's
// 6400 ticks about 1.33.
constexpr int kSphereLoopTicks = 9280;
constexpr int kFieldLoopTicks = 6400;

// The owner's summon letter. Nothing in the unit's messages carries it, so it follows the summon
// kind (MusPel for its kind, Ramiel for any other) and is not copied into the unit.
char SummonLetter(const smUNIT*, int32_t kind) {
    return kind == SUMMON_MUSPEL ? 'M' : 'R';
}

// The world point of a bone of the mesh, animated at the frame and turned by the heading.
bool BonePoint(smMESH* bone, int frame, int heading, int* out) {
    // On failure out is left untouched, so a caller must skip the point, as the shield does, or
    // preset it, as the summoned creature does.
    if (!bone || !AnimateBoneChain(bone, frame, 0, heading, 0)) return false;
    const smMAT256& w = bone->worldMatrix;
    // The matrix keeps height in its third component.
    out[0] = w.m[3][0];
    out[1] = w.m[3][2];
    out[2] = w.m[3][1];
    return true;
}

// Takes the position in world units, 256 to a map unit, and hands it on in map units: a height of
// 10000 becomes 39.0625. The heading runs 0 to 4095 for a full turn, and alpha is the opacity out
// of 255.
void DrawMesh(smMODEL* mesh, int x, int y, int z, int heading, int frame, int blend, float alpha, int camX,
              int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) {
    if (!mesh) return;
    EffectMeshDraw d;
    d.model = mesh;
    d.position[0] = float(x) / 256.0f;
    d.position[1] = float(y) / 256.0f;
    d.position[2] = float(z) / 256.0f;
    d.angles[1] = float(heading);
    d.frame = frame;
    d.blendType = blend;
    d.colour[3] = alpha;
    DrawEffectMesh(d, camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

} // namespace

// ---- The spark shield ----

HoEffectType_Magnetic_Sphere::~HoEffectType_Magnetic_Sphere() {
    // Covers a shield deleted before its time is up. After End the handles are already -1, so no
    // script is stopped twice.
    for (int32_t& s : scripts)
        if (s >= 0) {
            StopParticleScript(s);
            s = -1;
        }
}

void HoEffectType_Magnetic_Sphere::End() {
    alive = 0;
    for (int32_t& s : scripts)
        if (s >= 0) {
            StopParticleScript(s);
            s = -1;
        }
}

void HoEffectType_Magnetic_Sphere::Init(smUNIT* character, float seconds, float interval) {
    // The mesh is fetched before anything is started, so a shield without one dies here with no
    // scripts to stop.
    mesh = GetEffectResourceCache()->GetMesh("Effect\\NewEffect\\Res\\Object\\MC_4-3.ASE", "");
    if (!mesh) {
        alive = 0;
        return;
    }
    static const char* const boneNames[3] = {"L-02", "L-03", "L-04"};
    for (int i = 0; i < 3; ++i) {
        bones[i] = mesh->FindMesh(boneNames[i]);
        // The scripts start at the origin; Main carries each to its bone on the next step.
        scripts[i] = StartParticleScript("magneticlight", 0, 0, 0, 0.0f);
    }
    SetOwner(character);
    duration = seconds;
    attackInterval = interval;
}

void HoEffectType_Magnetic_Sphere::Main(float seconds) {
    smUNIT* unit = CurrentOwner();
    smUNIT* target = nullptr;
    // The timer is tested before this step's time is added, and reset to zero rather than reduced
    // by the interval. With an interval of 1.0 and steps of 0.4, the tests see 0.4, 0.8 and 1.2,
    // so a volley leaves every third step.
    if (unit && attackTimer >= attackInterval) {
        attackTimer = 0.0f;
        target = FindNearestHostileUnit(unit);
    }
    attackTimer += seconds;
    frameTicks += seconds * kTicksPerSecond;
    if (frameTicks >= float(kSphereLoopTicks)) frameTicks = 0.0f;
    elapsed += seconds;
    if (unit)
        for (int i = 0; i < 3; ++i) {
            int p[3];
            if (!BonePoint(bones[i], int(frameTicks), 0, p)) continue;
            // The same 10000 lift and zero heading are used in Draw, which keeps the scripts and
            // shots on the drawn mesh's bones.
            const int x = unit->pX + p[0], y = unit->pY + p[1] + 10000, z = unit->pZ + p[2];
            if (scripts[i] >= 0 && IsParticleScriptAlive(scripts[i]))
                MoveParticleScript(scripts[i], float(x), float(y), float(z));
            // target is set only on the step a volley is due, so each bone whose point was found
            // fires once.
            if (target && target->inUse) {
                StartMagneticShotEffect(x, y, z, target->pX, target->pY + 5000, target->pZ, i == 0 ? 1 : 0);
                // One request goes out per volley, not one per bone, and only for the player's own
                // shield.
                if (i == 0 && unit == PlayerUnit) SendCompanionAttack332(target);
            }
        }
    // A missing owner also fails EffectOwnerCanKeep, so the shield ends when its character has
    // gone.
    if (elapsed >= duration || !EffectOwnerCanKeep(unit)) End();
}

void HoEffectType_Magnetic_Sphere::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                        int camAngleZ) {
    smUNIT* unit = CurrentOwner();
    if (!unit) return;
    DrawMesh(mesh, unit->pX, unit->pY + 10000, unit->pZ, 0, int(frameTicks), EFFECT_BLEND_LAMP, 255.0f, camX,
             camY, camZ, camAngleX, camAngleY, camAngleZ);
}

// ---- The regeneration field ----

void HoEffectType_RegenerationField::Init(smUNIT* character) {
    mesh = GetEffectModel("PT_4-2-40.ASE", EFFECT_BLEND_LAMP);
    if (character)
        particleScript =
            StartParticleScript("Skill4RegenerationField", character->pX, character->pY, character->pZ, 0.0f);
    // The field needs both its mesh and its script; with either missing it is dead before its
    // first step.
    if (!mesh || particleScript < 0) {
        alive = 0;
        // Mend: a field that ends at its start would leave its script emitting with no one to stop
        // it; it stops emitting as at the field's normal end.
        if (particleScript >= 0) StopParticleEmit(particleScript);
        particleScript = -1;
    }
    SetOwner(character);
}

void HoEffectType_RegenerationField::Main(float seconds) {
    frameTicks += seconds * kTicksPerSecond;
    if (frameTicks >= float(kFieldLoopTicks)) frameTicks = 0.0f;
    smUNIT* unit = CurrentOwner();
    // The field has no duration of its own. It lasts while the owner's motion is between its first
    // two event frames.
    bool keep = unit && unit->inUse && unit->motion;
    if (keep) {
        const smMOTIONDEF& m = *unit->motion;
        // Unit frames count 160 to each frame of startFrame, and the event frames are measured
        // from the motion's start. With startFrame 10 and frame 1760, at is 1760 - 1600 = 160.
        const int at = unit->frame - m.startFrame * 160;
        keep = at >= m.eventFrame[0] && at <= m.eventFrame[1];
    }
    if (!keep) {
        alive = 0;
        if (particleScript >= 0) StopParticleEmit(particleScript);
        particleScript = -1;
    }
}

void HoEffectType_RegenerationField::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY,
                                          int camAngleZ) {
    smUNIT* unit = CurrentOwner();
    if (!unit) return;
    // The mesh is turned the opposite way round and by a further half turn; the mask brings a
    // negative result back into range. An angleY of 512 gives -2560, which becomes 1536.
    DrawMesh(mesh, unit->pX, unit->pY + 4000, unit->pZ, (-unit->angleY - 2048) & 4095, int(frameTicks),
             EFFECT_BLEND_LAMP, 255.0f, camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
}

// ---- Summoned creatures ----

namespace {

// What one family shows: its models, its start and end scripts, and where each state lies on the
// body's single animation track.
struct SummonLook {
    const char* body;
    const char* skeleton;
    const char* start;
    const char* end;
    // Appearing runs from appearTicks and holds at appearCap. Idling and following run from their
    // Ticks value to their Loop value and jump back. Migal appears over 16000 - 3200 = 12800
    // ticks, about 2.67 seconds, and its idle loop of 19200 ticks takes 4 seconds.
    int32_t appearTicks, appearCap, idleTicks, idleLoop, followTicks, followLoop, endTicks;
};
// Migal, Midranda, and MusPel or Ramiel.
constexpr SummonLook SummonLooks[3] = {
    {"Migal.ASE", "b_Migal.ASE", "MigalStart", "MigalEnd", 3200, 16000, 17600, 36800, 38400, 57600, 17600},
    {"Midranda.ASE", "b_Midranda.ASE", "MidrandaStart", "MidrandaEnd", 3360, 11200, 18080, 40480, 42400,
     60800, 18080},
    {nullptr, nullptr, nullptr, nullptr, 1600, 11200, 12800, 25600, 27200, 33600, 12800},
};

} // namespace

// Gives the row of SummonLooks. Any kind other than the first two lands in row 2, whose names are
// null, so code using that row must pick names by kind or letter.
int HoEffectType_MusPel::Family() const {
    return kind == SUMMON_MIGAL ? 0 : kind == SUMMON_MIDRANDA ? 1 : 2;
}

void HoEffectType_MusPel::Init(smUNIT* character, float seconds, float interval, int32_t summonKind) {
    // Family reads kind, so it must be set first.
    kind = summonKind;
    const int f = Family();
    const bool muspel = kind == SUMMON_MUSPEL;
    const char* bodyName = f < 2 ? SummonLooks[f].body : muspel ? "muspel.ASE" : "Ramiel.ASE";
    const char* skeletonName = f < 2 ? SummonLooks[f].skeleton : muspel ? "b_muspel.ASE" : "b_Ramiel.ASE";
    body = GetEffectModel(bodyName, 1);
    if (!body) {
        alive = 0;
        return;
    }
    skeleton = GetEffectModel(skeletonName, 1);
    // Only the body is required. Without the skeleton or its bone, the script simply sits at the
    // creature's own position.
    bone = skeleton ? skeleton->FindMesh("Bip01") : nullptr;
    SetOwner(character);
    duration = seconds;
    attackInterval = interval;
    letter = SummonLetter(character, kind);
}

// Sends a creature of the third family to attack once its interval has passed. The timer restarts
// even when no target is found, so the next search waits a full interval.
void HoEffectType_MusPel::LookForTarget() {
    if (Family() != 2 || attackTimer < attackInterval) return;
    attackTimer = 0.0f;
    smUNIT* found = here_ ? FindNearestHostileUnit(here_) : nullptr;
    if (found && found->inUse) {
        target = found;
        nextState = ATTACK;
    }
}

// Runs once when a state begins, after Main has set it, and moves the animation to that state's
// range. Update then keeps it there.
void HoEffectType_MusPel::Enter() {
    const SummonLook& look = SummonLooks[Family()];
    const bool ramiel = letter != 'M';
    switch (state) {
    case APPEAR:
        // Opacity climbs by one each step from 60 to 80, so the fade-in takes 20 steps whatever
        // their length.
        opacity = 60.0f;
        if (here_) {
            position[0] = here_->pX;
            position[1] = here_->pY + 10000;
            position[2] = here_->pZ;
        }
        if (Family() < 2) {
            if (here_) StartParticleScript(look.start, here_->pX, here_->pY + 10000, here_->pZ, 0.0f);
        } else if (here_) {
            // This handle is kept because Main moves the script with the bone; the start scripts
            // are left to run on their own.
            particleScript = StartParticleScript(ramiel ? "Skill5PriestessRamiel" : "MusPell", here_->pX,
                                                 here_->pY + 5000, here_->pZ, 0.0f);
            StartParticleScript(ramiel ? "Skill5PriestessRamielStart" : "MusPellStart", here_->pX,
                                here_->pY + 10000, here_->pZ, 0.0f);
        }
        frameTicks = float(look.appearTicks);
        break;
    case IDLE:
        frameTicks = float(look.idleTicks);
        LookForTarget();
        break;
    case ATTACK:
        // Attack times counted from here at 4800 ticks a second: the hand script at 52800 is 1
        // second in, the hit at 54400 about 1.33, and the end at 60800 about 2.67.
        frameTicks = 48000.0f;
        break;
    case FOLLOW:
        frameTicks = float(look.followTicks);
        break;
    case LEAVE: {
        const char* script = Family() < 2            ? look.end
                             : kind == SUMMON_MUSPEL ? "MusPellEnd"
                                                     : "Skill5PriestessRamielEnd";
        // Uses the creature's own position, since the owner may be the one that has gone.
        StartParticleScript(script, position[0], position[1], position[2], 0.0f);
        frameTicks = float(look.endTicks);
        break;
    }
    default:
        break;
    }
}

// Does one step of the current state and may ask for another through nextState; Main makes the
// change afterwards.
void HoEffectType_MusPel::Update() {
    const SummonLook& look = SummonLooks[Family()];
    const bool ramiel = letter != 'M';
    switch (state) {
    case APPEAR:
        if (opacity < 80.0f) opacity += 1.0f;
        if (frameTicks > float(look.appearCap)) frameTicks = float(look.appearCap);
        // Both must be finished: the animation waits at its cap while the opacity is still rising.
        if (frameTicks >= float(look.appearCap) && opacity >= 80.0f) nextState = IDLE;
        break;
    case IDLE:
        if (frameTicks >= float(look.idleLoop)) frameTicks = float(look.idleTicks);
        // Must come before the walking test, whose FOLLOW replaces an ATTACK chosen here: a moving
        // owner is followed first.
        LookForTarget();
        if (here_ && here_->motion &&
            (here_->motion->stateCode == MOTION_STATE_WALK || here_->motion->stateCode == MOTION_STATE_RUN))
            nextState = FOLLOW;
        break;
    case ATTACK:
        // The flag lets the script start once per attack; later steps take the other branch and
        // move it.
        if (frameTicks >= 52800.0f && !handStarted) {
            handStarted = 1;
            handScript = StartParticleScript(ramiel ? "Skill5PriestessRamielHand" : "MuspellHand",
                                             position[0], position[1] + 5000, position[2], 0.0f);
        } else if (handStarted && handScript >= 0) {
            MoveParticleScript(handScript, float(position[0]), float(position[1] + 8000), float(position[2]));
        }
        // hitDone keeps the hit, its light and its request to one per attack, though this holds on
        // every later step of the state.
        if (frameTicks >= 54400.0f && !hitDone && target) {
            hitDone = 1;
            StartParticleScript(ramiel ? "Skill5PriestessRamielHit1" : "MuspellHit1", target->pX,
                                target->pY + target->height / 2, target->pZ, 0.0f);
            StartFadingLight(target->pX, target->pY, target->pZ, 255, 150, 50, 0, 180, 3);
            if (here_ && here_ == PlayerUnit) {
                if (letter == 'M')
                    SendCompanionAttack333(target);
                else
                    SendCompanionAttack348(target);
            }
        }
        if (frameTicks >= 60800.0f) nextState = FOLLOW;
        break;
    case FOLLOW: {
        if (frameTicks >= float(look.followLoop)) frameTicks = float(look.followTicks);
        if (!here_) break;
        // The goal is the point 10000 above the owner, the same height at which the creature
        // appeared.
        const double gap[3] = {double(here_->pX) - position[0], double(here_->pY) + 10000 - position[1],
                               double(here_->pZ) - position[2]};
        const double t = std::sqrt(gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2]);
        if (t > 300.0) {
            // The two uses of t cancel, so each step covers a fifteenth of the gap: 1500 away
            // moves 100, then 1400 moves 93. Beyond 300 the widest axis is at least 173, which
            // still gives 11 after truncation, so the approach cannot stall.
            for (int i = 0; i < 3; ++i)
                position[i] += int(gap[i] / t * t / 15.0);
        } else {
            nextState = IDLE;
        }
        break;
    }
    case LEAVE:
        if (opacity > 60.0f) opacity -= 1.0f;
        // From a full 80 this takes 20 steps; a creature still appearing has less to lose and goes
        // sooner.
        if (opacity <= 60.0f) {
            alive = 0;
            if (particleScript >= 0) StopParticleEmit(particleScript);
            particleScript = -1;
        }
        break;
    default:
        break;
    }
}

void HoEffectType_MusPel::Exit() {
    if (state == IDLE) LookForTarget();
    // Clears the once-only flags for the next attack. The hand script is not stopped here, only
    // let go.
    if (state == ATTACK) {
        handStarted = 0;
        hitDone = 0;
        handScript = -1;
    }
}

void HoEffectType_MusPel::Main(float seconds) {
    // The states see the owner of this step: none once its slot is free or holds another unit.
    here_ = CurrentOwner();
    smUNIT* unit = here_;
    // Time moves on before Update, so its loop and cap tests see this step's frame.
    frameTicks += seconds * kTicksPerSecond;
    // A new creature has no state yet: its first step enters the appearance.
    Update();
    if (alive && nextState != state) {
        // Exit needs the old state, and nextState is read after it because Exit can itself ask for
        // an attack.
        Exit();
        state = nextState;
        Enter();
    }
    elapsed += seconds;
    attackTimer += seconds;
    // Asked again on each step until LEAVE is entered, since Update may write another state over
    // the request first.
    if (alive && state != LEAVE && (elapsed >= duration || !EffectOwnerCanKeep(unit))) nextState = LEAVE;
    if (unit && particleScript >= 0 && IsParticleScriptAlive(particleScript)) {
        // Zeros stand in for the bone when BonePoint fails.
        int p[3] = {0, 0, 0};
        // The heading matches the one used in Draw, so the script stays on the drawn creature.
        BonePoint(bone, int(frameTicks), (-unit->angleY - 2048) & 4095, p);
        SetParticleScriptPos(particleScript, float(position[0] + p[0]), float(position[1] + p[1] + 1000),
                             float(position[2] + p[2]));
    }
}

void HoEffectType_MusPel::Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) {
    // A creature whose owner has gone keeps the way it last faced while it fades.
    if (smUNIT* unit = CurrentOwner()) heading_ = (-unit->angleY - 2048) & 4095;
    const int heading = heading_;
    DrawMesh(body, position[0], position[1], position[2], heading, int(frameTicks), 1, opacity, camX, camY,
             camZ, camAngleX, camAngleY, camAngleZ);
}
