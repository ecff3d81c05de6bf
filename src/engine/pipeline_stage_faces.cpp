// Terrain faces queued from the stage's shared vertices: each stage vertex is moved by its wind,
// transformed and lit once per draw however many faces share it.
#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"

namespace {

// Wind modes of a stage material (its effectKind & 0x7FF).
enum : int32_t {
    kWindZ1 = 0x20,
    kWindZ2 = 0x40,
    kWindX1 = 0x80,
    kWindX2 = 0x100,
    kWater = 0x200,
};

} // namespace

smPIPE_VERTEX* smPIPELINE::TransformStageVertex(smSTAGE_VERTEX* sv, const smMTRL* m) {
    if (vertexCount >= vertexCapacity) {
        ++droppedVertices;
        return nullptr;
    }
    int x = sv->x, y = sv->y, z = sv->z;
    if (m && m->effectKind != 0 && !(m->nameFlags & sMATS_BLINK_COLOR)) {
        const uint32_t T = frameTime;
        int a = int((T >> 2) & 255);
        if (!(T & 1024)) a = 255 - a;
        const int w = CosTable[a + 256];
        switch (m->effectKind & 0x7FF) {
        case kWindZ1:
            z -= w >> 5;
            break;
        case kWindZ2:
            z -= w >> 3;
            break;
        case kWindX1:
            x -= w >> 5;
            break;
        case kWindX2:
            x -= w >> 3;
            break;
        case kWater:
            x += SinTable[((T + 8u * uint32_t(sv->x)) >> 1) & 4095] >> 4;
            z += SinTable[((T + 8u * uint32_t(sv->z)) >> 1) & 4095] >> 4;
            break;
        default:
            break;
        }
    }
    smPIPE_VERTEX* v = &vertices[vertexCount++];
    ToView(x, y, z, &v->x, &v->y, &v->z);
    v->clipFlags = OutsideFlags(v->x, v->y, v->z);
    // Stage materials are not expected to use the reflection form that reads the normal tip.
    v->nx = v->ny = v->nz = 0;
    for (int k = 0; k < 4; ++k)
        v->colour[k] = sv->colour[k];
    v->source = sv;
    return v;
}

smPIPE_FACE* smPIPELINE::QueueStageFace(smSTAGE_FACE* face) {
    const uint32_t stamp = uint32_t(frameStamp);
    if (face->drawStamp == stamp) return nullptr;
    face->drawStamp = stamp;
    const smMTRL* m = materials && face->material < materialCount ? &materials[face->material] : nullptr;
    if (m && (uint32_t(m->nameFlags) & skipFaceFlags)) return nullptr;
    if (!stageVertices || faceCount >= faceCapacity) {
        ++droppedFaces;
        return nullptr;
    }
    smPIPE_VERTEX* corner[3];
    for (int k = 0; k < 3; ++k) {
        smSTAGE_VERTEX* sv = &stageVertices[face->v[k]];
        if (sv->drawStamp != stamp) {
            sv->drawStamp = stamp;
            sv->transformed = TransformStageVertex(sv, m);
        }
        corner[k] = sv->transformed;
    }
    return QueueViewFace(corner[0], corner[1], corner[2], face->material, face->texLinks);
}
