/*
 * Reduces every image draw to four corners, a texture window and two colours, handed over in one
 * DrawTexturedQuad call. The rectangle entries work out their corners first, while the quad entry
 * takes them from the caller. Filtering is global state in bQuadLinearFilter, so the smooth
 * entries hold it at 1 for just the length of their draw.
 */
#include "world/image_quad.h"

#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/texture_list.h"

namespace {

// Mend: an opacity or brightness outside 0..255 would spill into the neighbouring colour bytes
// (a wrong alpha or a tinted image); it is held to one byte.
int ImageQuadByte(int value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

void DrawImageCorners(smTEXTURE_ENTRY* texture, const float x[4], const float y[4], float u0, float v0,
                      float u1, float v1, int opacity, int brightness) {
    // Opacity fills the top byte over white: 128 gives 0x80FFFFFF.
    const D3DCOLOR diffuse = (static_cast<D3DCOLOR>(ImageQuadByte(opacity)) << 24) | 0xFFFFFFu;
    // The multiplication copies one byte into red, green and blue, so 96 becomes 0x606060, a grey
    // that adds no tint.
    const D3DCOLOR specular = static_cast<D3DCOLOR>(ImageQuadByte(brightness)) * 0x010101u;
    // Texture corners follow the same order as x and y; changing one order alone would twist the
    // picture.
    const float u[4] = {u0, u0, u1, u1};
    const float v[4] = {v0, v1, v0, v1};
    D2D_VERTEX vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = {x[i], y[i], 0.0f, 1.0f, diffuse, specular, u[i], v[i]};
    // The brightness is added through the specular colour.
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    DrawTexturedQuad(texture ? texture->texture : nullptr, vertices, true);
}

// Linear filtering for one draw, the layer's own setting back after.
class ImageQuadLinearScope {
  public:
    ImageQuadLinearScope() : saved_(bQuadLinearFilter) { bQuadLinearFilter = 1; }
    ~ImageQuadLinearScope() { bQuadLinearFilter = saved_; }
    // A copy would put the saved filter back a second time, possibly in the middle of another
    // draw.
    ImageQuadLinearScope(const ImageQuadLinearScope&) = delete;
    ImageQuadLinearScope& operator=(const ImageQuadLinearScope&) = delete;

  private:
    uint8_t saved_;
};

} // namespace

int DrawImageQuadUV(smTEXTURE_ENTRY* texture, const float x[4], const float y[4], float u0, float v0,
                    float u1, float v1, int opacity, int brightness) {
    ImageQuadLinearScope linear;
    DrawImageCorners(texture, x, y, u0, v0, u1, v1, opacity, brightness);
    return 1;
}

int DrawImageRect(smTEXTURE_ENTRY* texture, float x, float y, float width, float height, float u0, float v0,
                  float u1, float v1, int opacity, int brightness) {
    const float xs[4] = {x, x, x + width, x + width};
    const float ys[4] = {y, y + height, y, y + height};
    DrawImageCorners(texture, xs, ys, u0, v0, u1, v1, opacity, brightness);
    return 1;
}

int DrawImageRectSmooth(smTEXTURE_ENTRY* texture, float x, float y, float width, float height, float u0,
                        float v0, float u1, float v1, int opacity, int brightness) {
    ImageQuadLinearScope linear;
    // The scope ends after the call in the return statement has finished, so the rectangle is
    // still drawn with the filter on.
    return DrawImageRect(texture, x, y, width, height, u0, v0, u1, v1, opacity, brightness);
}
