// The minimap: the map images of the two loaded stages around the player in a 128-pixel box at
// the lower right, with the player's arrow, marks for non-player characters and party members,
// and the title image of the player's field.
#pragma once

#include <cstdint>

class smSTAGE;
struct sFIELD;
struct smTEXTURE_ENTRY;

// One entry per stage slot.
struct sMINIMAP_STAGE {
    smTEXTURE_ENTRY* map;
    smTEXTURE_ENTRY* title;
    int32_t minX, minZ, maxX, maxZ; // world units
    sFIELD* field;
    int32_t width, height; // map units
};
extern sMINIMAP_STAGE MiniMapStage[2];

// The half-width of the shown square (world units) and the value it moves toward.
constexpr int MINIMAP_RANGE_START = 131072;
constexpr int MINIMAP_RANGE_DUNGEON = 16 * 16384;
constexpr int MINIMAP_RANGE_OPEN = 24 * 16384;
constexpr int MINIMAP_RANGE_STEP = 2048;
extern int MiniMapRange;
extern int MiniMapRangeTarget;
