// The three text fonts of the older in-game interface.
#pragma once

struct ID3DXFont;

// Height 14 weight 400; height 14 weight 700; height 16 width 7 weight 400. Null until made.
extern ID3DXFont* InterfaceFonts[3];
