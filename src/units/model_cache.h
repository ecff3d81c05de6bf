// The shared cache of loaded unit models, the second cache of skeleton and facial-animation
// files they name, and the ring of model-load requests of units, ground items and stages.
#pragma once

#include <cstdint>

class smMODEL;
class smSTAGE;
struct smMODELDEF;
struct smUNIT;
struct DropItem;

constexpr int MODEL_CACHE_ENTRIES = 4096;
constexpr int MODEL_CACHE_NAME = 64;
constexpr int MODEL_LOAD_RING = 64;

// One slot: in use exactly while its model is set. A freed slot keeps its stale name and hash.
struct ModelCacheEntry {
    ModelCacheEntry* faceLink;     // animation-cache entry of the facial-animation file, or null
    ModelCacheEntry* skeletonLink; // animation-cache entry of the skeleton file, or null
    smMODEL* model;
    char fileName[MODEL_CACHE_NAME];
    int32_t refCount;
    uint32_t nameHash;
    smMODELDEF* modelDef; // heap copy of the model information (model cache only)
};

struct ModelCache {
    ModelCache* animationCache; // the model cache points at the animation cache, which points nowhere
    ModelCacheEntry entries[MODEL_CACHE_ENTRIES];
};

extern ModelCache UnitModelCache;
extern ModelCache AnimationCache;

struct ModelLoadRequest {
    smSTAGE* stage;
    smUNIT* unit;
    DropItem* item;
    char fileName[MODEL_CACHE_NAME];
    char headFileName[MODEL_CACHE_NAME]; // a unit's head model, empty when none
    int32_t done;
};

struct ModelLoadRing {
    ModelLoadRequest requests[MODEL_LOAD_RING];
    int32_t writeCounter;
    int32_t readCounter;
};
extern ModelLoadRing ModelLoadQueue;
// The game clock of the last unit request whose body model failed to load.
extern uint32_t LastFailedUnitLoadTime;

// The stage the units made from now on use for height and collision (the server's), or null.
extern smSTAGE* DefaultUnitStage;
// The loading lamp the client shows while a stage loads, set where the lamp is kept
// (world/loading_lamp.cpp): 1 at the start of the load, 0 at its end. Unset, as in the server,
// nothing shows.
extern int (*ModelLoadingLamp)(int on);

int InitModelCaches();
void FreeModelCaches();

// The entry of the file, loaded on first use; one more reference on every call. Null when the
// model information, the mesh or a free slot is missing.
ModelCacheEntry* LoadCachedModel(ModelCache* cache, const char* fileName);
// The same for a skeleton or facial-animation file of the animation cache.
ModelCacheEntry* LoadCachedAnimation(ModelCache* cache, const char* fileName);
// Drops one reference; the last one frees the model, its definition copy and one reference of
// each animation entry it links.
void ReleaseCachedModel(ModelCacheEntry* entry);

int QueueUnitModelLoad(smUNIT* unit, const char* bodyFile, const char* headFile);
int QueueStageLoad(smSTAGE* stage, const char* stageFile);
int QueueDropItemModelLoad(DropItem* item, const char* fileName);
int ServeModelLoadRequest();

// Synchronous load of a unit's body and head models: 1, or 0 when the body does not load.
int LoadUnitModel(smUNIT* unit, const char* bodyFile, const char* headFile, const int* position,
                  const int* angles);

// The model file of an item's ground model (large: the variant "Lit%s" of a few items); 1, or 0
// for a code without a definition row, a model the game folder does not hold or a null out. out
// holds 64 bytes.
int GetDropItemModelName(int code, char* out, int large);
