/*
 * Runs the birds that accompany a character: one that flies laps around its owner, and one that
 * hovers over it and dives at its target. Starting a bird writes its code into the owner's
 * areaSkillCode, and each step checks that the code is still there, so another effect that writes
 * its own sends the bird away. Owners are held as a pointer with an id and looked up again in
 * every step and draw. The position follows the owner while the skeleton's root bone gives the
 * place within the flight. The hovering bird is a state machine driven by frame numbers, and part
 * of its state is shared by all birds of its class.
 */
#include "effects/objects/effect_birds.h"

#include "effects/objects/char_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "messages/skill_requests.h"
#include "skills/companion_skill_tables.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/play_state.h"

#include <cmath>

// One record serves every falcon: the bobbing height, the arrival count and the closing count
// advance with each falcon that steps them.
FalconShared FalconState = {};
// Called when a hawk ends by itself, so that its entry in the character table is freed. It may be
// null.
void (*BoundEffectEnded)(HoEffectObject* effect) = RemoveCharEffect;

namespace {

// One below a full model frame, so the hawk's opening flashes fire on its first step and not again
// after the first advance of 60.
constexpr int BIRD_FIRST_FRAME = EFFECT_MODEL_FRAME - 1;
constexpr int HAWK_FRAME_STEP = 60;
constexpr int HAWK_LAP_END = 14399;
// A repeated lap skips the arrival: from 4800 at 60 a step it takes 160 steps to pass the lap's
// end.
constexpr int HAWK_LAP_START = 4800;
constexpr int GOLDEN_FALCON = 0x4040002;
constexpr int FALCON_STEPS_PER_SECOND = 70;
constexpr int FALCON_RISE = 20000;
constexpr int FALCON_HOVER = 17000;
// Ten seconds at 70 steps each.
constexpr int FALCON_OVERTIME = 700;

bool BirdOwnerInTown(const smUNIT* unit) {
    const sFIELD* field = GetUnitField(unit);
    return field && field->FieldType == FIELD_TYPE_TOWN;
}

// The owner as it stood at the start, or null once its slot is free or holds another unit.
smUNIT* BirdOwner(smUNIT* unit, uint32_t id) {
    return unit && unit->inUse && unit->serverId == id ? unit : nullptr;
}

void StartHawkFlashes(const int32_t p[3]) {
    StartEffectObject(p[0], p[1], p[2], 200, 1);
    StartEffectObject(p[0], p[1], p[2], 1350, 1);
}

double BirdDistance(const float a[3], const int32_t b[3]) {
    const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1], dz = double(b[2]) - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// ---- The scout hawk ----

int HoEffectPatHawk::Start(int x, int y, int z, int ax, int ay, int az, smMODEL* skeleton, smMODEL* drawn,
                           smUNIT* character, int value) {
    if (live) return 0;
    owner = character;
    ownerId = character ? character->serverId : 0;
    // The code must be set with SetCode before the start, because this claim on the owner is what
    // Main compares with later.
    if (owner) owner->areaSkillCode = GetCode();
    Reset();
    SetPosOffset(0, 0, 0);
    SetPos(x, y, z);
    live = 1;
    frame = BIRD_FIRST_FRAME;
    if (drawn) drawn->currentFrame = frame;
    angleX = ax;
    angleZ = az;
    // The mask brings negative angles back into the turn: a view angle of 0 gives a heading of
    // 3072.
    heading = startHeading = (-ay - 1024) & ANGLE_MASK;
    colour = 0;
    loopCount = value;
    model = drawn;
    rootBone = skeleton ? skeleton->FindMesh("Bip01") : nullptr;
    return 1;
}

int HoEffectPatHawk::Main() {
    if (!live) return 1;
    owner = BirdOwner(owner, ownerId);
    // The current lap still plays to its end. A count of 1 starts no further lap, so the frames
    // run on into the departure.
    if (owner && (owner->areaSkillCode != GetCode() || BirdOwnerInTown(owner))) loopCount = 1;

    int32_t bone[3] = {0, 0, 0};
    // If the skeleton cannot be posed the bone offset stays zero and the hawk sits at its
    // position.
    if (AnimateBoneChain(rootBone, frame, angleX, heading, angleZ)) BoneSpacePoint(rootBone, 0, 0, 0, bone);
    for (int i = 0; i < 3; ++i)
        point[i] = int32_t(position[i]) + bone[i];
    SetPos(point[0], point[1], point[2]);
    if (frame < EFFECT_MODEL_FRAME) StartHawkFlashes(point);
    if (owner) {
        owner->areaSkillX = point[0];
        owner->areaSkillY = point[1];
        owner->areaSkillZ = point[2];
    }

    if (frame > endFrame * EFFECT_MODEL_FRAME - 1) {
        Reset();
        StartHawkFlashes(point);
        // The table entry goes first, then the owner's code, and that only if it is still the
        // hawk's own: another effect may have claimed the owner since.
        if (BoundEffectEnded) BoundEffectEnded(this);
        if (owner && owner->areaSkillCode == GetCode()) owner->areaSkillCode = 0;
        return 1;
    }

    frame += HAWK_FRAME_STEP;
    // A count of 3 flies three laps: the first two ends lower it to 1, and the third runs on to
    // the last frame.
    if (frame > HAWK_LAP_END && loopCount > 1) {
        frame = HAWK_LAP_START;
        --loopCount;
    }
    // Without its owner the hawk jumps past its last frame, so that its next step ends it. Mend:
    // a jump to 159 short of the end (one model frame back) left it short again after every
    // step's advance of 60, so an ownerless hawk never ended; past the end it ends as meant.
    if (owner)
        SetPos(owner->pX, owner->pY, owner->pZ);
    else
        frame = endFrame * EFFECT_MODEL_FRAME;
    return 1;
}

// The hawk is hidden together with its owner: no draw when the owner is gone or its drawnCount is
// zero.
int HoEffectPatHawk::Draw(int x, int y, int z, int ax, int ay, int az) {
    smUNIT* unit = BirdOwner(owner, ownerId);
    if (!unit) return 1;
    if (live && unit->drawnCount) HoEffectPat::Draw(x, y, z, ax, ay, az);
    return 1;
}

// ---- The falcon ----

int HoEffectPatFalcon::Begin(int x, int y, int z, int ax, int ay, int az, smMODEL* skeleton, smMODEL* drawn) {
    // Both starts set the owner before this call. Without one the falcon still goes live, but its
    // first step makes it leave.
    if (owner) {
        ownerId = owner->serverId;
        SetPos(owner->pX, owner->pY + FALCON_RISE, owner->pZ);
        heading = (-owner->angleY - 2048) & ANGLE_MASK;
        owner->areaSkillCode = GetCode();
    } else {
        SetPos(x, y, z);
        heading = (-ay - 2048) & ANGLE_MASK;
    }
    SetPosOffset(0, 0, 0);
    live = 1;
    frame = 0;
    if (drawn) drawn->currentFrame = 0;
    angleX = ax;
    angleZ = az;
    // Fades in: StepState adds 6 a step, so after 41 steps it stands at -9 and is then set to 0.
    colour = -255;
    model = drawn;
    state = 0;
    stepCounter = 0;
    scripts[0] = scripts[1] = -1;
    rootBone = skeleton ? skeleton->FindMesh("Bip01") : nullptr;
    if (owner) SetPos(owner->pX, owner->pY + FALCON_RISE, owner->pZ);
    if (GetCode() == GOLDEN_FALCON) {
        smVEC3 p{};
        GetCurrentPos(&p);
        scripts[0] = StartParticleScript("Skill3ArcherGoldenFalcon1", p.x, p.y, p.z, 0.0f);
        if (scripts[0] != -1) SetParticleScriptPos(scripts[0], float(p.x), float(p.y), float(p.z));
    }
    return 1;
}

int HoEffectPatFalcon::Start(int x, int y, int z, int ax, int ay, int az, smMODEL* skeleton, smMODEL* drawn,
                             smUNIT* character, int level) {
    // Mend: the level picks rows of the falcon's tables and was read unchecked; one outside them
    // is refused. A live falcon refuses before taking the character, as in StartGolden.
    if (live || level < 0 || level >= FALCON_LEVELS) return 0;
    owner = character;
    Reset();
    // Seconds become steps: 3 seconds are 210 steps.
    duration = CompanionSkillTables.falconSeconds[level] * FALCON_STEPS_PER_SECOND;
    colours[0] = CompanionSkillTables.falconPairs[level][0];
    colours[1] = CompanionSkillTables.falconPairs[level][1];
    stepValue = FALCON_STEPS_PER_SECOND;
    return Begin(x, y, z, ax, ay, az, skeleton, drawn);
}

int HoEffectPatFalcon::StartGolden(int x, int y, int z, int ax, int ay, int az, smMODEL* skeleton,
                                   smMODEL* drawn, smUNIT* character, int seconds) {
    // Mend: a live falcon refuses the start before taking the character: taken first, a refused
    // start rebound the running falcon to a unit whose id it does not hold, and it left.
    if (live) return 0;
    owner = character;
    Reset();
    duration = seconds * FALCON_STEPS_PER_SECOND;
    return Begin(x, y, z, ax, ay, az, skeleton, drawn);
}

// Gives the root bone's place in the world at that frame, or the falcon's own point if the
// skeleton cannot be posed. It leaves the skeleton in that pose.
void HoEffectPatFalcon::BonePoint(int atFrame, int32_t out[3]) {
    smVEC3 p{};
    GetCurrentPos(&p);
    int32_t bone[3] = {0, 0, 0};
    if (AnimateBoneChain(rootBone, atFrame, angleX, heading, angleZ)) BoneSpacePoint(rootBone, 0, 0, 0, bone);
    out[0] = p.x + bone[0];
    out[1] = p.y + bone[1];
    out[2] = p.z + bone[2];
}

void HoEffectPatFalcon::Aim(const smVEC3& from, const int32_t to[3]) {
    smAnglesTo(from.x, from.y, from.z, to[0], to[1], to[2]);
    // The angles come back in the shared TransformResult, so they have to be copied before another
    // transform call overwrites it.
    attackAngles[0] = TransformResult.x & ANGLE_MASK;
    attackAngles[1] = TransformResult.y & ANGLE_MASK;
    attackAngles[2] = 0;
}

// Moves the offset and not the position, so the dive and the return are kept apart from following
// the owner. Gives the distance left after the move and writes the new point to at.
double HoEffectPatFalcon::MoveAlongAim(int distance, const int32_t goal[3], smVEC3* at) {
    smRotatePoint(0, 0, distance, attackAngles[0], attackAngles[1], 0);
    offset[0] += float(TransformResult.x);
    offset[1] += float(TransformResult.y);
    offset[2] += float(TransformResult.z);
    GetCurrentPos(at);
    const float now[3] = {float(at->x), float(at->y), float(at->z)};
    return BirdDistance(now, goal);
}

void HoEffectPatFalcon::Approach() {
    const int32_t goal[3] = {owner->pX, owner->pY + FalconState.bobHeight + FALCON_HOVER, owner->pZ};
    const double d = BirdDistance(position, goal);
    // Beyond 300 units the position closes in by 420 a step: 4200 away, it covers a tenth. The
    // limit also keeps the division clear of zero. Height is not eased but set outright, so it
    // follows the bobbing exactly.
    if (d > 300.0)
        for (int i = 0; i < 3; ++i)
            position[i] += float((goal[i] - double(position[i])) / d * 420.0);
    position[1] = float(goal[1]);
}

// The owner must not be null. The states go in order: 0 fades in, 1 finishes the arrival, 2 hovers
// and looks for a target, 3 dives, 4 plays the strike, 5 flies back and 6 settles into 2 again.
void HoEffectPatFalcon::StepState() {
    if (state >= 1) Approach();
    smVEC3 at{};
    GetCurrentPos(&at);
    const int32_t home[3] = {owner->pX, owner->pY + FALCON_RISE, owner->pZ};
    switch (state) {
    case 0:
        // Begin leaves the frame at 0, which marks the first step.
        if (frame == 0) {
            frame = BIRD_FIRST_FRAME;
            int32_t p[3];
            BonePoint(0, p);
            StartEffectObject(p[0], p[1], p[2], 56000, 1);
        }
        colour += 6;
        if (++FalconState.arrivalCounter > 40) {
            FalconState.arrivalCounter = 0;
            colour = 0;
            state = 1;
        }
        break;
    case 1:
        if (frame >= 11199) state = 2;
        break;
    case 2: {
        // 120 steps up and 120 down, 30 units each: the height rises by 3600 and returns.
        FalconState.bobHeight += FalconState.bobPhase < 120 ? 30 : -30;
        if (++FalconState.bobPhase >= 240) FalconState.bobPhase = 0;
        heading = (-owner->angleY - 2048) & ANGLE_MASK;
        if (frame >= 15999) frame = 11200;
        // The time runs out only while hovering, so a dive under way is finished first. Main sees
        // live at 0 and calls Leave.
        if (stepCounter > duration) {
            live = 0;
            break;
        }
        smUNIT* target = owner->actionTarget;
        const int motion = owner->motion ? owner->motion->stateCode : 0;
        // The attacking flag: the player's held attack; other characters show theirs by motion.
        const bool attacking = owner == PlayerUnit && bAutoAttack;
        if (target && target->inUse && target->smCharInfo.life > 0 &&
            (motion == MOTION_STATE_ATTACK || motion == MOTION_STATE_SKILL || attacking)) {
            // The point is taken once, 5000 above the target's origin; the dive does not follow a
            // target that moves on.
            attackPoint[0] = target->pX;
            attackPoint[1] = target->pY + 5000;
            attackPoint[2] = target->pZ;
            state = 3;
            if (owner == PlayerUnit) SendCompanionAttack42(owner);
        }
        break;
    }
    case 3:
        if (frame >= 19200) {
            Aim(at, attackPoint);
            // Half a turn less the aim: 0xF800 masked is 2048, so an aim of 1024 gives a heading
            // of 1024.
            heading = (0xF800 - attackAngles[1]) & ANGLE_MASK;
        }
        if (frame >= 20799) {
            frame = 20799;
            // The frame is held while the falcon covers 2048 a step. The aim is renewed every step
            // because Approach still moves the position along with the owner.
            if (MoveAlongAim(2048, attackPoint, &at) < 2000.0) {
                StartSkillEffectObject(at.x, at.y, at.z, 0, 0, 0, 0x2020001, 0);
                PlayEffectSound(8977, at.x, at.y, at.z, 0);
                state = 4;
                frame = 20800;
            }
        }
        break;
    case 4:
        if (frame >= 23999) {
            int32_t p[3];
            BonePoint(frame, p);
            // Aimed once for the whole way back. The owner's walking is made up by Approach, which
            // carries the position along.
            Aim(at, home);
            state = 5;
        }
        break;
    case 5: {
        if (frame >= 28800) frame = 24000;
        if (MoveAlongAim(1536, home, &at) < 12000.0) FalconState.closeFlag = 1;
        // Once within 12000 the flag stays set, and the ninth step counted from there ends the
        // return.
        if (FalconState.closeFlag && ++FalconState.closeCounter > 8) {
            FalconState.closeFlag = 0;
            FalconState.closeCounter = 0;
            state = 6;
            frame = 28800;
        }
        break;
    }
    case 6:
        if (frame >= 33600) {
            for (int i = 0; i < 3; ++i) {
                // The offset passes into the position, so the falcon stays where it is and
                // Approach draws it back over the owner.
                position[i] += offset[i];
                offset[i] = 0.0f;
            }
            state = 2;
            frame = 11360;
        }
        break;
    default:
        break;
    }
    // The frame runs at the pace of the state the step ends in; the dive holds its last frame.
    constexpr int FrameSteps[7] = {0, 160, 80, 160, 80, 80, 80};
    if (state == 3 && frame >= 20799) return;
    if (state >= 0 && state < 7) frame += FrameSteps[state];
}

void HoEffectPatFalcon::Leave() {
    // Mend: only its own code is cleared; a code another bird or shield wrote since belongs to
    // that effect, which would otherwise lose its binding.
    if (owner && owner->areaSkillCode == GetCode()) owner->areaSkillCode = 0;
    int32_t p[3];
    BonePoint(frame, p);
    StartEffectObject(p[0], p[1], p[2], 56000, 1);
    live = 0;
    for (int32_t& s : scripts) {
        if (s != -1) StopParticleScript(s);
        s = -1;
    }
}

int HoEffectPatFalcon::Main() {
    if (!live) return 1;
    owner = BirdOwner(owner, ownerId);
    if (owner) StepState();
    // Overtime ends a falcon that does not get back to hovering: with a duration of 210 it leaves
    // once the counter passes 910.
    if (!owner || stepCounter > duration + FALCON_OVERTIME) live = 0;
    if (!live || !owner || owner->areaSkillCode != GetCode() || BirdOwnerInTown(owner)) {
        Leave();
        return 1;
    }
    ++stepCounter;
    if (scripts[0] != -1) {
        int32_t p[3];
        BonePoint(frame, p);
        for (int i = 0; i < 3; ++i)
            scriptPoint[i] = float(p[i]);
        MoveParticleScript(scripts[0], scriptPoint[0], scriptPoint[1], scriptPoint[2]);
        if (state == 2) {
            // The second script runs while hovering: it starts on entering state 2, gets its place
            // from the next step on, and stops emitting when the falcon leaves that state.
            // Clearing the handle lets the next hover start a new one.
            if (scripts[1] == -1) {
                scripts[1] = StartParticleScript("Skill3ArcherGoldenFalcon2", p[0], p[1], p[2], 0.0f);
                return 1;
            }
            SetParticleScriptPos(scripts[1], scriptPoint[0], scriptPoint[1], scriptPoint[2]);
        } else if (scripts[1] != -1) {
            StopParticleEmit(scripts[1]);
            scripts[1] = -1;
        }
    }
    return 1;
}

int HoEffectPatFalcon::Draw(int x, int y, int z, int ax, int ay, int az) {
    smUNIT* unit = BirdOwner(owner, ownerId);
    if (!live || !unit || !unit->drawnCount || !model) return 1;
    smVEC3 at{};
    GetCurrentPos(&at);
    const int angles[3] = {angleX, heading, angleZ};
    DrawEffectModel(model, frame, at, angles, colour, x, y, z, ax, ay, az, true);
    return 1;
}
