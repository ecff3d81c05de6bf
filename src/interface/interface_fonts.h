// The three text fonts of the older in-game interface.
#pragma once

struct ID3DXFont;

constexpr int INTERFACE_FONT_NORMAL = 0; // height 14, weight 400
constexpr int INTERFACE_FONT_BOLD = 1;   // height 14, weight 700
constexpr int INTERFACE_FONT_LARGE = 2;  // height 16, width 7, weight 400
// Null until made.
extern ID3DXFont* InterfaceFonts[3];

// Makes the three fonts ("Tahoma", Vietnamese character set) on the device, replacing any made
// before; 1 when all three exist.
int CreateInterfaceFonts();
int ReleaseInterfaceFonts();
