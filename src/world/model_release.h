// The deferred release of unit models.
#pragma once

struct ModelCacheEntry;

// Hands a model-cache entry over for release.
void QueueModelRelease(ModelCacheEntry* entry);
