// ID3DXFont over the device: layout and glyphs come from font/; glyph coverage is packed into
// texture pages and each DrawTextA draws textured quads, one texel per pixel, with the text
// colour as diffuse. The states it sets are put back afterwards.
#include "d3dx9.h"
#include "d3dx/device_child.h"
#include "d3dx/saved_states.h"
#include "font/font_face.h"
#include "font/glyph_atlas.h"
#include "font/text_layout.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Member order and size must follow kQuadFvf: position with rhw, then diffuse, then one pair of
// texture coordinates, 28 bytes in all.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(QuadVertex) == 28);

class Font final : public plat::DeviceChild<ID3DXFont> {
  public:
    Font(IDirect3DDevice9* device, std::shared_ptr<plat::Font> font, const D3DXFONT_DESCA& desc)
        : DeviceChild(device), font_(std::move(font)), desc_(desc) {}

    HRESULT GetDescA(D3DXFONT_DESCA* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = desc_;
        return D3D_OK;
    }
    HRESULT PreloadCharacters(UINT first, UINT last) override {
        font_->Preload(first, last);
        return D3D_OK;
    }
    HRESULT PreloadTextA(LPCSTR text, INT count) override {
        if (!text) return D3DERR_INVALIDCALL;
        // A negative count means zero-terminated text; otherwise reading stops at count bytes or
        // an earlier zero.
        size_t len = count < 0 ? strlen(text) : strnlen(text, size_t(count));
        // Utf8Next moves p past the character it decodes, which is what advances this loop.
        for (size_t p = 0; p < len;)
            font_->Glyph(plat::Utf8Next(text, len, &p));
        return D3D_OK;
    }

    // Layout yields a run, the atlas turns the run into page-relative quads, and Draw sends those
    // to the device. The sprite is ignored, and a null text or rectangle returns 0.
    INT DrawTextA(LPD3DXSPRITE, LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override {
        if (!text || !rect) return 0;
        const int boxWidth = rect->right - rect->left, boxHeight = rect->bottom - rect->top;
        std::shared_ptr<const plat::TextRun> run =
            plat::TextLayout(*font_, text, count, boxWidth, boxHeight, format);
        // Measuring only: right and bottom are rewritten from the unchanged left and top, and
        // nothing is drawn.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + run->width;
            rect->bottom = rect->top + run->textHeight;
            return run->textHeight;
        }
        // A null clip rectangle turns clipping off for DT_NOCLIP. The quads must be made before
        // Draw, which compares page versions afterwards.
        atlas_.Quads(*run, rect->left, rect->top, (format & DT_NOCLIP) ? nullptr : rect, &quads_);
        if (!quads_.empty()) Draw(color);
        return run->result;
    }

    // Glyph pages are managed textures: they survive a reset.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

  private:
    ~Font() override {
        for (Page& p : pages_)
            if (p.texture) p.texture->Release();
    }

    // Device copy of one atlas page, with the atlas version last uploaded to it. The texture is
    // owned here and released by ~Font.
    struct Page {
        IDirect3DTexture9* texture = nullptr;
        uint32_t version = 0;
    };

    // Brings the device copy of a glyph page up to date.
    IDirect3DTexture9* PageTexture(int index) {
        // pages_ shares its indices with the atlas. Growing may move the elements, so the
        // reference is taken only after the resize.
        if (size_t(index) >= pages_.size()) pages_.resize(size_t(index) + 1);
        Page& p = pages_[size_t(index)];
        const int size = atlas_.pageSize();
        if (!p.texture) {
            if (FAILED(device_->CreateTexture(UINT(size), UINT(size), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                              &p.texture, nullptr)))
                return nullptr;
            // The complement can never equal the current version, so a new texture is always
            // filled below, whatever number the atlas starts from.
            p.version = ~atlas_.pageVersion(index);
        }
        if (p.version != atlas_.pageVersion(index)) {
            D3DLOCKED_RECT lr;
            // The stored version is left alone on failure, so the next draw that needs this page
            // tries the upload again.
            if (FAILED(p.texture->LockRect(0, &lr, nullptr, 0))) return nullptr;
            const uint32_t* src = atlas_.pagePixels(index);
            // Copied row by row because the locked pitch may be wider than the size * 4 bytes of
            // an atlas row.
            for (int y = 0; y < size; ++y)
                memcpy(static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch, src + size_t(y) * size,
                       size_t(size) * 4);
            p.texture->UnlockRect(0);
            p.version = atlas_.pageVersion(index);
        }
        return p.texture;
    }

    void Draw(D3DCOLOR color) {
        // Saves the device states now and puts them back when the scope ends, so it must come
        // before the first state change.
        d3dx_detail::SavedStates::Scope saved(saved_, device_);
        IDirect3DDevice9* d = device_;
        // Glyph texels land one to one on pixels: point sampling, and coverage in the alpha.
        d3dx_detail::Set2DStates(
            d, {.depthOff = true, .blend = true, .alphaTest = true, .textured = true, .linear = false});
        d->SetFVF(kQuadFvf);

        // One draw per glyph page. A quad's corners sit half a pixel before the pixel centres so
        // that texel (u + i) lands exactly on pixel (x + i).
        const float inv = 1.0f / float(atlas_.pageSize());
        // A draw can sample only one page, so the quads are sorted out by page, with one pass over
        // them for each.
        for (int page = 0; page < atlas_.pageCount(); ++page) {
            vertices_.clear();
            for (const plat::GlyphQuad& q : quads_) {
                if (q.page != page) continue;
                // With q.x = 10, q.w = 8 and q.u = 32 on a 256 page, the corners lie at 9.5 and
                // 17.5 and u runs from 0.125 to 0.15625. Pixel 10 then samples u = 32.5 / 256, the
                // centre of texel 32, and pixel 17 is the last one covered.
                const float x0 = float(q.x) - 0.5f, y0 = float(q.y) - 0.5f;
                const float x1 = x0 + float(q.w), y1 = y0 + float(q.h);
                const float u0 = float(q.u) * inv, v0 = float(q.v) * inv;
                const float u1 = float(q.u + q.w) * inv, v1 = float(q.v + q.h) * inv;
                const QuadVertex a{x0, y0, 0, 1, color, u0, v0}, b{x1, y0, 0, 1, color, u1, v0};
                const QuadVertex c{x0, y1, 0, 1, color, u0, v1}, e{x1, y1, 0, 1, color, u1, v1};
                // Two triangles, a-b-c and c-b-e, sharing the diagonal from b to c.
                vertices_.insert(vertices_.end(), {a, b, c, c, b, e});
            }
            // Checked before PageTexture, so a page this text does not use costs neither a texture
            // nor an upload.
            if (vertices_.empty()) continue;
            IDirect3DTexture9* tex = PageTexture(page);
            // A page that cannot be brought to the device loses its glyphs for this call; the
            // other pages are still drawn.
            if (!tex) continue;
            d->SetTexture(0, tex);
            d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices_.size() / 3), vertices_.data(),
                               sizeof(QuadVertex));
        }
    }

    std::shared_ptr<plat::Font> font_;
    D3DXFONT_DESCA desc_;
    plat::GlyphAtlas atlas_{256};
    std::vector<Page> pages_;
    // quads_ and vertices_ are working storage kept between calls to reuse their memory. Each
    // DrawTextA overwrites them, so calls on one font must not overlap.
    std::vector<plat::GlyphQuad> quads_;
    std::vector<QuadVertex> vertices_;
    d3dx_detail::SavedStates saved_;
};

} // namespace

HRESULT D3DXCreateFontA(LPDIRECT3DDEVICE9 device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCSTR faceName, LPD3DXFONT* font) {
    if (!device || !font) return D3DERR_INVALIDCALL;
    *font = nullptr;
    plat::FontDesc fd;
    // Cut to 31 characters so that name and terminating zero fit the 32-byte FaceName copied
    // below. A null name becomes an empty one.
    fd.face = faceName ? std::string(faceName).substr(0, 31) : std::string();
    fd.height = height;
    // Limited before the conversion to int, so a huge width cannot turn negative. The description
    // returned by GetDescA keeps the width as asked for.
    fd.width = int(width > 0x7FFF ? 0x7FFF : width);
    fd.weight = int(weight);
    fd.italic = italic != FALSE;
    std::shared_ptr<plat::Font> f = plat::Font::Create(fd);
    if (!f) return E_FAIL;
    D3DXFONT_DESCA desc{};
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = BYTE(charSet);
    desc.OutputPrecision = BYTE(outputPrecision);
    desc.Quality = BYTE(quality);
    desc.PitchAndFamily = BYTE(pitchAndFamily);
    memcpy(desc.FaceName, fd.face.c_str(), fd.face.size() + 1);
    *font = new Font(device, std::move(f), desc);
    return D3D_OK;
}
