// Textures, sprites and effects of the object layer: the texture cache and its loader, nested
// sprite begins and the transform stack, and the effect cache.
#include "base/logger.h"
#include "engine/dx/factories.h"
#include "engine/dx/graphics_device.h"
#include "engine/texture_list.h"
#include "platform/d3d9_fixture.h"
#include "support/temp_dir.h"
#include "win32_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using d3d9test::TestDevice;

// A 24-bit bottom-up BMP of w x h pixels, every one of the given colour (0xRRGGBB).
std::string Bmp(int w, int h, uint32_t rgb) {
    // BMP rows are padded to a multiple of 4 bytes: 2 pixels take 6 bytes and are stored as 8,
    // while 4 pixels take 12 and need no padding.
    int rowBytes = (w * 3 + 3) & ~3;
    std::string s;
    // Writes the low byte first, as the BMP format requires; u32 builds on it by sending the low
    // half before the high half.
    auto u16 = [&](uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    s += "BM";
    // The whole file size: 14 bytes of file header, 40 of info header, then the rows. A 4 x 4
    // picture makes 54 + 48 = 102 bytes.
    u32(uint32_t(54 + rowBytes * h));
    u32(0);
    u32(54);
    u32(40), u32(uint32_t(w)), u32(uint32_t(h)), u16(1), u16(24), u32(0), u32(uint32_t(rowBytes * h));
    u32(2835), u32(2835), u32(0), u32(0);
    for (int y = 0; y < h; y++) {
        // Pixels are stored blue, green, red, so the lowest byte of 0xRRGGBB goes first.
        for (int x = 0; x < w; x++)
            s += char(rgb & 0xFF), s += char(rgb >> 8 & 0xFF), s += char(rgb >> 16 & 0xFF);
        s.append(size_t(rowBytes - w * 3), '\0');
    }
    return s;
}

// Reads the first texel of the top level as 32 bits; the texture must not be null. The value for a
// failed lock has 0xDE as its top byte, which is neither 0 nor 0xFF, so the alpha checks fail on
// it too.
uint32_t Texel(IDirect3DTexture9* texture) {
    D3DLOCKED_RECT lr{};
    if (texture->LockRect(0, &lr, nullptr, 0) != D3D_OK) return 0xDEADBEEF;
    uint32_t v = *static_cast<const uint32_t*>(lr.pBits);
    texture->UnlockRect(0);
    return v;
}

// The files are written before the device wrapper is made, so whatever it loads can be found. The
// white bitmap is the one the default texture comes from.
struct FactoriesTest : ::testing::Test {
    FactoriesTest() : t(32, 32) {
        game.dir().write("game/textures/misc/white.bmp", Bmp(4, 4, 0xFFFFFF));
        game.dir().write("effect/scripts/shaders/ui/minimap.fx", "// stand-in\n");
        game.dir().write("effect/scripts/shaders/ui/blur.fx", "// not an effect this device runs\n");
        device = std::make_shared<DX::GraphicsDevice>(t.dev);
        textures = device->GetTextureFactory();
    }

    // Members are destroyed in reverse order: the factory and the wrapper let go before the
    // Direct3D device does, and the game folder goes last.
    testing_support::ScopedGameDir game;
    TestDevice t;
    std::shared_ptr<DX::GraphicsDevice> device;
    std::shared_ptr<DX::TextureFactory> textures;
};

TEST_F(FactoriesTest, FindsATextureByNameWhateverItsCapitalsButKeyedByFlags) {
    auto white = device->GetDefaultTexture();
    ASSERT_TRUE(white && white->Get());
    EXPECT_EQ(white->GetWidth(), 4u);
    // Asking by name in other capitals returns the very object the device already holds as its
    // default texture, not an equal copy.
    EXPECT_EQ(textures->GetTexture("GAME\\Textures\\Misc\\WHITE.BMP", 0), white);
    auto flagged = textures->GetTexture("game\\textures\\misc\\white.bmp", 1);
    EXPECT_NE(flagged, white);
    // Two entries for one file: flags 0 and flags 1. The uncached load below makes a new object
    // and leaves this count alone.
    EXPECT_EQ(textures->GetTextureCount(), 2u);
    EXPECT_NE(textures->LoadTextureUncached("game\\textures\\misc\\white.bmp", 0), white);
    EXPECT_EQ(textures->GetTextureCount(), 2u);
}

TEST_F(FactoriesTest, CountsTheMipLevelFilesBesideAFlaggedLoad) {
    game.dir().write("a.bmp", Bmp(16, 16, 0x808080));
    game.dir().write("a_mm1.bmp", Bmp(8, 8, 0x808080));
    game.dir().write("a_mm3.bmp", Bmp(2, 2, 0x808080)); // a gap at 2 is allowed
    struct Case {
        uint32_t flags;
        DWORD levels;
    } cases[] = {{1, 3}, {0, 1}}; // unflagged loads never look for them
    // With flag 1 the levels are the base picture plus the two files found, 1 + 2 = 3. It is a
    // count of files, not the highest number, which would give 4.
    for (const Case& c : cases) {
        auto tex = textures->GetTexture("a.bmp", c.flags);
        ASSERT_TRUE(tex->Get()) << c.flags;
        EXPECT_EQ(tex->Get()->GetLevelCount(), c.levels) << c.flags;
    }
    game.dir().write("b.bmp", Bmp(16, 16, 0x808080));
    EXPECT_EQ(textures->GetTexture("b.bmp", 1)->Get()->GetLevelCount(), 1u);
}

TEST_F(FactoriesTest, TheDataDecidesABitmapWhateverTheExtensionSays) {
    game.dir().write("named.tga", Bmp(4, 4, 0xFF0000));
    auto tex = textures->GetTexture("named.tga", 0);
    ASSERT_TRUE(tex->Get());
    // A TGA name by itself would mark the texture as carrying alpha; here the bitmap data
    // overrules it.
    EXPECT_EQ(tex->GetAlpha(), 0);
    // The dot belongs to the folder, so the file has no extension. A real extension is returned in
    // lower case.
    EXPECT_EQ(DX::TextureFactory::GetExtension("dir.v2\\file"), "");
    EXPECT_EQ(DX::TextureFactory::GetExtension("Image.PNG"), "png");
}

TEST_F(FactoriesTest, LoadsABitmapWithAScrambledHeader) {
    std::string data = Bmp(4, 2, 0xFFFFFF);
    ASSERT_EQ(ScrambleBmpHeader(reinterpret_cast<uint8_t*>(data.data()), int(data.size())), 1);
    // Makes sure the header really changed; otherwise the test would only load an ordinary bitmap.
    ASSERT_NE(data.substr(0, 2), "BM");
    game.dir().write("scrambled.bmp", data);
    auto tex = textures->GetTexture("scrambled.bmp", 0);
    ASSERT_TRUE(tex->Get());
    // The sides differ, so a header restored with width and height swapped would be noticed.
    EXPECT_EQ(tex->GetWidth(), 4u);
    EXPECT_EQ(tex->GetHeight(), 2u);
}

TEST_F(FactoriesTest, PureBlackIsTransparentOnlyInUnflaggedBitmaps) {
    game.dir().write("black.bmp", Bmp(4, 4, 0x000000));
    // Flags are part of the cache key, so the second request loads the file again and does not
    // return the transparent texture made here.
    EXPECT_EQ(Texel(textures->GetTexture("black.bmp", 0)->Get()) >> 24, 0u);
    EXPECT_EQ(Texel(textures->GetTexture("black.bmp", 1)->Get()) >> 24, 0xFFu);
}

// The factories tell failure by their results alone: a refused file writes no log line.
TEST_F(FactoriesTest, ARefusedTextureFileLogsNothing) {
    const std::string white = Bmp(4, 4, 0xFFFFFF);
    // The first case is a valid header whose pixel data stops 10 bytes early, the second ends
    // inside the header, and the third has no bitmap mark at all.
    const std::string cases[] = {white.substr(0, white.size() - 10), "BM123", "not a picture at all"};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        game.dir().write("game/textures/misc/white.bmp", bytes);
        game.dir().write("error.log", "");
        // The file was replaced directly on disk, so remembered path lookups are dropped before
        // the load.
        plat::ForgetPathCache();
        // The logger is shared by the whole process and may have counted errors before, so the
        // check compares with this value and not with 0.
        const int errors = Logger::Instance()->ErrorsLogged();
        int alpha = 0;
        EXPECT_EQ(textures->LoadTexture("game\\textures\\misc\\white.bmp", 0, &alpha), nullptr);
        EXPECT_EQ(game.dir().read("error.log"), "");
        EXPECT_EQ(Logger::Instance()->ErrorsLogged(), errors);
    }
}

TEST_F(FactoriesTest, UnreadableFilesAreListedWithoutATextureAndNotRetried) {
    game.dir().write("empty.bmp", "");
    game.dir().write("short.bmp", "BM123");
    game.dir().write("notes.txt", Bmp(4, 4, 0xFFFFFF).substr(2)); // no "BM", unknown type
    game.dir().write("short.tga", "TGA");                         // refused by the header restore
    game.dir().write("broken.png", "not a picture at all");       // the creation fails
    // TGA and PNG names mark the texture as carrying alpha even when it can't be made.
    const struct {
        const char* name;
        int alpha;
    } cases[] = {{"missing.bmp", 0}, {"empty.bmp", 0}, {"short.bmp", 0},
                 {"notes.txt", 0},   {"short.tga", 1}, {"broken.png", 1}};
    for (const auto& [name, alpha] : cases) {
        // Two requests follow but the count may rise by one only: the first lists the name with an
        // empty texture object, the second finds that same object.
        size_t before = textures->GetTextureCount();
        auto tex = textures->GetTexture(name, 0);
        ASSERT_TRUE(tex) << name;
        EXPECT_EQ(tex->Get(), nullptr) << name;
        EXPECT_EQ(tex->GetWidth(), 0u) << name;
        EXPECT_EQ(textures->GetTexture(name, 0), tex) << name;
        EXPECT_EQ(textures->GetTextureCount(), before + 1) << name;
        EXPECT_EQ(tex->GetAlpha(), alpha) << name;
    }
    // Once the file is there, a reload fills the listed object in place.
    game.dir().write("missing.bmp", Bmp(2, 2, 0xFFFFFF));
    // The name was looked up while the file was missing, so the remembered result has to go before
    // the reload can find it.
    plat::ForgetPathCache();
    // This still returns the empty object from the loop above, as a plain request does not try the
    // file again. The reload fills that object, so pointers already held see the new size.
    auto missing = textures->GetTexture("missing.bmp", 0);
    textures->ReloadTextures();
    EXPECT_EQ(missing->GetWidth(), 2u);
}

TEST_F(FactoriesTest, TheSizeShiftReducesFlaggedLoadsOnly) {
    game.dir().write("big.bmp", Bmp(16, 8, 0xFFFFFF));
    textures->SetSizeShift(2);
    // A shift of 2 divides each side by 4, so 16 becomes 4; without the flag the file's width is
    // kept.
    EXPECT_EQ(textures->GetTexture("big.bmp", 1)->GetWidth(), 4u);
    EXPECT_EQ(textures->GetTexture("big.bmp", 0)->GetWidth(), 16u);
    // A side that the shift takes to 0 is asked for as 0: the creation keeps the file's own size.
    game.dir().write("thin.bmp", Bmp(2, 8, 0xFFFFFF));
    // The height is reduced, 8 >> 2 = 2, but the width 2 >> 2 = 0 falls back to the 2 in the file.
    auto thin = textures->GetTexture("thin.bmp", 1);
    EXPECT_EQ(thin->GetWidth(), 2u);
    EXPECT_EQ(thin->GetHeight(), 2u);
}

TEST_F(FactoriesTest, TheSharedSpriteIsOneObjectAndOthersAreAlwaysNew) {
    auto sprites = device->GetSpriteFactory();
    auto shared = sprites->CreateSprite(true);
    ASSERT_TRUE(shared);
    EXPECT_EQ(sprites->CreateSprite(true), shared);
    // This sprite is kept alive during the comparison, so the second one can't be given the same
    // address.
    auto a = sprites->CreateSprite(false);
    EXPECT_NE(a, sprites->CreateSprite(false));
    EXPECT_NE(a, device->GetDefaultSprite());
}

TEST_F(FactoriesTest, NestedBeginsOpenTheSpriteOnceAndInnerEndsOnlyFlush) {
    auto sprite = device->GetDefaultSprite();
    auto white = device->GetDefaultTexture();
    t.Clear(0xFF000000);
    // A wrapper without an underlying sprite refuses to begin and does not crash.
    EXPECT_FALSE(DX::Sprite(nullptr, false).Begin(true));
    ASSERT_TRUE(sprite->Begin(true));
    ASSERT_TRUE(sprite->Begin(true));
    EXPECT_EQ(sprite->GetBeginDepth(), 2);
    // Opening the underlying sprite again fails: it was opened once.
    EXPECT_NE(sprite->Get()->Begin(0), D3D_OK);
    // The inner End lowers the depth from 2 to 1 and leaves the underlying sprite open; the one
    // that brings it to 0 closes it.
    sprite->End();
    EXPECT_EQ(sprite->GetBeginDepth(), 1);
    // Still begun: drawing works after the inner End.
    sprite->PushTranslation(D3DXVECTOR2(8, 4));
    sprite->DrawTexture(white, 0xFFFFFFFF);
    sprite->End();
    EXPECT_EQ(sprite->GetBeginDepth(), 0);
    EXPECT_EQ(t.Pixel(8, 4), 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(11, 7), 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(t.Pixel(12, 8), 0xFF000000u);
    // Closed: draws do nothing.
    sprite->DrawTexture(white, 0xFFFFFFFF);
    sprite->PopTransform(1);
    EXPECT_EQ(t.Pixel(0, 0), 0xFF000000u);
    // The depth stops at 0; if it went negative, the next Begin would not count as the outermost
    // one.
    sprite->End(); // more Ends than Begins: harmless
    EXPECT_EQ(sprite->GetBeginDepth(), 0);
}

TEST_F(FactoriesTest, TransformsComposeOnTheStackAndPopBackToTheBase) {
    auto sprite = device->GetSpriteFactory()->CreateSprite(false);
    sprite->PushTranslation(D3DXVECTOR2(10, 5));
    sprite->PushScale(D3DXVECTOR2(2, 2), D3DXVECTOR2(0, 0));
    // Each push multiplies the top from the right: a point goes through the earlier entries
    // first (moved, then scaled).
    D3DXVECTOR2 p(1, 1), out;
    // The point 1, 1 moves to 11, 6 and is then doubled to 22, 12. In the opposite order it would
    // end at 12, 7.
    D3DXVec2TransformCoord(&out, &p, &sprite->GetTopTransform());
    EXPECT_FLOAT_EQ(out.x, 22.0f);
    EXPECT_FLOAT_EQ(out.y, 12.0f);
    D3DXMATRIX onSprite;
    // Pushing also hands the new top to the underlying sprite, so both must hold the same matrix.
    sprite->Get()->GetTransform(&onSprite);
    EXPECT_EQ(onSprite, sprite->GetTopTransform());

    sprite->PopTransform(1);
    D3DXVec2TransformCoord(&out, &p, &sprite->GetTopTransform());
    EXPECT_FLOAT_EQ(out.x, 11.0f);
    sprite->PopTransform(5); // more than was pushed: back to the base, no further
    EXPECT_EQ(sprite->GetTransformDepth(), 0);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&sprite->GetTopTransform()));
}

TEST_F(FactoriesTest, EffectsAreCachedByExactNameAndFailedCompilesAreNotListed) {
    auto effects = device->GetEffectFactory();
    // The file was written in lower case and is still found, so only the cache key, not the file
    // lookup, depends on capitals.
    auto minimap = effects->GetEffect("Effect\\scripts\\shaders\\UI\\Minimap.fx");
    ASSERT_TRUE(minimap);
    EXPECT_EQ(effects->GetEffect("Effect\\scripts\\shaders\\UI\\Minimap.fx"), minimap);
    EXPECT_NE(effects->GetEffect("effect\\scripts\\shaders\\ui\\minimap.fx"), minimap); // case-sensitive key
    EXPECT_EQ(minimap->Begin(), 1);
    EXPECT_EQ(minimap->GetPassCount(), 1u);
    minimap->End();
    EXPECT_TRUE(minimap->SetTechnique("Minimap"));
    EXPECT_FALSE(minimap->SetTechnique("NoSuchTechnique"));
    size_t listed = effects->GetEffectCount();
    // The second round asks for the same names again: a failed effect must give null each time and
    // never gain an entry in the list.
    for (int i = 0; i < 2; i++) {
        EXPECT_FALSE(effects->GetEffect("Effect\\scripts\\shaders\\UI\\Blur.fx"));
        EXPECT_FALSE(effects->GetEffect("Effect\\scripts\\shaders\\missing.fx"));
    }
    EXPECT_EQ(effects->GetEffectCount(), listed);

    // An effect object without a compiled effect can still be called; Begin answers -1, which sets
    // it apart from a pass count.
    DX::Effect none(nullptr, "x.fx");
    EXPECT_EQ(none.Begin(), -1);
    EXPECT_FALSE(none.BeginPass(0));
    EXPECT_EQ(none.OnLostDevice(), 0);
}

TEST_F(FactoriesTest, LoadMinimapEffectKeepsTheEffectOfTheProcessWideDevice) {
    // LoadMinimapEffect works with the process-wide device, not the fixture's own wrapper, so one
    // is set up here on the same Direct3D device.
    DX::SetGraphicsDevice(t.dev);
    LoadMinimapEffect();
    EXPECT_TRUE(lpMinimapEffect);
    // The global effect is dropped before the process-wide device it came from, and neither is
    // left behind for later tests.
    lpMinimapEffect.reset();
    DX::ReleaseGraphicsDevice();
    EXPECT_FALSE(DX::GetGraphicsDevice());
}

} // namespace
