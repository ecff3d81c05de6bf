// The visibility pass of a tile. Before anything is shaded, the tile's records up to its last one
// that may replace pixels whole are walked for depth alone, to find for each pixel the last
// fragment that replaces it (passes the depth test, writes every channel, reads nothing of the
// pixel). Everything drawn on the pixel before that fragment is lost under it: the raster leaves
// it out and starts the pixel at that fragment, from the depth it met there. Fragments the pass
// finds failing their depth test (or turned away by their alpha test) are left out too.
//
// What keeps the image exact: depth is followed with the spans' own arithmetic, a fragment counts
// as opaque only where its alpha comes out 255 by that arithmetic, and a pixel whose depth comes to
// depend on an alpha test the pass cannot decide is left as it stands from there on.
#pragma once

#include "raster.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace d3d9sw {

// A record as the visibility pass walks its spans in a tile; the walk is built for SSE2, AVX2 and
// AVX-512 (tile_visibility.cpp, tile_visibility_avx2.cpp, tile_visibility_avx512.cpp) with the same
// arithmetic.
struct VisibilityWalk {
    enum Alpha : uint8_t {
        OPAQUE,    // every fragment of the record here is opaque
        NOT_KNOWN, // none is known to be
        PER_PIXEL, // the diffuse alpha decides, pixel by pixel
    };
    // The record: depth, 1/w and diffuse alpha as the spans evaluate them, (base + d/dy * fy) +
    // d/dx * fx with fx, fy the pixel's position less the reference.
    float z0, zdy, zdx, q0, qdy, qdx, a0, ady, adx, refx, refy;
    int zFunc;
    bool zTest, zWrite, persp, alphaTest, alphaTestPassesOpaque;
    Alpha alpha;
    Cover cover;
    int16_t last; // the record's position + 1
    // The tile: its corner, the rows and columns of it inside the depth surface, and the pass's
    // arrays (kTileSize a row).
    int tx0, ty0, depthRows, depthColumns;
    bool allInside; // the depth surface covers the tile as far as it lies in the target
    float* z;
    float* before;
    int16_t* lastOf;
    uint64_t* frozen;
    int16_t* rowLast;
    // Per span walked, the pixels (bit k: its pixel k) where the record is known to do nothing: it
    // fails the depth test, or the alpha test turns it away.
    uint64_t* idle;
};

// Walks spans packed as row << 16 | first column << 8 | end column (in the tile). Returns whether
// the depth test's outcome is unknown at some pixel of them (one left as it stands).
bool WalkSpansSse2(const VisibilityWalk& w, const uint32_t* spans, int count);
bool WalkSpansAvx2(const VisibilityWalk& w, const uint32_t* spans, int count);
bool WalkSpansAvx512(const VisibilityWalk& w, const uint32_t* spans, int count);
// Whether each depth of rows [row0, row1), columns [c0, c1) of a pass's depth array (kTileSize a
// row, padded) is below `nearest` (NaN depths passed over).
bool AllBelowSse2(const float* z, int row0, int row1, int c0, int c1, float nearest);
bool AllBelowAvx2(const float* z, int row0, int row1, int c0, int c1, float nearest);
bool AllBelowAvx512(const float* z, int row0, int row1, int c0, int c1, float nearest);
// The nearest depth of rows [0, rows), columns [0, columns) of such an array; NaN if any is NaN.
float NearestSse2(const float* z, int rows, int columns);
float NearestAvx2(const float* z, int rows, int columns);
float NearestAvx512(const float* z, int rows, int columns);

// A tile's depth that the visibility pass kept apart from the depth surface: the array the pass
// followed it in, taken over by the tile instead of written to the surface. The game's frames clear
// the depth before they read it again, so most of it is never written there; anything that reads the
// surface's tile first has it written out.
struct HeldDepth {
    AlignedVector<float> z;    // kTileSize floats a row, and a register's worth past the last (or empty)
    int rows = 0, columns = 0; // of the tile from its corner, that the surface lacks (0: none)
};

// The held depth of each tile of a depth surface (64 by 64 pixels from its corner, as the raster's).
class DepthTiles {
  public:
    void Size(int width, int height);
    // Tile (tx, ty); null past the surface.
    HeldDepth* At(int tx, int ty) {
        return tx < across_ && ty < down_ ? &tiles_[size_t(ty) * size_t(across_) + size_t(tx)] : nullptr;
    }
    // Writes the depth tile (tx, ty) holds to the surface of t: it holds none from then on.
    static void WriteOut(HeldDepth& held, const Target& t, int tx, int ty);

  private:
    int across_ = 0, down_ = 0;
    std::vector<HeldDepth> tiles_;
};

class TileVisibility {
  public:
    TileVisibility();
    // Whether the first of a tile's records clears the depth of all of the tile the pass follows
    // (as far as it lies in the target and the depth surface) and of the part `held` holds (may
    // be null).
    static bool FirstClearsDepth(const Target& t, const uint8_t* arena, const uint32_t* recs, int count,
                                 int tx, int ty, const HeldDepth* held);
    // Walks records [0, count) of tile (tx, ty); count is below 32768. False when no fragment is
    // hidden (the tile then draws as it stands); true sets each covered pixel of the tile's depth
    // to the depth its covering fragment met. Where DepthFinal, it sets the tile's depth instead to
    // what records [0, count) leave.
    bool Run(const Target& t, const PixelState* states, const uint8_t* arena, const uint32_t* recs, int count,
             int tx, int ty);
    // The pixels of tile row `row`, columns [c0, c1), that record i must leave alone (bit = column).
    // (Inline: the raster asks it of every span it draws.)
    uint64_t Hidden(int row, int c0, int c1, int i) const {
        if (rowLast_[row] <= i + 1) return 0;
        const int16_t* lr = last_ + row * kTileSize;
        const __m128i live = _mm_set1_epi16(int16_t(i + 1));
        uint64_t bits = 0;
        // Sixteen columns a step (a row's 64 never end inside a step).
        for (int c = c0 & ~15; c < c1; c += 16) {
            const __m128i h0 =
                _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(lr + c)), live);
            const __m128i h1 =
                _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(lr + c + 8)), live);
            bits |= uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(h0, h1)))) << c;
        }
        const int n = c1 - c0;
        return bits & ((n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) << c0);
    }
    // Whether record i must leave alone every pixel of tile rows [row0, row1).
    bool HiddenWhole(int row0, int row1, int i) const {
        const __m128i live = _mm_set1_epi16(int16_t(i + 1));
        // Eight rows a step, two mask bits a row.
        for (int row = row0 & ~7; row < row1; row += 8) {
            const unsigned hidden = unsigned(_mm_movemask_epi8(
                _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(rowFirst_ + row)), live)));
            const int a = std::max(row0 - row, 0), b = std::min(row1 - row, 8);
            const unsigned want = ((1u << 2 * b) - 1) & ~((1u << 2 * a) - 1);
            if ((hidden & want) != want) return false;
        }
        return true;
    }
    // The spans of record i as the pass walked them (row << 16 | first column << 8 | end column,
    // in the tile), for the raster to draw without walking the record again, each with the pixels
    // where the record does nothing (VisibilityWalk::idle); null when the pass left the record out.
    // depthPasses: whether the record passes the depth test at every pixel of them it is not idle
    // at and not hidden (Hidden) from: the pass followed the depth there as the raster will meet it.
    const uint32_t* Spans(int i, int* count, const uint64_t** idle, bool* depthPasses) const {
        const Walked& w = walked_[size_t(i)];
        *count = w.end - w.begin;
        *depthPasses = w.depthPasses;
        *idle = spanIdle_.data() + std::max(w.begin, 0);
        return w.begin < 0 ? nullptr : spans_.data() + w.begin;
    }

    // After Run: the pass knows the depth records [0, count) leave (and keeps it, DepthFinal); no
    // record among them needs the depth as it stood when it came (each walked one passes where it
    // is drawn, and the others do not test it), so the walked ones are drawn without testing or
    // writing it.
    bool DepthFinal() const { return depthKnown_; }
    // Where DepthFinal, the depth the pass knows goes to the depth surface (before anything else
    // reads or writes the surface's tile), or to the tile's HeldDepth in place of it (the pass
    // takes the array the tile held, to follow the next tile's depth in).
    void FinishDepth();
    void HoldDepth(HeldDepth& held);
    // While the pass keeps the tile's depth (DepthFinal, before FinishDepth or HoldDepth): t with
    // the pass's array as its depth surface, laid out as the surface is (x, y the target's own,
    // dpitch a row of the array), so that a record past the walked ones tests and writes the depth
    // there. The array goes to the tile's HeldDepth at the tile's end (HoldDepth) as it would have
    // without them, where writing it to the surface first would cost a copy of the tile's depth.
    // False once the depth went to the surface.
    bool KeptDepthTarget(const Target& t, Target* out) const;
    // Where DepthFinal: whether record i, which the pass did not walk, passes its depth test at
    // every pixel it reaches (it writes no depth): it is drawn without testing the depth.
    bool PassesUnwalked(int i) const { return walked_[size_t(i)].passes; }

    // The records and the spans the pass has room for, and room made for at least as many: a pass
    // that has met the largest tile of a frame takes no more memory for it.
    size_t RecordRoom() const { return walked_.capacity(); }
    size_t SpanRoom() const { return spans_.size(); }
    void MakeRoom(size_t records, size_t spans);

  private:
    static constexpr int PIXELS = kTileSize * kTileSize;
    static constexpr int PAD = 16; // pixels of a group read (and written back) past the last row
    void Clear(const ClearRec& r, int i, int x0, int y0, int x1, int y1);
    void Walk(const PixelState& ps, const Planes& pl, int i, int x0, int y0, int x1, int y1,
              const RecHead& h);
    bool Behind(const PixelState& ps, const Planes& pl, int x0, int y0, int x1, int y1) const;
    bool InFront(const PixelState& ps, const Planes& pl, int x0, int y0, int x1, int y1) const;
    bool Frozen(int r0, int r1, int c0, int c1) const;
    void NotFollowed(const PixelState& ps, const Planes* pl, int i, int x0, int y0, int x1, int y1);

    const Target* t_ = nullptr;
    int tx0_ = 0, ty0_ = 0;
    int depthRows_ = 0, depthColumns_ = 0; // of the tile, inside the depth surface
    bool allInside_ = false;               // VisibilityWalk::allInside
    enum Isa : uint8_t { SSE2, AVX2, AVX512 };
    Isa isa_ = SSE2;          // the build of the walk in use
    bool depthKnown_ = false; // DepthFinal
    bool depthKept_ = false;  // the pass's depth is the tile's and is yet to go to the surface
    // The nearest of z_ inside the depth surface, while no depth was set since it was found.
    mutable bool nearestKnown_ = false;
    mutable float nearest_ = 0.0f;
    AlignedVector<float> zArray_;             // the depth as the records leave it (PIXELS + PAD)
    float* z_;                                // its data
    alignas(32) float before_[PIXELS + PAD];  // the depth each covering fragment meets
    alignas(32) int16_t last_[PIXELS + PAD];  // the covering record + 1 (0: none)
    int16_t rowLast_[kTileSize];              // the largest of last_ in each row
    alignas(16) int16_t rowFirst_[kTileSize]; // the smallest
    uint64_t frozen_[kTileSize];              // pixels left as they stand
    bool mayFreeze_ = false;                  // whether any of frozen_ may be set
    struct Walked {
        int begin, end;   // its spans in spans_ (begin -1: not walked)
        bool depthPasses; // see Spans
        bool passes;      // see PassesUnwalked
    };
    std::vector<Walked> walked_;
    // The spans walked, [0, spanCount_) of spans_ and spanIdle_ (which only grow).
    std::vector<uint32_t> spans_;
    std::vector<uint64_t> spanIdle_;
    int spanCount_ = 0;
};

// A device's visibility passes, one for each thread that may draw its tiles (each draws one tile
// at a time). Made and grown on the device's thread while none of its tiles is drawn, to the
// largest any of them needed: once the first frames have grown one of them, the frames take no
// memory from the heap, whichever thread draws which tile.
class VisibilitySlots {
  public:
    // Before a frame's tiles: a pass for each of `threads` threads, with room for `records` a tile.
    void Prepare(int threads, size_t records);
    // After them: each pass with the room the largest one has.
    void Even();
    // The pass of the thread in pool slot `slot`; null where none was made for it.
    TileVisibility* ForSlot(int slot) {
        return size_t(slot) < slots_.size() ? slots_[size_t(slot)].get() : nullptr;
    }

  private:
    std::vector<std::unique_ptr<TileVisibility>> slots_;
};

} // namespace d3d9sw
