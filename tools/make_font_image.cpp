// Writes the bitmap number font's glyph table, image\zezovuro\fontimagepos.dat, from its text
// description beside it (written by tools/make_interface_images.py), through the game's own
// table writer.
//
//   make_font_image <game folder>
#include "interface/font_image_text.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_font_image <game folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "image" / "zezovuro";
    std::ifstream in(folder / "fontimagepos.txt");
    if (!in) {
        std::fprintf(stderr, "make_font_image: %s missing\n", (folder / "fontimagepos.txt").c_str());
        return 1;
    }
    std::memset(FontImageGlyphs, 0, sizeof FontImageGlyphs);
    std::memset(FontImageDigits, 0, sizeof FontImageDigits);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind;
        int index = -1;
        sFONT_IMAGE_GLYPH g{};
        g.present = 1;
        fields >> kind >> index >> g.width >> g.uLeft >> g.vTop >> g.uRight >> g.vBottom;
        const bool glyph = kind == "glyph" && index >= 0 && index < FONT_IMAGE_GLYPHS;
        const bool digit = kind == "digit" && index >= 0 && index < FONT_IMAGE_DIGITS;
        if (!fields || (!glyph && !digit)) {
            std::fprintf(stderr, "make_font_image: line %d not understood: %s\n", lineNumber, line.c_str());
            return 1;
        }
        (glyph ? FontImageGlyphs : FontImageDigits)[index] = g;
    }
    const std::string out = (folder / "fontimagepos.dat").string();
    if (!WriteFontImageTables(out.c_str())) {
        std::fprintf(stderr, "make_font_image: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
