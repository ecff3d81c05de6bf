// Clipping queued triangles at the view frustum one plane at a time, and chaining the survivors
// per material into the draw order.
#include <cstdlib>

#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"

namespace {

// Signed distance of a vertex to a plane, positive inside.
int PlaneDistance(const smPIPELINE& p, const smPIPE_VERTEX* v, uint32_t plane) {
    const int s = p.clipShiftX, f = p.clipFactorY;
    switch (plane) {
    case PIPE_CLIP_NEAR:
        return v->z - PIPE_NEAR_Z;
    case PIPE_CLIP_FAR:
        return v->z - PIPE_FAR_Z;
    case PIPE_CLIP_LEFT:
        return int32_t(uint32_t(v->x) << s) + v->z;
    case PIPE_CLIP_RIGHT:
        return v->z - int32_t(uint32_t(v->x) << s);
    case PIPE_CLIP_TOP:
        return v->z - (int32_t(uint32_t(v->y) * uint32_t(f)) >> 8);
    case PIPE_CLIP_BOTTOM:
        return (int32_t(uint32_t(v->y) * uint32_t(f)) >> 8) + v->z;
    default:
        return v->z - PIPE_DEPTH_Z;
    }
}

} // namespace

int smPIPELINE::SetClipMask(uint32_t mask) {
    clipMask = mask;
    return 1;
}

smPIPE_VERTEX* smPIPELINE::ClipEdge(smPIPE_FACE* face, uint32_t plane, int inside, int outside, float* t) {
    const smPIPE_VERTEX* a = face->v[inside];
    const smPIPE_VERTEX* b = face->v[outside];
    const int da = PlaneDistance(*this, a, plane), db = PlaneDistance(*this, b, plane);
    const int sum = std::abs(da) + std::abs(db);
    const float tf = sum ? (1.0f / float(sum)) * float(std::abs(da)) : 0.0f;
    const int t11 = int(tf * 2048.0f);
    const int x = a->x + (((b->x - a->x) * t11) >> 11);
    const int y = a->y + (((b->y - a->y) * t11) >> 11);
    const int s = clipShiftX, f = clipFactorY;
    int z;
    switch (plane) {
    case PIPE_CLIP_NEAR:
        z = PIPE_NEAR_Z;
        break;
    case PIPE_CLIP_FAR:
        z = PIPE_FAR_Z;
        break;
    case PIPE_CLIP_LEFT:
        z = int32_t(uint32_t(-x) << s);
        break;
    case PIPE_CLIP_RIGHT:
        z = int32_t(uint32_t(x) << s);
        break;
    case PIPE_CLIP_TOP:
        z = int32_t(uint32_t(f) * uint32_t(y)) >> 8;
        break;
    case PIPE_CLIP_BOTTOM:
        z = int32_t(uint32_t(-(f * y))) >> 8;
        break;
    default:
        z = PIPE_DEPTH_Z;
        break;
    }
    int16_t c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = int16_t(a->colour[i] + (((b->colour[i] - a->colour[i]) * t11) >> 11));
    *t = tf;
    return QueueViewVertex(x, y, z, c, x + (b->nx - b->x), y + (b->ny - b->y), z + (b->nz - b->z));
}

namespace {

constexpr int CLIP_NOTHING_INSIDE = -2;
constexpr int CLIP_NOTHING_OUTSIDE = -1;

// Which corners of a face lie outside a plane, and the first corner inside whose next corner is
// outside (the corner the split starts from). CLIP_NOTHING_INSIDE when every corner is outside
// or one is missing; CLIP_NOTHING_OUTSIDE when no corner inside is followed by one outside.
int FirstClipCorner(const smPIPE_FACE* face, uint32_t plane, bool out[3]) {
    if (!face->v[0] || !face->v[1] || !face->v[2]) return CLIP_NOTHING_INSIDE;
    for (int n = 0; n < 3; ++n)
        out[n] = (face->v[n]->clipFlags & plane) != 0;
    if (out[0] && out[1] && out[2]) return CLIP_NOTHING_INSIDE;
    for (int n = 0; n < 3; ++n)
        if (!out[n] && out[(n + 1) % 3]) return n;
    return CLIP_NOTHING_OUTSIDE;
}

// The face's texture layers in order, at most PIPE_LAYER_MAX.
int CollectLayers(const smPIPE_FACE* face, smPIPE_TEXLINK* layers[PIPE_LAYER_MAX]) {
    int count = 0;
    for (smPIPE_TEXLINK* t = face->uv; t && count < PIPE_LAYER_MAX; t = t->next)
        layers[count++] = t;
    return count;
}

} // namespace

void smPIPELINE::ClipFace(smPIPE_FACE* face, uint32_t plane) {
    face->flags |= PIPE_FACE_DROPPED;
    bool out[3];
    const int i = FirstClipCorner(face, plane, out);
    if (i == CLIP_NOTHING_INSIDE) return;
    // A face whose flags claim the plane with no corner outside: keep it as it is.
    if (i == CLIP_NOTHING_OUTSIDE) {
        face->flags &= ~PIPE_FACE_DROPPED;
        face->flags &= ~plane;
        return;
    }
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    smPIPE_TEXLINK* layers[PIPE_LAYER_MAX];
    const int layerCount = CollectLayers(face, layers);
    smPIPE_VERTEX* vi = face->v[i];
    smPIPE_VERTEX* vk = face->v[k];
    const int material = face->material;
    float tA, tB;
    if (!out[k]) {
        smPIPE_VERTEX* A = ClipEdge(face, plane, i, j, &tA);
        smPIPE_VERTEX* B = ClipEdge(face, plane, k, j, &tB);
        smPIPE_FACE* f1 = QueueViewFace(vi, A, vk, material, nullptr);
        smPIPE_FACE* f2 = QueueViewFace(A, B, vk, material, nullptr);
        for (int n = 0; n < layerCount; ++n) {
            const smPIPE_TEXLINK* l = layers[n];
            const float uA = l->u[i] + (l->u[j] - l->u[i]) * tA, vA = l->v[i] + (l->v[j] - l->v[i]) * tA;
            const float uB = l->u[k] + (l->u[j] - l->u[k]) * tB, vB = l->v[k] + (l->v[j] - l->v[k]) * tB;
            if (f1) AttachUV(f1, 0, l->u[i], l->v[i], uA, vA, l->u[k], l->v[k]);
            if (f2) AttachUV(f2, 0, uA, vA, uB, vB, l->u[k], l->v[k]);
        }
    } else {
        smPIPE_VERTEX* A = ClipEdge(face, plane, i, j, &tA);
        smPIPE_VERTEX* B = ClipEdge(face, plane, i, k, &tB);
        smPIPE_FACE* f = QueueViewFace(vi, A, B, material, nullptr);
        if (!f) return;
        for (int n = 0; n < layerCount; ++n) {
            const smPIPE_TEXLINK* l = layers[n];
            AttachUV(f, 0, l->u[i], l->v[i], l->u[i] + (l->u[j] - l->u[i]) * tA,
                     l->v[i] + (l->v[j] - l->v[i]) * tA, l->u[i] + (l->u[k] - l->u[i]) * tB,
                     l->v[i] + (l->v[k] - l->v[i]) * tB);
        }
    }
}

// Splits rather than clips: both sides of the depth plane are kept.
// Mend: a face with no corner beyond the plane (or lacking a corner) has nothing to split at and
// stays as it is; dropping it would lose it with no replacement.
void smPIPELINE::ClipFaceDepth(smPIPE_FACE* face) {
    bool out[3];
    const int i = FirstClipCorner(face, PIPE_CLIP_DEPTH, out);
    if (i < 0) return;
    face->flags |= PIPE_FACE_DROPPED;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    smPIPE_TEXLINK* layers[PIPE_LAYER_MAX];
    const int layerCount = CollectLayers(face, layers);
    float tA, tB;
    const bool oneBeyond = !out[k];
    smPIPE_VERTEX* A = ClipEdge(face, PIPE_CLIP_DEPTH, i, j, &tA);
    smPIPE_VERTEX* B =
        oneBeyond ? ClipEdge(face, PIPE_CLIP_DEPTH, k, j, &tB) : ClipEdge(face, PIPE_CLIP_DEPTH, i, k, &tB);
    // Corner weights (corner i, j, k) of the new points.
    struct Pt {
        smPIPE_VERTEX* v;
        float w[3];
    };
    const Pt Pi{face->v[i], {1, 0, 0}}, Pj{face->v[j], {0, 1, 0}}, Pk{face->v[k], {0, 0, 1}};
    const Pt PA{A, {1 - tA, tA, 0}};
    const Pt PB = oneBeyond ? Pt{B, {0, tB, 1 - tB}} : Pt{B, {1 - tB, 0, tB}};
    const Pt tris[2][3][3] = {{{Pi, PA, Pk}, {PA, PB, Pk}, {PA, Pj, PB}},
                              {{Pi, PA, PB}, {PA, Pj, Pk}, {PA, Pk, PB}}};
    const int corner[3] = {i, j, k};
    for (const auto& tri : tris[oneBeyond ? 0 : 1]) {
        smPIPE_FACE* f = QueueViewFace(tri[0].v, tri[1].v, tri[2].v, face->material, nullptr);
        if (!f) continue;
        for (int n = 0; n < layerCount; ++n) {
            float u[3], v[3];
            for (int c = 0; c < 3; ++c) {
                u[c] = v[c] = 0;
                for (int q = 0; q < 3; ++q) {
                    u[c] += tri[c].w[q] * layers[n]->u[corner[q]];
                    v[c] += tri[c].w[q] * layers[n]->v[corner[q]];
                }
            }
            AttachUV(f, 0, u[0], v[0], u[1], v[1], u[2], v[2]);
        }
    }
}

int smPIPELINE::MarkMaterialUsed(int m) {
    // Mend: an index the set in force does not hold has no list to mark (and no material to read).
    if (m < 0 || m >= materialCount || !materials) return 0;
    smPIPE_MTRL_LIST& list = materialLists[m];
    if (list.used) return 1;
    const smMTRL& mt = materials[m];
    if (mt.hasOpacityMap == 1 || mt.transparency != 0.0f) {
        if (backIndex >= frontCount) drawOrder[backIndex--] = m;
    } else {
        if (frontCount <= backIndex) drawOrder[frontCount++] = m;
    }
    list.used = 1;
    usedLists[usedListCount++] = m;
    return 1;
}

int smPIPELINE::ClipAndSort() {
    static const uint32_t planes[6] = {PIPE_CLIP_NEAR,  PIPE_CLIP_FAR, PIPE_CLIP_LEFT,
                                       PIPE_CLIP_RIGHT, PIPE_CLIP_TOP, PIPE_CLIP_BOTTOM};
    const bool clipFar = !farView || viewRangeLevel == 1;
    for (uint32_t b : planes) {
        if (b == PIPE_CLIP_FAR) {
            if (!clipFar) continue;
            for (int n = 0; n < faceCount; ++n) {
                smPIPE_FACE* f = &faces[n];
                if ((f->flags & PIPE_FACE_DROPPED) || !(f->flags & PIPE_CLIP_FAR)) continue;
                if (f->material < 0 || f->material >= materialCount) continue;
                const smTEXTURE_ENTRY* t =
                    materials[f->material].textureCount > 0 ? materials[f->material].Texture(0) : nullptr;
                if (t && t->alphaName[0]) ClipFace(f, b);
            }
            continue;
        }
        if (!(clipMask & b)) continue;
        for (int n = 0; n < faceCount; ++n) {
            smPIPE_FACE* f = &faces[n];
            if (!(f->flags & PIPE_FACE_DROPPED) && (f->flags & b)) ClipFace(f, b);
        }
    }
    for (int n = 0; n < faceCount; ++n) {
        smPIPE_FACE* f = &faces[n];
        if (f->flags & PIPE_FACE_DROPPED) continue;
        // Mend: a material index from a mesh that the set in force does not hold would chain the
        // face into a list past the set's materials; it cannot be drawn.
        if (f->material < 0 || f->material >= materialCount) {
            f->flags |= PIPE_FACE_DROPPED;
            ++droppedFaces;
            continue;
        }
        smPIPE_MTRL_LIST& list = materialLists[f->material];
        ++list.faceCount;
        if (!list.last) {
            list.first = list.last = f;
            MarkMaterialUsed(f->material);
        } else {
            list.last->next = f;
            list.last = f;
        }
        for (smPIPE_VERTEX* v : f->v)
            v->clipFlags |= PIPE_VERTEX_USED;
    }
    return 1;
}
