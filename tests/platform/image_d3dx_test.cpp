// The D3DX image calls on the software device: files in memory into textures, surfaces to files.
#include "d3d9_fixture.h"
#include "d3dx9.h"
#include "platform/image/image_decode.h"
#include "platform/image/image_encode.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low bytes of v, lowest first, as BMP and TGA store numbers. With three bytes the
// alpha is dropped: 0xFF102030 becomes 30 20 10, which is the blue, green, red order of a 24-bit
// pixel.
void Put(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A top-down 24-bit BMP with the zeroed size field the game's files have.
Bytes Bmp24(int w, int h, const std::vector<uint32_t>& argb) {
    Bytes b = {'B', 'M'};
    // BMP rows are padded to a multiple of four bytes: width 3 needs 9 bytes and takes 12, width 2
    // needs 6 and takes 8.
    const int stride = (w * 3 + 3) & ~3;
    Put(b, 0, 4);
    Put(b, 0, 4);
    // The pixels start right after the 14-byte file header and the 40-byte info header.
    Put(b, 54, 4);
    Put(b, 40, 4);
    Put(b, uint32_t(w), 4);
    // A negative height marks the rows as stored top first, so argb can be written in its own
    // order.
    Put(b, uint32_t(-h), 4);
    Put(b, 1, 2);
    Put(b, 24, 2);
    // Compression, image size, two resolutions and two palette counts, all zero; these 24 bytes
    // bring the header to 54.
    for (int i = 0; i < 6; ++i)
        Put(b, 0, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            Put(b, argb[size_t(y) * w + x], 3);
        for (int p = w * 3; p < stride; ++p)
            b.push_back(0);
    }
    return b;
}

// An uncompressed top-down 32-bit TGA with eight alpha bits.
Bytes Tga32(int w, int h, const std::vector<uint32_t>& argb) {
    // Type 2 in the third byte means uncompressed true colour; there is no ID text and no colour
    // map.
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put(b, uint32_t(w), 2);
    Put(b, uint32_t(h), 2);
    b.push_back(32);
    // Bit 5 puts the origin at the top left, and the low four bits give the eight alpha bits.
    b.push_back(0x28);
    for (uint32_t p : argb)
        Put(b, p, 4);
    return b;
}

// Copies one mip level into a tightly packed vector. It reads whole 32-bit pixels, so it suits
// just formats of that size.
std::vector<uint32_t> ReadLevel(IDirect3DTexture9* tex, UINT level) {
    D3DSURFACE_DESC d;
    EXPECT_EQ(tex->GetLevelDesc(level, &d), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(tex->LockRect(level, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> out;
    for (UINT y = 0; y < d.Height; ++y) {
        // Rows are stepped by Pitch in bytes, since a locked row may be longer than its visible
        // pixels.
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
        out.insert(out.end(), row, row + d.Width);
    }
    tex->UnlockRect(level);
    return out;
}

} // namespace

TEST(D3DXImageTest, ReportsWhatTheFileHolds) {
    Bytes bmp = Bmp24(3, 2, std::vector<uint32_t>(6, 0xFF102030));
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bmp.data(), UINT(bmp.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);

    Bytes tga = Tga32(1, 1, {0x80FFFFFF});
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(tga.data(), UINT(tga.size()), &info), D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);

    const char junk[] = "not an image at all";
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(junk, sizeof junk, &info), D3DXERR_INVALIDDATA);
    // Thirty bytes end inside the 54-byte header, so a correct signature alone is not enough.
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bmp.data(), 30, &info), D3DXERR_INVALIDDATA);
}

TEST(D3DXImageTest, ColourKeyedFilesBecomeTexturesWithAlpha) {
    d3d9test::TestDevice t;
    // Asked in the file's own 24-bit format with the opaque-black key: black must turn transparent.
    Bytes bmp = Bmp24(2, 2, {0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0xFFF0FFFF});
    // Reused for three textures in turn; each is released before the next call overwrites the
    // pointer.
    IDirect3DTexture9* tex = nullptr;
    D3DXIMAGE_INFO src{};
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(t.dev, bmp.data(), UINT(bmp.size()), D3DX_DEFAULT_NONPOW2,
                                                  D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0xFF000000, &src, nullptr,
                                                  &tex),
              D3D_OK);
    ASSERT_TRUE(tex);
    D3DSURFACE_DESC d;
    ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(d.Width, 2u);
    EXPECT_EQ(tex->GetLevelCount(), 1u);
    EXPECT_EQ(src.Format, D3DFMT_R8G8B8);
    // The matching pixel loses its colour as well as its alpha, becoming 0x00000000. The file has
    // no alpha, so its other pixels read back as opaque.
    EXPECT_EQ(ReadLevel(tex, 0), (std::vector<uint32_t>{0x00000000, 0xFFFFFFFF, 0xFF0000FF, 0xFFF0FFFF}));
    tex->Release();

    // The texture-list key takes only its own colour.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(t.dev, bmp.data(), UINT(bmp.size()), 0, 0, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  0xFFF0FFFF, nullptr, nullptr, &tex),
              D3D_OK);
    // Black stays opaque this time, and the last pixel, equal to the key 0xFFF0FFFF, is cleared
    // instead.
    EXPECT_EQ(ReadLevel(tex, 0), (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0x00000000}));
    tex->Release();

    // No key and no alpha: an opaque format.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(t.dev, bmp.data(), UINT(bmp.size()), &tex), D3D_OK);
    ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
    tex->Release();
}

TEST(D3DXImageTest, ScalesAndBuildsMipChainsWithoutRoundingSizes) {
    d3d9test::TestDevice t;
    // One colour everywhere, so averaging neighbours cannot change it and the smallest level can
    // be compared exactly.
    std::vector<uint32_t> px(12 * 6, 0x80402010);
    Bytes tga = Tga32(12, 6, px);
    IDirect3DTexture9* tex = nullptr;
    // The quality shift: half size, full chain (6 x 3, 3 x 1, 1 x 1).
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(t.dev, tga.data(), UINT(tga.size()), 12 >> 1, 6 >> 1, 0, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  0, nullptr, nullptr, &tex),
              D3D_OK);
    // The level count of 0 passed above asks for the full chain; each side halves, rounding down
    // but never below 1, so 3 high becomes 1.
    EXPECT_EQ(tex->GetLevelCount(), 3u);
    D3DSURFACE_DESC d;
    ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(d.Width, 6u);
    EXPECT_EQ(d.Height, 3u);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
    ASSERT_EQ(tex->GetLevelDesc(2, &d), D3D_OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(ReadLevel(tex, 2), std::vector<uint32_t>{0x80402010});
    tex->Release();

    // A refused file leaves no texture.
    tex = reinterpret_cast<IDirect3DTexture9*>(1);
    // The whole file is 18 + 12 * 6 * 4 = 306 bytes; 40 bytes hold the header but only 22 bytes of
    // pixels.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(t.dev, tga.data(), 40, 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &tex),
              D3DXERR_INVALIDDATA);
    // The pointer was set to a non-null dummy beforehand, so null here proves that the failing
    // call cleared it.
    EXPECT_EQ(tex, nullptr);
}

TEST(D3DXImageTest, SavesTheRenderTargetAsPngAndJpeg) {
    testing_support::ScopedGameDir game;
    // Writing a placeholder makes the folder exist before the saves. They spell it Capture with a
    // backslash, yet the files are read back from capture.
    game.dir().write("capture/.keep", "");
    d3d9test::TestDevice t(32, 16);
    t.Clear(0xFF204080);
    // A red corner on a blue background shows whether the image was saved shifted or flipped.
    t.PixelQuad(0, 0, 8, 8, 0xFFFF0000);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(t.dev->GetRenderTarget(0, &target), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFile("Capture\\2026-1-2-3-4-5.png", D3DXIFF_PNG, target, nullptr, nullptr),
              D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFile("Capture\\2026-1-2-3-4-5.jpg", D3DXIFF_JPG, target, nullptr, nullptr),
              D3D_OK);
    // Right and bottom are exclusive, so this is 8 x 4 = 32 pixels starting just beside the red
    // square; ignoring the left edge would bring red into the result.
    RECT part{8, 0, 16, 4};
    ASSERT_EQ(D3DXSaveSurfaceToFile("Capture\\part.png", D3DXIFF_PNG, target, nullptr, &part), D3D_OK);
    EXPECT_EQ(D3DXSaveSurfaceToFile("Capture\\x.bmp", D3DXIFF_BMP, target, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    // GetRenderTarget added a reference, which is given back once the last save is done.
    target->Release();

    std::string png = game.dir().read("capture/2026-1-2-3-4-5.png");
    plat::Image img;
    ASSERT_TRUE(plat::ImageDecode(png.data(), png.size(), &img));
    ASSERT_EQ(img.width, 32);
    ASSERT_EQ(img.height, 16);
    // PNG is lossless, so the whole picture must match the device's pixels exactly.
    EXPECT_EQ(img.pixels, t.Pixels());
    EXPECT_EQ(img.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(img.pixels[31], 0xFF204080u);

    std::string part_png = game.dir().read("capture/part.png");
    ASSERT_TRUE(plat::ImageDecode(part_png.data(), part_png.size(), &img));
    EXPECT_EQ(img.width, 8);
    EXPECT_EQ(img.height, 4);
    EXPECT_EQ(img.pixels, std::vector<uint32_t>(32, 0xFF204080u));

    std::string jpg = game.dir().read("capture/2026-1-2-3-4-5.jpg");
    ASSERT_TRUE(plat::ImageDecode(jpg.data(), jpg.size(), &img));
    EXPECT_EQ(img.width, 32);
    // Column 28 of row 12 is far from the red square, whose edge JPEG may smear. The compression
    // is lossy, so each channel may be off by up to 8.
    uint32_t p = img.pixels[size_t(12) * 32 + 28]; // inside the plain background
    EXPECT_NEAR(int(p >> 16 & 0xFF), 0x20, 8);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 0x40, 8);
    EXPECT_NEAR(int(p & 0xFF), 0x80, 8);
}

TEST(D3DXImageTest, SavesSixteenBitTargetsAtTheirOwnPrecision) {
    testing_support::ScopedGameDir game;
    d3d9test::TestDevice t(4, 2, false, D3DFMT_X4R4G4B4);
    t.Clear(0xFF8040C0);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(t.dev->GetRenderTarget(0, &target), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFile("shot.png", D3DXIFF_PNG, target, nullptr, nullptr), D3D_OK);
    target->Release();
    std::string png = game.dir().read("shot.png");
    plat::Image img;
    plat::ImageInfo info;
    ASSERT_TRUE(plat::ImageDecode(png.data(), png.size(), &img, &info));
    EXPECT_EQ(info.format, plat::kImageFmtR8G8B8); // no alpha channel written for an X format
    // Each channel keeps its top four bits and repeats them to fill eight: 0x80 becomes 0x88, 0x40
    // becomes 0x44 and 0xC0 becomes 0xCC.
    EXPECT_EQ(img.pixels, std::vector<uint32_t>(8, 0xFF8844CCu));
}
