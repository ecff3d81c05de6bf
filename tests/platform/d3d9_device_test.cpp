/*
 * Checks a Direct3D 9 device drawn in software: its reported abilities, default states, loss and
 * reset, reference counts, texture formats, draw recording and refused calls. The later tests are
 * about Present, which hands a frame to raster threads and returns before it is drawn. They draw
 * seeded frames, read them back by several routes and compare them with frames that a single
 * thread drew. Reading pixels makes the device finish its drawing, so checks on what was shown
 * come after such a read.
 */
#include "d3d9_fixture.h"
#include "platform/display/present.h"
#include "support/guards.h"

#include <chrono>
#include <cmath>
#include <cstring>

using d3d9test::TestDevice;
using d3d9test::Vertex;

TEST(D3D9DeviceTest, ReportsTheCapabilitiesTheGameChecks) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3D_OK);
    // The back buffer may have another format than the display, here 4 bits a channel on a 32-bit
    // screen.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X4R4G4B4, TRUE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_SURFACE, D3DFMT_D24S8),
              D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_SURFACE, D3DFMT_D15S1),
              D3D_OK);
    // The values 2 to 16 are the sample counts. None is on offer, so a caller has to go without
    // multisampling.
    for (int ms = 2; ms <= 16; ms++)
        EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                  D3DMULTISAMPLE_TYPE(ms), nullptr),
                  D3DERR_NOTAVAILABLE);
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));
    // Without this flag a caller must ask for software vertex processing.
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_EQ(caps.PresentationIntervals, D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    d3d->Release();
}

TEST(D3D9DeviceTest, NamesResultCodesForLogLines) {
    EXPECT_STREQ(DXGetErrorString9A(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
    EXPECT_STREQ(DXGetErrorString9A(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
    EXPECT_STREQ(DXGetErrorString9A(E_OUTOFMEMORY), "E_OUTOFMEMORY");
    EXPECT_GT(std::strlen(DXGetErrorDescription9A(D3DERR_NOTAVAILABLE)), 0u);
    // A code outside the table still gives a string and not null, so the result can go straight
    // into a log line.
    EXPECT_STREQ(DXGetErrorString9A(HRESULT(0x12345)), "Unknown");
}

TEST(D3D9DeviceTest, StartsAndResetsWithDefaultStates) {
    TestDevice t(64, 48);
    IDirect3DDevice9* d = t.dev;
    // These values differ from the defaults checked below. Setting a default here would leave the
    // check after the Reset with nothing to prove.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
    d->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    IDirect3DTexture9* tex = t.Texture(1, 1, {0xFFFFFFFF});
    d->SetTexture(3, tex);
    D3DPRESENT_PARAMETERS pp = t.params;
    // The new size differs from 64 by 48 in both directions, so the viewport and back buffer
    // checks show that both followed the Reset.
    pp.BackBufferWidth = 80;
    pp.BackBufferHeight = 40;
    ASSERT_EQ(d->Reset(&pp), D3D_OK);
    DWORD v;
    struct {
        D3DRENDERSTATETYPE s;
        DWORD want;
    } rs[] = {{D3DRS_ZENABLE, TRUE},
              {D3DRS_ZWRITEENABLE, TRUE},
              {D3DRS_CULLMODE, D3DCULL_CCW},
              {D3DRS_LIGHTING, TRUE},
              {D3DRS_SRCBLEND, D3DBLEND_ONE},
              {D3DRS_DESTBLEND, D3DBLEND_ZERO},
              {D3DRS_ALPHABLENDENABLE, FALSE},
              {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
              {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
              {D3DRS_SCISSORTESTENABLE, FALSE},
              {D3DRS_SPECULARENABLE, FALSE},
              {D3DRS_COLORWRITEENABLE, 0xF}};
    for (auto& c : rs) {
        d->GetRenderState(c.s, &v);
        EXPECT_EQ(v, c.want) << c.s;
    }
    d->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    d->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_SELECTARG1));
    d->GetTextureStageState(2, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    // The default coordinate set of a stage is the stage's own number, not zero, which is why
    // stage 5 is read.
    d->GetTextureStageState(5, D3DTSS_TEXCOORDINDEX, &v);
    EXPECT_EQ(v, 5u);
    d->GetSamplerState(1, D3DSAMP_MAGFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_POINT));
    d->GetSamplerState(1, D3DSAMP_ADDRESSU, &v);
    EXPECT_EQ(v, DWORD(D3DTADDRESS_WRAP));
    // A non-null start value shows that GetTexture writes null for a stage the Reset has unbound.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    d->GetTexture(3, &bound);
    EXPECT_EQ(bound, nullptr);
    D3DVIEWPORT9 vp;
    d->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 80u);
    EXPECT_EQ(vp.Height, 40u);
    IDirect3DSurface9* bb = nullptr;
    ASSERT_EQ(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    D3DSURFACE_DESC desc;
    bb->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 80u);
    EXPECT_EQ(desc.Height, 40u);
    bb->Release();
    // The Reset dropped the device's hold on the texture but not the test's own reference, which
    // ends here.
    tex->Release();
}

// Walks through the life of a lost device: lost, ready for a reset, one reset that fails, and one
// that brings it back. Present reports the loss as long as the device is in it.
TEST(D3D9DeviceTest, LossAndFailedResetsAreInjectable) {
    TestDevice t(32, 32);
    IDirect3DDevice9* d = t.dev;
    EXPECT_EQ(d->TestCooperativeLevel(), D3D_OK);
    plat::D3D9SetCooperativeLevel(d, D3DERR_DEVICELOST);
    EXPECT_EQ(d->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    t.PixelQuad(0, 0, 32, 32, 0xFFFFFFFF); // dropped while lost
    plat::D3D9SetCooperativeLevel(d, D3DERR_DEVICENOTRESET);
    // The count of 1 makes just the next Reset fail. The level stays at not reset after that, so a
    // caller that polls it knows to try again.
    plat::D3D9FailNextResets(d, 1, D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = t.params;
    EXPECT_EQ(d->Reset(&pp), D3DERR_DEVICELOST);
    EXPECT_EQ(d->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(d->Reset(&pp), D3D_OK);
    EXPECT_EQ(d->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The quad would have covered the whole target in white. Finding no white pixel shows that it
    // was dropped and not kept for after the reset.
    EXPECT_EQ(t.CountPixels(0xFFFFFFFF), 0);
}

// Microsoft's runtime refuses a Reset while a default pool resource is alive. This device accepts
// it, and the texture can still be released afterwards.
TEST(D3D9DeviceTest, ResetSucceedsWithDefaultPoolObjectsAlive) {
    TestDevice t(32, 32);
    IDirect3DTexture9* rt = nullptr;
    ASSERT_EQ(t.dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt,
                                   nullptr),
              D3D_OK);
    D3DPRESENT_PARAMETERS pp = t.params;
    EXPECT_EQ(t.dev->Reset(&pp), D3D_OK);
    rt->Release();
}

TEST(D3D9DeviceTest, GettersAddAReference) {
    TestDevice t(16, 16);
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(t.dev->GetRenderTarget(0, &rt), D3D_OK);
    // Device + swap chain hold it; our Get added one more.
    EXPECT_EQ(rt->AddRef(), 4u);
    rt->Release();
    rt->Release();
    IDirect3DTexture9* tex = t.Texture(4, 4, std::vector<uint32_t>(16, 0));
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
    // A surface level holds its texture alive, so the count is the creation, the level and this
    // AddRef.
    EXPECT_EQ(tex->AddRef(), 3u);
    tex->Release();
    level->Release();
    t.dev->SetTexture(0, tex);
    IDirect3DBaseTexture9* got = nullptr;
    ASSERT_EQ(t.dev->GetTexture(0, &got), D3D_OK);
    EXPECT_EQ(got, tex);
    // Four holders: the creation, the device's binding, the Get and this AddRef.
    EXPECT_EQ(tex->AddRef(), 4u);
    tex->Release();
    got->Release();
    t.dev->SetTexture(0, nullptr);
    // The binding was removed first, so this is the last reference and the count reaches zero.
    EXPECT_EQ(tex->Release(), 0u);
}

TEST(D3D9DeviceTest, SixteenBitTexturesKeepFourBitsPerChannel) {
    TestDevice t(4, 4, false, D3DFMT_A8R8G8B8);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(t.dev->CreateTexture(2, 2, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // The pitch is in bytes: two texels of 2 bytes each.
    EXPECT_EQ(lr.Pitch, 4);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++)
            static_cast<uint16_t*>(lr.pBits)[y * 2 + x] = 0xF80F;
    tex->UnlockRect(0);
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Index 3 is the texel at column 1, row 1. A second lock must give back the 16-bit value as
    // written, not one converted from a wider format.
    EXPECT_EQ(static_cast<uint16_t*>(lr.pBits)[3], 0xF80F);
    tex->UnlockRect(0);
    t.dev->SetTexture(0, tex);
    t.PixelQuad(0, 0, 4, 4, 0xFFFFFFFF);
    // The nibbles of 0xF80F are alpha F, red 8, green 0 and blue F. Each is repeated to fill a
    // byte, so red 8 becomes 0x88.
    EXPECT_EQ(t.Pixel(1, 1), 0xFF8800FFu);
    t.dev->SetTexture(0, nullptr);
    tex->Release();
}

TEST(D3D9DeviceTest, FormatsWithoutAlphaReadOpaque) {
    TestDevice t(4, 4, false, D3DFMT_A8R8G8B8);
    IDirect3DTexture9* tex = t.Texture(1, 1, {0x00123456}, D3DFMT_X8R8G8B8);
    t.dev->SetTexture(0, tex);
    // Takes alpha from the texture alone. The stored top byte is 0, so an opaque result proves
    // that the X channel is read as 0xFF.
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    t.PixelQuad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(t.Pixel(1, 1), 0xFF123456u);
    t.dev->SetTexture(0, nullptr);
    tex->Release();
    IDirect3DTexture9* rgb = nullptr;
    ASSERT_EQ(t.dev->CreateTexture(1, 1, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &rgb, nullptr), D3D_OK);
    D3DSURFACE_DESC desc;
    rgb->GetLevelDesc(0, &desc);
    // The description has to name the format that was asked for.
    EXPECT_EQ(desc.Format, D3DFMT_R8G8B8);
    rgb->Release();
}

TEST(D3D9DeviceTest, CreatesMipChains) {
    TestDevice t(4, 4);
    IDirect3DTexture9* tex = nullptr;
    // Zero levels asks for the full chain. The longer side goes 64, 32, 16, 8, 4, 2, 1, which is 7
    // levels, numbered 0 to 6.
    ASSERT_EQ(t.dev->CreateTexture(64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 7u);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(tex->GetLevelDesc(3, &desc), D3D_OK);
    // Level 3 halves both sides three times: 64 / 8 = 8 and 16 / 8 = 2.
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(tex->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);
    tex->Release();
}

TEST(D3D9DeviceTest, CopiesTheRenderTargetForScreenshots) {
    TestDevice t(16, 8);
    t.Clear(0xFF000000);
    t.PixelQuad(2, 2, 6, 6, 0xFF336699);
    IDirect3DSurface9 *rt = nullptr, *copy = nullptr;
    t.dev->GetRenderTarget(0, &rt);
    ASSERT_EQ(t.dev->CreateOffscreenPlainSurface(16, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(t.dev->GetRenderTargetData(rt, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The pitch is in bytes and the pointer steps by 4, hence the division. Column 3 of row 3 lies
    // inside the quad, and index 0 in the cleared corner.
    EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[3 * (lr.Pitch / 4) + 3], 0xFF336699u);
    EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[0], 0xFF000000u);
    copy->UnlockRect();
    copy->Release();
    rt->Release();
}

namespace {
// The present function gets no argument for a caller's own data, so what it saw is left in these
// two globals.
int g_presented = 0;
uint32_t g_pixel = 0;
void CountPresent(HWND window, const uint32_t* pixels, int, int, int pitch) {
    if (window) return; // another test's window
    g_presented++;
    // This pitch counts pixels, unlike the byte pitch of a locked rect. The pixel is the one at
    // column 1, row 1.
    g_pixel = pixels[1 * pitch + 1];
}

// Sets the present function for a test and puts the earlier one back.
class ScopedPresentFn {
  public:
    // The earlier function is read in the initializer, before the body replaces it.
    explicit ScopedPresentFn(plat::PresentFn fn) : saved_(plat::GetPresentFn()) { plat::SetPresentFn(fn); }
    ~ScopedPresentFn() { plat::SetPresentFn(saved_); }
    // A copy would put the earlier function back a second time, at the end of its own life.
    ScopedPresentFn(const ScopedPresentFn&) = delete;
    ScopedPresentFn& operator=(const ScopedPresentFn&) = delete;

  private:
    plat::PresentFn saved_;
};
} // namespace

// The frame is drawn while the caller goes on, and goes to the screen once drawn: at the latest
// when the device is next asked for pixels.
TEST(D3D9DeviceTest, PresentHandsTheFrameOnAndKeepsIt) {
    // One thread and three must behave alike, though with more threads the frame may still be in
    // work when Present returns.
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        testing_support::ScopedRasterThreads keepThreads(threads);
        TestDevice t(8, 8);
        t.Clear(0xFF000000);
        t.PixelQuad(0, 0, 4, 4, 0xFFABCDEF);
        // Declared after the device, so the earlier function is back before the device is
        // destroyed.
        ScopedPresentFn present(&CountPresent);
        g_presented = 0;
        EXPECT_EQ(t.dev->BeginScene(), D3D_OK);
        EXPECT_EQ(t.dev->EndScene(), D3D_OK);
        EXPECT_EQ(t.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // This read must come before the count is checked. Present may return with the frame
        // unfinished, and the pixel request is what makes sure it was drawn and shown.
        EXPECT_EQ(t.Pixel(1, 1), 0xFFABCDEFu);
        EXPECT_EQ(g_presented, 1);
        EXPECT_EQ(g_pixel, 0xFFABCDEFu);
        // Nothing is drawn between the two presents, so the second shows that the back buffer
        // keeps its picture.
        EXPECT_EQ(t.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(t.Pixel(1, 1), 0xFFABCDEFu);
        EXPECT_EQ(g_presented, 2);
    }
}

TEST(D3D9DeviceTest, ADrawOfOnlyDegenerateTrianglesLetsGoOfItsTexture) {
    TestDevice t(16, 16);
    IDirect3DTexture9* tex = t.Texture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    t.dev->SetTexture(0, tex);
    // Left and right are both 4, so the quad has no width. The draw still takes a hold on the
    // bound texture, and that hold must go even though no pixel uses it.
    t.Quad(4, 4, 4, 12, 0xFFFFFFFF); // no area: nothing is rasterized
    t.dev->SetTexture(0, nullptr);
    int w, h, pitch;
    plat::D3D9BackBuffer(t.dev, &w, &h, &pitch); // finishes the frame's drawing
    // Zero means that the test's reference was the last one. A hold left behind by the skipped
    // draw would show here as 1.
    EXPECT_EQ(tex->Release(), 0u) << "the draw's hold on the texture ends with the frame";
}

TEST(D3D9DeviceTest, RecordsDrawsWithTheirStates) {
    TestDevice t(8, 8);
    plat::D3D9SetRecording(t.dev, true);
    t.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    t.PixelQuad(0, 0, 4, 4, 0xFFFFFFFF);
    t.dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // Four floats and a colour make the 20 bytes passed as the stride, in the layout that the
    // vertex format above declares.
    struct {
        float x, y, z, w;
        D3DCOLOR c;
    } line[2] = {{0, 0, 0, 1, 0xFFFFFFFF}, {5, 0, 0, 1, 0xFFFFFFFF}};
    t.dev->DrawPrimitiveUP(D3DPT_LINESTRIP, 1, line, 20);
    // This is a reference to the device's own records, so the checks are made before recording is
    // switched off.
    const auto& recs = plat::D3D9Records(t.dev);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(recs[0].primitiveCount, 2u);
    EXPECT_EQ(recs[0].fvf, d3d9test::kFvf);
    // A strip of two triangles shares an edge and needs 4 vertices, not 6.
    EXPECT_EQ(recs[0].vertices.size(), 4u * sizeof(Vertex));
    EXPECT_EQ(recs[0].renderState[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
    EXPECT_EQ(recs[1].type, D3DPT_LINESTRIP);
    EXPECT_EQ(recs[1].stride, 20u);
    plat::D3D9SetRecording(t.dev, false);
}

TEST(D3D9DeviceTest, RefusesBadCalls) {
    TestDevice t(8, 8);
    Vertex v[3] = {};
    EXPECT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, sizeof(Vertex)), D3DERR_INVALIDCALL);
    // A stride of 8 is smaller than a vertex of the current format.
    EXPECT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 8), D3DERR_INVALIDCALL); // stride too small
    EXPECT_EQ(t.dev->SetRenderState(D3DRENDERSTATETYPE(400), 1), D3DERR_INVALIDCALL);
    // Texture stages run from 0 to 7, so 8 is the first one refused.
    EXPECT_EQ(t.dev->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(t.dev->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3DERR_INVALIDCALL);
    tex = t.Texture(2, 2, std::vector<uint32_t>(4, 0));
    D3DLOCKED_RECT lr;
    // The right edge of 3 passes the texture's width of 2.
    RECT outside{0, 0, 3, 2};
    EXPECT_EQ(tex->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
    tex->Release();
    // Vertices far off screen or not finite draw nothing and do not crash.
    t.Clear(0xFF000000);
    Vertex far[3] = {{-1e9f, -1e9f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                     {1e9f, -1e9f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                     {0, 1e9f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
    EXPECT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, far, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(t.CountPixels(0xFFFFFFFF), 64); // the huge triangle covers the whole target
    // These vertices have colour 0. Had the triangle been drawn, it would have taken white pixels
    // away, so a count still at 64 shows that it was skipped.
    Vertex nan[3] = {{0, 0, 0.5f, 1, 0, 0, 0, 0}, {NAN, 0, 0.5f, 1, 0, 0, 0, 0}, {0, 8, 0.5f, 1, 0, 0, 0, 0}};
    EXPECT_EQ(t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nan, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(t.CountPixels(0xFFFFFFFF), 64);
}

// Present hands the frame's tiles to the rasterizer's threads and returns while they are drawn;
// whatever reads a surface or changes a texture after it sees or keeps that frame.
namespace {

// Multiplying the index by a large odd number scatters the colours, so a wrong texel shows up in a
// comparison. The OR forces alpha to 0xFF, whatever the product holds there.
std::vector<uint32_t> FrameTexels() {
    std::vector<uint32_t> texels(32 * 32);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return texels;
}

// A frame of a few hundred textured triangles over every tile, different for each seed.
void DrawSeededFrame(TestDevice& t, IDirect3DTexture9* tex, uint32_t seed) {
    t.Clear(0xFF000000 | seed);
    t.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    t.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    t.dev->SetTexture(0, tex);
    // Steps the seed, which wraps at 32 bits, and maps 16 of its bits to lo through hi, both ends
    // included. The captured seed is the parameter itself, so each call changes the next.
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 300; i++) {
        Vertex v[3];
        // Positions reach 20 pixels past each side of the target, so clipping is covered too.
        // Values in braces are evaluated left to right, which fixes the order of the random calls.
        for (Vertex& p : v)
            p = {rnd(-20, 276), rnd(-20, 212), rnd(0, 1), rnd(0.2f, 1), 0xFF000000u | (seed & 0xFFFFFF), 0,
                 rnd(-1, 2),    rnd(-1, 2)};
        t.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex));
    }
    // Unbinds the texture so that the device's binding holds no reference. After a Present just
    // the frame's own hold is left beside the test's.
    t.dev->SetTexture(0, nullptr);
}

// The frames drawn by one thread, start to end.
std::vector<std::vector<uint32_t>> ReferenceFrames(int count) {
    testing_support::ScopedRasterThreads one(1);
    TestDevice t(256, 192);
    IDirect3DTexture9* tex = t.Texture(32, 32, FrameTexels());
    std::vector<std::vector<uint32_t>> frames;
    for (int i = 0; i < count; i++) {
        DrawSeededFrame(t, tex, uint32_t(7 + i));
        // Reading the pixels here finishes each frame before the next is begun.
        frames.push_back(t.Pixels());
    }
    tex->Release();
    return frames;
}

// The back buffer as a screenshot takes it: locked for reading.
std::vector<uint32_t> LockedBackBuffer(IDirect3DDevice9* dev) {
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(dev->GetRenderTarget(0, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    D3DLOCKED_RECT lr;
    std::vector<uint32_t> px;
    if (back->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        // Goes row by row because the pitch may be wider than the visible row.
        for (UINT y = 0; y < desc.Height; y++) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
            px.insert(px.end(), row, row + desc.Width);
        }
        back->UnlockRect();
    }
    back->Release();
    return px;
}

} // namespace

// Three frames drawn by one thread, and a device that draws them with three.
class D3D9PresentTest : public testing::Test {
  protected:
    // The destructor's body runs before the members are destroyed, so the texture is released
    // while its device still exists.
    ~D3D9PresentTest() override { tex->Release(); }
    const std::vector<std::vector<uint32_t>> frames = ReferenceFrames(3);
    testing_support::ScopedRasterThreads threads{3};
    TestDevice t{256, 192};
    IDirect3DTexture9* tex = t.Texture(32, 32, FrameTexels());
};

TEST_F(D3D9PresentTest, AScreenshotRightAfterAPresentShowsThatFrame) {
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(
        t.dev->CreateOffscreenPlainSurface(256, 192, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        DrawSeededFrame(t, tex, uint32_t(7 + i));
        ASSERT_EQ(t.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // The middle frame is read by GetRenderTargetData and the others by a lock, so both ways
        // are tried right after a Present.
        if (i == 1) {
            // Copied rather than locked.
            IDirect3DSurface9* back = nullptr;
            t.dev->GetRenderTarget(0, &back);
            ASSERT_EQ(t.dev->GetRenderTargetData(back, copy), D3D_OK);
            back->Release();
            D3DLOCKED_RECT lr;
            ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
            const auto* px = static_cast<const uint32_t*>(lr.pBits);
            // Reads the copy as one run of 256 * 192 pixels, which holds as long as its rows have
            // no padding.
            EXPECT_TRUE(std::vector<uint32_t>(px, px + 256 * 192) == frames[size_t(i)]);
            copy->UnlockRect();
        } else {
            EXPECT_TRUE(LockedBackBuffer(t.dev) == frames[size_t(i)]);
        }
        // Drawn, the frame is also what the window shows.
        std::vector<uint32_t> shown;
        // The null window stands for the fixture's device. The back buffer was read before this,
        // so the frame is finished and has been shown.
        ASSERT_TRUE(plat::ReadShownImage(nullptr, &shown, nullptr, nullptr));
        EXPECT_TRUE(shown == frames[size_t(i)]);
    }
    copy->Release();
}

TEST_F(D3D9PresentTest, AFrameCaptureEndedRightAfterAPresentHoldsThatFrame) {
    DrawSeededFrame(t, tex, 7);
    ASSERT_EQ(t.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The capture starts while the frame of seed 7 may still be in drawing. It must hold the frame
    // of seed 8 alone, which is frames[1].
    plat::D3D9StartCapture(t.dev);
    DrawSeededFrame(t, tex, 8);
    ASSERT_EQ(t.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    plat::D3D9Frame frame;
    ASSERT_TRUE(plat::D3D9FinishCapture(t.dev, &frame));
    // A new device shares no state with the first, so the picture has to come from what the
    // capture recorded.
    TestDevice replayed(256, 192);
    {
        // The block ends the replay object before the pixels are read.
        plat::D3D9FrameReplay replay(replayed.dev, frame);
        replay.Run();
    }
    EXPECT_TRUE(replayed.Pixels() == frames[1]);
    EXPECT_TRUE(t.Pixels() == frames[1]);
}

TEST_F(D3D9PresentTest, TexturesChangedOrReleasedRightAfterAPresentLeaveThatFrameAsDrawn) {
    DrawSeededFrame(t, tex, 7);
    ASSERT_EQ(t.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Locks for writing while the presented frame may still need the old texels. The write must
    // not reach that frame.
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::memset(lr.pBits, 0x55, size_t(lr.Pitch) * 32);
    ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
    // The test's own reference goes; the frame held one of its own.
    tex->Release();
    // The fixture's destructor releases tex, so it needs a new texture in place of the one just
    // given up.
    tex = t.Texture(1, 1, {0xFFFFFFFF});
    EXPECT_TRUE(t.Pixels() == frames[0]);
}

TEST_F(D3D9PresentTest, TheNextFrameIsRecordedWhileOneIsDrawn) {
    // No pixels are read inside the loop, so a frame is recorded while the one before it may still
    // be drawn. The last frame alone is left to compare at the end.
    for (int i = 0; i < 3; i++) {
        DrawSeededFrame(t, tex, uint32_t(7 + i));
        ASSERT_EQ(t.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    EXPECT_TRUE(t.Pixels() == frames[2]);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(plat::ReadShownImage(nullptr, &shown, nullptr, nullptr));
    EXPECT_TRUE(shown == frames[2]);
}

// Paced to the screen, a frame goes to as few workers as draw it by the next refresh: each frame is
// still shown as drawn.
TEST_F(D3D9PresentTest, PacedFramesDrawnByFewerWorkersShowWhatWasDrawn) {
    // The clock is driven by hand, so nothing waits out the (long) period.
    testing_support::ScopedManualClock manual;
    // 1e7 ms is more than two and a half hours, so a wait in real time would be noticed at once.
    testing_support::ScopedRefreshPeriod period(1e7);
    D3DPRESENT_PARAMETERS pp = t.params;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    ASSERT_EQ(t.dev->Reset(&pp), D3D_OK);
    // The reset put back the states the fixture's device starts with.
    t.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    t.dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    t.dev->SetFVF(d3d9test::kFvf);
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    t.dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        DrawSeededFrame(t, tex, uint32_t(7 + i));
        ASSERT_EQ(t.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // Reading the pixels in each round finishes the frame, so the shown image below is this
        // frame and not the one before.
        EXPECT_TRUE(t.Pixels() == frames[size_t(i)]);
        std::vector<uint32_t> shown;
        ASSERT_TRUE(plat::ReadShownImage(nullptr, &shown, nullptr, nullptr));
        EXPECT_TRUE(shown == frames[size_t(i)]);
    }
}

// A device asked for a presentation interval paces its presents to the screen's refresh; one asked
// for immediate presents, a headless process (no refresh period) and a hand-driven clock do not.
TEST(PresentPacingTest, AnIntervalWaitsForTheRefreshWhileImmediatePresentsDoNot) {
    // Declared first and so destroyed last: the period is put back after the device is gone, and
    // also if a check ends the test early.
    struct KeepPeriod {
        double saved = plat::RefreshPeriodMs();
        ~KeepPeriod() { plat::SetRefreshPeriodMs(saved); }
    } keep;
    const auto withInterval = [](TestDevice& device, UINT interval) {
        D3DPRESENT_PARAMETERS pp = device.params;
        pp.PresentationInterval = interval;
        // An ASSERT inside a lambda leaves the lambda and not the test, so the presents after it
        // would still run.
        ASSERT_EQ(device.dev->Reset(&pp), D3D_OK);
    };
    const auto elapsedMs = [](IDirect3DDevice9* dev, int presents) {
        // Measures with the standard library's steady clock, which the hand-driven clock does not
        // move.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < presents; ++i)
            EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    TestDevice device;
    // Four presents have three gaps of 20 ms, so they must take 60 ms. The check asks for 59 to
    // leave room for rounding.
    plat::SetRefreshPeriodMs(20);
    withInterval(device, D3DPRESENT_INTERVAL_ONE);
    // Three presents after the first are each held to a period after the one before.
    EXPECT_GE(elapsedMs(device.dev, 4), 3 * 20 - 1);

    // Were any of these paced, the test would not end.
    plat::SetRefreshPeriodMs(1e7);
    withInterval(device, D3DPRESENT_INTERVAL_IMMEDIATE);
    elapsedMs(device.dev, 4);
    // Sets the interval again, so in the two cases below it is the manual clock or the zero period
    // that keeps the presents from waiting.
    withInterval(device, D3DPRESENT_INTERVAL_ONE);
    {
        // The block limits the manual clock to this one case. The next case runs on the real
        // clock.
        testing_support::ScopedManualClock manual;
        elapsedMs(device.dev, 4);
    }
    plat::SetRefreshPeriodMs(0);
    elapsedMs(device.dev, 4);
}
