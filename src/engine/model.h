// Meshes and models: the groups of meshes every 3D object is drawn from, their animation keys and
// skeletons, the binary model file and the ASE text import.
//
// Mesh data stays in the model's own axes (z up, as authored); the swap to the engine's y-up world
// happens only in smMESH::TransformVertices. Positions are fixed point, 256 = one world unit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/engine_math.h"
#include "engine/texture_link.h"
#include "win32_types.h"

class smMTRL_SET;
class smMODEL;

constexpr int MODEL_MESH_MAX = 128;
constexpr int MESH_VERTEX_MAX = 30000; // the size of MeshVertexBuffer
constexpr int MESH_KEY_RANGE_MAX = 32;
constexpr int MESH_UV_CHAIN_MAX = 8;
constexpr int MODEL_ANIM_RANGE_MAX = 32;
constexpr uint32_t MESH_FLAGS_SAVED = 0xC1424344u; // bit 31: normal entries are normal points
constexpr uint32_t MESH_FLAG_NORMAL_POINTS = 0x80000000u;

// x, y, z, then the normal entry: a normal point (flags bit 31) or (0, 0, 0).
struct smMESH_VERTEX {
    int32_t x, y, z;
    int32_t nx, ny, nz;
};
static_assert(sizeof(smMESH_VERTEX) == 24);

// A triangle; the UV records of its texture layers form a chain from `uv`, one per layer.
struct smMESH_FACE {
    uint16_t v[3];
    uint16_t material;
    uint8_t reserved[24];
    smPIPE_TEXLINK* uv;
};

// UV records are the pipeline's texture links, read by it directly.
using smMESH_UV = smPIPE_TEXLINK;

struct smROT_KEY { // the rotation from the previous key to this one, a unit quaternion
    int32_t frame;
    float x, y, z, w;
};
struct smPOS_KEY { // model units, not fixed point
    int32_t frame;
    float x, y, z;
};
struct smSCALE_KEY { // 256 = 1
    int32_t frame;
    int32_t x, y, z;
};
struct smKEY_RANGE {
    int32_t startFrame, endFrame, firstKey, keyCount;
};
struct smANIM_RANGE {
    int32_t startFrame, endFrame;
    int32_t reserved[2];
};
static_assert(sizeof(smROT_KEY) == 20 && sizeof(smPOS_KEY) == 16 && sizeof(smSCALE_KEY) == 16);
static_assert(sizeof(smKEY_RANGE) == 16 && sizeof(smANIM_RANGE) == 16);

class smMESH {
  public:
    smMESH();                                     // empty, without lists (the loaders fill it)
    smMESH(int vertexCapacity, int faceCapacity); // empty, with lists
    ~smMESH();
    smMESH(const smMESH&) = delete;
    smMESH& operator=(const smMESH&) = delete;

    // Building.
    int Init(int vertexCapacity, int faceCapacity, int withBoneLinks);
    int AddVertex(int x, int y, int z);
    int AddFace(int a, int b, int c);
    int AddFaceUV(int face, uint32_t textureSlot, float u0, float v0, float u1, float v1, float u2, float v2);
    int AddFaceUVFixed(int face, uint32_t textureSlot, int u0, int v0, int u1, int v1, int u2, int v2);
    int AddTexturedFace(int a, int b, int c, int u0, int v0, int u1, int v1, int u2, int v2);
    int SetFaceMaterial(int face, int material);
    void ClearNormals();
    void SetPosition(const smVEC3& position, const smROT3& angles);

    // Import preparation (ASE text).
    int WeldVertices();
    int ComputeNormals();
    int ToNodeSpace();
    int ToBoneSpace();

    // Drawing with view position P and view angles A.
    int Render(const smVEC3& P, const smROT3& A);
    int RenderNoCull(const smVEC3& P, const smROT3& A);
    int PrepareRender(const smVEC3& P, const smROT3& A);
    int IsVisible(const smVEC3& P, const smROT3& A);
    void TransformVertices();
    void QueueToPipeline();
    int DrawTransformed();
    // Planar UV of one material layer from the transformed vertices, spanning a sphere of the
    // owning model's radius (whole units).
    void ProjectLayerUV(int mappingMode, int material, int layer, int modelRadius);

    // Animation.
    int FindRotationRange(int frame) const;
    int FindPositionRange(int frame) const;
    int FindScaleRange(int frame) const;
    int InterpolateRotation(smMATF& out, const smMATF* keyMatrices, const smROT_KEY* keys, int keyCount,
                            int frame, const int* window) const;
    int InterpolatePosition(float* x, float* y, float* z, const smPOS_KEY* keys, int keyCount,
                            int frame) const;
    int InterpolateScale(int* x, int* y, int* z, const smSCALE_KEY* keys, int keyCount, int frame) const;
    int AnimateFrame(int frame, int ax, int ay, int az, const int* window);
    int AnimateFrameWithPose(int frame, int ax, int ay, int az, smMODEL* pose, const int* window);
    int AnimateLocalPose(int frame);

    // The binary model file. The record and its arrays are written at and read from the file's
    // current position; a handle, as the material set's stored form is read and written through one.
    int WriteRecord(HANDLE file);
    int ReadRecord(HANDLE file, smMODEL* skeleton);
    int StoredSize() const;

    uint32_t flags = MESH_FLAGS_SAVED;
    smMESH_VERTEX* vertices = nullptr;
    smMESH_FACE* faces = nullptr;
    smMESH_UV* uvs = nullptr;
    smMESH** boneLinks = nullptr; // one per vertex for skinned meshes
    int32_t extentY = 0, extentZ = 0, extentX = 0;
    int32_t maxDistance2 = 0; // whole units squared
    int32_t radius = 0;       // whole units
    int32_t vertexCapacity = 0, faceCapacity = 0;
    int32_t vertexCount = 0, faceCount = 0, uvCount = 0;
    int32_t uvCapacity = 0;
    int32_t shadeMode = 1;
    int32_t clipMask = 63;
    smVEC3 position{};
    smVEC3 viewOffset{};
    smROT3 angles{};
    int32_t viewSines[6] = {};
    char name[32] = {};
    char parentName[32] = {};
    smMESH* parent = nullptr;
    smMAT256 nodeMatrix{};
    smMAT256 inverseNodeMatrix{};
    smMATF animatedMatrix{};
    smMAT256 baseRotation{};
    smMAT256 worldMatrix{};
    smMAT256 angleRotation{};
    float rotationQuat[4] = {0, 0, 0, 1};
    int32_t nodeScale[3] = {256, 256, 256};
    int32_t nodeTranslation[3] = {};
    smROT_KEY* rotationKeys = nullptr;
    smPOS_KEY* positionKeys = nullptr;
    smSCALE_KEY* scaleKeys = nullptr;
    smMATF* rotationKeyMatrices = nullptr;
    int32_t rotationKeyCount = 0, positionKeyCount = 0, scaleKeyCount = 0;
    smKEY_RANGE rotationRanges[MESH_KEY_RANGE_MAX] = {};
    smKEY_RANGE positionRanges[MESH_KEY_RANGE_MAX] = {};
    smKEY_RANGE scaleRanges[MESH_KEY_RANGE_MAX] = {};
    int32_t keyRangeCount = 0;

    void FreeLists();
};

class smMODEL {
  public:
    smMODEL();
    ~smMODEL();
    smMODEL(const smMODEL&) = delete;
    smMODEL& operator=(const smMODEL&) = delete;

    void Init();
    int AddMesh(smMESH* mesh);
    smMESH* FindMesh(const char* name) const;
    void LinkParents();
    void Release();
    void ClearNormals();

    void SetPosition(const smVEC3& position, const smROT3& angles);
    void PlaceAtNodes();
    int AttachToBone(smMODEL* skeletonModel, smMESH* bone);

    int Render(const smVEC3& P, const smROT3& A, const int* window = nullptr);
    int RenderWithPose(const smVEC3& P, const smROT3& A, smMODEL* pose, const int* window = nullptr);
    int RenderSelected(const smVEC3& P, const smROT3& A, const char* const* names, int nameCount,
                       const int* window = nullptr);
    int RenderSelectedWithPose(const smVEC3& P, const smROT3& A, const char* const* names, int nameCount,
                               smMODEL* pose, const int* window = nullptr);
    int RenderNoCull(const smVEC3& P, const smROT3& A);

    int AnimateFrame(int frame, int ax, int ay, int az, const int* window);
    int AnimateFrameWithPose(int frame, int ax, int ay, int az, smMODEL* pose, const int* window);
    int AnimateLocalPose(int frame);
    int AnimateForDraw(int frame, const int* window);
    int AnimateWithPose(int frame, smMODEL* pose, const int* window);

    int PrepareRigid();
    int PrepareSkinned();

    int SaveFile(const char* fileName);
    int LoadFile(const char* fileName, const char* objectName);

    smMESH* meshes[MODEL_MESH_MAX] = {};
    uint8_t drawOrder[MODEL_MESH_MAX] = {};
    smMODEL* skeleton = nullptr;
    smMTRL_SET* materials = nullptr;
    int32_t lastFrame = 0;
    int32_t currentFrame = 0;
    int32_t horizontalExtent = 0, verticalExtent = 0;
    int32_t meshCount = 0;
    smVEC3 position{};
    smROT3 angles{};
    int32_t maxDistance2 = 0;
    int32_t radius = 0;
    smANIM_RANGE animRanges[MODEL_ANIM_RANGE_MAX] = {};
    int32_t animRangeCount = 0;
    int32_t cachedFrame = -1, cachedAngleX = -1, cachedAngleY = -1, cachedAngleZ = -1;
};

// Transformed vertices of the mesh being drawn: x, y, z, then the normal point, engine axes.
extern int32_t MeshVertexBuffer[MESH_VERTEX_MAX][6];
// While set, a mesh's view offset is the view position itself (meshes placed at world positions).
extern int MeshWorldSpace;
// The skeleton the next model loads bind their bone names to.
extern smMODEL* CurrentSkeleton;

int IsSphereVisible(int dx, int dy, int dz, int radius, const smROT3& A);

// Animation and skeletons.
// The render pipeline's rotation-order switch, which chooses the order a model's angle rotations
// multiply in: 0 RY x RX x RZ (the heading last), otherwise RZ x RX x RY. The pipeline points it
// at its field; while it is null (a program without the pipeline) the order is the first.
extern const int32_t* ModelRotationOrder;
void SetCurrentSkeleton(smMODEL* model);
smMODEL* GetCurrentSkeleton();
smMODEL* BuildMotionModel(const char* outputName, const char* const* files, int count, int full);

// The binary model file ("smd" models, "smb" skeletons).
extern int UseSmdFiles;
extern int ForceStageSmdWrite;
smMODEL* LoadSmdModel(const char* fileName, const char* objectName);
smMODEL* LoadSmdSkeleton(const char* fileName);
bool IsSmbCurrent(const char* sourceName, const char* extension);
void SetModelCacheOptions(int useSmdFiles, int forceStageSmdWrite);

// ASE text import.
extern int AseLastFrame;
smMODEL* LoadAseModel(const char* fileName, const char* objectName);
smMODEL* LoadAseSkeleton(const char* fileName);
smMODEL* LoadAseHeadSkeleton(const char* fileName);
FILE* ReadAseGeomObject(FILE* file, smMESH* mesh);
