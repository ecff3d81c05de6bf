// The rasterizer core: compiled pixel state, the records a frame is binned into, and the tile
// raster that turns them into pixels. Records are built on the calling thread in submission
// order; tiles are rasterized by the worker pool, each tile by one worker, so the output does not
// depend on the thread count.
#pragma once

#include "../d3d9_shade.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace d3d9sw {

// Surface memory starts on a cache line, so tiles drawn by different threads share none.
template <class T> struct CacheAligned {
    using value_type = T;
    CacheAligned() = default;
    template <class U> CacheAligned(const CacheAligned<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
    template <class U> bool operator==(const CacheAligned<U>&) const { return true; }
};
template <class T> using AlignedVector = std::vector<T, CacheAligned<T>>;

constexpr int kTileShift = 6;
constexpr int kTileSize = 1 << kTileShift;
constexpr int kSubBits = 8; // sub-pixel bits of the fixed-point edge equations
constexpr int kMaxStages = 8;
// Attribute vectors of a record: diffuse, the texture coordinate sets two by two, then the specular
// colour only when the draw adds it (records stay small for the common draws).
constexpr int kMaxVec = 6;
constexpr int kVecTex = 1; // first texture coordinate pair

// One mip level as the sampler sees it (A8R8G8B8 words, pitch in words).
struct TexLevel {
    const uint32_t* px;
    int w, h, pitch;
    bool pow2w, pow2h;
};

// A texture as a list of levels; owned by the texture object.
struct TexImage {
    const TexLevel* levels;
    int levelCount;
};

enum Arg : uint8_t { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2, kArgTFactor = 3, kArgSpecular = 4 };

struct StageCfg {
    uint8_t colorOp, colorArg1, colorArg2; // D3DTOP_ / D3DTA_ values (modifiers kept)
    uint8_t alphaOp, alphaArg1, alphaArg2;
    uint8_t coordSet;     // TEXCOORDINDEX, limited to the sets the vertices carry
    uint8_t addrU, addrV; // D3DTADDRESS_
    uint8_t magFilter, minFilter, mipFilter;
    bool usesTexture;    // an argument reads D3DTA_TEXTURE
    const TexImage* tex; // null: D3DTA_TEXTURE reads opaque white
};

struct Target;
struct Planes;
struct PixelState;
// Pixels [x0, x1) of row y.
struct Span {
    int y, x0, x1;
};
// Shades a list of spans of one record; depth says whether they lie inside the depth surface.
using SpanFn = void (*)(const PixelState& ps, const Planes& pl, const Target& t, const Span* spans, int count,
                        bool depth);

// Whether a fragment that passes the depth test replaces the pixel under it whatever it held
// (its colour written whole, independent of the destination).
enum Cover : uint8_t {
    COVER_NEVER,     // blends with, masks or may keep what is under it
    COVER_ALWAYS,    // no blending (or ONE, ZERO), every channel written, no alpha test that can fail
    COVER_IF_OPAQUE, // the same where the fragment's alpha is 255 (source-alpha blending)
};

// What is known of a fragment's alpha after the texture stages.
enum AlphaKnown : uint8_t {
    ALPHA_UNKNOWN,
    ALPHA_OPAQUE,            // 255 everywhere
    ALPHA_OPAQUE_IF_DIFFUSE, // 255 where the interpolated diffuse alpha is 255
};

// Whether a draw can change any pixel.
enum DrawEffect : uint8_t {
    EFFECT_SOME,
    EFFECT_NONE,                  // writes off, blended at a source alpha of 0 or alpha-tested away
    EFFECT_NONE_IF_DIFFUSE_CLEAR, // the same when every vertex's diffuse alpha is 0
};

// Everything the pixel stage needs for one draw, snapshotted when states change.
struct PixelState {
    int stageCount; // stages before the first COLOROP DISABLE
    StageCfg stage[kMaxStages];
    uint32_t tfactor;
    bool specular; // add the vertex specular after the stages
    bool alphaTest;
    uint8_t alphaFunc;
    int alphaRef;
    bool zTest, zWrite;
    uint8_t zFunc;
    bool blend;
    uint8_t srcBlend, dstBlend;
    uint32_t writeMask;                 // byte mask from COLORWRITEENABLE
    uint32_t alphaOr;                   // 0xFF000000 on X8R8G8B8 / X4R4G4B4 targets
    int clipX0, clipY0, clipX1, clipY1; // viewport and scissor within the target
    bool lastPixel;
    plat::D3D9Shade shade;    // effect pass bound when the draw was made (fn null: none)
    SpanFn span[2];           // [perspective]
    SpanFn shortSpan[2];      // for short spans: the SSE2 routine where span is an AVX2 one SSE2 has
    SpanFn shortUnlitSpan[2]; // the same for a record whose vertices add no specular colour
    SpanFn generalSpan[2];    // the general pipeline, for what a specialised span cannot take
    bool general;             // span is the general pipeline
    bool uniformColours;      // span takes Planes::uniform (SolvePlanes looks for it only then)
    bool genericStages;       // the stages need the general operations, not only modulation
    // What the states let the device prove (draw_effects.cpp).
    Cover cover;
    AlphaKnown alphaKnown;
    bool alphaTestPassesOpaque; // the alpha test (when on) passes at alpha 255
    DrawEffect effect;
};

class DepthTiles;
// Render target and depth surface of one flush.
struct Target {
    uint32_t* color;
    int pitch, w, h;
    float* depth; // may be null
    int dpitch, dw, dh;
    // The column past the pixels of each row that the drawing thread alone writes (its tile's
    // right edge): a span routine may read and write back unchanged pixels up to it. 0: only the
    // span's own pixels.
    int rowEnd;
    // Every pixel of the spans passes the depth test (the visibility pass found it so, and left
    // out those that fail): the routine may write the depth without testing it.
    bool depthPasses = false;
    // The depth surface already holds what the spans would write (the visibility pass set it).
    bool depthWritten = false;
    // The depth surface's tiles whose depth is held apart from it (null: no depth surface).
    DepthTiles* heldDepth = nullptr;
};

// Attribute planes, value = base + dx * (x - refx) + dy * (y - refy). Attributes are multiplied by
// 1/w (q) when the draw is perspective, so that value / q gives the perspective-correct value.
struct alignas(16) Planes {
    float refx, refy;
    float q0, qdx, qdy;
    float z0, zdx, zdy;
    uint8_t persp, nvec;
    uint8_t level[kMaxStages];
    uint8_t filter[kMaxStages]; // D3DTEXF_POINT or LINEAR chosen for the level
    // Whether the diffuse colour (UNIFORM_DIFFUSE) and the specular colour's blue, green and red
    // (UNIFORM_SPECULAR) come out the same at every pixel of the record's box as the pipeline
    // converts them; that colour (A8R8G8B8 words; the specular's alpha 0).
    uint8_t uniform;
    uint32_t uniformColor[2];
    __m128 v[kMaxVec][3]; // [i][0] base, [1] d/dx, [2] d/dy; only nvec are stored
};
constexpr uint8_t UNIFORM_DIFFUSE = 1, UNIFORM_SPECULAR = 2;
constexpr int PlanesSize(int nvec) {
    return int((sizeof(Planes) - sizeof(__m128) * 3 * kMaxVec + sizeof(__m128) * 3 * nvec + 15) &
               ~size_t(15));
}

enum RecKind : uint32_t { kRecNone = 0, kRecTri = 1, kRecLine = 2, kRecClear = 3 };

struct alignas(16) RecHead {
    uint32_t kind;
    uint32_t state;         // index of the PixelState
    int bx0, by0, bx1, by1; // covered pixels [bx0, bx1) x [by0, by1), already clipped
};

// Edge equations in 24.8 fixed point; inside when a*X + b*Y + c >= 0 (fill rule folded into c).
struct alignas(16) TriRec {
    RecHead h;
    int64_t a[3], b[3], c[3];
    Planes pl;
};

constexpr int TriRecSize(int nvec) {
    return int(offsetof(TriRec, pl)) + PlanesSize(nvec);
}

// A triangle as the calling thread records it: where its TriRec goes, its state and box, then its
// vertices, clockwise, each as (x, y, z, q) and nvec attribute vectors. The flush runs the setup on
// the worker pool. Kept apart from the records in one dense list: the records' memory was last read
// by the workers, and the calling thread would wait on each of those lines to write it.
struct alignas(16) TriSetup {
    uint32_t rec, state, nvec;
    int bx0, by0, bx1, by1;
};
constexpr int kSetupVtxStart = sizeof(TriSetup) / sizeof(__m128);
static_assert(sizeof(TriSetup) % sizeof(__m128) == 0);

// A run of recorded triangles, set up by one pool task: a TriSetup and its vertices each.
struct SetupBlock {
    static constexpr int kVectors = 4096; // a few hundred triangles
    int count, used;                      // triangles, vectors
    __m128 v[kVectors];
};

struct alignas(16) LineRec {
    RecHead h;
    float x0, y0, x1, y1;
    int xMajor;
    int m0, m1; // major-axis pixels [m0, m1)
    Planes pl;
};

struct alignas(16) ClearRec {
    RecHead h;
    uint32_t flags, color;
    float z;
};

// A decoded vertex: position, 1/w and the attribute vectors of the draw.
struct Vtx {
    float x, y, z, q;
    __m128 v[kMaxVec];
};

// Setup entry: turns a recorded triangle (its TriSetup and the vectors after it) into its TriRec,
// kRecNone when snapping collapses it.
void FinishTriangle(const PixelState& ps, const __m128* in, uint8_t* arena);

class TileVisibility;
// Tile raster entry: runs the records of one tile in order. Fragments that a later one of the
// first `visibleFrom` records covers whole are left out (0: none), found by the visibility pass
// `vis` (null: one of the calling thread's own).
void RasterTile(const Target& t, const PixelState* states, const uint8_t* arena, const uint32_t* recs,
                int count, int visibleFrom, int tx, int ty, TileVisibility* vis);

// Picks the span routines for a compiled state.
void ChooseSpans(PixelState& ps);
// Whether the processor runs AVX2 and the debugging switches (plat::D3D9SetAvx2, the environment
// variable GAME_RASTER_AVX2=0) allow it.
bool UseAvx2();
// Whether the processor runs AVX-512 (F, BW, VL, DQ), AVX2 is in use and the switches
// (plat::D3D9SetAvx512, the environment variable GAME_RASTER_AVX512=0) allow it.
bool UseAvx512();
// Whether a record's vertices add no specular colour (the sky, unlit models).
bool SpecularIsZero(const Planes& pl);
// Spans averaging fewer pixels than this take shortSpan (plat::D3D9SetShortSpans).
int ShortSpanPixels();

// What a compiled state lets the device prove about its fragments: fills cover, alphaKnown,
// alphaTestPassesOpaque and effect. textureOpaque[s]: every texel of stage s's texture has alpha
// 255; diffuse: the vertices carry a diffuse colour; stencil: the stencil test is on.
void ClassifyEffects(PixelState& ps, const bool* textureOpaque, bool diffuse, bool stencil);

// Whether fragments the frame hides and draws that change no pixel are left out
// (plat::D3D9SetSkipUnseen).
bool SkipUnseen();

} // namespace d3d9sw
