// A ground item as the dispatcher, the model-load queue, the world drawing and the HUD see it.
#pragma once

#include <cstdint>

class smMODEL;
struct ModelCacheEntry;

// The announcement of a ground item: a row of MSG_GROUND_ITEMS.
constexpr int DROP_ITEM_ROW_SIZE = 96;

// PLACEHOLDER: the ground-item record waits for the ground items; what the model-load queue, the
// HUD and the dispatcher use.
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
    int32_t x, y, z; // ground position, 1/256 units; x and z are the keys the server names it by
    int32_t value1, value2;
    uint32_t itemCode; // 0 money or a code-less item
    uint32_t dropTime; // game clock of the last announcement
    int32_t linkKind;  // the link it came on (1 Main, 2 User, 3 Extend, 11 and 12 the area links)

    // Takes an announcement row (DROP_ITEM_ROW_SIZE bytes): 1.
    int Set(const void* row);
    int Close();
};

constexpr int DROP_ITEM_MAX = 128;
extern DropItem DropItems[DROP_ITEM_MAX];
