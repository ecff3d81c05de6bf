// The 16 x 16 copy of a downloaded 32 x 32 clan mark: each pixel the mean of the source pixels
// around its place.
#include "clan/clan_mark_cache.h"

#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int SOURCE_SIDE = 32;
constexpr int SOURCE_PIXEL_BYTES = SOURCE_SIDE * SOURCE_SIDE * 3;
constexpr int OUT_SIDE = 16;
constexpr int OUT_PIXEL_BYTES = OUT_SIDE * OUT_SIDE * 3;
constexpr int FILE_HEADER = 14;
constexpr int INFO_HEADER = 40;
constexpr int OUT_FILE_SIZE = FILE_HEADER + INFO_HEADER + OUT_PIXEL_BYTES;
static_assert(OUT_FILE_SIZE == 822);
constexpr int PIXELS_PER_METRE = 3780;

uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

} // namespace

namespace {

// The copy of the 32 x 32 source pixels (three bytes each, rows as stored): the headers of a
// 16 x 16, 24-bit file and its pixels.
void ReducePixels(const unsigned char* pixels, unsigned char (&out)[OUT_FILE_SIZE]) {
    std::memset(out, 0, sizeof out);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out + 2, OUT_FILE_SIZE);
    Put32(out + 10, FILE_HEADER + INFO_HEADER);
    unsigned char* info = out + FILE_HEADER;
    Put32(info, INFO_HEADER);
    Put32(info + 4, OUT_SIDE);
    Put32(info + 8, OUT_SIDE);
    Put16(info + 12, 1);
    Put16(info + 14, 24);
    Put32(info + 16, 0);
    Put32(info + 20, OUT_PIXEL_BYTES);
    Put32(info + 24, PIXELS_PER_METRE);
    Put32(info + 28, PIXELS_PER_METRE);
    unsigned char* target = out + FILE_HEADER + INFO_HEADER;
    for (int y = 0; y < OUT_SIDE; ++y)
        for (int x = 0; x < OUT_SIDE; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                int count = 0;
                for (int sy = 2 * y - 1; sy <= 2 * y + 1; ++sy)
                    for (int sx = 2 * x - 1; sx <= 2 * x + 1; ++sx) {
                        if (sy < 0 || sy >= SOURCE_SIDE || sx < 0 || sx >= SOURCE_SIDE) continue;
                        sum += pixels[(sy * SOURCE_SIDE + sx) * 3 + c];
                        ++count;
                    }
                target[(y * OUT_SIDE + x) * 3 + c] = static_cast<unsigned char>(sum / count);
            }
}

} // namespace

// The source's size, depth and compression are not looked at: the download stores 32 x 32,
// 24-bit marks, and any other file is read as one. The pixels must lie inside the file, though:
// reading past its end would take bytes that are not there.
bool ReduceMarkBytes(const unsigned char* data, size_t size, unsigned char (&out)[OUT_FILE_SIZE]) {
    if (!data || size < FILE_HEADER + INFO_HEADER) return false;
    if (data[0] != 'B' || data[1] != 'M') return false;
    const uint64_t pixelOffset = Le32(data + 10);
    if (pixelOffset + SOURCE_PIXEL_BYTES > size) return false;
    ReducePixels(data + pixelOffset, out);
    return true;
}

int ReduceMarkBitmap(const char* sourcePath, const char* destPath) {
    if (!sourcePath || !destPath) return 0;
    FILE* source = win_fopen(sourcePath, "rb");
    if (!source) return 0;
    unsigned char headers[FILE_HEADER + INFO_HEADER];
    unsigned char pixels[SOURCE_PIXEL_BYTES];
    bool read = std::fread(headers, 1, sizeof headers, source) == sizeof headers && headers[0] == 'B' &&
                headers[1] == 'M';
    // Only the pixels at the offset the file header gives are read; a file that ends before all
    // of them is refused rather than reduced from bytes it does not hold.
    read = read && std::fseek(source, static_cast<long>(Le32(headers + 10)), SEEK_SET) == 0 &&
           std::fread(pixels, 1, sizeof pixels, source) == sizeof pixels;
    std::fclose(source);
    if (!read) return 0;
    unsigned char out[OUT_FILE_SIZE];
    ReducePixels(pixels, out);
    // Written whole beside the old copy, then put in its place.
    const std::string temporary = std::string(destPath) + ".tmp";
    FILE* dest = win_fopen(temporary.c_str(), "wb");
    if (!dest) return 0;
    const bool written = std::fwrite(out, 1, sizeof out, dest) == sizeof out;
    const bool closed = std::fclose(dest) == 0;
    if (!written || !closed || win_rename(temporary.c_str(), destPath) != 0) {
        win_remove(temporary.c_str());
        return 0;
    }
    return 1;
}
