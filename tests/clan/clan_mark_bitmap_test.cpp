// The 16 x 16 copy of a 32 x 32 mark: the means of the source pixels, and hostile files refused.
#include "clan/clan_mark_cache.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

void Put32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>(value >> (8 * i));
}
void Put16(std::string& out, size_t at, uint16_t value) {
    out[at] = static_cast<char>(value);
    out[at + 1] = static_cast<char>(value >> 8);
}

// A 32 x 32, 24-bit bitmap whose pixel (x, y) is pixel(x, y).
template <typename Pixel> std::string Bitmap(Pixel pixel, int width = 32, int height = 32, int bits = 24) {
    std::string b(54 + 32 * 32 * 3, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint16_t>(bits));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            for (int c = 0; c < 3; ++c)
                b[54 + (y * 32 + x) * 3 + c] = static_cast<char>(pixel(x, y, c));
    return b;
}

class ClanMarkBitmapTest : public ::testing::Test {
  protected:
    int Reduce(const std::string& source) {
        game_.dir().write("mark.cl", source);
        return ReduceMarkBitmap("mark.cl", "mark_16.cl");
    }
    testing_support::ScopedGameDir game_;
};

TEST_F(ClanMarkBitmapTest, AUniformMarkReducesToAUniformCopy) {
    ASSERT_EQ(Reduce(Bitmap([](int, int, int c) { return 40 + c * 50; })), 1);
    const std::string out = game_.dir().read("mark_16.cl");
    ASSERT_EQ(out.size(), 822u);
    EXPECT_EQ(out.substr(0, 2), "BM");
    const auto le32 = [&out](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(out[at]) | static_cast<uint8_t>(out[at + 1]) << 8 |
                                     static_cast<uint8_t>(out[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(out[at + 3])) << 24);
    };
    const uint32_t header[][2] = {{2, 822}, {10, 54},  {14, 40},   {18, 16},
                                  {22, 16}, {34, 768}, {38, 3780}, {42, 3780}};
    for (const auto& h : header)
        EXPECT_EQ(le32(h[0]), h[1]) << "offset " << h[0];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(static_cast<uint8_t>(out[54 + i * 3 + c]), 40 + c * 50) << i;
}

TEST_F(ClanMarkBitmapTest, EachPixelIsTheMeanOfItsNeighbours) {
    // Column x holds the value x: the corner averages columns 0 and 1 (0.5, truncated to 0), the
    // next one columns 1 to 3 (2).
    ASSERT_EQ(Reduce(Bitmap([](int x, int, int) { return x; })), 1);
    const std::string out = game_.dir().read("mark_16.cl");
    ASSERT_EQ(out.size(), 822u);
    EXPECT_EQ(static_cast<uint8_t>(out[54]), 0);
    EXPECT_EQ(static_cast<uint8_t>(out[54 + 3]), 2);
    EXPECT_EQ(static_cast<uint8_t>(out[54 + 15 * 3]), 30);
}

// Rows average as columns do, each of the three bytes on its own, and the rows keep their stored
// order: a byte that grows with the row, one with the column, one with both.
TEST_F(ClanMarkBitmapTest, RowsAndBytesAverageOnTheirOwn) {
    ASSERT_EQ(Reduce(Bitmap([](int x, int y, int c) { return c == 0 ? y : c == 1 ? 7 * x : 7 * x + y; })), 1);
    const std::string out = game_.dir().read("mark_16.cl");
    ASSERT_EQ(out.size(), 822u);
    struct Case {
        int x, y, blue, green, red;
    };
    // Inside, the mean of a straight slope is its middle (2y, 14x); at the first row or column
    // only two of the three take part (a mean of 0.5 or 3.5, truncated); at the last, 29 to 31.
    const Case cases[] = {
        {0, 0, 0, 3, 4},        {5, 0, 0, 70, 70},    {0, 7, 14, 3, 17},  {5, 7, 14, 70, 84},
        {15, 15, 30, 210, 240}, {15, 0, 0, 210, 210}, {0, 15, 30, 3, 33}, {9, 12, 24, 126, 150},
    };
    for (const Case& c : cases) {
        const size_t at = 54 + static_cast<size_t>(c.y * 16 + c.x) * 3;
        EXPECT_EQ(static_cast<uint8_t>(out[at]), c.blue) << c.x << "," << c.y;
        EXPECT_EQ(static_cast<uint8_t>(out[at + 1]), c.green) << c.x << "," << c.y;
        EXPECT_EQ(static_cast<uint8_t>(out[at + 2]), c.red) << c.x << "," << c.y;
    }
}

TEST_F(ClanMarkBitmapTest, FilesWithoutTheirPixelsAreRefused) {
    const auto plain = [](int, int, int) { return 7; };
    std::string farOffset = Bitmap(plain);
    Put32(farOffset, 10, 0x7FFFFFF0);
    // Refused as a mend: the pixels would be read past the end of the file.
    std::string shortFile = Bitmap(plain);
    shortFile.resize(54 + 3000);
    std::string notBm = Bitmap(plain);
    notBm[0] = 'X';
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"pixels past the end", farOffset},
        {"short file", shortFile},
        {"not a bitmap", notBm},
        {"headers cut", Bitmap(plain).substr(0, 30)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Reduce(c.bytes), 0) << c.what;
        EXPECT_FALSE(game_.dir().exists("mark_16.cl")) << c.what;
    }
    EXPECT_EQ(ReduceMarkBitmap("missing.cl", "mark_16.cl"), 0);
}

// The headers' size, depth and compression are not checked: the 3072 bytes at the pixel offset
// are reduced as 32 x 32 pixels of three bytes whatever they claim.
TEST_F(ClanMarkBitmapTest, ThePixelsAreReadAsStoredWhateverTheHeadersSay) {
    const auto plain = [](int, int, int) { return 7; };
    std::string compressed = Bitmap(plain);
    Put32(compressed, 30, 1);
    std::string movedPixels = Bitmap(plain);
    movedPixels.insert(54, 100, '\0');
    Put32(movedPixels, 10, 154);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"compressed", compressed},
        {"64 wide", Bitmap(plain, 64, 32)},
        {"upside down", Bitmap(plain, 32, -32)},
        {"32-bit", Bitmap(plain, 32, 32, 32)},
        {"pixels after a gap", movedPixels},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Reduce(c.bytes), 1) << c.what;
        const std::string out = game_.dir().read("mark_16.cl");
        ASSERT_EQ(out.size(), 822u) << c.what;
        EXPECT_EQ(out.find_first_not_of('\7', 54), std::string::npos) << c.what;
    }
}

} // namespace
