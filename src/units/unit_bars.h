// The life bars drawn over units: a frame image and a fill image cut to the life left.
#pragma once

#include <cstdint>

// Interface image indices of the bar frame ("image\Energy_Red.tga") and fill
// ("image\Energy_Blue.tga"); -1 until registered, and then no bar is drawn.
extern int LifeBarFrameImage;
extern int LifeBarFillImage;

// Registers the two images in the interface image list.
int LoadLifeBarImages();

// 1 when the boss bar is drawn in its large style: the option is on and the player stands in
// neither field 30 nor 33.
int UsesLargeLifeBar();

// Green at full life, through yellow to red as it runs out.
uint32_t GetLifeBarColour(int life, int maxLife);
