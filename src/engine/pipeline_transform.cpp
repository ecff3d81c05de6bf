// The pipeline object, its queues and the integer view transform.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/process_globals.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "win32.h"

// Holds the shared pipeline object and turns model points into queued view-space vertices and
// faces in fixed-point integers. A batch starts with BeginFrame, which empties the queues;
// SetMaterials and one of the view setters supply the state, then QueueVertex passes points
// through ToView and QueueFace joins them by index. Geometry already in view space enters through
// QueueViewVertex and QueueViewFace. Picking reads the projected corners, so it needs the batch to
// be projected first. Queue entries live in two arrays the pipeline owns and are reused by the
// next batch, so pointers to them last only for the current one.
smPIPELINE MainPipeline;

namespace {

// A material array freed while current would leave the pipeline drawing from freed memory; the
// mesh animation reads the rotation-order switch of this pipeline.
struct PipelineMaterialsRegistrar {
    // Runs during static initialisation, after MainPipeline, which is defined earlier in this same
    // file.
    PipelineMaterialsRegistrar() {
        MaterialsReleasing = [](const smMTRL* materials) {
            // Only the set in force matters; releasing another array must not disturb the current
            // batch.
            if (MainPipeline.materials != materials) return;
            MainPipeline.materials = nullptr;
            MainPipeline.materialCount = 0;
        };
        ModelRotationOrder = &MainPipeline.rotationOrder;
    }
} ThePipelineMaterialsRegistrar;

} // namespace
alignas(16) uint8_t TLVertexBuffer[TL_VERTEX_BUFFER_SIZE];
// Read with 8 fractional bits, as the shading shifts its dot products right by 8: 64, 128, -256
// stand for 0.25, 0.5, -1.
int32_t ShadeLightVector[3] = {64, 128, -256};

smPIPELINE::smPIPELINE() {
    std::memset(texLinks, 0, sizeof(texLinks));
    std::memset(materialLists, 0, sizeof(materialLists));
    std::memset(drawOrder, 0, sizeof(drawOrder));
    std::memset(staticLights, 0, sizeof(staticLights));
    std::memset(dynamicLights, 0, sizeof(dynamicLights));
}

smPIPELINE::~smPIPELINE() {
    delete[] vertices;
    delete[] faces;
}

// Replaces both queues, so pointers to earlier vertices and faces become invalid. The material
// lists also point at faces and are not emptied here; start a new batch before using them.
void smPIPELINE::AllocateBuffers(int large) {
    delete[] vertices;
    delete[] faces;
    farView = large;
    const int n = large ? PIPE_VERTEX_MAX_FAR : PIPE_VERTEX_MAX;
    vertices = new smPIPE_VERTEX[n]();
    faces = new smPIPE_FACE[n]();
    vertexCapacity = faceCapacity = n;
    vertexCount = faceCount = texLinkCount = 0;
}

int smPIPELINE::BeginFrame() {
    return BeginFrameEx(nullptr, 0);
}

int smPIPELINE::BeginFrameEx(smSTAGE_VERTEX* stage, int stamp) {
    // drawOrder is used from both ends: front entries lie below frontCount, back entries above
    // backIndex. With 10 materials backIndex starts at 9, which leaves the back part empty.
    texLinkCount = vertexCount = faceCount = frontCount = 0;
    backIndex = materialCount - 1;
    stageVertices = stage;
    frameStamp = stamp;
    clipMask = 63;
    // Mend: every list the earlier batches filled is emptied, not only those of the set in force: a list
    // left marked from a larger set would take the next faces of its index into a stale chain
    // that never reaches the draw order, and they would not be drawn.
    for (int i = 0; i < usedListCount; ++i)
        materialLists[usedLists[i]] = smPIPE_MTRL_LIST{};
    usedListCount = 0;
    // Read once per batch, so that all vertices sample the wave at the same moment.
    frameTime = GetTickCount();
    return 1;
}

// A null set, or one without an array, counts as zero materials. The count is capped at
// PIPE_MATERIAL_MAX because material numbers below it also index the pipeline's own per-material
// lists.
int smPIPELINE::SetMaterials(smMTRL_SET* set) {
    materials = set ? set->materials : nullptr;
    int n = set ? set->capacity : 0;
    if (n > PIPE_MATERIAL_MAX) n = PIPE_MATERIAL_MAX;
    if (n < 0 || !materials) n = 0;
    materialCount = n;
    backIndex = n - 1;
    return 1;
}

// The world is turned by the negated camera angles. Position and angles are recorded even under a
// fixed matrix, so the camera can still move while its rotation stays locked.
void smPIPELINE::SetView(int x, int y, int z, int ax, int ay, int az) {
    viewX = x;
    viewY = y;
    viewZ = z;
    viewAngleX = ax;
    viewAngleY = ay;
    viewAngleZ = az;
    if (fixedViewMatrix) return;
    smMAT32K ry, rx, rz, m;
    Mat32KIdentity(ry);
    Mat32KIdentity(rx);
    Mat32KIdentity(rz);
    Mat32KRotY(ry, -ay);
    Mat32KRotX(rx, -ax);
    Mat32KRotZ(rz, -az);
    Mat32KMultiply(m, ry, rx);
    Mat32KMultiply(m, m, rz);
    // Brings the elements to the scale ToView expects, where 2048 is 1.0.
    Mat32KShift(m, 4);
    viewMatrix = m;
}

// Locks the rotation: SetView and SetViewFromMatrix then update the position but leave the matrix
// alone, until UseAngleView is called.
int smPIPELINE::SetViewMatrix(int x, int y, int z, const smMAT32K* matrix) {
    viewMatrix = *matrix;
    Mat32KShift(viewMatrix, 4);
    viewX = x;
    viewY = y;
    viewZ = z;
    fixedViewMatrix = 1;
    return 1;
}

int smPIPELINE::SetViewFromMatrix(int x, int y, int z, const smMAT32K* matrix) {
    viewX = x;
    viewY = y;
    viewZ = z;
    // The position has already been taken; 0 tells the caller that the matrix was not.
    if (fixedViewMatrix) return 0;
    viewMatrix = *matrix;
    Mat32KShift(viewMatrix, 4);
    return 1;
}

int smPIPELINE::UseAngleView() {
    // Only lifts the lock. The old matrix stays in force until the next SetView or
    // SetViewFromMatrix.
    fixedViewMatrix = 0;
    return 1;
}

void smPIPELINE::ToView(int x, int y, int z, int* vx, int* vy, int* vz) const {
    // The subtraction is done unsigned so that it wraps instead of overflowing; the products are
    // 64-bit for the same reason. An offset of 512 with an element of 1024 gives 512 * 1024 >> 11
    // = 256.
    const int64_t dx = int32_t(uint32_t(x) - uint32_t(viewX));
    const int64_t dy = int32_t(uint32_t(y) - uint32_t(viewY));
    const int64_t dz = int32_t(uint32_t(z) - uint32_t(viewZ));
    int out[3];
    for (int j = 0; j < 3; ++j) {
        const uint32_t a = uint32_t(int32_t((dx * viewMatrix.m[0][j]) >> 11));
        const uint32_t b = uint32_t(int32_t((dy * viewMatrix.m[1][j]) >> 11));
        const uint32_t c = uint32_t(int32_t((dz * viewMatrix.m[2][j]) >> 11));
        out[j] = int32_t(a + b + c);
    }
    *vx = out[0];
    *vy = out[1];
    *vz = out[2];
}

// A point exactly on a plane counts as outside, whereas InsideFlags counts it as inside. With
// clipShiftX 0, the point x = -256, z = 256 gets PIPE_CLIP_LEFT here and no side flag there.
uint32_t smPIPELINE::OutsideFlags(int x, int y, int z) const {
    uint32_t f = 0;
    if (z <= PIPE_NEAR_Z) f |= PIPE_CLIP_NEAR;
    if (z > PIPE_FAR_Z) f |= PIPE_CLIP_FAR;
    if (z <= int32_t(uint32_t(std::abs(x)) << clipShiftX)) f |= x < 0 ? PIPE_CLIP_LEFT : PIPE_CLIP_RIGHT;
    // The shift applies to the product before the comparison, so clipFactorY has 8 fractional
    // bits: 256 puts the limit at |y| = z.
    if (z <= int32_t(uint32_t(std::abs(y)) * uint32_t(clipFactorY)) >> 8)
        f |= y < 0 ? PIPE_CLIP_BOTTOM : PIPE_CLIP_TOP;
    return f;
}

uint32_t smPIPELINE::InsideFlags(int x, int y, int z) const {
    uint32_t f = 0;
    if (z < PIPE_NEAR_Z) f |= PIPE_CLIP_NEAR;
    if (z > PIPE_FAR_Z) f |= PIPE_CLIP_FAR;
    if (z < int32_t(uint32_t(std::abs(x)) << clipShiftX)) f |= x < 0 ? PIPE_CLIP_LEFT : PIPE_CLIP_RIGHT;
    if (z < int32_t(uint32_t(std::abs(y)) * uint32_t(clipFactorY)) >> 8)
        f |= y < 0 ? PIPE_CLIP_BOTTOM : PIPE_CLIP_TOP;
    return f;
}

// mv holds a position in its first three values; the top bit of flags decides whether the next
// three are a direction or a second point. Returns null when the queue is full, which
// QueueViewVertex and QueueViewFace also do.
smPIPE_VERTEX* smPIPELINE::QueueVertex(const int32_t* mv, uint32_t flags) {
    if (vertexCount >= vertexCapacity) {
        ++droppedVertices;
        return nullptr;
    }
    int x = mv[0], y = mv[1], z = mv[2];
    // A scale of 256 is full size and 0 means unscaled: 128 turns 300 into 150.
    if (vertexScale) {
        x = vertexScale * x / 256;
        y = vertexScale * y / 256;
        z = vertexScale * z / 256;
    }
    smPIPE_VERTEX* v = &vertices[vertexCount];
    int vx, vy, vz;
    ToView(x, y, z, &vx, &vy, &vz);
    if (wave) {
        // The phase comes from the view position plus the time, so neighbouring points move
        // differently. The mask keeps the index inside the 4096-step tables, also for negative
        // coordinates.
        const uint32_t t = frameTime;
        vx += SinTable[((uint32_t(vx >> 1) + t) & 4095)] >> 7;
        vy += SinTable[((uint32_t(vy >> 1) + t) & 4095)] >> 7;
        vz += CosTable[((uint32_t(vz >> 1) + t) & 4095)] >> 7;
    }
    v->x = vx;
    v->y = vy;
    v->z = vz;
    v->clipFlags = OutsideFlags(vx, vy, vz);
    v->source = nullptr;
    const int32_t* L = ShadeLightVector;
    if (!(flags & 0x80000000u)) {
        v->nx = v->ny = v->nz = 0;
        // The result is not clamped: a shifted dot product of 36400 gives 100 + 208 = 308, which
        // the 16-bit colour can hold.
        const int g = ((mv[3] * L[0] + mv[4] * L[1] + mv[5] * L[2]) >> 8) / 364 + 208;
        v->colour[0] = v->colour[1] = v->colour[2] = int16_t(g);
    } else {
        int tx = mv[3], ty = mv[4], tz = mv[5];
        if (vertexScale) {
            tx = vertexScale * tx / 256;
            ty = vertexScale * ty / 256;
            tz = vertexScale * tz / 256;
        }
        // The second point gets the same scale and view as the position, but not the wave.
        ToView(tx, ty, tz, &v->nx, &v->ny, &v->nz);
        const int dot = (mv[3] - mv[0]) * L[0] + (mv[4] - mv[1]) * L[1] + (mv[5] - mv[2]) * L[2];
        // The absolute value lights both directions alike. A shifted dot product of -14000 gives s
        // = 100 and so 210 in the first channel, with the other two rising less.
        const int s = std::abs(dot >> 8) / 140;
        v->colour[0] = int16_t(110 + s);
        v->colour[1] = int16_t(110 + int(0.93f * float(s)));
        v->colour[2] = int16_t(110 + int(0.84f * float(s)));
    }
    v->colour[3] = 255;
    ++vertexCount;
    return v;
}

smPIPE_VERTEX* smPIPELINE::QueueViewVertex(int x, int y, int z, const int16_t* colour, int tipX, int tipY,
                                           int tipZ) {
    if (vertexCount >= vertexCapacity) {
        ++droppedVertices;
        return nullptr;
    }
    smPIPE_VERTEX* v = &vertices[vertexCount++];
    v->x = x;
    v->y = y;
    v->z = z;
    v->nx = tipX;
    v->ny = tipY;
    v->nz = tipZ;
    for (int i = 0; i < 4; ++i)
        v->colour[i] = colour[i];
    v->clipFlags = InsideFlags(x, y, z);
    v->source = nullptr;
    return v;
}

smPIPE_FACE* smPIPELINE::QueueFace(const uint16_t* idx, int material, smPIPE_TEXLINK* uv) {
    // Mend: a mesh's indices are its own: one that points past this batch's vertices (or at a
    // vertex that did not fit) would read a vertex of an earlier batch or past the array.
    if (idx[0] >= vertexCount || idx[1] >= vertexCount || idx[2] >= vertexCount) {
        ++droppedFaces;
        return nullptr;
    }
    return QueueViewFace(&vertices[idx[0]], &vertices[idx[1]], &vertices[idx[2]], material, uv);
}

smPIPE_FACE* smPIPELINE::QueueViewFace(smPIPE_VERTEX* a, smPIPE_VERTEX* b, smPIPE_VERTEX* c, int material,
                                       smPIPE_TEXLINK* uv) {
    if (faceCount >= faceCapacity || !a || !b || !c) {
        ++droppedFaces;
        return nullptr;
    }
    smPIPE_FACE* f = &faces[faceCount++];
    f->v[0] = a;
    f->v[1] = b;
    f->v[2] = c;
    f->material = material;
    f->uv = uv;
    // The union of the corner flags: zero means that all three corners passed every plane test.
    f->flags = a->clipFlags | b->clipFlags | c->clipFlags;
    f->next = nullptr;
    return f;
}

// Links are appended in call order, so the order of calls sets the order of the texture layers.
// The walk stops at nine links.
int smPIPELINE::AttachUV(smPIPE_FACE* face, int, float u0, float v0, float u1, float v1, float u2, float v2) {
    if (!face || texLinkCount >= PIPE_TEXLINK_MAX) {
        ++droppedTexLinks;
        return -1;
    }
    const int index = texLinkCount++;
    smPIPE_TEXLINK* t = &texLinks[index];
    t->u[0] = u0;
    t->u[1] = u1;
    t->u[2] = u2;
    t->v[0] = v0;
    t->v[1] = v1;
    t->v[2] = v2;
    t->slot = 0;
    t->next = nullptr;
    if (!face->uv) {
        face->uv = t;
    } else {
        smPIPE_TEXLINK* last = face->uv;
        int n = 1;
        while (last->next && n < 9) {
            last = last->next;
            ++n;
        }
        if (n < 9) last->next = t;
    }
    return index;
}

// Colours are stored blue first, hence the reversed indices; sums are not clamped here.
int smPIPELINE::AddVertexColor(smPIPE_VERTEX* v, int r, int g, int b, int a) {
    v->colour[2] = int16_t(v->colour[2] + r);
    v->colour[1] = int16_t(v->colour[1] + g);
    v->colour[0] = int16_t(v->colour[0] + b);
    v->colour[3] = int16_t(v->colour[3] + a);
    return 1;
}

// Gives the z of ToView alone. The products are summed before the single shift, so the result can
// differ from ToView's by a unit or two.
int smPIPELINE::ViewDepth(int x, int y, int z) const {
    const int32_t d = int32_t(uint32_t(x - viewX) * uint32_t(viewMatrix.m[0][2]) +
                              uint32_t(y - viewY) * uint32_t(viewMatrix.m[1][2]) +
                              uint32_t(z - viewZ) * uint32_t(viewMatrix.m[2][2]));
    return d >> 11;
}

// Returns the view depth, or 0 with rect and centre untouched when the point is not in front of
// the camera. With focal length 800, centre 400, vx 100, width 40 and depth 400, the left edge is
// 400 + 800 * 80 / 400 = 560 and the right edge 640.
int smPIPELINE::ProjectBox(int x, int y, int z, int width, int height, int* rect, int* centre) const {
    int vx, vy, vz;
    ToView(x, y, z, &vx, &vy, &vz);
    if (vz < 1) return 0;
    const int F = ScreenFocal, cx = ScreenCentreX, cy = ScreenCentreY;
    const int hw = width >> 1, hh = height >> 1;
    rect[0] = cx + F * (vx - hw) / vz;
    // Screen y grows downwards, so the upper edge comes from vy + hh.
    rect[1] = cy - (vy + hh) * F / vz;
    rect[2] = cx + F * (vx + hw) / vz;
    rect[3] = cy - (vy - hh) * F / vz;
    if (centre) {
        centre[0] = cx + F * vx / vz;
        centre[1] = cy - F * vy / vz;
    }
    return vz;
}

namespace {

// Interpolated depth under (px, py) in the integer triangle, or -32767 when outside.
int PointInTriangleDepth(const int* x, const int* y, const int* d, int px, int py) {
    const int64_t area = int64_t(x[1] - x[0]) * (y[2] - y[0]) - int64_t(x[2] - x[0]) * (y[1] - y[0]);
    // A triangle seen edge-on has no inside, and its area would be the divisor below.
    if (area == 0) return -32767;
    int64_t w[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // Each weight belongs to the corner opposite its edge, and the three add up to area. For
        // (0,0), (10,0), (0,10) and the point (2,3) they are 50, 20 and 30 of 100; depths 0, 100,
        // 200 then give 80. Points on an edge count as inside.
        w[i] = int64_t(x[k] - x[j]) * (py - y[j]) - int64_t(y[k] - y[j]) * (px - x[j]);
        if ((area > 0 && w[i] < 0) || (area < 0 && w[i] > 0)) return -32767;
    }
    return int((w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / area);
}

} // namespace

void smPIPELINE::PickFace(smPIPE_FACE** out, int sx, int sy) {
    // Equals a depth of 1.0, so only nearer hits are taken. Without a hit *out is left as it was,
    // so the caller must preset it; on equal depths the face queued first wins.
    int best = 65536;
    for (int i = 0; i < faceCount; ++i) {
        smPIPE_FACE* f = &faces[i];
        if (f->flags & PIPE_FACE_DROPPED) continue;
        int x[3], y[3], d[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = int(f->v[k]->sx);
            y[k] = int(f->v[k]->sy);
            d[k] = int(f->v[k]->sz * 65536.0f);
        }
        const int depth = PointInTriangleDepth(x, y, d, sx, sy);
        if (depth != -32767 && depth < best) {
            best = depth;
            *out = f;
        }
    }
}

// The sign tells which way the corners turn in the view's x and y. (0,0), (256,0), (0,256) gives
// 256, and swapping the last two gives -256.
int smPIPELINE::FaceWinding(const smPIPE_FACE* f) const {
    const smPIPE_VERTEX *a = f->v[0], *b = f->v[1], *c = f->v[2];
    return ((c->y - a->y) * (b->x - a->x) - (b->y - a->y) * (c->x - a->x)) >> 8;
}

int smPIPELINE::SetViewParams(int a, int b, int c, int d, int e, int f) {
    const int p[6] = {a, b, c, d, e, f};
    std::memcpy(viewParams, p, sizeof(p));
    return 1;
}

// A full turn is 4096 steps, and the mask also wraps negative angles: -1024 reads entry 3072.
int GetSin(int angle) {
    return SinTable[angle & 4095];
}
int GetCos(int angle) {
    return CosTable[angle & 4095];
}
int GetSinRadians(double radians) {
    // Half a turn is 2048 steps, so pi / 2 becomes 1024; fractions of a step are cut off.
    return GetSin(int(radians * 2048.0 / M_PI));
}
int GetCosRadians(double radians) {
    return GetCos(int(radians * 2048.0 / M_PI));
}
