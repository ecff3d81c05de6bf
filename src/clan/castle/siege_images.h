// The siege window's pictures, shared by its input and its drawing.
#pragma once

#include <cstdint>

struct IDirect3DTexture9;

namespace siege_images {

// The castle menu's textures, loaded when the menu opens.
enum MenuImage {
    TAX_PAGE,
    DEFENCE_PAGE,
    TOWER_STRIP,
    DEFENCE_BOX,
    SOLDIER_TAB_LABEL,
    TOWER_TAB_LABEL,
    WITHDRAW_BUTTON,
    ELEMENT_NORMAL,                      // + element - 1
    ELEMENT_CHOSEN = ELEMENT_NORMAL + 3, // + element - 1
    SOLDIER_NONE = ELEMENT_CHOSEN + 3,   // + kind - 1
    SOLDIER_BOUGHT = SOLDIER_NONE + 3,   // + kind - 1
    OPTION_ICON = SOLDIER_BOUGHT + 3,    // + option - 1
    TO_TAX_BUTTON = OPTION_ICON + 3,
    TO_DEFENCE_BUTTON,
    OK_BUTTON,
    CANCEL_BUTTON,
    TOWER_SLOT, // + slot - 1
    TAX_KNOB = TOWER_SLOT + 6,
    TAX_ARROW,
    TAX_BAR,
    MENU_IMAGE_COUNT
};
extern IDirect3DTexture9* Menu[MENU_IMAGE_COUNT];
extern const char* const MenuFiles[MENU_IMAGE_COUNT];

// The HUD's pictures, taken on first use: the sliding start picture (a registered image) and
// the tower picture.
extern int32_t StartImage; // -1 until registered
extern IDirect3DTexture9* Tower;
// The movie window's pictures, taken on first use: the frame tiles 1..8 (registered), and for
// n = 1..3 the boxes, the interval buttons, the chosen interval buttons and the labels.
extern int32_t FrameTiles[8]; // -1 until registered
extern IDirect3DTexture9* MovieBoxes[3];
extern IDirect3DTexture9* IntervalButtons[3];
extern IDirect3DTexture9* IntervalChosen[3];
extern IDirect3DTexture9* MovieLabels[3];

void LoadHudImages();
void LoadMovieImages();

} // namespace siege_images
