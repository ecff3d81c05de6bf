// The generic shots between two points: rays that flash and thin out, homing sparks and orbs that
// curve into their target, fire and ice shots that fly straight and burst, javelins flown along an
// aim, shots that carry a model effect (Column of Water, Twist Javelin); and the single spark that
// is thrown up and falls into a point below it.
#pragma once

#include "effects/skill/skill_effect.h"

#include <cstdint>

struct smUNIT;

// Shot kinds.
enum : int32_t {
    SHOT_RAY = 100,
    SHOT_CHAIN_SPARK = 120,
    SHOT_COLUMN_OF_WATER = 130,
    SHOT_FIRE = 140,
    SHOT_ICE = 150,
    SHOT_FIRE_BIG = 160,
    SHOT_LIGHT_ORB = 170,
    SHOT_RAY2 = 180,
    SHOT_RAY2_LONG = 190,
    SHOT_SPARK = 200,
    SHOT_RAY3 = 210,
    SHOT_TWIST_JAVELIN = 0x6020002,
    SHOT_FIRE_JAVELIN = 0x6020004,
    SHOT_SNIPPY_FEAR = 0x6100004,
    SHOT_RAY4 = 0x50080002,
};

constexpr int SHOT_HIT_TARGET_MAX = 20;
// The points of a ray and the distance between them.
constexpr int SHOT_RAY_POINTS = 21;
constexpr float SHOT_RAY_SPACING = 7500.0f;

class cASSAPARTSHOT : public cAssaSkillEffect {
  public:
    cASSAPARTSHOT();
    void Start(const smVEC3* from, const smVEC3* to, int kind);
    void StartWithModel(const smVEC3* from, const smVEC3* to, cASSAEFFECT* carried, int kind);
    // At most SHOT_HIT_TARGET_MAX characters are kept; a longer list is cut there.
    void SetHitTargets(smUNIT* const* targets, int count);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    int32_t ShotWidth = 0;
    int32_t ShotState = 0;
    int32_t ShotKind = 0;
    // Mend: the carried model effect is valid only while CarriedHandle resolves: the table may
    // delete it before the shot ends, and writing its frame or position then is a use after free.
    cASSAEFFECT* Carried = nullptr;
    LiveEffectHandle CarriedHandle;
    float VelocityF[3] = {};
    int32_t AimAngle[3] = {};
    int32_t HasHitTargets = 0;
    smUNIT* HitTargets[SHOT_HIT_TARGET_MAX] = {};
    int32_t HitTargetCount = 0;

  private:
    // The carried effect while it is still in the table, else null (and Carried is cleared).
    cASSAEFFECT* CarriedEffect();
    void MainRay();
    void MainHoming();
    void MainStraight();
    void MainJavelin();
    void MainTwistJavelin();
    // False when the step ends without the closing step.
    bool MainColumnOfWater();
};

class cASSAPARTSPARK : public cASSAEFFECT {
  public:
    void Start(const smVEC3* point);
    void StartWithTexture(const smVEC3* point, const char* texture);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    float VelocityF[3] = {};

  private:
    void Throw(const smVEC3* point, int scatter, int material);
};

// The distance between two world points in map units, each difference cut to whole map units.
float ShotDistance(const smVEC3& a, const smVEC3& b);
