// The Runic Guardian monsters' and boss's attacks: the boss's homing shot that links the
// characters it hit by lightning, one lightning link, the boss's charged skill and the fan of
// shots it rains, and the plain monster's straight shot.
#pragma once

#include "effects/skill/skill_effect.h"

#include <cstdint>

struct smUNIT;
class smMESH;

// The most characters one boss hit links.
constexpr int RUNIC_GUARDIAN_HIT_MAX = 100;
// The kind of the boss's shots that strike where they land.
constexpr int RUNIC_GUARDIAN_SHOT_STRIKE = 4;

class AssaRunicGuardianBossHit : public cAssaHomingBall {
  public:
    // A list longer than RUNIC_GUARDIAN_HIT_MAX is cut there.
    void Start(const smVEC3* from, smUNIT* target, const float* velocity, int delay, smUNIT* const* hitList,
               int count);
    void Main() override;

    smUNIT* HitList[RUNIC_GUARDIAN_HIT_MAX] = {};
    int32_t HitCount = 0;
    int32_t PlayerIndex = -1;
    // The ids the hit characters had at the start.
    uint32_t HitIds[RUNIC_GUARDIAN_HIT_MAX] = {};

  private:
    void Strike();
};

class AssaRunicGuardianBossShot : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to, const float* velocity, int kind);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    float FlightVelocity[3] = {};
    int32_t Reserved = 0;
    float FlightPos[3] = {};
    float FlightDest[3] = {};
    uint8_t HitFlag = 0;
};

class AssaRunicGuardianBossSkill : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner, int duration);
    void Main() override;
};

constexpr int RUNIC_GUARDIAN_LIGHT_FRAMES = 3;

class AssaRunicGuardianLight : public cAssaSkillEffect {
  public:
    void Start(smUNIT* unitA, smUNIT* unitB, bool useBone, bool scriptAtA, bool scriptAtB);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    int32_t FrameMaterial[RUNIC_GUARDIAN_LIGHT_FRAMES] = {};
    int32_t FrameDelay = 1;
    int32_t FrameIndex = 0;
    int32_t Script2 = -1;
    smUNIT* UnitA = nullptr;
    smUNIT* UnitB = nullptr;
    uint8_t UnitAIsPlayer = 0;
    uint8_t UnitBIsPlayer = 0;
    smMESH* EffectBone = nullptr;
    smVEC3 PointA{};
    smVEC3 PointB{};
    uint32_t UnitAId = 0, UnitBId = 0;
};

class AssaRunicGuardianShot : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to);
    void Main() override;

    smROT3 FlightAngle{};
};
