// The one owner of the running effect objects: single effects in sorted slots (translucent, drawn
// far to near) and unsorted slots (drawn in slot order after them), and groups of effects that
// start one after another after their delays; with the 3D animation resources the model effects
// draw.
#pragma once

#include <cstdint>

class HoEffectObject;
class smMODEL;
struct smUNIT;

constexpr int EFFECT_SLOT_MAX = 500;
constexpr int EFFECT_GROUP_MAX = 500;
constexpr int EFFECT_GROUP_MEMBERS = 100;
constexpr int EFFECT_OBJECT_RESOURCE_MAX = 100;
constexpr int EFFECT_PARTICLE_TEXTURES = 9;
// The companion birds' model slots: each skeleton is followed by the skinned model drawn on it.
constexpr int HAWK_SKELETON_SLOT = 4;
constexpr int HAWK_MODEL_SLOT = 5;
constexpr int FALCON_SKELETON_SLOT = 14;
constexpr int FALCON_MODEL_SLOT = 15;
constexpr int GOLDEN_FALCON_SKELETON_SLOT = 25;
constexpr int GOLDEN_FALCON_MODEL_SLOT = 26;

class EffectObjectGroup {
  public:
    // Stores the effect with its start delay (logic steps) in the first free member slot: false
    // for a null effect or a full group, which then keeps nothing of it.
    bool Add(HoEffectObject* effect, int delay);
    void Start() { active = 1; }
    // Deletes every member; inactive, counter 0.
    void Clear();
    // One step: members whose delay has passed step; a group without a live member clears.
    void Main();

    HoEffectObject* members[EFFECT_GROUP_MEMBERS] = {};
    int32_t delays[EFFECT_GROUP_MEMBERS] = {};
    int32_t counter = 0;
    int32_t active = 0;
};

class EffectObjectManager {
  public:
    EffectObjectManager() = default;
    ~EffectObjectManager();
    EffectObjectManager(const EffectObjectManager&) = delete;
    EffectObjectManager& operator=(const EffectObjectManager&) = delete;

    // One logic step: steps the live effects and deletes those that ended.
    int Main();
    // One frame from the camera: sorted effects far to near, then the unsorted ones, then the
    // groups' started members.
    int Draw(int x, int y, int z, int ax, int ay, int az);
    // Deletes every effect and reloads the particle textures and the animation models.
    int LoadResources();
    // Deletes every single effect and clears every active group.
    void DeleteAll();

    // The creators behind the public starters. Each places what the code's recipe makes in the
    // slots and groups; 1 when the recipe ran (or the code has none), 0 when it stopped for lack
    // of a slot, a group or a group member (what it placed before keeps running).
    int CreateEffectObject(int x, int y, int z, int code, int parameter);
    int CreateDustEffect(int x, int y, int z, int width, int height, int code);
    int CreateBowEffect(int x, int y, int z, int red, int green, int blue, int alpha, int code);
    int CreateStunEffect(int x, int y, int z, int code, int value);
    // One billboard of the animation that plays once: sized, in a sorted slot; or as the
    // animation gives it, in an unsorted slot. 0 when no slot is free.
    int AddSizedBillboard(int x, int y, int z, int width, int height, const char* animationName);
    int AddBillboard(int x, int y, int z, const char* animationName);
    int CreateChrMoveEffect(smUNIT* character, int code, int seconds);
    int CreateMonsterHitEffect(int x, int y, int z, int code);
    int CreateMonsterSkillEffect(int x, int y, int z, int ax, int ay, int az, int code);
    int CreateShotEffect(int x1, int y1, int z1, int x2, int y2, int z2, int code);
    int CreateShotEffectEx(int x1, int y1, int z1, int x2, int y2, int z2, int ax, int ay, int az, int code);
    int CreateSkillEffect(int x, int y, int z, int ax, int ay, int az, int code, int value);
    int CreateCharEffect(int x, int y, int z, int ax, int ay, int az, smUNIT* character, int code, int value);
    int CreateTargetEffect(int x1, int y1, int z1, int x2, int y2, int z2, int code, int value);
    int CreateFollowSparkEffect(int x, int y, int z, int code, HoEffectObject* followed);

    HoEffectObject* sorted[EFFECT_SLOT_MAX] = {};
    HoEffectObject* unsorted[EFFECT_SLOT_MAX] = {};
    EffectObjectGroup groups[EFFECT_GROUP_MAX];

    // The 3D animation resources: ImageMaterials indexes of the particle textures, the animated
    // models and skeletons with the last frame of each, and the missile model.
    int32_t particleTextures[EFFECT_OBJECT_RESOURCE_MAX] = {};
    smMODEL* models[EFFECT_OBJECT_RESOURCE_MAX] = {};
    int32_t endFrames[EFFECT_OBJECT_RESOURCE_MAX] = {};
    smMODEL* missileModel = nullptr;
};

extern EffectObjectManager EffectObjects;

// A [3DANIMATION] file: the model file it names and the model's last animation frame.
constexpr int EFFECT_MODEL_NAME_SIZE = 256;
struct EffectModelFile {
    char dataName[EFFECT_MODEL_NAME_SIZE];
    int32_t animationEnd;
};
// Reads DataName from the file and AnimationEnd from endFramePath (the file itself when null):
// false, reading nothing, when the file is missing.
bool ReadEffectModelFile(const char* path, const char* endFramePath, EffectModelFile* out);

// The slot of the 3D animation model read from that [3DANIMATION] file (its path under
// "Effect\ObjAnimationData\"), or -1.
int FindEffectModelSlot(const char* dataFile);

// The first free slot or group of the manager, or -1 when all are used; the group found is
// cleared first.
int FindFreeSortedSlot();
int FindFreeUnsortedSlot();
int FindFreeGroup();
