/*
 * Checks the global texture list from a name being added to its texture being freed, plus the
 * loader for single images and the routines that scramble and restore image headers. Add finds or
 * makes an entry and counts its uses, LoadPendingTextures gives entries without a texture one from
 * disk, and Release frees the texture with the last use. Tests that expect a texture first start a
 * device and write their pictures into a temporary game folder. The list, the quality shift, the
 * last image size and the pump hook are globals, so whatever a test changes there can reach the
 * next one.
 */
#include "device_fixture.h"
#include "image_files.h"

#include "engine/texture_list.h"
#include "support/guards.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace device_test;

namespace {

// Gives each test an empty list at quality 0, and leaves the same behind for whatever test runs
// next in the process.
class TextureListTest : public DeviceFixture {
  protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        CloseTextureList();
        InitTextureList();
        SetTextureQuality(0);
    }
    // The list is closed before the base fixture is torn down, the reverse of the order in SetUp.
    void TearDown() override {
        CloseTextureList();
        InitTextureList();
        SetTextureQuality(0);
        DeviceFixture::TearDown();
    }
    // Asks the texture itself for the width of its top level. This can differ from the entry's
    // width, which holds the size of the picture in the file.
    static int TextureWidth(IDirect3DTexture9* t) {
        D3DSURFACE_DESC d{};
        t->GetLevelDesc(0, &d);
        return int(d.Width);
    }
};

TEST_F(TextureListTest, ANameDifferingOnlyInCaseIsTheSameEntry) {
    smTEXTURE_ENTRY* a = TextureList.Add("Image\\Sky.bmp", "image\\sky_a.bmp");
    // The null alpha name here must not wipe the one given by the first Add.
    smTEXTURE_ENTRY* b = TextureList.Add("IMAGE\\SKY.BMP", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->useCount, 2);
    EXPECT_STREQ(a->alphaName, "image\\sky_a.bmp"); // an existing entry keeps its alpha name
    EXPECT_EQ(a->keepFullSize, 0);
}

TEST_F(TextureListTest, RefusesANameThatDoesNotFitItsField) {
    // The field holds 64 bytes with the closing zero, so 63 characters are the longest name that
    // fits. The size logged as required is the bare length, 64, without that zero.
    std::string fits(63, 'a'), tooLong(64, 'b');
    EXPECT_NE(TextureList.Add(fits.c_str(), nullptr), nullptr);
    EXPECT_EQ(TextureList.Add(tooLong.c_str(), nullptr), nullptr);
    EXPECT_NE(ErrorLog().find("[smTEXTURE::Add] - [Buffer Overflow][Capacity: 64] - [required: 64]"),
              std::string::npos);
    // The name that fitted took slot 0, so slot 1 is where the refused one would have gone.
    EXPECT_EQ(TextureList.entries[1].useCount, 0); // no slot taken
}

// Unlike a name that is too long, an alpha name of 80 characters does not refuse the entry: it is
// made with an empty alpha name.
TEST_F(TextureListTest, DropsAnAlphaNameThatDoesNotFit) {
    std::string alpha(80, 'c');
    smTEXTURE_ENTRY* e = TextureList.Add("a.bmp", alpha.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->alphaName, "");
}

TEST_F(TextureListTest, ASecondReleaseOfTheLastUseChangesNothing) {
    smTEXTURE_ENTRY* e = TextureList.Add("a.bmp", nullptr);
    // Release returns the uses that remain. At 0 it stays at 0, since a count of -1 would upset
    // the next Add that takes the slot.
    EXPECT_EQ(TextureList.Release(e), 0);
    EXPECT_EQ(TextureList.Release(e), 0);
    EXPECT_EQ(e->useCount, 0);
    // The same address now stands for b.bmp, so a pointer kept past its last release may come to
    // mean another texture.
    EXPECT_EQ(TextureList.Add("b.bmp", nullptr), e); // the freed slot is taken again
}

TEST_F(TextureListTest, AFullListGivesNull) {
    char name[32];
    for (int i = 0; i < TEXTURE_LIST_MAX; ++i) {
        std::snprintf(name, sizeof name, "t%d.bmp", i);
        ASSERT_NE(TextureList.Add(name, nullptr), nullptr) << i;
    }
    EXPECT_EQ(TextureList.Add("one_more.bmp", nullptr), nullptr);
    // A name already listed needs no free slot, so it is still found and counted when the list is
    // full.
    EXPECT_EQ(TextureList.Add("t17.bmp", nullptr)->useCount, 2);
}

TEST_F(TextureListTest, ImageKindsFollowTheExtension) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"a.bmp", 0}, {"A.BMP", 0}, {"a.jpg", 1},  {"a.stg", 1},  {"a.tga", 2},
                 {"a.png", 2}, {"a.sta", 2}, {"a.dds", -1}, {"noext", -1}, {"dir.v\\a.Png", 2}};
    // The kinds are 0 for bmp, 1 for jpg and stg, 2 for tga, png and sta, and -1 for the rest. The
    // last case has a dot in its folder name too, which must not be taken for the start of the
    // extension.
    for (const auto& c : cases)
        EXPECT_EQ(GetImageKind(c.name), c.kind) << c.name;
}

TEST_F(TextureListTest, AnUnscrambledBmpOnlyLosesItsSizeField) {
    std::string bmp = image_files::SolidBmp(2, 2, 0x123456);
    std::string restored = bmp;
    ASSERT_EQ(RestoreBmpHeader(reinterpret_cast<uint8_t*>(restored.data()), int(restored.size())), 1);
    EXPECT_EQ(restored.substr(6), bmp.substr(6));
    // The length 6 is given because the literal holds zeros: without it the string would end after
    // BM.
    EXPECT_EQ(restored.substr(0, 6), std::string("BM\0\0\0\0", 6));
}

TEST_F(TextureListTest, ScrambledHeadersComeBack) {
    std::string bmp = image_files::SolidBmp(2, 2, 0x123456);
    std::string s = bmp;
    ASSERT_EQ(ScrambleBmpHeader(reinterpret_cast<uint8_t*>(s.data()), int(s.size())), 1);
    EXPECT_NE(s.substr(0, 2), "BM");
    RestoreBmpHeader(reinterpret_cast<uint8_t*>(s.data()), int(s.size()));
    // Compared from byte 6 on, because restoring a BMP clears the four size bytes at 2 to 5. The
    // TGA below has no such loss and must come back whole.
    EXPECT_EQ(s.substr(6), bmp.substr(6));

    std::string tga = image_files::SolidTga(2, 2, 0xFF00FF00);
    std::string t = tga;
    ASSERT_EQ(ScrambleTgaHeader(reinterpret_cast<uint8_t*>(t.data()), int(t.size())), 1);
    EXPECT_EQ(t.substr(0, 2), "G8");
    RestoreTgaHeader(reinterpret_cast<uint8_t*>(t.data()), int(t.size()));
    EXPECT_EQ(t, tga);
}

TEST_F(TextureListTest, RefusesBuffersShorterThanTheirHeaders) {
    // Lengths 13 and 17 are each one byte short of a header, 14 bytes for BMP and 18 for TGA. The
    // buffer carries the G8 mark, so the length alone is what refuses the TGA.
    uint8_t small[17] = {'G', '8'};
    EXPECT_EQ(RestoreBmpHeader(small, 13), 0);
    EXPECT_EQ(RestoreTgaHeader(small, 17), 0);
    EXPECT_EQ(small[0], 'G');
}

TEST_F(TextureListTest, LoadsScrambledFilesAndCountsAlphaByKind) {
    ASSERT_TRUE(StartDevice());
    std::string bmp = image_files::SolidBmp(4, 2, 0xFF0000);
    ScrambleBmpHeader(reinterpret_cast<uint8_t*>(bmp.data()), int(bmp.size()));
    gameDir.dir().write("image/red.bmp", bmp);
    // Long enough to pass the length check, so that the refusal comes from the decoder and not
    // from the header step.
    std::string png = "not really a png, but long enough for the header";
    gameDir.dir().write("image/fake.png", png);
    smTEXTURE_ENTRY* red = TextureList.Add("Image\\Red.bmp", nullptr);
    smTEXTURE_ENTRY* fake = TextureList.Add("image\\fake.png", nullptr);
    LoadPendingTextures();
    ASSERT_NE(red->texture, nullptr);
    EXPECT_EQ(red->width, 4);
    EXPECT_EQ(red->height, 2);
    EXPECT_EQ(red->hasAlpha, 0);
    EXPECT_EQ(fake->texture, nullptr); // the decoder refuses it
    // The alpha flag follows from the file kind, 2 for png, and is set even though no texture came
    // of it.
    EXPECT_EQ(fake->hasAlpha, 1);
    EXPECT_EQ(gameDir.dir().read("image/fake.png"), png); // files are never written
}

TEST_F(TextureListTest, AMissingFileIsTriedAgainByTheNextPass) {
    ASSERT_TRUE(StartDevice());
    smTEXTURE_ENTRY* e = TextureList.Add("image\\late.bmp", nullptr);
    LoadPendingTextures();
    EXPECT_EQ(e->texture, nullptr);
    gameDir.dir().write("image/late.bmp", image_files::SolidBmp(2, 2, 0x00FF00));
    // The failed pass left the texture null, which keeps the entry pending, so nothing has to be
    // added again.
    LoadPendingTextures();
    EXPECT_NE(e->texture, nullptr);
}

TEST_F(TextureListTest, AnEmptyFileFailsTheLoad) {
    ASSERT_TRUE(StartDevice());
    gameDir.dir().write("empty.bmp", "");
    smTEXTURE_ENTRY* e = TextureList.Add("empty.bmp", nullptr);
    EXPECT_EQ(LoadTextureEntry(e, 0, 1), 0);
    EXPECT_EQ(e->texture, nullptr);
}

TEST_F(TextureListTest, QualityShiftScalesOnlyScalableEntries) {
    ASSERT_TRUE(StartDevice());
    gameDir.dir().write("big.bmp", image_files::SolidBmp(256, 256, 0x808080));
    gameDir.dir().write("ui.bmp", image_files::SolidBmp(256, 256, 0x404040));
    SetTextureQuality(2);
    EXPECT_EQ(TextureQualityShift, 2);
    smTEXTURE_ENTRY* scaled = TextureList.Add("big.bmp", nullptr);
    smTEXTURE_ENTRY* full = TextureList.Add("ui.bmp", nullptr);
    // Has to be set before the loading pass, which reads it to choose the size; Add leaves it at
    // 0.
    full->keepFullSize = 1;
    LoadPendingTextures();
    ASSERT_NE(scaled->texture, nullptr);
    ASSERT_NE(full->texture, nullptr);
    // 256 >> 2 is 64 for the texture, while the entry goes on reporting the 256 of the file.
    EXPECT_EQ(TextureWidth(scaled->texture), 64);
    EXPECT_EQ(scaled->width, 256);
    EXPECT_EQ(TextureWidth(full->texture), 256);
    // A side the shift takes to 0 is asked for as 0, which keeps the file's own size.
    gameDir.dir().write("thin.bmp", image_files::SolidBmp(2, 16, 0x808080));
    smTEXTURE_ENTRY* thin = TextureList.Add("thin.bmp", nullptr);
    LoadPendingTextures();
    ASSERT_NE(thin->texture, nullptr);
    EXPECT_EQ(TextureWidth(thin->texture), 2);
    // Shifts are capped at 3, so a quality of 7 ends up there.
    SetTextureQuality(7);
    EXPECT_EQ(TextureQualityShift, 3);
}

TEST_F(TextureListTest, TheLastReleaseFreesTheTexture) {
    ASSERT_TRUE(StartDevice());
    gameDir.dir().write("a.bmp", image_files::SolidBmp(2, 2, 0x0000FF));
    smTEXTURE_ENTRY* e = TextureList.Add("a.bmp", nullptr);
    TextureList.Add("a.bmp", nullptr);
    LoadPendingTextures();
    ASSERT_NE(e->texture, nullptr);
    // Two Adds made two uses: the first release leaves one, and the texture has to outlive it.
    EXPECT_EQ(TextureList.Release(e), 1);
    EXPECT_NE(e->texture, nullptr);
    EXPECT_EQ(TextureList.Release(e), 0);
    EXPECT_EQ(e->texture, nullptr);
}

TEST_F(TextureListTest, ListTexturesMakeOnlyTheirKeyColourTransparent) {
    ASSERT_TRUE(StartDevice());
    const uint32_t colours[3] = {0xF0FFFF, 0x000000, 0xFFFFFF};
    gameDir.dir().write("image/keyed.bmp", image_files::Bmp(3, 1, [&](int x, int) { return colours[x]; }));
    smTEXTURE_ENTRY* e = TextureList.Add("image\\keyed.bmp", nullptr);
    LoadPendingTextures();
    ASSERT_NE(e->texture, nullptr);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(e->texture->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Each pixel is a 32-bit word with alpha in its top byte, so shifting by 24 leaves the alpha.
    // The picture has a single row, so the pitch is not needed.
    const uint32_t* px = static_cast<const uint32_t*>(r.pBits);
    EXPECT_EQ(px[0] >> 24, 0u);    // the key colour
    EXPECT_EQ(px[1], 0xFF000000u); // black stays opaque here
    EXPECT_EQ(px[2], 0xFFFFFFFFu);
    e->texture->UnlockRect(0);
}

// The hook is set to the address of a plain function, which carries no state, so the calls are
// counted in a global.
int PumpCalls = 0;
int CountPump() {
    return ++PumpCalls;
}

TEST_F(TextureListTest, APendingPassPumpsMessagesEveryEighthLoad) {
    testing_support::ScopedValue pumpGuard(TextureLoadPump, &CountPump);
    testing_support::ScopedValue callsGuard(PumpCalls, 0);
    // Missing files count as loads tried: each pass tries them all again.
    for (int i = 0; i < 17; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "missing%d.bmp", i);
        ASSERT_NE(TextureList.Add(name, nullptr), nullptr);
    }
    // 17 loads make 17 / 8 = 2 calls. After the second pass 34 loads make 4, whether or not the
    // count starts afresh with each pass.
    LoadPendingTextures();
    EXPECT_EQ(PumpCalls, 2);
    LoadPendingTextures();
    EXPECT_EQ(PumpCalls, 4);
}

TEST_F(TextureListTest, ImageTexturesMakeOpaqueBlackTransparent) {
    ASSERT_TRUE(StartDevice());
    gameDir.dir().write("image/logo.bmp",
                        image_files::Bmp(3, 1, [](int x, int) { return x == 0 ? 0x000000u : 0xFFFFFFu; }));
    // The texture comes straight to the caller, outside the list, so the test releases it itself.
    // Its size is left in two globals. Black turns transparent here, whereas list textures keep it
    // opaque.
    IDirect3DTexture9* t = LoadImageTexture("Image\\Logo.bmp");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(LastImageWidth, 3);
    EXPECT_EQ(LastImageHeight, 1);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t* px = static_cast<const uint32_t*>(r.pBits);
    EXPECT_EQ(px[0] >> 24, 0u);
    EXPECT_EQ(px[1], 0xFFFFFFFFu);
    t->UnlockRect(0);
    t->Release();
    EXPECT_EQ(LoadImageTexture("image\\missing.bmp"), nullptr);
}

// A refused image leaves no texture and tells it by the result alone: an empty file gives 0, a
// file too short for its header or one the decoder rejects 1; nothing is logged.
TEST_F(TextureListTest, RefusedImagesGiveNoTextureAndLogNothing) {
    ASSERT_TRUE(StartDevice());
    const std::string whole = image_files::SolidBmp(64, 32, 0x336699);
    // 54 bytes are the 14-byte file header and the 40-byte info header, with no pixels after them.
    std::string bmpHeaderOnly = whole.substr(0, 54);
    std::string png = "\x89PNG\r\n\x1A\n" + std::string(40, '\0');
    struct Case {
        const char* file;  // as the game names it
        std::string bytes; // what is on disk
        bool list;         // through the texture list (else as an image texture)
        int result;        // of the list's load
    } cases[] = {
        {"sky\\cut.bmp", whole.substr(0, whole.size() / 2), true, 1},
        {"image\\cut.bmp", whole.substr(0, 1000), false, 0},
        {"sky\\header.bmp", bmpHeaderOnly.substr(0, 20), true, 1},
        {"sky\\stub.bmp", bmpHeaderOnly.substr(0, 10), true, 1},
        {"sky\\stub.tga", "G8" + std::string(10, '\0'), true, 1},
        {"image\\bad.png", png, false, 0},
        {"sky\\noise.tga", std::string(64, '\x7F'), true, 1},
        {"sky\\empty.bmp", "", true, 0},
        {"image\\empty.bmp", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = c.file;
        // The game names files with backslashes, while the test folder is written with forward
        // slashes.
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        gameDir.dir().write(path, c.bytes);
        // Each case starts with an empty log, so that anything found in it afterwards was written
        // by this load.
        gameDir.dir().write("error.log", "");
        plat::ForgetPathCache();
        if (c.list) {
            smTEXTURE_ENTRY* e = TextureList.Add(c.file, nullptr);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(LoadTextureEntry(e, 0, 1), c.result);
            EXPECT_EQ(e->texture, nullptr);
        } else {
            EXPECT_EQ(LoadImageTexture(c.file), nullptr);
        }
        EXPECT_EQ(gameDir.dir().read("error.log"), "");
    }
}

TEST_F(TextureListTest, FrameCounterReturnsTheTotalBeforeTheStep) {
    TextureFrameTotal = 10;
    EXPECT_EQ(NextTextureFrame(), 10);
    EXPECT_EQ(TextureFrameTotal, 11);
}

} // namespace

namespace {

TEST_F(TextureListTest, TheSampleLogoLoads) {
    ASSERT_TRUE(StartDevice());
    // Reads the sample data folder instead of the temporary one, so the sizes below have to follow
    // that picture if it is replaced.
    IDirect3DTexture9* logo = LoadImageTexture((std::string(GAME_DATA_DIR) + "/image/logo.bmp").c_str());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(LastImageWidth, 160);
    EXPECT_EQ(LastImageHeight, 96);
    logo->Release();
}

} // namespace
