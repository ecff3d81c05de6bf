// Units on the terrain of the stage pair: placing, moving along the heading with the stages' move
// check, falling and landing, turning toward a point, reach and line of sight.
#include "units/unit.h"

#include "base/process_globals.h"
#include "engine/engine_math.h"
#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "units/unit_client_steps.h"
#include "world/field_record.h"
#include "world/stage_pair.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kNoFloor = STAGE_NO_HEIGHT;
constexpr int kNoFloorDepth = -20480; // no floor counts as 80 units below zero
constexpr int kSettleHeight = 2048;   // 8 units: closer than this the unit stands on the floor
constexpr int kFallStart = 8192;      // a drop past 32 units starts the fall motion
constexpr int kBigLanding = 51200;    // a fall past 200 units ends in the big landing
constexpr int kSinkPerStep = 2048;    // a unit above its floor sinks 8 units per step
constexpr int kProposalGap = 2048;    // stage proposals this far apart in height differ
constexpr int kDustSide = 1024;       // landing dust 4 units left and right of the heading
constexpr int kDustUp = 2048;
constexpr int kDustSize = 20;
constexpr int kDustCode = 1100;
constexpr int kReachHeight = 16384; // 64 units
constexpr int kCastleField = 33;
constexpr int kCastleReachTwoHanded = 20480;
constexpr int kCastleReach = 13312;
constexpr int kSightLift = 8704; // the eye, 34 units above the feet
constexpr int kSightStep = 4096; // the line of sight advances 16 units per step
constexpr int kSightSteps = 40;
constexpr int kSightArrivalPlane = 12288; // 48 units
constexpr int kSightArrivalHeight = 16384;
constexpr DWORD kSightStampMs = 2000;
constexpr int kTowerMonster = 0x5030;

int StateOf(const smUNIT* unit) {
    return unit->motion ? unit->motion->stateCode : 0;
}

bool LevelAllows(const sFIELD* field, const smUNIT* unit) {
    return !field || field->MinLevel <= unit->smCharInfo.level;
}

// A stage's answer to a step: its move-check result, the destination and whether it counts.
struct Proposal {
    int result = 0;
    smVEC3 to{};
    bool counts = false;
};

// Segment test of the line of sight on one stage from a point: 1 open, 0 blocked.
int TestSegment(smSTAGE* stage, const smVEC3& from, const smROT3& angles) {
    smVEC3 p = from;
    return stage->StepAlong(&p, &angles, kSightStep);
}

} // namespace

void smUNIT::SetMoveFlag(int flag) {
    if (flag == 0) movingFlag = 0;
}

int StagePairTopHeight(int x, int z) {
    bool found = false;
    int top = 0;
    for (smSTAGE* stage : PlayStagePair.stage) {
        if (!stage) continue;
        const int h = stage->TopHeight(x, z);
        if (!found || h > top) top = h;
        found = true;
    }
    return top;
}

void smUNIT::SetPosition(int x, int y, int z, int ax, int heading, int az) {
    if (y == 0) {
        if (ownStage) y = ownStage->TopHeight(x, z);
        if (y == 0) y = StagePairTopHeight(x, z);
    }
    pX = x;
    pY = y - 512;
    pZ = z;
    floorHeight = pY;
    angleX = ax;
    angleY = heading;
    angleZ = az;
}

int smUNIT::Move(int distance) {
    const int oldSlot = stageSlot;
    stageSlot = -1;
    waterHeight = UNIT_NO_WATER;
    int slot = -1;
    int floor = floorHeight;

    if (distance == 0 || floorHeight < pY) {
        // Straight down: the floor under the unit where it stands.
        floor = kNoFloor;
        if (ownStage) {
            floor = ownStage->FindFloor(pX, pY, pZ, height);
        } else {
            for (int i = 0; i < 2; ++i) {
                smSTAGE* stage = PlayStagePair.stage[i];
                if (!stage) continue;
                // The first stage's answer stands even when it finds no floor; the second
                // takes over only by being higher.
                const int h = stage->FindFloor(pX, pY, pZ, height);
                if (slot < 0 || h > floor) {
                    floor = h;
                    slot = i;
                }
            }
        }
        if (floor == kNoFloor) floor = kNoFloorDepth;
    } else {
        const smVEC3 position{pX, pY, pZ};
        const smROT3 angles{angleX, angleY, angleZ};
        if (ownStage) {
            smVEC3 to{};
            if (ownStage->CheckMove(&position, &angles, distance, collisionRadius, height, freeOfUnits, &to) >
                0) {
                pX = to.x;
                pZ = to.z;
                floor = to.y;
            }
        } else {
            Proposal p[2];
            for (int i = 0; i < 2; ++i) {
                smSTAGE* stage = PlayStagePair.stage[i];
                if (!stage) continue;
                p[i].result = stage->CheckMove(&position, &angles, distance, collisionRadius, height,
                                               freeOfUnits, &p[i].to);
                if (p[i].result <= 0) continue;
                if (StageMoveUpperHeight != STAGE_NO_HEIGHT) waterHeight = StageMoveUpperHeight;
                p[i].counts = LevelAllows(PlayStagePair.field[i], this);
            }
            int taken = p[0].counts ? 0 : -1;
            if (p[1].counts) {
                const int h = p[0].counts ? p[0].to.y : 0, u = p[1].to.y;
                const int gap = std::abs(h - u);
                if (p[0].result == 0 || (gap >= kProposalGap && u > h) ||
                    (gap < kProposalGap && p[0].result > 1))
                    taken = 1;
            }
            if (taken >= 0) {
                pX = p[taken].to.x;
                pZ = p[taken].to.z;
                floor = p[taken].to.y;
                slot = taken;
            }
        }
    }

    // Settle on the floor, or fall toward it.
    const int state = StateOf(this);
    if (pY - floor <= kSettleHeight) {
        pY = floor;
        floorHeight = floor;
        if (state == MOTION_STATE_FALL) {
            SetMotion(fallHeight > kBigLanding ? MOTION_STATE_BIG_LANDING : MOTION_STATE_SMALL_LANDING);
            for (int side : {-kDustSide, kDustSide}) {
                smRotatePoint(side, 0, 0, 0, angleY & ANGLE_MASK, 0);
                if (UnitClientSteps.landingDust)
                    UnitClientSteps.landingDust(pX + TransformResult.x, pY + kDustUp, pZ + TransformResult.z,
                                                kDustSize, kDustSize, kDustCode);
            }
        }
    } else {
        const int drop = pY - floor;
        if (state != MOTION_STATE_FALL && drop > kFallStart) {
            fallHeight = drop;
            SetMotion(MOTION_STATE_FALL);
        }
        pY -= kSinkPerStep;
        floorHeight = floor;
    }

    // A new stage: the motion is chosen again when the kind of area changed.
    if (slot < 0) {
        stageSlot = oldSlot;
    } else {
        stageSlot = slot;
        if (slot != oldSlot) {
            const sFIELD* field = PlayStagePair.field[slot];
            const int type = field ? field->FieldType : 0;
            const bool changed = oldSlot < 0 || type != stageFieldType;
            stageFieldType = type;
            if (changed && motion) SetMotion(motion->stateCode);
        }
    }
    return 1;
}

void smUNIT::FindStageSlot() {
    stageSlot = -1;
    smSTAGE* first = PlayStagePair.stage[0];
    if (!first) return;
    stageSlot = 0;
    if (first->FindFloor(pX, pY, pZ, height) == STAGE_NO_HEIGHT && PlayStagePair.stage[1]) stageSlot = 1;
}

int smUNIT::MoveForward(int units) {
    return Move(units * 256);
}

int smUNIT::FaceTo(int x, int z) {
    walkTargetX = int(uint32_t(x & 0xFFFFFF) << 8);
    walkTargetZ = int(uint32_t(z) << 8);
    angleY = smHeadingTo(pX, pZ, walkTargetX, walkTargetZ) & ANGLE_MASK;
    return angleY;
}

int smUNIT::WalkTo(int x, int z) {
    const int heading = FaceTo(x, z);
    movingFlag = 1;
    if (controller == UNIT_CONTROL_LOCAL) SetMotion(runFlag ? MOTION_STATE_RUN : MOTION_STATE_WALK);
    return heading;
}

int smUNIT::TryAttackPoint(int x, int y, int z, int reach, int start) {
    const sFIELD* field = GetUnitField(this);
    int limit = kReachHeight;
    if (field && field->FieldNumber == kCastleField) {
        limit = twoHanded ? kCastleReachTwoHanded : kCastleReach;
        int doorZ = 0;
        if (UnitClientSteps.castleDoorStanding && UnitClientSteps.castleDoorStanding(&doorZ) &&
            (pZ < doorZ) != (z < doorZ))
            return 0;
    }
    if (std::abs(pY - y) > limit) return 0;
    const int r = reach >> 8;
    if (GetSquaredDistance(pX, pZ, x, z) >= r * r) return 0;
    const int state = StateOf(this);
    if (state == MOTION_STATE_ATTACK || state == MOTION_STATE_DIE || state == MOTION_STATE_SKILL) return 0;
    if (!start) return 1;
    if (smCharInfo.kind == UNIT_KIND_PLAYER && (!field || field->FieldType == FIELD_TYPE_TOWN)) return 1;
    SetMotion(MOTION_STATE_ATTACK);
    angleY = smHeadingTo(pX, pZ, x, z) & ANGLE_MASK;
    targetX = x;
    targetY = y;
    targetZ = z;
    return 1;
}

int smUNIT::HasLineToTarget(smUNIT* target) {
    if (!target) return 0;
    if (target->smCharInfo.monsterCode == kTowerMonster) return 1;
    smVEC3 probe{pX, pY + kSightLift, pZ};
    smAnglesTo(probe.x, probe.y, probe.z, target->pX, target->pY, target->pZ);
    const smROT3 angles{TransformResult.x & ANGLE_MASK, TransformResult.y & ANGLE_MASK, 0};
    int deadline = -1;
    for (int step = 0; step < kSightSteps; ++step) {
        const smVEC3 from = probe;
        smRotatePoint(0, 0, kSightStep, angles.x, angles.y, angles.z);
        probe = smVEC3{from.x + TransformResult.x, from.y + TransformResult.y, from.z + TransformResult.z};

        int open = 1;
        if (ownStage) {
            open = TestSegment(ownStage, from, angles);
        } else {
            if (PlayStagePair.stage[0]) open = TestSegment(PlayStagePair.stage[0], from, angles);
            if (open == 1 && PlayStagePair.stage[1]) open = TestSegment(PlayStagePair.stage[1], from, angles);
        }

        if (actionTarget && std::abs(probe.x - target->pX) < kSightArrivalPlane &&
            std::abs(probe.z - target->pZ) < kSightArrivalPlane &&
            std::abs(probe.y - target->pY) < kSightArrivalHeight && deadline < 0)
            deadline = step + 2;
        if (deadline >= 0 && step > deadline) return 1;
        if (!open) return 0;
    }
    return 1;
}

int smUNIT::HasLineToTargetTimed(smUNIT* target) {
    if (GameClock - lineOfSightTime < kSightStampMs) return 1;
    return HasLineToTarget(target);
}

int GetSquaredDistance(int x1, int z1, int x2, int z2) {
    // Mend: the squares were summed in 32 bits, so two points 46,341 units or more apart wrapped
    // to a small or negative square and counted as near (an attack from 50,000 units away landed).
    // The sum is taken in 64 bits and a square beyond the int range stays at its largest value.
    const int64_t dx = (int64_t(x1) - x2) >> 8, dz = (int64_t(z1) - z2) >> 8;
    return static_cast<int>(std::min<int64_t>(dx * dx + dz * dz, INT32_MAX));
}

int GetDistanceWithinCube(int ax, int ay, int az, int bx, int by, int bz, int limit) {
    return std::abs(ax - bx) < limit && std::abs(ay - by) < limit && std::abs(az - bz) < limit;
}
