// The two text fonts of 2D drawing. They belong to the device: its loss and reset reach them, and
// they are released with it.
#include "app/winmain.h"
#include "engine/d3d_device.h"

#include "d3dx9.h"

int CreateTextFonts() {
    if (!lpD3DDevice) return 1; // no device, no fonts: 2D text draws nothing
    if (!TextFont)
        D3DXCreateFontA(lpD3DDevice, 14, 0, 400, 1, FALSE, 163, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        VARIABLE_PITCH, "Tahoma", &TextFont);
    if (!TextFontBold)
        D3DXCreateFontA(lpD3DDevice, 14, 0, 700, 1, FALSE, 163, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        VARIABLE_PITCH, "Tahoma", &TextFontBold);
    return 1;
}
