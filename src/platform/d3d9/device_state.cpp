// Device states: defaults, setters and getters. Setters that change what pixels come out mark the
// compiled pixel state dirty; the next draw snapshots it.
#include "device.h"

#include <cstring>

namespace d3d9sw {

// Holds the device's Direct3D 9 state as raw DWORD tables plus the bound textures, vertex format,
// viewport and scissor. Setters store into st and raise stateDirty_; DrawPrimitiveUP then has
// CompileState turn st into a PixelState before it sets up triangles or lines, so triangles
// already queued keep the states they were drawn with. Getters read st back and leave the flag
// alone. SetDefaultStates works on a bare DeviceState and cannot reach stateDirty_, so its caller
// has to see to that.
static DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// The state passed in must be zeroed or hold live texture pointers, because the bound textures are
// released before anything is reset.
void SetDefaultStates(DeviceState& s, UINT width, UINT height) {
    for (int i = 0; i < kMaxStages; i++)
        if (s.texture[i]) s.texture[i]->Release();
    // Has to follow the releases: it wipes the texture pointers, and their references would leak.
    // States not listed below stay 0, which leaves blending, the alpha test and the scissor test
    // off.
    std::memset(&s, 0, sizeof s);
    DWORD* rs = s.rs;
    rs[D3DRS_ZENABLE] = D3DZB_TRUE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float states travel as their bit pattern, not as a converted number: 1.0f is stored as
    // 0x3F800000.
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    for (int i = 0; i < kMaxStages; i++) {
        DWORD* t = s.tss[i];
        // CompileState stops at the first stage whose COLOROP is DISABLE, so by default only stage
        // 0 takes part.
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = DWORD(i);
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        DWORD* sp = s.samp[i];
        sp[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sp[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sp[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sp[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sp[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sp[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sp[D3DSAMP_MAXANISOTROPY] = 1;
    }
    s.viewport = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
    s.scissor = RECT{0, 0, LONG(width), LONG(height)};
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (DWORD(state) >= D3D9_RENDERSTATE_COUNT) return D3DERR_INVALIDCALL;
    // Writing the value already held leaves the flag alone, so the next draw can reuse the last
    // PixelState instead of adding another to the batch.
    if (st.rs[state] != value) {
        st.rs[state] = value;
        stateDirty_ = true;
    }
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (DWORD(state) >= D3D9_RENDERSTATE_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = st.rs[state];
    return D3D_OK;
}

// Values are stored unchecked; CompileState later treats an operation outside DISABLE to SUBTRACT
// as MODULATE.
HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= kMaxStages || DWORD(type) >= D3D9_STAGESTATE_COUNT) return D3DERR_INVALIDCALL;
    if (st.tss[stage][type] != value) {
        st.tss[stage][type] = value;
        stateDirty_ = true;
    }
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= kMaxStages || DWORD(type) >= D3D9_STAGESTATE_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = st.tss[stage][type];
    return D3D_OK;
}

// Values are kept as given for GetSamplerState, while CompileState reduces the MAG and MIN filters
// to point or linear, so anisotropic draws as linear.
HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= kMaxStages || DWORD(type) >= D3D9_SAMPLERSTATE_COUNT) return D3DERR_INVALIDCALL;
    if (st.samp[sampler][type] != value) {
        st.samp[sampler][type] = value;
        stateDirty_ = true;
    }
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (sampler >= kMaxStages || DWORD(type) >= D3D9_SAMPLERSTATE_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = st.samp[sampler][type];
    return D3D_OK;
}

// The stage owns one reference to its texture; null unbinds.
HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* tex) {
    if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
    // Every texture of this device is a Texture; nothing else implements the interface.
    Texture* t = static_cast<Texture*>(tex);
    if (st.texture[stage] == t) return D3D_OK;
    if (t) t->AddRef();
    // Triangles still queued are unaffected: CompileState took a separate reference for the batch,
    // dropped in EndBatch.
    if (st.texture[stage]) st.texture[stage]->Release();
    st.texture[stage] = t;
    stateDirty_ = true;
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
    if (stage >= kMaxStages || !out) return D3DERR_INVALIDCALL;
    *out = st.texture[stage];
    // The caller receives its own reference and must release it; an empty stage yields null and
    // still succeeds.
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

// Any format is accepted here. One without XYZRHW positions makes CompileState fail, and the draw
// returns D3DERR_INVALIDCALL.
HRESULT Device::SetFVF(DWORD fvf) {
    if (st.fvf != fvf) {
        st.fvf = fvf;
        stateDirty_ = true;
    }
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = st.fvf;
    return D3D_OK;
}

// Takes effect only under SCISSORTESTENABLE, when CompileState intersects it with the viewport:
// columns 0 to 640 with a scissor of 100 to 700 leave 100 to 640.
HRESULT Device::SetScissorRect(const RECT* r) {
    if (!r) return D3DERR_INVALIDCALL;
    st.scissor = *r;
    stateDirty_ = true;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* r) {
    if (!r) return D3DERR_INVALIDCALL;
    *r = st.scissor;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp) {
    if (!vp || !renderTarget) return D3DERR_INVALIDCALL;
    if (vp->X + vp->Width > renderTarget->width || vp->Y + vp->Height > renderTarget->height)
        return D3DERR_INVALIDCALL;
    // CompileState makes the clip box from this, right and bottom edges excluded: X 10 and Width
    // 100 cover columns 10 to 109.
    st.viewport = *vp;
    stateDirty_ = true;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = st.viewport;
    return D3D_OK;
}

} // namespace d3d9sw
