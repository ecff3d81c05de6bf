// Building meshes and models: lists, vertices, faces, UV chains, the mesh group and its hierarchy.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/materials.h"
#include "engine/model.h"

// Builds the geometry of meshes and groups meshes into models. Init gives a mesh its lists, the
// Add functions fill them and keep its bounds, and AddMesh hands the finished mesh to a model,
// which widens its own bounds from it and deletes it in Release. LinkParents then turns parent
// names into pointers and a parents-first draw order. The vertex buffer is shared, so it holds
// just the mesh transformed last.
int32_t MeshVertexBuffer[MESH_VERTEX_MAX][6];
int MeshWorldSpace = 0;
// Borrowed, not owned. LoadFile binds whatever is set here when it is called, so set it before
// loading a skinned model.
smMODEL* CurrentSkeleton = nullptr;

void SetCurrentSkeleton(smMODEL* model) {
    CurrentSkeleton = model;
}

smMODEL* GetCurrentSkeleton() {
    return CurrentSkeleton;
}

// ---------------------------------------------------------------------------------------------
// smMESH

smMESH::smMESH() {
    Mat256Identity(nodeMatrix);
    Mat256Identity(inverseNodeMatrix);
    Mat256Identity(baseRotation);
    Mat256Identity(worldMatrix);
    Mat256Identity(angleRotation);
    MatFIdentity(animatedMatrix);
}

smMESH::smMESH(int vertexCapacity, int faceCapacity) : smMESH() {
    Init(vertexCapacity, faceCapacity, 0);
}

smMESH::~smMESH() {
    FreeLists();
}

// Pointers and counts are cleared together, so a second call deletes nothing. Of boneLinks only
// the array goes; the bones belong to the skeleton model.
void smMESH::FreeLists() {
    delete[] vertices;
    delete[] faces;
    delete[] uvs;
    delete[] boneLinks;
    delete[] rotationKeys;
    delete[] positionKeys;
    delete[] scaleKeys;
    delete[] rotationKeyMatrices;
    vertices = nullptr;
    faces = nullptr;
    uvs = nullptr;
    boneLinks = nullptr;
    rotationKeys = nullptr;
    positionKeys = nullptr;
    scaleKeys = nullptr;
    rotationKeyMatrices = nullptr;
    rotationKeyCount = positionKeyCount = scaleKeyCount = 0;
    vertexCapacity = faceCapacity = uvCapacity = 0;
    vertexCount = faceCount = uvCount = 0;
}

// Replaces the geometry lists but leaves names and animation keys alone. Each list gets at least
// one element, so its pointer is not null even for an empty mesh.
int smMESH::Init(int vertexCap, int faceCap, int withBoneLinks) {
    delete[] vertices;
    delete[] faces;
    delete[] uvs;
    delete[] boneLinks;
    vertices = nullptr;
    faces = nullptr;
    uvs = nullptr;
    boneLinks = nullptr;
    if (vertexCap < 0) vertexCap = 0;
    if (faceCap < 0) faceCap = 0;
    vertexCapacity = vertexCap;
    faceCapacity = faceCap;
    // Two texture layers per face, the most any code-built or imported mesh asks for.
    uvCapacity = faceCap * 2;
    vertices = new smMESH_VERTEX[vertexCap > 0 ? vertexCap : 1]();
    faces = new smMESH_FACE[faceCap > 0 ? faceCap : 1]();
    uvs = new smMESH_UV[uvCapacity > 0 ? uvCapacity : 1]();
    if (withBoneLinks) boneLinks = new smMESH*[vertexCap > 0 ? vertexCap : 1]();
    vertexCount = faceCount = uvCount = 0;
    extentX = extentY = extentZ = 0;
    maxDistance2 = 0;
    radius = 0;
    position = {};
    angles = {};
    keyRangeCount = 0;
    shadeMode = 1;
    clipMask = 63;
    Mat256Identity(angleRotation);
    return 1;
}

int smMESH::AddVertex(int x, int y, int z) {
    // Mend: an append past the capacity wrote past the list.
    if (vertexCount >= vertexCapacity) return -1;
    smMESH_VERTEX& v = vertices[vertexCount];
    v.x = x;
    v.y = y;
    v.z = z;
    int ax = std::abs(x), ay = std::abs(y), az = std::abs(z);
    if (ax > extentX) extentX = ax;
    if (ay > extentY) extentY = ay;
    if (az > extentZ) extentZ = az;
    // Whole units keep the squares small, and the 64-bit sum is capped. A vertex at (768, 1024, 0)
    // gives 3 and 4, so a squared distance of 25.
    int64_t dx = x >> 8, dy = y >> 8, dz = z >> 8;
    int64_t d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > INT32_MAX) d2 = INT32_MAX;
    if (d2 > maxDistance2) maxDistance2 = (int32_t)d2;
    int index = vertexCount++;
    // The root is taken only when the last slot fills, 25 giving 5. The capacity passed to Init
    // must therefore equal the number of vertices added, or the radius stays 0.
    if (vertexCount == vertexCapacity) radius = (int32_t)std::sqrt((double)maxDistance2);
    return index;
}

int smMESH::AddFace(int a, int b, int c) {
    // Mend: an append past the capacity wrote past the list.
    if (faceCount >= faceCapacity) return -1;
    smMESH_FACE& f = faces[faceCount];
    f.v[0] = (uint16_t)a;
    f.v[1] = (uint16_t)b;
    f.v[2] = (uint16_t)c;
    f.material = 0;
    f.uv = nullptr;
    return faceCount++;
}

// Appends to the end of the face's chain, so the order of calls is the layer order: the first
// record is layer 0, the next layer 1.
int smMESH::AddFaceUV(int face, uint32_t textureSlot, float u0, float v0, float u1, float v1, float u2,
                      float v2) {
    if (face < 0 || face >= faceCount || uvCount >= uvCapacity) return -1;
    smMESH_UV& r = uvs[uvCount];
    r.u[0] = u0;
    r.u[1] = u1;
    r.u[2] = u2;
    r.v[0] = v0;
    r.v[1] = v1;
    r.v[2] = v2;
    r.slot = textureSlot;
    r.next = nullptr;
    // Following the address of the link lets one assignment serve both an empty face and the last
    // record of a chain.
    smPIPE_TEXLINK** link = &faces[face].uv;
    int links = 0;
    while (*link && links < MESH_UV_CHAIN_MAX) {
        link = &(*link)->next;
        ++links;
    }
    if (!*link) *link = &r; // a record past the longest chain is kept but never drawn
    return uvCount++;
}

// Coordinates come in 1/256 steps: 128 becomes 0.5.
int smMESH::AddFaceUVFixed(int face, uint32_t textureSlot, int u0, int v0, int u1, int v1, int u2, int v2) {
    const float k = 1.0f / 256.0f;
    return AddFaceUV(face, textureSlot, u0 * k, v0 * k, u1 * k, v1 * k, u2 * k, v2 * k);
}

// Still returns the face when the UV list is full; that face then has no texture record.
int smMESH::AddTexturedFace(int a, int b, int c, int u0, int v0, int u1, int v1, int u2, int v2) {
    int face = AddFace(a, b, c);
    if (face >= 0) AddFaceUVFixed(face, 0, u0, v0, u1, v1, u2, v2);
    return face;
}

int smMESH::SetFaceMaterial(int face, int material) {
    if (face < 0 || face >= faceCount) return 0;
    faces[face].material = (uint16_t)material;
    return 1;
}

void smMESH::ClearNormals() {
    for (int i = 0; i < vertexCount; ++i)
        vertices[i].nx = vertices[i].ny = vertices[i].nz = 0;
    flags &= ~MESH_FLAG_NORMAL_POINTS;
}

void smMESH::SetPosition(const smVEC3& p, const smROT3& a) {
    position = p;
    angles = a;
}

// ---------------------------------------------------------------------------------------------
// smMODEL

smMODEL::smMODEL() {
    Init();
}

smMODEL::~smMODEL() {
    Release();
}

// Resets without deleting, so a model that holds meshes or materials needs Release first, as in
// LoadFile.
void smMODEL::Init() {
    meshCount = 0;
    skeleton = nullptr;
    materials = nullptr;
    lastFrame = currentFrame = 0;
    horizontalExtent = verticalExtent = 0;
    maxDistance2 = radius = 0;
    animRangeCount = 0;
    cachedFrame = cachedAngleX = cachedAngleY = cachedAngleZ = -1;
    for (int i = 0; i < MODEL_MESH_MAX; ++i)
        drawOrder[i] = (uint8_t)i;
}

// Takes ownership when it returns 1; on 0 the caller still owns the mesh. Bounds are copied now,
// so the mesh must be complete.
int smMODEL::AddMesh(smMESH* mesh) {
    if (!mesh || meshCount >= MODEL_MESH_MAX) return 0;
    meshes[meshCount++] = mesh;
    int meshLast = 0;
    // The last key stands for the mesh's length, so keys must be in frame order. Rotation keys
    // count only when there are no position keys.
    if (mesh->positionKeyCount > 0 && mesh->positionKeys)
        meshLast = mesh->positionKeys[mesh->positionKeyCount - 1].frame;
    else if (mesh->rotationKeyCount > 0 && mesh->rotationKeys)
        meshLast = mesh->rotationKeys[mesh->rotationKeyCount - 1].frame;
    if (meshLast > lastFrame) lastFrame = meshLast;
    if (mesh->extentX > horizontalExtent) horizontalExtent = mesh->extentX;
    if (mesh->extentY > horizontalExtent) horizontalExtent = mesh->extentY;
    if (mesh->extentZ > verticalExtent) verticalExtent = mesh->extentZ;
    if (mesh->radius > radius) {
        radius = mesh->radius;
        maxDistance2 = mesh->maxDistance2;
    }
    return 1;
}

// Ignores case; with duplicate names the first mesh added wins.
smMESH* smMODEL::FindMesh(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < meshCount; ++i)
        if (strncasecmp(meshes[i]->name, name, sizeof(meshes[i]->name)) == 0) return meshes[i];
    return nullptr;
}

// Parents are found by name, so every mesh must be added first.
void smMODEL::LinkParents() {
    for (int i = 0; i < meshCount; ++i) {
        smMESH* m = meshes[i];
        m->parent = m->parentName[0] ? FindMesh(m->parentName) : nullptr;
        // Mend: a node naming itself is reached from no root and would be left out of the order.
        if (m->parent == m) m->parent = nullptr;
    }
    int n = 0;
    for (int i = 0; i < meshCount; ++i)
        if (!meshes[i]->parent) drawOrder[n++] = (uint8_t)i;
    // The order doubles as a queue: n grows while the loop runs. Meshes stored as grandchild,
    // child, root give 2, 1, 0. A mesh has one parent, so it is appended at most once.
    for (int k = 0; k < n; ++k) {
        smMESH* listed = meshes[drawOrder[k]];
        for (int i = 0; i < meshCount; ++i)
            if (meshes[i]->parent == listed) drawOrder[n++] = (uint8_t)i;
    }
    // Mend: meshes in a parent cycle are reached from no root, which left stale entries in the
    // order; they go after the rest, unlinked, so every mesh appears exactly once.
    if (n < meshCount) {
        bool listed[MODEL_MESH_MAX] = {};
        for (int k = 0; k < n; ++k)
            listed[drawOrder[k]] = true;
        for (int i = 0; i < meshCount; ++i)
            if (!listed[i]) {
                meshes[i]->parent = nullptr;
                drawOrder[n++] = (uint8_t)i;
            }
    }
}

// The skeleton is only borrowed and is not deleted.
void smMODEL::Release() {
    for (int i = meshCount - 1; i >= 0; --i) {
        delete meshes[i];
        meshes[i] = nullptr;
    }
    meshCount = 0;
    delete materials;
    materials = nullptr;
}

void smMODEL::ClearNormals() {
    for (int i = 0; i < meshCount; ++i)
        meshes[i]->ClearNormals();
}

void smMODEL::SetPosition(const smVEC3& p, const smROT3& a) {
    position = p;
    angles = a;
    for (int i = 0; i < meshCount; ++i)
        meshes[i]->SetPosition(p, a);
}

// Swaps y and z, from the model's z-up axes to the y-up world: (10, 20, 30) becomes (10, 30, 20).
// The model takes the first mesh's place.
void smMODEL::PlaceAtNodes() {
    const smROT3 zero{};
    if (meshCount > 0) {
        const int32_t* t = meshes[0]->nodeTranslation;
        position = {t[0], t[2], t[1]};
    }
    angles = zero;
    for (int i = 0; i < meshCount; ++i) {
        const int32_t* t = meshes[i]->nodeTranslation;
        meshes[i]->SetPosition({t[0], t[2], t[1]}, zero);
    }
}

// Overwrites the parents LinkParents found, but leaves the draw order as it was.
int smMODEL::AttachToBone(smMODEL* skeletonModel, smMESH* bone) {
    skeleton = skeletonModel;
    for (int i = 0; i < meshCount; ++i)
        meshes[i]->parent = bone;
    return 1;
}
