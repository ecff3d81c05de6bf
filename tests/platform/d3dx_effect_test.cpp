// The built-in effects: files found by name in the game folder, techniques selected by name, and
// passes that shade what the device draws while they are bound (the post-process order: effect
// Begin, sprite Begin, BeginPass, Draw, EndPass, sprite End, effect End).
#include "d3d9_fixture.h"
#include "d3dx9.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using d3d9test::TestDevice;

// The test files on disk hold only a comment line, so the techniques cannot come from their text:
// the path given to the loader decides which built-in effect is made. These paths use backslashes
// and mixed case while the files are written in lower case with forward slashes, so loading also
// depends on the lookup accepting both differences.
constexpr const char* kPostProcess = "Effect\\scripts\\shaders\\PostProcess.fx";
constexpr const char* kMinimap = "Effect\\scripts\\shaders\\UI\\Minimap.fx";
constexpr const char* kInfoBox = "Effect\\scripts\\shaders\\UI\\InfoBox.fx";

// Members are destroyed in reverse order of declaration, after the destructor body. The texture
// and sprite are therefore released while the device still exists, and the device goes before the
// game folder. Keep game declared ahead of t, and release anything new that belongs to the device
// in the destructor.
struct D3DXEffectTest : ::testing::Test {
    D3DXEffectTest() : t(16, 16) {
        game.dir().write("effect/scripts/shaders/postprocess.fx", "// stand-in\n");
        game.dir().write("effect/scripts/shaders/ui/minimap.fx", "// stand-in\n");
        game.dir().write("effect/scripts/shaders/ui/infobox.fx", "// stand-in\n");
        // This file exists but matches no built-in, so loading it gets past the open and fails
        // with "no technique"; Missing.fx, which is not written here, fails earlier with "cannot
        // open".
        game.dir().write("effect/scripts/shaders/ui/blur.fx", "// no such built-in\n");
        EXPECT_EQ(D3DXCreateSprite(t.dev, &sprite), D3D_OK);
        texture = t.Texture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000)); // pure red
    }
    ~D3DXEffectTest() override {
        texture->Release();
        sprite->Release();
    }

    // Returns a reference the caller must release, or null when loading fails. The checks are
    // EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
    // function that returns one; the tests that use the result do their own ASSERT_TRUE.
    ID3DXEffect* Load(const char* file) {
        ID3DXEffect* e = nullptr;
        ID3DXBuffer* errors = nullptr;
        EXPECT_EQ(D3DXCreateEffectFromFileA(t.dev, file, nullptr, nullptr, 0, nullptr, &e, &errors), D3D_OK);
        EXPECT_EQ(errors, nullptr);
        return e;
    }

    // The red texture through the sprite at (0, 0) with a pass of effect bound, as the post-process
    // draws its target.
    void DrawThrough(ID3DXEffect* e) {
        // An ASSERT that fails in this helper leaves only the helper, so the calling test goes on
        // to its pixel checks and may report more failures from the same cause.
        UINT passes = 0;
        ASSERT_EQ(e->Begin(&passes, D3DXFX_DONOTSAVESAMPLERSTATE), D3D_OK);
        EXPECT_EQ(passes, 1u);
        ASSERT_EQ(sprite->Begin(0), D3D_OK);
        ASSERT_EQ(e->BeginPass(0), D3D_OK);
        ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3D_OK);
        ASSERT_EQ(e->EndPass(), D3D_OK);
        ASSERT_EQ(sprite->End(), D3D_OK); // the quad is drawn here, after EndPass
        ASSERT_EQ(e->End(), D3D_OK);
    }
    // The quad covers columns x to x + 3 of rows 8 to 11, clear of the rows 0 to 3 that
    // DrawThrough fills. Tests sample it at (x + 1, 9), one pixel in from its corner.
    void DrawPlain(float x) {
        D3DXVECTOR3 pos(x, 8, 0);
        ASSERT_EQ(sprite->Begin(0), D3D_OK);
        ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, &pos, 0xFFFFFFFF), D3D_OK);
        ASSERT_EQ(sprite->End(), D3D_OK);
    }

    testing_support::ScopedGameDir game;
    TestDevice t;
    ID3DXSprite* sprite = nullptr;
    IDirect3DTexture9* texture = nullptr;
};

TEST_F(D3DXEffectTest, DeadTurnsThePictureGreyByTheIntensity) {
    ID3DXEffect* e = Load(kPostProcess);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->SetTechnique("Dead"), D3D_OK);
    ASSERT_EQ(e->SetFloat("Time", 1.0f), D3D_OK);
    // Red's grey is 77; the intensity moves each channel that far toward it.
    struct Case {
        // Each channel is start + (77 - start) * intensity. At 0.1 red is 255 - 17.8, about 237,
        // and green is 7.7, about 8. The 3.0 case expects the same as 1.0: the intensity is
        // clamped when shading, while GetFloat must still give back the 3.0 that was set.
        float intensity;
        int red, green;
    } cases[] = {{0.0f, 255, 0}, {0.1f, 237, 8}, {0.5f, 166, 38}, {1.0f, 77, 77}, {3.0f, 77, 77}};
    for (const Case& c : cases) {
        t.Clear(0xFF000000);
        ASSERT_EQ(e->SetFloat("DeadIntensity", c.intensity), D3D_OK);
        float back = -1;
        ASSERT_EQ(e->GetFloat("DeadIntensity", &back), D3D_OK);
        EXPECT_EQ(back, c.intensity);
        DrawThrough(e);
        uint32_t p = t.Pixel(1, 1);
        EXPECT_NEAR(int(p >> 16 & 0xFF), c.red, 1) << c.intensity;
        EXPECT_NEAR(int(p >> 8 & 0xFF), c.green, 1) << c.intensity;
        // Green and blue both start at 0 and move toward the same grey by the same share, so they
        // must agree exactly, without the tolerance the other checks allow.
        EXPECT_EQ(int(p >> 8 & 0xFF), int(p & 0xFF)) << c.intensity;
        // After End nothing is shaded any more.
        DrawPlain(8);
        EXPECT_EQ(t.Pixel(9, 9), 0xFFFF0000u) << c.intensity;
    }
    e->Release();
}

// The device shades on its fast spans (one texture, blending off or SRCALPHA/INVSRCALPHA) and in
// its general pipeline (here forced by a SRCALPHA/ZERO blend set after the sprite's Begin).
// Opaque texels must come out the same on all three.
TEST_F(D3DXEffectTest, ShadesAlikeOnTheFastAndGeneralPaths) {
    ID3DXEffect* e = Load(kPostProcess);
    ASSERT_TRUE(e);
    e->SetFloat("DeadIntensity", 0.6f);
    std::vector<uint32_t> texels;
    // The 64 texels are opaque and all different: red climbs from 0 to 252, green falls from 255
    // to 66 and blue jumps about. Texel 10, for instance, is red 40, green 225, blue 114. Opacity
    // matters because with alpha 255 all three blend set-ups reduce to the source colour.
    for (int i = 0; i < 64; ++i)
        texels.push_back(0xFF000000u | uint32_t(i * 4) << 16 | uint32_t(255 - i * 3) << 8 |
                         uint32_t(i * 37 % 256));
    IDirect3DTexture9* ramp = t.Texture(8, 8, texels);
    std::vector<uint32_t> got[3];
    // Path 0 draws with blending off, path 1 with the SRCALPHA/INVSRCALPHA blend set by the
    // sprite, and path 2 changes the destination factor to ZERO.
    for (int path = 0; path < 3; ++path) {
        t.Clear(0xFF000000);
        UINT passes = 0;
        ASSERT_EQ(e->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(sprite->Begin(path == 0 ? 0 : D3DXSPRITE_ALPHABLEND), D3D_OK);
        // This has to come after the sprite's Begin, which sets the destination blend itself, and
        // before its End, which draws the quad.
        if (path == 2) t.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        ASSERT_EQ(e->BeginPass(0), D3D_OK);
        D3DXVECTOR3 pos(3, 5, 0);
        ASSERT_EQ(sprite->Draw(ramp, nullptr, nullptr, &pos, 0xFFFFFFFF), D3D_OK);
        ASSERT_EQ(e->EndPass(), D3D_OK);
        ASSERT_EQ(sprite->End(), D3D_OK);
        ASSERT_EQ(e->End(), D3D_OK);
        got[path] = t.Pixels();
    }
    // Three equal pictures would also come out if the effect shaded nothing. The check after these
    // covers that: texel 0 is pure green and lands on pixel (3, 5), where green must have dropped
    // below 225.
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0], got[2]);
    // And the picture did turn toward grey: a green texel lost green.
    EXPECT_LT(int(t.Pixel(3, 5) >> 8 & 0xFF), 255 - 30);
    ramp->Release();
    e->Release();
}

TEST_F(D3DXEffectTest, ParametersSetDuringAPassWaitForCommitChanges) {
    ID3DXEffect* e = Load(kPostProcess);
    ASSERT_TRUE(e);
    e->SetFloat("DeadIntensity", 0.0f);
    UINT passes = 0;
    ASSERT_EQ(e->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(e->BeginPass(0), D3D_OK);
    // The new value is stored but the open pass keeps the one it was bound with, so the next quad
    // stays red. CommitChanges passes the stored value to the pass, and the quad after it is the
    // full grey 77, or 0x4D.
    e->SetFloat("DeadIntensity", 1.0f);
    plat::D3D9SetRecording(t.dev, true);
    DrawPlain(0); // still drawn with the value the pass began with
    EXPECT_EQ(t.Pixel(1, 9), 0xFFFF0000u);
    ASSERT_EQ(e->CommitChanges(), D3D_OK);
    DrawPlain(8);
    EXPECT_EQ(t.Pixel(9, 9), 0xFF4D4D4Du);
    const auto& records = plat::D3D9Records(t.dev);
    ASSERT_EQ(records.size(), 2u);
    // At intensity 0 a shaded quad looks just like an unshaded one, so the red pixel alone cannot
    // show that the pass was bound. The recorded shade function does, and params[0] gives the
    // intensity each draw used.
    EXPECT_NE(records[0].shade.fn, nullptr);
    EXPECT_EQ(records[0].shade.params[0], 0.0f);
    EXPECT_EQ(records[1].shade.params[0], 1.0f);
    plat::D3D9SetRecording(t.dev, false);
    ASSERT_EQ(e->EndPass(), D3D_OK);
    ASSERT_EQ(e->End(), D3D_OK);
    e->Release();
}

TEST_F(D3DXEffectTest, BeginPassOutsideBeginFailsAndDrawsUnshaded) {
    ID3DXEffect* minimap = Load(kMinimap);
    ASSERT_TRUE(minimap);
    UINT passes = 0;
    ASSERT_EQ(minimap->Begin(&passes, D3DXFX_DONOTSAVESAMPLERSTATE), D3D_OK); // the start-up probe
    EXPECT_EQ(passes, 1u);
    ASSERT_EQ(minimap->End(), D3D_OK);
    // The End above closed the effect, so a pass can be neither begun nor ended, and a second End
    // is refused as well.
    EXPECT_EQ(minimap->BeginPass(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(minimap->EndPass(), D3DERR_INVALIDCALL);
    EXPECT_EQ(minimap->End(), D3DERR_INVALIDCALL);

    // The same with a shading effect: nothing is bound, the image keeps its colour.
    ID3DXEffect* dead = Load(kPostProcess);
    ASSERT_TRUE(dead);
    dead->SetFloat("DeadIntensity", 1.0f);
    // A bound pass at intensity 1 would turn the quad grey 77, so the exact red below shows that
    // the refused BeginPass left nothing behind.
    EXPECT_EQ(dead->BeginPass(0), D3DERR_INVALIDCALL);
    DrawPlain(0);
    EXPECT_EQ(t.Pixel(1, 9), 0xFFFF0000u);
    ASSERT_EQ(dead->Begin(&passes, 0), D3D_OK);
    // Refusing a pass index out of range does not close the effect: the End that follows must
    // still succeed.
    EXPECT_EQ(dead->BeginPass(1), D3DERR_INVALIDCALL); // one pass only
    ASSERT_EQ(dead->End(), D3D_OK);
    minimap->Release();
    dead->Release();
}

TEST_F(D3DXEffectTest, PassThroughTechniquesDrawTheImageAsItIs) {
    for (const char* file : {kMinimap, kInfoBox}) {
        t.Clear(0xFF000000);
        ID3DXEffect* e = Load(file);
        ASSERT_TRUE(e);
        // Comparing pointers is enough here because the loop walks over these same constants. The
        // minimap effect is drawn with the technique it starts with.
        if (file == kInfoBox) {
            EXPECT_EQ(e->SetTechnique("Mask"), D3D_OK);
        }
        DrawThrough(e);
        EXPECT_EQ(t.Pixel(1, 1), 0xFFFF0000u) << file;
        e->Release();
    }
}

TEST_F(D3DXEffectTest, KnowsItsTechniquesAndParametersByName) {
    ID3DXEffect* e = Load(kPostProcess);
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->GetCurrentTechnique(), "Dead");
    // The loop leaves ControlColor selected. The failed selections after it must not change that,
    // and the shaded draw further down relies on it.
    for (const char* name : {"Dead", "Poison", "ControlColor"}) {
        EXPECT_EQ(e->SetTechnique(name), D3D_OK) << name;
        EXPECT_STREQ(e->GetTechniqueByName(name), name);
    }
    EXPECT_TRUE(FAILED(e->SetTechnique("Blur")));
    EXPECT_TRUE(FAILED(e->SetTechnique("dead"))); // names are exact
    EXPECT_TRUE(FAILED(e->SetTechnique(nullptr)));
    EXPECT_STREQ(e->GetCurrentTechnique(), "ControlColor");
    EXPECT_EQ(e->GetTechniqueByName("Blur"), nullptr);

    // A parameter can be addressed by its handle or by its name: the value is set through the
    // handle here and read back through the string.
    D3DXHANDLE h = e->GetParameterByName(nullptr, "DeadIntensity");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(e->SetFloat(h, 0.25f), D3D_OK);
    float v = 0;
    EXPECT_EQ(e->GetFloat("DeadIntensity", &v), D3D_OK);
    EXPECT_EQ(v, 0.25f);
    EXPECT_EQ(e->GetParameterByName(nullptr, "Brightness"), nullptr);
    EXPECT_TRUE(FAILED(e->SetFloat("Brightness", 1.0f)));
    EXPECT_EQ(e->SetInt("Time", 2), D3D_OK);
    EXPECT_EQ(e->SetBool("Time", TRUE), D3D_OK);
    const D3DXVECTOR4 half(0.5f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(e->SetVector("Color", &half), D3D_OK);
    // ControlColor multiplies by Color: red at half.
    DrawThrough(e);
    EXPECT_NEAR(int(t.Pixel(1, 1) >> 16 & 0xFF), 128, 1);
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // Only the return value is checked. The call stands after the draw, so the halved red above
    // rests on SetVector alone: 255 * 0.5 is about 128.
    EXPECT_EQ(e->SetMatrix("Color", &m), D3D_OK);
    EXPECT_EQ(e->OnLostDevice(), D3D_OK);
    EXPECT_EQ(e->OnResetDevice(), D3D_OK);
    e->Release();
}

TEST_F(D3DXEffectTest, MissingOrUnknownFilesFailWithTheErrorText) {
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"Effect\\scripts\\shaders\\Missing.fx", "cannot open"},
        {"Effect\\scripts\\shaders\\UI\\Blur.fx", "no technique"},
    };
    for (const Case& c : cases) {
        // The pointer starts out non-null and is never dereferenced; only then does the null check
        // below prove that the failing call cleared it.
        ID3DXEffect* e = reinterpret_cast<ID3DXEffect*>(1);
        ID3DXBuffer* errors = nullptr;
        HRESULT hr = D3DXCreateEffectFromFileA(t.dev, c.file, nullptr, nullptr, 0, nullptr, &e, &errors);
        EXPECT_TRUE(FAILED(hr)) << c.file;
        EXPECT_EQ(e, nullptr);
        ASSERT_NE(errors, nullptr) << c.file;
        std::string text(static_cast<const char*>(errors->GetBufferPointer()));
        // The buffer size includes the terminating zero, so a message of 20 characters reports 21.
        EXPECT_EQ(errors->GetBufferSize(), text.size() + 1);
        EXPECT_NE(text.find(c.file), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        errors->Release();
        // Without an error buffer it fails the same way.
        EXPECT_TRUE(
            FAILED(D3DXCreateEffectFromFileA(t.dev, c.file, nullptr, nullptr, 0, nullptr, &e, nullptr)));
    }
}

TEST_F(D3DXEffectTest, ResetUnbindsAPassLeftOpen) {
    ID3DXEffect* e = Load(kPostProcess);
    ASSERT_TRUE(e);
    e->SetFloat("DeadIntensity", 1.0f);
    UINT passes = 0;
    ASSERT_EQ(e->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(e->BeginPass(0), D3D_OK);
    // Reset takes a pointer to non-const parameters and may write to them, so it gets a copy and
    // the fixture's own stay as they were.
    D3DPRESENT_PARAMETERS pp = t.params;
    ASSERT_EQ(t.dev->Reset(&pp), D3D_OK);
    // Reset puts render states back to their defaults, so depth testing is turned off here before
    // the sprite draws.
    t.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    DrawPlain(0);
    EXPECT_EQ(t.Pixel(1, 9), 0xFFFF0000u);
    // Reset drops the shading of the open pass but not the effect's own begun state, so End still
    // succeeds without an EndPass.
    ASSERT_EQ(e->End(), D3D_OK);
    e->Release();
}

} // namespace
