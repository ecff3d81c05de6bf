/*
 * Turns effect quads, trails and meshes into work for the shared MainPipeline, and holds the float
 * matrix helpers for effects. Quads and trails go from map units to world units (256 to one) and
 * through WorldToView into view space, where vertices and faces are queued and flushed as one
 * batch. BeginBatch has to come before any point is converted, since it sets the camera, and
 * nothing appears without FlushBatch. Their images come from ImageMaterials, whose entries carry
 * the blend. Meshes bypass the batch: the model renders itself while the pipeline's colour offsets
 * are borrowed.
 */
#include "effects/scripted/effect_draw.h"

#include <cmath>

#include "effects/scripted/effect_resource_cache.h"
#include "effects/scripted/effect_visuals.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"

namespace {

// Effects are cut at the sides only: a quad too near the camera is refused instead.
constexpr uint32_t kEffectSidePlanes = PIPE_CLIP_LEFT | PIPE_CLIP_RIGHT | PIPE_CLIP_TOP | PIPE_CLIP_BOTTOM;
// The limit for view coordinates, half the range of an int32_t.
constexpr double kViewRange = double(1 << 30);

// A point as the camera sees it; z is the depth that WorldToView compares with the near limit.
struct ViewPos {
    int32_t x, y, z;
};

// Map units to limited world units: 10.5 becomes 2688.
int32_t World(float mapUnits) {
    return EffectClampInt(double(mapUnits) * 256.0, EFFECT_WORLD_LIMIT);
}

// False when the point is nearer than the near limit; the output is written in either case.
bool ToViewPos(float x, float y, float z, ViewPos* out) {
    return WorldToView(World(x), World(y), World(z), &out->x, &out->y, &out->z);
}

// Shifts across the view and keeps the depth, so a strip widened this way always faces the camera.
ViewPos Moved(const ViewPos& v, double dx, double dy) {
    return {EffectClampInt(v.x + dx, kViewRange), EffectClampInt(v.y + dy, kViewRange), v.z};
}

// The batch of one draw: the image set, a fresh queue and the camera.
smPIPELINE& BeginBatch(int x, int y, int z, int ax, int ay, int az) {
    smPIPELINE& p = MainPipeline;
    // The set goes in before the batch starts, so that the batch empties this set's lists.
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    // ToView depends on this camera, so points converted before it would belong to the previous
    // view.
    p.SetView(x, y, z, ax, ay, az);
    return p;
}

void FlushBatch(smPIPELINE& p) {
    // The near plane is not in the mask, which is why the queue functions test depth themselves.
    p.SetClipMask(kEffectSidePlanes);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
}

// The image's material marked used with the blend; null for an index the set does not hold.
smMTRL* UseImage(int index, int blendType) {
    if (!ImageMaterials || index < 0 || index >= ImageMaterials->count) return nullptr;
    smMTRL& m = ImageMaterials->materials[index];
    m.inUse = 1;
    // The blend is kept by the material, not by the face: a later quad of the batch with the same
    // image replaces it for both.
    m.blendType = blendType;
    return &m;
}

// Asked before anything is queued, because the callers pass the returned vertices on without
// testing them. Each face also needs one texture link, hence the third limit.
bool HasRoom(const smPIPELINE& p, int vertices, int faces) {
    return p.vertices && p.vertexCount + vertices <= p.vertexCapacity &&
           p.faceCount + faces <= p.faceCapacity && p.texLinkCount + faces <= PIPE_TEXLINK_MAX;
}

smPIPE_VERTEX* Vertex(smPIPELINE& p, const ViewPos& v, const int16_t* colour) {
    return p.QueueViewVertex(v.x, v.y, v.z, colour, 0, 0, 0);
}

void Face(smPIPELINE& p, smPIPE_VERTEX* a, smPIPE_VERTEX* b, smPIPE_VERTEX* c, int material, float u0,
          float v0, float u1, float v1, float u2, float v2) {
    smPIPE_FACE* f = p.QueueViewFace(a, b, c, material, nullptr);
    // A face that was not queued gets no texture coordinates and is simply left out.
    if (f) p.AttachUV(f, 0, u0, v0, u1, v1, u2, v2);
}

// Corners 0 (-x, -y), 1 (+x, -y), 2 (-x, +y), 3 (+x, +y) as the faces 0-1-2 and 1-3-2.
void QueueCorners(smPIPELINE& p, const ViewPos (&c)[4], int material, const int16_t* colour) {
    smPIPE_VERTEX* v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = Vertex(p, c[k], colour);
    // The two faces share vertices 1 and 2, so a quad costs four vertices. v is 1 along the -y
    // edge and 0 along the +y edge.
    Face(p, v[0], v[1], v[2], material, 0, 1, 1, 1, 0, 0);
    Face(p, v[1], v[3], v[2], material, 1, 1, 1, 0, 0, 0);
}

// The vertex colour (blue, green, red, alpha) of a 0..255 colour.
void VertexColour(const float* rgba, int16_t* out) {
    // Red and blue change places. The limit keeps large values from wrapping in 16 bits; values
    // over 255 are not cut to 255.
    out[0] = int16_t(EffectClampInt(rgba[2], 32767));
    out[1] = int16_t(EffectClampInt(rgba[1], 32767));
    out[2] = int16_t(EffectClampInt(rgba[0], 32767));
    out[3] = int16_t(EffectClampInt(rgba[3], 32767));
}

// The engine's fixed-point turn (one = 256) by X, then Y, then Z of 4096-step angles.
void TurnMatrix(smMAT256& out, int ax, int ay, int az) {
    smMAT256 rx, ry, rz, xy;
    // The turns write only their own rows and columns.
    Mat256Identity(rx);
    Mat256Identity(ry);
    Mat256Identity(rz);
    // The mask folds negative and large angles into one turn: -1024 becomes 3072.
    Mat256RotX(rx, ax & 4095);
    Mat256RotY(ry, ay & 4095);
    Mat256RotZ(rz, az & 4095);
    // Points are multiplied from the left as rows, so the leftmost matrix acts first. Swapping the
    // factors would change the order of the turns.
    Mat256Multiply(xy, rx, ry);
    Mat256Multiply(out, xy, rz);
}

void Turn(const smMAT256& m, int x, int y, int z, int* out) {
    // The products are summed in 64 bits, as large coordinates times 256 would overflow 32. The
    // shift takes the matrix scale out again: 512 times a one of 256, shifted by 8, is 512.
    for (int c = 0; c < 3; ++c)
        out[c] = int((int64_t(x) * m.m[0][c] + int64_t(y) * m.m[1][c] + int64_t(z) * m.m[2][c]) >> 8);
}

// Builds the quad around its centre in view space, so with zero angles it faces the camera, and
// any turn is relative to the screen. Only the centre is tested against the near limit.
bool QueueFacing(smPIPELINE& p, const EffectQuad& q, const int16_t* colour) {
    ViewPos centre;
    if (!ToViewPos(q.centre[0], q.centre[1], q.centre[2], &centre)) return false;
    // Half the size in world units: a width of 2 map units gives 256 to either side.
    const int hw = EffectClampInt(double(q.size[0]) * 256.0 * 0.5, EFFECT_EXTENT_LIMIT);
    const int hh = EffectClampInt(double(q.size[1]) * 256.0 * 0.5, EFFECT_EXTENT_LIMIT);
    const int off[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    const bool turned = q.angles[0] != 0.0f || q.angles[1] != 0.0f || q.angles[2] != 0.0f;
    smMAT256 m;
    if (turned) {
        auto steps = [](float degrees) {
            // Degrees to steps of 4096 a turn: 90 becomes 1024.
            return EffectClampInt(double(degrees) * 4096.0 / 360.0, kViewRange);
        };
        TurnMatrix(m, steps(q.angles[0]), steps(q.angles[1]), steps(q.angles[2]));
    }
    ViewPos c[4];
    for (int k = 0; k < 4; ++k) {
        int t[3] = {off[k][0], off[k][1], 0};
        if (turned) Turn(m, off[k][0], off[k][1], 0, t);
        c[k] = {EffectClampInt(double(centre.x) + t[0], kViewRange),
                EffectClampInt(double(centre.y) + t[1], kViewRange),
                EffectClampInt(double(centre.z) + t[2], kViewRange)};
    }
    QueueCorners(p, c, q.texture, colour);
    return true;
}

// Draws a strip between two points that keeps its flat side to the camera. A start too near
// refuses the quad; an end too near accepts it but clears drawn, and QueueQuad turns that into -1.
bool QueueAxial(smPIPELINE& p, const EffectQuad& q, const int16_t* colour, bool* drawn) {
    ViewPos start, end;
    if (!ToViewPos(q.centre[0], q.centre[1], q.centre[2], &start)) return false;
    if (!ToViewPos(q.end[0], q.end[1], q.end[2], &end)) {
        *drawn = false;
        return true;
    }
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    double len = std::sqrt(dx * dx + dy * dy);
    // Guards the divisions below. Both shifts are then 0 and the strip has no area.
    if (len == 0.0) len = 1.0;
    const double width = double(q.size[0]) * 256.0;
    // (o, g) runs along the strip and (g, -o) across it, both as long as the half-width. With dx
    // 300, dy 400 and a half-width of 256 they are (153.6, 204.8) and (204.8, -153.6).
    const double o = dx / len * width, g = dy / len * width;
    // The streak begins its half-width before the start point, so that its rounded texture end
    // sits on the point.
    if (std::abs(EffectClampInt(o, kViewRange)) > 1) start.x = EffectClampInt(start.x - o, kViewRange);
    if (std::abs(EffectClampInt(g, kViewRange)) > 1) start.y = EffectClampInt(start.y - g, kViewRange);
    smPIPE_VERTEX* e1 = Vertex(p, Moved(end, g, -o), colour);
    smPIPE_VERTEX* e2 = Vertex(p, Moved(end, -g, o), colour);
    smPIPE_VERTEX* s1 = Vertex(p, Moved(start, g, -o), colour);
    smPIPE_VERTEX* s2 = Vertex(p, Moved(start, -g, o), colour);
    // v runs from 0 at the start to 1 at the end, u across the strip.
    Face(p, e1, e2, s1, q.texture, 0, 1, 1, 1, 0, 0);
    Face(p, e2, s2, s1, q.texture, 1, 1, 1, 0, 0, 0);
    return true;
}

// Turns the quad in world space, before the camera comes in, so it keeps its place in the world as
// the view moves. With zero angles it lies level, its second size along z.
bool QueueFlat(smPIPELINE& p, const EffectQuad& q, const int16_t* colour) {
    const int hw = EffectClampInt(double(q.size[0]) * 256.0 * 0.5, EFFECT_EXTENT_LIMIT);
    const int hh = EffectClampInt(double(q.size[1]) * 256.0 * 0.5, EFFECT_EXTENT_LIMIT);
    const int off[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    smMAT256 m;
    TurnMatrix(m, EffectAngle(q.angles[0]), EffectAngle(q.angles[1]), EffectAngle(q.angles[2]));
    const int cx = World(q.centre[0]), cy = World(q.centre[1]), cz = World(q.centre[2]);
    ViewPos c[4];
    for (int k = 0; k < 4; ++k) {
        int t[3];
        Turn(m, off[k][0], 0, off[k][1], t);
        // Every corner is tested, and none is queued until all four have passed: one corner too
        // near refuses the whole quad.
        if (!WorldToView(cx + t[0], cy + t[1], cz + t[2], &c[k].x, &c[k].y, &c[k].z)) return false;
    }
    QueueCorners(p, c, q.texture, colour);
    return true;
}

// Queues one quad into the open batch: 1 queued, 0 refused (no texture, no room, a point too
// near, an unknown kind), -1 accepted with nothing to queue (a streak whose end lies too near).
int QueueQuad(smPIPELINE& p, const EffectQuad& quad) {
    if (quad.kind < EFFECT_QUAD_FACING || quad.kind > EFFECT_QUAD_FLAT) return 0;
    if (!UseImage(quad.texture, quad.blendType) || !HasRoom(p, 4, 2)) return 0;
    int16_t colour[4];
    VertexColour(quad.colour, colour);
    switch (quad.kind) {
    case EFFECT_QUAD_FACING:
        return QueueFacing(p, quad, colour) ? 1 : 0;
    case EFFECT_QUAD_AXIAL: {
        bool drawn = true;
        if (!QueueAxial(p, quad, colour, &drawn)) return 0;
        return drawn ? 1 : -1;
    }
    default:
        return QueueFlat(p, quad, colour) ? 1 : 0;
    }
}

} // namespace

// Uses the camera last set on the pipeline. The three outputs are written even when the result is
// false.
bool WorldToView(int x, int y, int z, int* vx, int* vy, int* vz) {
    MainPipeline.ToView(x, y, z, vx, vy, vz);
    return *vz >= EFFECT_VIEW_NEAR;
}

bool DrawEffectQuad(const EffectQuad& quad, int camX, int camY, int camZ, int camAngleX, int camAngleY,
                    int camAngleZ) {
    // Tested before the batch begins, so that an unknown kind leaves the pipeline as it was.
    if (quad.kind < EFFECT_QUAD_FACING || quad.kind > EFFECT_QUAD_FLAT) return false;
    smPIPELINE& p = BeginBatch(camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
    const int queued = QueueQuad(p, quad);
    if (queued > 0) FlushBatch(p);
    // An accepted streak with nothing to queue also counts as success.
    return queued != 0;
}

// Draws all the quads in one batch under one camera. A refused quad does not stop those after it.
// The result counts accepted quads, not drawn ones: results of 1, 0 and -1 give 2.
int DrawEffectQuads(const EffectQuad* quads, int count, int camX, int camY, int camZ, int camAngleX,
                    int camAngleY, int camAngleZ) {
    if (!quads || count <= 0) return 0;
    smPIPELINE& p = BeginBatch(camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
    int accepted = 0;
    bool queued = false;
    for (int i = 0; i < count; ++i) {
        const int r = QueueQuad(p, quads[i]);
        accepted += r != 0 ? 1 : 0;
        queued = queued || r > 0;
    }
    if (queued) FlushBatch(p);
    return accepted;
}

bool DrawEffectTrail(const HoEffectLineListModel& trail, int camX, int camY, int camZ, int camAngleX,
                     int camAngleY, int camAngleZ) {
    const size_t n = trail.points.size();
    const char* file = trail.animation.Current();
    if (n < 2 || !file) return false;
    const int texture = GetEffectResourceCache()->GetTexture(file);
    smPIPELINE& p = BeginBatch(camX, camY, camZ, camAngleX, camAngleY, camAngleZ);
    if (!UseImage(texture, trail.blendType)) return false;
    // Two vertices for each point and two faces for each gap: five points need 10 vertices and 8
    // faces. Checking the total here lets the loop queue without asking again.
    if (!HasRoom(p, int(2 * n), int(2 * (n - 1)))) return false;
    int16_t colour[4];
    VertexColour(trail.colour, colour);
    const double width = double(trail.size[0]) * 256.0;
    auto whole = [](float v) {
        // The inner call already gives a whole number, so the trail's points sit on whole map
        // units, multiples of 256 in world units.
        return EffectClampInt(EffectClampInt(v, EFFECT_WORLD_LIMIT / 256) * 256.0, EFFECT_WORLD_LIMIT);
    };
    smPIPE_VERTEX* last[2] = {nullptr, nullptr};
    for (size_t i = 0; i + 1 < n; ++i) {
        const auto& a = trail.points[i];
        const auto& b = trail.points[i + 1];
        ViewPos va, vb;
        const bool aIn = WorldToView(whole(a[0]), whole(a[1]), whole(a[2]), &va.x, &va.y, &va.z);
        const bool bIn = WorldToView(whole(b[0]), whole(b[1]), whole(b[2]), &vb.x, &vb.y, &vb.z);
        // Leaves before the flush, so the segments queued so far are not drawn either.
        if (!bIn) return false;
        // Can only happen at the first segment, since each later start was the tested end of the
        // one before. The trail is then accepted with nothing drawn.
        if (!aIn) return true;
        const double dx = double(vb.x) - va.x, dy = double(vb.y) - va.y;
        double len = std::sqrt(dx * dx + dy * dy);
        if (len == 0.0) len = 1.0;
        const double px = -dy / len * width, py = dx / len * width;
        // Only the first segment makes its own starting pair. The others take over the pair the
        // previous one ended with, which closes the strip at the bends.
        if (!last[0]) {
            last[0] = Vertex(p, Moved(va, px, py), colour);
            last[1] = Vertex(p, Moved(va, -px, -py), colour);
        }
        smPIPE_VERTEX* next0 = Vertex(p, Moved(vb, px, py), colour);
        smPIPE_VERTEX* next1 = Vertex(p, Moved(vb, -px, -py), colour);
        // The image is stretched once over the whole trail by point number, not by length: with
        // five points the second segment covers 0.25 to 0.5.
        const float v0 = float(i) / float(n - 1), v1 = float(i + 1) / float(n - 1);
        Face(p, last[0], last[1], next0, texture, 0, v0, 1, v0, 0, v1);
        Face(p, last[1], next1, next0, texture, 1, v0, 1, v1, 0, v1);
        last[0] = next0;
        last[1] = next1;
    }
    FlushBatch(p);
    return true;
}

bool DrawEffectMesh(const EffectMeshDraw& request, int camX, int camY, int camZ, int camAngleX, int camAngleY,
                    int camAngleZ) {
    smMODEL* model = request.model;
    if (!model) return false;
    // Frame, blend and position are written into the model itself and stay there after the call.
    model->currentFrame = request.frame;
    if (smMTRL_SET* set = model->materials)
        for (int i = 0; i < set->count && i < set->capacity; ++i)
            set->materials[i].blendType = request.blendType;
    smPIPELINE& p = MainPipeline;
    // The offsets belong to the shared pipeline; left changed, they would tint whatever is
    // rendered next.
    const int32_t saved[4] = {p.colourOffsetR, p.colourOffsetG, p.colourOffsetB, p.colourOffsetA};
    // Offsets are relative to full colour: 255 gives 0 and 155 gives -100.
    p.colourOffsetR = EffectClampInt(request.colour[0] - 255.0, 32767);
    p.colourOffsetG = EffectClampInt(request.colour[1] - 255.0, 32767);
    p.colourOffsetB = EffectClampInt(request.colour[2] - 255.0, 32767);
    p.colourOffsetA = EffectClampInt(request.colour[3] - 255.0, 32767);
    const smVEC3 at{World(request.position[0]), World(request.position[1]), World(request.position[2])};
    const smROT3 angles{EffectAngle(request.angles[0]), EffectAngle(request.angles[1]),
                        EffectAngle(request.angles[2])};
    model->SetPosition(at, angles);
    model->Render(smVEC3{camX, camY, camZ}, smROT3{camAngleX, camAngleY, camAngleZ});
    p.colourOffsetR = saved[0];
    p.colourOffsetG = saved[1];
    p.colourOffsetB = saved[2];
    p.colourOffsetA = saved[3];
    return true;
}

void EffectMatIdentity(EffectMatrix& out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = r == c ? 1.0f : 0.0f;
}

void EffectMatMultiply(EffectMatrix& out, const EffectMatrix& a, const EffectMatrix& b) {
    // The product is built apart from the output, so out may be the same matrix as a or b.
    EffectMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    out = r;
}

// Turns the point in place about X, then Y, then Z, with angles in radians. Each turn works on the
// result of the last: (0, 1, 0) turned a quarter about X becomes (0, 0, 1) before Y is applied.
void EffectRotatePoint(float* v, float angleX, float angleY, float angleZ) {
    float c = std::cos(angleX), s = std::sin(angleX);
    float y = v[1] * c - v[2] * s, z = v[1] * s + v[2] * c;
    v[1] = y;
    v[2] = z;
    c = std::cos(angleY);
    s = std::sin(angleY);
    float x = v[0] * c + v[2] * s;
    // Needs the old x, so v[0] is written only after this line.
    z = -v[0] * s + v[2] * c;
    v[0] = x;
    v[2] = z;
    c = std::cos(angleZ);
    s = std::sin(angleZ);
    x = v[0] * c - v[1] * s;
    y = v[0] * s + v[1] * c;
    v[0] = x;
    v[1] = y;
}

// Turns the three axis rows, which adds the rotation after the one already in the matrix. The
// translation in row 3 is left alone.
void RotateRows(EffectMatrix& m, float angleX, float angleY, float angleZ) {
    for (int r = 0; r < 3; ++r)
        EffectRotatePoint(m.m[r], angleX, angleY, angleZ);
}

// Moves the matrix without regard to its rotation, since row 3 holds the translation.
void EffectMatAddTranslation(EffectMatrix& m, float x, float y, float z) {
    m.m[3][0] += x;
    m.m[3][1] += y;
    m.m[3][2] += z;
}

void EffectMatTranslation(const EffectMatrix& m, float* x, float* y, float* z) {
    *x = m.m[3][0];
    *y = m.m[3][1];
    *z = m.m[3][2];
}
