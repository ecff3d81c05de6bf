// The models and interface images the play screen loads once at game start: the units' shadow
// and footprint quads, the preloaded effect models and the play-screen images.
#pragma once

#include <cstdint>

class smMODEL;

constexpr int SHADOW_CLASSES = 4;
constexpr int FOOTPRINT_MODELS = 2;
constexpr int PARTY_ICON_PAIRS = 4;
constexpr int PORTRAIT_BUTTON_IMAGES = 4;
constexpr int MAP_MARK_IMAGES = 5;

struct sPLAY_MODELS {
    smMODEL* shadow[SHADOW_CLASSES];      // by the unit's shadow size class
    smMODEL* footprint[FOOTPRINT_MODELS]; // right foot, left foot
    smMODEL* arrow;
    smMODEL* aura;
    smMODEL* skillWeapon[3]; // spark shield, divine shield, godly shield
    smMODEL* crown[2];       // clan member, clan leader
};
extern sPLAY_MODELS PlayModels;

// Interface images of the play screen (image list indices, 0 none).
struct sPLAY_IMAGES {
    int32_t portraitBack[2];
    int32_t tradeMark[2];
    int32_t partyIcon[PARTY_ICON_PAIRS][2]; // normal, highlighted
    int32_t portraitButton[PORTRAIT_BUTTON_IMAGES];
    int32_t lifeBar[2]; // red, blue
    int32_t glare[2];   // near, far
    int32_t mapMark[MAP_MARK_IMAGES];
};
extern sPLAY_IMAGES PlayImages;

// The three int32 of the event counters; null before the game starts and after it closes.
extern int32_t* EventCounterRecord;

// A flat quad of 4 vertices and 2 faces with half extents a by b (1/256 units) and the shadow
// or footprint image; the model is kept in PlayModels and returned.
smMODEL* BuildShadowQuad(int sizeClass, int halfX, int halfZ);
// The same on a 3 x 3 grid (9 vertices, 8 faces) for the large shadows.
smMODEL* BuildShadowGrid(int sizeClass, int halfX, int halfZ);
smMODEL* BuildFootprintQuad(int index, int halfX, int halfZ);

// Builds the quads, loads the effect models and registers the play-screen images; 1.
int LoadPlayModels();
// Frees every model LoadPlayModels made; 1.
int FreePlayModels();
