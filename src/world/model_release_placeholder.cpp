#include "world/model_release.h"

#include "units/model_cache.h"

// PLACEHOLDER: waits for the deferred-release ring of the model preload; the reference is dropped
// at once.
void QueueModelRelease(ModelCacheEntry* entry) {
    ReleaseCachedModel(entry);
}
