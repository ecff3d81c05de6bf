// Writes the skill window's sample pictures into a game folder, under image/dovarada/skill/: the
// two panel pages, the page arrows, the gauge bars with their caps and frames, the mastery label's
// back, the hover frame, the empty slot, the lowering button, the normal attack, the key digits
// F1..F8, the 13 weapon icons, each class's five job titles and a lit and a dark button for every
// class skill, and the buff icons under keep/ (the two buff frames beside them are data/'s own,
// drawn by make_play_mark_images.py). Flat shapes only: a colour per
// class and a mark per skill, never pure black (black is see-through).
//
//   make_skill_images <game folder>
#include "skills/skill_tables.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A picture here is a function from a pixel's column and row, counted from the top left, to its
// colour. The BMP writer calls it once per pixel, so no canvas is kept in memory.
struct Rgb {
    uint8_t r, g, b;
};
using Pixel = std::function<Rgb(int x, int y)>;

constexpr Rgb PANEL{70, 64, 58}, PANEL_EDGE{140, 126, 100}, SLOT{40, 38, 44}, GOLD{220, 190, 90},
    LIGHT{235, 230, 210}, BLUE{70, 150, 230}, GREEN{90, 200, 110}, RED{210, 70, 60};

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Low byte first, the order that both BMP and TGA headers use. Put32 relies on it by sending its
// low half first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    // The error code only keeps create_directories from throwing. If the folder could not be made,
    // fopen fails and the message below reports it.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    FILE* f = std::fopen(file.string().c_str(), "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) std::fclose(f);
    if (!ok) std::fprintf(stderr, "make_skill_images: cannot write %s\n", file.string().c_str());
    return ok;
}

// A 24-bit BMP, stored bottom-up.
bool Bmp(const std::filesystem::path& file, int w, int h, const Pixel& pixel) {
    // BMP rows are padded to a multiple of four bytes: 49 pixels take 147 bytes, so the row is
    // 148.
    const uint32_t row = static_cast<uint32_t>((w * 3 + 3) & ~3);
    std::vector<uint8_t> out = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header. A 49 x 46 button gives 54 + 148
    // * 46 = 6862 bytes.
    Put32(out, 54 + row * static_cast<uint32_t>(h));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    // A positive height declares the rows bottom-up, so the loop below must start at the last row.
    Put32(out, static_cast<uint32_t>(h));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, row * static_cast<uint32_t>(h));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y);
            // BMP stores blue first.
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        // Must add exactly the bytes counted in row, or each later row would shift: a width of 2
        // has 6 bytes of colour and gets 2 of padding.
        for (int pad = w * 3; pad % 4; ++pad)
            out.push_back(0);
    }
    return WriteFile(file, out);
}

// An uncompressed 32-bit TGA with its alpha, stored top-down.
bool Tga(const std::filesystem::path& file, int w, int h, const std::function<uint32_t(int, int)>& argb) {
    // The third byte, 2, marks uncompressed true colour. These 12 bytes, the two sizes, the depth
    // and the descriptor make up the 18-byte TGA header.
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, static_cast<uint32_t>(w));
    Put16(out, static_cast<uint32_t>(h));
    out.push_back(32);
    out.push_back(0x28); // top-down, 8 alpha bits
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = argb(x, y);
            // Taking the 0xAARRGGBB value from its low byte up gives the blue, green, red, alpha
            // order TGA wants.
            out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 24)});
        }
    return WriteFile(file, out);
}

// Lightens or darkens a colour, holding each channel within 8..255. The floor of 8 keeps a dark
// shade from reaching see-through black: 60 lowered by 70 gives 8, not -10.
Rgb Shade(Rgb c, int add) {
    auto f = [&](int v) { return static_cast<uint8_t>(v + add < 8 ? 8 : v + add > 255 ? 255 : v + add); };
    return {f(c.r), f(c.g), f(c.b)};
}

// Digits of a 3 x 5 block font, row by row (bit 2 the left column).
constexpr uint8_t Digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                   {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                   {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
// Whether (x, y) falls on a number drawn at (left, top) with blocks of `scale` pixels.
bool OnNumber(int number, int left, int top, int scale, int x, int y) {
    // The number must not be negative, since a minus sign would index outside Digits.
    const std::string text = std::to_string(number);
    for (size_t i = 0; i < text.size(); ++i) {
        // Each digit is 3 blocks wide with a gap of one, so at scale 2 the second digit starts 8
        // pixels after the first.
        const int cx = (x - left - static_cast<int>(i) * 4 * scale), cy = y - top;
        if (cx < 0 || cy < 0 || cx >= 3 * scale || cy >= 5 * scale) continue;
        // Mask 4 is the left column, shifted right once per block. The top row of a 4 is 5, binary
        // 101, so its left and right blocks are filled and the middle one is empty.
        if (Digits[text[i] - '0'][cy / scale] & (4 >> (cx / scale))) return true;
    }
    return false;
}

// True within `width` pixels of any side of a w x h picture.
bool Edge(int x, int y, int w, int h, int width = 2) {
    return x < width || y < width || x >= w - width || y >= h - width;
}

// A skill button: the class's colour, a mark by the skill's index and tier, a dark copy greyed.
Pixel Button(Rgb colour, uint32_t code, bool lit) {
    // The low byte of the code is the skill's index.
    const int index = static_cast<int>(code & 0xff), tier = SkillTierOf(code);
    // Captures by value, because the returned function is called after Button's parameters are
    // gone.
    return [=](int x, int y) {
        Rgb c = Shade(colour, -30);
        const int dx = x - 24, dy = y - 23;
        // Odd indexes get a disc, even ones a diamond, both growing with the tier: at tier 1 the
        // disc's squared radius is 130 and the diamond reaches 12 pixels from the centre.
        const bool mark =
            index % 2 ? dx * dx + dy * dy <= 100 + 30 * tier : std::abs(dx) + std::abs(dy) <= 10 + 2 * tier;
        if (mark) c = Shade(colour, 60);
        // Later steps paint over earlier ones: number over mark, frame over both, and the greying
        // last so that it covers them all.
        if (OnNumber(tier, 4, 36, 1, x, y)) c = LIGHT;
        if (Edge(x, y, 49, 46)) c = Shade(colour, -70);
        if (!lit) {
            // Half the average brightness plus 10. LIGHT sums to 675 and becomes 122, and the
            // darkest shade, 8 in each channel, still gives 14, so a dark button has no black
            // either.
            const uint8_t grey = static_cast<uint8_t>((c.r + c.g + c.b) / 6 + 10);
            c = {grey, grey, grey};
        }
        return c;
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skill_images <game folder>\n");
        return 2;
    }
    const std::filesystem::path skill = std::filesystem::path(argv[1]) / "image" / "dovarada" / "skill";
    bool ok = true;
    // Bmp stands before the && so that a picture is still written after an earlier one failed,
    // while ok remembers the failure.
    auto bmp = [&](const std::filesystem::path& file, int w, int h, const Pixel& p) {
        ok = Bmp(file, w, h, p) && ok;
    };

    for (int page = 0; page < 2; ++page)
        bmp(skill / (page ? "skil25.bmp" : "skil24.bmp"), 800, 200, [page](int x, int y) {
            // Four bands of 50 rows, each 3 lighter than the one above, with the second page 10
            // lighter throughout.
            Rgb c = Edge(x, y, 800, 200, 3) ? PANEL_EDGE : Shade(PANEL, page * 10 + (y / 50) * 3);
            if (y > 168 && y < 196 && x > 150 && x < 270) c = SLOT; // the points' cells
            // Tested after the cells because the two areas share column 269, where the box has to
            // win.
            if (x > 268 && x < 290 && y > 170 && y < 191) c = RED;  // the close box
            return c;
        });
    // The tip is at column 4 of row 10, and the edge moves one column right for each row away from
    // it. The right arrow mirrors this from column 15.
    bmp(skill / "leftarrow.bmp", 20, 20,
        [](int x, int y) { return x >= 4 + std::abs(y - 10) ? GOLD : PANEL; });
    bmp(skill / "rightarrow.bmp", 20, 20,
        [](int x, int y) { return x <= 15 - std::abs(y - 10) ? GOLD : PANEL; });
    bmp(skill / "gage.bmp", 2, 35, [](int, int) { return BLUE; });
    bmp(skill / "gage2.bmp", 2, 3, [](int, int) { return LIGHT; });
    bmp(skill / "gage-2.bmp", 2, 35, [](int, int) { return GREEN; });
    bmp(skill / "gage-22.bmp", 2, 3, [](int, int) { return LIGHT; });
    bmp(skill / "gage-3.bmp", 5, 35, [](int x, int y) { return Edge(x, y, 5, 35, 1) ? PANEL_EDGE : SLOT; });
    bmp(skill / "gage-4.bmp", 5, 35, [](int x, int y) { return Edge(x, y, 5, 35, 1) ? GOLD : SLOT; });
    bmp(skill / "gage-5.bmp", 5, 35,
        [](int x, int y) { return y < 5 || Edge(x, y, 5, 35, 1) ? GOLD : SLOT; });
    bmp(skill / "masteryinfo.bmp", 24, 16, [](int x, int y) { return Edge(x, y, 24, 16, 1) ? GOLD : SLOT; });
    bmp(skill / "selectskill.bmp", 49, 46, [](int x, int y) { return Edge(x, y, 49, 46, 3) ? GOLD : SLOT; });
    bmp(skill / "box4040.bmp", 49, 46, [](int x, int y) { return Edge(x, y, 49, 46) ? PANEL_EDGE : SLOT; });
    bmp(skill / "skilldown.bmp", 50, 44, [](int x, int y) {
        // The red mark is a triangle pointing down: it reaches 11 pixels to each side at row 11
        // and narrows to a single pixel at row 33.
        return Edge(x, y, 50, 44)                                       ? PANEL_EDGE
               : (y > 10 && y < 34 && std::abs(x - 25) <= (34 - y) / 2) ? RED
                                                                        : PANEL;
    });
    bmp(skill / "skill_normal.bmp", 49, 46, [](int x, int y) {
        return Edge(x, y, 49, 46)                       ? PANEL_EDGE
               : std::abs(x - y) < 4 && x > 8 && x < 40 ? LIGHT
                                                        : Shade(PANEL, 20);
    });
    for (int k = 1; k <= 8; ++k)
        bmp(skill / "shortkey" / ("f" + std::to_string(k) + ".bmp"), 16, 16, [k](int x, int y) {
            // At scale 2 a digit is 6 x 10 pixels, which from (5, 3) stays clear of the frame.
            return OnNumber(k, 5, 3, 2, x, y) ? LIGHT : Edge(x, y, 16, 16, 1) ? GOLD : SLOT;
        });
    for (int n = 1; n <= 13; ++n)
        bmp(skill / "weaponicon" / (std::to_string(n) + ".bmp"), 16, 16, [n](int x, int y) {
            // Two-digit numbers start further left, since they need 7 columns instead of 3.
            return OnNumber(n, n < 10 ? 6 : 2, 5, 1, x, y) ? LIGHT : Edge(x, y, 16, 16, 1) ? GREEN : SLOT;
        });

    // Indexed in step with SkillClassGroups, so the order must match. A class added without a
    // colour here would get zeros.
    static const Rgb ClassColours[SKILL_CLASS_COUNT] = {
        {170, 80, 60},  {120, 120, 140}, {80, 150, 70},  {150, 110, 60}, {190, 150, 60}, {90, 110, 180},
        {130, 80, 170}, {200, 200, 230}, {110, 60, 110}, {60, 150, 150}, {180, 120, 90},
    };
    int buttons = 0;
    for (int g = 0; g < SKILL_CLASS_COUNT; ++g) {
        const SkillClassGroup& group = SkillClassGroups[g];
        std::string folder = Lower(group.imageFolder);
        // A trailing backslash would become part of the folder's name where only the slash
        // separates paths.
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        const Rgb colour = ClassColours[g];
        for (int n = 1; n <= 5; ++n)
            bmp(skill / folder / "jobtitle" / (std::to_string(n) + ".bmp"), 100, 20, [=](int x, int y) {
                return OnNumber(n, 46, 5, 2, x, y) ? LIGHT
                       : Edge(x, y, 100, 20, 1)    ? GOLD
                                                   : Shade(colour, -20);
            });
        // Rows count from 1 and the last is included, so row 0 is passed over.
        for (int row = 1; row <= CLASS_SKILL_ROWS; ++row) {
            const SkillRecord& r = SkillTemplateTable[row];
            // Keeps the rows of this class that name a button picture.
            if ((r.dwCode & SKILL_GROUP_MASK) != group.group || !r.szButtonImage[0]) continue;
            const std::string name = Lower(r.szButtonImage);
            // The dark copy has the same name with an underscore added. The pair counts as one
            // button in the printed total.
            bmp(skill / folder / "button" / (name + ".bmp"), 49, 46, Button(colour, r.dwCode, true));
            bmp(skill / folder / "button" / (name + "_.bmp"), 49, 46, Button(colour, r.dwCode, false));
            ++buttons;
        }
    }

    // The buff icons (translucent TGA).
    int icons = 0;
    // Goes over the whole table, not just the class rows. Records sharing an icon name write the
    // same file, the last one staying, and each is counted.
    for (const SkillRecord& r : SkillTemplateTable) {
        if (!r.szBuffIcon[0]) continue;
        const uint32_t code = r.dwCode;
        // Derives a repeatable colour from the code's top byte and index. With both at 1 it is
        // 0x404040 + 0x0F1B07 + 0x081020 = 0x576B67. A sum carrying past 24 bits does no harm, as
        // the alpha byte is set to 0xFF below.
        const uint32_t rgb =
            0x404040u + ((code >> 24) * 0x2F1B07u & 0x9F9F9Fu) + (code & 0xff) * 0x081020u % 0x3F3F3Fu;
        const int index = static_cast<int>(code & 0xff);
        // The table's icon name is used without adding an extension, unlike the button names.
        ok = Tga(skill / "keep" / Lower(r.szBuffIcon), 32, 32,
                 [=](int x, int y) {
                     const int dx = x - 16, dy = y - 16;
                     // Outside the disc of radius 11 the pixel is zero, alpha included, so it is
                     // fully transparent.
                     if (dx * dx + dy * dy > 11 * 11) return 0u;
                     return 0xFF000000u |
                            (OnNumber(index, index < 10 ? 15 : 11, 13, 1, x, y) ? 0xF0F0F0u : rgb);
                 }) &&
             ok;
        ++icons;
    }
    std::printf("make_skill_images: %d skill buttons and %d buff icons written\n", buttons, icons);
    // A failed picture does not stop the others, but it makes the exit status 1.
    return ok ? 0 : 1;
}
