/*
 * Packs rendered glyphs into square texture pages and turns a laid-out text run into clipped quads
 * that refer to them. Quads asks Find for each glyph's place; Find copies a glyph in on first use
 * through Place, adding a page when the last one is full. Slots are keyed by glyph address, so a
 * glyph must stay alive and unmoved until Clear.
 */
#include "font/glyph_atlas.h"

#include "font/font_face.h"
#include "font/text_layout.h"

#include <algorithm>

namespace plat {

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(std::max(16, pageSize)) {}

void GlyphAtlas::Clear() {
    // Both go together, since slots hold indices into pages.
    pages_.clear();
    slots_.clear();
}

// Shelf packing: glyphs go left to right on a shelf as tall as its tallest glyph; a glyph that
// does not fit opens the next shelf. A one-texel gutter keeps filtered samples off neighbours.
bool GlyphAtlas::Place(Page& page, int w, int h, int* u, int* v) {
    // On a 16-texel page a 7 x 9 glyph takes 8 x 10: two share the first shelf, and a third would
    // start at y 10 and end at 20, so it needs a new page.
    const int gw = w + 1, gh = h + 1;
    if (page.shelfX + gw > pageSize_) {
        page.shelfY += page.shelfHeight;
        page.shelfX = 0;
        page.shelfHeight = 0;
    }
    if (page.shelfY + gh > pageSize_) return false;
    *u = page.shelfX;
    *v = page.shelfY;
    page.shelfX += gw;
    page.shelfHeight = std::max(page.shelfHeight, gh);
    return true;
}

bool GlyphAtlas::Find(const GlyphBitmap& glyph, int* page, int* u, int* v) {
    auto it = slots_.find(&glyph);
    if (it != slots_.end()) {
        *page = it->second.page, *u = it->second.u, *v = it->second.v;
        return true;
    }
    // Blank glyphs such as spaces have nothing to draw, and oversized ones fit no page. Refusing
    // both here means Place succeeds on a fresh page.
    if (glyph.width <= 0 || glyph.height <= 0 || glyph.width + 1 > pageSize_ || glyph.height + 1 > pageSize_)
        return false;
    int p = int(pages_.size()) - 1;
    if (p < 0 || !Place(pages_[size_t(p)], glyph.width, glyph.height, u, v)) {
        pages_.emplace_back();
        p = int(pages_.size()) - 1;
        // Texels are white throughout and only alpha carries coverage, so filtering at glyph edges
        // brings in no dark colour.
        pages_.back().pixels.assign(size_t(pageSize_) * pageSize_, 0x00FFFFFFu);
        Place(pages_.back(), glyph.width, glyph.height, u, v);
    }
    Page& pg = pages_[size_t(p)];
    for (int y = 0; y < glyph.height; ++y) {
        const uint8_t* src = glyph.coverage.data() + size_t(y) * glyph.width;
        uint32_t* dst = pg.pixels.data() + size_t(*v + y) * pageSize_ + *u;
        for (int x = 0; x < glyph.width; ++x)
            dst[x] = uint32_t(src[x]) << 24 | 0x00FFFFFFu;
    }
    ++pg.version;
    slots_[&glyph] = {p, *u, *v};
    *page = p;
    return true;
}

void GlyphAtlas::Quads(const TextRun& run, int originX, int originY, const RECT* clip,
                       std::vector<GlyphQuad>* out) {
    out->clear();
    for (const PlacedGlyph& pg : run.glyphs) {
        int page, u, v;
        if (!Find(*pg.glyph, &page, &u, &v)) continue;
        int x0 = originX + pg.x, y0 = originY + pg.y;
        int x1 = x0 + pg.glyph->width, y1 = y0 + pg.glyph->height;
        if (clip) {
            const int cx0 = std::max<int>(x0, clip->left), cy0 = std::max<int>(y0, clip->top);
            x1 = std::min<int>(x1, clip->right), y1 = std::min<int>(y1, clip->bottom);
            // The texture origin moves by the amount cut off: a glyph at x 10 clipped at 13 starts
            // 3 texels further in.
            u += cx0 - x0, v += cy0 - y0;
            x0 = cx0, y0 = cy0;
            if (x0 >= x1 || y0 >= y1) continue;
        }
        out->push_back({x0, y0, x1 - x0, y1 - y0, u, v, page});
    }
}

} // namespace plat
