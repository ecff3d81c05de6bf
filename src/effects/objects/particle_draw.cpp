// Drawing of scripted particles: each live particle of a sequence becomes one or more textured
// quads in view space, queued into the render pipeline and flushed once per sequence with the
// sequence's texture and blend type.
#include <cmath>

#include "d3d9.h"
#include "effects/objects/particle_emitters.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/render_pipeline.h"

namespace {

// World coordinates a particle may reach and extents a quad may have (world units).
// Mend: a script's runaway velocity or size is held here, far outside any field: past 32 bits the
// view transform wraps, and a particle far away would be drawn in front of the camera.
constexpr int64_t kWorldLimit = int64_t(1) << 27;
constexpr int64_t kExtentLimit = int64_t(1) << 24;
constexpr int64_t kViewLimit = int64_t(1) << 30;
constexpr uint32_t kSidePlanes = PIPE_CLIP_LEFT | PIPE_CLIP_RIGHT | PIPE_CLIP_TOP | PIPE_CLIP_BOTTOM;

int Clamp(int64_t v, int64_t limit) {
    return int(v < -limit ? -limit : v > limit ? limit : v);
}

int WorldUnits(float mapUnits) {
    return Clamp(ParticleTruncate(double(mapUnits) * 256.0), kWorldLimit);
}

struct ViewPoint {
    int x, y, z;
};

ViewPoint ToView(const smPIPELINE& p, int x, int y, int z) {
    ViewPoint v;
    p.ToView(x, y, z, &v.x, &v.y, &v.z);
    return v;
}

bool InFront(const ViewPoint& v) {
    return v.z >= PIPE_NEAR_Z;
}

ViewPoint Offset(const ViewPoint& v, int64_t dx, int64_t dy, int64_t dz) {
    return {Clamp(v.x + dx, kViewLimit), Clamp(v.y + dy, kViewLimit), Clamp(v.z + dz, kViewLimit)};
}

// Two triangles over the corners 0-1-2 and 1-3-2, with a texture pair per corner.
bool QueueQuad(smPIPELINE& p, const ViewPoint (&c)[4], const float (&uv)[4][2], int material,
               const int16_t* colour) {
    if (p.vertexCount + 4 > p.vertexCapacity || p.faceCount + 2 > p.faceCapacity ||
        p.texLinkCount + 2 > PIPE_TEXLINK_MAX) {
        ++p.droppedFaces;
        return false;
    }
    smPIPE_VERTEX* v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = p.QueueViewVertex(c[k].x, c[k].y, c[k].z, colour, 0, 0, 0);
    smPIPE_FACE* f1 = p.QueueViewFace(v[0], v[1], v[2], material, nullptr);
    smPIPE_FACE* f2 = p.QueueViewFace(v[1], v[3], v[2], material, nullptr);
    p.AttachUV(f1, 0, uv[0][0], uv[0][1], uv[1][0], uv[1][1], uv[2][0], uv[2][1]);
    p.AttachUV(f2, 0, uv[1][0], uv[1][1], uv[3][0], uv[3][1], uv[2][0], uv[2][1]);
    return true;
}

// A quad along the segment a..b with its sides perpendicular to it on the screen, texture v
// from va at a to vb at b.
void QueueStreak(smPIPELINE& p, const ViewPoint& a, const ViewPoint& b, int halfWidth, float va, float vb,
                 int material, const int16_t* colour) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    int64_t px = halfWidth, py = 0;
    if (len > 0.0) {
        px = int64_t(-dy / len * halfWidth);
        py = int64_t(dx / len * halfWidth);
    }
    const ViewPoint c[4] = {Offset(a, -px, -py, 0), Offset(a, px, py, 0), Offset(b, -px, -py, 0),
                            Offset(b, px, py, 0)};
    const float uv[4][2] = {{0, va}, {1, va}, {0, vb}, {1, vb}};
    QueueQuad(p, c, uv, material, colour);
}

} // namespace

void HoNewParticleEventSequence::QueueParticle(HoNewParticle& particle) {
    smPIPELINE& p = MainPipeline;
    smBILLBOARD& bb = drawRecord;

    ParticleVec3 at = particle.position;
    if (AnyAngle(particle.localAngle)) at = RotateParticlePoint(at, particle.localAngle);
    if (AnyAngle(rotation)) at = RotateParticlePoint(at, rotation);
    bb.x = WorldUnits(at[0] + particle.origin[0]);
    bb.y = WorldUnits(at[1] + particle.origin[1]);
    bb.z = WorldUnits(at[2] + particle.origin[2]);
    bb.width = Clamp(ParticleTruncate(double(particle.size) * 256.0), kExtentLimit);
    bb.height = particle.sizeExt != 0.0f
                    ? Clamp(ParticleTruncate(double(particle.sizeExt) * 256.0), kExtentLimit)
                    : bb.width;
    bb.u0 = bb.v0 = 0.0f;
    bb.u1 = bb.v1 = 1.0f;
    bb.material = texture;
    bb.r = Clamp(ParticleTruncate(particle.colour[0]), 32767);
    bb.g = Clamp(ParticleTruncate(particle.colour[1]), 32767);
    bb.b = Clamp(ParticleTruncate(particle.colour[2]), 32767);
    bb.a = Clamp(ParticleTruncate(particle.colour[3]), 32767);
    const int16_t colour[4] = {int16_t(bb.b), int16_t(bb.g), int16_t(bb.r), int16_t(bb.a)};
    const int hw = bb.width / 2, hh = bb.height / 2;

    switch (particleType) {
    case PARTICLE_TYPE_ONE: {
        const ViewPoint centre = ToView(p, bb.x, bb.y, bb.z);
        if (!InFront(centre)) return;
        const int off[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
        const bool turned = AnyAngle(particle.partAngle);
        ViewPoint c[4];
        for (int k = 0; k < 4; ++k) {
            if (turned) {
                const ParticleVec3 r =
                    RotateParticlePoint({float(off[k][0]), float(off[k][1]), 0.0f}, particle.partAngle);
                c[k] = Offset(centre, int64_t(r[0]), int64_t(r[1]), int64_t(r[2]));
            } else {
                c[k] = Offset(centre, off[k][0], off[k][1], 0);
            }
        }
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        QueueQuad(p, c, uv, texture, colour);
        break;
    }
    case PARTICLE_TYPE_TWO: {
        const int off[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
        ParticleVec3 angles = particle.partAngle;
        const bool sequenceTurned = AnyAngle(rotation);
        if (sequenceTurned)
            for (int i = 0; i < 3; ++i)
                angles[i] += rotation[i];
        const bool turned = sequenceTurned || AnyAngle(particle.partAngle);
        ViewPoint c[4];
        for (int k = 0; k < 4; ++k) {
            ParticleVec3 o = {float(off[k][0]), 0.0f, float(off[k][1])};
            if (turned) o = RotateParticlePoint(o, angles);
            c[k] = ToView(p, Clamp(bb.x + int64_t(o[0]), kWorldLimit),
                          Clamp(bb.y + int64_t(o[1]), kWorldLimit), Clamp(bb.z + int64_t(o[2]), kWorldLimit));
            if (!InFront(c[k])) return;
        }
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        QueueQuad(p, c, uv, texture, colour);
        break;
    }
    case PARTICLE_TYPE_THREE: {
        const ParticleVec3 axis = RotateParticlePoint({0.0f, 1.0f, 0.0f}, particle.partAngle);
        ViewPoint end[2];
        for (int k = 0; k < 2; ++k) {
            const double s = k == 0 ? hh : -hh;
            end[k] = ToView(p, Clamp(bb.x + int64_t(axis[0] * s), kWorldLimit),
                            Clamp(bb.y + int64_t(axis[1] * s), kWorldLimit),
                            Clamp(bb.z + int64_t(axis[2] * s), kWorldLimit));
            if (!InFront(end[k])) return;
        }
        QueueStreak(p, end[0], end[1], hw, 0.0f, 1.0f, texture, colour);
        break;
    }
    case PARTICLE_TYPE_FOUR: {
        const ParticleTrail& trail = particle.trail;
        const int n = trail.count;
        if (n == 0) return;
        const int half = Clamp(int64_t(ParticleTruncate(particle.size)) * 128, kExtentLimit);
        auto point = [&](int i) {
            const ParticleVec3& t = trail.At(i);
            return ToView(p, WorldUnits(t[0] + particle.origin[0]), WorldUnits(t[1] + particle.origin[1]),
                          WorldUnits(t[2] + particle.origin[2]));
        };
        if (particle.sizeExt == 0.0f) {
            const ViewPoint a = point(0), b = point(n > 1 ? 1 : 0);
            if (InFront(a) && InFront(b)) QueueStreak(p, a, b, half, 0.0f, 1.0f, texture, colour);
            break;
        }
        if (n < 2) break;
        ViewPoint prev = point(0);
        if (!InFront(prev)) break;
        const float step = 1.0f / float(n - 1);
        for (int k = 0; k + 1 < n; ++k) {
            const ViewPoint next = point(k + 1);
            if (!InFront(next)) break;
            const ViewPoint c[4] = {Offset(prev, 0, -half, 0), Offset(prev, 0, half, 0),
                                    Offset(next, 0, -half, 0), Offset(next, 0, half, 0)};
            const float va = float(k) * step, vb = float(k + 1) * step;
            const float uv[4][2] = {{0, va}, {1, va}, {0, vb}, {1, vb}};
            if (!QueueQuad(p, c, uv, texture, colour)) break;
            prev = next;
        }
        break;
    }
    default:
        break;
    }
}

void HoNewParticleEventSequence::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (texture < 0 || !pool) return;
    IDirect3DDevice9* d = lpD3DDevice;
    smPIPELINE& p = MainPipeline;
    // Mend: a texture index past the set (the set was reloaded smaller) would write outside it:
    // such a sequence draws nothing, as one without a texture does.
    if (!d || !ImageMaterials || texture >= ImageMaterials->count || !p.vertices) return;

    p.BeginFrame();
    smMTRL& m = ImageMaterials->materials[texture];
    m.twoSided = 1;
    m.blendType = blendType;
    // The shadow blend draws white with the vertex alpha.
    // Mend: the override is cleared for the other blends; left set, a texture a shadow sequence
    // once drew would draw white in every sequence that shares it from then on.
    m.selfIllum = blendType == 3 ? 1.0f : 0.0f;
    p.SetMaterials(ImageMaterials);
    p.SetView(x, y, z, ax, ay, az);

    for (int slot = 0; slot < pool->capacity; ++slot)
        if (pool->IsUsed(slot)) QueueParticle(pool->At(slot));

    d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p.SetClipMask(kSidePlanes);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}
