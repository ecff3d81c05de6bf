// Camera-facing quads and screen rectangles queued as ordinary pipeline faces.
#include "engine/render_pipeline.h"

namespace {

// Quads are pulled this far (24 map units) toward the viewer so that they sit in front of what
// they decorate.
constexpr int kBillboardPull = 6144;

} // namespace

// Turns the centre into view space and adds the corner offsets there, so the quad faces the viewer
// whatever the camera angle. All corners share one depth, so a single near test covers the quad.
// Returns the second face, or null when too near or out of room.
static smPIPE_FACE* QueueQuad(smPIPELINE& p, const smBILLBOARD* bb, int angle, bool rotated) {
    int vx, vy, vz;
    p.ToView(bb->x, bb->y, bb->z, &vx, &vy, &vz);
    vz -= kBillboardPull;
    if (vz < PIPE_NEAR_Z) return nullptr;
    // Four vertices and two faces must fit, or nothing of the quad is queued.
    if (p.vertexCount + 4 > p.vertexCapacity || p.faceCount + 2 > p.faceCapacity) {
        ++p.droppedFaces;
        return nullptr;
    }
    // Halves round down: a width of 5 gives corners 2 either side, a quad 4 wide.
    const int hw = bb->width >> 1, hh = bb->height >> 1;
    const int16_t colour[4] = {int16_t(bb->b), int16_t(bb->g), int16_t(bb->r), int16_t(bb->a)};
    const int off[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    smPIPE_VERTEX* v[4];
    // Masking wraps the angle, so 4100 reads entry 4 and -1 entry 4095. Eight bits come off here
    // and eight off the products below, so an entry of 65536 keeps an offset at full size.
    const int S = SinTable[angle & 4095] >> 8, C = CosTable[angle & 4095] >> 8;
    for (int n = 0; n < 4; ++n) {
        int x = vx + off[n][0], y = vy + off[n][1];
        if (rotated) {
            x = vx + ((off[n][0] * C - off[n][1] * S) >> 8);
            y = vy + ((off[n][0] * S + off[n][1] * C) >> 8);
        }
        v[n] = p.QueueViewVertex(x, y, vz, colour, 0, 0, 0);
    }
    smPIPE_FACE* f1 = p.QueueViewFace(v[0], v[1], v[2], bb->material, nullptr);
    smPIPE_FACE* f2 = p.QueueViewFace(v[1], v[3], v[2], bb->material, nullptr);
    // Corners with the smaller view y take v1, the reverse of the screen rectangle below.
    p.AttachUV(f1, 0, bb->u0, bb->v1, bb->u1, bb->v1, bb->u0, bb->v0);
    p.AttachUV(f2, 0, bb->u1, bb->v1, bb->u1, bb->v0, bb->u0, bb->v0);
    return f2;
}

smPIPE_FACE* smPIPELINE::QueueBillboard(const smBILLBOARD* bb) {
    return QueueQuad(*this, bb, 0, false);
}

smPIPE_FACE* smPIPELINE::QueueBillboardRotated(const smBILLBOARD* bb, int angle) {
    return QueueQuad(*this, bb, angle, true);
}

// Takes pixel coordinates as they are, so it fills the vertices itself instead of passing through
// ToView. The room check must come first, because vertexCount advances unchecked in the loop.
smPIPE_FACE* smPIPELINE::QueueScreenRect(const smBILLBOARD* r) {
    if (vertexCount + 4 > vertexCapacity || faceCount + 2 > faceCapacity) {
        ++droppedFaces;
        return nullptr;
    }
    const float x0 = float(r->x), y0 = float(r->y), x1 = float(r->x + r->width), y1 = float(r->y + r->height);
    const float pos[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    const float depth = smDepthFromZ(r->z);
    const uint8_t alpha = uint8_t(r->a & 255);
    smPIPE_VERTEX* v[4];
    for (int n = 0; n < 4; ++n) {
        smPIPE_VERTEX* q = &vertices[vertexCount++];
        *q = smPIPE_VERTEX{};
        q->sx = pos[n][0];
        q->sy = pos[n][1];
        q->sz = depth;
        // A constant 1 leaves the texture without perspective correction.
        q->rhw = 1.0f;
        q->diffuse[0] = q->diffuse[1] = q->diffuse[2] = 255;
        q->diffuse[3] = alpha;
        v[n] = q;
    }
    smPIPE_FACE* f1 = QueueViewFace(v[0], v[1], v[2], r->material, nullptr);
    smPIPE_FACE* f2 = QueueViewFace(v[1], v[3], v[2], r->material, nullptr);
    f1->flags = f2->flags = 0;
    AttachUV(f1, 0, r->u0, r->v0, r->u1, r->v0, r->u0, r->v1);
    AttachUV(f2, 0, r->u1, r->v0, r->u1, r->v1, r->u0, r->v1);
    return f2;
}
