// The guide map: the full-screen world map with its clickable areas, the detail picture of the
// chosen area, the own and party markers on it and the pulsing rings.
#pragma once

#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/stage_info.h"

#include <cstdint>

constexpr int GUIDE_MAP_AREAS = 31;
constexpr int GUIDE_MAP_FIELDS = 49; // fields 0..48 have an area
constexpr int GUIDE_MAP_RINGS = 20;
constexpr int GUIDE_MAP_MARKERS = 6;
constexpr int GUIDE_MAP_PULSE_STEPS = 161;
constexpr int GUIDE_MAP_DUNGEON_AREA = 4; // its detail picture is the dungeon picture

// One row of the area table: its image, where it stands on the 800 x 600 frame, its detail picture
// with that picture's offsets, and whether positions are shown on it.
struct sGUIDE_MAP_AREA {
    int image; // 1-based into the area images
    int x, y;
    int spare[4];
    int markers;
};
extern const sGUIDE_MAP_AREA GuideMapAreas[GUIDE_MAP_AREAS];

struct sGUIDE_MAP_PICTURES {
    const char* area;   // the clickable image on the frame
    const char* detail; // the detail picture, or "@n": that of area n + 1
    int offsetX, offsetY;
};
extern const sGUIDE_MAP_PICTURES GuideMapPictures[GUIDE_MAP_AREAS];

enum { RING_CLICK = 1, RING_OPEN = 2 };

struct sGUIDE_MAP_RING {
    int kind; // RING_CLICK or RING_OPEN
    int used;
    int counter;
    int key;
    float x, y;
    float size, alpha;
    float sizeStep, alphaStep;
};

struct sGUIDE_MAP_MARKER {
    int kind; // 1 own, 2 party member
    int x, y; // detail-picture pixels
};

struct sGUIDE_MAP {
    int currentArea; // -1 none
    int hoveredArea; // -1 none
    int exitHover;   // the pressed exit image shows
    int exitDown;    // the button went down on the exit
    int areaDown;    // the area the button went down on, -1 none
    int leftHeld;    // the button as the last step saw it: a press is its change to held
    int lastX, lastZ;
    int pulse;
    int detailArea; // the area whose detail picture is loaded, -1 none
    int areaSize[GUIDE_MAP_AREAS][2];
    sGUIDE_MAP_RING rings[GUIDE_MAP_RINGS];
    sGUIDE_MAP_MARKER markers[GUIDE_MAP_MARKERS];
    int markerCount;
    sSTAGE_INFO stages[STAGE_INFO_RECORDS];
};
extern sGUIDE_MAP GuideMap;

// The area of a field number, -1 for a field the table does not know.
int GuideMapAreaOfField(int field);
// The area whose detail picture a field shows (dungeon fields show the dungeon picture).
int GuideMapDetailArea(int field);
// A world point on a field's detail picture: false when the field's record has no positive scale.
bool GuideMapPicturePoint(const sSTAGE_INFO& stage, int worldX, int worldZ, int* x, int* y);
// Recomputes the position markers from the player and the party.
int UpdateGuideMapMarkers();
// Starts a ring of the kind at an area's place on the frame; 0 when all are in use.
int StartGuideMapRing(int kind, int area);
// Loading and releasing the pictures (guide_map_draw.cpp).
int LoadGuideMapImages();
int LoadGuideMapDetail(int area);
int ReleaseGuideMapImages();
