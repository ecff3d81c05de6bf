// What falls from the sky onto the ground: a particle script flown in a straight line at 8 map
// units a step toward a point until it passes below the ground of the loaded stages (the impact)
// or its fuse runs out. The falling fire and the Press of Deity, the fire and ice meteors of
// monster skills, and the Chaos Kara meteor with its own impact.
#pragma once

#include "effects/skill/skill_effect.h"

#include <cstdint>

// The kind code of the Press of Deity: its own delayed script and impact.
constexpr int SKY_KIND_PRESS_OF_DEITY = 0x50100002;
// Steps a started script may fall before it is stopped without an impact.
constexpr int SKY_FALL_FUSE = 700;

class AssaSkyParticle : public cAssaSkillEffect {
  public:
    // Start kinds 1 and 2 start their script at once; any other value is a delay in steps.
    void Start(const smVEC3* from, const smVEC3* to, int startKind, int kindCode);
    void Main() override;

    float FallPos[3] = {};
    float FallVelocity[3] = {};
    int32_t Fuse = 0;
    int32_t StartDelay = 0;
    uint8_t Started = 0;
    int32_t SkyKind = 0;

  protected:
    // The fall toward the target, the start value kept, the immediate script (none for null),
    // the life, the fuse and the fall sound.
    void StartFall(const smVEC3* from, const smVEC3* to, int startValue, const char* immediateScript);
    // One step of the fall, the impact started through `impact` at the point it strikes, and the
    // delayed script started once its delay has run out.
    void StepFall(void (*impact)(const smVEC3& point, int value), int impactValue, const char* delayedScript);
};

// The fire and ice meteors of monster skills: types 0 and 1 fire, 2 and 3 ice.
class AssaSkyMeteoParticle : public AssaSkyParticle {
  public:
    void Start(const smVEC3* from, const smVEC3* to, int startDelay, int meteorType);
    void Main() override;

    int32_t MeteorType = 0;
};

// The Chaos Kara meteor: start flag 1 starts at once, any other value is a delay in steps.
class ZeltAssaChaosKaraMeteo : public AssaSkyParticle {
  public:
    void Start(const smVEC3* from, const smVEC3* to, int startFlag);
    void Main() override;
};

// The Chaos Kara meteor's impact: a blue light, the hit script and a camera shake that fades
// out at 500 map units from the player.
void StartChaosKaraMeteoHit(const smVEC3& point);
