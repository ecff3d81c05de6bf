// The span statistics count the pixels each span routine writes (those passing the depth and alpha
// tests): the frame benchmark's shaded-over-written figure rests on every routine counting alike.
#include "d3d9_fixture.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace d3d9test;

namespace {

// A texture of opaque texels and one whose texels alternate between alpha 0 and 255.
struct WrittenScene {
    TestDevice& t;
    IDirect3DTexture9* opaque;
    IDirect3DTexture9* checkered;
};

void DepthStates(IDirect3DDevice9* d, bool blend) {
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_ZWRITEENABLE, !blend);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// A depth writer in front over columns [40, 72) of rows [20, 52), then the draw under test over
// columns [40, 104) behind it: it passes the depth test on the 32 x 32 pixels right of the writer.
// Bilinear, as the routines that take four or eight pixels a step need.
void BehindAHalf(WrittenScene& s, bool blend, D3DCOLOR c) {
    DepthStates(s.t.dev, false);
    s.t.dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    s.t.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    s.t.dev->SetTexture(0, s.opaque);
    s.t.PixelQuad(40, 20, 72, 52, 0xFFFFFFFF, 0.3f);
    DepthStates(s.t.dev, blend);
    s.t.PixelQuad(40, 20, 104, 52, c, 0.5f);
}

struct WrittenCase {
    const char* name;
    uint64_t written; // by all the draws of the case
    void (*draw)(WrittenScene&);
};

const WrittenCase kWrittenCases[] = {
    {"OpaqueBehindADepthWriter", 2 * 32 * 32, [](WrittenScene& s) { BehindAHalf(s, false, 0xFFFFFFFF); }},
    {"BlendedBehindADepthWriter", 2 * 32 * 32, [](WrittenScene& s) { BehindAHalf(s, true, 0x80FFFFFF); }},
    // A texel a pixel, point-sampled: the alpha test passes every other pixel of 64 x 32.
    {"AlphaTestedHalf", 64 * 32 / 2,
     [](WrittenScene& s) {
         IDirect3DDevice9* d = s.t.dev;
         DepthStates(d, false);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         d->SetRenderState(D3DRS_ALPHAREF, 0x80);
         d->SetTexture(0, s.checkered);
         s.t.Quad(39.5f, 19.5f, 103.5f, 51.5f, 0xFFFFFFFF, 0.5f, 0, 0, 8, 4);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
     }},
};

// Which span routines draw: the general pipeline, SSE2, AVX2, and AVX2 with every span sent to
// the short-span routine.
struct SpanPath {
    const char* name;
    bool fast, avx2, avx512;
    int shortSpans;
};
const SpanPath kPaths[] = {{"general", false, false, false, -1},
                           {"SSE2", true, false, false, -1},
                           {"AVX2", true, true, false, 0},
                           {"AVX2 with short spans", true, true, false, 1 << 20},
                           {"AVX-512", true, true, true, 0}};

uint64_t WrittenBy(const WrittenCase& c, const SpanPath& p, bool skip) {
    plat::D3D9SetFastSpans(p.fast);
    plat::D3D9SetShortSpans(p.shortSpans);
    plat::D3D9SetSkipUnseen(skip);
    TestDevice t(128, 96);
    std::vector<uint32_t> opaque(8 * 8), checkered(8 * 8);
    for (size_t i = 0; i < opaque.size(); i++) {
        const uint32_t colour = uint32_t(i * 2654435761u >> 8) | 0x010101u;
        opaque[i] = 0xFF000000u | colour;
        checkered[i] = ((i + i / 8) & 1 ? 0xFF000000u : 0u) | colour;
    }
    WrittenScene s{t, t.Texture(8, 8, opaque), t.Texture(8, 8, checkered)};
    t.Clear(0xFF203040);
    plat::D3D9CollectSpanStats(true);
    c.draw(s);
    t.Pixels();
    plat::D3D9CollectSpanStats(false);
    uint64_t written = 0;
    for (const auto& st : plat::D3D9TakeSpanStats())
        written += st.written;
    t.dev->SetTexture(0, nullptr);
    s.opaque->Release();
    s.checkered->Release();
    return written;
}

class D3D9WrittenPixelsTest : public testing::TestWithParam<WrittenCase> {};

TEST_P(D3D9WrittenPixelsTest, EverySpanRoutineCountsThePixelsItWrites) {
    ScopedRasterSwitches guard;
    const WrittenCase& c = GetParam();
    for (const SpanPath& p : kPaths) {
        if (plat::D3D9SetAvx2(p.avx2) != p.avx2) continue;       // no AVX2 on this processor
        if (plat::D3D9SetAvx512(p.avx512) != p.avx512) continue; // nor AVX-512
        for (const bool skip : {false, true}) {
            SCOPED_TRACE(testing::Message() << p.name << (skip ? ", unseen work left out" : ""));
            EXPECT_EQ(WrittenBy(c, p, skip), c.written);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9WrittenPixelsTest, testing::ValuesIn(kWrittenCases),
                         [](const testing::TestParamInfo<WrittenCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
