// Drawing meshes and models: sphere culling against the view, the vertex transform into
// MeshVertexBuffer (with the swap from the model's z-up axes to the engine's y-up world), one
// pipeline batch per mesh, and planar layer mapping.
#include <strings.h>

#include <cstdint>

#include "base/process_globals.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"

namespace {

// Sine and cosine (x256) of the negated view angles: x, then y, then z.
struct ViewSines {
    int sx, cx, sy, cy, sz, cz;
};

ViewSines SinesOf(const smROT3& A) {
    const int ax = (-A.x) & ANGLE_MASK, ay = (-A.y) & ANGLE_MASK, az = (-A.z) & ANGLE_MASK;
    return {SinTable[ax] >> 8, CosTable[ax] >> 8, SinTable[ay] >> 8,
            CosTable[ay] >> 8, SinTable[az] >> 8, CosTable[az] >> 8};
}

// The centre offset is in whole units.
// Mend: in 32 bits the products of a centre some 32768 units away wrap around and can put it in
// view; they are taken in 64 bits, which within the view distance gives the 32-bit results.
int SphereVisible(int dx, int dy, int dz, int radius, const ViewSines& s) {
    const int64_t x = int64_t(dx) * 256, y = int64_t(dy) * 256, z = int64_t(dz) * 256;
    const int64_t x1 = (x * s.cy + z * s.sy) >> 8;
    const int64_t z1 = (z * s.cy - x * s.sy) >> 8;
    const int64_t y2 = (y * s.cx - z1 * s.sx) >> 8;
    const int64_t z2 = (y * s.sx + z1 * s.cx) >> 8;
    const int64_t x3 = (x1 * s.cz - y2 * s.sz) >> 8;
    const int64_t y3 = (y2 * s.cz + x1 * s.sz) >> 8;

    const int64_t F = ScreenFocal;
    int64_t sx = -32767, sy = -32767;
    if (z2 >= 1) {
        sx = x3 * F / z2 + ScreenCentreX;
        sy = ScreenCentreY - y3 * F / z2;
    }
    const int64_t depth = z2 >> 8;
    if (depth + radius <= 0 || depth >= FarViewDistance) return 0;
    int64_t d = depth < 0 ? -depth : depth;
    if (d == 0) d = 1;
    const int64_t r = F * radius / d;
    return sx + r > 0 && sx - r < WinSizeX && sy + r > 0 && sy - r < WinSizeY;
}

// Row vector times matrix in fixed point, 256 = 1: the sum is shifted, then the translation added.
inline int32_t Column(const smMAT256& W, int j, int x, int y, int z) {
    const int64_t sum = int64_t(x) * W.m[0][j] + int64_t(y) * W.m[1][j] + int64_t(z) * W.m[2][j];
    return int32_t((sum >> 8) + W.m[3][j]);
}

// Writes (X, Z, Y): the model's z is the engine's vertical axis.
inline void TransformToEngine(const smMAT256& W, int x, int y, int z, int32_t* out) {
    out[0] = Column(W, 0, x, y, z);
    out[1] = Column(W, 2, x, y, z);
    out[2] = Column(W, 1, x, y, z);
}

bool NameIs(const smMESH& m, const char* name) {
    return name && strncasecmp(m.name, name, sizeof(m.name)) == 0;
}

} // namespace

int IsSphereVisible(int dx, int dy, int dz, int radius, const smROT3& A) {
    return SphereVisible(dx, dy, dz, radius, SinesOf(A));
}

// ---------------------------------------------------------------------------------------------
// One mesh

int smMESH::IsVisible(const smVEC3& P, const smROT3& A) {
    const ViewSines s = SinesOf(A);
    viewSines[0] = s.sx;
    viewSines[1] = s.cx;
    viewSines[2] = s.sy;
    viewSines[3] = s.cy;
    viewSines[4] = s.sz;
    viewSines[5] = s.cz;
    return SphereVisible((position.x - P.x) >> 8, (position.y - P.y) >> 8, (position.z - P.z) >> 8, radius,
                         s);
}

void smMESH::TransformVertices() {
    // MeshVertexBuffer holds one mesh of at most MESH_VERTEX_MAX vertices; a larger one is not drawn.
    if (!vertices || vertexCount > MESH_VERTEX_MAX) return;
    const bool normalPoints = (flags & MESH_FLAG_NORMAL_POINTS) != 0;
    for (int i = 0; i < vertexCount; ++i) {
        // Mend: a vertex whose bone was not found in the skeleton has no link to read; it stays
        // with the mesh.
        const smMESH* bone = boneLinks ? boneLinks[i] : nullptr;
        const smMAT256& W = bone ? bone->worldMatrix : worldMatrix;
        const smMAT256& N = normalPoints ? W : (bone ? bone->angleRotation : angleRotation);
        const smMESH_VERTEX& v = vertices[i];
        int32_t* out = MeshVertexBuffer[i];
        TransformToEngine(W, v.x, v.y, v.z, out);
        TransformToEngine(N, v.nx, v.ny, v.nz, out + 3);
    }
}

void smMESH::QueueToPipeline() {
    if (vertexCount > MESH_VERTEX_MAX) return;
    smPIPELINE& p = MainPipeline;
    for (int i = 0; i < vertexCount; ++i)
        p.QueueVertex(MeshVertexBuffer[i], flags);
    // Each mesh is its own pipeline batch, so the pipeline's check of face indices against the
    // vertices of the batch keeps a bad index from reading past this mesh's vertices.
    for (int i = 0; i < faceCount; ++i)
        p.QueueFace(faces[i].v, faces[i].material, faces[i].uv);
}

int smMESH::DrawTransformed() {
    smPIPELINE& p = MainPipeline;
    p.BeginFrame();
    QueueToPipeline();
    p.SetClipMask(uint32_t(clipMask));
    p.ClipAndSort();
    p.ShadeVertices(shadeMode);
    p.Flush();
    return 1;
}

namespace {

// Vertices are transformed relative to the mesh position, so the view moves the other way; meshes
// placed at world positions (MeshWorldSpace) are viewed from the view position itself.
void TransformAndSetView(smMESH& m, const smVEC3& P, const smROT3& A) {
    if (MeshWorldSpace)
        m.viewOffset = P;
    else
        m.viewOffset = {P.x - m.position.x, P.y - m.position.y, P.z - m.position.z};
    m.TransformVertices();
    MainPipeline.SetView(m.viewOffset.x, m.viewOffset.y, m.viewOffset.z, A.x, A.y, A.z);
}

} // namespace

int smMESH::PrepareRender(const smVEC3& P, const smROT3& A) {
    if (!IsVisible(P, A)) return 0;
    TransformAndSetView(*this, P, A);
    return 1;
}

int smMESH::Render(const smVEC3& P, const smROT3& A) {
    if (!PrepareRender(P, A)) return 0;
    return DrawTransformed();
}

int smMESH::RenderNoCull(const smVEC3& P, const smROT3& A) {
    TransformAndSetView(*this, P, A);
    return DrawTransformed();
}

void smMESH::ProjectLayerUV(int mappingMode, int material, int layer, int modelRadius) {
    if (mappingMode < 1 || mappingMode > 4 || layer < 0 || layer >= MESH_UV_CHAIN_MAX) return;
    if (vertexCount > MESH_VERTEX_MAX) return;
    // Mend: a model of radius 0 divided by zero; it spans one unit instead.
    const int64_t span = 512 * int64_t(modelRadius > 0 ? modelRadius : 1);
    auto q = [span](int32_t t) { return float((int64_t(t) * 256) / span) / 256.0f; };
    for (int i = 0; i < faceCount; ++i) {
        const smMESH_FACE& f = faces[i];
        if (f.material != material) continue;
        smPIPE_TEXLINK* uv = f.uv;
        for (int n = 0; n < layer && uv; ++n)
            uv = uv->next;
        if (!uv) continue;
        for (int k = 0; k < 3; ++k) {
            // Mend: indices were never checked against the mesh by its builder, and this reads
            // MeshVertexBuffer directly.
            if (f.v[k] >= vertexCount) continue;
            const int32_t* e = MeshVertexBuffer[f.v[k]];
            uv->u[k] = -(q(e[0]) + 0.5f);
            uv->v[k] = -(q(e[1]) + 0.5f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// A model

namespace {

enum class Animation { Draw, Pose };

// Steps shared by the render operations: materials, whole-model culling, animation. 0 when culled.
int BeginModelDraw(smMODEL& m, const smVEC3& P, const smROT3& A, Animation how, smMODEL* pose,
                   const int* window) {
    if (m.materials) MainPipeline.SetMaterials(m.materials);
    if (!IsSphereVisible((m.position.x - P.x) >> 8, (m.position.y - P.y) >> 8, (m.position.z - P.z) >> 8,
                         m.radius, A))
        return 0;
    if (how == Animation::Pose)
        m.AnimateWithPose(m.currentFrame, pose, window);
    else
        m.AnimateForDraw(m.currentFrame, window);
    return 1;
}

int DrawMeshes(smMODEL& m, const smVEC3& P, const smROT3& A) {
    int drawn = 0;
    smMTRL_SET* set = m.materials;
    if (!set || set->formCount <= 0 || !set->materials) {
        for (int i = 0; i < m.meshCount; ++i)
            drawn += m.meshes[i]->Render(P, A);
        return drawn;
    }
    for (int i = 0; i < m.meshCount; ++i) {
        smMESH* mesh = m.meshes[i];
        if (!mesh->PrepareRender(P, A)) continue;
        for (int j = 0; j < set->capacity; ++j) {
            const smMTRL& mt = set->materials[j];
            if (!mt.formSum) continue;
            for (int k = 0; k < MTRL_MAX_LAYERS; ++k)
                if (mt.layerForm[k]) {
                    mesh->ProjectLayerUV(mt.layerForm[k], j, k, m.radius);
                    break;
                }
        }
        drawn += mesh->DrawTransformed();
    }
    return drawn;
}

int DrawSelected(smMODEL& m, const smVEC3& P, const smROT3& A, const char* const* names, int nameCount) {
    int drawn = 0;
    for (int n = 0; names && n < nameCount; ++n)
        for (int i = 0; i < m.meshCount; ++i)
            if (NameIs(*m.meshes[i], names[n])) drawn += m.meshes[i]->Render(P, A);
    return drawn;
}

} // namespace

int smMODEL::Render(const smVEC3& P, const smROT3& A, const int* window) {
    if (!BeginModelDraw(*this, P, A, Animation::Draw, nullptr, window)) return 0;
    return DrawMeshes(*this, P, A);
}

int smMODEL::RenderWithPose(const smVEC3& P, const smROT3& A, smMODEL* pose, const int* window) {
    if (!BeginModelDraw(*this, P, A, Animation::Pose, pose, window)) return 0;
    return DrawMeshes(*this, P, A);
}

int smMODEL::RenderSelected(const smVEC3& P, const smROT3& A, const char* const* names, int nameCount,
                            const int* window) {
    if (!BeginModelDraw(*this, P, A, Animation::Draw, nullptr, window)) return 0;
    return DrawSelected(*this, P, A, names, nameCount);
}

int smMODEL::RenderSelectedWithPose(const smVEC3& P, const smROT3& A, const char* const* names, int nameCount,
                                    smMODEL* pose, const int* window) {
    if (!BeginModelDraw(*this, P, A, Animation::Pose, pose, window)) return 0;
    return DrawSelected(*this, P, A, names, nameCount);
}

int smMODEL::RenderNoCull(const smVEC3& P, const smROT3& A) {
    if (!materials) return 0;
    MainPipeline.SetMaterials(materials);
    AnimateForDraw(currentFrame, nullptr);
    int drawn = 0;
    for (int i = 0; i < meshCount; ++i)
        drawn += meshes[i]->RenderNoCull(P, A);
    return drawn;
}
