// Items lying on the ground: the dispatcher fills a record when the server announces one and
// closes it when it is picked up or removed; the world drawing draws each with its model; an item
// the server stops announcing disappears on its own.
#pragma once

#include "protocol/world_messages.h"

#include <cstdint>

class smMODEL;
struct ModelCacheEntry;

// An item not announced again for this long is closed at its next draw.
constexpr uint32_t DROP_ITEM_EXPIRY_MS = 10000;
// Items without a drop model of their own show a flag.
constexpr const char* DROP_ITEM_FLAG_MODEL = "char\\flag\\flag.ini";

struct DropItem {
    int32_t ready; // a model is attached
    int32_t inUse;
    int32_t x, y, z; // ground position, 1/256 units; x and z are the keys the server names it by
    char modelFile[64];
    char name[64];
    int32_t value1, value2;
    smMODEL* model;
    ModelCacheEntry* entry;
    int32_t loading;   // a model request is served
    uint32_t itemCode; // 0 money or a code-less item
    uint32_t dropTime; // game clock of the last announcement

    // Work words of the world drawing, the display filter and the pick-up.
    int32_t visible;
    int32_t screenX, screenY; // where its label goes
    int32_t screenDepth;
    int32_t kind;     // for the display filter
    int32_t linkKind; // the link it came on (1 Main, 2 User, 3 Extend, 11 and 12 the area links)

    int32_t drawX, drawY, drawZ; // 6 units above the ground
    int32_t angleX, angleY, angleZ;

    // Takes a ground item's announcement and queues its model: 1.
    int Set(const sGROUND_ITEM_ROW& row);
    // y 0 stands for the ground: the higher of the two loaded stages there.
    void SetPosition(int x, int y, int z);
    void SetModel(smMODEL* model);
    int Close();
    // 1 drawn, 0 not (no code, no model yet, or expired: then closed).
    int Draw();
};

// The table starts zeroed (static storage); its models go with the model caches at exit.
constexpr int DROP_ITEM_MAX = 128;
extern DropItem DropItems[DROP_ITEM_MAX];
