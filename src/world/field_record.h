// The field record of a loaded stage, as the shell reads it (the pair itself: world_services.h).
#pragma once

#include <cstdint>

class smSTAGE;
struct smUNIT;

// Field types the shell tests.
constexpr int FIELD_TYPE_TOWN = 256;
constexpr int FIELD_TYPE_INDOOR = 1280;
constexpr int FIELD_TYPE_DUNGEON_DARK = 2048;
constexpr int FIELD_TYPE_SIDE_VIEW = 2816;

// PLACEHOLDER: the field record waits for the field table; only what the shell and the sky read.
struct sFIELD {
    int32_t number;
    int32_t type;
    int32_t fog;              // view-distance value, 0 none
    int32_t sideCameraHeight; // side view: camera height (world units) and depth (map units)
    int32_t sideCameraDepth;
    int32_t limitLeft, limitRight; // side view: camera x limits, map units
    int32_t music;
    int32_t ServerKind; // the link serving the field: 1 Main, 2 User, 3 Extend
    int32_t AreaIndex;  // the field's entry of the area-server table (the field number, below 64)
};

// The field record of the stage slot the unit stands on; null on no stage.
sFIELD* GetUnitField(const smUNIT* unit);
