// The step every unit takes each logic step (1/70 s), whichever program runs it: the controller
// of its kind (the client's own character and network units through UnitClientSteps, a portrait's
// copy, the server's own kinds through UnitServerStep), then the shared tail: the projectile in flight, the
// fade and the counters.
#include "units/unit.h"

#include "base/process_globals.h"
#include "engine/engine_math.h"
#include "gamedata/motion_states.h"
#include "units/model_cache.h"
#include "units/unit_client_steps.h"
#include "units/unit_server_step.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

sUNIT_CLIENT_STEPS UnitClientSteps = {};
int (*UnitServerStep)(smUNIT* unit) = nullptr;

namespace {

constexpr int PROJECTILE_FINE = 256; // fine units per world unit
constexpr int PROJECTILE_STEPS = 121;
constexpr int IMPACT_STEPS = 8;
constexpr int PROJECTILE_STEP = 8 * PROJECTILE_FINE;
constexpr int PROJECTILE_HAND_STEP = 6 * PROJECTILE_FINE;
constexpr uint32_t BOW_CATEGORY = 0x01060000;
constexpr int HIT_REACH = 64 * PROJECTILE_FINE;
constexpr int HIT_HEIGHT = 80 * PROJECTILE_FINE;

// A portrait's copy only plays its motion, going back to standing at its end, and its face.
void StepPortraitCopy(smUNIT* unit) {
    unit->frame += UNIT_DEFAULT_FRAME_SPEED;
    if (unit->frame >= unit->motionEndTick) unit->SetMotion(MOTION_STATE_STAND);
    if (unit->expression) {
        unit->expressionFrame += UNIT_DEFAULT_FRAME_SPEED;
        if (unit->expressionFrame >= unit->expressionEnd) unit->expression = nullptr;
    }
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
    smUNIT* target = actionTarget;
    const bool glows = smCharInfo.kind == UNIT_KIND_PLAYER || savedKind == UNIT_KIND_PLAYER;
    if (projectileState >= 2) {
        // The impact lingers on the target, and the glow with it.
        if (target) {
            projectileX = target->pX;
            projectileY = target->pY;
            projectileZ = target->pZ;
        }
        if (glows && UnitClientSteps.projectileGlow)
            UnitClientSteps.projectileGlow(this, projectileX, projectileY, projectileZ);
        if (++projectileState > IMPACT_STEPS) projectileState = 0;
        return;
    }
    if (projectileState != 1) return;
    const bool handWeapon = weaponCode && (static_cast<uint32_t>(weaponCode) & 0xFFFF0000u) != BOW_CATEGORY;
    const int step = handWeapon ? PROJECTILE_HAND_STEP : PROJECTILE_STEP;
    const int pitch = projectileAngles[0] & ANGLE_MASK, heading = projectileAngles[1] & ANGLE_MASK;
    const int64_t level = (static_cast<int64_t>(step) * CosTable[pitch]) >> 16;
    projectileX += static_cast<int>((level * SinTable[heading]) >> 16);
    projectileZ += static_cast<int>((level * CosTable[heading]) >> 16);
    projectileY -= static_cast<int>((static_cast<int64_t>(step) * SinTable[pitch]) >> 16);
    if (glows && UnitClientSteps.projectileGlow)
        UnitClientSteps.projectileGlow(this, projectileX, projectileY, projectileZ);
    if (++projectileAge >= PROJECTILE_STEPS) {
        projectileState = 0;
        return;
    }
    if (!target || criticalValue < 0) return;
    if (std::abs(projectileX - target->pX) >= HIT_REACH || std::abs(projectileZ - target->pZ) >= HIT_REACH ||
        std::abs(projectileY - target->pY) >= HIT_HEIGHT)
        return;
    projectileState = 2;
    const int x = target->pX, y = target->pY + 22 * PROJECTILE_FINE, z = target->pZ;
    if (UnitClientSteps.projectileImpact) UnitClientSteps.projectileImpact(this, x, y, z);
    if (this == PlayerUnit) pendingImpactValue = 0;
}

int smUNIT::Main() {
    // The flags belong to the own inventory.
    if (controller == UNIT_CONTROL_LOCAL && UnitClientSteps.markTimedItems) UnitClientSteps.markTimedItems();
    if (!bodyModel || loading || !motion) return 0;
    if (bodyEntry && bodyEntry->refCount < 1) {
        ReleaseModels();
        return 0;
    }
    if (controller == UNIT_CONTROL_LOCAL) {
        if (UnitClientSteps.stepOwn) UnitClientSteps.stepOwn(this);
    } else if (controller == UNIT_CONTROL_NETWORK) {
        if (UnitClientSteps.stepNetwork) UnitClientSteps.stepNetwork(this);
    } else if (controller == UNIT_CONTROL_PORTRAIT)
        StepPortraitCopy(this); // also the server's kind 101
    else if (!UnitServerStep || !UnitServerStep(this) || !inUse)
        return 1; // an unknown kind, or a server unit removed by its own step

    if (projectileState) StepProjectile();
    if (appearanceFade < 0) appearanceFade = std::min(appearanceFade + 4, 0);
    if (appearanceFade > 0) appearanceFade = std::max(appearanceFade - 4, 0);
    ++stepCounter;
    ++motionStepCounter;
    return 1;
}
