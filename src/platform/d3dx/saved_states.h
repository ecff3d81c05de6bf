// The 2D set-up shared by the font, the sprite and the line, and the device states it touches,
// saved before and put back after.
#pragma once

#include "d3d9.h"

#include <iterator>

namespace d3dx_detail {

// Holds one snapshot at a time. Save fills it, Restore writes it back and empties it, and the
// saved texture is kept alive by a counted reference in between. Set2DStates may run only after
// Save if the caller's states are to come back.
class SavedStates {
  public:
    SavedStates() = default;
    // A copy would share the texture pointer without a reference of its own, and both destructors
    // would release it.
    SavedStates(const SavedStates&) = delete;
    SavedStates& operator=(const SavedStates&) = delete;
    ~SavedStates() { Drop(); }

    void Save(IDirect3DDevice9* d) {
        // Lets go of the texture from an earlier Save that was not restored, before its pointer is
        // overwritten.
        Drop();
        for (size_t i = 0; i < std::size(kRender); ++i)
            d->GetRenderState(kRender[i], &rs_[i]);
        // Two stages are enough: Set2DStates sets up stage 0 and disables stage 1.
        for (DWORD s = 0; s < 2; ++s)
            for (size_t i = 0; i < std::size(kStage); ++i)
                d->GetTextureStageState(s, kStage[i], &ts_[s][i]);
        for (size_t i = 0; i < std::size(kSampler); ++i)
            d->GetSamplerState(0, kSampler[i], &ss_[i]);
        // GetTexture adds a reference for the caller, which Drop gives back. With no texture bound
        // the pointer is null.
        d->GetTexture(0, &texture_);
        // Saved because the draws set a vertex format of their own, as the sprite does in
        // DrawQueued.
        d->GetFVF(&fvf_);
        saved_ = true;
    }

    void Restore(IDirect3DDevice9* d) {
        // Lets callers restore without checking: a sprite begun with the do-not-save flag ends up
        // here with nothing saved.
        if (!saved_) return;
        for (size_t i = 0; i < std::size(kRender); ++i)
            d->SetRenderState(kRender[i], rs_[i]);
        for (DWORD s = 0; s < 2; ++s)
            for (size_t i = 0; i < std::size(kStage); ++i)
                d->SetTextureStageState(s, kStage[i], ts_[s][i]);
        for (size_t i = 0; i < std::size(kSampler); ++i)
            d->SetSamplerState(0, kSampler[i], ss_[i]);
        // Bound before Drop, so the device holds its own reference by the time this one is
        // released. A null texture unbinds whatever the draw left on stage 0.
        d->SetTexture(0, texture_);
        d->SetFVF(fvf_);
        Drop();
    }

    // The position in this list is the index into rs_, and likewise for kStage with ts_ and
    // kSampler with ss_. The array sizes follow from the lists, so a state newly set in
    // Set2DStates needs only an entry here to be saved and restored.
    static constexpr D3DRENDERSTATETYPE kRender[] = {
        D3DRS_ZENABLE,       D3DRS_ZWRITEENABLE,     D3DRS_ALPHATESTENABLE, D3DRS_ALPHAREF,
        D3DRS_ALPHAFUNC,     D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,        D3DRS_DESTBLEND,
        D3DRS_BLENDOP,       D3DRS_CULLMODE,         D3DRS_FOGENABLE,       D3DRS_SPECULARENABLE,
        D3DRS_LIGHTING,      D3DRS_FILLMODE,         D3DRS_SHADEMODE,       D3DRS_COLORWRITEENABLE,
        D3DRS_STENCILENABLE, D3DRS_CLIPPING,         D3DRS_RANGEFOGENABLE,
    };
    static constexpr D3DTEXTURESTAGESTATETYPE kStage[] = {
        D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,
        D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS,
    };
    static constexpr D3DSAMPLERSTATETYPE kSampler[] = {
        D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,  D3DSAMP_MAGFILTER,
        D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_MAXMIPLEVEL,
    };

    // For a draw that saves and restores within one call.
    class Scope {
      public:
        // Saves on construction and restores on destruction, so an early return also puts the
        // states back. Both the SavedStates and the device must outlive the scope.
        Scope(SavedStates& states, IDirect3DDevice9* d) : states_(states), d_(d) { states_.Save(d_); }
        ~Scope() { states_.Restore(d_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        SavedStates& states_;
        IDirect3DDevice9* d_;
    };

  private:
    // The saved numbers may stay, since they are not read while saved_ is false; only the texture
    // reference has to be given back.
    void Drop() {
        if (texture_) texture_->Release();
        texture_ = nullptr;
        saved_ = false;
    }

    bool saved_ = false;
    DWORD rs_[std::size(kRender)] = {};
    DWORD ts_[2][std::size(kStage)] = {};
    DWORD ss_[std::size(kSampler)] = {};
    IDirect3DBaseTexture9* texture_ = nullptr;
    DWORD fvf_ = 0;
};

// What differs between the helpers' 2D draws; everything else is set alike.
struct States2D {
    bool depthOff;  // draw over everything (a sprite keeps the caller's depth test)
    bool blend;     // source-alpha blending
    bool alphaTest; // drop pixels of alpha 0
    bool textured;  // stage 0 gives texture x diffuse; else the diffuse colour alone
    bool linear;    // linear filtering across mip levels; else point sampling
};

// Sets the 2D states: no lighting, fog, culling or stencil, solid Gouraud fill into every colour
// channel, one texture stage with clamped addressing. Only states SavedStates saves are touched.
inline void Set2DStates(IDirect3DDevice9* d, const States2D& s) {
    // When false, the depth states are not written at all, so the caller's values remain in force.
    if (s.depthOff) {
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    }
    // The factors below give source x alpha + target x (1 - alpha), so an alpha of 0.25 mixes a
    // quarter of the new colour with three quarters of the old. They have no effect while blending
    // is off.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, s.blend);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, s.alphaTest);
    // Greater than 0 passes, so an alpha of 1 out of 255 is still drawn.
    d->SetRenderState(D3DRS_ALPHAREF, 0);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // A mirroring transform reverses the winding of a quad, which culling could then hide.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    if (s.textured) {
        // Texture and diffuse are multiplied per channel, so white diffuse shows the texture
        // unchanged, and a diffuse alpha of half makes it half as opaque.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    } else {
        // SELECTARG1 passes its first argument through, so the second needs no value and a bound
        // texture has no influence.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    // Uses the vertex's first coordinate pair as it is, whatever index or texture matrix the
    // caller had set.
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    // Ends the chain after stage 0; otherwise a second stage left on by the caller would alter the
    // colour.
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    const DWORD filter = s.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    // With linear filtering, wrapping would blend texels from the opposite edge into the border of
    // a quad.
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    // Without linear filtering mipmapping is off, and only the largest level is sampled.
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, s.linear ? D3DTEXF_LINEAR : D3DTEXF_NONE);
    // Lifts a limit the caller may have set, so the largest level can be used again.
    d->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
}

} // namespace d3dx_detail
