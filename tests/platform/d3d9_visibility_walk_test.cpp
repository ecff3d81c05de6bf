// The visibility pass's walk is built for SSE2, AVX2 and AVX-512 with one arithmetic: walked over
// the same records, spans and depths, every build the processor runs must leave the same depths,
// covering records, frozen and idle pixels as the SSE2 one. The records are drawn at random around
// the edges that matter: depths equal to those held, NaN, the depth surface ending inside the
// tile, alpha near 254.5, spans ending anywhere in a row.
#include "d3d9.h"
#include "platform/d3d9/tile_visibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using d3d9sw::kTileSize;
using d3d9sw::VisibilityWalk;

constexpr int kWalkPixels = kTileSize * kTileSize;
constexpr int kWalkPad = 16; // room for the widest register read past the last row

struct WalkCase {
    const char* name;
    int zFunc;
    bool zTest, zWrite, alphaTest, alphaTestPassesOpaque, persp;
    VisibilityWalk::Alpha alpha;
    d3d9sw::Cover cover;
    int depthRows, depthColumns; // of the tile inside the depth surface
    bool frozen;                 // some pixels already left as they stand
    bool nanDepths;              // some held depths NaN
};

const WalkCase kWalkCases[] = {
    {"OpaqueWritingDepth", D3DCMP_LESSEQUAL, true, true, false, false, false, VisibilityWalk::OPAQUE,
     d3d9sw::COVER_ALWAYS, 64, 64, false, false},
    {"OpaqueNotWritingDepth", D3DCMP_LESSEQUAL, true, false, false, false, true, VisibilityWalk::OPAQUE,
     d3d9sw::COVER_ALWAYS, 64, 64, false, true},
    {"OpaqueDepthSurfaceEndsInTile", D3DCMP_LESSEQUAL, true, true, false, false, false,
     VisibilityWalk::OPAQUE, d3d9sw::COVER_ALWAYS, 37, 21, true, false},
    {"LessWithNaNDepths", D3DCMP_LESS, true, true, false, false, false, VisibilityWalk::OPAQUE,
     d3d9sw::COVER_ALWAYS, 64, 64, false, true},
    {"NotEqualWithNaNDepths", D3DCMP_NOTEQUAL, true, true, false, false, false, VisibilityWalk::OPAQUE,
     d3d9sw::COVER_ALWAYS, 50, 64, false, true},
    {"GreaterEqual", D3DCMP_GREATEREQUAL, true, true, false, false, false, VisibilityWalk::OPAQUE,
     d3d9sw::COVER_ALWAYS, 64, 64, true, false},
    {"NoDepthTest", D3DCMP_LESSEQUAL, false, true, false, false, false, VisibilityWalk::OPAQUE,
     d3d9sw::COVER_ALWAYS, 64, 33, false, false},
    {"BlendedPerPixelAlpha", D3DCMP_LESSEQUAL, true, false, false, false, false, VisibilityWalk::PER_PIXEL,
     d3d9sw::COVER_IF_OPAQUE, 64, 64, false, false},
    {"BlendedPerPixelAlphaPerspective", D3DCMP_LESSEQUAL, true, true, false, false, true,
     VisibilityWalk::PER_PIXEL, d3d9sw::COVER_IF_OPAQUE, 64, 64, true, false},
    {"AlphaTestedWritingDepth", D3DCMP_LESSEQUAL, true, true, true, true, true, VisibilityWalk::PER_PIXEL,
     d3d9sw::COVER_IF_OPAQUE, 64, 45, false, false},
    {"AlphaTestTurningOpaqueAway", D3DCMP_LESSEQUAL, true, true, true, false, false,
     VisibilityWalk::PER_PIXEL, d3d9sw::COVER_ALWAYS, 64, 64, true, true},
    {"NeverCovers", D3DCMP_LESSEQUAL, true, true, false, false, false, VisibilityWalk::NOT_KNOWN,
     d3d9sw::COVER_NEVER, 64, 64, false, false},
};

// What a walk leaves: the pass's arrays and its answer.
struct WalkResult {
    std::vector<float> z, before;
    std::vector<int16_t> lastOf, rowLast;
    std::vector<uint64_t> frozen, idle;
    bool unknown = false;
};

bool SameFloatBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

using WalkFn = bool (*)(const VisibilityWalk&, const uint32_t*, int);

WalkResult WalkWith(WalkFn fn, VisibilityWalk w, WalkResult start, const std::vector<uint32_t>& spans) {
    w.z = start.z.data();
    w.before = start.before.data();
    w.lastOf = start.lastOf.data();
    w.rowLast = start.rowLast.data();
    w.frozen = start.frozen.data();
    w.idle = start.idle.data();
    start.unknown = fn(w, spans.data(), int(spans.size()));
    return start;
}

class D3D9VisibilityWalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(D3D9VisibilityWalkTest, EveryBuildLeavesWhatTheSse2OneLeaves) {
    const WalkCase& c = GetParam();
    struct Build {
        const char* name;
        WalkFn fn;
        float (*nearest)(const float*, int, int);
        bool runs;
    };
    const Build builds[] = {
        {"AVX2", d3d9sw::WalkSpansAvx2, d3d9sw::NearestAvx2, bool(__builtin_cpu_supports("avx2"))},
        {"AVX-512", d3d9sw::WalkSpansAvx512, d3d9sw::NearestAvx512, d3d9sw::UseAvx512()}};
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 40; trial++) {
        SCOPED_TRACE(trial);
        VisibilityWalk w{};
        w.zFunc = c.zFunc;
        w.zTest = c.zTest;
        w.zWrite = c.zWrite;
        w.alphaTest = c.alphaTest;
        w.alphaTestPassesOpaque = c.alphaTestPassesOpaque;
        w.persp = c.persp;
        w.alpha = c.alpha;
        w.cover = c.cover;
        w.last = int16_t(trial + 2);
        w.tx0 = 128;
        w.ty0 = 64;
        w.depthRows = c.depthRows;
        w.depthColumns = c.depthColumns;
        w.allInside = c.depthRows == kTileSize && c.depthColumns == kTileSize;
        // A plane through the middle of the depths held, sloped so that it crosses them.
        w.refx = float(w.tx0) + 0.5f;
        w.refy = float(w.ty0) + 0.5f;
        w.z0 = 0.3f + 0.4f * unit(rng);
        w.zdx = (unit(rng) - 0.5f) / 64.0f;
        w.zdy = (unit(rng) - 0.5f) / 64.0f;
        // 1/w near 1 and an alpha that comes to 254.5 of it somewhere in the tile.
        w.q0 = 0.5f + unit(rng);
        w.qdx = c.persp ? (unit(rng) - 0.5f) / 256.0f : 0.0f;
        w.qdy = c.persp ? (unit(rng) - 0.5f) / 256.0f : 0.0f;
        w.a0 = 254.5f * (c.persp ? w.q0 : 1.0f);
        w.adx = (unit(rng) - 0.5f) / 8.0f;
        w.ady = (unit(rng) - 0.5f) / 8.0f;

        WalkResult start;
        start.z.resize(kWalkPixels + kWalkPad);
        start.before.resize(kWalkPixels + kWalkPad);
        start.lastOf.resize(kWalkPixels + kWalkPad);
        start.rowLast.assign(kTileSize, 1);
        start.frozen.assign(kTileSize, 0);
        for (int i = 0; i < kWalkPixels + kWalkPad; i++) {
            // Some depths the plane's own (as the spans evaluate it), to meet the equal cases.
            const int row = i / kTileSize, col = i % kTileSize;
            const float fy = float(w.ty0 + row) - w.refy, fx = float(w.tx0 + col) - w.refx;
            const float own = (w.z0 + w.zdy * fy) + w.zdx * fx;
            const float r = unit(rng);
            start.z[size_t(i)] = r < 0.2f ? own : c.nanDepths && r < 0.25f ? std::nanf("") : unit(rng);
            start.before[size_t(i)] = unit(rng);
            start.lastOf[size_t(i)] = 1;
        }
        if (c.frozen)
            for (uint64_t& f : start.frozen)
                f = uint64_t(rng()) << 32 ^ rng() ^ uint64_t(rng()) << 17;
        // A span a row at most (a triangle's), or one-pixel spans (a line's), ending anywhere.
        std::vector<uint32_t> spans;
        const bool line = trial % 4 == 3;
        for (int row = 0; row < kTileSize; row++) {
            if (rng() % 5 == 0) continue;
            const int rows = w.allInside ? kTileSize : c.depthRows + 3;
            if (row >= rows) break;
            const int c0 = int(rng() % kTileSize);
            const int end = line ? c0 + 1 : c0 + 1 + int(rng() % unsigned(kTileSize - c0));
            spans.push_back(uint32_t(row) << 16 | uint32_t(c0) << 8 | uint32_t(end));
        }
        start.idle.assign(spans.size(), ~uint64_t(0));

        const WalkResult want = WalkWith(d3d9sw::WalkSpansSse2, w, start, spans);
        const float nearest = d3d9sw::NearestSse2(want.z.data(), c.depthRows, c.depthColumns);
        for (const Build& b : builds) {
            if (!b.runs) continue;
            SCOPED_TRACE(b.name);
            const WalkResult got = WalkWith(b.fn, w, start, spans);
            EXPECT_TRUE(SameFloatBits(got.z, want.z));
            EXPECT_TRUE(SameFloatBits(got.before, want.before));
            EXPECT_EQ(got.lastOf, want.lastOf);
            EXPECT_EQ(got.rowLast, want.rowLast);
            EXPECT_EQ(got.frozen, want.frozen);
            EXPECT_EQ(got.idle, want.idle);
            EXPECT_EQ(got.unknown, want.unknown);
            const float gotNearest = b.nearest(want.z.data(), c.depthRows, c.depthColumns);
            EXPECT_TRUE(std::memcmp(&gotNearest, &nearest, sizeof nearest) == 0 ||
                        (std::isnan(gotNearest) && std::isnan(nearest)))
                << gotNearest << " " << nearest;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9VisibilityWalkTest, testing::ValuesIn(kWalkCases),
                         [](const testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

// Spans at a row's right end and in the last row, where a register reaches into the next row or
// the padding: every build leaves what the SSE2 one leaves, with the arrays no larger than the
// pass's (the sanitizer sees an access past them).
struct EdgeRecord {
    const char* name;
    bool simple;      // opaque, less-or-equal, no alpha test (the walk's fast path)
    int depthColumns; // of the tile inside the depth surface
};

const EdgeRecord kEdgeRecords[] = {
    {"OpaqueInside", true, 64},
    {"OpaqueDepthSurfaceEndsAt57", true, 57},
    {"AlphaTestedInside", false, 64},
    {"AlphaTestedDepthSurfaceEndsAt50", false, 50},
};

class D3D9VisibilityWalkEdgeTest : public testing::TestWithParam<EdgeRecord> {};

TEST_P(D3D9VisibilityWalkEdgeTest, SpansEndingAtTheTileEdgeMatchTheSse2Walk) {
    const EdgeRecord& e = GetParam();
    const WalkFn builds[] = {__builtin_cpu_supports("avx2") ? d3d9sw::WalkSpansAvx2 : nullptr,
                             d3d9sw::UseAvx512() ? d3d9sw::WalkSpansAvx512 : nullptr};
    for (int c0 = 44; c0 < kTileSize; c0++) {
        for (const bool toEnd : {false, true}) {
            SCOPED_TRACE(testing::Message() << "c0 " << c0 << (toEnd ? " to the end" : " one pixel"));
            VisibilityWalk w{};
            w.zFunc = D3DCMP_LESSEQUAL;
            w.zTest = w.zWrite = true;
            w.alphaTest = w.alphaTestPassesOpaque = !e.simple;
            w.alpha = e.simple ? VisibilityWalk::OPAQUE : VisibilityWalk::PER_PIXEL;
            w.cover = e.simple ? d3d9sw::COVER_ALWAYS : d3d9sw::COVER_IF_OPAQUE;
            w.last = 2;
            w.depthRows = kTileSize;
            w.depthColumns = e.depthColumns;
            w.allInside = e.depthColumns == kTileSize;
            w.refx = w.refy = 0.5f;
            w.z0 = 0.5f;
            w.zdx = 1.0f / 1024.0f;
            w.zdy = -1.0f / 4096.0f;
            w.q0 = 1.0f;
            w.a0 = 254.5f - float(c0);
            w.adx = 1.0f;
            WalkResult start;
            start.z.resize(kWalkPixels + kWalkPad);
            start.before.resize(kWalkPixels + kWalkPad);
            start.lastOf.assign(kWalkPixels + kWalkPad, 1);
            start.rowLast.assign(kTileSize, 1);
            start.frozen.assign(kTileSize, 0);
            for (int i = 0; i < kWalkPixels + kWalkPad; i++) {
                // Nearer and farther than the plane by turns of three pixels.
                start.z[size_t(i)] = i / 3 % 2 ? 0.99f : 0.01f;
                start.before[size_t(i)] = 0.25f;
            }
            const uint32_t end = toEnd ? uint32_t(kTileSize) : uint32_t(c0 + 1);
            const std::vector<uint32_t> spans = {uint32_t(c0) << 8 | end,
                                                 uint32_t(kTileSize - 1) << 16 | uint32_t(c0) << 8 | end};
            start.idle.assign(spans.size(), ~uint64_t(0));
            const WalkResult want = WalkWith(d3d9sw::WalkSpansSse2, w, start, spans);
            for (WalkFn fn : builds) {
                if (!fn) continue;
                const WalkResult got = WalkWith(fn, w, start, spans);
                EXPECT_TRUE(SameFloatBits(got.z, want.z));
                EXPECT_TRUE(SameFloatBits(got.before, want.before));
                EXPECT_EQ(got.lastOf, want.lastOf);
                EXPECT_EQ(got.frozen, want.frozen);
                EXPECT_EQ(got.idle, want.idle);
                EXPECT_EQ(got.unknown, want.unknown);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, D3D9VisibilityWalkEdgeTest, testing::ValuesIn(kEdgeRecords),
                         [](const testing::TestParamInfo<EdgeRecord>& i) {
                             return std::string(i.param.name);
                         });

// AllBelow may read past the rectangle asked (a wider build further), which only makes its answer
// "no" more often: "yes" from any build means every depth of the rectangle but NaN ones is below
// the bound, and with every depth of the array below it every build says "yes".
TEST(D3D9VisibilityAllBelowTest, YesOnlyWhereEveryDepthOfTheRectangleIsBelow) {
    using AllBelowFn = bool (*)(const float*, int, int, int, int, float);
    const AllBelowFn builds[] = {d3d9sw::AllBelowSse2,
                                 __builtin_cpu_supports("avx2") ? d3d9sw::AllBelowAvx2 : nullptr,
                                 d3d9sw::UseAvx512() ? d3d9sw::AllBelowAvx512 : nullptr};
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> z(kWalkPixels + kWalkPad);
    for (int trial = 0; trial < 400; trial++) {
        SCOPED_TRACE(trial);
        const bool allBelow = trial % 8 == 0;
        for (float& d : z) {
            const float r = unit(rng);
            d = r < 0.05f ? std::nanf("") : allBelow ? 0.5f * r : r;
        }
        // Rectangles reaching the right and bottom edges most often.
        const int c0 = trial % 2 ? 48 + int(rng() % 16) : int(rng() % kTileSize);
        const int c1 = c0 + 1 + int(rng() % unsigned(kTileSize - c0));
        const int row0 = int(rng() % kTileSize);
        const int row1 = trial % 3 ? kTileSize : row0 + 1 + int(rng() % unsigned(kTileSize - row0));
        const float bound = allBelow ? 0.6f : 0.9f + 0.1f * unit(rng);
        bool below = true;
        for (int row = row0; row < row1; row++)
            for (int c = c0; c < c1; c++)
                below = below && !(z[size_t(row * kTileSize + c)] >= bound);
        for (AllBelowFn fn : builds) {
            if (!fn) continue;
            const bool got = fn(z.data(), row0, row1, c0, c1, bound);
            if (got) {
                EXPECT_TRUE(below) << c0 << ".." << c1 << " rows " << row0 << ".." << row1;
            }
            if (allBelow) {
                EXPECT_TRUE(got) << c0 << ".." << c1 << " rows " << row0 << ".." << row1;
            }
        }
    }
}

} // namespace
