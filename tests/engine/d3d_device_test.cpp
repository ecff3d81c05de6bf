/*
 * Exercises the game's Direct3D 9 device from start to release against a simulated adapter whose
 * formats, caps and results a test can set. CreateD3D picks the buffer formats into the global
 * d3dpp, and SetDisplayMode then creates the device from it; StartDevice brings a test straight to
 * a ready device. The tests share globals such as d3dpp, bWindowed, lpD3DDevice and the settings
 * options, so options and adapter are set before the call that reads them. Tests that loop over
 * cases release the device at the end of each round. Recording fonts and a recording line put into
 * the holders' globals write to HolderLog, which shows who was told of a lost or reset device, and
 * in what order.
 */
#include "device_fixture.h"
#include "support/guards.h"

#include "interface/interface_fonts.h"

using namespace device_test;

namespace {

// A font or line on a test's stack is handed to the device through a guard declared after it, so the
// global lets go of it before it dies (the fixture's tear-down releases the fonts it finds).
class D3DDeviceTest : public DeviceFixture {};

// The graphics start empties the error log of whatever came before it.
TEST_F(D3DDeviceTest, CreatesAWindowedDeviceWithTheStandInCapsAndAnEmptyErrorLog) {
    // Without old text in the file, an empty log after the start would not show that the start
    // emptied it.
    gameDir.dir().write("error.log", "left over from an earlier run\n");
    ASSERT_TRUE(StartDevice());
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_EQ(d3dpp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3dpp.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(d3dpp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_TRUE(d3dpp.Windowed);
    EXPECT_EQ(d3dpp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    // StartDevice without arguments gives a windowed 320 by 240 device; the reset tests below
    // count on this as the old mode and size.
    EXPECT_EQ(d3dpp.BackBufferWidth, 320u);
    EXPECT_EQ(ScreenWidth, 320);
    EXPECT_EQ(ScreenHeight, 240);
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
}

TEST_F(D3DDeviceTest, SixteenBitColourTakesX4R4G4B4NotR5G6B5) {
    // The colour depth is read when CreateD3D picks the format, so it is set first. SetDisplayMode
    // with 16 bits then leaves that pick as it is.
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

// A sample count qualifies when the back buffer format and the depth format both list it, and the
// highest such count wins. The quality is the depth format's level count less one, as levels are
// numbered from zero. In the first case 16 fails on D24S8, so 8 is taken, and its 2 depth levels
// give quality 1. In the second the back buffer has 8 levels, but the 3 of the depth buffer give
// quality 2.
TEST_F(D3DDeviceTest, AntiAliasingTakesTheHighestCountBothBuffersTakeWithItsHighestQuality) {
    const auto X8 = D3DFMT_X8R8G8B8;
    const auto D24 = D3DFMT_D24S8;
    // The sample type is an enum, which an int does not convert to by itself; the helper lets the
    // table use plain counts.
    const auto ms = [](int n) { return static_cast<D3DMULTISAMPLE_TYPE>(n); };
    struct Case {
        const char* what;
        int antiAliasing;
        std::vector<plat::D3D9MultiSampleSupport> support;
        D3DMULTISAMPLE_TYPE type;
        DWORD quality;
    } cases[] = {
        {"both take 4 and 8, the back buffer 16 too",
         1,
         {{X8, ms(16), 2}, {X8, ms(8), 3}, {X8, ms(4), 4}, {D24, ms(8), 2}, {D24, ms(4), 5}},
         ms(8),
         1},
        {"only the depth buffer's levels count", 1, {{X8, ms(2), 8}, {D24, ms(2), 3}}, ms(2), 2},
        {"sixteen, the highest tried", 1, {{X8, ms(16), 1}, {D24, ms(16), 1}}, ms(16), 0},
        {"no count taken by both", 1, {{X8, ms(8), 2}, {D24, ms(4), 2}}, D3DMULTISAMPLE_NONE, 0},
        {"the non-maskable type is never tried",
         1,
         {{X8, D3DMULTISAMPLE_NONMASKABLE, 4}, {D24, D3DMULTISAMPLE_NONMASKABLE, 4}},
         D3DMULTISAMPLE_NONE,
         0},
        {"the option off", 0, {{X8, ms(4), 2}, {D24, ms(4), 2}}, D3DMULTISAMPLE_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::D3D9AdapterProfile adapter = plat::D3D9DefaultAdapter();
        adapter.multiSamples = c.support;
        plat::ScopedD3D9Adapter guard(adapter);
        // Anti-aliasing is taken from the applied copy of the option, whereas VSync is taken from
        // the edited one.
        SettingsWindow::Options[SET_ANTI_ALIASING].applied = c.antiAliasing;
        ASSERT_TRUE(StartDevice());
        EXPECT_EQ(d3dpp.MultiSampleType, c.type);
        EXPECT_EQ(d3dpp.MultiSampleQuality, c.quality);
        // Each round needs a new start, since the choice is made for the adapter in place at that
        // time. The release comes before the guard leaves its scope.
        ReleaseDirect3D();
    }
}

// "error.log" is a text-mode file, as the game's other logs: its line ends read back as CR LF.
TEST_F(D3DDeviceTest, DepthFormatFallsBackToD15S1WithANoticeOrFailsWithout) {
    // D24S8 is preferred even when both are listed, and taking D15S1 adds a notice to the log. D16
    // and D32 do not count, as they have no stencil bits. In the failing case d3dpp still holds
    // D15S1, the last format tried, so its value says nothing about success; the result of
    // CreateD3D does.
    struct Case {
        const char* what;
        std::vector<D3DFORMAT> depth;
        int created;
        D3DFORMAT format;
        const char* log;
    } cases[] = {
        {"D24S8", {D3DFMT_D24S8, D3DFMT_D15S1}, 1, D3DFMT_D24S8, ""},
        {"D15S1 only", {D3DFMT_D15S1, D3DFMT_D16}, 1, D3DFMT_D15S1, "D15S1 DepthStencil Buffer\r\n"},
        {"neither",
         {D3DFMT_D16, D3DFMT_D32},
         0,
         D3DFMT_D15S1,
         "Your device must support a 16(1s) or 32(8s) bit DepthStencil Buffer\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gameDir.dir().write("error.log", "");
        plat::D3D9AdapterProfile adapter = plat::D3D9DefaultAdapter();
        adapter.depthFormats = c.depth;
        plat::ScopedD3D9Adapter guard(adapter);
        EXPECT_EQ(CreateD3D(), c.created);
        EXPECT_EQ(d3dpp.AutoDepthStencilFormat, c.format);
        EXPECT_EQ(ErrorLog(), c.log);
        // Creating a device makes sense only after CreateD3D succeeded; here it shows that the
        // fallback format serves for a real creation too.
        if (c.created) {
            EXPECT_EQ(SetDisplayMode(nullptr, 64, 64, 32), 1);
            EXPECT_NE(lpD3DDevice, nullptr);
        }
        ReleaseDirect3D();
    }
}

TEST_F(D3DDeviceTest, BackBufferFormatTakesTheOtherDepthOrFailsWithBothLines) {
    // The colour depth decides which format is preferred, not which is allowed: 32 bits with only
    // X4R4G4B4 listed takes that, and 16 bits with only X8R8G8B8 takes that. Neither swap is
    // logged. R5G6B5 and A8R8G8B8 are not accepted in their place, so a list of just those two
    // fails like an empty one and leaves D3DFMT_UNKNOWN.
    struct Case {
        int colorBits;
        std::vector<D3DFORMAT> formats;
        int created;
        D3DFORMAT format;
    } cases[] = {
        {32, {D3DFMT_X8R8G8B8, D3DFMT_X4R4G4B4}, 1, D3DFMT_X8R8G8B8},
        {32, {D3DFMT_X4R4G4B4}, 1, D3DFMT_X4R4G4B4},
        {16, {D3DFMT_X8R8G8B8}, 1, D3DFMT_X8R8G8B8},
        {16, {D3DFMT_R5G6B5, D3DFMT_A8R8G8B8}, 0, D3DFMT_UNKNOWN},
        {32, {}, 0, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colorBits << " bits, " << c.formats.size() << " formats");
        gameDir.dir().write("error.log", "");
        plat::D3D9AdapterProfile adapter = plat::D3D9DefaultAdapter();
        adapter.backBufferFormats = c.formats;
        plat::ScopedD3D9Adapter guard(adapter);
        smConfig.colorBits = c.colorBits;
        EXPECT_EQ(CreateD3D(), c.created);
        EXPECT_EQ(d3dpp.BackBufferFormat, c.format);
        EXPECT_EQ(ErrorLog(), c.created ? ""
                                        : "Your device must support a 16 or 32 bit Back Buffer \r\n"
                                          "DEVICE BITDEPTH CANNOT SUPPORT 32 OR 16 BIT\r\n");
        ReleaseDirect3D();
    }
}

TEST_F(D3DDeviceTest, APixelShaderBelow2FailsTheStartButKeepsTheDevice) {
    plat::D3D9AdapterProfile adapter = plat::D3D9DefaultAdapter();
    // 1.4 is the highest 1.x pixel shader version, so it tests the limit from just below.
    adapter.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    plat::ScopedD3D9Adapter guard(adapter);
    ASSERT_EQ(CreateD3D(), 1);
    // The shader check fails the call after the device was created, so a zero result does not mean
    // that there is no device. Both pointers stay set and still have to be released.
    EXPECT_EQ(SetDisplayMode(nullptr, 64, 64, 32), 0);
    EXPECT_NE(lpD3DDevice, nullptr);
    EXPECT_NE(lpD3D, nullptr);
    EXPECT_EQ(ErrorLog(), "Must support pixel shader 2.0\r\n");
}

TEST_F(D3DDeviceTest, AFailedCreationReleasesTheDirect3DObjectAndNamesTheError) {
    plat::D3D9AdapterProfile adapter = plat::D3D9DefaultAdapter();
    adapter.createDevice = D3DERR_OUTOFVIDEOMEMORY;
    plat::ScopedD3D9Adapter guard(adapter);
    // CreateD3D succeeds because it does not create the device; the adapter's error first shows in
    // SetDisplayMode.
    ASSERT_EQ(CreateD3D(), 1);
    EXPECT_EQ(SetDisplayMode(nullptr, 64, 64, 32), 0);
    // Unlike the shader failure above, a failed creation leaves both globals null, so code after
    // it must not use lpD3D either.
    EXPECT_EQ(lpD3DDevice, nullptr);
    EXPECT_EQ(lpD3D, nullptr);
    EXPECT_NE(ErrorLog().find("Error: D3DERR_OUTOFVIDEOMEMORY error description: Out of video memory"),
              std::string::npos);
}

TEST_F(D3DDeviceTest, PresentationFollowsTheIntervalsTheAdapterLists) {
    // With VSync off, IMMEDIATE is taken if the adapter lists it; if not, full screen gets DEFAULT
    // while windowed mode keeps IMMEDIATE. With VSync on, ONE is taken if listed; the windowed
    // case without it stays at IMMEDIATE.
    struct Case {
        int windowed, vsync;
        DWORD intervals;
        UINT expected;
    } cases[] = {
        {1, 0, D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_IMMEDIATE},
        {0, 0, D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_IMMEDIATE},
        {0, 0, D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_DEFAULT},
        {1, 0, D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_IMMEDIATE}, // the windowed start value stays
        {1, 1, D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_IMMEDIATE},
        {0, 1, D3DPRESENT_INTERVAL_ONE, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "windowed " << c.windowed << ", vsync " << c.vsync << ", intervals " << c.intervals);
        plat::D3D9AdapterProfile adapter = plat::D3D9DefaultAdapter();
        adapter.caps.PresentationIntervals = c.intervals;
        plat::ScopedD3D9Adapter guard(adapter);
        // The mode and the VSync option are read during the start, so both are set before it.
        bWindowed = c.windowed;
        SettingsWindow::Options[SET_VSYNC].edited = c.vsync;
        ASSERT_TRUE(StartDevice());
        EXPECT_EQ(d3dpp.PresentationInterval, c.expected);
        ReleaseDirect3D();
    }
}

TEST_F(D3DDeviceTest, AResetWithoutAUsableBackBufferFormatDoesNothing) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    testing_support::ScopedValue useText{TextFont, static_cast<ID3DXFont*>(&text)};
    plat::D3D9AdapterProfile adapter = plat::D3D9DefaultAdapter();
    // A8R8G8B8 is neither of the two accepted formats. The adapter changes after the start, so the
    // device exists and only the reset meets the shorter list.
    adapter.backBufferFormats = {D3DFMT_A8R8G8B8};
    plat::ScopedD3D9Adapter guard(adapter);
    Reset(0, 640, 480);
    // An empty holder log shows that Reset gave up before telling the holders; had they been told
    // first, they would have let go of their resources for a reset that never came. The mode, size
    // and format also stay as they were.
    EXPECT_TRUE(HolderLog().empty());
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_EQ(bWindowed, 1);
    EXPECT_EQ(d3dpp.BackBufferWidth, 320u);
    EXPECT_EQ(d3dpp.BackBufferFormat, D3DFMT_X8R8G8B8);
    // With only the other format of the pair the reset takes it.
    adapter.backBufferFormats = {D3DFMT_X4R4G4B4};
    plat::D3D9SetAdapter(adapter);
    Reset(0, 640, 480);
    // The refused reset above logged nothing, so both entries come from this second call.
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont reset"}));
    EXPECT_EQ(bWindowed, 0);
    EXPECT_EQ(d3dpp.BackBufferFormat, D3DFMT_X4R4G4B4);
    EXPECT_EQ(d3dpp.BackBufferWidth, 640u);
}

TEST_F(D3DDeviceTest, VSyncWaitsForOneRetrace) {
    SettingsWindow::Options[SET_VSYNC].edited = 1;
    ASSERT_TRUE(StartDevice());
    // The cast is there because the SDK defines this constant as a signed long, while the field is
    // unsigned.
    EXPECT_EQ(d3dpp.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
}

// The device reads VSync from the edited copy: a resize after the box was ticked, before Save,
// resets to one retrace; unticked again, back to immediate.
TEST_F(D3DDeviceTest, AResetTakesVSyncAsTheSettingsWindowShowsIt) {
    ASSERT_TRUE(StartDevice());
    ASSERT_EQ(d3dpp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    SettingsWindow::Options[SET_VSYNC].edited = 1; // ticked, not saved
    Reset(1, 640, 480);
    EXPECT_EQ(d3dpp.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
    SettingsWindow::Options[SET_VSYNC].edited = 0;
    // The applied copy is set against the edited one, so the result shows which of the two the
    // reset reads.
    SettingsWindow::Options[SET_VSYNC].applied = 1; // saved on, then unticked
    // The size differs from the last reset on purpose: a reset to the same mode and size returns
    // early and would not take up the new interval.
    Reset(1, 800, 600);
    EXPECT_EQ(d3dpp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
}

TEST_F(D3DDeviceTest, FullScreenDeviceFlipsAndKeepsFlipAfterAResetToWindowed) {
    bWindowed = 0;
    ASSERT_TRUE(StartDevice());
    // The swap effect is picked at the start from the mode: FLIP for full screen, DISCARD for
    // windowed. Reset changes the mode but does not pick again, so a windowed device can end up
    // with FLIP.
    EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_FALSE(d3dpp.Windowed);
    Reset(1, 320, 240);
    EXPECT_EQ(bWindowed, 1);
    EXPECT_TRUE(d3dpp.Windowed);
    EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_FLIP);
}

TEST_F(D3DDeviceTest, SetsTheBaseRenderStatesAndThePipelineDefaults) {
    ASSERT_TRUE(StartDevice());
    // These are set after the start and away from the defaults, so the checks at the end can pass
    // only if SetDefaultRenderStates writes them.
    MainPipeline.alphaTestRef = 7;
    MainPipeline.skipFaceFlags = 0;
    MainPipeline.restoreZWriteOnFlush = 1;
    // The table serves twice: value plus one is the wrong start value, for example 61 for the
    // alpha reference of 60, and value itself is what must be read back.
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } expected[] = {{D3DRS_LIGHTING, FALSE},
                    {D3DRS_CLIPPING, FALSE},
                    {D3DRS_CULLMODE, D3DCULL_CW},
                    {D3DRS_ZENABLE, TRUE},
                    {D3DRS_ZWRITEENABLE, TRUE},
                    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                    {D3DRS_LASTPIXEL, FALSE},
                    {D3DRS_DITHERENABLE, TRUE},
                    {D3DRS_SPECULARENABLE, TRUE},
                    {D3DRS_ALPHATESTENABLE, TRUE},
                    {D3DRS_ALPHAREF, 60},
                    {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                    {D3DRS_ALPHABLENDENABLE, TRUE},
                    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
    // Every state starts off its base value, so a state left out is seen.
    for (const auto& e : expected)
        lpD3DDevice->SetRenderState(e.state, e.value + 1);
    // The order matters: samplerValues below is matched to this list by index, three filters first
    // and then the two address modes.
    const D3DSAMPLERSTATETYPE samplerStates[] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER,
                                                 D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV};
    // Zero differs from both expected values, linear filtering and wrap, so a stage that the
    // defaults skip is noticed.
    for (DWORD stage = 0; stage < 8; ++stage)
        for (D3DSAMPLERSTATETYPE s : samplerStates)
            lpD3DDevice->SetSamplerState(stage, s, 0);
    SetDefaultRenderStates();
    for (const auto& e : expected) {
        DWORD v = 0;
        lpD3DDevice->GetRenderState(e.state, &v);
        EXPECT_EQ(v, e.value) << "state " << e.state;
    }
    for (DWORD stage = 0; stage < 8; ++stage) {
        const DWORD samplerValues[] = {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTADDRESS_WRAP,
                                       D3DTADDRESS_WRAP};
        for (int i = 0; i < 5; ++i) {
            DWORD v = 0;
            lpD3DDevice->GetSamplerState(stage, samplerStates[i], &v);
            EXPECT_EQ(v, samplerValues[i]) << "stage " << stage << " sampler state " << samplerStates[i];
        }
    }
    // The pipeline keeps its own copy of the alpha reference, which has to agree with the 60 set
    // on the device.
    EXPECT_EQ(MainPipeline.alphaTestRef, 60);
    EXPECT_EQ(MainPipeline.skipFaceFlags, 1024);
    EXPECT_EQ(MainPipeline.restoreZWriteOnFlush, 0);
}

TEST_F(D3DDeviceTest, SceneBracketsClearToOpaqueBlackAndPresent) {
    ASSERT_TRUE(StartDevice(8, 8));
    // Fills the target with opaque green first, so that black can only come from the clear in
    // ClearAndBeginScene.
    lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ASSERT_EQ(ClearAndBeginScene(), 1);
    EXPECT_EQ(EndSceneAndPresent(), D3D_OK);
    int w, h, pitch;
    // Reads the pixels after the present; the first one stands for the whole target.
    const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
    EXPECT_EQ(p[0], 0xFF000000u);
}

TEST_F(D3DDeviceTest, TellsTheHoldersInTheirFixedOrder) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont"), bold("TextFontBold"), ui0("ui0"), ui2("ui2");
    RecordingLine line;
    testing_support::ScopedValue useText{TextFont, static_cast<ID3DXFont*>(&text)};
    testing_support::ScopedValue useBold{TextFontBold, static_cast<ID3DXFont*>(&bold)};
    // The font array has no guard, so its entries are set and emptied by hand. Entry 1 stays null
    // to show that a gap does not stop the walk.
    InterfaceFonts[0] = &ui0;
    InterfaceFonts[2] = &ui2; // a missing font is skipped
    testing_support::ScopedValue useLine{lpD3DLine, static_cast<ID3DXLine*>(&line)};
    NotifyDeviceLost();
    NotifyDeviceReset();
    // Has to come before the end of the test, as the array would otherwise keep pointers to fonts
    // that died with the stack frame.
    InterfaceFonts[0] = InterfaceFonts[2] = nullptr;
    // The reset round runs in the same order as the lost round, not in reverse.
    std::vector<std::string> expected = {
        "TextFont lost",  "TextFontBold lost",  "ui0 lost",  "ui2 lost",  "line lost",
        "TextFont reset", "TextFontBold reset", "ui0 reset", "ui2 reset", "line reset"};
    EXPECT_EQ(HolderLog(), expected);
    std::vector<std::string> names;
    for (int i = 0; i < GetDeviceHolderCount(); ++i)
        names.push_back(GetDeviceHolderName(i));
    // The list names eight holders, InterfaceFonts counting as one however many fonts it has. The
    // recorders cover four of them, so the order of the others is checked by name alone.
    EXPECT_EQ(names, (std::vector<std::string>{"TextFont", "TextFontBold", "InterfaceFonts", "DXFont",
                                               "DXPostProcess", "UI::ImageRender", "lpD3DLine",
                                               "DX::GraphicsDevice"}));
}

TEST_F(D3DDeviceTest, ALostDeviceIsToldEveryFrameAndResetInTheFrameItBecomesResettable) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    testing_support::ScopedValue useText{TextFont, static_cast<ID3DXFont*>(&text)};
    plat::D3D9SetCooperativeLevel(lpD3DDevice, D3DERR_DEVICELOST);
    // While the device stays lost, each call tells the holders again, so a holder must cope with
    // several lost notices in a row.
    HandleDeviceLost();
    HandleDeviceLost();
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont lost"}));
    HolderLog().clear();
    // The device can now be reset, and a single call does it all: it tells the holders of the loss
    // once more, resets, then tells them of the reset.
    plat::D3D9SetCooperativeLevel(lpD3DDevice, D3DERR_DEVICENOTRESET);
    // Moves culling off its base value; finding D3DCULL_CW afterwards shows that the recovery sets
    // the base render states again.
    lpD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    HandleDeviceLost();
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont reset"}));
    EXPECT_EQ(lpD3DDevice->TestCooperativeLevel(), D3D_OK);
    DWORD cull = 0;
    lpD3DDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
    HolderLog().clear();
    // With a working device the call tells nobody, so it can run in each frame.
    HandleDeviceLost();
    EXPECT_TRUE(HolderLog().empty());
}

TEST_F(D3DDeviceTest, AResetToTheSameModeAndSizeDoesNothing) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    testing_support::ScopedValue useText{TextFont, static_cast<ID3DXFont*>(&text)};
    // The same mode and size that StartDevice gave. The holders hear nothing, so their resources
    // are not rebuilt for no change.
    Reset(1, 320, 240);
    EXPECT_TRUE(HolderLog().empty());
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(D3DDeviceTest, AResetToANewSizeTellsTheHoldersOnce) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    testing_support::ScopedValue useText{TextFont, static_cast<ID3DXFont*>(&text)};
    Reset(1, 640, 480);
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont reset"}));
    EXPECT_EQ(d3dpp.BackBufferWidth, 640u);
    int w, h, pitch;
    // Asks the device for its real back buffer size, as d3dpp alone would only show what was
    // requested.
    plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST_F(D3DDeviceTest, AFailedResetRollsBackToTheOldParameters) {
    ASSERT_TRUE(StartDevice());
    RecordingFont text("TextFont");
    testing_support::ScopedValue useText{TextFont, static_cast<ID3DXFont*>(&text)};
    // One failure hits the reset to the new mode and lets the rollback through. Both mode and size
    // are changed below, so both have to come back.
    plat::D3D9FailNextResets(lpD3DDevice, 1);
    Reset(0, 640, 480);
    EXPECT_EQ(bWindowed, 1);
    EXPECT_EQ(d3dpp.BackBufferWidth, 320u);
    EXPECT_TRUE(d3dpp.Windowed);
    // Three lost notices come before the one reset notice. A holder must therefore accept being
    // told of a loss when it has already let go, and must not count on the notices coming in
    // pairs.
    EXPECT_EQ(HolderLog(), (std::vector<std::string>{"TextFont lost", "TextFont lost", "TextFont lost",
                                                     "TextFont reset"}));
    std::string log = ErrorLog();
    EXPECT_NE(log.find("Reset(): Device Reset Failed"), std::string::npos);
    EXPECT_NE(log.find("Reset(): Device Rollbacked"), std::string::npos);
}

TEST_F(D3DDeviceTest, AFailedRollbackLeavesTheResetToTheNextFrame) {
    ASSERT_TRUE(StartDevice());
    // Two failures use up both the new mode and the rollback, so Reset returns with a device that
    // is still unusable.
    plat::D3D9FailNextResets(lpD3DDevice, 2);
    Reset(1, 640, 480);
    EXPECT_NE(ErrorLog().find("Reset(): Device Rollback Failed"), std::string::npos);
    EXPECT_NE(lpD3DDevice->TestCooperativeLevel(), D3D_OK);
    // The third attempt, made by the per-frame check, succeeds. The width of 320 shows that it
    // uses the old parameters, which the failed rollback left in d3dpp, and not the 640 that was
    // asked for.
    HandleDeviceLost();
    EXPECT_EQ(lpD3DDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(d3dpp.BackBufferWidth, 320u);
}

TEST_F(D3DDeviceTest, ErrorLogHelpersAddNoPrefixOrLineEnd) {
    WriteErrorLog("a\n");
    WriteErrorLog("b");
    EXPECT_EQ(ErrorLog(), "a\r\nb"); // a text-mode file, as the game's other logs
    // Replaces the whole content with its text, where WriteErrorLog adds to the end.
    ClearErrorLog("c");
    EXPECT_EQ(ErrorLog(), "c");
}

// After the graphics start "error.log" holds nothing written before it, of this run or an earlier
// one; what is written after it stays.
TEST_F(D3DDeviceTest, AfterTheGraphicsStartTheErrorLogHoldsOnlyWhatCameAfter) {
    // The three texts cover complete lines, a last line without an end, and a file that is already
    // empty.
    for (const char* before : {"old run\nthis run's download failed\n", "no line end", ""}) {
        SCOPED_TRACE(before);
        gameDir.dir().write("error.log", before);
        ASSERT_TRUE(StartDevice());
        EXPECT_EQ(ErrorLog(), "");
        // Shows that the log is emptied once at the start and still takes lines afterwards.
        WriteErrorLog("after\n");
        EXPECT_EQ(ErrorLog(), "after\r\n");
        ReleaseDirect3D();
    }
}

// A failing start still begins with the emptied log: its line is the only one.
TEST_F(D3DDeviceTest, AFailedStartLeavesOnlyItsOwnLine) {
    gameDir.dir().write("error.log", "old run\n");
    plat::D3D9AdapterProfile adapter = plat::D3D9DefaultAdapter();
    adapter.depthFormats = {D3DFMT_D16};
    plat::ScopedD3D9Adapter guard(adapter);
    // CreateD3D is called alone, which places the emptying of the log in this first step, ahead of
    // the format checks that can fail.
    EXPECT_EQ(CreateD3D(), 0);
    EXPECT_EQ(ErrorLog(), "Your device must support a 16(1s) or 32(8s) bit DepthStencil Buffer\r\n");
    // The release is also called after a failed CreateD3D, as in the failing cases of the tables
    // above.
    ReleaseDirect3D();
}

TEST_F(D3DDeviceTest, ReleaseClearsTheDeviceGlobals) {
    ASSERT_TRUE(StartDevice());
    ReleaseDirect3D();
    EXPECT_EQ(lpD3D, nullptr);
    EXPECT_EQ(lpD3DDevice, nullptr);
    // With no device the per-frame check returns 0 and does not go through the null pointer, so a
    // frame that still runs after the release does no harm.
    EXPECT_EQ(HandleDeviceLost(), 0);
}

} // namespace
