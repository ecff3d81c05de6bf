// The buffs, shields and summoned helpers of the tier-three skills on the character who has them:
// scripts kept at the feet, above the head or on the left hand, the shield and armour models that
// fade in and out, the spirit above the magician, the flame in front of the knight, and the sword
// that circles the magician and strikes the nearest hostile character now and then.
#pragma once

#include "effects/skill/skill_effect.h"

#include <cstdint>

struct smUNIT;
class smMODEL;
class smMESH;

constexpr int SKILL3_CONCENTRATION = 0x2040001;
constexpr int SKILL3_SWIFT_AXE = 0x2040003;
constexpr int SKILL3_DIVINE_INHALATION = 0x5040002;
constexpr int SKILL3_SPARK_SHIELD = 0x1040004;
constexpr int SKILL3_HOLY_INCANTATION = 0x5040003;
constexpr int SKILL3_RESURRECTION = 0x7040002;
constexpr int SKILL3_ENERGY_SHIELD = 0x8040001;
constexpr int SKILL3_METAL_ARMOR = 0x1040001;
constexpr int SKILL3_SPIRIT_ELEMENTAL = 0x8040003;
constexpr int SKILL3_DANCING_SWORD = 0x8040004;
// The shield skill state (Spark Shield or Divine Inhalation runs): from the running skills for the
// own character; bit 0x10 of the skill-state flags received in his position stream for another.
bool HasShieldSkillState(const smUNIT* unit);

// The shared steps of the auras that keep one script on a character.
class cAssaAura : public cAssaSkillEffect {
  protected:
    // Owner, script at the owner raised by `raise`, Ending 0, kind and life; false without owner.
    bool StartAura(smUNIT* owner, const char* script, int raise, int kind, int life);
    // The top of every Main: false when the step ends here (no script, or it died while ending);
    // the owner rebound otherwise.
    bool AuraStepBegins();
    // The end without an owner test: the tail, the script cut, Ending set.
    void EndAura();
    void ShowScript(bool shown) const;
    void MoveScript(const smVEC3& at) const;
};

class AssaSkill3Concentration : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill3SwiftAxe : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill3DivineInhalation : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
    smMESH* HandBone = nullptr;
};

class AssaSkill3SparkShield : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
    smMESH* HandBone = nullptr;
};

class AssaSkill3HolyIncantationPart : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill3ResurrectionPart : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
};

class AssaSkill3HolyIncantationPartHand : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
    int32_t Script2 = -1;
    smMESH* HandBone = nullptr;
};

class AssaSkill3EnergyShieldDefence : public cAssaAura {
  public:
    void Start(smUNIT* owner);
    void Main() override;
};

class AssaSkill3Extinction : public cAssaAura {
  public:
    void Start(smUNIT* owner);
    void Main() override;
};

class AssaSkill3EnergyShield : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smMODEL* ShieldModel = nullptr;
    int32_t ModelFrame = 0;
    int32_t Fade = 0;
};

class AssaSkill3MetalArmor : public cAssaAura {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smMODEL* ArmorModel = nullptr;
    int32_t ModelFrame = 0;
    int32_t Fade = 0;
};

class AssaSkill3SpiritElemental : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner, int seconds);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smMODEL* SpiritModel = nullptr;
    int32_t AnimEnd = 0;
    int32_t AnimFrame = 0;
    smMESH* SpiritBone = nullptr;
    int32_t Script2 = -1;
};

constexpr int FLAME_BRANDISH_BONES = 7;

class AssaSkill3FlameBrandish : public cAssaSkillEffect {
  public:
    void Start(smUNIT* knight);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smMODEL* FlameModel = nullptr;
    int32_t FlameScripts[FLAME_BRANDISH_BONES] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t AnimEnd = 0;
    int32_t AnimFrame = 0;
    smMESH* FlameBones[FLAME_BRANDISH_BONES] = {};
};

// The sword's states: circling, turning to the target, launched, flying, back.
enum : int32_t {
    SWORD_CIRCLING = 1,
    SWORD_TURNING = 2,
    SWORD_LAUNCH = 3,
    SWORD_FLYING = 4,
    SWORD_BACK = 5,
};

class AssaSkill3DancingSword : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner, int element, int seconds, int level);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smMODEL* SwordModel = nullptr;
    int32_t Script2 = -1, Script3 = -1, Script4 = -1;
    smMESH* SwordBones[4] = {};
    int32_t AnimFrame = 0;
    int32_t SwordState = 0;
    smVEC3 TargetPoint{};
    smVEC3 FlightOffset{};
    smROT3 FlightAngle{};
    float LaunchDistSq = 0.0f;
    int32_t ElementKind = 0;
    int32_t AttackInterval = 0;
    smUNIT* TargetUnit = nullptr;
    int32_t AnimSpeed = 70;
    int32_t SpeedRising = 0;

  private:
    bool HasAllBones() const;
    void PlaceScripts();
};

// A bone of an effect model, looked up in the model and then in its skeleton.
smMESH* FindEffectBone(smMODEL* model, const char* name);
// The bone animated at the frame with the y angle given as the model turns it, and the point
// at `base` plus the bone's translation.
smVEC3 EffectBonePoint(smMESH* bone, int frame, int angleY, const smVEC3& base);
