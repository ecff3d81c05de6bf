// The effect resource registry: bare file names ("flare.tga", "GreatHealing.ase") mapped to the
// images and models found under "image\Dovarada\AssaEffect" and "Effect\AssaEffect" with all
// their subfolders. InitLiveEffects clears and rescans it; everything found is loaded during the
// scan. Files already loaded by an earlier scan are reused, not loaded again.
#pragma once

#include <cstdint>

class smMODEL;

constexpr int EFFECT_RESOURCE_MAX = 1000;
constexpr int EFFECT_RESOURCE_NAME_SIZE = 64;
constexpr int EFFECT_RESOURCE_PATH_SIZE = 512;

enum : int32_t {
    EFFECT_RESOURCE_IMAGE = 100,
    EFFECT_RESOURCE_MODEL = 200,
    EFFECT_RESOURCE_BONED_MODEL = 300, // animated by the skeleton of the record before it
    EFFECT_RESOURCE_SKELETON = 400,
};

struct EffectResource {
    // An image: a pointer to its int32 material index in ImageMaterials; a model or skeleton: the
    // smMODEL. Null until loaded. The registry keeps what it points to.
    void* handle;
    char name[EFFECT_RESOURCE_NAME_SIZE]; // what callers ask for; models named ".ase"
    char path[EFFECT_RESOURCE_PATH_SIZE];
    int32_t kind;
    int32_t loaded;
};

extern EffectResource EffectResources[EFFECT_RESOURCE_MAX];
extern int EffectResourceCount;
// 1: every resource is loaded as the scan registers it.
extern int EffectResourcePreload;

// The handle of the first record of a known kind with that name (letter case ignored), loaded on
// first use, or null. An image's or model's materials take the blend kind (the last lookup wins
// for every user); a skeleton's do not.
void* GetEffectResource(const char* name, int blendKind);
// The same for the two common cases: an image's material index (0 for none) and a model.
int GetEffectImage(const char* name, int blendKind);
smMODEL* GetEffectModel(const char* name, int blendKind);

// Forgets every record (what they loaded stays loaded and is reused by the next scan).
int ClearEffectResources();
// Scans the two effect folders as top-level folders.
int ScanEffectResources();
// Adds the records of what a search pattern ("folder\*.*") finds, and recurses into subfolders;
// in a model folder images are the models' textures and are not registered.
int ScanEffectFolder(const char* pattern, int modelFolder);
// True when the pattern matches a file ending in "ase" or "smd".
bool IsModelFolder(const char* pattern);
// True when a model, animated-model or skeleton record has that name.
bool IsModelResourceKnown(const char* name);

// Registers an image file in ImageMaterials with the given options once per material set: a path
// registered before in the current set gives the same material index. -1 when it cannot be.
int RegisterEffectImage(const char* path, int twoSided, int sourceFlag, int scale, int blendKind);
// An ASE model loaded once for the process and kept by the registry's file cache (a later call
// with the same path gives the same model); null when it cannot be loaded.
smMODEL* LoadCachedAseModel(const char* path);
// The same for a skeleton, and for a model bound to that skeleton (its normals cleared): both are
// kept for the process, so the model outlives every user and its skeleton outlives the model.
smMODEL* LoadCachedAseSkeleton(const char* path);
smMODEL* LoadCachedBonedAseModel(const char* path, smMODEL* skeleton);
// Forgets and frees everything the registry and its file cache loaded (tests, shutdown).
void FreeEffectResourceCache();
