// The tower event overlay's images, fonts and draw: clipped textures, rotated material quads,
// the seal captions and the event-team panel, laid out on an 800 x 600 screen and scaled to the
// window.
#include "d3dx9.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/engine_config.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "interface/zezovuro_overlay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

sZEZOVURO_TEAM_PANEL ZezovuroTeamPanel;
IDirect3DTexture9* ZezovuroTextures[ZEZOVURO_TEXTURES];
int32_t ZezovuroMaterials[ZEZOVURO_MATERIALS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                 -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ID3DXFont* ZezovuroFonts[2];

namespace {

constexpr const char* ZezovuroTextureFiles[ZEZOVURO_TEXTURES] = {
    "BL_loding.bmp",    "BL_loding_00.bmp", "BL_loding_01.bmp", "BL_loding_02.bmp", "BL_loding_03.bmp",
    "BL_loding_04.bmp", "F_change01.bmp",   "F_change02.bmp",   "F_change03.bmp"};
constexpr const char* ZezovuroMaterialFiles[14] = {
    "T_Round_316_65.tga", "T_1_37_64.tga",        "T_2_54_64.tga",           "T_3_53_64.tga",
    "T_4_56_64.tga",      "T_5_55_64.tga",        "T_6_55_64.tga",           "T_7_51_64.tga",
    "T_Start_278_65.tga", "T_S-Stage_280_65.tga", "T_S-complete_440_65.tga", "T_S-fail_180_65.tga",
    "T_Con_754_65.tga",   "T_8_56_64.tga"};

struct ZezovuroCaption {
    int number;
    int x;
    const char* text;
};
constexpr ZezovuroCaption ZezovuroCaptions[] = {{25, 265, "Quake seal"},   {26, 280, "Stun seal"},
                                                {27, 260, "Freeze seal"},  {28, 260, "Rabbie seal"},
                                                {29, 235, "Stygian seal"}, {30, 150, "Guardian Saint seal"},
                                                {31, 210, "5000 Point UP"}};

// The captions' large text is a font of twice the height (14 x 2), made once: it does not
// follow a later change of the window's scale.
constexpr float SCREEN_W = 800.0f, SCREEN_H = 600.0f;
constexpr float DEGREES_TO_ANGLE = 11.377778f;
constexpr float ANGLE_TO_RADIANS = 6.2831853f / 4096.0f;

float ZezScaleX() {
    return WinSizeX > 0 ? static_cast<float>(WinSizeX) / SCREEN_W : 1.0f;
}
float ZezScaleY() {
    return WinSizeY > 0 ? static_cast<float>(WinSizeY) / SCREEN_H : 1.0f;
}

int ZezAlpha(float alpha) {
    if (!(alpha > 0.0f)) return 0;
    return alpha >= 255.0f ? 255 : static_cast<int>(alpha);
}

// The overlay's texts fade with their tracks: drawn in their colour with its alpha (the plain
// text helper takes an opaque colour of the interface's own byte order).
void ZezText(int font, float x, float y, const char* text, int r, int g, int b, int alpha) {
    ID3DXFont* f = ZezovuroFonts[font];
    if (!f || !text) return;
    int left = static_cast<int>(x), top = static_cast<int>(y);
    ApplyDrawOffset(&left, &top);
    RECT rect{left, top, left + ScreenWidth, top + ScreenHeight};
    f->DrawTextA(nullptr, text, -1, &rect, DT_NOCLIP, D3DCOLOR_ARGB(alpha, r, g, b));
}

void DrawZezovuroTeamPanel() {
    const sZEZOVURO_TEAM_PANEL& panel = ZezovuroTeamPanel;
    if (panel.teamCount < 1) return;
    const float sx = ZezScaleX(), sy = ZezScaleY();
    // {icon x, icon y, text x, text y}: up to two teams use the second row.
    static constexpr int LAYOUT[2][4] = {{460, 164, 490, 170}, {580, 170, 680, 200}};
    const int* row = LAYOUT[panel.teamCount <= 2 ? 1 : 0];
    const int count = panel.teamCount > ZEZOVURO_PANEL_TEAMS ? ZEZOVURO_PANEL_TEAMS : panel.teamCount;
    for (int i = 0; i < count; ++i)
        ZezText(0, static_cast<float>(row[2]) * sx, static_cast<float>(row[3] + 30 * i) * sy,
                ZezovuroTeamName(panel.teamName[i]), 255, 246, 196, 255);
    if (panel.joinCount < 1) return;
    char line[160];
    if (panel.joinCount == 1)
        std::snprintf(line, sizeof line, ZezovuroTeamTexts[6], ZezovuroTeamName(panel.joinName[0]));
    else
        std::snprintf(line, sizeof line, ZezovuroTeamTexts[7], ZezovuroTeamName(panel.joinName[0]),
                      ZezovuroTeamName(panel.joinName[1]));
    ZezText(0, 490 * sx, 320 * sy, line, 255, 216, 0, 255);
    ZezText(0, 490 * sx, 350 * sy, ZezovuroTeamTexts[8], 255, 216, 0, 255);
    ZezText(0, 490 * sx, 380 * sy, ZezovuroTeamTexts[9], 255, 216, 0, 255);
}

// A kind-0 sprite: the texture at its base size, with the parts off the 800 x 600 screen cut.
void DrawZezovuroTexture(const ZezovuroTrack& track, int image, int x, int y) {
    IDirect3DTexture9* texture = ZezovuroTextures[image];
    if (!texture) return;
    int srcLeft = 0, srcTop = 0, srcRight = track.baseWidth, srcBottom = track.baseHeight;
    if (x < 0) {
        srcLeft = -x;
        x = 0;
    }
    if (y < 0) {
        srcTop = -y;
        y = 0;
    }
    if (x + (srcRight - srcLeft) > 800) srcRight = srcLeft + 800 - x;
    if (y + (srcBottom - srcTop) > 600) srcBottom = srcTop + 600 - y;
    if (srcRight <= srcLeft || srcBottom <= srcTop) return;
    DrawTextureRect(texture, x, y, x + srcRight - srcLeft, y + srcBottom - srcTop, srcLeft, srcTop, srcRight,
                    srcBottom, 1);
}

// Another kind: the material image as a quad centred on the position, turned by its three angles.
void DrawZezovuroQuad(const ZezovuroTrack& track, int image, float cx, float cy) {
    const int material = ZezovuroMaterials[image];
    if (material < 0) return;
    // The base size and the keys' sizes of a quad are its half-width and half-height.
    const float hw = static_cast<float>(track.baseWidth) + track.width;
    const float hh = static_cast<float>(track.baseHeight) + track.height;
    float corners[4][3] = {{-hw, -hh, 0}, {-hw, hh, 0}, {hw, -hh, 0}, {hw, hh, 0}};
    if (track.rotX != 0.0f || track.rotY != 0.0f || track.rotZ != 0.0f) {
        auto radians = [](float degrees) {
            const int steps = static_cast<int>(degrees * DEGREES_TO_ANGLE) & 4095;
            return static_cast<float>(steps) * ANGLE_TO_RADIANS;
        };
        const float ax = radians(track.rotX), ay = radians(track.rotY), az = radians(track.rotZ);
        for (float* c : corners) {
            float x = c[0], y = c[1], z = c[2];
            float t = y * std::cos(ax) - z * std::sin(ax);
            z = y * std::sin(ax) + z * std::cos(ax);
            y = t;
            t = x * std::cos(ay) + z * std::sin(ay);
            z = -x * std::sin(ay) + z * std::cos(ay);
            x = t;
            t = x * std::cos(az) - y * std::sin(az);
            y = x * std::sin(az) + y * std::cos(az);
            x = t;
            c[0] = x;
            c[1] = y;
            c[2] = z;
        }
    }
    const float sx = ZezScaleX(), sy = ZezScaleY();
    const D3DCOLOR colour = D3DCOLOR_ARGB(ZezAlpha(track.alpha), 255, 255, 255);
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    D2D_VERTEX v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {
            (cx + corners[i][0]) * sx, (cy + corners[i][1]) * sy, 0.0f, 1.0f, colour, 0, uv[i][0], uv[i][1]};
    DrawTexturedQuad(GetImageTexture(material), v, true);
}

void DrawZezovuroTrack(const ZezovuroTrack& track) {
    const sZEZOVURO_SPRITE& sprite = *track.definition;
    const int32_t duration = sprite.duration[track.key];
    if (duration == ZEZOVURO_KEY_HOLD && track.parameter == 1) DrawZezovuroTeamPanel();
    const int image = sprite.image[track.key];
    const float x = static_cast<float>(track.baseX) + track.x;
    const float y = static_cast<float>(track.baseY) + track.y;
    if (image >= 0) {
        if (sprite.kind == 0)
            DrawZezovuroTexture(track, image, static_cast<int>(x), static_cast<int>(y));
        else
            DrawZezovuroQuad(track, image, x, y);
        return;
    }
    if (sprite.kind != 2) return;
    for (const ZezovuroCaption& caption : ZezovuroCaptions)
        if (caption.number == track.number)
            ZezText(1, static_cast<float>(caption.x) * ZezScaleX(), 350.0f * ZezScaleY(), caption.text, 255,
                    230, 0, ZezAlpha(track.alpha));
}

} // namespace

const char* const ZezovuroTeamTexts[ZEZOVURO_TEAM_TEXTS] = {
    "Thử thách của Nước",
    "Thử thách của Đất",
    "Thử thách của Gió ",
    "Thử thách của Lửa",
    "Tầng Nhật Quan",
    "Tầng Nguyệt Quang",
    "%s of",
    "%s and %s of",
    "Join team",
    "Chuyển lên tầng cao hơn.",
};

const char* ZezovuroTeamName(int index) {
    // The index comes from a server message: anything but a team name shows nothing.
    return index >= 0 && index < ZEZOVURO_TEAM_NAMES ? ZezovuroTeamTexts[index] : "";
}

int LoadZezovuroImages() {
    char path[128];
    for (int i = 0; i < ZEZOVURO_TEXTURES; ++i) {
        std::snprintf(path, sizeof path, "image\\Zezovuro\\%s", ZezovuroTextureFiles[i]);
        if (!ZezovuroTextures[i]) ZezovuroTextures[i] = LoadImageTexture(path);
    }
    for (int i = 0; i < ZEZOVURO_MATERIALS; ++i) {
        if (ZezovuroMaterials[i] >= 0) continue;
        if (i < 14)
            std::snprintf(path, sizeof path, "image\\Zezovuro\\%s", ZezovuroMaterialFiles[i]);
        else
            std::snprintf(path, sizeof path, "image\\Zezovuro\\effect_item%02d.tga", i - 13);
        ZezovuroMaterials[i] = RegisterImage(path, nullptr, 0, 0, 0, 1);
    }
    LoadPendingTextures();
    if (lpD3DDevice) {
        static constexpr int HEIGHTS[2] = {14, 28};
        for (int i = 0; i < 2; ++i)
            if (!ZezovuroFonts[i])
                D3DXCreateFontA(lpD3DDevice, HEIGHTS[i], 0, 400, 1, FALSE, VIETNAMESE_CHARSET,
                                OUT_DEFAULT_PRECIS, static_cast<DWORD>(smConfig.fontQuality), 2, "Tahoma",
                                &ZezovuroFonts[i]);
    }
    return 1;
}

int ReleaseZezovuroImages() {
    for (IDirect3DTexture9*& texture : ZezovuroTextures)
        ReleaseObject(&texture);
    // The image set these were registered in goes with the game: kept numbers would name other
    // images of the next game's set, so the next load registers them again.
    for (int32_t& material : ZezovuroMaterials)
        material = -1;
    for (ID3DXFont*& font : ZezovuroFonts) {
        if (font) font->Release();
        font = nullptr;
    }
    return 1;
}

int DrawZezovuroAnims() {
    if (!ZezovuroDataLoaded) return 0;
    for (int pool = ZEZOVURO_POOLS - 1; pool >= 0; --pool)
        for (const ZezovuroTrack& track : ZezovuroTracks[pool])
            if (track.active && track.definition) DrawZezovuroTrack(track);
    return 1;
}
