// One logic step (1/70 s) of a unit: the own character's walking, running and motions, the
// playback of a network unit's position ring, and the tail every stepped unit shares.
#include "units/unit.h"

#include "base/process_globals.h"
#include "engine/engine_math.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "net/unit_finders.h"
#include "units/model_cache.h"
#include "world/char_near.h"
#include "world/field_record.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t FRAME_ADVANCE = 0xFFFF0000u;
constexpr int STAND_DISTANCE = 32; // fine units: a record this near is stood on
constexpr int RUN_DISTANCE = 512;  // fine units: a record this far is run to
constexpr int WALK_FACTOR = 180;   // x / 256 outside towns
constexpr int RUN_FACTOR = 460;    // x / 256
constexpr int PROJECTILE_STEPS = 121;
constexpr int IMPACT_STEPS = 8;
constexpr int REFIND_FLOOR_EVERY = 64;

int StateOf(const smUNIT* unit) {
    return unit->motion ? unit->motion->stateCode : 0;
}

bool IsRepeating(const smUNIT* unit) {
    return unit->motion && unit->motion->repeat;
}

int MoveSpeedIndex(const smUNIT* unit) {
    return std::clamp(unit->smCharInfo.moveSpeed - 1, 0, 8);
}

// At the end of the motion: loop a repeating one, else hold its last frame.
void HoldOrLoop(smUNIT* unit) {
    if (unit->frame < unit->motionEndTick) return;
    if (IsRepeating(unit))
        unit->frame -= unit->motionEndTick - unit->motionStartTick;
    else
        unit->frame = unit->motionEndTick - 80 > unit->motionStartTick ? unit->motionEndTick - 80
                                                                       : unit->motionStartTick;
}

void StepNetworkUnit(smUNIT* unit) {
    if (unit->ringIndex == unit->ringWriteIndex) {
        const int state = StateOf(unit);
        if (state != MOTION_STATE_STAND && state != MOTION_STATE_DIE && state != MOTION_STATE_WARP &&
            state != MOTION_STATE_ATTACK && state != MOTION_STATE_SKILL)
            unit->SetMotion(MOTION_STATE_STAND);
        unit->frame += 80;
        if (unit->frame >= unit->motionEndTick) {
            if (state == MOTION_STATE_ATTACK || state == MOTION_STATE_SKILL)
                unit->SetMotion(MOTION_STATE_STAND);
            else
                HoldOrLoop(unit);
        }
        return;
    }
    const smUNIT_RING_RECORD& r = unit->ring[static_cast<uint32_t>(unit->ringIndex) & (UNIT_RING_SIZE - 1)];
    unit->angleX = r.angleX & ANGLE_MASK;
    unit->angleY = r.heading & ANGLE_MASK;
    unit->angleZ = r.angleZ & ANGLE_MASK;
    if (r.motionIndex == 0) {
        const int64_t d = std::llabs(int64_t(r.x) - unit->pX) + std::llabs(int64_t(r.y) - unit->pY) +
                          std::llabs(int64_t(r.z) - unit->pZ);
        const int state = StateOf(unit);
        if (d <= STAND_DISTANCE) {
            if (state != MOTION_STATE_STAND) unit->SetMotion(MOTION_STATE_STAND);
        } else if (state != MOTION_STATE_WALK && state != MOTION_STATE_RUN) {
            if (d < RUN_DISTANCE || !unit->SetMotion(MOTION_STATE_RUN)) unit->SetMotion(MOTION_STATE_WALK);
        }
    }
    unit->pX = r.x;
    unit->pY = r.y;
    unit->pZ = r.z;
    unit->floorHeight = r.y;
    if (r.targetId == 0)
        unit->actionTarget = nullptr;
    else if (!unit->actionTarget || unit->actionTarget->serverId != r.targetId)
        unit->actionTarget = FindUnitById(static_cast<int>(r.targetId));

    if (r.frameWord < FRAME_ADVANCE) {
        // A record names a motion of the same model; an index the model lacks is not played.
        if (r.motionIndex != 0 && (r.motionIndex != unit->motionIndex || !unit->motion)) {
            const int secondary = (r.frameWord >> 24) && unit->hasSecondary;
            unit->secondaryActive = secondary;
            unit->SetMotionIndex(r.motionIndex, unit->hasSecondary);
        }
        unit->frame = static_cast<int>(r.frameWord & 0xFFFFFF);
    } else {
        unit->frame += static_cast<int>(r.frameWord & 0xFFFF);
    }
    unit->motionEvent = r.eventCode;
    unit->ringEventCode = r.eventCode;
    unit->frameSpeed = UNIT_DEFAULT_FRAME_SPEED;
    if (unit->frame < unit->motionStartTick) unit->frame = unit->motionStartTick;
    if (unit->frame >= unit->motionEndTick) HoldOrLoop(unit);
    unit->skillStrike = 0;
    if (unit->smCharInfo.kind == UNIT_KIND_PLAYER) {
        unit->armourRow = r.armourRow;
        unit->leftRow = r.leftRow;
        unit->rightRow = r.rightRow;
    }
    ++unit->ringIndex;
    if (unit->ringIndex % REFIND_FLOOR_EVERY == 0 && unit->smCharInfo.kind != UNIT_KIND_MONSTER)
        unit->Move(0);
    unit->lastMotionState = StateOf(unit);
    unit->ready = 1;
}

void StepOwnCharacter(smUNIT* unit) {
    const int state = StateOf(unit);
    if (state >= 1 && state <= 255) {
        if (unit->smCharInfo.life == 0) unit->smCharInfo.life = unit->smCharInfo.lifeMax / 2;
        if (unit->movingFlag) {
            unit->walkSpeed = (MoveSpeedIndex(unit) + 25) * 10;
            if (unit->remainingWalkSteps > 0 && --unit->remainingWalkSteps == 0) unit->movingFlag = 0;
            if (unit->projectileState == 0) unit->actionTarget = nullptr;
            if (!unit->headModel || unit->smCharInfo.weightLimit < unit->smCharInfo.weight) unit->runFlag = 0;
            const bool run = unit->runFlag && unit->projectileState == 0 && unit->smCharInfo.stamina != 0;
            const int oldX = unit->pX, oldZ = unit->pZ;
            if (run) {
                if (state != MOTION_STATE_FALL && state != MOTION_STATE_RUN)
                    unit->SetMotion(MOTION_STATE_RUN);
                unit->Move(unit->walkSpeed * RUN_FACTOR / 256);
            } else {
                if (state != MOTION_STATE_FALL && state != MOTION_STATE_WALK)
                    unit->SetMotion(MOTION_STATE_WALK);
                const bool town = unit->stageFieldType == FIELD_TYPE_TOWN;
                unit->Move(town ? unit->walkSpeed : unit->walkSpeed * WALK_FACTOR / 256);
            }
            // Another character in the way: step back once, then stand against it.
            if (unit->pX != oldX || unit->pZ != oldZ || unit->touchingUnit) {
                if (!FindCharNear(unit->pX, unit->pY, unit->pZ)) {
                    unit->touchingUnit = 0;
                } else if (!unit->touchingUnit) {
                    unit->pX = oldX;
                    unit->pZ = oldZ;
                    unit->touchingUnit = FindCharNear(unit->pX, unit->pY, unit->pZ) ? 1 : 0;
                    unit->freeOfUnits = !unit->touchingUnit;
                }
            }
            unit->frameSpeed = unit->walkSpeed < 351 ? unit->walkSpeed * 80 / 300 : 93;
        } else {
            if (state != MOTION_STATE_FALL && state != MOTION_STATE_STAND)
                unit->SetMotion(MOTION_STATE_STAND);
            if (unit->floorHeight < unit->pY) unit->Move(0);
            unit->frameSpeed = UNIT_DEFAULT_FRAME_SPEED;
        }
    }
    const int now = StateOf(unit);
    if (now == MOTION_STATE_ATTACK || now == MOTION_STATE_SKILL)
        unit->frameSpeed = unit->motionRepeatCount > 0 && unit->motionRepeatSpeed
                               ? unit->motionRepeatSpeed
                               : unit->attackSpeedFactor * 80 / 256;
    else if (now == MOTION_STATE_HIT || now == MOTION_STATE_EAT)
        unit->frameSpeed = 92;

    unit->frame += unit->frameSpeed;
    if (unit->frame >= unit->motionEndTick) {
        if (now == MOTION_STATE_DIE) {
            unit->frame = unit->motionEndTick - 80; // held until a return is chosen
        } else if (IsRepeating(unit)) {
            unit->frame -= unit->motionEndTick - unit->motionStartTick;
        } else if (unit->motionRepeatCount > 0) {
            --unit->motionRepeatCount;
            unit->frame = unit->motionStartTick;
        } else {
            const int queued = unit->queuedMotionState;
            unit->queuedMotionState = 0;
            if (!queued || !unit->SetMotion(queued)) unit->SetMotion(MOTION_STATE_STAND);
        }
    }
    unit->ringEventCode = static_cast<int16_t>(unit->motionEvent);
    unit->RecordRingEntry();
}

} // namespace

void smUNIT::RecordRingEntry() {
    ringIndex = (ringIndex + 1) & (UNIT_RING_SIZE - 1);
    smUNIT_RING_RECORD& r = ring[ringIndex];
    r.x = pX;
    r.y = pY;
    r.z = pZ;
    r.angleX = static_cast<int16_t>(angleX);
    r.heading = static_cast<int16_t>(angleY);
    r.angleZ = static_cast<int16_t>(angleZ);
    r.motionIndex = static_cast<int16_t>(motionIndex);
    r.frameWord =
        (static_cast<uint32_t>(secondaryActive ? 1 : 0) << 24) | (static_cast<uint32_t>(frame) & 0xFFFFFF);
    r.targetId = actionTarget ? actionTarget->serverId : 0;
    r.armourRow = armourRow;
    r.leftRow = leftRow;
    r.rightRow = rightRow;
    r.eventCode = ringEventCode;
}

void smUNIT::PullBackFrame(int percent) {
    frame -= percent * frameSpeed / 100;
}

void smUNIT::StepProjectile() {
    if (projectileState == 1) {
        if (++projectileAge >= PROJECTILE_STEPS) projectileState = 0;
    } else if (projectileState >= 2) {
        if (++projectileState > IMPACT_STEPS) projectileState = 0;
    }
}

int smUNIT::Main() {
    if (!bodyModel || loading || !motion) return 0;
    if (bodyEntry && bodyEntry->refCount < 1) {
        ReleaseModels();
        return 0;
    }
    if (controller == UNIT_CONTROL_LOCAL)
        StepOwnCharacter(this);
    else if (controller == UNIT_CONTROL_NETWORK)
        StepNetworkUnit(this);
    else
        return 1; // the server's own monsters are stepped by its controller

    if (projectileState) StepProjectile();
    if (appearanceFade < 0) appearanceFade = std::min(appearanceFade + 4, 0);
    if (appearanceFade > 0) appearanceFade = std::max(appearanceFade - 4, 0);
    ++stepCounter;
    ++motionStepCounter;
    return 1;
}
