// Finishing the used vertices of a batch: screen projection, point lights, colour offsets, the
// packing into diffuse and overbright specular, and the distance fog done in vertex colours.
#include <cmath>
#include <cstdlib>

#include "base/process_globals.h"
#include "base/settings.h"
#include "engine/fog_lights.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"

// SetProjection writes these and ProjectVertex reads them for every vertex, so the projection has
// to be set before a batch is shaded.
float ProjScaleX = 1.0f, ProjScaleY = 1.0f, ProjDepthScale = 1.0f, ProjDepthOffset = 0.0f;
int32_t ProjHalfWidth = 400, ProjHalfHeight = 300;
smGUIDE_VIEWPORT GuideMapViewport = {0.0f, 0.0f, 1.0f, 1.0f};
int GuideMapState = 0;
// Both distances are in whole units, while vertex coordinates hold 256 steps to the unit; a
// comparison with v->z needs one side converted.
int FogStart = 1152;
int FarViewDistance = 2432;

namespace {
// Lights stop adding here. A channel at 540 already packs to 255 in both diffuse and specular, and
// the cap keeps repeated lights within the 16-bit channel.
constexpr int kColourCap = 540;
// Vertices this far beyond the fog start are lost in the fog: lights are not worth adding.
constexpr int kLightFogMargin = 384;
} // namespace

bool IsWideScreen(int width, int height) {
    return float(width) / float(height) > 1.5f;
}

// fov is the full vertical angle in radians. The height must not be zero, and nearZ and farZ must
// differ.
void SetProjection(float fov, int width, int height, float nearZ, float farZ) {
    ProjScaleY = float(1.0 / std::tan(double(fov) * 0.5));
    ProjHalfWidth = width >> 1;
    ProjHalfHeight = height >> 1;
    ProjScaleX = ProjScaleY / (float(width) / float(height));
    // Together with the offset and the division by z in ProjectVertex, this maps nearZ to depth 0
    // and farZ to depth 1.
    ProjDepthScale = farZ / (farZ - nearZ);
    ProjDepthOffset = -(ProjDepthScale * nearZ);
    float boxW, boxH;
    // The guide map box is laid out on a 960 by 540 or an 800 by 600 screen and scaled to the real
    // one. At 1920 by 1080 boxW is 768, offsetX is 72 and divisorX is 2.5.
    if (IsWideScreen(width, height)) {
        boxW = float(width) / 960.0f * 384.0f;
        boxH = float(height) / 540.0f * 214.0f;
        GuideMapViewport.offsetX = float(width) / 960.0f * 36.0f;
        GuideMapViewport.offsetY = float(height) / 540.0f * 304.0f;
    } else {
        boxW = float(width) / 800.0f * 320.0f;
        boxH = float(height) / 600.0f * 240.0f;
        GuideMapViewport.offsetX = float(width) / 800.0f * 30.0f;
        GuideMapViewport.offsetY = float(height) / 600.0f * 337.0f;
    }
    GuideMapViewport.divisorX = float(width) / boxW;
    GuideMapViewport.divisorY = float(height) / boxH;
}

// Takes view coordinates in 1/256 units and divides by z, so z must not be zero. Screen y grows
// downwards, hence the subtraction for sy.
void ProjectVertex(smPIPE_VERTEX* v) {
    const float zu = float(v->z) * (1.0f / 256.0f);
    const float xu = float(v->x) * (1.0f / 256.0f);
    const float yu = float(v->y) * (1.0f / 256.0f);
    float sx = ((xu * ProjScaleX) / zu + 1.0f) * float(ProjHalfWidth);
    float sy = (1.0f - (yu * ProjScaleY) / zu) * float(ProjHalfHeight);
    v->rhw = 1.0f / zu;
    v->sz = (ProjDepthScale * zu + ProjDepthOffset) / zu;
    if (GuideMapState) {
        const float w = float(2 * ProjHalfWidth), h = float(2 * ProjHalfHeight);
        // Clamping to the full screen comes before the shrink, so that nothing lands outside the
        // guide map box.
        sx = sx < 0.0f ? 0.0f : (sx > w ? w : sx);
        sy = sy < 0.0f ? 0.0f : (sy > h ? h : sy);
        sx = sx / GuideMapViewport.divisorX + GuideMapViewport.offsetX;
        sy = sy / GuideMapViewport.divisorY + GuideMapViewport.offsetY;
    } else {
        // Moves the picture from the centre of the projection to the current screen centre; when
        // the two agree nothing shifts.
        sx -= float(ProjHalfWidth - ScreenCentreX);
        sy -= float(ProjHalfHeight - ScreenCentreY);
    }
    v->sx = sx;
    v->sy = sy;
}

// Splits a channel into a base part and an overbright part: 300 becomes diffuse 255 and specular
// 44, while a negative value becomes 0 in both.
int PackVertexColor(smPIPE_VERTEX* v) {
    for (int i = 0; i < 4; ++i) {
        const int c = v->colour[i];
        if (c < 0) {
            v->diffuse[i] = 0;
            v->specular[i] = 0;
        } else if (c > 255) {
            v->diffuse[i] = 255;
            v->specular[i] = uint8_t(c - 256 > 255 ? 255 : c - 256);
        } else {
            v->diffuse[i] = uint8_t(c);
            v->specular[i] = 0;
        }
    }
    return 1;
}

// Diffuse fades towards black while specular moves to the fog colour, so their sum ends near the
// fog colour. With f at 128, diffuse 200 becomes 100 and specular goes halfway. The result tells
// whether f was capped.
bool FogBlend(smPIPE_VERTEX* v, int f, int blue, int green, int red, int alpha) {
    const bool over = f > 255;
    if (over) f = 255;
    const int target[4] = {blue, green, red, alpha};
    for (int i = 0; i < 4; ++i) {
        const int d = v->diffuse[i];
        v->diffuse[i] = uint8_t(d - ((d * f) >> 8));
        const int s = v->specular[i];
        v->specular[i] = uint8_t(s + (((target[i] - s) * f) >> 8));
    }
    return over;
}

int ApplyFog(smPIPE_VERTEX* v, int depth) {
    if (depth <= FogStart) return 0;
    // Fog gains one step for every two units beyond FogStart: 100 units give 50, and from 512
    // units on the blend is capped.
    return FogBlend(v, ((depth - FogStart) * 128) >> 8, FogColor[2] >> 8, FogColor[1] >> 8, FogColor[0] >> 8,
                    0);
}

void SetLightDirection(int x, int y, int z) {
    ShadeLightVector[0] = x;
    ShadeLightVector[1] = y;
    ShadeLightVector[2] = z;
}

namespace {

void ApplyLights(smPIPE_VERTEX* v, const smPIPE_LIGHT* lights, int count) {
    for (int n = 0; n < count; ++n) {
        const smPIPE_LIGHT& l = lights[n];
        const int dx = std::abs(v->x - l.vx), dy = std::abs(v->y - l.vy), dz = std::abs(v->z - l.vz);
        // The box test rejects most distant lights cheaply and keeps the squares below small.
        if (dx >= l.range || dy >= l.range || dz >= l.range) continue;
        const int d2 = (dx >> 8) * (dx >> 8) + (dy >> 8) * (dy >> 8) + (dz >> 8) * (dz >> 8);
        if (d2 >= l.range2) continue;
        // At least 1, so a light with a tiny range does not divide by zero. For range2 10000 the
        // divisor is 39: k is 256 at the centre and 192 at half the range.
        const int div = (l.range2 >> 8) > 1 ? (l.range2 >> 8) : 1;
        const int k = (l.range2 - d2) / div;
        int r = v->colour[2] + ((l.r * k) >> 8);
        int g = v->colour[1] + ((l.g * k) >> 8);
        int b = v->colour[0] + ((l.b * k) >> 8);
        v->colour[3] = int16_t(v->colour[3] + ((l.a * k) >> 8));
        v->colour[2] = int16_t(r > kColourCap ? kColourCap : r);
        v->colour[1] = int16_t(g > kColourCap ? kColourCap : g);
        v->colour[0] = int16_t(b > kColourCap ? kColourCap : b);
    }
}

int AddToList(const smPIPELINE& p, smPIPE_LIGHT* list, int32_t* count, int x, int y, int z, int r, int g,
              int b, int a, int range) {
    // A full list refuses the light with 0 and stays unchanged.
    if (*count >= PIPE_LIGHT_MAX) return 0;
    smPIPE_LIGHT& l = list[(*count)++];
    l.x = x;
    l.y = y;
    l.z = z;
    l.r = r;
    l.g = g;
    l.b = b;
    l.a = a;
    l.range = range;
    // Squared in whole units, to match the distance computed in ApplyLights.
    l.range2 = (range >> 8) * (range >> 8);
    // The view position is worked out once, here, so a light must be added after the view it is
    // drawn with is set.
    p.ToView(x, y, z, &l.vx, &l.vy, &l.vz);
    return 1;
}

} // namespace

int smPIPELINE::ApplyStaticLights(smPIPE_VERTEX* v, int depth) {
    if (depth >= FogStart + kLightFogMargin) return 1;
    ApplyLights(v, staticLights, staticLightCount);
    return 1;
}

int smPIPELINE::ApplyDynamicLights(smPIPE_VERTEX* v, int depth) {
    if (!SettingsWindow::Applied(SET_DYNAMIC_LIGHTS)) return 1;
    if (depth >= FogStart + kLightFogMargin) return 1;
    ApplyLights(v, dynamicLights, dynamicLightCount);
    return 1;
}

int smPIPELINE::AddLight(uint32_t flags, int x, int y, int z, int r, int g, int b, int a, int range) {
    // Bit 8 selects the static list; without it the light joins the dynamic ones, as with
    // PushLight.
    if (flags & 8) return AddToList(*this, staticLights, &staticLightCount, x, y, z, r, g, b, a, range);
    return AddToList(*this, dynamicLights, &dynamicLightCount, x, y, z, r, g, b, a, range);
}

int smPIPELINE::PushLight(int x, int y, int z, int r, int g, int b, int a, int range) {
    return AddToList(*this, dynamicLights, &dynamicLightCount, x, y, z, r, g, b, a, range);
}

int smPIPELINE::DropDynamicLights() {
    dynamicLightCount = 0;
    return 1;
}

int smPIPELINE::DropStaticLights() {
    staticLightCount = 0;
    staticLightingOn = 0;
    return 1;
}

void smPIPELINE::UpdateFogRange() {
    // Without the far view both distances keep their values. With it, level 0 gives 2432 and a fog
    // start of 1152, and level 4 gives 2688 and 1344.
    if (!farView) return;
    FarViewDistance = (viewRangeLevel + 38) * 64;
    FogStart = FarViewDistance - (viewRangeLevel / 4 + 20) * 64;
}

// Runs after ClipAndSort, which marks the vertices that surviving faces use. Lights and offsets
// must come before the packing because they work on the wide channels; fog comes after it because
// it blends the packed bytes.
int smPIPELINE::ShadeVertices(int fogMode) {
    const bool statics = staticLightingOn && staticLightCount > 0;
    const bool dynamics = dynamicLightCount > 0;
    for (int n = 0; n < vertexCount; ++n) {
        smPIPE_VERTEX* v = &vertices[n];
        if (!(v->clipFlags & PIPE_VERTEX_USED)) continue;
        const int depth = int(float(v->z) * (1.0f / 256.0f));
        ProjectVertex(v);
        if (statics) ApplyStaticLights(v, depth);
        if (dynamics) ApplyDynamicLights(v, depth);
        AddVertexColor(v, colourOffsetR, colourOffsetG, colourOffsetB, colourOffsetA);
        // Holding the colours at 255 leaves the packing nothing to put into specular.
        if (colourClamp)
            for (int i = 0; i < 3; ++i)
                if (v->colour[i] > 255) v->colour[i] = 255;
        PackVertexColor(v);
        if (fogMode == 1) ApplyFog(v, depth);
    }
    return 1;
}
