// The projectiles and casts of the tier-three skills: the bomb arrow and its flying pieces, the
// elemental shot, the lightning, split and storm javelins, the perforating arrow, and the marks
// the resurrection and Holy Incantation put on a character.
#pragma once

#include "effects/skill/skill_effect.h"

#include <cstdint>

struct smUNIT;
class smMODEL;
class smMESH;

class AssaSkill3BombShot : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smROT3 FlightAngle{};
    smMODEL* ShotModel = nullptr;
};

class AssaSkill3BombShotExplision : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* point, const float* velocity, const float* drift, const char* script);
    void StartHit(const smVEC3* point, const float* velocity, const float* drift);
    void Main() override;
    float PiecePos[3] = {};
    float PieceVelocity[3] = {};
    float PieceDrift[3] = {};
};

class AssaSkill3ElementalShot : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to, int element);
    void Main() override;
    smROT3 FlightAngle{};
    int32_t ElementKind = -1;
};

class AssaSkill3HolyIncantationShot : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner);
    void Main() override;
};

constexpr int LIGHTNING_JAVELIN_FRAMES = 4;

class AssaSkill3LightingJavelin : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to);
    // The shorter, thinner and fainter line of the short lightning javelin.
    void StartShort(const smVEC3* from, const smVEC3* to);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    int32_t FrameMaterial[LIGHTNING_JAVELIN_FRAMES] = {};
    int32_t FrameDelay = 5;
    int32_t FrameIndex = 0;
    smROT3 FlightAngle{};

  protected:
    // The hit the javelin starts where it arrives.
    int (*HitStarter)(int x, int y, int z) = nullptr;

  private:
    void Launch(const smVEC3* from, const smVEC3* to, float length, int alpha, int width);
};

class AssaSkill3Perforation : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smROT3 FlightAngle{};
    int32_t FlightState = 0;
    smMODEL* ArrowModel = nullptr; // loaded and placed, never drawn
    int32_t FadeCount = 0;
};

class AssaSkill3ResurrectionShot : public cAssaSkillEffect {
  public:
    void Start(smUNIT* owner, int startDelay);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smMODEL* AngelModel = nullptr;
    int32_t Script2 = -1;
    int32_t AnimEnd = 0;
    int32_t AnimFrame = 0;
    smMESH* HeadBone = nullptr;
    int32_t StartDelay = 0;
    int32_t Reserved = 0;
    int32_t Fade = 0;
};

class AssaSkill3SplitJavelin : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to, int startDelay);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    smMODEL* JavelinModel = nullptr;
    smROT3 FlightAngle{};
    int32_t ModelFrame = 0;
    int32_t StartDelay = 0;
    int32_t Fade = 0;

  protected:
    // The javelin's model and the script it starts where it arrives.
    const char* ModelFile = "At3_SplitJavelin40.ASE";
    const char* ArrivalScript = "Skill3AtalantaSplitJavelin1";
};

constexpr int STORM_JAVELIN_FRAMES = 6;

class AssaSkill3StormJavelin : public cAssaSkillEffect {
  public:
    void Start(const smVEC3* from, const smVEC3* to);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
    // Six animation frames, then the texture of the second line.
    int32_t FrameMaterial[STORM_JAVELIN_FRAMES + 1] = {};
    int32_t FrameDelay = 5;
    int32_t FrameIndex = 0;
    smROT3 FlightAngle{};
    smMODEL* JavelinModel = nullptr;
    int32_t Fade = 0;
    smVEC3 LineDir2{};
    float FlightDir[3] = {};
};
