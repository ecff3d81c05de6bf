// The object layer's device object: the render-target cache and its rebuild after a reset, the
// render-target switch, and the scissor stack.
#include "engine/dx/factories.h"
#include "engine/dx/graphics_device.h"
#include "platform/d3d9_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using d3d9test::TestDevice;

// A null target, or one whose texture is gone, gives an all-zero description. A comparison against
// an expected width then fails with 0 instead of reading through a null pointer.
D3DSURFACE_DESC TargetDesc(const std::shared_ptr<DX::RenderTarget>& target) {
    D3DSURFACE_DESC desc{};
    if (target && target->GetTexture()) target->GetTexture()->GetLevelDesc(0, &desc);
    return desc;
}

// Members are destroyed in reverse order: the DX::GraphicsDevice goes first, while the Direct3D
// device in t still exists, and the scratch directory goes last. Keep that order when adding
// members. With the default size, a back-buffer-sized target is 64 by 48, and shift 1 makes it 32
// by 24.
struct GraphicsDeviceTest : ::testing::Test {
    explicit GraphicsDeviceTest(UINT w = 64, UINT h = 48, D3DFORMAT fmt = D3DFMT_X8R8G8B8)
        : t(w, h, true, fmt) {
        device = std::make_shared<DX::GraphicsDevice>(t.dev);
    }
    // OnLostDevice has to come before Reset, because Direct3D 9 refuses a reset while resources in
    // the default pool are still alive. The parameters are copied, so t.params keeps the size the
    // fixture started with. A failed ASSERT leaves only this helper, before OnResetDevice, and the
    // calling test carries on.
    void ResetTo(UINT w, UINT h) {
        device->OnLostDevice();
        D3DPRESENT_PARAMETERS pp = t.params;
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        ASSERT_EQ(t.dev->Reset(&pp), D3D_OK);
        device->OnResetDevice();
    }
    // GetRenderTarget adds a reference, which is given back at once so that no test leaves one
    // behind to block a later Reset. The result is borrowed and is meant for comparing pointers,
    // not for keeping.
    IDirect3DSurface9* CurrentTarget() {
        IDirect3DSurface9* s = nullptr;
        t.dev->GetRenderTarget(0, &s);
        if (s) s->Release(); // the device keeps its own reference
        return s;
    }

    testing_support::ScopedGameDir game;
    TestDevice t;
    std::shared_ptr<DX::GraphicsDevice> device;
};

TEST_F(GraphicsDeviceTest, DescribesTheBackBufferAndDepthSurface) {
    EXPECT_EQ(device->GetBackBufferWidth(), 64u);
    EXPECT_EQ(device->GetBackBufferHeight(), 48u);
    EXPECT_EQ(device->GetBackBufferFormat(), D3DFMT_X8R8G8B8);
    EXPECT_EQ(device->GetDepthStencilWidth(), 64u);
    EXPECT_EQ(device->GetDepthStencilFormat(), D3DFMT_D24S8);
    EXPECT_EQ(device->GetCurrentTargetHeight(), 48u);
}

TEST_F(GraphicsDeviceTest, SameIdAndSizeGiveTheSameTargetAndIdMinusOneAlwaysANewOne) {
    auto a = device->GetRenderTarget(7, 32u, 16u);
    ASSERT_TRUE(a);
    EXPECT_EQ(device->GetRenderTarget(7, 32u, 16u), a);
    EXPECT_NE(device->GetRenderTarget(7, 16u, 16u), a); // same id, other size
    auto b = device->GetRenderTarget(-1, 32u, 16u);
    auto c = device->GetRenderTarget(-1, 32u, 16u);
    ASSERT_TRUE(b && c);
    EXPECT_NE(b, c);
    // The four are the two sizes made under id 7 and the two made under id -1. Asking for another
    // size adds an entry and doesn't replace the first, and targets made with -1 are counted as
    // well.
    EXPECT_EQ(device->GetRenderTargetCount(), 4u);
    EXPECT_EQ(TargetDesc(a).Width, 32u);
    EXPECT_EQ(TargetDesc(a).Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(TargetDesc(a).Pool, D3DPOOL_DEFAULT);
}

TEST_F(GraphicsDeviceTest, TheCacheHandsOutOnlyTargetsOfTheAskedKindAndSize) {
    // The back buffer is 64 by 48. Each case makes a target, then asks again in another form.
    struct Case {
        const char* name;
        // A shift s stands for the back buffer's size shifted right by s bits, so shift 1 gives 64
        // >> 1 = 32 for the width.
        int firstShift; // -1: the first target has the explicit size 20 by 10
        int askShift;   // -1: ask for the explicit size askW by askH
        uint32_t askW, askH;
        bool same;         // the cached target answers
        // This is checked on the second target. In the row with an explicit first target asked as
        // back-buffer-sized, 64 shows that a new texture was made, since the first one is 20 wide.
        uint32_t textureW; // width of the texture handed out
    } cases[] = {
        {"same shift", 1, 1, 0, 0, true, 32},
        {"unshifted back-buffer target, asked by its size", 0, -1, 64, 48, true, 64},
        // Mend: a shifted target's nominal size equals the back buffer, its texture is half.
        {"shifted back-buffer target, asked by its nominal size", 1, -1, 64, 48, false, 64},
        // Mend: an explicit target has shift 0 but doesn't follow the back buffer.
        {"explicit target, asked as back-buffer-sized", -1, 0, 0, 0, false, 64},
        {"explicit target, asked by its size", -1, -1, 20, 10, true, 20},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an id of its own, starting at 101, so a target cached by an earlier row
        // can't answer for a later one.
        ++id;
        // A negative value in the table selects the overload with an explicit size; it is never
        // passed on as a shift here.
        auto first = c.firstShift < 0 ? device->GetRenderTarget(id, 20u, 10u)
                                      : device->GetRenderTarget(id, c.firstShift);
        ASSERT_TRUE(first);
        auto again = c.askShift < 0 ? device->GetRenderTarget(id, c.askW, c.askH)
                                    : device->GetRenderTarget(id, c.askShift);
        ASSERT_TRUE(again);
        EXPECT_EQ(again == first, c.same);
        EXPECT_EQ(TargetDesc(again).Width, c.textureW);
    }
}

// Shift 32 becomes 31, which takes both 64 and 48 down to 0, and no texture comes of that. Shift
// -1 becomes 0, so that target has the full width of 64.
TEST_F(GraphicsDeviceTest, AShiftPastTheSizesBitsMakesNoTarget) {
    // Mend: shifts outside 0..31 are clamped rather than left undefined.
    EXPECT_FALSE(device->GetRenderTarget(1, 32));
    EXPECT_NE(game.dir().read("debug.log").find("Could not create Render Target Texture"), std::string::npos);
    EXPECT_EQ(TargetDesc(device->GetRenderTarget(2, -1)).Width, 64u);
}

TEST_F(GraphicsDeviceTest, ATargetThatCannotBeMadeIsLoggedAndNotCached) {
    EXPECT_FALSE(device->GetRenderTarget(9, 5000u, 5000u)); // past the device's texture limit
    // The second request shows that the failure wasn't remembered: it fails again in the same way,
    // and the count below stays 0.
    EXPECT_FALSE(device->GetRenderTarget(9, 5000u, 5000u));
    EXPECT_EQ(device->GetRenderTargetCount(), 0u);
    EXPECT_NE(game.dir().read("debug.log").find("Could not create Render Target Texture"), std::string::npos);
}

// Three kinds of target go through one reset from 64 by 48 to 128 by 100. The one with shift 1
// goes from 32 by 24 to 64 by 50, the explicit one keeps its width of 20, and the one with id -1
// and shift 0 takes the new width of 128.
TEST_F(GraphicsDeviceTest, BackBufferSizedTargetsFollowTheSizeAfterAReset) {
    auto half = device->GetRenderTarget(3, 1);
    auto fixed = device->GetRenderTarget(4, 20u, 10u);
    auto anonymous = device->GetRenderTarget(-1, 0);
    ASSERT_TRUE(half && fixed && anonymous);
    EXPECT_EQ(TargetDesc(half).Width, 32u);
    EXPECT_EQ(TargetDesc(half).Height, 24u);

    device->OnLostDevice();
    // Losing the device drops the texture but not the target object, so a holder of the pointer
    // must expect a null texture until the reset is done.
    EXPECT_EQ(half->GetTexture(), nullptr);
    device->OnLostDevice(); // repeated while the device stays lost
    ResetTo(128, 100);

    EXPECT_EQ(device->GetBackBufferWidth(), 128u);
    // The cache answers with the same object as before the loss. Pointers handed out earlier stay
    // good, and only the texture inside them is new.
    EXPECT_EQ(device->GetRenderTarget(3, 1), half);
    EXPECT_EQ(TargetDesc(half).Width, 64u);
    EXPECT_EQ(TargetDesc(half).Height, 50u);
    EXPECT_EQ(TargetDesc(fixed).Width, 20u);
    // No later request can find a target made with id -1, yet the cache rebuilds it too, for
    // whoever still holds it.
    EXPECT_EQ(TargetDesc(anonymous).Width, 128u);
}

struct GraphicsDevice16Test : GraphicsDeviceTest {
    GraphicsDevice16Test() : GraphicsDeviceTest(32, 32, D3DFMT_X4R4G4B4) {}
};

// The target's format follows the back buffer's depth: X4R4G4B4 leads to A4R4G4B4 here, as
// X8R8G8B8 leads to A8R8G8B8 in the 32-bit fixture.
TEST_F(GraphicsDevice16Test, TargetsOfA16BitBackBufferCarryFourBitAlpha) {
    EXPECT_EQ(TargetDesc(device->GetRenderTarget(1, 0)).Format, D3DFMT_A4R4G4B4);
}

// Each successful SetRenderTarget saves the target it replaces, and each RestoreRenderTarget
// brings back the one saved last. The path here is back buffer, target, inner, then target and
// back buffer again, so the calls must come in pairs. The reported width follows the switch, 16
// and then 64.
TEST_F(GraphicsDeviceTest, RendersIntoATargetAndRestoresTheBackBuffer) {
    IDirect3DSurface9* back = CurrentTarget();
    auto target = device->GetRenderTarget(1, 16u, 8u);
    ASSERT_TRUE(device->SetRenderTarget(target));
    EXPECT_EQ(CurrentTarget(), target->GetSurface());
    EXPECT_EQ(device->GetCurrentTargetWidth(), 16u);
    // Nested: a second target, then back to the first.
    auto inner = device->GetRenderTarget(2, 4u, 4u);
    ASSERT_TRUE(device->SetRenderTarget(inner));
    device->RestoreRenderTarget();
    EXPECT_EQ(CurrentTarget(), target->GetSurface());
    device->RestoreRenderTarget();
    EXPECT_EQ(CurrentTarget(), back);
    EXPECT_EQ(device->GetCurrentTargetWidth(), 64u);
    device->RestoreRenderTarget(); // nothing saved: nothing changes
    EXPECT_EQ(CurrentTarget(), back);
}

TEST_F(GraphicsDeviceTest, ATargetWithoutItsTextureIsRefusedAndTheBackBufferStays) {
    IDirect3DSurface9* back = CurrentTarget();
    auto target = device->GetRenderTarget(1, 16u, 8u);
    // Only this target is told of a loss, while the device itself keeps working. That leaves a
    // valid object without a texture, which must be refused just as a null target is, with the
    // current target unchanged.
    target->OnLostDevice();
    EXPECT_FALSE(device->SetRenderTarget(target));
    EXPECT_FALSE(device->SetRenderTarget(nullptr));
    EXPECT_EQ(CurrentTarget(), back);
}

TEST_F(GraphicsDeviceTest, ClearGivesBlack) {
    // The buffer is filled with white first, so black can only come from the Clear under test.
    t.Clear(0xFFFFFFFF);
    ASSERT_TRUE(device->Clear(true, true, false));
    EXPECT_EQ(t.Pixel(3, 3) & 0xFFFFFFu, 0u); // the back buffer has no alpha to keep
}

TEST_F(GraphicsDeviceTest, TheInnermostScissorAloneIsInForceAndPoppingTheLastSwitchesTheTestOff) {
    // 99 is neither TRUE nor FALSE, so a state query that wrote nothing would show up in the
    // comparison.
    DWORD on = 99;
    RECT r{};
    device->PopScissor(); // empty: nothing
    t.dev->GetRenderState(D3DRS_SCISSORTESTENABLE, &on);
    EXPECT_EQ(on, FALSE);

    device->PushScissor(RECT{0, 0, 40, 40});
    device->PushScissor(RECT{30, 30, 60, 45}); // not intersected with the outer one
    t.dev->GetScissorRect(&r);
    // An intersection of the two rectangles would run from 30 to 40. The right edge of 60 proves
    // that the inner one was set as it was given.
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right, 60);
    t.dev->GetRenderState(D3DRS_SCISSORTESTENABLE, &on);
    EXPECT_EQ(on, TRUE);

    device->PopScissor();
    // Popping sets the outer rectangle on the device again, right edge 40, and the test stays on
    // because one entry is left.
    t.dev->GetScissorRect(&r);
    EXPECT_EQ(r.right, 40);
    t.dev->GetRenderState(D3DRS_SCISSORTESTENABLE, &on);
    EXPECT_EQ(on, TRUE);

    device->PopScissor();
    t.dev->GetRenderState(D3DRS_SCISSORTESTENABLE, &on);
    EXPECT_EQ(on, FALSE);
    EXPECT_EQ(device->GetScissorDepth(), 0u);
}

// Each x is limited to the right edge and each y to the bottom edge of the top rectangle, here 300
// and 200. For 350, 250, 400, 300 both x values become 300 and both y values 200, which leaves an
// empty rectangle rather than an inverted one. Nothing is raised to the near edges at 100, so a
// rectangle left of or above the area passes through unchanged.
TEST_F(GraphicsDeviceTest, ClipToScissorClampsOnlyAgainstTheRightAndBottomEdges) {
    struct Case {
        RECT in, expected;
    } cases[] = {
        {{0, 0, 500, 500}, {0, 0, 300, 200}},         // both far edges pulled in
        {{150, 120, 250, 180}, {150, 120, 250, 180}}, // inside: unchanged
        {{10, 10, 50, 50}, {10, 10, 50, 50}},         // left of and above T: its near edges don't apply
        {{350, 250, 400, 300}, {300, 200, 300, 200}}, // wholly beyond: collapsed on the far edges
        {{100, 200, 120, 260}, {100, 200, 120, 200}}, // top exactly on T's bottom
    };
    RECT unclipped{0, 0, 500, 500};
    device->ClipToScissor(&unclipped); // empty stack: nothing
    EXPECT_EQ(unclipped.right, 500);
    device->PushScissor(RECT{100, 100, 300, 200});
    for (const Case& c : cases) {
        RECT r = c.in;
        device->ClipToScissor(&r);
        EXPECT_EQ(r.left, c.expected.left) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r.top, c.expected.top) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r.right, c.expected.right) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.in.left << "," << c.in.top;
    }
}

TEST_F(GraphicsDeviceTest, DrawsAnOutlineAsOneStripOfFourLines) {
    plat::D3D9SetRecording(t.dev, true);
    device->DrawRectOutline(RECT{2, 2, 10, 8}, 0xFFFFFFFF);
    const auto& records = plat::D3D9Records(t.dev);
    // This must stop the test on a wrong count, because records[0] is read next.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, D3DPT_LINESTRIP);
    // Four lines in one strip need five vertices, the last one back at the first corner to close
    // the outline.
    EXPECT_EQ(records[0].primitiveCount, 4u);
    EXPECT_EQ(records[0].stride, 20u);
    EXPECT_EQ(records[0].texture[0], nullptr);
    plat::D3D9SetRecording(t.dev, false);
}

TEST_F(GraphicsDeviceTest, ADepthStencilBufferOfItsOwnIsSwitchedInAndOut) {
    // The device's getter adds a reference, so original stays alive while another surface is
    // bound, and it is released at the end of the test. The pointer from buffer->GetSurface() is
    // borrowed and isn't released here.
    IDirect3DSurface9* original = nullptr;
    t.dev->GetDepthStencilSurface(&original);
    auto buffer = std::make_shared<DX::DepthStencilBuffer>(device, 1, 1);
    // Constructing the buffer makes no surface. Until CreateDepthStencilSurface has run, switching
    // to it is refused.
    EXPECT_FALSE(device->SetDepthStencilBuffer(buffer)); // no surface yet
    ASSERT_TRUE(device->CreateDepthStencilSurface(buffer.get()));
    D3DSURFACE_DESC desc{};
    buffer->GetSurface()->GetDesc(&desc);
    // Half of the back buffer's width of 64.
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    ASSERT_TRUE(device->SetDepthStencilBuffer(buffer));
    IDirect3DSurface9* current = nullptr;
    t.dev->GetDepthStencilSurface(&current);
    EXPECT_EQ(current, buffer->GetSurface());
    current->Release();
    device->RestoreDepthStencilBuffer();
    device->RestoreDepthStencilBuffer(); // nothing saved: nothing happens
    t.dev->GetDepthStencilSurface(&current);
    EXPECT_EQ(current, original);
    current->Release();
    original->Release();
}

TEST_F(GraphicsDeviceTest, TheDefaultSpriteDrawsAgainAfterLossAndReset) {
    // The sprite is fetched before the reset and used after it, so the same object has to recover;
    // fetching it again would hide a failure.
    auto sprite = device->GetDefaultSprite();
    ASSERT_TRUE(sprite);
    ResetTo(32, 32);
    // The texture is made after the reset, so it takes no part in the loss.
    auto white = std::make_shared<DX::Texture>(t.Texture(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF)));
    white->Get()->Release(); // the wrapper holds its own reference
    t.Clear(0xFF000000);
    ASSERT_TRUE(sprite->Begin(false));
    sprite->DrawTexture(white, 0xFFFFFFFF);
    sprite->End();
    EXPECT_EQ(t.Pixel(1, 1), 0xFFFFFFFFu);
}

// The input is packed with alpha in the top byte, while the array starts with red: 0xFF gives 1.0,
// 0x33 gives 51 / 255 = 0.2, and 0x80 at the end gives 128 / 255, about 0.502. The array comes
// from new[], and the caller has to free it with delete[].
TEST(ColorToFloat4Test, SplitsTheBytesIntoRedGreenBlueAlpha) {
    float* c = DX::ColorToFloat4(0x80FF3300);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c[2], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 0x80 / 255.0f);
    delete[] c;
}

} // namespace
