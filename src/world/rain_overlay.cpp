/*
 * Registers the rain textures and draws them as screen-sized quads, choosing layout and texture by
 * strength. Loading fills the image numbers that drawing reads; until then they are -1 and the
 * quads are skipped. Animation keeps no state of its own: frame and scroll come straight from the
 * system clock.
 */
#include "world/rain_overlay.h"

#include "base/process_globals.h"
#include "engine/engine_config.h"
#include "engine/materials.h"
#include "mmsystem.h"
#include "world/field_record.h"
#include "world/image_quad.h"
#include "world/play_state.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstdio>

int RainLightImage = -1;
int RainImages[3][RAIN_FRAMES] = {
    {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}};

namespace {

constexpr int WEATHER_RAIN = 2;
const char* const RainFramePatterns[3] = {"rain\\45rain%02d.tga", "rain\\80rain%02d.tga",
                                          "rain\\90rain%02d.tga"};

// Reduced graphics detail (a texture quality below the second step) draws no rain.
bool IsRainDetailOff() {
    return smConfig.textureQuality > 1;
}

// Gives null for an unregistered image or a number outside the material table, so callers must
// test the result before drawing.
smTEXTURE_ENTRY* RainTexture(int image) {
    if (image < 0 || !ImageMaterials || image >= ImageMaterials->count) return nullptr;
    return ImageMaterialArray[image].Texture(0);
}

// A quad with its texture mirrored in u and/or v.
void DrawRainQuad(int image, float x, float y, float w, float h, bool mirrorU, bool mirrorV, int opacity) {
    smTEXTURE_ENTRY* texture = RainTexture(image);
    if (!texture) return;
    // Swapping the two ends of a texture axis mirrors it: u runs 1 to 0 instead of 0 to 1.
    DrawImageRect(texture, x, y, w, h, mirrorU ? 1.0f : 0.0f, mirrorV ? 1.0f : 0.0f, mirrorU ? 0.0f : 1.0f,
                  mirrorV ? 0.0f : 1.0f, opacity, 0);
}

} // namespace

int LoadRainImages() {
    if (IsRainDetailOff()) return 0;
    RainLightImage = RegisterImage("rain\\ll.bmp", nullptr, 0, 0, 0, 5);
    for (int kind = 0; kind < 3; ++kind)
        for (int frame = 0; frame < RAIN_FRAMES; ++frame) {
            char name[64];
            // File numbers start at 01 while the array index starts at 0.
            std::snprintf(name, sizeof(name), RainFramePatterns[kind], frame + 1);
            RainImages[kind][frame] = RegisterImage(name, nullptr, 0, 0, 0, 1);
        }
    return 1;
}

int DrawRainOverlay(int strength) {
    if (IsRainDetailOff()) return 0;
    const int type = GetPlayerFieldType();
    if (WeatherState != WEATHER_RAIN || type == FIELD_TYPE_DUNGEON || type == FIELD_TYPE_ROOM) return 1;
    const float W = static_cast<float>(WinSizeX), H = static_cast<float>(WinSizeY);
    const DWORD t = timeGetTime();
    // Each frame lasts 64 ms and the cycle 384 ms; t = 200 gives frame 3.
    const int frame = static_cast<int>((t / 64) % RAIN_FRAMES);
    if (strength <= 255) {
        smTEXTURE_ENTRY* texture = RainTexture(RainLightImage);
        // Runs from 0 to just under 4 every 1024 ms, then falls back by whole texture widths.
        const float x = static_cast<float>(t & 1023) / 256.0f;
        if (texture) DrawImageRect(texture, 0, 0, W, H, x, x, x + 3, x + 0.5f, 255, 0);
        return 1;
    }
    if (strength <= 768) {
        const int kind = strength <= 512 ? 0 : 1;
        const int opacity = kind == 0 ? 160 : 128;
        DrawRainQuad(RainImages[kind][frame], 0, 0, W / 2, H, true, false, opacity);
        // The right half runs three frames, half a cycle, apart from the mirrored left half, so
        // the two do not move alike.
        DrawRainQuad(RainImages[kind][(frame + 3) % RAIN_FRAMES], W / 2, 0, W / 2, H, false, false, opacity);
        return 1;
    }
    // Above 768 the screen is split into quarters, each with its own frame offset and mirroring to
    // hide the repetition.
    const int* frames = RainImages[2];
    DrawRainQuad(frames[frame], 0, 0, W / 2, H / 2, false, false, 128);
    DrawRainQuad(frames[(frame + 3) % RAIN_FRAMES], W / 2, 0, W / 2, H / 2, true, false, 128);
    DrawRainQuad(frames[(frame + 1) % RAIN_FRAMES], 0, H / 2, W / 2, H / 2, false, true, 128);
    DrawRainQuad(frames[(frame + 4) % RAIN_FRAMES], W / 2, H / 2, W / 2, H / 2, true, true, 128);
    return 1;
}
