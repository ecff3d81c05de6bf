// The image decoders on small files written byte by byte, so each pixel's expected value is known.
#include "platform/image/image_decode.h"
#include "platform/image/image_encode.h"
#include "platform/image/image_ops.h"

#include "support/temp_dir.h"
#include "win32_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plat;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v);
    Put16(b, v >> 16);
}

struct BmpSpec {
    int32_t width, height; // negative height: top-down
    uint16_t bpp;
    uint32_t compression = 0;
    std::vector<uint32_t> masks; // written after the info header (BI_BITFIELDS)
    std::vector<uint32_t> palette;
    Bytes pixels; // stored rows, padding included
};

// A BMP with a 40-byte info header and a zeroed file-size field, as the game's files have.
Bytes MakeBmp(const BmpSpec& s) {
    Bytes b = {'B', 'M'};
    Put32(b, 0); // file size: left zero
    Put32(b, 0);
    uint32_t off = 14 + 40 + 4 * uint32_t(s.masks.size() + s.palette.size());
    Put32(b, off);
    Put32(b, 40);
    Put32(b, uint32_t(s.width));
    Put32(b, uint32_t(s.height));
    Put16(b, 1);
    Put16(b, s.bpp);
    Put32(b, s.compression);
    Put32(b, uint32_t(s.pixels.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, uint32_t(s.palette.size()));
    Put32(b, 0);
    for (uint32_t m : s.masks)
        Put32(b, m);
    for (uint32_t p : s.palette)
        Put32(b, p);
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

struct TgaSpec {
    uint8_t type, depth, descriptor;
    uint16_t width, height;
    uint8_t mapBits = 0;
    Bytes map;
    Bytes data;
    uint16_t mapLength = 0;
};

Bytes MakeTga(const TgaSpec& s) {
    Bytes b;
    b.push_back(3); // an image id of three bytes, which the decoder must skip
    b.push_back(s.mapBits ? 1 : 0);
    b.push_back(s.type);
    Put16(b, 0);
    Put16(b, s.mapLength);
    b.push_back(s.mapBits);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, s.width);
    Put16(b, s.height);
    b.push_back(s.depth);
    b.push_back(s.descriptor);
    b.insert(b.end(), {'i', 'd', '!'});
    b.insert(b.end(), s.map.begin(), s.map.end());
    b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

struct DecodeCase {
    const char* name;
    Bytes file;
    uint32_t fileFormat, format;
    int width, height;
    std::vector<uint32_t> pixels; // top row first
};

std::vector<DecodeCase> BmpCases() {
    std::vector<DecodeCase> c;
    // 24-bit bottom-up, 2 x 2: rows padded from 6 to 8 bytes; the first stored row is the bottom.
    c.push_back({"bmp24",
                 MakeBmp({2,
                          2,
                          24,
                          0,
                          {},
                          {},
                          {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,    // red, green
                           0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0, 0}}), // blue, (30,20,10)
                 kImageFileBmp,
                 kImageFmtR8G8B8,
                 2,
                 2,
                 {0xFF0000FF, 0xFF302010, 0xFFFF0000, 0xFF00FF00}});
    // 32-bit top-down without bit fields: the fourth byte is not alpha.
    c.push_back({"bmp32",
                 MakeBmp({2, -1, 32, 0, {}, {}, {1, 2, 3, 0x00, 4, 5, 6, 0x7F}}),
                 kImageFileBmp,
                 kImageFmtX8R8G8B8,
                 2,
                 1,
                 {0xFF030201, 0xFF060504}});
    // 32-bit with an alpha bit field (BI_ALPHABITFIELDS carries four masks).
    c.push_back(
        {"bmp32alpha",
         MakeBmp({1, 1, 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, {9, 8, 7, 0x40}}),
         kImageFileBmp,
         kImageFmtA8R8G8B8,
         1,
         1,
         {0x40070809}});
    // 16-bit 555 (no masks): white, pure red 5 bits, and a mid green (16 -> 132).
    c.push_back({"bmp555",
                 MakeBmp({3, 1, 16, 0, {}, {}, {0xFF, 0x7F, 0x00, 0x7C, 0x00, 0x02, 0, 0}}),
                 kImageFileBmp,
                 kImageFmtX1R5G5B5,
                 3,
                 1,
                 {0xFFFFFFFF, 0xFFFF0000, 0xFF008400}});
    // 16-bit 565 through BI_BITFIELDS: green has six bits (63 -> 255), blue 1 -> 8.
    c.push_back({"bmp565",
                 MakeBmp({2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0xE0, 0x07, 0x01, 0x00}}),
                 kImageFileBmp,
                 kImageFmtR5G6B5,
                 2,
                 1,
                 {0xFF00FF00, 0xFF000008}});
    // 8-bit palettised with two entries; index 5 lies outside the palette and reads black.
    c.push_back({"bmp8",
                 MakeBmp({3, 1, 8, 0, {}, {0x00112233, 0x00445566}, {1, 0, 5, 0}}),
                 kImageFileBmp,
                 kImageFmtP8,
                 3,
                 1,
                 {0xFF445566, 0xFF112233, 0xFF000000}});
    // 4-bit and 1-bit palettised: high nibble / high bit first.
    c.push_back({"bmp4",
                 MakeBmp({3, 1, 4, 0, {}, {0x000000FF, 0x0000FF00}, {0x10, 0x10, 0, 0}}),
                 kImageFileBmp,
                 kImageFmtP8,
                 3,
                 1,
                 {0xFF00FF00, 0xFF0000FF, 0xFF00FF00}});
    c.push_back({"bmp1",
                 MakeBmp({3, 1, 1, 0, {}, {0x00000000, 0x00FFFFFF}, {0xA0, 0, 0, 0}}),
                 kImageFileBmp,
                 kImageFmtP8,
                 3,
                 1,
                 {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}});
    return c;
}

std::vector<DecodeCase> TgaCases() {
    std::vector<DecodeCase> c;
    // Uncompressed 24-bit, bottom-left origin: the first stored row is the bottom one.
    c.push_back({"tga24",
                 MakeTga({2, 24, 0, 1, 2, 0, {}, {1, 2, 3, 4, 5, 6}}),
                 kImageFileTga,
                 kImageFmtR8G8B8,
                 1,
                 2,
                 {0xFF060504, 0xFF030201}});
    // Uncompressed 32-bit, top-left origin, eight alpha bits.
    c.push_back({"tga32",
                 MakeTga({2, 32, 0x28, 2, 1, 0, {}, {1, 2, 3, 0x80, 4, 5, 6, 0x00}}),
                 kImageFileTga,
                 kImageFmtA8R8G8B8,
                 2,
                 1,
                 {0x80030201, 0x00060504}});
    // 32-bit without alpha bits in the descriptor: opaque.
    c.push_back({"tga32x",
                 MakeTga({2, 32, 0x20, 1, 1, 0, {}, {1, 2, 3, 0x10}}),
                 kImageFileTga,
                 kImageFmtX8R8G8B8,
                 1,
                 1,
                 {0xFF030201}});
    // RLE 32-bit, 3 x 2 top-down: a run of 4 crosses the row end, then a raw packet of 2.
    c.push_back(
        {"tgarle",
         MakeTga({10, 32, 0x28, 3, 2, 0, {}, {0x83, 9, 8, 7, 0xFF, 0x01, 1, 2, 3, 0x11, 4, 5, 6, 0x22}}),
         kImageFileTga,
         kImageFmtA8R8G8B8,
         3,
         2,
         {0xFF070809, 0xFF070809, 0xFF070809, 0xFF070809, 0x11030201, 0x22060504}});
    // RLE 24-bit bottom-up, one run for the whole 2 x 2 image.
    c.push_back({"tgarle24",
                 MakeTga({10, 24, 0, 2, 2, 0, {}, {0x83, 0x30, 0x20, 0x10}}),
                 kImageFileTga,
                 kImageFmtR8G8B8,
                 2,
                 2,
                 {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030}});
    // 8-bit grey and RLE grey.
    c.push_back({"tgagrey",
                 MakeTga({3, 8, 0x20, 2, 1, 0, {}, {0x00, 0x7F}}),
                 kImageFileTga,
                 kImageFmtL8,
                 2,
                 1,
                 {0xFF000000, 0xFF7F7F7F}});
    c.push_back({"tgagreyrle",
                 MakeTga({11, 8, 0x20, 3, 1, 0, {}, {0x82, 0x40}}),
                 kImageFileTga,
                 kImageFmtL8,
                 3,
                 1,
                 {0xFF404040, 0xFF404040, 0xFF404040}});
    // Colour-mapped 8-bit indices into a 24-bit map of two entries; index 7 is outside it.
    {
        TgaSpec s{1, 8, 0x20, 3, 1, 24, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, {1, 0, 7}};
        s.mapLength = 2;
        c.push_back({"tgamapped",
                     MakeTga(s),
                     kImageFileTga,
                     kImageFmtP8,
                     3,
                     1,
                     {0xFF0000FF, 0xFFFF0000, 0xFF000000}});
    }
    // 16-bit with one alpha bit: the top bit is alpha.
    c.push_back({"tga16",
                 MakeTga({2, 16, 0x21, 2, 1, 0, {}, {0x00, 0xFC, 0x1F, 0x00}}),
                 kImageFileTga,
                 kImageFmtA1R5G5B5,
                 2,
                 1,
                 {0xFFFF0000, 0x000000FF}});
    // Right-to-left columns (descriptor bit 4).
    c.push_back({"tgamirror",
                 MakeTga({2, 24, 0x30, 2, 1, 0, {}, {1, 1, 1, 2, 2, 2}}),
                 kImageFileTga,
                 kImageFmtR8G8B8,
                 2,
                 1,
                 {0xFF020202, 0xFF010101}});
    return c;
}

void ExpectDecodes(const DecodeCase& c) {
    SCOPED_TRACE(c.name);
    ImageInfo info;
    ASSERT_TRUE(ImageGetInfo(c.file.data(), c.file.size(), &info));
    EXPECT_EQ(info.fileFormat, c.fileFormat);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, uint32_t(c.width));
    EXPECT_EQ(info.height, uint32_t(c.height));
    Image img;
    ASSERT_TRUE(ImageDecode(c.file.data(), c.file.size(), &img));
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    EXPECT_EQ(img.pixels, c.pixels);
}

// Every proper prefix of the file, each in a buffer of exactly its length (so the sanitizer sees
// any read past it), must be refused. skipTail allows the last row's padding to be missing.
void ExpectPrefixesRefused(const DecodeCase& c, size_t skipTail) {
    SCOPED_TRACE(c.name);
    for (size_t n = 0; n + skipTail < c.file.size(); ++n) {
        std::vector<uint8_t> prefix(c.file.begin(), c.file.begin() + long(n));
        Image img;
        EXPECT_FALSE(ImageDecode(prefix.data(), prefix.size(), &img)) << "prefix " << n;
    }
}

} // namespace

TEST(BmpDecodeTest, DecodesEveryPixelLayoutExactly) {
    for (const DecodeCase& c : BmpCases())
        ExpectDecodes(c);
}

// The padding of a BMP's last stored row (0 to 3 bytes; none in a run-length file), read from its
// header.
size_t LastRowPadding(const Bytes& bmp) {
    const auto u32 = [&](size_t at) {
        return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24);
    };
    const uint32_t width = u32(18), bpp = uint32_t(bmp[28] | bmp[29] << 8), compression = u32(30);
    if (compression == 1 || compression == 2) return 0; // run-length rows end in codes, not padding
    const uint32_t used = (width * bpp + 7) / 8;
    return ((used + 3) & ~3u) - used;
}

TEST(BmpDecodeTest, RefusesTruncatedFiles) {
    // The last row's padding may legitimately be missing, and nothing more.
    for (const DecodeCase& c : BmpCases())
        ExpectPrefixesRefused(c, LastRowPadding(c.file));
}

TEST(BmpDecodeTest, AcceptsAMissingPaddingOnTheLastRowOnly) {
    Bytes file = MakeBmp({1, 2, 24, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6, 0}});
    Image img;
    file.pop_back();
    ASSERT_TRUE(ImageDecode(file.data(), file.size(), &img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF060504, 0xFF030201}));
    file.erase(file.end() - 3, file.end());
    EXPECT_FALSE(ImageDecode(file.data(), file.size(), &img));
}

TEST(BmpDecodeTest, RefusesImpossibleHeaders) {
    struct Bad {
        const char* name;
        BmpSpec shape;
    } bad[] = {
        {"zero width", {0, 1, 24, 0, {}, {}, {0, 0, 0, 0}}},
        {"zero height", {1, 0, 24, 0, {}, {}, {0, 0, 0, 0}}},
        {"huge", {100000, 100000, 24, 0, {}, {}, {0, 0, 0, 0}}},
        {"odd depth", {1, 1, 7, 0, {}, {}, {0, 0, 0, 0}}},
        {"run-length", {1, 1, 8, 1, {}, {}, {0, 0, 0, 0}}},
    };
    for (const Bad& b : bad) {
        Bytes file = MakeBmp(b.shape);
        Image img;
        EXPECT_FALSE(ImageDecode(file.data(), file.size(), &img)) << b.name;
    }
    // A header size that runs past the file.
    Bytes file = MakeBmp({1, 1, 24, 0, {}, {}, {0, 0, 0, 0}});
    file[14] = 0xFF;
    Image img;
    EXPECT_FALSE(ImageDecode(file.data(), file.size(), &img));
}

TEST(TgaDecodeTest, DecodesEveryPixelLayoutExactly) {
    for (const DecodeCase& c : TgaCases())
        ExpectDecodes(c);
}

TEST(TgaDecodeTest, RefusesTruncatedFiles) {
    for (const DecodeCase& c : TgaCases())
        ExpectPrefixesRefused(c, 0);
}

TEST(TgaDecodeTest, RefusesARunPastTheImageEnd) {
    Bytes file = MakeTga({10, 24, 0, 2, 1, 0, {}, {0x82, 1, 2, 3}});
    Image img;
    EXPECT_FALSE(ImageDecode(file.data(), file.size(), &img));
}

TEST(ImageInfoTest, ABmpIsRecognisedByItsMagicWhateverItsHeader) {
    // The game's BMP files carry a zeroed size field and may be named ".tga": only "BM" counts.
    Bytes file = MakeBmp({1, 1, 24, 0, {}, {}, {1, 2, 3, 0}});
    ImageInfo info;
    ASSERT_TRUE(ImageGetInfo(file.data(), file.size(), &info));
    EXPECT_EQ(info.fileFormat, kImageFileBmp);
    const uint8_t noise[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    EXPECT_FALSE(ImageGetInfo(noise, sizeof noise, &info));
    EXPECT_FALSE(ImageGetInfo(nullptr, 0, &info));
}

TEST(ImageCodecTest, PngWrittenAndReadBackIsExact) {
    const std::vector<uint32_t> px = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFF00FF00, 0x12345678, 0xFFFFFFFF};
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha);
        Bytes png;
        ASSERT_TRUE(PngEncode(px.data(), 3, 2, 3, alpha, &png));
        ImageInfo info;
        Image img;
        ASSERT_TRUE(ImageDecode(png.data(), png.size(), &img, &info));
        EXPECT_EQ(info.fileFormat, kImageFilePng);
        EXPECT_EQ(info.format, alpha ? kImageFmtA8R8G8B8 : kImageFmtR8G8B8);
        ASSERT_EQ(img.width, 3);
        ASSERT_EQ(img.height, 2);
        for (size_t i = 0; i < px.size(); ++i)
            EXPECT_EQ(img.pixels[i], alpha ? px[i] : (px[i] | 0xFF000000u)) << i;
        // Everything short of the closing 12-byte IEND chunk is refused.
        for (size_t n = 0; n + 12 < png.size(); n += 7) {
            Bytes prefix(png.begin(), png.begin() + long(n));
            EXPECT_FALSE(ImageDecode(prefix.data(), prefix.size(), &img)) << n;
        }
    }
}

// A PNG made chunk by chunk, for the layouts our encoder never writes.
Bytes MakePng(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, const Bytes& raw,
              const std::vector<std::pair<std::string, Bytes>>& extra = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const Bytes& d) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(d.size() >> s));
        Bytes td(type, type + 4);
        td.insert(td.end(), d.begin(), d.end());
        out.insert(out.end(), td.begin(), td.end());
        uint32_t crc = uint32_t(crc32(0, td.data(), uInt(td.size())));
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(crc >> s));
    };
    Bytes ihdr;
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            ihdr.push_back(uint8_t(v >> s));
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
    chunk("IHDR", ihdr);
    for (const auto& [type, data] : extra)
        chunk(type.c_str(), data);
    uLongf zlen = compressBound(uLong(raw.size()));
    Bytes z(zlen);
    compress(z.data(), &zlen, raw.data(), uLong(raw.size()));
    z.resize(zlen);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

TEST(ImageCodecTest, PngSamplesComeThroughUnchanged) {
    struct Case {
        const char* name;
        Bytes file;
        uint32_t format;
        std::vector<uint32_t> pixels;
    } cases[] = {
        // 16-bit RGB keeps each sample's top byte (no gamma conversion).
        {"rgb16",
         MakePng(2, 1, 16, 2, {0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40, 0x00, 0x20, 0x00, 0xFF, 0xFF}),
         kImageFmtR8G8B8,
         {0xFF808080, 0xFF4020FF}},
        // 2-bit palette with a transparency entry for index 1.
        {"pal2",
         MakePng(3, 1, 2, 3, {0, 0x18}, {{"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255}}, {"tRNS", {255, 0x40}}}),
         kImageFmtA8R8G8B8,
         {0xFFFF0000, 0x4000FF00, 0xFF0000FF}},
        // 8-bit grey, and grey with alpha.
        {"grey", MakePng(2, 1, 8, 0, {0, 0x00, 0x7F}), kImageFmtL8, {0xFF000000, 0xFF7F7F7F}},
        {"greyalpha", MakePng(1, 1, 8, 4, {0, 0x33, 0x44}), kImageFmtA8L8, {0x44333333}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        Image img;
        ASSERT_TRUE(ImageDecode(c.file.data(), c.file.size(), &img, &info));
        EXPECT_EQ(info.fileFormat, kImageFilePng);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(img.pixels, c.pixels);
    }
}

TEST(ImageCodecTest, PngEncoderHonoursThePitch) {
    const uint32_t px[] = {0xFF000001, 0xFF000002, 0xDEADBEEF, 0xFF000003, 0xFF000004, 0xDEADBEEF};
    Bytes png;
    ASSERT_TRUE(PngEncode(px, 2, 2, 3, false, &png));
    Image img;
    ASSERT_TRUE(ImageDecode(png.data(), png.size(), &img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}));
}

TEST(ImageCodecTest, JpegWrittenAndReadBackIsClose) {
    // 16 x 16 in four flat 8 x 8 quadrants: each block encodes almost losslessly.
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    std::vector<uint32_t> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px[size_t(y) * 16 + x] = colours[(y / 8) * 2 + x / 8] & 0x7FFFFFFF;
    Bytes jpg;
    ASSERT_TRUE(JpegEncode(px.data(), 16, 16, 16, 95, &jpg));
    ImageInfo info;
    Image img;
    ASSERT_TRUE(ImageDecode(jpg.data(), jpg.size(), &img, &info));
    EXPECT_EQ(info.fileFormat, kImageFileJpg);
    EXPECT_EQ(info.format, kImageFmtX8R8G8B8);
    ASSERT_EQ(img.width, 16);
    ASSERT_EQ(img.height, 16);
    for (int q = 0; q < 4; ++q) {
        uint32_t got = img.pixels[size_t((q / 2) * 8 + 4) * 16 + (q % 2) * 8 + 4];
        uint32_t want = colours[q];
        EXPECT_EQ(got >> 24, 0xFFu);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 12) << q;
    }
    // A JPEG cut short is refused rather than padded with grey.
    for (size_t n : {size_t(0), size_t(3), jpg.size() / 2, jpg.size() - 10}) {
        Bytes prefix(jpg.begin(), jpg.begin() + long(n));
        EXPECT_FALSE(ImageDecode(prefix.data(), prefix.size(), &img)) << n;
    }
}

TEST(ColorKeyTest, MatchesTheWholeArgbValueAndClearsIt) {
    Image img;
    img.width = 4;
    img.height = 1;
    img.pixels = {0xFF000000, 0x80000000, 0xFFF0FFFF, 0xFF000001};
    Image black = img;
    ImageApplyColorKey(&black, 0xFF000000);
    EXPECT_EQ(black.pixels, (std::vector<uint32_t>{0, 0x80000000, 0xFFF0FFFF, 0xFF000001}));
    Image pink = img;
    ImageApplyColorKey(&pink, 0xFFF0FFFF);
    EXPECT_EQ(pink.pixels, (std::vector<uint32_t>{0xFF000000, 0x80000000, 0, 0xFF000001}));
    Image none = img;
    ImageApplyColorKey(&none, 0);
    EXPECT_EQ(none.pixels, img.pixels);
}

TEST(ColorKeyTest, FilesWithoutAlphaKeyOnOpaqueBlack) {
    // A 24-bit file decodes with alpha 255, so the opaque-black key catches its black pixels.
    Bytes file = MakeBmp({2, 1, 24, 0, {}, {}, {0, 0, 0, 1, 1, 1, 0, 0}});
    Image img;
    ASSERT_TRUE(ImageDecode(file.data(), file.size(), &img));
    ImageApplyColorKey(&img, 0xFF000000);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x00000000, 0xFF010101}));
}

TEST(ImageResizeTest, AveragesEachFootprint) {
    Image src;
    src.width = 4;
    src.height = 2;
    src.pixels = {0xFF000000, 0xFF0000FF, 0x00FF0000, 0x00FF0000, //
                  0xFF000000, 0xFF0000FF, 0x00FF0000, 0xFF00FF00};
    Image dst;
    ASSERT_TRUE(ImageResize(src, 2, 1, &dst));
    // Left: blue 255,255,0,0 -> 128 (rounded); right: alpha 0,0,0,255 -> 64, red 3x255 -> 191, green 64.
    EXPECT_EQ(dst.pixels, (std::vector<uint32_t>{0xFF000080, 0x40BF4000}));
    ASSERT_TRUE(ImageResize(src, 1, 1, &dst));
    EXPECT_EQ(dst.width, 1);
    EXPECT_FALSE(ImageResize(src, 0, 1, &dst));
}

TEST(ImageResizeTest, MipChainsHalveDownToOnePixel) {
    struct {
        int w, h, count;
    } cases[] = {{256, 64, 9}, {1, 1, 1}, {5, 3, 3}, {600, 600, 10}, {2, 1024, 11}};
    for (auto c : cases)
        EXPECT_EQ(ImageMipCount(c.w, c.h), c.count) << c.w << "x" << c.h;

    Image top;
    top.width = 5;
    top.height = 3;
    top.pixels.assign(15, 0xFF204060);
    std::vector<Image> levels;
    ImageBuildMips(top, 0, &levels);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1].width, 2);
    EXPECT_EQ(levels[1].height, 1);
    EXPECT_EQ(levels[2].width, 1);
    EXPECT_EQ(levels[2].height, 1);
    EXPECT_EQ(levels[2].pixels[0], 0xFF204060u); // a flat image stays flat
    ImageBuildMips(top, 2, &levels);
    EXPECT_EQ(levels.size(), 2u);
    ImageBuildMips(top, 99, &levels);
    EXPECT_EQ(levels.size(), 3u);
}

TEST(ImageLoadTextureTest, KeysBeforeScalingAndBuildsTheAskedLevels) {
    // 4 x 2 top-down 24-bit: a black column pair on the left, white on the right.
    Bytes px;
    for (int row = 0; row < 2; ++row)
        for (uint8_t v : {0, 0, 255, 255})
            px.insert(px.end(), {v, v, v});
    Bytes file = MakeBmp({4, -2, 24, 0, {}, {}, px});

    TextureImage tex;
    ASSERT_TRUE(ImageLoadTexture(file.data(), file.size(), 2, 1, 0, 0xFF000000, &tex));
    EXPECT_EQ(tex.info.width, 4u);
    EXPECT_EQ(tex.info.format, kImageFmtR8G8B8);
    EXPECT_EQ(tex.format, kImageFmtA8R8G8B8); // a colour key needs alpha
    ASSERT_EQ(tex.levels.size(), 2u);
    EXPECT_EQ(tex.levels[0].pixels, (std::vector<uint32_t>{0x00000000, 0xFFFFFFFF}));
    // The keyed (transparent black) half averages in with the white one.
    EXPECT_EQ(tex.levels[1].pixels, (std::vector<uint32_t>{0x80808080}));

    ASSERT_TRUE(ImageLoadTexture(file.data(), file.size(), kImageSizeDefault, kImageSizeDefault,
                                 kImageFromFile, 0, &tex));
    EXPECT_EQ(tex.format, kImageFmtX8R8G8B8);
    ASSERT_EQ(tex.levels.size(), 1u);
    EXPECT_EQ(tex.levels[0].width, 4);
    EXPECT_EQ(tex.levels[0].pixels[0], 0xFF000000u);

    // Odd sizes are never rounded to a power of two.
    Bytes odd = MakeBmp({3, 5, 32, 0, {}, {}, Bytes(3 * 5 * 4, 0x40)});
    ASSERT_TRUE(ImageLoadTexture(odd.data(), odd.size(), 0, 0, kImageSizeDefault, 0, &tex));
    EXPECT_EQ(tex.levels[0].width, 3);
    EXPECT_EQ(tex.levels[0].height, 5);
    EXPECT_EQ(tex.levels.size(), 3u);
    EXPECT_EQ(tex.levels.back().pixels, (std::vector<uint32_t>{0xFF404040}));

    Bytes cut(file.begin(), file.end() - 5);
    EXPECT_FALSE(ImageLoadTexture(cut.data(), cut.size(), 0, 0, 1, 0, &tex));
}

TEST(ImageSaveFileTest, WritesPngAndJpegThroughWindowsPathsAndReplacesOldFiles) {
    testing_support::ScopedGameDir game;
    game.dir().write("capture/old.txt", "x");
    std::vector<uint32_t> px(8 * 8);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(i * 4) << 8;

    ASSERT_TRUE(ImageSaveFile("Capture\\shot.png", kImageFilePng, px.data(), 8, 8, 8, false));
    std::string bytes = game.dir().read("capture/shot.png");
    Image img;
    ASSERT_TRUE(ImageDecode(bytes.data(), bytes.size(), &img));
    EXPECT_EQ(img.pixels, px);
    EXPECT_FALSE(game.dir().exists("capture/shot.png.tmp"));

    // Saved again over the old file, this time with other pixels.
    px[0] = 0xFFFFFFFF;
    ASSERT_TRUE(ImageSaveFile("CAPTURE\\Shot.png", kImageFilePng, px.data(), 8, 8, 8, false));
    bytes = game.dir().read("capture/shot.png");
    ASSERT_TRUE(ImageDecode(bytes.data(), bytes.size(), &img));
    EXPECT_EQ(img.pixels[0], 0xFFFFFFFFu);

    ASSERT_TRUE(ImageSaveFile("Capture\\shot.jpg", kImageFileJpg, px.data(), 8, 8, 8, false));
    bytes = game.dir().read("capture/shot.jpg");
    ImageInfo info;
    ASSERT_TRUE(ImageGetInfo(bytes.data(), bytes.size(), &info));
    EXPECT_EQ(info.fileFormat, kImageFileJpg);
    EXPECT_EQ(info.width, 8u);

    // A missing folder, an unknown format and no pixels all fail without leaving files behind.
    EXPECT_FALSE(ImageSaveFile("NoFolder\\shot.png", kImageFilePng, px.data(), 8, 8, 8, false));
    EXPECT_FALSE(ImageSaveFile("Capture\\shot.bmp", kImageFileBmp, px.data(), 8, 8, 8, false));
    EXPECT_FALSE(ImageSaveFile("Capture\\none.png", kImageFilePng, nullptr, 8, 8, 8, false));
    EXPECT_FALSE(game.dir().exists("capture/none.png"));
}
