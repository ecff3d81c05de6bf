// A ground item as the model-load queue, the world drawing and the HUD overlay see it.
#pragma once

#include <cstdint>

class smMODEL;
struct ModelCacheEntry;

// PLACEHOLDER: the ground-item record waits for the ground items; only what the model-load queue
// and the HUD use.
struct DropItem {
    int32_t ready; // a model is attached
    int32_t inUse;
    int32_t visible;
    int32_t screenX, screenY; // where its label goes
    int32_t screenDepth;
    int32_t kind; // for the display filter
    char modelFile[64];
    char name[64];
    smMODEL* model;
    ModelCacheEntry* entry;
    int32_t loading; // a model request is served
};

constexpr int DROP_ITEM_MAX = 128;
extern DropItem DropItems[DROP_ITEM_MAX];
