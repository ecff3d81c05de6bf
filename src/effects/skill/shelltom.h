// The Shelltom items' and monsters' effects: the thrown shell that spins along an arc and bursts
// where it lands, and the glow of a Shelltom-enhanced weapon, a row of pulsing flares along the
// held weapon with a larger one near the tip of some kinds.
#pragma once

#include "effects/master/effect_faces.h"
#include "effects/skill/skill_effect.h"

#include <cstdint>

struct smUNIT;
class smMODEL;

// The kind of the weapon glow, by which its starter renews it.
constexpr int SHELLTOM_GLOW_KIND = 1407;
// The thrown shell of this type has no trail and bursts with its own sound and script.
constexpr int SHELLTOM_SHOT_BAM = 3;
constexpr int SHELLTOM_GLOW_POINTS = 10;

class AssaShelltomShot : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to, int type);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    int32_t Reserved[2] = {};
    int32_t Spin = 0;
    smMODEL* ShotModel = nullptr;
    int32_t ShotType = 0;
    float VerticalSpeed = 0.0f;
};

class AssaShelltomUpWeapon2 : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner, int life, int type);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    int32_t Done = 0;
    int32_t Reserved = 0;
    int32_t BaseSize = 0;
    int32_t Rising = 0;
    int32_t Pulse = 0;
    // At most SHELLTOM_GLOW_POINTS: longer weapons are cut there.
    int32_t PointCount = 0;
    smVEC3 Points[SHELLTOM_GLOW_POINTS] = {};
    int32_t TipSize = 0;
    int32_t TipIndex = 0;
    int32_t HasTip = 0;
    EffectFace TipFace{};

  private:
    // The points in the space of the hand that holds the weapon; false with both hands empty. Sets
    // `leftHand` when the left hand's item is used.
    bool FillHandPoints(bool& leftHand);
};
