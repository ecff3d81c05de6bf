// DrawPrimitiveUP: state snapshots, vertex decoding, triangle and line setup, binning into tiles,
// and the flush that rasterizes the bins across the worker pool.
#include "device.h"
#include "texture_sampling.h"

#include "../display/present.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <x86intrin.h>

namespace d3d9sw {
namespace {

constexpr float kGuard = 1048576.0f; // positions beyond this are clipped before fixed point

inline __m128 ColorToFloat(uint32_t c) {
    __m128i z = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), z), z));
}

// Sub-pixel fixed point, rounded to nearest; |f| is within the guard band.
inline int64_t ToFixed(float f) {
    return _mm_cvtsd_si64(_mm_set_sd(double(f) * double(1 << kSubBits)));
}

inline uint8_t FilterOf(DWORD f) {
    return f >= D3DTEXF_LINEAR ? D3DTEXF_LINEAR : D3DTEXF_POINT;
}

inline bool OpUsesArg1(DWORD op) {
    return op != D3DTOP_SELECTARG2;
}
inline bool OpUsesArg2(DWORD op) {
    return op != D3DTOP_SELECTARG1;
}

inline DWORD KnownOp(DWORD op) {
    return op >= D3DTOP_DISABLE && op <= D3DTOP_SUBTRACT ? op : D3DTOP_MODULATE;
}

} // namespace

void* Device::Alloc(int bytes) {
    Batch& b = *cur_;
    size_t need = b.arenaUsed + size_t(bytes);
    if (need > b.arena.size()) b.arena.resize(std::max(need, std::max<size_t>(b.arena.size() * 2, 1 << 20)));
    void* p = b.arena.data() + b.arenaUsed;
    b.arenaUsed = need;
    return p;
}

__m128* Device::AllocSetup(int vectors) {
    Batch& batch = *cur_;
    SetupBlock* b = batch.setupBlocksUsed ? batch.setupBlocks[batch.setupBlocksUsed - 1].get() : nullptr;
    if (!b || b->used + vectors > SetupBlock::kVectors) {
        // Left uninitialised: every vector is written before it is read.
        if (batch.setupBlocksUsed == batch.setupBlocks.size()) batch.setupBlocks.emplace_back(new SetupBlock);
        b = batch.setupBlocks[batch.setupBlocksUsed++].get();
        b->count = b->used = 0;
    }
    __m128* p = b->v + b->used;
    b->used += vectors;
    b->count++;
    return p;
}

void Device::Bin(uint32_t off, const RecHead& h, bool covers) {
    Batch& b = *cur_;
    if (b.records == 0) {
        // First record of a batch: size the tile grid to the current target.
        b.tilesX = (int(renderTarget->width) + kTileSize - 1) >> kTileShift;
        b.tilesY = (int(renderTarget->height) + kTileSize - 1) >> kTileShift;
        if (b.bins.size() < size_t(b.tilesX) * b.tilesY) {
            b.bins.resize(size_t(b.tilesX) * b.tilesY);
            b.tileCover.resize(b.bins.size(), -1);
        }
    }
    b.records++;
    lastClear_ = -1;
    int tx0 = h.bx0 >> kTileShift, tx1 = (h.bx1 - 1) >> kTileShift;
    int ty0 = h.by0 >> kTileShift, ty1 = (h.by1 - 1) >> kTileShift;
    for (int ty = ty0; ty <= ty1; ty++)
        for (int tx = tx0; tx <= tx1; tx++) {
            std::vector<uint32_t>& bin = b.bins[size_t(ty) * b.tilesX + tx];
            if (covers) b.tileCover[size_t(ty) * b.tilesX + tx] = int(bin.size());
            bin.push_back(off);
        }
}

void Device::MarkCover(const RecHead& h) {
    Batch& b = *cur_;
    for (int ty = h.by0 >> kTileShift; ty <= (h.by1 - 1) >> kTileShift; ty++)
        for (int tx = h.bx0 >> kTileShift; tx <= (h.bx1 - 1) >> kTileShift; tx++)
            b.tileCover[size_t(ty) * b.tilesX + tx] = int(b.bins[size_t(ty) * b.tilesX + tx].size()) - 1;
}

namespace {
void FlushTile(void* p, int i) {
    Batch& b = *static_cast<Batch*>(p);
    const int tile = b.liveTiles[size_t(i)];
    const uint64_t t0 = __rdtsc();
    const std::vector<uint32_t>& bin = b.bins[size_t(tile)];
    // The visibility pass runs up to the last record that may cover pixels; it pays where that
    // record has others before it.
    const int cover = b.tileCover[size_t(tile)];
    const int visibleFrom = b.skipHidden && cover > 0 ? std::min(cover + 1, 32767) : 0;
    RasterTile(b.target, b.states.data(), b.arena.data(), bin.data(), int(bin.size()), visibleFrom,
               tile % b.tilesX, tile / b.tilesX, b.visibility->ForSlot(PoolThreadSlot()));
    // Each tile is drawn by one thread: its entry is written by that thread alone.
    b.tileCost[size_t(tile)] = uint32_t(std::min<uint64_t>(__rdtsc() - t0, UINT32_MAX));
}

void SetupChunk(void* p, int i) {
    Batch& batch = *static_cast<Batch*>(p);
    const SetupBlock& b = *batch.setupBlocks[size_t(i)];
    const __m128* in = b.v;
    for (int k = 0; k < b.count; k++) {
        const auto& t = *reinterpret_cast<const TriSetup*>(in);
        FinishTriangle(batch.states[t.state], in, batch.arena.data());
        in += kSetupVtxStart + 3 * (1 + t.nvec);
    }
}

void ShowFrame(void* p, int) {
    Batch& b = *static_cast<Batch*>(p);
    if (b.unshown.load()) return;
    const Surface& s = *b.shown;
    const int w = int(s.width), h = int(s.height);
    // Even on the presenting thread (joining the frame's tiles) the window is left to the join's
    // caller: Present hands it over once the next frame's tiles are started, so that the raster
    // threads do not wait meanwhile.
    b.shownLater = true;
    plat::PresentFrameLater(b.showWindow, s.pixels.data(), w, h, w);
}
} // namespace

void Device::StartBatch(Batch& b) {
    // Handed out a column at a time: tiles drawn at the same moment by different threads then sit
    // far apart in memory, out of reach of each other's prefetching.
    b.liveTiles.clear();
    for (int tx = 0; tx < b.tilesX; tx++)
        for (int ty = 0; ty < b.tilesY; ty++)
            if (!b.bins[size_t(ty) * b.tilesX + tx].empty()) b.liveTiles.push_back(ty * b.tilesX + tx);
    const size_t tiles = size_t(b.tilesX) * b.tilesY;
    if (b.costTilesX != b.tilesX || b.costTilesY != b.tilesY) {
        b.tileCost.assign(tiles, 0);
        b.costTilesX = b.tilesX;
        b.costTilesY = b.tilesY;
    } else if (PoolHasWorkers()) {
        // The dearest tiles of the last frame on this grid first, so that the frame ends on cheap
        // ones; ties (and a first frame) keep the column order. Ties are broken by hand rather than
        // by a stable sort, which takes a buffer from the heap at every frame.
        const int across = b.tilesX;
        std::sort(b.liveTiles.begin(), b.liveTiles.end(), [&](int x, int y) {
            const uint32_t cx = b.tileCost[size_t(x)], cy = b.tileCost[size_t(y)];
            if (cx != cy) return cx > cy;
            const int colX = x % across, colY = y % across;
            return colX != colY ? colX < colY : x < y;
        });
    }
    b.target = CurrentTarget();
    b.skipHidden = SkipUnseen();
    size_t records = 0;
    for (int i : b.liveTiles)
        records = std::max(records, b.bins[size_t(i)].size());
    b.visibility = &visibility_;
    visibility_.Prepare(PoolThreads(), records);
    const PoolTask tasks[3] = {{int(b.setupBlocksUsed), &SetupChunk, &b},
                               {int(b.liveTiles.size()), &FlushTile, &b},
                               {b.shown ? 1 : 0, &ShowFrame, &b}};
    // A presented frame paced to the screen only has to be drawn by the next refresh: it goes to
    // as few workers as do that. Unpaced, and for a draw the caller waits for, every worker helps.
    int helpers = 0;
    if (b.shown && params.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE)
        helpers = HelpersForPacedFrame(lastFrameMs_, plat::RefreshPeriodMs());
    b.spentNs.store(0, std::memory_order_relaxed);
    b.job = StartTasks(tasks, 3, helpers, b.shown ? &b.spentNs : nullptr);
}

void Device::EndBatch(Batch& b) {
    // Whichever thread drew the largest tile, every thread has room for it from the next frame on.
    if (b.visibility) visibility_.Even();
    for (int i : b.liveTiles) {
        b.bins[size_t(i)].clear();
        b.tileCover[size_t(i)] = -1;
    }
    b.liveTiles.clear();
    b.setupBlocksUsed = 0;
    b.records = 0;
    b.arenaUsed = 0;
    b.states.clear();
    // Draws whose triangles were all dropped (degenerate or off the target) still compiled states
    // that hold their textures: those are let go too.
    for (Texture* t : b.heldTextures)
        t->Release();
    b.heldTextures.clear();
}

void Device::Flush() {
    FinishPresented();
    if (cur_->records) {
        StartBatch(*cur_);
        FinishTasks(cur_->job);
    }
    EndBatch(*cur_);
    lastClear_ = -1;
    stateDirty_ = true;
}

bool Device::JoinPresented(bool show, HWND* later) {
    if (!presented_) return false;
    Batch& b = *presented_;
    presented_ = nullptr;
    b.unshown.store(!show);
    FinishTasks(b.job);
    lastFrameMs_ = double(b.spentNs.load(std::memory_order_relaxed)) / 1e6;
    b.unshown.store(false);
    EndBatch(b);
    b.shown->Release();
    b.heldTarget->Release();
    if (b.heldDepth) b.heldDepth->Release();
    b.shown = b.heldTarget = b.heldDepth = nullptr;
    *later = b.showWindow;
    return b.shownLater && show;
}

void Device::FinishPresented(bool show) {
    HWND later;
    // Shown by a worker: handed to the screen here, on the thread that presented it.
    if (JoinPresented(show, &later)) plat::PresentChangedShownImage(later);
}

void Device::PollPresented() {
    if (presented_ && TasksDone(presented_->job)) FinishPresented();
}

// Snapshots the states into a PixelState; false when the vertex format cannot be drawn.
bool Device::CompileState() {
    const DWORD fvf = st.fvf;
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW) return false;
    int off = 16;
    if (fvf & D3DFVF_PSIZE) off += 4;
    offDiffuse_ = (fvf & D3DFVF_DIFFUSE) ? off : -1;
    if (fvf & D3DFVF_DIFFUSE) off += 4;
    offSpecular_ = (fvf & D3DFVF_SPECULAR) ? off : -1;
    if (fvf & D3DFVF_SPECULAR) off += 4;
    texSets_ = std::min<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, kMaxStages);
    for (int i = 0; i < texSets_; i++) {
        texOff_[i] = off;
        static const int kFloats[4] = {2, 3, 4, 1}; // D3DFVF_TEXCOORDSIZE bits
        off += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
    }
    vertexSize_ = off;

    PixelState ps{};
    const DWORD* rs = st.rs;
    int needSets = 0;
    for (int i = 0; i < kMaxStages; i++) {
        DWORD cop = st.tss[i][D3DTSS_COLOROP];
        if (cop == D3DTOP_DISABLE) break;
        StageCfg& sc = ps.stage[i];
        sc.colorOp = uint8_t(KnownOp(cop));
        sc.colorArg1 = uint8_t(st.tss[i][D3DTSS_COLORARG1]);
        sc.colorArg2 = uint8_t(st.tss[i][D3DTSS_COLORARG2]);
        // ALPHAOP DISABLE under an enabled colour op passes the alpha on.
        sc.alphaOp = uint8_t(KnownOp(st.tss[i][D3DTSS_ALPHAOP]));
        sc.alphaArg1 = uint8_t(st.tss[i][D3DTSS_ALPHAARG1]);
        sc.alphaArg2 = uint8_t(st.tss[i][D3DTSS_ALPHAARG2]);
        auto isTex = [](uint8_t a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
        sc.usesTexture = (OpUsesArg1(sc.colorOp) && isTex(sc.colorArg1)) ||
                         (OpUsesArg2(sc.colorOp) && isTex(sc.colorArg2)) ||
                         (sc.alphaOp != D3DTOP_DISABLE && ((OpUsesArg1(sc.alphaOp) && isTex(sc.alphaArg1)) ||
                                                           (OpUsesArg2(sc.alphaOp) && isTex(sc.alphaArg2))));
        int set = int(st.tss[i][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        sc.coordSet = set < texSets_ ? uint8_t(set) : 0xFF;
        sc.addrU = uint8_t(st.samp[i][D3DSAMP_ADDRESSU]);
        sc.addrV = uint8_t(st.samp[i][D3DSAMP_ADDRESSV]);
        sc.magFilter = FilterOf(st.samp[i][D3DSAMP_MAGFILTER]);
        sc.minFilter = FilterOf(st.samp[i][D3DSAMP_MINFILTER]);
        sc.mipFilter = uint8_t(st.samp[i][D3DSAMP_MIPFILTER]);
        Texture* tex = st.texture[i];
        sc.tex = (sc.usesTexture && tex) ? &tex->image : nullptr;
        if (sc.tex) {
            tex->AddRef();
            cur_->heldTextures.push_back(tex);
            if (sc.coordSet != 0xFF) needSets = std::max(needSets, sc.coordSet + 1);
        }
        ps.stageCount = i + 1;
    }
    ps.tfactor = rs[D3DRS_TEXTUREFACTOR];
    ps.specular = rs[D3DRS_SPECULARENABLE] && offSpecular_ >= 0;
    texVecs_ = (needSets + 1) / 2;
    specVec_ = ps.specular ? kVecTex + texVecs_ : -1;
    nvec_ = kVecTex + texVecs_ + (ps.specular ? 1 : 0);
    ps.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
    ps.alphaFunc = uint8_t(rs[D3DRS_ALPHAFUNC]);
    ps.alphaRef = int(rs[D3DRS_ALPHAREF] & 0xFF);
    ps.zTest = rs[D3DRS_ZENABLE] != 0 && depthSurface;
    ps.zWrite = ps.zTest && rs[D3DRS_ZWRITEENABLE] != 0;
    ps.zFunc = uint8_t(rs[D3DRS_ZFUNC]);
    ps.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    ps.srcBlend = uint8_t(rs[D3DRS_SRCBLEND]);
    ps.dstBlend = uint8_t(rs[D3DRS_DESTBLEND]);
    DWORD cw = rs[D3DRS_COLORWRITEENABLE];
    ps.writeMask = (cw & 1 ? 0x00FF0000u : 0) | (cw & 2 ? 0x0000FF00u : 0) | (cw & 4 ? 0x000000FFu : 0) |
                   (cw & 8 ? 0xFF000000u : 0);
    ps.alphaOr = FormatHasNoAlpha(renderTarget->format) ? 0xFF000000u : 0;
    int x0 = int(st.viewport.X), y0 = int(st.viewport.Y);
    int x1 = x0 + int(st.viewport.Width), y1 = y0 + int(st.viewport.Height);
    if (rs[D3DRS_SCISSORTESTENABLE]) {
        x0 = std::max(x0, int(st.scissor.left));
        y0 = std::max(y0, int(st.scissor.top));
        x1 = std::min(x1, int(st.scissor.right));
        y1 = std::min(y1, int(st.scissor.bottom));
    }
    ps.clipX0 = std::max(x0, 0);
    ps.clipY0 = std::max(y0, 0);
    ps.clipX1 = std::min(x1, int(renderTarget->width));
    ps.clipY1 = std::min(y1, int(renderTarget->height));
    ps.lastPixel = rs[D3DRS_LASTPIXEL] != 0;
    ps.shade = st.shade;
    ChooseSpans(ps);
    // Texture alpha matters only to blending and the alpha test (a scan of the texels, once per
    // change of the texture).
    bool textureOpaque[kMaxStages] = {};
    if (ps.blend || ps.alphaTest)
        for (int i = 0; i < ps.stageCount; i++)
            textureOpaque[i] = ps.stage[i].tex && st.texture[i]->Opaque();
    ClassifyEffects(ps, textureOpaque, offDiffuse_ >= 0, rs[D3DRS_STENCILENABLE] != 0);
    cur_->states.push_back(ps);
    stateDirty_ = false;
    return true;
}

void Device::Fetch(const uint8_t* p, Vtx& o) const {
    float pos[4];
    std::memcpy(pos, p, 16);
    o.x = pos[0];
    o.y = pos[1];
    o.z = pos[2];
    o.q = pos[3];
    uint32_t c = 0xFFFFFFFFu;
    if (offDiffuse_ >= 0) std::memcpy(&c, p + offDiffuse_, 4);
    o.v[0] = ColorToFloat(c);
    if (specVec_ >= 0) {
        uint32_t s;
        std::memcpy(&s, p + offSpecular_, 4);
        o.v[specVec_] = ColorToFloat(s);
    }
    // Each set is loaded straight into a register half: two 8-byte stores read back as one 16-byte
    // load would stall on store forwarding, three times per triangle.
    auto set = [&](int i) {
        return i < texSets_
                   ? _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + texOff_[i])))
                   : _mm_setzero_ps();
    };
    for (int k = 0; k < texVecs_; k++)
        o.v[kVecTex + k] = _mm_movelh_ps(set(2 * k), set(2 * k + 1));
}

namespace {

// Picks a mip level and filter per textured stage from the texture-space footprint at (cx, cy).
void ChooseLevels(const PixelState& ps, Planes& pl, float cx, float cy) {
    for (int s = 0; s < ps.stageCount; s++) {
        const StageCfg& sc = ps.stage[s];
        pl.level[s] = 0;
        pl.filter[s] = sc.magFilter;
        if (!sc.tex || sc.coordSet == 0xFF) continue;
        alignas(16) float b[4], dx[4], dy[4];
        int k = kVecTex + (sc.coordSet >> 1), lane = (sc.coordSet & 1) * 2;
        _mm_store_ps(b, pl.v[k][0]);
        _mm_store_ps(dx, pl.v[k][1]);
        _mm_store_ps(dy, pl.v[k][2]);
        float fx = cx - pl.refx, fy = cy - pl.refy;
        float dudx = dx[lane], dvdx = dx[lane + 1], dudy = dy[lane], dvdy = dy[lane + 1];
        if (pl.persp) {
            float q = pl.q0 + pl.qdx * fx + pl.qdy * fy;
            if (!(q > 0.0f)) continue;
            float u = (b[lane] + dx[lane] * fx + dy[lane] * fy) / q;
            float v = (b[lane + 1] + dx[lane + 1] * fx + dy[lane + 1] * fy) / q;
            dudx = (dudx - u * pl.qdx) / q;
            dvdx = (dvdx - v * pl.qdx) / q;
            dudy = (dudy - u * pl.qdy) / q;
            dvdy = (dvdy - v * pl.qdy) / q;
        }
        const TexLevel& l0 = sc.tex->levels[0];
        float w = float(l0.w), h = float(l0.h);
        float rx = (dudx * w) * (dudx * w) + (dvdx * h) * (dvdx * h);
        float ry = (dudy * w) * (dudy * w) + (dvdy * h) * (dvdy * h);
        float rho2 = std::max(rx, ry);
        if (!(rho2 > 1.0f)) continue; // magnified (or degenerate)
        pl.filter[s] = sc.minFilter;
        if (sc.mipFilter == D3DTEXF_NONE || sc.tex->levelCount <= 1) continue;
        float lod = 0.5f * std::log2(std::min(rho2, 1.0e12f));
        int level = int(lod + 0.5f);
        pl.level[s] = uint8_t(std::min(level, sc.tex->levelCount - 1));
    }
}

// Plane through three values at the vertices, based at (rx, ry).
struct PlaneSolver {
    float x0, y0, dx1, dy1, dx2, dy2, inv, rx, ry;
    void Scalar(float f0, float f1, float f2, float& base, float& ddx, float& ddy) const {
        float a = f1 - f0, b = f2 - f0;
        ddx = (a * dy2 - b * dy1) * inv;
        ddy = (b * dx1 - a * dx2) * inv;
        base = f0 + ddx * (rx - x0) + ddy * (ry - y0);
    }
    void Vector(__m128 f0, __m128 f1, __m128 f2, __m128* out) const {
        __m128 a = _mm_sub_ps(f1, f0), b = _mm_sub_ps(f2, f0);
        __m128 ddx = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(a, _mm_set1_ps(dy2)), _mm_mul_ps(b, _mm_set1_ps(dy1))),
                                _mm_set1_ps(inv));
        __m128 ddy = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(b, _mm_set1_ps(dx1)), _mm_mul_ps(a, _mm_set1_ps(dx2))),
                                _mm_set1_ps(inv));
        out[0] = _mm_add_ps(
            f0, _mm_add_ps(_mm_mul_ps(ddx, _mm_set1_ps(rx - x0)), _mm_mul_ps(ddy, _mm_set1_ps(ry - y0))));
        out[1] = ddx;
        out[2] = ddy;
    }
};

// Whether the channels of an attribute come out each as one integer at every pixel of a box as the
// pipeline converts them: the channel and 1/w evaluated as (base + d/dy * fy) + d/dx * fx, the
// channel multiplied by 1 / (1/w) under perspective, and rounded to the nearest integer. The channel
// over 1/w is a ratio of affine functions, whose extremes over the box lie at its corners; the few
// roundings of an evaluation move it by at most 6 units of the last place of the sum of its terms'
// sizes (the visibility pass's bound), those of the division and the product by two in 2^23 of the
// value. Decided there, with the value within 0.4 of the integer throughout.
class UniformProof {
  public:
    // The box [bx0, bx1) x [by0, by1) of the planes.
    UniformProof(const Planes& pl, int bx0, int by0, int bx1, int by1) {
        fx_[0] = double(bx0) - pl.refx;
        fx_[1] = double(bx1 - 1) - pl.refx;
        fy_[0] = double(by0) - pl.refy;
        fy_[1] = double(by1 - 1) - pl.refy;
        mx_ = std::max(std::fabs(fx_[0]), std::fabs(fx_[1]));
        my_ = std::max(std::fabs(fy_[0]), std::fabs(fy_[1]));
        const double q0 = pl.persp ? pl.q0 : 1.0, qdy = pl.persp ? pl.qdy : 0.0,
                     qdx = pl.persp ? pl.qdx : 0.0;
        eq_ = pl.persp ? ULPS * (std::fabs(q0) + std::fabs(qdy) * my_ + std::fabs(qdx) * mx_) + TINY : 0.0;
        ok_ = std::isfinite(eq_);
        for (int i = 0; i < 4; i++) {
            q_[i] = q0 + qdy * fy_[i >> 1] + qdx * fx_[i & 1];
            // 1/w a positive normal number, far from 0 whatever the roundings.
            ok_ = ok_ && q_[i] - eq_ >= 0x1p-100;
        }
    }
    // The first `channels` channels of the planes' vector `vec`; their integers to *colour, a byte
    // each from the low one.
    bool Channels(const Planes& pl, int vec, int channels, uint32_t* colour) const {
        if (!ok_) return false;
        alignas(16) float base[4], ddx[4], ddy[4];
        _mm_store_ps(base, pl.v[vec][0]);
        _mm_store_ps(ddx, pl.v[vec][1]);
        _mm_store_ps(ddy, pl.v[vec][2]);
        uint32_t c = 0;
        for (int ch = 0; ch < channels; ch++) {
            const double a0 = base[ch], ady = ddy[ch], adx = ddx[ch];
            const double ea = ULPS * (std::fabs(a0) + std::fabs(ady) * my_ + std::fabs(adx) * mx_) + TINY;
            if (!std::isfinite(ea)) return false;
            const double k = std::nearbyint((a0 + ady * fy_[0] + adx * fx_[0]) / q_[0]);
            if (!(k >= 0.0 && k <= 255.0)) return false;
            const double lo = k - 0.4, hi = k + 0.4;
            for (int i = 0; i < 4; i++) {
                const double a = a0 + ady * fy_[i >> 1] + adx * fx_[i & 1], q = q_[i];
                if (a - ea < lo * (lo >= 0.0 ? q + eq_ : q - eq_) || a + ea > hi * (q - eq_)) return false;
            }
            c |= uint32_t(k) << (8 * ch);
        }
        *colour = c;
        return true;
    }

  private:
    static constexpr double ULPS = 6.0 * 0x1p-24, TINY = 1e-36;
    double fx_[2], fy_[2], mx_, my_, q_[4], eq_;
    bool ok_;
};

// The attribute planes of a triangle with clockwise vertices, based at the corner of its box
// [bx0, bx1) x [by0, by1).
void SolvePlanes(const PixelState& ps, const Vtx* v, int nvec, int bx0, int by0, int bx1, int by1,
                 Planes& pl) {
    pl.refx = float(bx0);
    pl.refy = float(by0);
    pl.persp = !(v[0].q == v[1].q && v[1].q == v[2].q);
    pl.nvec = uint8_t(nvec);
    PlaneSolver ps3;
    ps3.x0 = v[0].x;
    ps3.y0 = v[0].y;
    ps3.dx1 = v[1].x - v[0].x;
    ps3.dy1 = v[1].y - v[0].y;
    ps3.dx2 = v[2].x - v[0].x;
    ps3.dy2 = v[2].y - v[0].y;
    ps3.inv = float(1.0 / (double(ps3.dx1) * ps3.dy2 - double(ps3.dx2) * ps3.dy1));
    ps3.rx = pl.refx;
    ps3.ry = pl.refy;
    ps3.Scalar(v[0].q, v[1].q, v[2].q, pl.q0, pl.qdx, pl.qdy);
    ps3.Scalar(v[0].z, v[1].z, v[2].z, pl.z0, pl.zdx, pl.zdy);
    for (int i = 0; i < nvec; i++) {
        if (pl.persp)
            ps3.Vector(_mm_mul_ps(v[0].v[i], _mm_set1_ps(v[0].q)), _mm_mul_ps(v[1].v[i], _mm_set1_ps(v[1].q)),
                       _mm_mul_ps(v[2].v[i], _mm_set1_ps(v[2].q)), pl.v[i]);
        else
            ps3.Vector(v[0].v[i], v[1].v[i], v[2].v[i], pl.v[i]);
    }
    ChooseLevels(ps, pl, (v[0].x + v[1].x + v[2].x) / 3.0f, (v[0].y + v[1].y + v[2].y) / 3.0f);
    // Most of the game's triangles have one colour at their three corners: the spans that take it
    // (PixelState::uniformColours) may then take it as it is rather than convert it at each pixel. A
    // colour that changes across a triangle seldom comes out the same at every pixel, and a small
    // triangle has too few pixels to pay for the proof: not looked for.
    pl.uniform = 0;
    constexpr int SMALL_BOX = 64; // pixels
    if (!ps.uniformColours || (bx1 - bx0) * (by1 - by0) < SMALL_BOX) return;
    auto same = [&](int i) {
        return _mm_movemask_ps(
                   _mm_and_ps(_mm_cmpeq_ps(v[0].v[i], v[1].v[i]), _mm_cmpeq_ps(v[0].v[i], v[2].v[i]))) == 15;
    };
    const bool diffuse = same(0);
    const bool specular = ps.specular && same(nvec - 1);
    if (!diffuse && !specular) return;
    const UniformProof proof(pl, bx0, by0, bx1, by1);
    if (diffuse && proof.Channels(pl, 0, 4, &pl.uniformColor[0])) pl.uniform |= UNIFORM_DIFFUSE;
    if (specular && proof.Channels(pl, nvec - 1, 3, &pl.uniformColor[1])) pl.uniform |= UNIFORM_SPECULAR;
}

// Edge equations of a triangle snapped to fixed point; false when snapping collapses it.
bool SolveEdges(TriRec& r, const int64_t* X, const int64_t* Y) {
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area <= 0) return false;
    for (int e = 0; e < 3; e++) {
        int a = e, b = (e + 1) % 3;
        int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        r.a[e] = -dy;
        r.b[e] = dx;
        bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        r.c[e] = -(r.a[e] * X[a] + r.b[e] * Y[a]) - (topLeft ? 0 : 1);
    }
    return true;
}

// Copied in 16-byte registers: a library call for a few hundred bytes of variable length costs
// more than the copy, once per triangle.
inline void CopyVectors(void* to, const void* from, int count) {
    for (int i = 0; i < count; i++)
        _mm_store_ps(static_cast<float*>(to) + 4 * i, _mm_load_ps(static_cast<const float*>(from) + 4 * i));
}

struct Pt {
    float x, y;
};

// Clips a polygon to |x|, |y| <= kGuard (Sutherland-Hodgman); returns the new count.
int ClipToGuard(Pt* in, int n, Pt* scratch) {
    Pt* src = in;
    Pt* dst = scratch;
    for (int plane = 0; plane < 4; plane++) {
        auto dist = [plane](const Pt& p) {
            switch (plane) {
            case 0:
                return p.x + kGuard;
            case 1:
                return kGuard - p.x;
            case 2:
                return p.y + kGuard;
            default:
                return kGuard - p.y;
            }
        };
        int m = 0;
        for (int i = 0; i < n; i++) {
            const Pt& a = src[i];
            const Pt& b = src[(i + 1) % n];
            float da = dist(a), db = dist(b);
            if (da >= 0) dst[m++] = a;
            if ((da >= 0) != (db >= 0)) {
                float t = da / (da - db);
                dst[m++] = Pt{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            }
        }
        n = m;
        std::swap(src, dst);
        if (n < 3) return 0;
    }
    if (src != in) std::copy(src, src + n, in);
    return n;
}

} // namespace

// Runs on the worker pool at the flush.
void FinishTriangle(const PixelState& ps, const __m128* in, uint8_t* arena) {
    const TriSetup t = *reinterpret_cast<const TriSetup*>(in);
    in += kSetupVtxStart;
    Vtx v[3];
    for (Vtx& w : v) {
        _mm_storeu_ps(&w.x, *in++);
        for (uint32_t i = 0; i < t.nvec; i++)
            w.v[i] = *in++;
    }
    auto& r = *reinterpret_cast<TriRec*>(arena + t.rec);
    SolvePlanes(ps, v, int(t.nvec), t.bx0, t.by0, t.bx1, t.by1, r.pl);
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; i++) {
        X[i] = ToFixed(v[i].x);
        Y[i] = ToFixed(v[i].y);
    }
    r.h = RecHead{SolveEdges(r, X, Y) ? kRecTri : kRecNone, t.state, t.bx0, t.by0, t.bx1, t.by1};
}

void Device::SetupTriangle(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2) {
    Vtx v[3];
    Fetch(p0, v[0]);
    Fetch(p1, v[1]);
    Fetch(p2, v[2]);
    for (const Vtx& t : v)
        if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z) || !std::isfinite(t.q)) return;
    double area =
        double(v[1].x - v[0].x) * double(v[2].y - v[0].y) - double(v[1].y - v[0].y) * double(v[2].x - v[0].x);
    if (area == 0.0) return;
    DWORD cull = st.rs[D3DRS_CULLMODE];
    // Screen y runs down: a positive area is clockwise as seen.
    if ((cull == D3DCULL_CW && area > 0) || (cull == D3DCULL_CCW && area < 0)) return;
    if (area < 0) std::swap(v[1], v[2]);

    const PixelState& ps = cur_->states.back();
    const uint32_t state = uint32_t(cur_->states.size() - 1);
    float minx = std::min({v[0].x, v[1].x, v[2].x}), maxx = std::max({v[0].x, v[1].x, v[2].x});
    float miny = std::min({v[0].y, v[1].y, v[2].y}), maxy = std::max({v[0].y, v[1].y, v[2].y});
    // A pixel of margin either side; the edge equations decide coverage exactly.
    auto floorGuard = [](float f) { return FloorToInt(std::clamp(f, -kGuard, kGuard)); };
    int bx0 = std::max(ps.clipX0, -floorGuard(-minx) - 1);
    int by0 = std::max(ps.clipY0, -floorGuard(-miny) - 1);
    int bx1 = std::min(ps.clipX1, floorGuard(maxx) + 2);
    int by1 = std::min(ps.clipY1, floorGuard(maxy) + 2);
    if (bx0 >= bx1 || by0 >= by1) return;

    bool inGuard = minx >= -kGuard && maxx <= kGuard && miny >= -kGuard && maxy <= kGuard;
    if (inGuard) {
        // The record is only reserved here; the setup writes it.
        uint32_t rec = uint32_t(static_cast<uint8_t*>(Alloc(TriRecSize(nvec_))) - cur_->arena.data());
        __m128* out = AllocSetup(kSetupVtxStart + 3 * (1 + nvec_));
        *reinterpret_cast<TriSetup*>(out) = TriSetup{rec, state, uint32_t(nvec_), bx0, by0, bx1, by1};
        out += kSetupVtxStart;
        for (const Vtx& t : v) {
            _mm_store_ps(reinterpret_cast<float*>(out++), _mm_loadu_ps(&t.x));
            for (int i = 0; i < nvec_; i++)
                _mm_store_ps(reinterpret_cast<float*>(out++), t.v[i]);
        }
        Bin(rec, RecHead{kRecTri, state, bx0, by0, bx1, by1}, ps.cover != COVER_NEVER);
        return;
    }
    // Far outside the screen: clip the outline only; the planes stay those of the whole triangle.
    Planes pl;
    SolvePlanes(ps, v, nvec_, bx0, by0, bx1, by1, pl);
    Pt poly[16] = {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[2].x, v[2].y}};
    Pt scratch[16];
    int n = ClipToGuard(poly, 3, scratch);
    for (int i = 1; i + 1 < n; i++) {
        int64_t X[3], Y[3];
        const Pt* tri[3] = {&poly[0], &poly[i], &poly[i + 1]};
        for (int j = 0; j < 3; j++) {
            X[j] = ToFixed(tri[j]->x);
            Y[j] = ToFixed(tri[j]->y);
        }
        auto* r = static_cast<TriRec*>(Alloc(TriRecSize(nvec_)));
        r->h = RecHead{SolveEdges(*r, X, Y) ? kRecTri : kRecNone, state, bx0, by0, bx1, by1};
        static_assert(offsetof(Planes, v) % 16 == 0 && offsetof(TriRec, pl) % 16 == 0);
        CopyVectors(&r->pl, &pl, PlanesSize(nvec_) / 16);
        Bin(uint32_t(reinterpret_cast<uint8_t*>(r) - cur_->arena.data()), r->h, ps.cover != COVER_NEVER);
    }
}

// Lines step along the major axis; a pixel is lit when the line leaves its diamond, so the end
// pixel is left out unless LASTPIXEL asks for it.
void Device::SetupLine(const uint8_t* p0, const uint8_t* p1, bool last) {
    Vtx v[2];
    Fetch(p0, v[0]);
    Fetch(p1, v[1]);
    for (const Vtx& t : v)
        if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z) || !std::isfinite(t.q) ||
            std::fabs(t.x) > kGuard || std::fabs(t.y) > kGuard)
            return;
    float dx = v[1].x - v[0].x, dy = v[1].y - v[0].y;
    if (dx == 0.0f && dy == 0.0f) return;
    bool xMajor = std::fabs(dx) >= std::fabs(dy);
    if ((xMajor ? dx : dy) < 0) std::swap(v[0], v[1]); // step in increasing major order
    const bool reversed = (xMajor ? dx : dy) < 0;
    float a = xMajor ? v[0].x : v[0].y, b = xMajor ? v[1].x : v[1].y;
    // Pixels whose exit point (centre + 0.5 in the direction of travel) lies inside (a, b).
    int m0, m1;
    if (!reversed) {
        m0 = int(std::floor(a - 0.5f)) + 1;
        m1 = int(std::ceil(b - 0.5f));
        if (last) m1 = std::max(m1, int(std::floor(b + 0.5f)) + 1);
    } else {
        // Travelling toward smaller coordinates from b to a.
        m0 = int(std::floor(a + 0.5f)) + 1;
        m1 = int(std::ceil(b + 0.5f));
        if (last) m0 = std::min(m0, int(std::floor(a + 0.5f)));
    }
    if (m0 >= m1) return;
    const PixelState& ps = cur_->states.back();
    float slope = xMajor ? (v[1].y - v[0].y) / (v[1].x - v[0].x) : (v[1].x - v[0].x) / (v[1].y - v[0].y);
    float minorA = xMajor ? v[0].y : v[0].x;
    float n0 = minorA + (float(m0) - a) * slope, n1 = minorA + (float(m1 - 1) - a) * slope;
    int nlo = int(std::floor(std::min(n0, n1))) - 1, nhi = int(std::floor(std::max(n0, n1))) + 2;
    int bx0 = xMajor ? m0 : nlo, bx1 = xMajor ? m1 : nhi;
    int by0 = xMajor ? nlo : m0, by1 = xMajor ? nhi : m1;
    bx0 = std::max(bx0, ps.clipX0);
    by0 = std::max(by0, ps.clipY0);
    bx1 = std::min(bx1, ps.clipX1);
    by1 = std::min(by1, ps.clipY1);
    if (bx0 >= bx1 || by0 >= by1) return;

    int size = int(offsetof(LineRec, pl)) + PlanesSize(nvec_);
    auto* r = static_cast<LineRec*>(Alloc(size));
    r->h = RecHead{kRecLine, uint32_t(cur_->states.size() - 1), bx0, by0, bx1, by1};
    r->x0 = v[0].x;
    r->y0 = v[0].y;
    r->x1 = v[1].x;
    r->y1 = v[1].y;
    r->xMajor = xMajor;
    r->m0 = m0;
    r->m1 = m1;
    Planes& pl = r->pl;
    pl.refx = v[0].x;
    pl.refy = v[0].y;
    pl.persp = v[0].q != v[1].q;
    pl.nvec = uint8_t(nvec_);
    pl.uniform = 0;
    float inv = 1.0f / (b - a);
    auto grad = [&](float f0, float f1, float& base, float& ddx, float& ddy) {
        float d = (f1 - f0) * inv;
        base = f0;
        ddx = xMajor ? d : 0.0f;
        ddy = xMajor ? 0.0f : d;
    };
    grad(v[0].q, v[1].q, pl.q0, pl.qdx, pl.qdy);
    grad(v[0].z, v[1].z, pl.z0, pl.zdx, pl.zdy);
    for (int i = 0; i < nvec_; i++) {
        __m128 f0 = pl.persp ? _mm_mul_ps(v[0].v[i], _mm_set1_ps(v[0].q)) : v[0].v[i];
        __m128 f1 = pl.persp ? _mm_mul_ps(v[1].v[i], _mm_set1_ps(v[1].q)) : v[1].v[i];
        __m128 d = _mm_mul_ps(_mm_sub_ps(f1, f0), _mm_set1_ps(inv));
        pl.v[i][0] = f0;
        pl.v[i][1] = xMajor ? d : _mm_setzero_ps();
        pl.v[i][2] = xMajor ? _mm_setzero_ps() : d;
    }
    ChooseLevels(ps, pl, v[0].x, v[0].y);
    Bin(uint32_t(reinterpret_cast<uint8_t*>(r) - cur_->arena.data()), r->h, false);
}

namespace {
// The call itself, as the draw records and the frame capture keep it.
template <class R>
void DescribeDraw(R& r, D3DPRIMITIVETYPE type, UINT count, DWORD fvf, const void* data, UINT stride,
                  UINT vertices) {
    r.type = type;
    r.primitiveCount = count;
    r.fvf = fvf;
    r.stride = stride;
    const auto* p = static_cast<const BYTE*>(data);
    r.vertices.assign(p, p + size_t(stride) * vertices);
}
} // namespace

void Device::Record(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride, UINT vertices) {
    plat::D3D9DrawRecord rec{};
    DescribeDraw(rec, type, count, st.fvf, data, stride, vertices);
    std::memcpy(rec.renderState, st.rs, sizeof rec.renderState);
    std::memcpy(rec.stageState, st.tss, sizeof rec.stageState);
    std::memcpy(rec.samplerState, st.samp, sizeof rec.samplerState);
    for (int i = 0; i < kMaxStages; i++)
        rec.texture[i] = st.texture[i];
    rec.renderTarget = renderTarget;
    rec.scissor = st.scissor;
    rec.shade = st.shade;
    records.push_back(std::move(rec));
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
    if (!data || stride == 0) return D3DERR_INVALIDCALL;
    UINT vertices;
    switch (type) {
    case D3DPT_TRIANGLELIST:
        vertices = count * 3;
        break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        vertices = count + 2;
        break;
    case D3DPT_LINELIST:
        vertices = count * 2;
        break;
    case D3DPT_LINESTRIP:
        vertices = count + 1;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    if (count == 0) return D3D_OK;
    if (count > 0xFFFFF) return D3DERR_INVALIDCALL;
    if (recording) Record(type, count, data, stride, vertices);
    if (coopLevel != D3D_OK) return D3D_OK; // a lost device drops draws silently
    PollPresented();
    if (capturing) {
        plat::D3D9FrameCall call{};
        call.kind = plat::D3D9FrameCall::kDraw;
        DescribeDraw(call, type, count, st.fvf, data, stride, vertices);
        CaptureCall(std::move(call));
    }
    if (stateDirty_ && !CompileState()) return D3DERR_INVALIDCALL;
    if (int(stride) < vertexSize_) return D3DERR_INVALIDCALL;
    const auto* p = static_cast<const uint8_t*>(data);
    auto at = [&](UINT i) { return p + size_t(i) * stride; };
    if (SkipUnseen()) {
        const DrawEffect effect = cur_->states.back().effect;
        if (effect == EFFECT_NONE) return D3D_OK;
        if (effect == EFFECT_NONE_IF_DIFFUSE_CLEAR && offDiffuse_ >= 0) {
            UINT i = 0;
            while (i < vertices && at(i)[offDiffuse_ + 3] == 0)
                i++;
            if (i == vertices) return D3D_OK; // blended at alpha 0 throughout
        }
    }
    switch (type) {
    case D3DPT_TRIANGLELIST:
        for (UINT i = 0; i < count; i++)
            SetupTriangle(at(3 * i), at(3 * i + 1), at(3 * i + 2));
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every other triangle is flipped so the winding stays that of the first.
        for (UINT i = 0; i < count; i++)
            if (i & 1)
                SetupTriangle(at(i + 1), at(i), at(i + 2));
            else
                SetupTriangle(at(i), at(i + 1), at(i + 2));
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT i = 0; i < count; i++)
            SetupTriangle(at(0), at(i + 1), at(i + 2));
        break;
    case D3DPT_LINELIST: {
        bool last = cur_->states.back().lastPixel;
        for (UINT i = 0; i < count; i++)
            SetupLine(at(2 * i), at(2 * i + 1), last);
        break;
    }
    case D3DPT_LINESTRIP: {
        // Inner joints are drawn once, by the segment that starts there.
        bool last = cur_->states.back().lastPixel;
        for (UINT i = 0; i < count; i++)
            SetupLine(at(i), at(i + 1), last && i + 1 == count);
        break;
    }
    default:
        break;
    }
    return D3D_OK;
}

} // namespace d3d9sw
