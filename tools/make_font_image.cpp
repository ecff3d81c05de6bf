// Writes the bitmap number font's glyph table, image\zezovuro\fontimagepos.dat, from its text
// description beside it (written by tools/make_interface_images.py), through the game's own
// table writer.
//
//   make_font_image <game folder>
#include "engine/font_image_text.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text_records.h"

int main(int argc, char** argv) {
    std::memset(FontImageGlyphs, 0, sizeof FontImageGlyphs);
    std::memset(FontImageDigits, 0, sizeof FontImageDigits);
    std::filesystem::path folder;
    const int status =
        ReadTextRecords(argc, argv, "make_font_image", "image/zezovuro", "fontimagepos.txt", &folder,
                        [](std::istringstream& fields) {
                            std::string kind;
                            int index = -1;
                            sFONT_IMAGE_GLYPH g{};
                            g.present = 1;
                            fields >> kind >> index >> g.width >> g.uLeft >> g.vTop >> g.uRight >> g.vBottom;
                            // The index is bounded by the size of the table its kind selects. The
                            // stream test below also rejects a short or non-numeric record, and a
                            // repeated index replaces the earlier entry.
                            const bool glyph = kind == "glyph" && index >= 0 && index < FONT_IMAGE_GLYPHS;
                            const bool digit = kind == "digit" && index >= 0 && index < FONT_IMAGE_DIGITS;
                            if (!fields || (!glyph && !digit)) return false;
                            (glyph ? FontImageGlyphs : FontImageDigits)[index] = g;
                            return true;
                        });
    if (status != 0) return status;
    const std::string out = (folder / "fontimagepos.dat").string();
    if (!WriteFontImageTables(out.c_str())) {
        std::fprintf(stderr, "make_font_image: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
