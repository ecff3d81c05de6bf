// The 16 x 16 copy of a downloaded 32 x 32 clan mark: each pixel the mean of the source pixels
// around its place.
#include "clan/clan_mark_cache.h"

#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
// A mark file is small; anything far larger is not one.
constexpr long MAX_SOURCE_SIZE = 1 << 20;

uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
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

bool ReduceMarkBytes(const unsigned char* data, size_t size, unsigned char (&out)[OUT_FILE_SIZE]) {
    if (!data || size < FILE_HEADER + INFO_HEADER) return false;
    if (data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = Le32(data + 10);
    const uint32_t infoSize = Le32(data + 14);
    const int32_t width = static_cast<int32_t>(Le32(data + 18));
    const int32_t height = static_cast<int32_t>(Le32(data + 22));
    // Only what the mark download stores: 32 x 32 rows bottom first, 24 bits, uncompressed, the
    // pixels after the headers and inside the file.
    if (infoSize < INFO_HEADER || width != SOURCE_SIDE || height != SOURCE_SIDE) return false;
    if (Le16(data + 26) != 1 || Le16(data + 28) != 24 || Le32(data + 30) != 0) return false;
    if (pixelOffset < FILE_HEADER + static_cast<uint64_t>(infoSize) ||
        static_cast<uint64_t>(pixelOffset) + SOURCE_PIXEL_BYTES > size)
        return false;
    const unsigned char* pixels = data + pixelOffset;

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
    return true;
}

int ReduceMarkBitmap(const char* sourcePath, const char* destPath) {
    if (!sourcePath || !destPath) return 0;
    FILE* source = win_fopen(sourcePath, "rb");
    if (!source) return 0;
    std::vector<unsigned char> data;
    unsigned char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, source)) > 0 &&
           data.size() <= static_cast<size_t>(MAX_SOURCE_SIZE))
        data.insert(data.end(), chunk, chunk + got);
    std::fclose(source);
    unsigned char out[OUT_FILE_SIZE];
    if (data.size() > static_cast<size_t>(MAX_SOURCE_SIZE) || !ReduceMarkBytes(data.data(), data.size(), out))
        return 0;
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
