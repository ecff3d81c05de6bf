#include "device_fixture.h"
#include "support/manual_clock.h"

#include "interface/interface_fonts.h"

using namespace device_test;

namespace {

class D3DDeviceTest : public DeviceFixture {};

TEST_F(D3DDeviceTest, CreatesAWindowedDeviceWithTheStandInCapsAndEmptiesTheErrorLog) {
    gameDir.dir().write("error.log", "left over from an earlier run\n");
    ASSERT_TRUE(StartDevice());
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_EQ(d3dpp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3dpp.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(d3dpp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_TRUE(d3dpp.Windowed);
    EXPECT_EQ(d3dpp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(d3dpp.BackBufferWidth, 320u);
    EXPECT_EQ(ScreenWidth, 320);
    EXPECT_EQ(ScreenHeight, 240);
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
}

TEST_F(D3DDeviceTest, SixteenBitColourTakesX4R4G4B4NotR5G6B5) {
    smConfig.colorBits = 16;
    ASSERT_TRUE(CreateD3D());
    EXPECT_EQ(d3dpp.BackBufferFormat, D3DFMT_X4R4G4B4);
    ASSERT_TRUE(SetDisplayMode(nullptr, 64, 64, 16));
    EXPECT_EQ(d3dpp.BackBufferFormat, D3DFMT_X4R4G4B4);
}

TEST_F(D3DDeviceTest, AntiAliasingWithoutAQualifyingSampleCountStaysOff) {
    SettingsWindow::Options[SET_ANTI_ALIASING].applied = 1;
    ASSERT_TRUE(StartDevice());
    EXPECT_EQ(d3dpp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(d3dpp.MultiSampleQuality, 0u);
    SettingsWindow::Options[SET_ANTI_ALIASING].applied = 0;
}

TEST_F(D3DDeviceTest, VSyncWaitsForOneRetrace) {
    SettingsWindow::Options[SET_VSYNC].applied = 1;
    ASSERT_TRUE(StartDevice());
    EXPECT_EQ(d3dpp.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
}

TEST_F(D3DDeviceTest, FullScreenDeviceFlipsAndKeepsFlipAfterAResetToWindowed) {
    bWindowed = 0;
    ASSERT_TRUE(StartDevice());
    EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_FALSE(d3dpp.Windowed);
    Reset(1, 320, 240);
    EXPECT_EQ(bWindowed, 1);
    EXPECT_TRUE(d3dpp.Windowed);
    EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_FLIP);
}

TEST_F(D3DDeviceTest, SetsTheBaseRenderStatesAndThePipelineDefaults) {
    ASSERT_TRUE(StartDevice());
    MainPipeline.alphaTestRef = 7;
    MainPipeline.skipFaceFlags = 0;
    MainPipeline.restoreZWriteOnFlush = 1;
    lpD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetDefaultRenderStates();
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } expected[] = {{D3DRS_LIGHTING, FALSE},
                    {D3DRS_CULLMODE, D3DCULL_CW},
                    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                    {D3DRS_ALPHAREF, 60},
                    {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                    {D3DRS_ALPHABLENDENABLE, TRUE},
                    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
    for (const auto& e : expected) {
        DWORD v = 0;
        lpD3DDevice->GetRenderState(e.state, &v);
        EXPECT_EQ(v, e.value) << "state " << e.state;
    }
    DWORD filter = 0;
    lpD3DDevice->GetSamplerState(7, D3DSAMP_MIPFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(MainPipeline.alphaTestRef, 60);
    EXPECT_EQ(MainPipeline.skipFaceFlags, 1024);
    EXPECT_EQ(MainPipeline.restoreZWriteOnFlush, 0);
}

TEST_F(D3DDeviceTest, SceneBracketsClearToOpaqueBlackAndPresent) {
    ASSERT_TRUE(StartDevice(8, 8));
    lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ASSERT_EQ(ClearAndBeginScene(), 1);
    EXPECT_EQ(EndSceneAndPresent(), D3D_OK);
    int w, h, pitch;
    const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
    EXPECT_EQ(p[0], 0xFF000000u);
}

TEST_F(D3DDeviceTest, TellsTheHoldersInTheirFixedOrder) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont"), bold("TextFontBold"), ui0("ui0"), ui2("ui2");
    RecordingLine line;
    TextFont = &text;
    TextFontBold = &bold;
    InterfaceFonts[0] = &ui0;
    InterfaceFonts[2] = &ui2; // a missing font is skipped
    lpD3DLine = &line;
    NotifyDeviceLost();
    NotifyDeviceReset();
    InterfaceFonts[0] = InterfaceFonts[2] = nullptr;
    std::vector<std::string> expected = {
        "TextFont lost",  "TextFontBold lost",  "ui0 lost",  "ui2 lost",  "line lost",
        "TextFont reset", "TextFontBold reset", "ui0 reset", "ui2 reset", "line reset"};
    EXPECT_EQ(HolderLog(), expected);
    std::vector<std::string> names;
    for (int i = 0; i < GetDeviceHolderCount(); ++i)
        names.push_back(GetDeviceHolderName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"TextFont", "TextFontBold", "InterfaceFonts", "DXFont",
                                               "DXPostProcess", "UI::ImageRender", "lpD3DLine",
                                               "DX::GraphicsDevice"}));
}

TEST_F(D3DDeviceTest, ALostDeviceIsToldEveryFrameAndResetInTheFrameItBecomesResettable) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    TextFont = &text;
    plat::D3D9SetCooperativeLevel(lpD3DDevice, D3DERR_DEVICELOST);
    HandleDeviceLost();
    HandleDeviceLost();
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont lost"}));
    HolderLog().clear();
    plat::D3D9SetCooperativeLevel(lpD3DDevice, D3DERR_DEVICENOTRESET);
    lpD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    HandleDeviceLost();
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont reset"}));
    EXPECT_EQ(lpD3DDevice->TestCooperativeLevel(), D3D_OK);
    DWORD cull = 0;
    lpD3DDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
    HolderLog().clear();
    HandleDeviceLost();
    EXPECT_TRUE(HolderLog().empty());
}

TEST_F(D3DDeviceTest, AResetToTheSameModeAndSizeDoesNothing) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    TextFont = &text;
    Reset(1, 320, 240);
    EXPECT_TRUE(HolderLog().empty());
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(D3DDeviceTest, AResetToANewSizeTellsTheHoldersOnce) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    TextFont = &text;
    Reset(1, 640, 480);
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont reset"}));
    EXPECT_EQ(d3dpp.BackBufferWidth, 640u);
    int w, h, pitch;
    plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST_F(D3DDeviceTest, AFailedResetRollsBackToTheOldParameters) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    TextFont = &text;
    plat::D3D9FailNextResets(lpD3DDevice, 1);
    Reset(0, 640, 480);
    EXPECT_EQ(bWindowed, 1);
    EXPECT_EQ(d3dpp.BackBufferWidth, 320u);
    EXPECT_TRUE(d3dpp.Windowed);
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont lost", "TextFont lost",
                                                     "TextFont reset"}));
    std::string log = ErrorLog();
    EXPECT_NE(log.find("Reset(): Device Reset Failed"), std::string::npos);
    EXPECT_NE(log.find("Reset(): Device Rollbacked"), std::string::npos);
}

TEST_F(D3DDeviceTest, AFailedRollbackLeavesTheResetToTheNextFrame) {
    ASSERT_TRUE(StartDevice());
    plat::D3D9FailNextResets(lpD3DDevice, 2);
    Reset(1, 640, 480);
    EXPECT_NE(ErrorLog().find("Reset(): Device Rollback Failed"), std::string::npos);
    EXPECT_NE(lpD3DDevice->TestCooperativeLevel(), D3D_OK);
    HandleDeviceLost();
    EXPECT_EQ(lpD3DDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(d3dpp.BackBufferWidth, 320u);
}

TEST_F(D3DDeviceTest, ErrorLogHelpersAddNoPrefixOrLineEnd) {
    WriteErrorLog("a\n");
    WriteErrorLog("b");
    EXPECT_EQ(ErrorLog(), "a\r\nb"); // a text-mode file, as the game's other logs
    ClearErrorLog("c");
    EXPECT_EQ(ErrorLog(), "c");
}

TEST_F(D3DDeviceTest, TheGraphicsStartKeepsTheLinesThisRunLoggedBeforeIt) {
    struct Case {
        long long runStart; // where this run's lines begin; -1: not noted
        const char* before;
        const char* after;
    } cases[] = {
        {-1, "old run\nthis run\n", ""},
        {8, "old run\nthis run\n", "this run\n"},
        {0, "this run\n", "this run\n"},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        testing_support::ScopedValue<long long> start(ErrorLogRunStart, c.runStart);
        gameDir.dir().write("error.log", c.before);
        ASSERT_TRUE(StartDevice());
        EXPECT_EQ(ErrorLog(), c.after);
        ReleaseDirect3D();
    }
}

TEST_F(D3DDeviceTest, ReleaseClearsTheDeviceGlobals) {
    ASSERT_TRUE(StartDevice());
    ReleaseDirect3D();
    EXPECT_EQ(lpD3D, nullptr);
    EXPECT_EQ(lpD3DDevice, nullptr);
    EXPECT_EQ(HandleDeviceLost(), 0);
}

} // namespace
