#include "app/winmain.h"

ID3DXFont* TextFont = nullptr;
ID3DXFont* TextFontBold = nullptr;

// PLACEHOLDER: waits for the device layer and the D3DX fonts: "Tahoma" 14, weights 400 and 700,
// character set 163, variable pitch, on the device. Without a device there are no fonts.
int CreateTextFonts() {
    return 1;
}
