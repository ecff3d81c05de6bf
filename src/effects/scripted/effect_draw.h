// Geometry of the scripted effects for the render pipeline: textured quads of three shapes, the
// trail strip of a shot and placed meshes, each drawn as its own pipeline batch; and the small
// float matrices the spawn volumes turn their points with.
#pragma once

#include <cstdint>

class smMODEL;
class HoEffectLineListModel;

// The material blend the scripted quads draw with, and the one meshes load with.
constexpr int EFFECT_BLEND_LAMP = 4;
// The nearest view depth (world units) a quad, streak or trail point may have.
constexpr int EFFECT_VIEW_NEAR = 4096;

enum : int32_t {
    EFFECT_QUAD_FACING = 0, // camera-facing quad around the centre
    EFFECT_QUAD_AXIAL = 1,  // streak from the centre to the end, turned to face the camera
    EFFECT_QUAD_FLAT = 2,   // horizontal quad around the centre
};

// A quad to draw (positions and sizes in map units).
struct EffectQuad {
    int32_t kind = EFFECT_QUAD_FACING;
    float centre[3] = {};
    float end[3] = {};
    float size[3] = {};   // width and height; the half-width of a streak in x
    float angles[3] = {}; // degrees (facing), 4096 steps (flat)
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t texture = -1; // image index in the image materials
    int32_t blendType = EFFECT_BLEND_LAMP;
};

// A mesh to draw at a place (map units), with its angles (4096 steps), colour (0..255), frame
// (160 ticks a frame) and material blend.
struct EffectMeshDraw {
    float position[3] = {};
    float angles[3] = {};
    float colour[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    int32_t frame = 0;
    smMODEL* model = nullptr;
    int32_t blendType = EFFECT_BLEND_LAMP;
};

// A world point (world units) in the pipeline's view space; true when it lies at least
// EFFECT_VIEW_NEAR in front of the camera.
bool WorldToView(int x, int y, int z, int* vx, int* vy, int* vz);

// Each draws in a batch of its own from the camera (world units, 4096-step angles). False when
// nothing was queued (no texture, a point too near, an unknown kind), as each says.
bool DrawEffectQuad(const EffectQuad& quad, int camX, int camY, int camZ, int camAngleX, int camAngleY,
                    int camAngleZ);
// Quads in one batch (a particle system's, all of one texture and blend): how many were accepted.
int DrawEffectQuads(const EffectQuad* quads, int count, int camX, int camY, int camZ, int camAngleX,
                    int camAngleY, int camAngleZ);
bool DrawEffectTrail(const HoEffectLineListModel& trail, int camX, int camY, int camZ, int camAngleX,
                     int camAngleY, int camAngleZ);
bool DrawEffectMesh(const EffectMeshDraw& request, int camX, int camY, int camZ, int camAngleX, int camAngleY,
                    int camAngleZ);

// Float matrices, row-major, used with row vectors (the translation in the fourth row).
struct EffectMatrix {
    float m[4][4];
};
void EffectMatIdentity(EffectMatrix& out);
// out = a x b (out may be a or b).
void EffectMatMultiply(EffectMatrix& out, const EffectMatrix& a, const EffectMatrix& b);
// Turns each of the first three rows about X, then Y, then Z (radians): on the identity this gives
// the rotation matrix.
void RotateRows(EffectMatrix& m, float angleX, float angleY, float angleZ);
void EffectMatAddTranslation(EffectMatrix& m, float x, float y, float z);
void EffectMatTranslation(const EffectMatrix& m, float* x, float* y, float* z);
// A point (row vector) turned about X, then Y, then Z by the angles (radians).
void EffectRotatePoint(float* point, float angleX, float angleY, float angleZ);

// A float truncated toward zero and held within +-limit (NaN gives 0): scripts may give any
// number, and the pipeline works in 32-bit integers.
inline int32_t EffectClampInt(double value, double limit) {
    if (!(value == value)) return 0;
    if (value > limit) return int32_t(limit);
    if (value < -limit) return int32_t(-limit);
    return int32_t(value);
}
// Limits of world coordinates and of extents (world units) the effect geometry keeps to.
constexpr double EFFECT_WORLD_LIMIT = double(1 << 27);
constexpr double EFFECT_EXTENT_LIMIT = double(1 << 24);
// A 4096-step angle held as a float, as an angle index 0..4095.
inline int32_t EffectAngle(float angle) {
    return EffectClampInt(angle, double(1 << 30)) & 4095;
}
