// The deferred release of unit models, the preloaded models pinned for the whole game, and the
// pool of unit records the player's record comes from.
#pragma once

#include <cstdint>

struct ModelCacheEntry;
struct smUNIT;

constexpr int MODEL_RELEASE_RING = 64;
// Releases wait until more than this many have piled up.
constexpr int MODEL_RELEASE_BATCH = 32;
// A preloaded entry's reference count: ordinary releases never bring it to zero.
constexpr int PRELOAD_REF_COUNT = 99;
constexpr int CHAR_OBJECT_POOL_SIZE = 128;

struct ModelReleaseRing {
    ModelCacheEntry* entries[MODEL_RELEASE_RING];
    uint32_t writeCounter;
    uint32_t readCounter;
};
extern ModelReleaseRing ModelReleaseQueue;

// Hands a model-cache entry over for release.
void QueueModelRelease(ModelCacheEntry* entry);
// Releases every waiting entry once more than MODEL_RELEASE_BATCH wait.
void DrainModelReleaseQueue();
// Releases every waiting entry now.
void FlushModelReleaseQueue();
// Drops the waiting entries unreleased: the caches were emptied, so their slots may soon hold
// other models whose references they must not drop.
void ForgetModelReleases();

// Loads a model into the unit model cache and pins it: 1, or 0 when it does not load.
int AddPreloadModel(const char* fileName);
// Pins the ground model of every item row up to the last preloaded code.
int PreloadDropItemModels();
// Pins the body models of the body table's columns 0 and 10 to 17, and every head model: the
// number that loaded (the others are skipped).
int PreloadCharModels();
int PreloadHeadModels();

// The pool's records, null where none was allocated.
extern smUNIT* CharObjectPool[CHAR_OBJECT_POOL_SIZE];
