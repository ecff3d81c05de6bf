// ID3DXLine: each segment of a polyline becomes a quad of the line's width, drawn untextured in
// the line's colour with alpha blending; Begin saves the states it sets and End restores them.
#include "d3dx/saved_states.h"
#include "d3dx9.h"
#include "d3dx/device_child.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace {

struct LineVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
};
constexpr DWORD kLineFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
static_assert(sizeof(LineVertex) == 20);

// Draw works alone or between Begin and End; a caller with several polylines can bracket them to
// save and restore the states once.
class Line final : public plat::DeviceChild<ID3DXLine> {
  public:
    explicit Line(IDirect3DDevice9* device) : DeviceChild(device) {}

    HRESULT Begin() override {
        // A second Save would record the line's own states over the caller's, so nesting is
        // refused.
        if (begun_) return D3DERR_INVALIDCALL;
        saved_.Save(device_);
        IDirect3DDevice9* d = device_;
        d3dx_detail::Set2DStates(
            d, {.depthOff = true, .blend = true, .alphaTest = false, .textured = false, .linear = false});
        d->SetTexture(0, nullptr);
        d->SetFVF(kLineFvf);
        begun_ = true;
        return D3D_OK;
    }

    HRESULT Draw(const D3DXVECTOR2* points, DWORD count, D3DCOLOR color) override {
        if (!points || count < 2) return D3DERR_INVALIDCALL;
        // Outside a Begin/End pair, Draw opens and closes one of its own.
        const bool own = !begun_;
        if (own) Begin();
        vertices_.clear();
        const float half = width_ * 0.5f;
        // count points make count - 1 segments. Each quad stands alone, with no join filled in at
        // the corners.
        for (DWORD i = 0; i + 1 < count; ++i) {
            const D3DXVECTOR2 p = points[i], q = points[i + 1];
            float dx = q.x - p.x, dy = q.y - p.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // Coinciding points have no direction and would divide by zero below. The negated
            // comparison also catches NaN, and isfinite an overflowed length.
            if (!(len > 0.0f) || !std::isfinite(len)) continue;
            // The normal, half a width long: the quad spans +-w/2 across the segment.
            const float nx = -dy / len * half, ny = dx / len * half;
            // From (0, 0) to (10, 0) at width 4, half is 2 and the normal (0, 2): a and b are (0,
            // 2) and (0, -2), c and d are (10, 2) and (10, -2).
            const LineVertex a{p.x + nx, p.y + ny, 0, 1, color}, b{p.x - nx, p.y - ny, 0, 1, color};
            const LineVertex c{q.x + nx, q.y + ny, 0, 1, color}, d{q.x - nx, q.y - ny, 0, 1, color};
            vertices_.insert(vertices_.end(), {a, b, c, c, b, d});
        }
        HRESULT hr = D3D_OK;
        // When every segment was skipped there is nothing to send, and the call still succeeds.
        if (!vertices_.empty())
            hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices_.size() / 3), vertices_.data(),
                                          sizeof(LineVertex));
        // Runs whether or not the draw succeeded, so the caller's states come back either way.
        if (own) End();
        return hr;
    }

    HRESULT End() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        saved_.Restore(device_);
        begun_ = false;
        return D3D_OK;
    }

    HRESULT SetWidth(float width) override {
        // Written as a negated >= so that NaN is refused along with negative widths. Zero passes
        // and gives quads without area.
        if (!(width >= 0.0f) || !std::isfinite(width)) return D3DERR_INVALIDCALL;
        width_ = width;
        return D3D_OK;
    }
    float GetWidth() override { return width_; }
    HRESULT SetAntialias(BOOL antialias) override {
        antialias_ = antialias;
        return D3D_OK;
    }
    BOOL GetAntialias() override { return antialias_; }
    HRESULT SetGLLines(BOOL glLines) override {
        glLines_ = glLines;
        return D3D_OK;
    }
    BOOL GetGLLines() override { return glLines_; }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

  private:
    ~Line() override = default;

    float width_ = 1.0f;
    BOOL antialias_ = FALSE, glLines_ = FALSE;
    bool begun_ = false;
    d3dx_detail::SavedStates saved_;
    // Refilled by each Draw and kept only to reuse its memory.
    std::vector<LineVertex> vertices_;
};

} // namespace

// The out pointer is cleared before the device check, so a missing device leaves null behind.
HRESULT D3DXCreateLine(LPDIRECT3DDEVICE9 device, LPD3DXLINE* line) {
    if (!line) return D3DERR_INVALIDCALL;
    *line = nullptr;
    if (!device) return D3DERR_INVALIDCALL;
    *line = new Line(device);
    return D3D_OK;
}
