/*
 * Turns effect faces into triangles in the render pipeline's queue, as billboards, turned quads,
 * lines or ribbons. A face's world points go through WorldToViewPoint, its corners are laid out
 * around them, and after Fits has confirmed the room, Vertex and Triangle queue them. A draw
 * function that returns false has queued nothing. EffectTraceList keeps the recent points a ribbon
 * runs through, and the last two functions find points on a unit's bones and weapon.
 */
#include "effects/master/effect_faces.h"

#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "units/unit.h"

#include <cmath>

namespace {

// The weapon group whose models point from the hand the other way.
constexpr uint32_t REVERSED_WEAPON_GROUP = 0x0108;

// A corner in view space, after the camera transform.
struct FaceVertex {
    int x, y, z;
};

// The face's colour as the pipeline takes it: blue, green, red, alpha.
void FaceColour(const EffectFace* face, int16_t* out) {
    // Values outside 0 to 255 are held at the ends, so an alpha below zero counts as invisible.
    auto clamp = [](int v) { return int16_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    out[0] = clamp(face->b);
    out[1] = clamp(face->g);
    out[2] = clamp(face->r);
    out[3] = clamp(face->a);
}

// Mend: a queue with room for only part of a primitive would take half a quad or a ribbon cut
// short, or faces without their texture pairs; the primitive is queued whole or not at all.
bool Fits(int vertices, int faces) {
    const smPIPELINE& p = MainPipeline;
    if (p.vertexCount + vertices > p.vertexCapacity || p.faceCount + faces > p.faceCapacity ||
        p.texLinkCount + faces > PIPE_TEXLINK_MAX) {
        // Counts one for the refused primitive, however many faces it had.
        ++MainPipeline.droppedFaces;
        return false;
    }
    return true;
}

smPIPE_VERTEX* Vertex(const FaceVertex& v, const int16_t* colour) {
    return MainPipeline.QueueViewVertex(v.x, v.y, v.z, colour, 0, 0, 0);
}

void Triangle(smPIPE_VERTEX* a, smPIPE_VERTEX* b, smPIPE_VERTEX* c, int material, float u0, float v0,
              float u1, float v1, float u2, float v2) {
    // Neither call is checked here, so Fits must have been asked for the whole primitive
    // beforehand.
    smPIPE_FACE* f = MainPipeline.QueueViewFace(a, b, c, material, nullptr);
    MainPipeline.AttachUV(f, 0, u0, v0, u1, v1, u2, v2);
}

bool InFront(smVEC3& p) {
    // The point is converted in place: after the test it holds view coordinates and must not be
    // converted again.
    return WorldToViewPoint(&p);
}

} // namespace

void EffectTraceList::SetCapacity(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity > EFFECT_TRACE_MAX ? EFFECT_TRACE_MAX : capacity;
    // Lowering the capacity drops the oldest points, since the list is read from the newest on.
    if (count_ > capacity_) count_ = capacity_;
}

void EffectTraceList::AddPoint(const smVEC3* point) {
    if (!point || capacity_ == 0) return;
    // The ring is filled backwards, so the newest point is at first_. Adding the maximum before
    // taking 1 away keeps the remainder from going negative: from 0 it moves to the last entry.
    first_ = (first_ + EFFECT_TRACE_MAX - 1) % EFFECT_TRACE_MAX;
    points_[first_] = *point;
    // At capacity the count stays, and the oldest point falls out of reach without being moved.
    if (count_ < capacity_) ++count_;
}

const smVEC3& EffectTraceList::At(int i) const {
    // Index 0 is the newest point and higher ones are older. The index is not checked against
    // Count.
    return points_[(first_ + i) % EFFECT_TRACE_MAX];
}

bool WorldToViewPoint(smVEC3* point) {
    const smPIPELINE& p = MainPipeline;
    // The subtraction is unsigned so that it wraps instead of overflowing, and the 64-bit result
    // leaves room for the matrix products below.
    const int64_t d[3] = {int32_t(uint32_t(point->x) - uint32_t(p.viewX)),
                          int32_t(uint32_t(point->y) - uint32_t(p.viewY)),
                          int32_t(uint32_t(point->z) - uint32_t(p.viewZ))};
    int64_t sum[3];
    for (int j = 0; j < 3; ++j)
        sum[j] = d[0] * p.viewMatrix.m[0][j] + d[1] * p.viewMatrix.m[1][j] + d[2] * p.viewMatrix.m[2][j];
    point->x = int32_t(sum[0] >> 11);
    point->y = int32_t(sum[1] >> 11);
    point->z = int32_t(sum[2] >> 11);
    // The point is in front from a depth of 4096 on, because 0x800000 shifted right by 11 is 4096.
    // The coordinates are written in either case.
    return sum[2] > 0x7FFFFF;
}

bool DrawFaceBillboard(const EffectFace* face, int pull, int roll) {
    if (!face) return false;
    smVEC3 c{face->x, face->y, face->z};
    WorldToViewPoint(&c);
    // The pull moves the face nearer to the camera before the depth test, so a pulled face is
    // refused sooner. The transform's own result is not used here.
    if (pull) c.z -= 6144;
    if (c.z < EFFECT_NEAR_DEPTH || !Fits(4, 2)) return false;
    const int hw = face->width >> 1, hh = face->height >> 1;
    int corner[4][2] = {
        {-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}}; // lower left, lower right, upper left, upper right
    if (roll) {
        // The two shifts by 8, here and after the product, divide by 65536 in all. Splitting them
        // keeps the products small enough for an int.
        const int s = SinTable[roll & ANGLE_MASK] >> 8, co = CosTable[roll & ANGLE_MASK] >> 8;
        for (auto& k : corner) {
            // Both values are copied first, since the second line still needs the old x after the
            // first has replaced it.
            const int a = k[0], b = k[1];
            k[0] = (a * co - b * s) >> 8;
            k[1] = (a * s + b * co) >> 8;
        }
    }
    int16_t colour[4];
    FaceColour(face, colour);
    smPIPE_VERTEX* v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = Vertex({c.x + corner[k][0], c.y + corner[k][1], c.z}, colour);
    const float l = face->u0, r = face->u1, t = face->v0, b = face->v1;
    // The two triangles share the diagonal from lower right to upper left, so four vertices are
    // enough.
    Triangle(v[0], v[1], v[2], face->material, l, b, r, b, l, t);
    Triangle(v[1], v[3], v[2], face->material, r, b, r, t, l, t);
    return true;
}

bool DrawFaceOriented(const EffectFace* face, const smROT3* angle) {
    if (!face || !angle) return false;
    const int hw = face->width / 2, hh = face->height / 2;
    smMAT256 rx, ry, rz, m;
    Mat256Identity(rx);
    Mat256Identity(ry);
    Mat256Identity(rz);
    Mat256RotX(rx, angle->x & ANGLE_MASK);
    Mat256RotY(ry, angle->y & ANGLE_MASK);
    Mat256RotZ(rz, angle->z & ANGLE_MASK);
    Mat256Multiply(m, rx, ry);
    Mat256Multiply(m, m, rz);
    // The quad lies flat in the x-z plane before it is turned, about x first, then y, then z.
    const int local[4][3] = {{-hw, 0, hh}, {hw, 0, hh}, {-hw, 0, -hh}, {hw, 0, -hh}};
    smVEC3 c[4];
    for (int k = 0; k < 4; ++k) {
        int out[3];
        for (int j = 0; j < 3; ++j)
            out[j] = (local[k][0] * m.m[0][j] + local[k][1] * m.m[1][j] + local[k][2] * m.m[2][j]) / 256;
        c[k] = {face->x + out[0], face->y + out[1], face->z + out[2]};
        // One corner too near or behind refuses the whole quad; nothing is clipped.
        if (!InFront(c[k])) return false;
    }
    // Asked after the depth test, so a face out of view is not counted as dropped.
    if (!Fits(4, 2)) return false;
    int16_t colour[4];
    FaceColour(face, colour);
    smPIPE_VERTEX* v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = Vertex({c[k].x, c[k].y, c[k].z}, colour);
    const float l = face->u0, r = face->u1, t = face->v0, b = face->v1;
    Triangle(v[0], v[1], v[2], face->material, l, b, r, b, l, t);
    Triangle(v[1], v[3], v[2], face->material, r, b, r, t, l, t);
    return true;
}

bool DrawFaceLine(const EffectFace* face, const smVEC3* direction, int centred) {
    if (!face || !direction) return false;
    const int hw = face->width / 2;
    smVEC3 s{face->x, face->y, face->z};
    // Centred, the line reaches half the direction to both sides: at x 1000 with a length of 300
    // it runs from 850 to 1150, otherwise from 1000 to 1300.
    if (centred) {
        s = {face->x - direction->x / 2, face->y - direction->y / 2, face->z - direction->z / 2};
    }
    smVEC3 e =
        centred ? smVEC3{face->x + direction->x / 2, face->y + direction->y / 2, face->z + direction->z / 2}
                : smVEC3{face->x + direction->x, face->y + direction->y, face->z + direction->z};
    if (!InFront(s) || !InFront(e)) return false;
    const float dx = float(e.x - s.x), dy = float(e.y - s.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // Ends that meet on the screen give the band no direction.
    if (length == 0.0f || !Fits(4, 2)) return false;
    // The half width laid along the line. With ends (0, 0) and (300, 400) and a half width of 50
    // it is (30, 40).
    const float px = dx / length * float(hw), py = dy / length * float(hw);
    // The start stays a point of whole units once moved back.
    int sx = s.x, sy = s.y;
    // The start is moved back by that much, to (-30, -40) in the example, so the band begins a
    // little before its point. A shift of a single unit or less is skipped.
    if (std::abs(int(px)) > 1) sx = int(float(s.x) - px);
    if (std::abs(int(py)) > 1) sy = int(float(s.y) - py);
    // The same vector turned by a right angle, here (40, -30), gives the offset to both edges.
    const float nx = py, ny = -px;
    int16_t colour[4];
    FaceColour(face, colour);
    smPIPE_VERTEX* ep = Vertex({int(float(e.x) + nx), int(float(e.y) + ny), e.z}, colour);
    smPIPE_VERTEX* em = Vertex({int(float(e.x) - nx), int(float(e.y) - ny), e.z}, colour);
    smPIPE_VERTEX* sp = Vertex({int(float(sx) + nx), int(float(sy) + ny), s.z}, colour);
    smPIPE_VERTEX* sm = Vertex({int(float(sx) - nx), int(float(sy) - ny), s.z}, colour);
    // The texture's v runs from 0 at the start of the line to 1 at its end, and u runs across it.
    Triangle(ep, em, sp, face->material, 0, 1, 1, 1, 0, 0);
    Triangle(em, sm, sp, face->material, 1, 1, 1, 0, 0, 0);
    return true;
}

bool DrawFaceRibbon(const EffectFace* face, const EffectTraceList* trace) {
    if (!face || !trace || trace->Count() < 2) return false;
    const int n = trace->Count();
    // Every point in front first: a ribbon is drawn whole or not at all.
    smVEC3 view[EFFECT_TRACE_MAX];
    for (int i = 0; i < n; ++i) {
        view[i] = trace->At(i);
        if (!InFront(view[i])) return false;
    }
    // Two vertices a point and two faces a gap: ten points need 20 vertices and 18 faces.
    if (!Fits(2 * n, 2 * (n - 1))) return false;
    const float step = 1.0f / float(n - 1);
    const int hw = face->width >> 1;
    int16_t colour[4];
    FaceColour(face, colour);
    smPIPE_VERTEX* nearMinus = nullptr;
    smPIPE_VERTEX* nearPlus = nullptr;
    for (int i = 0; i + 1 < n; ++i) {
        const smVEC3& p = view[i];
        const smVEC3& q = view[i + 1];
        const float dx = float(p.x - q.x), dy = float(p.y - q.y);
        float length = std::sqrt(dx * dx + dy * dy);
        // Two points that meet on the screen would divide by zero. With length 1 the offset
        // becomes 0 and the ribbon narrows to the point there.
        if (length == 0.0f) length = 1.0f;
        const float mx = float(hw) * -dy / length, my = float(hw) * dx / length;
        // Just the first gap makes its near pair. Later gaps take over the far pair of the one
        // before, which joins the pieces without a seam and keeps to the vertex count asked for
        // above.
        if (i == 0) {
            nearMinus = Vertex({int(float(p.x) - mx), int(float(p.y) - my), p.z}, colour);
            nearPlus = Vertex({int(float(p.x) + mx), int(float(p.y) + my), p.z}, colour);
        }
        smPIPE_VERTEX* farMinus = Vertex({int(float(q.x) - mx), int(float(q.y) - my), q.z}, colour);
        smPIPE_VERTEX* farPlus = Vertex({int(float(q.x) + mx), int(float(q.y) + my), q.z}, colour);
        // v is 0 at the newest point and 1 at the oldest.
        const float v0 = float(i) * step, v1 = float(i + 1) * step;
        Triangle(nearMinus, nearPlus, farMinus, face->material, 0, v0, 1, v0, 0, v1);
        Triangle(nearPlus, farPlus, farMinus, face->material, 1, v0, 1, v1, 0, v1);
        nearMinus = farMinus;
        nearPlus = farPlus;
    }
    return true;
}

bool GetCharBonePos(smUNIT* unit, smMESH* bone, smVEC3* out) {
    if (!unit || !bone || !out) return false;
    // The bones have to be posed for the unit's current frame and angles before a point on them is
    // read. On failure the output is left as it was.
    if (!AnimateBoneChain(bone, unit->frame, unit->angleX, unit->angleY, unit->angleZ)) return false;
    int p[3];
    BoneSpacePoint(bone, 0, 0, 0, p);
    *out = {unit->pX + p[0], unit->pY + p[1], unit->pZ + p[2]};
    return true;
}

bool GetCharWeaponPoint(smUNIT* unit, smVEC3* out, float t) {
    if (!unit || !out) return false;
    // The flag stays set while the thrown weapon is away, in flight and then resting at its target.
    if (unit->projectileState != 0) {
        *out = {unit->projectileX, unit->projectileY, unit->projectileZ};
        // The parameter t plays no part here; a thrown weapon has a single position.
        return true;
    }
    smMESH* bone = unit->rightHand.bone;
    if (!bone) return false;
    const int length = unit->rightHand.extents[0];
    // The group is the upper 16 bits of the item code.
    const bool reversed = (uint32_t(unit->rightHand.itemCode) >> 16) == REVERSED_WEAPON_GROUP;
    const int along =
        reversed ? int(float(length) * t - float(length)) : int(float(length) - float(length) * t);
    // At t 0 the point is the full length from the hand and at t 1 it is at the hand. With a
    // length of 1000 and t 0.25 it lies at 750, or at -750 for the reversed group.
    if (!AnimateBoneChain(bone, unit->frame, unit->angleX, unit->angleY, unit->angleZ)) return false;
    int p[3];
    BoneSpacePoint(bone, 0, 0, along, p);
    *out = {unit->pX + p[0], unit->pY + p[1], unit->pZ + p[2]};
    return true;
}
