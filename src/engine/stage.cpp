// The terrain stage: building its arrays and grid, baking its shading and static lights, and
// drawing the faces in view through the pipeline.
#include "engine/stage.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/logger.h"
#include "engine/materials.h"
#include "engine/texture_link.h"

namespace {

// Faces a stage may hold: each is listed in cells by index, and the file reader sizes its
// allocations from this bound before it has read the arrays.
constexpr int kFaceMax = 4 * 1024 * 1024;
// Upper bound for AllocLights, which refuses a larger count before it allocates anything.
constexpr int kLightMax = 65536;

} // namespace

// Has static storage, so both hooks are null until somebody sets them, and NewStageProps tests for
// that.
sSTAGE_PROP_HOOKS StagePropHooks;

smSTAGE_PROPS* NewStageProps() {
    return StagePropHooks.create ? StagePropHooks.create() : nullptr;
}

// The cell table has no initialiser in the class, so it is cleared here; the other members have
// their defaults.
smSTAGE::smSTAGE() {
    std::memset(cells, 0, sizeof(cells));
}

smSTAGE::smSTAGE(int vertexCapacityIn, int faceCapacityIn) : smSTAGE() {
    Init(vertexCapacityIn, faceCapacityIn);
}

smSTAGE::~smSTAGE() {
    Release();
}

// Starts with Release, so a stage already in use can be set up again. A capacity out of range is
// logged and both capacities become 0; the call still returns 1, and every later AddVertex or
// AddFace is then refused. Lights get no room here, AllocLights does that.
int smSTAGE::Init(int vertexCap, int faceCap) {
    Release();
    if (vertexCap < 0 || vertexCap > STAGE_VERTEX_MAX || faceCap < 0 || faceCap > kFaceMax) {
        Logger::Instance()->Log(LOG_ERROR, "Stage refused: room for %d vertices and %d faces", vertexCap,
                                faceCap);
        vertexCap = faceCap = 0;
    }
    // The empty parentheses zero the elements, so the draw and query stamps start at 0 together
    // with the counters reset below.
    vertices = new smSTAGE_VERTEX[size_t(vertexCap)]();
    faces = new smSTAGE_FACE[size_t(faceCap)]();
    texLinks = new smPIPE_TEXLINK[size_t(faceCap) * STAGE_TEXLINKS_PER_FACE]();
    props = NewStageProps();
    vertexCapacity = vertexCap;
    faceCapacity = faceCap;
    texLinkCapacity = faceCap * STAGE_TEXLINKS_PER_FACE;
    vertexCount = faceCount = texLinkCount = lightCount = 0;
    drawCounter = queryStamp = 0;
    materialSet = nullptr;
    materials = nullptr;
    cellBuffer = nullptr;
    cellBufferWords = 0;
    minX = minZ = maxX = maxZ = 0;
    std::memset(cells, 0, sizeof(cells));
    return 1;
}

// Frees what the stage owns and resets pointers, counts and capacities, so a second call finds
// only nulls and does no harm. The light direction, the shading values and the bounding box stay
// as they are.
int smSTAGE::Release() {
    ready = 0;
    delete[] lights;
    delete[] cellBuffer;
    delete[] texLinks;
    delete[] faces;
    delete[] vertices;
    delete[] scratch;
    lights = nullptr;
    cellBuffer = nullptr;
    texLinks = nullptr;
    faces = nullptr;
    vertices = nullptr;
    scratch = nullptr;
    scratchCount = 0;
    if (props) {
        if (StagePropHooks.release) StagePropHooks.release(props);
        props = nullptr;
    }
    if (materialSet) {
        materialSet->Release();
        delete materialSet;
        materialSet = nullptr;
    }
    // Points into the set just deleted, so it is only forgotten, not freed.
    materials = nullptr;
    vertexCount = faceCount = texLinkCount = lightCount = 0;
    vertexCapacity = faceCapacity = texLinkCapacity = lightCapacity = 0;
    cellBufferWords = 0;
    std::memset(cells, 0, sizeof(cells));
    return 1;
}

// Unlike Release this frees nothing: it only forgets the pointers, so whoever calls it must have
// another hold on the arrays or they leak. The ready flag and scratch are not touched.
void smSTAGE::Clear() {
    vertices = nullptr;
    faces = nullptr;
    texLinks = nullptr;
    lights = nullptr;
    materialSet = nullptr;
    materials = nullptr;
    props = nullptr;
    cellBuffer = nullptr;
    cellBufferWords = 0;
    std::memset(cells, 0, sizeof(cells));
    vertexCount = faceCount = texLinkCount = lightCount = 0;
    vertexCapacity = faceCapacity = texLinkCapacity = lightCapacity = 0;
}

// Returns the index that AddFace and SetVertexColour expect, or -1 when the array is full.
int smSTAGE::AddVertex(int x, int y, int z) {
    if (vertexCount >= vertexCapacity) {
        Logger::Instance()->Log(LOG_ERROR, "Stage vertex refused: all %d places in use", vertexCapacity);
        return -1;
    }
    smSTAGE_VERTEX& v = vertices[vertexCount];
    v.drawStamp = 0;
    v.transformed = nullptr;
    v.x = x;
    v.y = y;
    v.z = z;
    v.colour[0] = v.colour[1] = v.colour[2] = v.colour[3] = 255;
    // The first vertex sets the box outright. Growing it from the zeros left by Init would pull
    // the origin in: x values 5000 and 9000 must give 5000..9000, not 0..9000.
    if (vertexCount == 0) {
        minX = maxX = x;
        minZ = maxZ = z;
    } else {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (z < minZ) minZ = z;
        if (z > maxZ) maxZ = z;
    }
    return vertexCount++;
}

// The three vertices must have been added before. Returns the face index, or -1 with nothing
// stored.
int smSTAGE::AddFace(int a, int b, int c, int material) {
    if (faceCount >= faceCapacity) {
        Logger::Instance()->Log(LOG_ERROR, "Stage face refused: all %d places in use", faceCapacity);
        return -1;
    }
    // The material is checked only against its 16-bit field, not against a material set, so
    // readers of the index must check it themselves, as BuildNormalsAndShade does. The vertex
    // indices fit 16 bits because Init limits the vertices to 65536.
    if (a < 0 || a >= vertexCount || b < 0 || b >= vertexCount || c < 0 || c >= vertexCount || material < 0 ||
        material > 0xFFFF) {
        Logger::Instance()->Log(LOG_ERROR, "Stage face refused: vertices %d %d %d of %d, material %d", a, b,
                                c, vertexCount, material);
        return -1;
    }
    smSTAGE_FACE& f = faces[faceCount];
    f = smSTAGE_FACE{};
    f.v[0] = uint16_t(a);
    f.v[1] = uint16_t(b);
    f.v[2] = uint16_t(c);
    f.material = uint16_t(material);
    return faceCount++;
}

// Takes a link from one pool shared by all faces and appends it to the face's chain, so layers
// keep the order of the calls. A face may use more than four links as long as others use fewer.
int smSTAGE::AddTexLink(int face, uint32_t slot, float u0, float v0, float u1, float v1, float u2, float v2) {
    if (face < 0 || face >= faceCount) {
        Logger::Instance()->Log(LOG_ERROR, "Stage texture link refused: face %d of %d", face, faceCount);
        return -1;
    }
    if (texLinkCount >= texLinkCapacity) {
        Logger::Instance()->Log(LOG_ERROR, "Stage texture link refused: all %d places in use",
                                texLinkCapacity);
        return -1;
    }
    const int index = texLinkCount++;
    smPIPE_TEXLINK& t = texLinks[index];
    t.u[0] = u0;
    t.u[1] = u1;
    t.u[2] = u2;
    t.v[0] = v0;
    t.v[1] = v1;
    t.v[2] = v2;
    t.slot = slot;
    t.next = nullptr;
    smSTAGE_FACE& f = faces[face];
    if (!f.texLinks) {
        f.texLinks = &t;
        return index;
    }
    // Walks to the end of the chain; layers then holds its length, 1 for a single link.
    smPIPE_TEXLINK* last = f.texLinks;
    int layers = 1;
    while (last->next) {
        last = last->next;
        ++layers;
    }
    // A tenth layer is kept in the array but never drawn.
    if (layers < STAGE_FACE_TEXLINK_MAX) last->next = &t;
    return index;
}

int smSTAGE::SetFaceMaterial(int face, int material) {
    // The same limits as in AddFace; a refused call leaves the face unchanged.
    if (face < 0 || face >= faceCount || material < 0 || material > 0xFFFF) return 0;
    faces[face].material = uint16_t(material);
    return 1;
}

int smSTAGE::SetVertexColour(int vertex, int r, int g, int b, int a) {
    if (vertex < 0 || vertex >= vertexCount) return 0;
    smSTAGE_VERTEX& v = vertices[vertex];
    // Stored blue first, the order that shading and static lights also use. Values are masked, not
    // clamped: 256 becomes 0 and 300 becomes 44.
    v.colour[0] = int16_t(b & 255);
    v.colour[1] = int16_t(g & 255);
    v.colour[2] = int16_t(r & 255);
    v.colour[3] = int16_t(a & 255);
    return 1;
}

// Drops the present lights first, even when the new count is then refused. A count of 0 is
// accepted and leaves room for none.
int smSTAGE::AllocLights(int count) {
    delete[] lights;
    lights = nullptr;
    lightCount = lightCapacity = 0;
    if (count < 0 || count > kLightMax) {
        Logger::Instance()->Log(LOG_ERROR, "Stage lights refused: %d", count);
        return 0;
    }
    lights = new smSTAGE_LIGHT[size_t(count)]();
    lightCapacity = count;
    return 1;
}

// Returns 1 or 0, not an index as AddVertex and AddFace do.
int smSTAGE::AddLight(uint32_t flags, int x, int y, int z, int r, int g, int b, int range) {
    if (lightCount >= lightCapacity) {
        Logger::Instance()->Log(LOG_ERROR, "Stage light refused: all %d places in use", lightCapacity);
        return 0;
    }
    smSTAGE_LIGHT& l = lights[lightCount++];
    l = smSTAGE_LIGHT{};
    l.flags = flags;
    l.x = x;
    l.y = y;
    l.z = z;
    l.range = range;
    l.r = int16_t(r);
    l.g = int16_t(g);
    l.b = int16_t(b);
    return 1;
}

// Adds to the colours already there, so it belongs after BuildNormalsAndShade, which would
// otherwise scale the added light as well.
int smSTAGE::AddStaticLight(int x, int y, int z, int r, int g, int b, int range) {
    // The reach is 72/256 of the range: a range of 25600 is 100 map units, and 7200 >> 8 gives 28.
    const int R = ((range / 256) * 72) >> 8; // map units
    const int64_t R2 = int64_t(R) * R;
    // A positive range below 1024 world units gives a reach of 0 (3 * 72 >> 8) and lights nothing.
    // The test also keeps R2 from being a zero divisor below.
    if (R2 <= 0) return 1;
    for (int i = 0; i < vertexCount; ++i) {
        smSTAGE_VERTEX& v = vertices[i];
        const int64_t dx = (x - v.x) >> 8, dy = (y - v.y) >> 8, dz = (z - v.z) >> 8;
        const int64_t d2 = dx * dx + dy * dy + dz * dz;
        // Compares squares, so the root is taken only for vertices within reach.
        if (d2 >= R2) continue;
        const int dist = int(std::sqrt(double(d2)));
        const int f = 256 - int(((range & ~255) - dist * 256) / R2);
        const int add[3] = {(f * b) >> 8, (f * g) >> 8, (f * r) >> 8};
        for (int k = 0; k < 3; ++k) {
            int c = v.colour[k] + add[k];
            // Several lights may add up on one vertex; the cap above 255 leaves room for
            // overbright colours but bounds the sum.
            if (c > 360) c = 360;
            v.colour[k] = int16_t(c);
        }
    }
    return 1;
}

// Fills scratch with the cells a face's bounding box touches, at most STAGE_SCRATCH_MAX of them.
// A span wider than the grid wraps, so such a face is listed again in the cells it reaches twice;
// the per-face stamps make every query and draw visit it once all the same.
static int FaceCells(const smSTAGE& s, const smSTAGE_FACE& f, int32_t* scratch, bool* cut) {
    const smSTAGE_VERTEX* v[3] = {&s.vertices[f.v[0]], &s.vertices[f.v[1]], &s.vertices[f.v[2]]};
    int x0 = v[0]->x >> 8, x1 = x0, z0 = v[0]->z >> 8, z1 = z0;
    for (int k = 1; k < 3; ++k) {
        const int x = v[k]->x >> 8, z = v[k]->z >> 8;
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (z < z0) z0 = z;
        if (z > z1) z1 = z;
    }
    // Together with the shift by 8 above this is the shift by 14 of the cell column. An x span of
    // 20000..40000 becomes 78..156, then columns 1..2, so nx is 2.
    const int cx0 = x0 >> 6, cz0 = z0 >> 6;
    const int nx = (x1 >> 6) - cx0 + 1, nz = (z1 >> 6) - cz0 + 1;
    int n = 0;
    *cut = false;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            // Tested before storing, so a face covering exactly STAGE_SCRATCH_MAX cells is
            // complete and not reported as cut.
            if (n >= STAGE_SCRATCH_MAX) {
                *cut = true;
                return n;
            }
            scratch[n * 2] = (cx0 + i) & 255;
            scratch[n * 2 + 1] = (cz0 + j) & 255;
            ++n;
        }
    }
    return n;
}

// Works in two passes over the faces: the first counts the entries per cell, the second fills
// lists carved out of one buffer. Faces added or vertices moved afterwards are not in the lists
// until it runs again.
int smSTAGE::BuildGrid() {
    std::memset(cells, 0, sizeof(cells));
    delete[] cellBuffer;
    cellBuffer = nullptr;
    cellBufferWords = 0;
    delete[] scratch;
    scratch = new int32_t[STAGE_SCRATCH_MAX * 2];
    std::vector<int32_t> counts(STAGE_CELL_COUNT, 0);
    int cutFaces = 0;
    for (int i = 0; i < faceCount; ++i) {
        bool cut;
        // Both passes must get the same cells from FaceCells, repeats and cuts included, or the
        // second would write past the room counted here.
        scratchCount = FaceCells(*this, faces[i], scratch, &cut);
        if (cut) ++cutFaces;
        for (int k = 0; k < scratchCount; ++k)
            ++counts[(scratch[k * 2] << 8) | scratch[k * 2 + 1]];
    }
    if (cutFaces)
        Logger::Instance()->Log(LOG_ERROR,
                                "Stage grid: %d faces cover more than %d cells; listed in the first %d",
                                cutFaces, STAGE_SCRATCH_MAX, STAGE_SCRATCH_MAX);
    int64_t words = 0;
    // Each used cell needs one more word for its count: cells with 3 and 2 faces take 4 + 3 = 7
    // words.
    for (int32_t c : counts)
        if (c) words += c + 1;
    // Keeps the buffer's size in bytes within a signed 32-bit number. On refusal the old grid is
    // already gone, so every cell is null.
    if (words > INT32_MAX / 4) {
        Logger::Instance()->Log(LOG_ERROR, "Stage grid refused: %lld list words", (long long)words);
        delete[] scratch;
        scratch = nullptr;
        scratchCount = 0;
        return 0;
    }
    cellBufferWords = int32_t(words);
    // Must be zeroed: the first word of each list is its running count in the fill below.
    cellBuffer = new int32_t[size_t(words ? words : 1)]();
    int32_t at = 0;
    for (int z = 0; z < STAGE_GRID_SIZE; ++z) {
        for (int x = 0; x < STAGE_GRID_SIZE; ++x) {
            const int c = (x << 8) | z;
            // An unused cell stays null, which is how CellList reports that it holds nothing.
            if (!counts[c]) continue;
            cells[c] = &cellBuffer[at];
            at += counts[c] + 1;
        }
    }
    for (int i = 0; i < faceCount; ++i) {
        bool cut;
        scratchCount = FaceCells(*this, faces[i], scratch, &cut);
        for (int k = 0; k < scratchCount; ++k) {
            int32_t* list = cells[(scratch[k * 2] << 8) | scratch[k * 2 + 1]];
            // Raises the count and stores at that place, so the first face goes to list[1]. Faces
            // end up in ascending order within a cell.
            list[++list[0]] = i;
        }
    }
    delete[] scratch;
    scratch = nullptr;
    scratchCount = 0;
    return 1;
}

// Stores a normal in every face, then scales the vertex colours by the averaged normals if shade
// is set, and last sets the alpha of transparent materials, which happens without shade too. The
// scaling multiplies the present colours, so a second shaded call applies it twice.
int smSTAGE::BuildNormalsAndShade(int shade) {
    std::vector<int64_t> sums(size_t(vertexCount) * 3, 0);
    std::vector<int32_t> uses(size_t(vertexCount), 0);
    for (int i = 0; i < faceCount; ++i) {
        smSTAGE_FACE& f = faces[i];
        const smSTAGE_VERTEX &A = vertices[f.v[0]], &B = vertices[f.v[1]], &C = vertices[f.v[2]];
        const double ax = (B.x >> 8) - (A.x >> 8), ay = (B.y >> 8) - (A.y >> 8), az = (B.z >> 8) - (A.z >> 8);
        const double bx = (C.x >> 8) - (A.x >> 8), by = (C.y >> 8) - (A.y >> 8), bz = (C.z >> 8) - (A.z >> 8);
        // The cross product (B - A) x (C - A), so the vertex order decides which way the face
        // looks. A flat face with B along +z and C along +x from A gets a normal pointing up.
        double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Mend: a face of no area has no direction; its normal stays 0 instead of 0 / 0.
        if (length > 0) {
            nx = nx / length * 32767.0;
            ny = ny / length * 32767.0;
            nz = nz / length * 32767.0;
        }
        f.nx = int16_t(int(nx));
        f.ny = int16_t(int(ny));
        f.nz = int16_t(int(nz));
        // Every face counts the same for a vertex, whatever its area.
        for (uint16_t vi : f.v) {
            sums[vi * 3] += f.nx;
            sums[vi * 3 + 1] += f.ny;
            sums[vi * 3 + 2] += f.nz;
            ++uses[vi];
        }
    }
    for (int i = 0; i < vertexCount; ++i) {
        // A vertex without a face has no normal, and skipping it also avoids a division by 0.
        if (!uses[i] || !shade) continue;
        const int mx = int(sums[i * 3] / uses[i]), my = int(sums[i * 3 + 1] / uses[i]),
                  mz = int(sums[i * 3 + 2] / uses[i]);
        // With the default values a normal of (0, 32767, 0) gives a dot of -32767, which is -109
        // after the divisor and 51 with the offset; a colour of 255 then becomes 50.
        const int dot = (lightDirX * mx + lightDirY * my + lightDirZ * mz) >> 8;
        // Mend: a divisor of 0 from the configuration would divide by zero: the light direction then
        // adds nothing and every vertex takes the offset alone.
        const int k = (shadeDivisor ? dot / shadeDivisor : 0) + shadeOffset;
        smSTAGE_VERTEX& v = vertices[i];
        for (int c = 0; c < 3; ++c)
            v.colour[c] = int16_t((v.colour[c] * k) >> 8);
        // Resets the alpha before the transparency pass below, which lowers it only where needed.
        v.colour[3] = 255;
    }
    if (materials && materialSet) {
        for (int i = 0; i < faceCount; ++i) {
            const smSTAGE_FACE& f = faces[i];
            // AddFace accepts indices beyond the set, so they are skipped here rather than read
            // past the array.
            if (f.material >= materialSet->capacity) continue;
            const float t = materials[f.material].transparency;
            if (!(t > 0)) continue;
            // A transparency of 0.5 gives 255 - 127 = 128. Alpha belongs to the vertex, so an
            // opaque face sharing it is affected too, and among several transparent faces the last
            // one decides.
            for (uint16_t vi : f.v)
                vertices[vi].colour[3] = int16_t(255 - (int(t * 255) & 255));
        }
    }
    return 1;
}
