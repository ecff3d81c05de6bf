// The terrain stage: one loaded piece of the world as a triangle soup with materials, texture
// coordinates and lights, bucketed into a 256 x 256 grid of cells (64 map units each) so that
// height queries, collision tests and drawing read only the faces near a point or in view.
//
// Positions are world units (256 per map unit), y up. The grid repeats every 4,194,304 world
// units: the cell column of a coordinate is (coordinate >> 14) & 255.
#pragma once

#include <cstdint>

#include "engine/engine_math.h"

struct smMTRL;
class smMTRL_SET;
struct smPIPE_VERTEX;
struct smPIPE_TEXLINK;
class smSTAGE_PROPS;

constexpr int STAGE_GRID_SIZE = 256;
constexpr int STAGE_CELL_COUNT = STAGE_GRID_SIZE * STAGE_GRID_SIZE;
constexpr int STAGE_CELL_SHIFT = 14;       // world units to cell column
constexpr int STAGE_CELL_SIZE = 1 << 14;   // 64 map units
constexpr int STAGE_SCRATCH_MAX = 4096;    // cells one face may cover
constexpr int STAGE_TEXLINKS_PER_FACE = 4; // texture-link room Init gives each face
constexpr int STAGE_FACE_TEXLINK_MAX = 9;  // layers linked to one face
constexpr int STAGE_VERTEX_MAX = 65536;    // vertex indices are 16 bits
constexpr int STAGE_COLLECT_MAX = 1000;    // the collected-face list
constexpr int STAGE_STEP_LIMIT = 2560;     // the default of StageStepLimit (10 map units)

// Empty results of the queries: no face covers the point (face and window queries), and the
// cell holds nothing under the point (the single-cell queries TopHeight and TopHeightAny).
constexpr int STAGE_NO_HEIGHT = -32767;
constexpr int STAGE_EMPTY_CELL = -51200;

// Material useFlags bits read by the stage.
enum : int32_t {
    STAGE_MTRL_SOLID = 0x0001,  // walkable and blocking
    STAGE_MTRL_TILT = 0x8000,   // a floor that tilts what stands on it
    STAGE_MTRL_UPPER = 0x10000, // counts as an upper surface (water level) in the move test
};

// Light flag: the light stays a light at run time instead of being baked into vertex colours.
constexpr uint32_t STAGE_LIGHT_DYNAMIC = 0x80000;

struct smSTAGE_VERTEX {
    uint32_t drawStamp;         // the drawCounter of the draw that last transformed it
    smPIPE_VERTEX* transformed; // its pipeline vertex in that draw
    int32_t x, y, z;
    int16_t colour[4]; // blue, green, red, alpha; static lights raise b, g, r up to 360
};

struct smSTAGE_FACE {
    uint32_t drawStamp;
    uint32_t queryStamp;
    uint16_t v[3];            // vertex indices A, B, C
    uint16_t material;        // index into the stage's materials
    smPIPE_TEXLINK* texLinks; // first texture layer, null when none
    int16_t nx, ny, nz;       // unit normal x 32767
    int16_t reserved;
};

struct smSTAGE_LIGHT {
    uint32_t flags;
    int32_t x, y, z;
    int32_t range; // world units
    int16_t r, g, b;
    int16_t reserved;
};

class smSTAGE {
  public:
    smSTAGE();
    smSTAGE(int vertexCapacity, int faceCapacity);
    ~smSTAGE();
    smSTAGE(const smSTAGE&) = delete;
    smSTAGE& operator=(const smSTAGE&) = delete;

    // Building, in this order: Init; AddVertex, AddFace, SetVertexColour, AddTexLink,
    // SetFaceMaterial; BuildGrid; BuildNormalsAndShade; AddStaticLight per baked light;
    // AllocLights and AddLight for the lights that stay. Appends past a capacity are refused
    // with -1 (0 for the 1/0 operations) and a log line.
    int Init(int vertexCapacity, int faceCapacity);
    int Release();
    void Clear();
    int AddVertex(int x, int y, int z);
    int AddFace(int a, int b, int c, int material);
    int AddTexLink(int face, uint32_t textureSlot, float u0, float v0, float u1, float v1, float u2,
                   float v2);
    int SetFaceMaterial(int face, int material);
    int SetVertexColour(int vertex, int r, int g, int b, int a);
    int AllocLights(int count);
    int AddLight(uint32_t flags, int x, int y, int z, int r, int g, int b, int range);
    int AddStaticLight(int x, int y, int z, int r, int g, int b, int range);
    int BuildGrid();
    int BuildNormalsAndShade(int shade);

    // Drawing from camera (x, y, z) with angles (ax, ay, az); the pipeline must be set up for the
    // frame. With a view matrix the pipeline's view comes from it, else from the angles.
    int Draw(int x, int y, int z, int ax, int ay, int az, const smMAT32K* viewMatrix = nullptr);
    int DrawWithProps(int x, int y, int z, int ax, int ay, int az, const smMAT32K* viewMatrix = nullptr);
    int DrawWithAllProps(int x, int y, int z, int ax, int ay, int az, int frame);

    // Height queries. Empty results: STAGE_NO_HEIGHT (-32767) when no face covers the point,
    // STAGE_EMPTY_CELL (-51200) when the cell of the single-cell queries holds nothing under it.
    // An unready stage gives 0 from TopHeight, TopHeightAny and GetFloorTilt, -32767 from the
    // other height queries. A face of a stage without a material set counts as solid ground.
    int TopHeight(int x, int z);
    int TopHeightAny(int x, int z);
    int FindFloor(int x, int y, int z, int span);
    int GetFloorTilt(smVEC3* point, smROT3* angles, int span);
    int GetFloorGap(int x, int y, int z, int tolerance);
    int GetFloorIfBetween(int x, int y, int z, int d);
    int GetCeiling(int x, int y, int z, int span);

    // The move check: 0 when blocked, else 1, 2 or 3 for the attempt that succeeded (straight,
    // turned left, turned right); the destination gets x, floor height, z.
    int CheckMove(const smVEC3* position, const smROT3* angles, int distance, int width, int height,
                  int sliding, smVEC3* destination);
    int StepAlong(smVEC3* point, const smROT3* angles, int distance);
    int CheckSegment(int sx, int sy, int sz, int ex, int ey, int ez);
    int CheckSegmentCells(const smVEC3* start, const smVEC3* end);

    // Building blocks of the queries.
    int FaceHeight(const smSTAGE_FACE* face, int x, int z) const;
    int PlaneSide(const smSTAGE_FACE* face, const smVEC3* p) const;
    int CollectFaces(int x0, int z0, int width, int depth, int yHigh, int yLow);
    // segments: count records of six ints (start x, y, z, end x, y, z).
    int SegmentsHitFace(const smSTAGE_FACE* face, const int* segments, int count) const;
    int SegmentCrossesPlane(const smSTAGE_FACE* face, const smVEC3* a, const smVEC3* b) const;

    // The binary stage file: 1 when written / read, 0 otherwise (with a log line).
    int SaveFile(const char* fileName);
    int LoadFile(const char* fileName);

    // The cell list of a cell (x column, z column), null when the cell holds nothing.
    const int32_t* CellList(int xColumn, int zColumn) const {
        return cells[((xColumn & 255) << 8) | (zColumn & 255)];
    }

    int32_t ready = 0;
    int32_t* cells[STAGE_CELL_COUNT]; // per cell: its list inside cellBuffer (count, indices), or null
    int32_t* scratch = nullptr;       // (x column, z column) pairs while the grid is built
    int32_t scratchCount = 0;
    uint32_t drawCounter = 0;
    uint32_t queryStamp = 0;
    smSTAGE_VERTEX* vertices = nullptr;
    smSTAGE_FACE* faces = nullptr;
    smPIPE_TEXLINK* texLinks = nullptr;
    smSTAGE_LIGHT* lights = nullptr;
    smMTRL_SET* materialSet = nullptr; // owned
    smSTAGE_PROPS* props = nullptr;    // owned
    smMTRL* materials = nullptr;       // materialSet's array
    int32_t vertexCount = 0, faceCount = 0, texLinkCount = 0, lightCount = 0;
    int32_t shadeDivisor = 300;
    int32_t shadeOffset = 160;
    int32_t lightDirX = 256, lightDirY = -256, lightDirZ = 128;
    int32_t* cellBuffer = nullptr;
    int32_t cellBufferWords = 0;
    int32_t minX = 0, minZ = 0, maxX = 0, maxZ = 0;

    // Capacities of the arrays (what Init or the file reader allocated).
    int32_t vertexCapacity = 0, faceCapacity = 0, texLinkCapacity = 0, lightCapacity = 0;

  private:
    int DrawStage(int x, int y, int z, int ax, int ay, int az, const smMAT32K* viewMatrix, int farTest);
};

// A stage's placed models are drawn only by the client, which makes and frees them through these;
// unset (the server), a stage holds none.
struct sSTAGE_PROP_HOOKS {
    smSTAGE_PROPS* (*create)();
    void (*release)(smSTAGE_PROPS* props); // frees what create made
};
extern sSTAGE_PROP_HOOKS StagePropHooks;
// A new set of placed models for a stage, or null without the hooks.
smSTAGE_PROPS* NewStageProps();

// The faces of the last CollectFaces on any stage, read by the query that called it.
extern smSTAGE_FACE* StageFaceList[STAGE_COLLECT_MAX];
extern int StageFaceCount;
// Faces a collection could not list because the list was full (counted, never silently lost).
extern int StageFaceOverflow;
// The highest rise CheckMove lets a unit step up; 2560 by default.
extern int StageStepLimit;
// The highest upper surface (water) at the destination of the last CheckMove attempt that found
// a floor, or -32767.
extern int StageMoveUpperHeight;
// 1 when another character stands near the point: a slide does not end on one. The characters
// belong to the world above the engine, which sets this (world/play_rules.cpp). Unset, none does.
extern int (*CharStandsNear)(int x, int y, int z);

// A coarse sign of ((Q - P) x (R - P)) . (S - P): which side of the plane P, Q, R the point S is.
int smTriangleSide(const smVEC3* P, const smVEC3* Q, const smVEC3* R, const smVEC3* S);
// 1 when the segment A..B crosses the triangle P0, P1, P2.
int smSegmentHitsTriangle(const smVEC3* P0, const smVEC3* P1, const smVEC3* P2, const smVEC3* A,
                          const smVEC3* B);
// 1 when the point lies inside the vertical prism over the triangle.
int smPointOverTriangle(const smSTAGE_VERTEX* a, const smSTAGE_VERTEX* b, const smSTAGE_VERTEX* c,
                        const smVEC3* p);
// The crossing of the segment with the plane of a face in eighths of the segment (0..8), or -1.
int smSegmentPlanePoint(const smVEC3* planePoint, const smVEC3* normal, const smVEC3* a, const smVEC3* b);
// The destination of a move and its four probe segments (six ints each) for CheckMove.
void smBuildMoveProbes(const smVEC3* position, const smROT3* angles, int distance, int width, int height,
                       smVEC3* destination, int* segments);
