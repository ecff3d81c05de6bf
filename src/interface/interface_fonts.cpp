// The interface's three Tahoma fonts, made at every entry into the game.
#include "interface/interface_fonts.h"

#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"

ID3DXFont* InterfaceFonts[3] = {nullptr, nullptr, nullptr};

namespace {

struct FontShape {
    int height, width, weight;
};
constexpr FontShape FontShapes[3] = {{14, 0, 400}, {14, 0, 700}, {16, 7, 400}};
constexpr DWORD PITCH_AND_FAMILY = 2;

// The fonts live on the device: a device reset releases and remakes them.
[[maybe_unused]] const int InterfaceFontsHeld = SetDeviceHolder(
    "InterfaceFonts",
    [] {
        for (ID3DXFont* f : InterfaceFonts)
            if (f) f->OnLostDevice();
    },
    [] {
        for (ID3DXFont* f : InterfaceFonts)
            if (f) f->OnResetDevice();
    });

} // namespace

int ReleaseInterfaceFonts() {
    for (ID3DXFont*& font : InterfaceFonts) {
        if (font) font->Release();
        font = nullptr;
    }
    return 1;
}

int CreateInterfaceFonts() {
    // A second game start would otherwise leak the first start's fonts.
    ReleaseInterfaceFonts();
    if (!lpD3DDevice) return 0;
    int made = 0;
    for (int i = 0; i < 3; ++i) {
        const FontShape& s = FontShapes[i];
        if (D3DXCreateFontA(lpD3DDevice, s.height, static_cast<UINT>(s.width), static_cast<UINT>(s.weight), 1,
                            FALSE, VIETNAMESE_CHARSET, OUT_DEFAULT_PRECIS,
                            static_cast<DWORD>(smConfig.fontQuality), PITCH_AND_FAMILY, "Tahoma",
                            &InterfaceFonts[i]) == D3D_OK &&
            InterfaceFonts[i])
            ++made;
    }
    return made == 3 ? 1 : 0;
}
