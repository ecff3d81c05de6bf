// Rain laid over the whole screen while it rains in the field, in four strengths.
#pragma once

constexpr int RAIN_FRAMES = 6;
// Registered images (-1 none): the light rain and the three animated kinds.
extern int RainLightImage;
extern int RainImages[3][RAIN_FRAMES]; // slanted, steep, vertical

// Draws the overlay for a rain strength; 0 while the detail setting draws no rain.
int DrawRainOverlay(int strength);
