// Graphics start, the per-frame game draw and graphics stop.
#pragma once

#include "win32.h"

// Range of the light the player carries at night, world units; kept where a field sets none.
extern int PlayerLightRange;
// The light the player carries at night (darkness above 0), chosen by the field under the player:
// sets PlayerLightRange and pushes the light on the pipeline's dynamic list where the field has one.
void PushPlayerLight(int darkness);

// Brings up Direct3D and everything that needs the device, and shows the start-up splash:
// nonzero on success.
int InitD3D(HWND window);
// Draws and presents one game frame from a camera (world units, angles 0..4095).
int smPlayD3D(int x, int y, int z, int angleX, int angleY, int angleZ);
int CloseD3d();

// The far-view fog and view distances from the eased fog distance: 1, or 0 when the pipeline is
// not in far-view mode.
int ApplyViewDistance();
// Colour offsets to 0, stage 0 texture x current for colour and alpha with no texture, stages 1
// to 7 off: 1.
int ResetTextureStages();
// The belt keys the automatic potions press this frame, in order life, stamina, mana: bit 0 for
// '1', bit 1 for '2', bit 2 for '3'. None for a dead player or an option of 0.
int AutomaticPotionKeys();
