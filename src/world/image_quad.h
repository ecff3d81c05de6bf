// Part of a texture drawn as a screen-space quad with an opacity and an added brightness: the
// minimap's and the interface's animated images.
#pragma once

struct smTEXTURE_ENTRY;

// The quad through four corners, in the order top-left, bottom-left, top-right, bottom-right (so
// it can be turned), sampled with linear filtering. Opacity and brightness are 0 to 255.
int DrawImageQuadUV(smTEXTURE_ENTRY* texture, const float x[4], const float y[4], float u0, float v0,
                    float u1, float v1, int opacity, int brightness);
// The axis-aligned rectangle from (x, y) to (x + width, y + height), linearly filtered.
int DrawImageRectSmooth(smTEXTURE_ENTRY* texture, float x, float y, float width, float height, float u0,
                        float v0, float u1, float v1, int opacity, int brightness);
// The same with whatever filtering the drawing layer has set.
int DrawImageRect(smTEXTURE_ENTRY* texture, float x, float y, float width, float height, float u0, float v0,
                  float u1, float v1, int opacity, int brightness);
