// A font that keeps what it was asked to draw and where: the drawing code's texts and places are
// what a test checks, not the glyphs.
#pragma once

#include "d3dx9.h"

#include <string>
#include <vector>

namespace testing_support {

class TextRecordingFont : public ID3DXFont {
  public:
    struct Row {
        std::string text;
        int x, y;
        D3DCOLOR colour;
    };
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDevice(LPDIRECT3DDEVICE9*) override { return E_NOTIMPL; }
    HRESULT GetDescA(D3DXFONT_DESCA*) override { return E_NOTIMPL; }
    HRESULT PreloadCharacters(UINT, UINT) override { return D3D_OK; }
    HRESULT PreloadTextA(LPCSTR, INT) override { return D3D_OK; }
    INT DrawTextA(LPD3DXSPRITE, LPCSTR text, INT length, LPRECT rect, DWORD, D3DCOLOR colour) override {
        rows.push_back({length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length)),
                        static_cast<int>(rect->left), static_cast<int>(rect->top), colour});
        return 12;
    }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }
    std::vector<Row> rows;
};

} // namespace testing_support
