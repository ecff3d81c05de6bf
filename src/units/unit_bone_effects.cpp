// The effects a unit's bones carry on the screen: a monster's attack trails and hand effects, and
// the weapon glow pulse on the render colour while a weapon is drawn.
#include "units/unit.h"

#include "base/process_globals.h"
#include "effects/objects/effect_services.h"
#include "effects/starters/monster_starters.h"
#include "engine/model.h"
#include "engine/render_effects.h"
#include "engine/render_pipeline.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"

namespace {

constexpr int MONSTER_ATTACK_EFFECT_STEPS = 70;
constexpr int MONSTER_FINGER_HIT_EFFECT = 29000;

// The saved render colour while a glowing weapon is drawn.
int32_t SavedColour[4];

} // namespace

int smUNIT::StartMonsterAttackEffect() {
    const char key = motion ? motion->keyChar : 0;
    switch (smCharInfo.monsterCode) {
    case 0x1460:
        if (smCharInfo.level > 64) StartDoomGuardAttack(this);
        break;
    case 0x1680:
        if (key != 'L') StartGhoBoneTrail(this, MONSTER_ATTACK_EFFECT_STEPS);
        break;
    case 0x1810:
        if (key != 'B') StartDevilBirdTrails(this);
        break;
    case 0x1830:
        if (key == 'P')
            StartWingTrails(this, MONSTER_ATTACK_EFFECT_STEPS);
        else
            StartTailTrails(this, MONSTER_ATTACK_EFFECT_STEPS);
        break;
    case 0x1860:
        StartAswBoneTrail(this);
        break;
    case 0x2307:
        StartWeaponBoneTrail(this, MONSTER_ATTACK_EFFECT_STEPS);
        break;
    default:
        break;
    }
    return 1;
}

void smUNIT::DrawMonsterHandEffects() {
    const int code = smCharInfo.monsterCode;
    const bool dying = motion && motion->stateCode == MOTION_STATE_DIE;
    int x, y, z;
    switch (code) {
    case 0x1180:
        // The finger bones stand in the hand slots.
        for (smMESH* bone : {leftHand.bone, rightHand.bone})
            if (GetBonePosition(bone, &x, &y, &z)) StartMonsterHitEffect(x, y, z, MONSTER_FINGER_HIT_EFFECT);
        break;
    case 0x1220:
        if (!dying && GetBonePosition(leftHand.bone, &x, &y, &z)) StartMonsterHandEffect(code, this, x, y, z);
        break;
    case 0x1270:
        if (!dying && GetBonePosition(leftHand.bone, &x, &y, &z))
            StartMonsterHandEffect(code, this, x, y + 5 * 256, z);
        break;
    case 0x1340:
        if (!dying) StartMonsterHandEffect(code, this, pX, pY, pZ);
        break;
    default:
        break;
    }
}

int32_t WeaponGlowTint[3] = {};

int SetWeaponGlowColour(const int32_t* glow) {
    smPIPELINE& p = MainPipeline;
    SavedColour[0] = p.colourOffsetR;
    SavedColour[1] = p.colourOffsetG;
    SavedColour[2] = p.colourOffsetB;
    SavedColour[3] = p.colourOffsetA;
    if (!glow) return 0;
    p.colourOffsetR += WeaponGlowTint[0];
    p.colourOffsetG += WeaponGlowTint[1];
    p.colourOffsetB += WeaponGlowTint[2];
    int shift = (int8_t)(glow[4] & UNIT_GLOW_SHIFT_MASK);
    if (shift == 0) return 0;
    if (shift < 0) {
        p.colourOffsetR += glow[0];
        p.colourOffsetG += glow[1];
        p.colourOffsetB += glow[2];
        p.colourOffsetA += glow[3];
        return 0;
    }
    // Mend: the pulse word travels in the unit streams, and a shift of 31 or more took a power of
    // two past the clock's width (undefined, a pulse of garbage); it is held to 30.
    if (shift > 30) shift = 30;
    const uint32_t period = 1u << shift;
    uint32_t o = GameClock & (period - 1);
    if (GameClock & period) o = period - 1 - o;
    const int64_t t = o;
    p.colourOffsetR += (int32_t)((glow[0] * t) >> shift);
    p.colourOffsetG += (int32_t)((glow[1] * t) >> shift);
    p.colourOffsetB += (int32_t)((glow[2] * t) >> shift);
    if (glow[3] < 0)
        p.colourOffsetA += (int32_t)((glow[3] * t) >> shift);
    else
        p.colourOffsetA -= glow[3];
    const int effect = (glow[4] >> UNIT_GLOW_EFFECT_SHIFT) & 0xFF;
    if (effect) SelectRenderEffect(effect - 1, 14);
    const int pulse = (int)((t * 256) >> shift);
    return pulse < 1 ? 1 : pulse;
}

void RestoreRenderColour() {
    smPIPELINE& p = MainPipeline;
    p.colourOffsetR = SavedColour[0];
    p.colourOffsetG = SavedColour[1];
    p.colourOffsetB = SavedColour[2];
    p.colourOffsetA = SavedColour[3];
    SelectRenderEffect(-1, 14);
}
