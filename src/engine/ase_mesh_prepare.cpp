// Preparing imported meshes for drawing: welded vertices, vertex normals, and vertices moved into
// the space of their node or of their bones.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/model.h"

namespace {

// Row vector times a fixed-point matrix (256 = 1), translation row added.
void TransformPoint(const smMAT256& m, int32_t& x, int32_t& y, int32_t& z) {
    int64_t X = (((int64_t)x * m.m[0][0] + (int64_t)y * m.m[1][0] + (int64_t)z * m.m[2][0]) >> 8) + m.m[3][0];
    int64_t Y = (((int64_t)x * m.m[0][1] + (int64_t)y * m.m[1][1] + (int64_t)z * m.m[2][1]) >> 8) + m.m[3][1];
    int64_t Z = (((int64_t)x * m.m[0][2] + (int64_t)y * m.m[1][2] + (int64_t)z * m.m[2][2]) >> 8) + m.m[3][2];
    x = (int32_t)X;
    y = (int32_t)Y;
    z = (int32_t)Z;
}

void TransformVertex(const smMAT256& m, smMESH_VERTEX& v) {
    TransformPoint(m, v.x, v.y, v.z);
    TransformPoint(m, v.nx, v.ny, v.nz);
}

struct PositionKey {
    int32_t x, y, z;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
    size_t operator()(const PositionKey& k) const {
        uint64_t h = (uint32_t)k.x;
        h = h * 0x9E3779B97F4A7C15ull ^ (uint32_t)k.y;
        h = h * 0x9E3779B97F4A7C15ull ^ (uint32_t)k.z;
        return (size_t)(h ^ (h >> 29));
    }
};

} // namespace

// Vertices at one position become the first of them; vertices no face uses are dropped. The
// kept vertices stay in their order, with their bone links.
int smMESH::WeldVertices() {
    if (vertexCount <= 0 || !vertices) return 1;
    std::vector<int> first((size_t)vertexCount);
    std::unordered_map<PositionKey, int, PositionHash> seen;
    seen.reserve((size_t)vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        const smMESH_VERTEX& v = vertices[i];
        first[(size_t)i] = seen.emplace(PositionKey{v.x, v.y, v.z}, i).first->second;
    }
    std::vector<char> used((size_t)vertexCount, 0);
    for (int f = 0; f < faceCount; ++f)
        for (uint16_t& c : faces[f].v) {
            if (c >= vertexCount) continue; // the readers refuse such faces before this
            c = (uint16_t)first[c];
            used[c] = 1;
        }
    std::vector<int> moved((size_t)vertexCount, -1);
    int kept = 0;
    for (int i = 0; i < vertexCount; ++i) {
        if (!used[(size_t)i]) continue;
        moved[(size_t)i] = kept;
        vertices[kept] = vertices[i];
        if (boneLinks) boneLinks[kept] = boneLinks[i];
        ++kept;
    }
    for (int f = 0; f < faceCount; ++f)
        for (uint16_t& c : faces[f].v)
            if (c < vertexCount) c = (uint16_t)moved[c];
    for (int i = kept; i < vertexCount; ++i) {
        vertices[i] = {};
        if (boneLinks) boneLinks[i] = nullptr;
    }
    vertexCount = kept;
    return 1;
}

// Each vertex's normal is the average of its faces' unit normals (x 32767), stored as a normal
// point: the vertex plus that normal.
int smMESH::ComputeNormals() {
    if (vertexCount <= 0 || !vertices) return 1;
    std::vector<int> uses((size_t)vertexCount, 0);
    for (int i = 0; i < vertexCount; ++i)
        vertices[i].nx = vertices[i].ny = vertices[i].nz = 0;
    for (int f = 0; f < faceCount; ++f) {
        const uint16_t* c = faces[f].v;
        if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount) continue;
        const smMESH_VERTEX& a = vertices[c[0]];
        const smMESH_VERTEX& b = vertices[c[1]];
        const smMESH_VERTEX& d = vertices[c[2]];
        double e1[3] = {(double)b.x - a.x, (double)b.y - a.y, (double)b.z - a.z};
        double e2[3] = {(double)d.x - a.x, (double)d.y - a.y, (double)d.z - a.z};
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                       e1[0] * e2[1] - e1[1] * e2[0]};
        float nf[3] = {(float)n[0], (float)n[1], (float)n[2]};
        float length = std::sqrt(nf[0] * nf[0] + nf[1] * nf[1] + nf[2] * nf[2]);
        // Mend: a face without area divided by a zero length and added undefined values to its
        // corners; it has no direction and leaves them alone.
        if (!(length > 0) || !std::isfinite(length)) continue;
        int32_t add[3];
        for (int k = 0; k < 3; ++k)
            add[k] = (int32_t)(nf[k] / length * 32767.0f);
        for (uint16_t v : faces[f].v) {
            vertices[v].nx += add[0];
            vertices[v].ny += add[1];
            vertices[v].nz += add[2];
            uses[v]++;
        }
    }
    for (int i = 0; i < vertexCount; ++i) {
        smMESH_VERTEX& v = vertices[i];
        int n = uses[(size_t)i];
        if (n == 0) continue;
        v.nx = v.nx / n + v.x;
        v.ny = v.ny / n + v.y;
        v.nz = v.nz / n + v.z;
    }
    return 1;
}

// The node matrix loses the average node scale (the parent's, for a child) and the vertices move
// into the node's own space.
int smMESH::ToNodeSpace() {
    const int32_t* scale = parent ? parent->nodeScale : nodeScale;
    int64_t s = ((int64_t)scale[0] + scale[1] + scale[2]) / 3;
    if (s != 0)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                nodeMatrix.m[r][c] = (int32_t)((int64_t)nodeMatrix.m[r][c] * 256 / s);
    Mat256Inverse(inverseNodeMatrix, nodeMatrix);
    for (int i = 0; i < vertexCount; ++i)
        TransformVertex(inverseNodeMatrix, vertices[i]);
    return 1;
}

// Skinned vertices move into the space of their bones; a vertex without a bone stays as it is.
int smMESH::ToBoneSpace() {
    if (!boneLinks) return 1;
    for (int i = 0; i < vertexCount; ++i)
        if (boneLinks[i]) TransformVertex(boneLinks[i]->inverseNodeMatrix, vertices[i]);
    return 1;
}

int smMODEL::PrepareRigid() {
    for (int i = 0; i < meshCount; ++i) {
        meshes[i]->ComputeNormals();
        meshes[i]->ToNodeSpace();
    }
    return 1;
}

int smMODEL::PrepareSkinned() {
    for (int i = 0; i < meshCount; ++i) {
        meshes[i]->ComputeNormals();
        meshes[i]->ToBoneSpace();
    }
    if (skeleton) lastFrame = skeleton->lastFrame;
    return 1;
}
