// A ground item as the world drawing and the HUD overlay see it.
#pragma once

#include <cstdint>

// PLACEHOLDER: the ground-item record waits for the characters subsystem; only what the HUD reads.
struct DropItem {
    int32_t inUse;
    int32_t visible;
    int32_t screenX, screenY; // where its label goes
    int32_t screenDepth;
    int32_t kind;             // for the display filter
    char name[64];
};

constexpr int DROP_ITEM_MAX = 128;
extern DropItem DropItems[DROP_ITEM_MAX];
