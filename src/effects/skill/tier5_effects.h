// The effects of the tier-five skills: auras kept above the caster, scripts kept on a bone of the
// body or of the weapon hand for the skill's duration, the cast mark of Holy Benedic, the Hyper
// Sonic weapon glow, the Piercing Ice ball that homes on its target, and the Thunder Roop and
// Galaxy Coup shots built on the tier-three javelins. The shared shapes (the kept aura, the bone
// scripts, the homing ball) are used by the other classes' skills too.
#pragma once

#include "effects/skill/skill_effect.h"
#include "effects/skill/tier3_shots.h"
#include "effects/skill/weapon_glows.h"

#include <cstdint>

struct smUNIT;
class smMESH;

constexpr int SKILL5_AMPLIFIED = 0x3100003;
constexpr int SKILL5_TALARIA = 0x6100001;
constexpr int SKILL5_HOLY_BENEDIC = 0x5100004;
constexpr int SKILL5_POWER_ENHANCE = 0x1100004;
constexpr int SKILL5_HYPER_SONIC = 0x1100002;

// A script kept above a character for a skill's seconds and its 140-step tail.
class cAssaKeptAura : public cAssaSkillEffect {
  protected:
    // The owner is kept but not followed as the player: the kept auras never rebind.
    void StartKeptAura(smUNIT* owner, int seconds, const char* script, int kind);
    void KeptAuraStep();
};

class AssaSkill5Amplified : public cAssaKeptAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill5AtaTalaria : public cAssaKeptAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill5HolyBenedicPart : public cAssaKeptAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

// Two scripts kept on a bone of the character's model.
class cAssaBoneScripts : public cAssaSkillEffect {
  public:
    int32_t Script2 = -1;
    smMESH* TraceBone = nullptr;

  protected:
    void StartBoneScripts(smUNIT* owner, const char* script, const char* script2, const char* bone, int life);
    // `townEnds`: the effect also ends when its owner stands in a town.
    void BoneScriptStep(bool townEnds);
};

class AssaSkill5CrescentMoonWeapon : public cAssaBoneScripts {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill5EvadeShotWeapon : public cAssaBoneScripts {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill5FinalSpearWeapon : public cAssaBoneScripts {
  public:
    void Start(smUNIT* owner, int seconds, const char* script, const char* script2);
    void Main() override;
};

class AssaSkill5HolyBenedicLHand : public cAssaBoneScripts {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill5PowerEnhance : public cAssaBoneScripts {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill5HolyBenedicShot : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner);
    void Main() override;
};

class AssaSkill5HyperSonic : public AssaClassUpWeapon {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill5PiercingIce : public cAssaHomingBall {
  public:
    void Start(const smVEC3* from, smUNIT* target, const float* velocity, int delay);
    void Main() override;
};

class AssaSkill5ThunderRoop : public AssaSkill3LightingJavelin {
  public:
    AssaSkill5ThunderRoop();
};

class AssaSkill5GalaxyCoup : public AssaSkill3SplitJavelin {
  public:
    AssaSkill5GalaxyCoup();
};
