// Arbitrary bytes as a bitmap-font description: the glyph table stays within its bound, and
// measuring and laying out a text with the glyphs read stays defined whatever the numbers say.
#include "support/scratch_folder.h"
#include "widgets/bitmap_font.h"
#include "win32.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::EnterScratchFolder("bitmap_font");
        return true;
    }();
    (void)ready;
    fuzz_support::WriteScratchFile("font.dat", data, size);
    // Small fonts: every glyph costs seven key reads, so a font of hundreds of glyphs makes a run a
    // hundred times slower and explores nothing the first few do not; the count's clamp is tested
    // by the unit tests.
    if (static_cast<int>(GetPrivateProfileIntA("Font", "Count", 0, "font.dat")) > 8) return 0;
    UI::BitmapFont font(0, 0, 100, 20);
    font.LoadDescription("font.dat");
    if (font.glyphs.size() > size_t(UI::BitmapFont::kMaxGlyphs)) std::abort();
    for (float scale : {1.0f, 2.5f, -3.0f}) {
        font.scale = scale;
        font.SetText(std::string("Az 09?\xC3\xA9\x7F", 10));
        font.GetTextWidth();
        font.centred = 1;
        font.Render(0, 0, 100, 20, 0, 0); // no page image: measures only
    }
    return 0;
}
