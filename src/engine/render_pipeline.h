// The software render pipeline: every 3D drawer queues view-space vertices and triangles here in
// batches; the pipeline clips, lights, fogs and projects them in integer arithmetic and hands the
// device pre-transformed triangles, one draw per material and pass.
//
// A batch: BeginFrame, SetMaterials, SetView, queue, SetClipMask, ClipAndSort, ShadeVertices,
// Flush. Positions are world units (256 per map unit); view space is x right, y up, z forward.
#pragma once

#include <cstdint>

#include "engine/engine_math.h"
#include "engine/texture_link.h"

struct smMTRL;
class smMTRL_SET;
struct smSTAGE_VERTEX;
struct smSTAGE_FACE;
struct smTEXTURE_ENTRY;

// Clip-flag bits of vertices and faces.
enum : uint32_t {
    PIPE_CLIP_NEAR = 0x1,
    PIPE_CLIP_FAR = 0x2,
    PIPE_CLIP_LEFT = 0x4,
    PIPE_CLIP_RIGHT = 0x8,
    PIPE_CLIP_TOP = 0x10,
    PIPE_CLIP_BOTTOM = 0x20,
    PIPE_CLIP_DEPTH = 0x40,
    PIPE_FACE_DROPPED = 0x80,
    PIPE_VERTEX_USED = 0x100,
};

constexpr int PIPE_NEAR_Z = 4096;
constexpr int PIPE_FAR_Z = 409600;
constexpr int PIPE_DEPTH_Z = 131072;
constexpr int PIPE_VERTEX_MAX = 30000;
constexpr int PIPE_VERTEX_MAX_FAR = 40000;
constexpr int PIPE_TEXLINK_MAX = 20000;
constexpr int PIPE_MATERIAL_MAX = 5000;
constexpr int PIPE_LIGHT_MAX = 64;
constexpr int PIPE_DEFERRED_MAX = 1024;
constexpr int PIPE_LAYER_MAX = 8;
constexpr int TL_VERTEX_BUFFER_SIZE = 4 * 1024 * 1024;

struct smPIPE_VERTEX {
    int32_t x, y, z;
    uint32_t clipFlags;
    float sx, sy, sz, rhw;
    int32_t nx, ny, nz; // view-space normal tip
    int16_t colour[4];  // blue, green, red, alpha, unclamped
    uint8_t diffuse[4]; // blue, green, red, alpha
    uint8_t specular[4];
    smSTAGE_VERTEX* source;
};

struct smPIPE_FACE {
    smPIPE_VERTEX* v[3];
    int32_t material;
    smPIPE_TEXLINK* uv;
    uint32_t flags;
    smPIPE_FACE* next;
};

struct smPIPE_MTRL_LIST {
    int32_t used;
    int32_t faceCount;
    smPIPE_FACE* first;
    smPIPE_FACE* last;
    // The alternate-texture list: nothing fills it, it is drawn like the first when it holds faces.
    int32_t altFaceCount;
    smPIPE_FACE* altFirst;
    smPIPE_FACE* altLast;
};

struct smPIPE_LIGHT {
    int32_t reserved;
    int32_t x, y, z;    // world
    int32_t vx, vy, vz; // view, at the time it was added
    int32_t range;      // world units
    int32_t range2;     // (range / 256) squared, map units
    int32_t r, g, b, a;
};

// The camera-facing quad of effects and glow sprites (a screen rectangle for QueueScreenRect).
struct smBILLBOARD {
    int32_t x, y, z;
    int32_t width, height;
    float u0, u1;
    float v0, v1;
    int32_t material;
    int32_t a, r, g, b;
};

class smPIPELINE {
  public:
    smPIPELINE();
    ~smPIPELINE();
    smPIPELINE(const smPIPELINE&) = delete;
    smPIPELINE& operator=(const smPIPELINE&) = delete;

    void AllocateBuffers(int large);
    int BeginFrame();
    int BeginFrameEx(smSTAGE_VERTEX* stageVertices, int stamp);
    int SetMaterials(smMTRL_SET* set);
    void SetView(int x, int y, int z, int ax, int ay, int az);
    int SetViewMatrix(int x, int y, int z, const smMAT32K* matrix);
    int SetViewFromMatrix(int x, int y, int z, const smMAT32K* matrix);
    int UseAngleView();

    // The mesh vertex record: x, y, z and a normal direction (flags bit 31 clear) or the normal
    // tip's world position (bit 31 set).
    smPIPE_VERTEX* QueueVertex(const int32_t* meshVertex, uint32_t flags);
    smPIPE_VERTEX* QueueViewVertex(int x, int y, int z, const int16_t* colour, int tipX, int tipY, int tipZ);
    // The mesh face record: three 16-bit vertex indices, a 16-bit material and the first UV record.
    smPIPE_FACE* QueueFace(const uint16_t* indices, int material, smPIPE_TEXLINK* uv);
    smPIPE_FACE* QueueViewFace(smPIPE_VERTEX* a, smPIPE_VERTEX* b, smPIPE_VERTEX* c, int material,
                               smPIPE_TEXLINK* uv);
    int AttachUV(smPIPE_FACE* face, int ignored, float u0, float v0, float u1, float v1, float u2, float v2);
    int AddVertexColor(smPIPE_VERTEX* v, int r, int g, int b, int a);

    // Clipping and chaining.
    int SetClipMask(uint32_t mask);
    int ClipAndSort();
    void ClipFace(smPIPE_FACE* face, uint32_t plane);
    void ClipFaceDepth(smPIPE_FACE* face);
    int MarkMaterialUsed(int material);

    // Shading, lights and fog.
    int ShadeVertices(int fogMode);
    int AddLight(uint32_t flags, int x, int y, int z, int r, int g, int b, int a, int range);
    int PushLight(int x, int y, int z, int r, int g, int b, int a, int range);
    int DropDynamicLights();
    int DropStaticLights();
    int ApplyStaticLights(smPIPE_VERTEX* v, int depth);
    int ApplyDynamicLights(smPIPE_VERTEX* v, int depth);
    void UpdateFogRange();

    // Submission.
    int Flush();
    int DrawMaterial(int material);
    int SetMaterialStates(smMTRL* m, int pass);
    int SetRenderEffectStates(smMTRL* m);

    // Billboards, screen rectangles and stage faces.
    smPIPE_FACE* QueueBillboard(const smBILLBOARD* bb);
    smPIPE_FACE* QueueBillboardRotated(const smBILLBOARD* bb, int angle);
    smPIPE_FACE* QueueScreenRect(const smBILLBOARD* rect);
    // A face of the stage vertices given to BeginFrameEx, queued at most once per frame stamp;
    // null when already queued, hidden by the stage hide mask or out of room.
    smPIPE_FACE* QueueStageFace(smSTAGE_FACE* face);
    // A stage vertex moved by its material's wind and transformed into view space.
    smPIPE_VERTEX* TransformStageVertex(smSTAGE_VERTEX* vertex, const smMTRL* material);

    // The unit outline.
    void SetOutline(int strength, int distance, float offsetX, float offsetY, uint32_t colour);
    int DrawOutline();

    int ViewDepth(int x, int y, int z) const;
    int ProjectBox(int x, int y, int z, int width, int height, int* rect, int* centre) const;
    void PickFace(smPIPE_FACE** out, int sx, int sy);
    int FaceWinding(const smPIPE_FACE* face) const;
    int SetViewParams(int a, int b, int c, int d, int e, int f);

    // World to view space: 64-bit products shifted by 11 one by one, summed in 32 bits.
    void ToView(int x, int y, int z, int* vx, int* vy, int* vz) const;
    // Clip flags where a point on a plane counts as outside (mesh and stage vertices) or inside.
    uint32_t OutsideFlags(int x, int y, int z) const;
    uint32_t InsideFlags(int x, int y, int z) const;

    // The rotation-order switch: while it is non-zero the mesh animation multiplies a mesh's angle
    // rotations in the other order (ModelRotationOrder); the pipeline itself does not read it.
    int32_t rotationOrder = 0;
    int32_t hwFogOn = 0;
    int32_t hwFogReady = 0;
    float hwFogStart = 400.0f;
    float hwFogEnd = 3000.0f;
    uint32_t hwFogColour = 0xC0C0C0C0;
    int32_t farView = 0;
    int32_t viewRangeLevel = 0;
    smPIPE_VERTEX* vertices = nullptr;
    smPIPE_FACE* faces = nullptr;
    smPIPE_TEXLINK texLinks[PIPE_TEXLINK_MAX];
    smPIPE_MTRL_LIST materialLists[PIPE_MATERIAL_MAX];
    // The lists marked used since the last batch began: the next batch empties only these (every
    // list that holds anything is marked), so a batch of a few faces over a large material set
    // does not clear the whole set's lists.
    int32_t usedLists[PIPE_MATERIAL_MAX];
    int32_t usedListCount = 0;
    int32_t drawOrder[PIPE_MATERIAL_MAX];
    smMTRL* materials = nullptr;
    int32_t materialCount = 0;
    uint32_t skipFaceFlags = 0x400; // the stage hide mask
    int32_t frontCount = 0;
    int32_t backIndex = -1;
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    int32_t texLinkCount = 0;
    int32_t clipShiftX = 1;
    int32_t clipFactorY = 683;
    smSTAGE_VERTEX* stageVertices = nullptr;
    smPIPE_LIGHT staticLights[PIPE_LIGHT_MAX];
    int32_t staticLightCount = 0;
    int32_t staticLightingOn = 0;
    smPIPE_LIGHT dynamicLights[PIPE_LIGHT_MAX];
    int32_t dynamicLightCount = 0;
    int32_t frameStamp = 0;
    int32_t fixedViewMatrix = 0;
    smMAT32K viewMatrix{};
    int32_t viewX = 0, viewY = 0, viewZ = 0;
    int32_t viewAngleX = 0, viewAngleY = 0, viewAngleZ = 0;
    uint32_t clipMask = 63;
    uint32_t frameTime = 0;
    int32_t colourOffsetR = 0, colourOffsetG = 0, colourOffsetB = 0, colourOffsetA = 0;
    int32_t layerTexForm[PIPE_LAYER_MAX] = {};
    int32_t alphaTestRef = 60;
    int32_t secondPass = 0;
    int32_t vertexScale = 0;
    int32_t colourClamp = 0;          // 1: the colour offsets brighten no vertex past full colour
    int32_t restoreZWriteOnFlush = 0; // the z-write control
    int32_t wave = 0;
    int32_t outlineStrength = 0;
    float outlineFade = 0.0f;
    float outlineOffsetX = 0.0f, outlineOffsetY = 0.0f;
    uint32_t outlineColour = 0;
    int32_t viewParams[6] = {};

    // Capacities of this batch's queues and what did not fit (vertices, faces, UV records).
    int32_t vertexCapacity = 0;
    int32_t faceCapacity = 0;
    int32_t droppedVertices = 0;
    int32_t droppedFaces = 0;
    int32_t droppedTexLinks = 0;

  private:
    smPIPE_VERTEX* ClipEdge(smPIPE_FACE* face, uint32_t plane, int inside, int outside, float* t);
    int DrawList(int material, smMTRL* m, smPIPE_FACE* first, int count, int pass);
    int BuildOutlineVertices(int material);
};

extern smPIPELINE MainPipeline;

// The buffer each material's screen-space vertices are built into.
extern uint8_t TLVertexBuffer[TL_VERTEX_BUFFER_SIZE];

// Base shading direction of queued mesh vertices.
extern int32_t ShadeLightVector[3];

// Projection values (SetProjection) and the guide map's squeeze of the whole view into its box.
extern float ProjScaleX, ProjScaleY, ProjDepthScale, ProjDepthOffset;
extern int32_t ProjHalfWidth, ProjHalfHeight;
struct smGUIDE_VIEWPORT {
    float offsetX, offsetY;
    float divisorX, divisorY;
};
extern smGUIDE_VIEWPORT GuideMapViewport;
// The guide map's state (above 0 while it is drawn); the interface's guide map sets it.
extern int GuideMapState;

// Fog distances in map units of view depth.
extern int FogStart;
extern int FarViewDistance;

int GetSin(int angle);
int GetCos(int angle);
int GetSinRadians(double radians);
int GetCosRadians(double radians);

bool IsWideScreen(int width, int height);
void ProjectVertex(smPIPE_VERTEX* v);
int PackVertexColor(smPIPE_VERTEX* v);
int ApplyFog(smPIPE_VERTEX* v, int depth);
bool FogBlend(smPIPE_VERTEX* v, int f, int blue, int green, int red, int alpha);
void SetLightDirection(int x, int y, int z);

// Draw-state helpers shared by the submission and the render effects.
int SetAlphaLayerStates(smMTRL* m, int pass);
void SetPipelineBlend(int blendType);
void DisablePipelineStage(int stage);

// The FVF and stride of a pre-transformed vertex with n texture coordinate sets.
inline uint32_t PipelineFvf(int n) {
    return 0xC4u + uint32_t(n) * 0x100u;
}
inline int PipelineStride(int n) {
    return 24 + 8 * n;
}
