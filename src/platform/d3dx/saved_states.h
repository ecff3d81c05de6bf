// The device states the sprite and the line set, saved at their Begin and put back at End.
#pragma once

#include "d3d9.h"

#include <iterator>

namespace d3dx_detail {

class SavedStates {
  public:
    SavedStates() = default;
    SavedStates(const SavedStates&) = delete;
    SavedStates& operator=(const SavedStates&) = delete;
    ~SavedStates() { Drop(); }

    void Save(IDirect3DDevice9* d) {
        Drop();
        for (size_t i = 0; i < std::size(kRender); ++i)
            d->GetRenderState(kRender[i], &rs_[i]);
        for (DWORD s = 0; s < 2; ++s)
            for (size_t i = 0; i < std::size(kStage); ++i)
                d->GetTextureStageState(s, kStage[i], &ts_[s][i]);
        for (size_t i = 0; i < std::size(kSampler); ++i)
            d->GetSamplerState(0, kSampler[i], &ss_[i]);
        d->GetTexture(0, &texture_);
        d->GetFVF(&fvf_);
        saved_ = true;
    }

    void Restore(IDirect3DDevice9* d) {
        if (!saved_) return;
        for (size_t i = 0; i < std::size(kRender); ++i)
            d->SetRenderState(kRender[i], rs_[i]);
        for (DWORD s = 0; s < 2; ++s)
            for (size_t i = 0; i < std::size(kStage); ++i)
                d->SetTextureStageState(s, kStage[i], ts_[s][i]);
        for (size_t i = 0; i < std::size(kSampler); ++i)
            d->SetSamplerState(0, kSampler[i], ss_[i]);
        d->SetTexture(0, texture_);
        d->SetFVF(fvf_);
        Drop();
    }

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

  private:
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

} // namespace d3dx_detail
