// ID3DXSprite: quads queued in screen pixels and drawn through the device at Flush/End, with the
// sprite's states set at Begin and the caller's put back at End.
#include "d3dx/saved_states.h"
#include "d3dx9.h"
#include "d3dx/device_child.h"

#include <atomic>
#include <vector>

namespace {

// The field order has to follow the order the FVF flags imply: position with rhw, diffuse colour,
// then one pair of texture coordinates. Seven 4-byte fields make the 28 bytes asserted below.
struct SpriteVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
// XYZRHW marks the vertices as already in screen space, so the device applies no world, view or
// projection matrix. Draw therefore has to apply transform_ itself.
constexpr DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(SpriteVertex) == 28);

class Sprite final : public plat::DeviceChild<ID3DXSprite> {
  public:
    explicit Sprite(IDirect3DDevice9* device) : DeviceChild(device) { D3DXMatrixIdentity(&transform_); }

    HRESULT GetTransform(D3DXMATRIX* transform) override {
        if (!transform) return D3DERR_INVALIDCALL;
        *transform = transform_;
        return D3D_OK;
    }
    HRESULT SetTransform(const D3DXMATRIX* transform) override {
        if (!transform) return D3DERR_INVALIDCALL;
        // Draw applies the transform while queuing, so a change affects later quads only and needs
        // no Flush first.
        transform_ = *transform;
        return D3D_OK;
    }

    HRESULT Begin(DWORD flags) override {
        // A second Begin before End is refused; it would save the sprite's own states over the
        // caller's.
        if (begun_) return D3DERR_INVALIDCALL;
        flags_ = flags;
        // Saving has to come before SetStates. With the do-not-save flag saved_ stays empty, and
        // the Restore in End then does nothing.
        if (!(flags & D3DXSPRITE_DONOTSAVESTATE)) saved_.Save(device_);
        SetStates();
        begun_ = true;
        return D3D_OK;
    }

    HRESULT Draw(LPDIRECT3DTEXTURE9 texture, const RECT* srcRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR color) override {
        if (!begun_ || !texture) return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC desc;
        // A zero size is refused because the texture coordinates are divided by it.
        if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
            return D3DERR_INVALIDCALL;
        RECT r = srcRect ? *srcRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
        const float w = float(r.right - r.left), h = float(r.bottom - r.top);
        // The centre is subtracted before the transform, so that point of the image lands on
        // position and is the pivot when position is the origin.
        const float ox = (position ? position->x : 0.0f) - (center ? center->x : 0.0f);
        const float oy = (position ? position->y : 0.0f) - (center ? center->y : 0.0f);
        const float oz = (position ? position->z : 0.0f) - (center ? center->z : 0.0f);
        // Texels become 0 to 1 coordinates: in a texture 64 wide, left 16 and right 48 give u from
        // 0.25 to 0.75.
        const float iw = 1.0f / float(desc.Width), ih = 1.0f / float(desc.Height);
        const float u0 = float(r.left) * iw, u1 = float(r.right) * iw;
        const float v0 = float(r.top) * ih, v1 = float(r.bottom) * ih;
        const D3DXMATRIX& m = transform_;
        // Corners through the transform; the half-pixel shift puts texel centres on pixel centres.
        auto corner = [&](float x, float y, float u, float v) {
            x += ox;
            y += oy;
            float sx = x * m._11 + y * m._21 + oz * m._31 + m._41;
            float sy = x * m._12 + y * m._22 + oz * m._32 + m._42;
            float sz = x * m._13 + y * m._23 + oz * m._33 + m._43;
            // Depth is clamped to 0 to 1, and rhw is 1 because there is no perspective.
            return SpriteVertex{sx - 0.5f, sy - 0.5f, sz < 0.0f ? 0.0f : (sz > 1.0f ? 1.0f : sz), 1.0f, color,
                                u,         v};
        };
        const SpriteVertex a = corner(0, 0, u0, v0), b = corner(w, 0, u1, v0);
        const SpriteVertex c = corner(0, h, u0, v1), d = corner(w, h, u1, v1);
        // Only the latest run can grow, which keeps the drawing order: textures A, B, A make three
        // runs. Each run holds its own reference, so the caller may release the texture before the
        // flush.
        if (runs_.empty() || runs_.back().texture != texture) {
            texture->AddRef();
            runs_.push_back(Run{texture, 0});
        }
        // Two triangles, a-b-c and c-b-d, share the diagonal from b to c, giving six vertices per
        // quad.
        vertices_.insert(vertices_.end(), {a, b, c, c, b, d});
        runs_.back().quads++;
        return D3D_OK;
    }

    HRESULT Flush() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        DrawQueued();
        return D3D_OK;
    }

    HRESULT End() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        // The queue is drawn while the sprite's states are still set; only then do the caller's
        // return.
        DrawQueued();
        saved_.Restore(device_);
        begun_ = false;
        return D3D_OK;
    }

    // Nothing lives in the default pool.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

  private:
    // Quads queued but not drawn still hold texture references, released here.
    ~Sprite() override { DropQueued(); }

    struct Run {
        IDirect3DTexture9* texture;
        UINT quads;
    };

    void SetStates() {
        // The alpha test goes along with blending, so fully transparent pixels write no depth. The
        // depth states stay as the caller set them.
        const bool blend = (flags_ & D3DXSPRITE_ALPHABLEND) != 0;
        d3dx_detail::Set2DStates(
            device_,
            {.depthOff = false, .blend = blend, .alphaTest = blend, .textured = true, .linear = true});
    }

    // One draw per run of quads sharing a texture, in the order they were queued.
    void DrawQueued() {
        if (runs_.empty()) return;
        device_->SetFVF(kSpriteFvf);
        size_t first = 0;
        for (const Run& run : runs_) {
            device_->SetTexture(0, run.texture);
            device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, run.quads * 2, vertices_.data() + first,
                                     sizeof(SpriteVertex));
            // Runs lie back to back in vertices_: with runs of 3 and 2 quads, the second starts at
            // vertex 18.
            first += size_t(run.quads) * 6;
        }
        DropQueued();
    }

    void DropQueued() {
        // Gives back the one reference taken when each run was opened.
        for (const Run& run : runs_)
            run.texture->Release();
        runs_.clear();
        vertices_.clear();
    }

    D3DXMATRIX transform_;
    DWORD flags_ = 0;
    bool begun_ = false;
    d3dx_detail::SavedStates saved_;
    std::vector<Run> runs_;
    std::vector<SpriteVertex> vertices_;
};

} // namespace

HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 device, LPD3DXSPRITE* sprite) {
    if (!sprite) return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    // The output is already null here, so a missing device does not leave an old pointer behind.
    if (!device) return D3DERR_INVALIDCALL;
    *sprite = new Sprite(device);
    return D3D_OK;
}
