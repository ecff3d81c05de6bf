// The remaining class skills' effects: the Pikeman's Vanish held on him, the Priestess's Vigor
// Ball and her kept auras (Blessing Krishna, Virtual Life on a party member), the Shaman's dark
// shots with a hit chosen by code, and the Atalanta's Triumph of Valhalla, thrown to a
// character's right hand and then held there.
#pragma once

#include "effects/skill/tier5_effects.h"

#include <cstdint>

struct smUNIT;
class smMESH;

constexpr int EFFECT_KIND_BLESSING_KRISHNA = 0x7100004;
constexpr int EFFECT_KIND_VIRTUAL_LIFE = 0x7040004;
constexpr int EFFECT_KIND_TRIUMPH_OF_VALHALLA = 0x6040002;
constexpr int EFFECT_KIND_HELL_OF_VALHALLA = 0x6080001;
// Hit codes of the Shaman's shots: a monster's, Dark Bolt and Dark Wave.
constexpr int SHAMAN_HIT_NAJAN = 29015;
constexpr int SHAMAN_HIT_DARK_BOLT = 0x50010001;
constexpr int SHAMAN_HIT_DARK_WAVE = 0x50010002;

class AssaSkill3Vanish : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner);
    void Main() override;
};

class AssaSkill3VigorBall : public cAssaHomingBall {
  public:
    void Start(const smVEC3* from, smUNIT* target, const float* velocity, int delay);
    void Main() override;
};

class AssaSkillBlessingKrisna : public cAssaKeptAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkillVirtualLifeMember : public cAssaKeptAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkillShamanDark : public cAssaHomingBall {
  public:
    // Either script may be absent; without the first the shot does nothing.
    void Start(const smVEC3* from, smUNIT* target, const float* velocity, int delay, const char* script,
               const char* script2, int hitCode);
    void Main() override;

    int32_t HitCode = 0;
};

class AssaSkillTriumphOfValhallaShot : public cAssaSkillEffect {
  public:
    void Start(smUNIT* from, smUNIT* target, const float* velocity, int seconds);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    float FlightVelocity[3] = {};
    smUNIT* TargetUnit = nullptr;
    float FlightPos[3] = {};
    int32_t EffectSeconds = 0;
    smMESH* TraceBone = nullptr;
    uint32_t TargetId = 0;
};

class AssaSkillTriumphOfValhallaPart : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner, int seconds);
    void StartHell(smUNIT* owner, int seconds);
    void Main() override;

    int32_t Script2 = -1;
    smMESH* TraceBone = nullptr;
    smMESH* TraceBone2 = nullptr;

  private:
    void StartBlessing(smUNIT* owner, int seconds, bool hell);
};
