/*
 * Checks how pictures are loaded, shared, released and drawn, by reading pixels back after each
 * draw. Loads go through one cache that counts them per path, and the last release drops both the
 * cache entry and the texture. The drawing tests use a picture whose red value tells its column,
 * so a single pixel shows which part of the source landed there. Most of them clear to a known
 * background first, and pixels just outside the expected area must still hold it. The shared image
 * effect is global state, so the test that sets it puts the old one back.
 */
#include "widget_fixture.h"

#include "engine/dx/factories.h"
#include "engine/dx/graphics_device.h"
#include "engine/image_files.h"
#include "engine/texture_list.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using UI::ImageLoader;
using UI::ImagePtr;
using UI::ImageRender;

// Without alpha, as Pixel returns colours; the clears add the opaque alpha byte themselves.
constexpr uint32_t kBackground = 0x404040;

// Column x of the test picture: a red ramp over constant green and blue.
uint32_t Ramp(int x, int) {
    // Red grows by 4 per column, so the 60 columns end at 59 * 4 = 236 and stay within one byte.
    // Column 10 gives 0xFF286432.
    return 0xFF000000u | uint32_t(x * 4) << 16 | 0x6432u;
}

class ImageCacheTest : public widget_test::WidgetFixture {
  protected:
    // The picture is written after the base SetUp, which prepares the game directory it goes into.
    void SetUp() override {
        WidgetFixture::SetUp();
        WritePng("ramp.png", 60, 20, Ramp);
    }
    // Draws on a fresh background with a white tint and no turn, so an unscaled pixel keeps the
    // source's colour. The cut is the source position the drawn part starts from.
    void Draw(const ImagePtr& image, int x, int y, int w, int h, int cutX = 0, int cutY = 0,
              float scale = 1.0f) {
        ClearScreen(0xFF000000 | kBackground);
        ImageRender::DrawImage(image, x, y, w, h, cutX, cutY, 0xFFFFFFFF, scale, 0.0f, 16);
    }
    // An absent log reads as empty text, so a test can search it whether or not something was
    // reported.
    std::string ErrorLog() {
        return gameDir.dir().exists("error.log") ? gameDir.dir().read("error.log") : "";
    }
};

TEST_F(ImageCacheTest, OnePathIsDecodedOnceAndSharedUntilItsLastRelease) {
    ImagePtr a = ImageLoader::Load("ramp.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width, 60);
    EXPECT_EQ(a->height, 20);
    EXPECT_EQ(a->index, 0);
    EXPECT_STREQ(a->path, "ramp.png");
    ImagePtr b = ImageLoader::Load("ramp.png");
    EXPECT_EQ(a, b);
    // The count follows calls to Load, not copies of the pointer.
    EXPECT_EQ(a->referenceCount, 2);
    ASSERT_EQ(UI::ImageCache.size(), 1u);

    ImageLoader::Release(b);
    EXPECT_FALSE(b) << "the holder's pointer is cleared";
    EXPECT_EQ(a->referenceCount, 1);
    EXPECT_EQ(UI::ImageCache.size(), 1u);
    // A plain copy adds nothing to the count, so the next release is still the last one. The copy
    // keeps the record itself alive, which lets the test see that its texture is gone.
    ImagePtr kept = a;
    ImageLoader::Release(a);
    EXPECT_TRUE(UI::ImageCache.empty());
    EXPECT_EQ(kept->texture, nullptr);

    // Loading it again decodes the file anew.
    ImagePtr again = ImageLoader::Load("ramp.png");
    ASSERT_TRUE(again);
    // The old record is still held by the copy, so its address cannot be reused and the comparison
    // really tells two records apart.
    EXPECT_NE(again, kept);
    EXPECT_EQ(again->referenceCount, 1);
}

// Both names open the one file on disk, so the file lookup ignores case while the cache compares
// paths exactly. The picture is therefore decoded twice and takes the slots 0 and 1.
TEST_F(ImageCacheTest, PathsThatDifferOnlyInCaseAreTwoEntries) {
    ImagePtr lower = ImageLoader::Load("ramp.png");
    ImagePtr upper = ImageLoader::Load("RAMP.png");
    ASSERT_TRUE(lower);
    ASSERT_TRUE(upper);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(upper->index, 1);
    EXPECT_EQ(UI::ImageCache.size(), 2u);
}

TEST_F(ImageCacheTest, ShortLongAndMissingPathsLoadNothing) {
    // With the extension added the path is 304 characters long.
    const std::string longName(300, 'a');
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"empty", ""},
        {"four characters", "a.pn"},
        {"missing file", "nothere.png"},
        {"longer than the record's path field", longName + ".png"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ImageLoader::Load(c.path)) << c.what;
    // A refused path must leave no entry behind, or a later load of it could find an empty record.
    EXPECT_TRUE(UI::ImageCache.empty());
    EXPECT_EQ(ErrorLog().find("nothere"), std::string::npos) << "a missing file is not reported";
}

// A literal with arguments is formatted, while a std::string is taken as it is. That keeps a
// percent sign in a name from data from being read as a format with no argument behind it.
TEST_F(ImageCacheTest, FormatsOnlyCheckedLiteralsAndTakesDataPathsAsTheyStand) {
    WritePng("frame7.png", 4, 4, Ramp);
    WritePng("100%d.png", 4, 4, Ramp);
    ImagePtr formatted = ImageLoader::Load("frame%d.png", 7);
    ASSERT_TRUE(formatted);
    EXPECT_STREQ(formatted->path, "frame7.png");
    const std::string fromData = "100%d.png"; // a name read from a file or a message
    ImagePtr plain = ImageLoader::Load(fromData);
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->path, "100%d.png");
    // Both halves were loaded above, so the pair has to return the same cached records.
    auto pair = ImageLoader::LoadPair("frame7.png", fromData);
    EXPECT_EQ(pair.first, formatted);
    EXPECT_EQ(pair.second, plain);
}

TEST_F(ImageCacheTest, AReleaseOfARecordNoLongerCachedIsIgnored) {
    ImagePtr owner = ImageLoader::Load("ramp.png");
    ImagePtr stale = owner; // a holder that kept the record without loading it
    ImageLoader::Release(owner);
    ASSERT_TRUE(UI::ImageCache.empty());

    ImagePtr fresh = ImageLoader::Load("ramp.png");
    ASSERT_TRUE(fresh);
    ImagePtr staleAgain = stale;
    // Release clears the pointer it is given, so a third holder is needed to read the count
    // afterwards. The count stood at 0 after the owner's release, and two more bring it to -2.
    const ImagePtr witness = stale;
    ImageLoader::Release(stale);
    ImageLoader::Release(staleAgain);
    EXPECT_EQ(witness->referenceCount, -2) << "a stale record's releases only count it down";
    EXPECT_EQ(fresh->referenceCount, 1) << "the stale record's releases do not reach the new one";
    EXPECT_EQ(UI::ImageCache.size(), 1u);
    // A stale record draws nothing.
    ClearScreen(0xFF000000 | kBackground);
    ImageRender::DrawImage(witness, 0, 0, 60, 20, 0, 0, 0xFFFFFFFF, 1.0f, 0.0f, 16);
    // CountLit counts the pixels that differ from the given colour, so 0 means the screen was left
    // untouched.
    EXPECT_EQ(CountLit(0, 0, 60, 20, kBackground), 0);
}

TEST_F(ImageCacheTest, AFileThatCannotBecomeATextureIsLoggedAndGivesNone) {
    const std::string whole = gameDir.dir().read("ramp.png");
    WriteGameFile("cut.png", whole.substr(0, 60)); // the header and its size, no picture
    EXPECT_FALSE(ImageLoader::Load("cut.png"));
    // Unlike a missing file, one that exists but cannot be decoded is named in the log.
    EXPECT_NE(ErrorLog().find("cut.png"), std::string::npos);

    {
        // The inner block ends the override, so the device is back before the fixture tears down.
        testing_support::ScopedValue<IDirect3DDevice9*> noDevice(lpD3DDevice, nullptr);
        EXPECT_FALSE(ImageLoader::Load("ramp.png")) << "no device, no texture";
    }
    EXPECT_TRUE(UI::ImageCache.empty());
}

TEST_F(ImageCacheTest, ScrambledBitmapHeadersAreRestoredBeforeDecoding) {
    std::string bmp = image_files::SolidBmp(8, 4, 0x00FF00);
    // The header is changed in place, so the bytes written to the file are the scrambled ones and
    // the loader has to undo the change itself.
    ASSERT_EQ(ScrambleBmpHeader(reinterpret_cast<uint8_t*>(bmp.data()), int(bmp.size())), 1);
    WriteGameFile("scrambled.bmp", bmp);
    // Four bytes that start like a bitmap but end before a header could be complete.
    WriteGameFile("short.bmp", "BM12");
    ImagePtr image = ImageLoader::Load("scrambled.bmp");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->fileFormat, 0);
    EXPECT_FALSE(ImageLoader::Load("short.bmp"));
}

TEST_F(ImageCacheTest, BitmapBlackIsTransparentWhileTheSamePngKeepsIt) {
    // Columns 0 to 7 are black and 8 to 15 white. Drawn at x = 10, the pixel at 12 is column 2 and
    // the one at 20 is column 10.
    auto halves = [](int x, int) { return x < 8 ? 0xFF000000u : 0xFFFFFFFFu; };
    WriteGameFile("halves.bmp",
                  image_files::Bmp(16, 4, [&](int x, int y) { return halves(x, y) & 0xFFFFFF; }));
    WritePng("halves.png", 16, 4, halves);
    const struct {
        const char* path;
        uint32_t left;
    } cases[] = {{"halves.bmp", kBackground}, {"halves.png", 0x000000}};
    for (const auto& c : cases) {
        ImagePtr image = ImageLoader::Load(std::string(c.path));
        ASSERT_TRUE(image) << c.path;
        Draw(image, 10, 10, 16, 4);
        EXPECT_EQ(Pixel(12, 11), c.left) << c.path;
        EXPECT_EQ(Pixel(20, 11), 0xFFFFFFu) << c.path;
    }
}

// The 40 x 10 widget takes a part of the 60 x 20 picture. With a cut of 10 it shows columns 10 to
// 49, at pixels 10 to 49. The ramp is the same in each row, so a vertical cut leaves the expected
// colours as they are.
TEST_F(ImageCacheTest, ASmallerWidgetShowsTheImagesTopLeftUnscaledFromItsCut) {
    ImagePtr image = ImageLoader::Load("ramp.png");
    ASSERT_TRUE(image);
    const struct {
        int cutX, cutY;
        int firstColumn;
    } cases[] = {{0, 0, 0}, {10, 0, 10}, {0, 5, 0}};
    for (const auto& c : cases) {
        Draw(image, 10, 10, 40, 10, c.cutX, c.cutY);
        EXPECT_EQ(Pixel(10, 12), Ramp(c.firstColumn, 0) & 0xFFFFFF) << c.cutX;
        EXPECT_EQ(Pixel(49, 12), Ramp(c.firstColumn + 39, 0) & 0xFFFFFF) << c.cutX;
        EXPECT_EQ(Pixel(50, 12), kBackground) << "not stretched to the image's width";
        EXPECT_EQ(Pixel(20, 20), kBackground) << "nor to its height";
    }
    // Scaled about the corner: each texel covers two pixels (filtered between neighbours).
    Draw(image, 0, 0, 10, 10, 0, 0, 2.0f);
    // The 10 x 10 part covers 20 x 20 pixels, so pixel 19 falls in texel 19 / 2 = 9. The tolerance
    // allows for the filtering.
    EXPECT_TRUE(widget_test::Near(Pixel(19, 19), Ramp(9, 0) & 0xFFFFFF, 4));
    EXPECT_EQ(Pixel(21, 5), kBackground);
}

TEST_F(ImageCacheTest, ATurnGoesAboutTheScaledCentre) {
    ImagePtr image = ImageLoader::Load("ramp.png");
    ASSERT_TRUE(image);
    // A half turn of the 40 x 10 part keeps it in its place, mirrored both ways.
    const struct {
        // The far edges are 10 + 40 * scale and 10 + 10 * scale, which gives 50 and 20, then 90
        // and 30.
        float scale;
        int right, bottom; // the drawn part's far edge, exclusive
    } cases[] = {{1.0f, 50, 20}, {2.0f, 90, 30}};
    for (const auto& c : cases) {
        ClearScreen(0xFF000000 | kBackground);
        ImageRender::DrawImage(image, 10, 10, 40, 10, 0, 0, 0xFFFFFFFF, c.scale, 180.0f, 16);
        // The samples lie one drawn texel in from the edge, away from where the picture blends
        // with the background. That texel is one column off the expected one, a red difference of
        // 4, within the tolerance of 8.
        const int last = int(c.scale);
        EXPECT_TRUE(widget_test::Near(Pixel(10 + last, 12), Ramp(39, 0) & 0xFFFFFF, 8)) << c.scale;
        EXPECT_TRUE(widget_test::Near(Pixel(c.right - 1 - last, 12), Ramp(0, 0) & 0xFFFFFF, 8)) << c.scale;
        EXPECT_EQ(Pixel(9, 12), kBackground) << c.scale;
        EXPECT_EQ(Pixel(c.right, 12), kBackground) << c.scale;
        EXPECT_EQ(Pixel(20, c.bottom), kBackground) << c.scale;
        EXPECT_EQ(Pixel(20, 9), kBackground) << c.scale;
    }
}

TEST_F(ImageCacheTest, RawTexturesDrawUnscaledScaledOrOverTheWholeScreen) {
    ImagePtr image = ImageLoader::Load("ramp.png");
    ASSERT_TRUE(image);
    ClearScreen(0xFF000000 | kBackground);
    // The last argument chooses between drawing at the given place (0) and stretching over the
    // whole back buffer (1, used below). From a cut of 5, the 20 columns are 5 to 24, so pixel 29
    // shows column 24.
    ImageRender::DrawTexture(image->texture, 10, 10, 20, 10, 5, 0, 0xFFFFFFFF, 0);
    EXPECT_EQ(Pixel(10, 12), Ramp(5, 0) & 0xFFFFFF) << "from the cut";
    EXPECT_EQ(Pixel(29, 12), Ramp(24, 0) & 0xFFFFFF);
    EXPECT_EQ(Pixel(30, 12), kBackground);

    ClearScreen(0xFF000000 | kBackground);
    ImageRender::DrawTextureScaled(image->texture, 10, 10, 20, 10, 0, 0, 0xFFFFFFFF, 2.0f, 0.0f);
    // Doubled, the 20 x 10 part spans x from 10 to 49 and y from 10 to 29.
    EXPECT_NE(Pixel(48, 28), kBackground) << "twice the size";
    EXPECT_EQ(Pixel(50, 12), kBackground);

    int backWidth = 0, backHeight = 0;
    GetBackBufferSize(&backWidth, &backHeight);
    ASSERT_GT(backWidth, 0);
    ClearScreen(0xFF000000 | kBackground);
    ImageRender::DrawTexture(image->texture, 0, 0, 60, 20, 0, 0, 0xFFFFFFFF, 1);
    // The ramp's green and blue differ from the background throughout, so a full cover makes the
    // count equal the number of pixels.
    EXPECT_EQ(CountLit(0, 0, backWidth, backHeight, kBackground), backWidth * backHeight)
        << "the source fills the back buffer";
    EXPECT_TRUE(widget_test::Near(Pixel(backWidth - 1, backHeight - 1), Ramp(59, 0) & 0xFFFFFF, 8));
}

// The shared image effect put back after a test.
class ImageEffectGuard {
  public:
    ImageEffectGuard() : saved_(ImageRender::GetEffect()) {}
    ~ImageEffectGuard() { ImageRender::SetEffect(saved_); }
    // A copy would put the saved effect back a second time, at a moment of its own.
    ImageEffectGuard(const ImageEffectGuard&) = delete;
    ImageEffectGuard& operator=(const ImageEffectGuard&) = delete;

  private:
    std::shared_ptr<DX::Effect> saved_;
};

TEST_F(ImageCacheTest, ImagesAreDrawnOncePerPassOfTheSharedEffect) {
    // Made before the first assertion, since a failed ASSERT leaves the test early and the effect
    // must be put back then too.
    ImageEffectGuard guard;
    // The file is written in lower case with forward slashes and asked for with backslashes and
    // capitals, so the lookup has to accept both spellings.
    WriteGameFile("effect/scripts/shaders/postprocess.fx", "// stand-in\n");
    std::shared_ptr<DX::GraphicsDevice> device = DX::GetGraphicsDevice();
    ASSERT_TRUE(device);
    std::shared_ptr<DX::Effect> effect =
        device->GetEffectFactory()->GetEffect("Effect\\scripts\\shaders\\PostProcess.fx");
    ASSERT_TRUE(effect);
    ASSERT_TRUE(effect->SetTechnique("ControlColor"));
    // Keeps the red channel and drops green and blue: grey 0x808080 comes out as 0x800000.
    const float redOnly[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    effect->SetFloatArray("Color", redOnly, 4);
    WritePng("grey.png", 10, 10, [](int, int) { return 0xFF808080u; });
    ImagePtr image = ImageLoader::Load("grey.png");
    ASSERT_TRUE(image);
    ImageRender::SetEffect(effect);
    EXPECT_EQ(ImageRender::GetEffect(), effect);

    // Clears before the draw, so a draw that does nothing reads as background instead of the
    // previous result.
    const auto drawn = [&] {
        ClearScreen(0xFF000000 | kBackground);
        ImageRender::DrawImage(image, 10, 10, 10, 10, 0, 0, 0xFFFFFFFF, 1.0f, 0.0f, 16);
        return Pixel(15, 15);
    };
    ASSERT_EQ(effect->GetPassCount(), 0u);
    EXPECT_EQ(drawn(), kBackground) << "an effect that has not begun has no pass to draw in";
    ASSERT_EQ(effect->Begin(), 1);
    EXPECT_EQ(drawn(), 0x800000u) << "drawn in the effect's pass, shaded by it";
    effect->End();
    ImageRender::SetEffect(nullptr);
    EXPECT_EQ(drawn(), 0x808080u) << "without an effect, one plain draw";
}

// A request that covers the 20 x 10 picture is met exactly. One that falls short gives 40 x 20,
// twice the picture on both axes, even when only the height is too small, as with 40 x 5.
TEST_F(ImageCacheTest, AWholeImageIsStretchedToAtLeastItsOwnSize) {
    WritePng("small.png", 20, 10, [](int, int) { return 0xFF20C020u; });
    ImagePtr image = ImageLoader::Load("small.png");
    ASSERT_TRUE(image);
    const struct {
        int w, h;
        int drawnW, drawnH;
    } cases[] = {{80, 40, 80, 40}, {20, 10, 20, 10}, {10, 5, 40, 20}, {40, 5, 40, 20}};
    for (const auto& c : cases) {
        ClearScreen(0xFF000000 | kBackground);
        ImageRender::Draw(image, 0, 0, c.w, c.h, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(c.drawnW - 1, c.drawnH - 1), 0x20C020u) << c.w << "x" << c.h;
        EXPECT_EQ(Pixel(c.drawnW, 0), kBackground) << c.w << "x" << c.h;
        EXPECT_EQ(Pixel(0, c.drawnH), kBackground) << c.w << "x" << c.h;
    }
}

// Other tests rely on these sizes: the hub frame test makes its window 365 x 375 and its glyph
// page 224 x 96. The path is passed as a std::string, so it is not treated as a format.
TEST_F(ImageCacheTest, TheSampleWidgetPicturesLoad) {
    const struct {
        const char* path;
        int w, h;
    } cases[] = {{"/image/ui/hud/lowhpwarning.png", 200, 150},
                 {"/image/ui/window/window.png", 365, 375},
                 {"/image/ui/window/window2.png", 320, 374},
                 {"/game/fonts/messagebox.png", 224, 96}};
    for (const auto& c : cases) {
        ImagePtr image = ImageLoader::Load(std::string(GAME_DATA_DIR) + c.path);
        ASSERT_TRUE(image) << c.path;
        EXPECT_EQ(image->width, c.w) << c.path;
        EXPECT_EQ(image->height, c.h) << c.path;
    }
}

} // namespace
