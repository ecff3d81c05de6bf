// Frame capture: the calls of a frame with their states and texture images, the frame file, its
// replay, and the GAME_RECORD_FRAMES switch that saves frames of the running game.
#include "device.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace d3d9sw {

// Adds one call to the capture. The caller fills what belongs to the draw or clear, and the state
// in force is added here as full copies of the state arrays. D3D9FinishCapture later reduces those
// to differences.
void Device::CaptureCall(plat::D3D9FrameCall&& call) {
    Captured& c = captured.emplace_back();
    c.call = std::move(call);
    c.call.depth = depthSurface != nullptr;
    c.call.viewport = st.viewport;
    c.call.scissor = st.scissor;
    std::memcpy(c.rs, st.rs, sizeof c.rs);
    std::memcpy(c.tss, st.tss, sizeof c.tss);
    std::memcpy(c.samp, st.samp, sizeof c.samp);
    for (int i = 0; i < kMaxStages; i++) {
        // Only draws note their textures. A clear keeps null in every stage, which
        // D3D9FinishCapture turns into -1.
        c.texture[i] = c.call.kind == plat::D3D9FrameCall::kDraw ? st.texture[i] : nullptr;
        // The reference keeps the texture alive until DropCapture, even if the game releases it
        // within the frame. The texels are not copied here but read when the capture is finished.
        if (c.texture[i]) c.texture[i]->AddRef();
    }
    c.target = renderTarget;
    // For a level of a texture this counts on the texture itself (see Surface::AddRef), so the
    // container is still there when the capture is finished.
    c.target->AddRef();
}

// Gives back the references CaptureCall took and ends capturing. With nothing captured it only
// clears the flag.
void Device::DropCapture() {
    for (Captured& c : captured) {
        for (Texture* t : c.texture)
            if (t) t->Release();
        c.target->Release();
    }
    // The entries hold plain pointers, so they may go only after the loop above has released what
    // they point to.
    captured.clear();
    capturing = false;
}

namespace {

// GAME_RECORD_FRAMES="N:path[,N:path...]": frame N (the calls between presents N-1 and N) is
// saved to path.
struct RecordRequest {
    unsigned frame;
    std::string path;
};
// The variable is parsed once, on the first call, and the list is kept for the life of the
// process. Changing the environment later has no effect.
const std::vector<RecordRequest>& RecordRequests() {
    static const std::vector<RecordRequest> list = [] {
        std::vector<RecordRequest> out;
        const char* env = std::getenv("GAME_RECORD_FRAMES");
        if (!env) return out;
        std::string s = env;
        size_t at = 0;
        while (at < s.size()) {
            size_t end = s.find(',', at);
            if (end == std::string::npos) end = s.size();
            std::string item = s.substr(at, end - at);
            // The first colon splits the item, so a path may hold colons itself: "3:C:/a.bin"
            // gives frame 3 and "C:/a.bin". A comma always ends an item, so a path cannot contain
            // one.
            size_t colon = item.find(':');
            if (colon != std::string::npos && colon > 0) {
                unsigned long n = std::strtoul(item.c_str(), nullptr, 10);
                // strtoul stops at the colon and gives 0 when there are no digits, so "x:a.bin" is
                // dropped by n > 0. Dropped items do not stop the ones after them.
                if (n > 0 && n < 1000000) out.push_back({unsigned(n), item.substr(colon + 1)});
            }
            at = end + 1;
        }
        return out;
    }();
    return list;
}

} // namespace

// Counts presents and saves the requested frames. For a request of frame 3, the second present
// starts the capture (3 == 2 + 1) and the third one finishes and writes it. Without requests
// nothing is counted.
void Device::NotePresent() {
    const auto& requests = RecordRequests();
    if (requests.empty()) return;
    presents_++;
    for (const RecordRequest& r : requests) {
        if (r.frame == presents_ && capturing) {
            plat::D3D9Frame frame;
            // The file is written only if the capture gave at least one call. Finishing also
            // clears capturing, so a second request for the same frame finds the flag off and is
            // skipped.
            bool ok =
                plat::D3D9FinishCapture(this, &frame) && plat::D3D9WriteFrameFile(frame, r.path.c_str());
            LogLine("Frame %u %s %s (%zu calls)", presents_, ok ? "recorded to" : "could not be recorded to",
                    r.path.c_str(), frame.calls.size());
        }
    }
    // This runs after the loop above because starting a capture drops the calls held so far. The
    // other way round, a request for the next frame would discard the frame just ended.
    for (const RecordRequest& r : requests)
        if (r.frame == presents_ + 1) plat::D3D9StartCapture(this);
}

} // namespace d3d9sw

namespace plat {

using d3d9sw::Device;
using d3d9sw::kMaxStages;

// Calls left from an earlier capture are discarded. The flag is set last because DropCapture
// clears it.
void D3D9StartCapture(IDirect3DDevice9* device) {
    auto* d = static_cast<Device*>(device);
    d->DropCapture();
    d->capturing = true;
}

// Turns the captured calls into a frame that stands without the device: texture pointers become
// indices into frame->textures, and state arrays become lists of changes. The capture ends
// whatever the result, which is false when no call could be kept.
bool D3D9FinishCapture(IDirect3DDevice9* device, D3D9Frame* frame) {
    auto* d = static_cast<Device*>(device);
    *frame = D3D9Frame{};
    frame->width = d->backBuffer->width;
    frame->height = d->backBuffer->height;
    frame->format = d->backBuffer->format;
    frame->depth = d->autoDepth != nullptr;
    // A texture used by many calls, as a source or as a target, is stored once and shares one
    // index.
    std::map<d3d9sw::Texture*, int> index;
    auto textureIndex = [&](d3d9sw::Texture* t) {
        auto it = index.find(t);
        if (it != index.end()) return it->second;
        D3D9FrameTexture ft;
        ft.width = t->levels[0]->width;
        ft.height = t->levels[0]->height;
        // Only the render-target bit is kept. The replay picks the memory pool by it, and
        // ParseFrame demands it of every texture used as a target.
        ft.usage = t->usage & D3DUSAGE_RENDERTARGET;
        for (d3d9sw::Surface* s : t->levels)
            ft.levels.emplace_back(s->pixels.begin(), s->pixels.end());
        frame->textures.push_back(std::move(ft));
        return index[t] = int(frame->textures.size() - 1);
    };
    d->Flush(); // render-target textures hold what the frame drew into them
    const Device::Captured* prev = nullptr;
    for (Device::Captured& c : d->captured) {
        D3D9FrameCall call = c.call;
        // -1 stands for the back buffer; other targets are named by the index of the texture they
        // belong to.
        if (c.target == d->backBuffer)
            call.target = -1;
        else if (c.target->container)
            call.target = textureIndex(c.target->container);
        else
            continue; // a plain surface target: not replayable
        for (int i = 0; i < kMaxStages; i++)
            call.texture[i] = c.texture[i] ? textureIndex(c.texture[i]) : -1;
        // Adds an entry for each value that differs from the call before, or for every value when
        // there is none. If only render state 7 went from 1 to 0, the call gets the single entry
        // {0, 0, 7, 0}. Group 0 is render states, 1 texture stage states, 2 sampler states.
        auto diff = [&](uint8_t group, uint8_t stage, const DWORD* now, const DWORD* before, int n) {
            for (int i = 0; i < n; i++)
                if (!before || now[i] != before[i])
                    call.states.push_back(D3D9FrameState{group, stage, uint16_t(i), now[i]});
        };
        diff(0, 0, c.rs, prev ? prev->rs : nullptr, D3D9_RENDERSTATE_COUNT);
        for (int s = 0; s < kMaxStages; s++) {
            diff(1, uint8_t(s), c.tss[s], prev ? prev->tss[s] : nullptr, D3D9_STAGESTATE_COUNT);
            diff(2, uint8_t(s), c.samp[s], prev ? prev->samp[s] : nullptr, D3D9_SAMPLERSTATE_COUNT);
        }
        frame->calls.push_back(std::move(call));
        // Calls skipped above do not get here, so the next differences are taken against the last
        // call that was kept, which is the one the replay will have run before it.
        prev = &c;
    }
    // Must follow the loop: it releases the textures whose pixels are read there and frees the
    // entries prev points into.
    d->DropCapture();
    return !frame->calls.empty();
}

namespace {

// D3D9LoadFrame accepts this number alone, so a change of the layout needs a new one.
constexpr uint32_t kFrameVersion = 1;
// 134,217,728 bytes: the largest unpacked size a file header may state.
constexpr size_t kMaxFrameBytes = size_t(128) << 20;

// Appends values byte for byte in the machine's own order, without padding between them. Reader
// expects the same order.
class Writer {
  public:
    void U32(uint32_t v) { Bytes(&v, 4); }
    void F32(float v) { Bytes(&v, 4); }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    std::vector<uint8_t> out;
};

// A cursor over memory it does not own, so the buffer must outlive it. A read that does not fit
// returns false and moves nothing.
class Reader {
  public:
    Reader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
    bool U32(uint32_t& v) { return Bytes(&v, 4); }
    bool I32(int& v) { return Bytes(&v, 4); }
    bool F32(float& v) { return Bytes(&v, 4); }
    bool Bytes(void* to, size_t n) {
        // Compares n with what is left instead of forming p_ + n, which could run past the end of
        // the buffer for a large n.
        if (size_t(end_ - p_) < n) return false;
        std::memcpy(to, p_, n);
        p_ += n;
        return true;
    }
    size_t Left() const { return size_t(end_ - p_); }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
};

void PutRect(Writer& w, LONG a, LONG b, LONG c, LONG d) {
    w.U32(uint32_t(a));
    w.U32(uint32_t(b));
    w.U32(uint32_t(c));
    w.U32(uint32_t(d));
}

bool GetRect(Reader& r, LONG& a, LONG& b, LONG& c, LONG& d) {
    // The values are read aside first, so the caller's rectangle changes only when all four are
    // there.
    int v[4];
    for (int& x : v)
        if (!r.I32(x)) return false;
    a = v[0];
    b = v[1];
    c = v[2];
    d = v[3];
    return true;
}

// Level sizes as the device makes them: halved, at least 1.
UINT LevelSize(UINT size, size_t level) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the early answer. For a size of
    // 100, level 3 gives 12, and level 7 gives 0, raised to 1.
    return level >= 32 ? 1 : std::max<UINT>(size >> level, 1);
}

// Reads the fields in exactly the order D3D9SaveFrame writes them, so the two must change
// together. On false the frame may be half filled; D3D9LoadFrame empties it.
bool ParseFrame(Reader& r, D3D9Frame* f) {
    uint32_t format, depth, ntex, ncalls;
    if (!r.U32(f->width) || !r.U32(f->height) || !r.U32(format) || !r.U32(depth) || !r.U32(ntex))
        return false;
    if (f->width == 0 || f->height == 0 || f->width > 16384 || f->height > 16384 || ntex > 4096) return false;
    f->format = D3DFORMAT(format);
    if (!d3d9sw::IsColorFormat(f->format)) return false;
    f->depth = depth != 0;
    f->textures.resize(ntex);
    for (D3D9FrameTexture& t : f->textures) {
        uint32_t nlevels;
        if (!r.U32(t.width) || !r.U32(t.height) || !r.U32(t.usage) || !r.U32(nlevels)) return false;
        // A side of 4096 halves down to 1 in 13 levels, which is where the limit on nlevels comes
        // from.
        if (t.width == 0 || t.height == 0 || t.width > 4096 || t.height > 4096 || nlevels == 0 ||
            nlevels > 13)
            return false;
        t.levels.resize(nlevels);
        for (size_t l = 0; l < nlevels; l++) {
            size_t words = size_t(LevelSize(t.width, l)) * LevelSize(t.height, l);
            // Checked before the resize, so a size the data cannot fill allocates nothing. It also
            // means the read below cannot fail, which is why its result is not looked at.
            if (r.Left() / 4 < words) return false;
            t.levels[l].resize(words);
            r.Bytes(t.levels[l].data(), words * 4);
        }
    }
    if (!r.U32(ncalls) || ncalls > 1000000) return false;
    f->calls.resize(ncalls);
    for (D3D9FrameCall& c : f->calls) {
        uint32_t depthOn, nstates;
        if (!r.U32(c.kind) || c.kind > D3D9FrameCall::kClear || !r.I32(c.target) || !r.U32(depthOn))
            return false;
        if (c.target < -1 || c.target >= int(ntex)) return false;
        // The replay binds this texture as a render target, so it has to be created as one.
        if (c.target >= 0 && !(f->textures[size_t(c.target)].usage & D3DUSAGE_RENDERTARGET)) return false;
        c.depth = depthOn != 0;
        D3DVIEWPORT9& v = c.viewport;
        if (!r.U32(v.X) || !r.U32(v.Y) || !r.U32(v.Width) || !r.U32(v.Height) || !r.F32(v.MinZ) ||
            !r.F32(v.MaxZ))
            return false;
        if (!GetRect(r, c.scissor.left, c.scissor.top, c.scissor.right, c.scissor.bottom)) return false;
        // A state takes 8 bytes: group 1, stage 1, index 2, value 4. With the count checked here,
        // the reads in the loop need no checks of their own.
        if (!r.U32(nstates) || r.Left() / 8 < nstates) return false;
        c.states.resize(nstates);
        for (D3D9FrameState& s : c.states) {
            r.Bytes(&s.group, 1);
            r.Bytes(&s.stage, 1);
            r.Bytes(&s.index, 2);
            r.Bytes(&s.value, 4);
            // A group above 2 gets the sampler limit for the moment and is refused by the test
            // that follows.
            const int limit = s.group == 0   ? D3D9_RENDERSTATE_COUNT
                              : s.group == 1 ? D3D9_STAGESTATE_COUNT
                                             : D3D9_SAMPLERSTATE_COUNT;
            if (s.group > 2 || s.stage >= kMaxStages || s.index >= limit) return false;
        }
        if (c.kind == D3D9FrameCall::kDraw) {
            uint32_t type, nbytes;
            if (!r.U32(type) || !r.U32(c.primitiveCount) || !r.U32(c.fvf) || !r.U32(c.stride)) return false;
            c.type = D3DPRIMITIVETYPE(type);
            for (int& t : c.texture)
                if (!r.I32(t) || t < -1 || t >= int(ntex)) return false;
            if (!r.U32(nbytes) || nbytes > r.Left()) return false;
            // The device reads as many vertices as the primitive count says: they must be there.
            uint64_t n = c.primitiveCount;
            // Two triangles as a list need 6 vertices, as a strip or fan 4. At a stride of 24 that
            // is 144 or 96 bytes.
            uint64_t need = type == D3DPT_TRIANGLELIST ? n * 3
                            : type == D3DPT_LINELIST   ? n * 2
                            : type == D3DPT_LINESTRIP  ? n + 1
                                                       : n + 2;
            if (c.stride == 0 || need * c.stride > nbytes) return false;
            c.vertices.resize(nbytes);
            r.Bytes(c.vertices.data(), nbytes);
        } else {
            uint32_t nrects;
            if (!r.U32(c.flags) || !r.U32(c.color) || !r.F32(c.z) || !r.U32(nrects) || r.Left() / 16 < nrects)
                return false;
            c.rects.resize(nrects);
            for (D3DRECT& q : c.rects)
                if (!GetRect(r, q.x1, q.y1, q.x2, q.y2)) return false;
        }
    }
    // Bytes left over mean the data does not follow this layout, so the frame is refused.
    return r.Left() == 0;
}

} // namespace

// Writes the frame into one plain block, then packs it with zlib behind a 12-byte header: tag,
// version and unpacked size. Returns an empty vector when packing fails.
std::vector<uint8_t> D3D9SaveFrame(const D3D9Frame& f) {
    Writer w;
    w.U32(f.width);
    w.U32(f.height);
    w.U32(uint32_t(f.format));
    w.U32(f.depth);
    w.U32(uint32_t(f.textures.size()));
    for (const D3D9FrameTexture& t : f.textures) {
        w.U32(t.width);
        w.U32(t.height);
        w.U32(t.usage);
        w.U32(uint32_t(t.levels.size()));
        // The length of a level is not stored. ParseFrame works it out from the texture's size, so
        // each level must hold exactly the words LevelSize gives.
        for (const auto& l : t.levels)
            w.Bytes(l.data(), l.size() * 4);
    }
    w.U32(uint32_t(f.calls.size()));
    for (const D3D9FrameCall& c : f.calls) {
        w.U32(c.kind);
        // The back buffer's -1 is stored as 0xFFFFFFFF and comes back as -1 through Reader::I32.
        w.U32(uint32_t(c.target));
        w.U32(c.depth);
        const D3DVIEWPORT9& v = c.viewport;
        w.U32(v.X);
        w.U32(v.Y);
        w.U32(v.Width);
        w.U32(v.Height);
        w.F32(v.MinZ);
        w.F32(v.MaxZ);
        PutRect(w, c.scissor.left, c.scissor.top, c.scissor.right, c.scissor.bottom);
        w.U32(uint32_t(c.states.size()));
        for (const D3D9FrameState& s : c.states) {
            w.Bytes(&s.group, 1);
            w.Bytes(&s.stage, 1);
            w.Bytes(&s.index, 2);
            w.Bytes(&s.value, 4);
        }
        if (c.kind == D3D9FrameCall::kDraw) {
            w.U32(uint32_t(c.type));
            w.U32(c.primitiveCount);
            w.U32(c.fvf);
            w.U32(c.stride);
            for (int t : c.texture)
                w.U32(uint32_t(t));
            w.U32(uint32_t(c.vertices.size()));
            w.Bytes(c.vertices.data(), c.vertices.size());
        } else {
            w.U32(c.flags);
            w.U32(c.color);
            w.F32(c.z);
            w.U32(uint32_t(c.rects.size()));
            for (const D3DRECT& q : c.rects)
                PutRect(w, q.x1, q.y1, q.x2, q.y2);
        }
    }
    // compressBound gives the worst case, so the buffer is large enough for any content. compress2
    // then puts the real length into packed, and the vector is cut to it.
    uLongf packed = compressBound(uLong(w.out.size()));
    std::vector<uint8_t> out(12 + packed);
    std::memcpy(out.data(), "GFRM", 4);
    const uint32_t head[2] = {kFrameVersion, uint32_t(w.out.size())};
    std::memcpy(out.data() + 4, head, 8);
    if (compress2(out.data() + 12, &packed, w.out.data(), uLong(w.out.size()), 9) != Z_OK) return {};
    out.resize(12 + packed);
    return out;
}

// Checks the header, unpacks the body and parses it. The frame is emptied first and again after a
// failed parse, so false always leaves it empty.
bool D3D9LoadFrame(const uint8_t* data, size_t size, D3D9Frame* frame) {
    *frame = D3D9Frame{};
    uint32_t head[2];
    if (!data || size < 12 || std::memcmp(data, "GFRM", 4) != 0) return false;
    std::memcpy(head, data + 4, 8);
    // The stated size is checked before that much memory is taken.
    if (head[0] != kFrameVersion || head[1] == 0 || head[1] > kMaxFrameBytes) return false;
    std::vector<uint8_t> raw(head[1]);
    uLongf got = uLongf(raw.size());
    // uncompress also succeeds when the data unpacks to less than the buffer holds, so the length
    // must be compared as well.
    if (uncompress(raw.data(), &got, data + 12, uLong(size - 12)) != Z_OK || got != raw.size()) return false;
    Reader r(raw.data(), raw.size());
    if (ParseFrame(r, frame)) return true;
    *frame = D3D9Frame{};
    return false;
}

// Writes beside the target and renames at the end, so a failed write leaves no partial file under
// the final name.
bool D3D9WriteFrameFile(const D3D9Frame& frame, const char* path) {
    std::vector<uint8_t> bytes = D3D9SaveFrame(frame);
    if (bytes.empty()) return false;
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may fail to reach the disk only at fclose, so its result counts too. It stands
    // first in the expression so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

// Reading stops soon after kMaxFrameBytes, at most one buffer beyond it. A file that cannot be
// opened leaves the frame as it was, while one that cannot be parsed leaves it empty.
bool D3D9ReadFrameFile(const char* path, D3D9Frame* frame) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() <= kMaxFrameBytes)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return D3D9LoadFrame(bytes.data(), bytes.size(), frame);
}

// Rebuilds the captured textures on the device and remembers its current target and depth surface,
// which the destructor puts back.
D3D9FrameReplay::D3D9FrameReplay(IDirect3DDevice9* device, const D3D9Frame& frame)
    : device_(device), frame_(frame) {
    for (const D3D9FrameTexture& t : frame.textures) {
        IDirect3DTexture9* tex = nullptr;
        const bool target = t.usage & D3DUSAGE_RENDERTARGET;
        // Direct3D 9 takes render targets only in the default pool. If creation fails, tex stays
        // null.
        device->CreateTexture(t.width, t.height, UINT(t.levels.size()), t.usage, D3DFMT_A8R8G8B8,
                              target ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &tex, nullptr);
        IDirect3DSurface9* level0 = nullptr;
        if (tex) {
            // The device keeps A8R8G8B8 words whatever the format: the captured words go back as
            // they were.
            auto* sw = static_cast<d3d9sw::Texture*>(tex);
            for (size_t l = 0; l < t.levels.size() && l < sw->levels.size(); l++) {
                auto& px = sw->levels[l]->pixels;
                std::copy(t.levels[l].begin(), t.levels[l].begin() + std::min(t.levels[l].size(), px.size()),
                          px.begin());
            }
            // The words were written past LockRect and UnlockRect, so the texture has to be told
            // of the change as UnlockRect would do.
            sw->PixelsChanged();
            tex->GetSurfaceLevel(0, &level0);
        }
        // Null entries are added too, because calls address both lists by the texture's index in
        // the frame.
        textures_.push_back(tex);
        targets_.push_back(level0);
    }
    device->GetRenderTarget(0, &back_);
    device->GetDepthStencilSurface(&depth_);
}

// Binds the saved surfaces and clears the texture stages before releasing the replay's own
// objects. Render, stage and sampler states stay as the replay set them.
D3D9FrameReplay::~D3D9FrameReplay() {
    device_->SetRenderTarget(0, back_);
    device_->SetDepthStencilSurface(depth_);
    for (DWORD i = 0; i < 8; i++)
        device_->SetTexture(i, nullptr);
    for (IDirect3DSurface9* s : targets_)
        if (s) s->Release();
    for (IDirect3DTexture9* t : textures_)
        if (t) t->Release();
    if (back_) back_->Release();
    if (depth_) depth_->Release();
}

// Runs the calls in order and passes on only what changes between them. The order matters because
// each call carries just its state differences from the one before.
void D3D9FrameReplay::Run() {
    IDirect3DDevice9* d = device_;
    // -1 already means the back buffer or no texture, so -2 marks "not set yet" and makes the
    // first call bind everything. The depth below can use -1, as it is otherwise 0 or 1.
    int target = -2, tex[8] = {-2, -2, -2, -2, -2, -2, -2, -2};
    int depth = -1;
    DWORD fvf = 0xFFFFFFFF;
    const D3D9FrameCall* prev = nullptr;
    for (const D3D9FrameCall& c : frame_.calls) {
        if (c.target != target) {
            IDirect3DSurface9* s = c.target < 0 ? back_ : targets_[size_t(c.target)];
            if (!s) continue;
            d->SetRenderTarget(0, s);
            target = c.target;
        }
        if (int(c.depth) != depth) {
            d->SetDepthStencilSurface(c.depth ? depth_ : nullptr);
            depth = c.depth;
        }
        for (const D3D9FrameState& s : c.states) {
            if (s.group == 0)
                d->SetRenderState(D3DRENDERSTATETYPE(s.index), s.value);
            else if (s.group == 1)
                d->SetTextureStageState(s.stage, D3DTEXTURESTAGESTATETYPE(s.index), s.value);
            else
                d->SetSamplerState(s.stage, D3DSAMPLERSTATETYPE(s.index), s.value);
        }
        // A target change resets the viewport and scissor.
        const bool retarget = !prev || prev->target != c.target;
        if (retarget || std::memcmp(&prev->viewport, &c.viewport, sizeof c.viewport) != 0) {
            D3DVIEWPORT9 vp = c.viewport;
            d->SetViewport(&vp);
        }
        if (retarget || std::memcmp(&prev->scissor, &c.scissor, sizeof c.scissor) != 0)
            d->SetScissorRect(&c.scissor);
        // Set before the branch for clears, so a draw after a clear compares its viewport and
        // scissor with those the clear used.
        prev = &c;
        if (c.kind == D3D9FrameCall::kClear) {
            // No rectangles means a null pointer with count 0, which clears the whole viewport.
            d->Clear(DWORD(c.rects.size()), c.rects.empty() ? nullptr : c.rects.data(), c.flags, c.color, c.z,
                     0);
            continue;
        }
        for (int i = 0; i < 8; i++)
            if (c.texture[i] != tex[i]) {
                d->SetTexture(DWORD(i), c.texture[i] < 0 ? nullptr : textures_[size_t(c.texture[i])]);
                tex[i] = c.texture[i];
            }
        if (c.fvf != fvf) {
            d->SetFVF(c.fvf);
            fvf = c.fvf;
        }
        d->DrawPrimitiveUP(c.type, c.primitiveCount, c.vertices.data(), c.stride);
    }
    // Leaves the back buffer bound when the last call drew into a texture, and also when there
    // were no calls.
    if (target != -1) d->SetRenderTarget(0, back_);
}

} // namespace plat
