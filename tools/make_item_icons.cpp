// Writes an icon for every row of the item definition table that the game folder has no picture
// of: a 24-bit BMP of the row's size, under Image\dovArada\Items\<folder>\it<short code>.bmp, in
// a colour of the item's kind with a mark of its category. A picture of the row's size already
// there (the ones drawn for data/) is kept; one of another size is written again.
//
//   make_item_icons <game folder>
#include "items/item_def_rows.h"

#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The colours of the categories (weapons, defence, accessories, potions, gold, scrolls, quest,
// event and premium, making materials, recipes), lightened by the kind.
constexpr Rgb CategoryColours[11] = {{60, 60, 60},   {150, 150, 165}, {120, 100, 70},  {190, 160, 60},
                                     {200, 60, 60},  {220, 190, 40},  {120, 170, 220}, {170, 120, 200},
                                     {90, 180, 120}, {150, 110, 80},  {210, 200, 160}};

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

uint32_t BmpSize(int width, int height) {
    return 54 + static_cast<uint32_t>((width * 3 + 3) & ~3) * static_cast<uint32_t>(height);
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A frame, the kind's colour, and a mark by category: a blade for weapons, a cross for defence,
// a ring for accessories and a dot for everything else.
std::vector<uint8_t> Icon(const sITEM_DEF_ROW& row) {
    const int w = row.width, h = row.height;
    const int category = static_cast<int>(row.code >> 24) % 11;
    const int kind = static_cast<int>((row.code >> 16) & 0xFF);
    const Rgb base = CategoryColours[category];
    auto shade = [&](int add) {
        auto c = [&](int v) { return static_cast<uint8_t>(v + add < 0 ? 0 : v + add > 255 ? 255 : v + add); };
        return Rgb{c(base.r + kind * 5), c(base.g + kind * 3), c(base.b + kind * 7)};
    };
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, BmpSize(w, h));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(h));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, BmpSize(w, h) - 54);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    const int cx = w / 2, cy = h / 2, radius = (w < h ? w : h) / 3;
    for (int y = h - 1; y >= 0; --y) { // stored bottom-up
        for (int x = 0; x < w; ++x) {
            Rgb c = shade(-40);
            const bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const int dx = x - cx, dy = y - cy;
            bool mark = false;
            switch (category) {
            case 1:
                mark = std::abs(dx * h - dy * w) < (w + h) * 2 && std::abs(dx) < w / 2 - 3;
                break;
            case 2:
                mark = (std::abs(dx) < 3 || std::abs(dy) < 3) && std::abs(dx) < w / 3 && std::abs(dy) < h / 3;
                break;
            case 3: {
                const int d = dx * dx + dy * dy;
                mark = d <= radius * radius && d >= (radius - 3) * (radius - 3);
                break;
            }
            default:
                mark = dx * dx + dy * dy <= radius * radius;
                break;
            }
            if (mark) c = shade(50);
            if (frame) c = shade(-90);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (int pad = w * 3; pad % 4; ++pad)
            out.push_back(0);
    }
    return out;
}

// True when the file is a BMP of that size (whatever its colour depth).
bool IsBmpOfSize(const std::filesystem::path& file, int width, int height) {
    FILE* f = std::fopen(file.string().c_str(), "rb");
    if (!f) return false;
    uint8_t header[26] = {};
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    auto word = [&](int at) {
        return static_cast<int32_t>(header[at] | header[at + 1] << 8 | header[at + 2] << 16 |
                                    static_cast<uint32_t>(header[at + 3]) << 24);
    };
    const int32_t h = word(22);
    return read && header[0] == 'B' && header[1] == 'M' && word(18) == width && (h == height || h == -height);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_item_icons <game folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    int written = 0;
    for (const sITEM_DEF_ROW& row : ItemDefRows) {
        const std::filesystem::path file = root / "image" / "dovarada" / "items" / Lower(row.folder) /
                                           ("it" + Lower(row.shortCode) + ".bmp");
        if (IsBmpOfSize(file, row.width, row.height)) continue;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        const std::vector<uint8_t> bytes = Icon(row);
        FILE* f = std::fopen(file.string().c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "make_item_icons: cannot write %s\n", file.string().c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
        ++written;
    }
    std::printf("make_item_icons: %d icons written\n", written);
    return 0;
}
