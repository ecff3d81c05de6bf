#include "engine/model_cache_placeholder.h"

// PLACEHOLDER: waits for the binary model file and its cache switches; nothing is cached yet,
// so there is nothing to switch.
void SetModelCacheOptions(int, int) {}
