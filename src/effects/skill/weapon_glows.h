// The glows of upgraded and aged weapons, and the arcing shot of the circle trap: particle scripts
// kept at anchors on the held weapon, or flown in an arc. None draws anything itself.
#pragma once

#include "effects/skill/skill_effect.h"

#include <cstdint>

struct smUNIT;

// Kinds of the weapon glows: the class-up glow, and the aging glows of the first and the second
// weapon.
constexpr int GLOW_KIND_CLASS_UP = 1404;
constexpr int GLOW_KIND_AGING = 1416;
constexpr int GLOW_KIND_AGING_SECOND = 1417;
// The circle-trap shot of this type flies without a script.
constexpr int CIRCLE_TRAP_SILENT = 3;

// One step of the thrown arc: the spin turns, the shot moves 768 units toward the destination and
// its vertical speed is pulled toward the destination's height; true in the step it arrives
// (below 25 map units, or past 60 steps).
bool StepThrownArc(smVEC3& pos, const smVEC3& destination, int32_t& spin, float& verticalSpeed, int frame);

class AssaCircleTrapShot : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to, int shotType);
    void Main() override;

    int32_t Spin = 0;
    int32_t ShotType = 0;
    float VerticalSpeed = 0.0f;
};

class AssaClassUpWeapon : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner);
    void Main() override;
    void StopScripts();
    void ClearScripts();

    int32_t Script2 = -1, Script3 = -1, Script4 = -1;
    int32_t Done = 0;
    int32_t Offset = 0;
    int32_t Spin = 0;
    int32_t OffsetRising = 0;

  protected:
    // The glow's scripts placed on the held weapon with the offset swinging between the bounds;
    // false when the step ends there (the glow done, no owner, or both hands empty, which ends it).
    bool PlaceGlow(int offsetLow, int offsetHigh);
    void EndGlow();
};

class AssaClassUpWeaponNew : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner, int level, int kind);
    void Main() override;
    void StopGlow(int kind);
    void StopScripts();
    void ClearScripts();

    int32_t Script2 = -1;
    int32_t Done = 0;
};

// The glow passes while the owner is there and the hand of the weapon in use shows its glow.
bool WeaponGlowHolds(const smUNIT* owner, bool ownerIsPlayer);
// Stops the aging glow of that kind on the character (the first one found); 1.
int StopWeaponAgingGlow(smUNIT* unit, int kind);
