// What follows the moving parts of a model: the sweep of a weapon or between two bones over the
// last animation frames (one strip mesh shared by every trail), a particle script kept on a bone
// of a character or carried on a bone of an effect model flown at a destination, a line face
// stretched between two bones, and the ribbon the ray shots are drawn with.
#pragma once

#include "effects/skill/skill_effect.h"

#include <cstdint>

struct smUNIT;
class smMODEL;
class smMESH;
struct smPIPE_TEXLINK;

constexpr int TRAIL_SECTIONS = 32;
constexpr int TRAIL_VERTICES = 2 * TRAIL_SECTIONS;
constexpr int TRAIL_FACES = 2 * TRAIL_SECTIONS;
// The frames one cross-section of a trail lies behind the one before it.
constexpr int TRAIL_FRAME_STEP = 30;

struct sTRAIL_FACE {
    uint16_t index[3];
    int32_t material;
    float u[3], v[3];
};

// The strip every trail is drawn with: cross-section 0 the newest, two vertices each (x, y, z and
// a normal). Every trail start rebuilds it with its own texture, so all trails drawn in a frame
// show the texture of the trail started last.
struct sTRAIL_STRIP {
    int32_t vertices[TRAIL_VERTICES][6];
    sTRAIL_FACE faces[TRAIL_FACES];
};
extern sTRAIL_STRIP TrailStrip;
// Texture coordinates, zeroed vertices and the material in every face.
void RebuildTrailStrip(int material);

// The bone brought to the character's current frame and its translation in world axes; false
// without character or bone.
bool GetCharBoneOffset(smUNIT* unit, smMESH* bone, smVEC3* out);
// A camera-facing ribbon through the trace list in the order the points were added, fading in
// over its first ten segments; false with nothing queued when a point lies behind the camera.
bool DrawRayRibbon(const EffectFace* face, const EffectTraceList* trace);

class AssaSkillWeaponMotionBlur : public cASSAEFFECT {
  public:
    void Start(smUNIT* owner, int duration);
    void StartWithTexture(smUNIT* owner, int duration, const char* texture);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    int32_t OwnerIsPlayer = 0;
    int32_t Duration = 0;
    int32_t StepCount = 0;
    int32_t HoldSteps = 0;
};

class cAssaMotionBlur : public cASSAEFFECT {
  public:
    void Start(smUNIT* owner, const char* bone1, const char* bone2, int duration);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    smMESH* Bone1 = nullptr;
    smMESH* Bone2 = nullptr;
    int32_t OwnerIsPlayer = 0;
    int32_t Duration = 0;
    int32_t StepCount = 0;
    int32_t HoldSteps = 0;
    float BoneScale = 1.0f;
    int32_t AlphaOffset = 0;
};

class cAssaTraceCharMeshParticle : public cASSAEFFECT {
  public:
    void Start(smUNIT* owner, const char* bone, const char* script, int follow, int maxSteps);
    void Main() override;

    int32_t OwnerVisible = 0;
    int32_t Script = -1;
    smMESH* TraceBone = nullptr;
    int32_t OwnerIsPlayer = 0;
    uint8_t FollowParticles = 1;
    int32_t ZOffset = 0;
    float BoneScale = 1.0f;
    int32_t MaxSteps = -1;
    int32_t StepCount = 0;
};

class cAssaTraceMeshDestParticle : public cASSAEFFECT {
  public:
    void Start(smMODEL* model, const char* bone, const smVEC3* from, const smVEC3* to, const char* script);
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;

    int32_t Script = -1;
    smMESH* TraceBone = nullptr;
    smMODEL* CarriedModel = nullptr;
    int32_t ModelFrame = 0;
    smVEC3 BoneOffset{};
    int32_t ModelVisible = 1;
};

class cAssaTwoPointAni : public cASSAFACE {
  public:
    void Start(smUNIT* owner, const char* bone1, const char* bone2);
    void Main() override;

    smMESH* Bone1 = nullptr;
    smMESH* Bone2 = nullptr;
    int32_t OwnerIsPlayer = 0;
    int32_t StepCount = 0;
    int32_t HoldSteps = 0;
};
