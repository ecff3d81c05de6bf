// Glyph coverage packed into texture pages, so a device-side font can draw text as textured quads
// (through the device's states, scissor and render targets) instead of writing pixels itself.
// Pages are A8R8G8B8: white, with the coverage as alpha; modulated by the text colour they give
// exactly the blend TextRunDraw computes.
#pragma once

#include "win32_types.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace plat {

struct GlyphBitmap;
struct TextRun;

// Texel (u + i, v + j) of the page covers pixel (x + i, y + j), for i < w, j < h.
struct GlyphQuad {
    int x, y, w, h;
    int u, v;
    int page;
};

// An atlas serves the glyphs of one font (it knows them by address, stable for the font's life).
class GlyphAtlas {
  public:
    explicit GlyphAtlas(int pageSize = 256);

    // Where a glyph sits, packing it on first sight. False for a glyph larger than a page or
    // with no pixels.
    bool Find(const GlyphBitmap& glyph, int* page, int* u, int* v);

    int pageSize() const { return pageSize_; }
    int pageCount() const { return int(pages_.size()); }
    // pageSize x pageSize pixels, rows of pageSize.
    const uint32_t* pagePixels(int page) const { return pages_[size_t(page)].pixels.data(); }
    // Grows whenever a glyph is added to the page: a texture made from it is stale.
    uint32_t pageVersion(int page) const { return pages_[size_t(page)].version; }

    // Forget every page (the device-side textures go with them).
    void Clear();

    // The quads of a run placed at (originX, originY), cut to clip when given (texels cut with
    // them, so every remaining texel still lands on its own pixel).
    void Quads(const TextRun& run, int originX, int originY, const RECT* clip, std::vector<GlyphQuad>* out);

  private:
    struct Page {
        std::vector<uint32_t> pixels;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        uint32_t version = 0;
    };
    bool Place(Page& page, int w, int h, int* u, int* v);

    struct Slot {
        int page, u, v;
    };
    int pageSize_;
    std::vector<Page> pages_;
    std::unordered_map<const GlyphBitmap*, Slot> slots_;
};

} // namespace plat
