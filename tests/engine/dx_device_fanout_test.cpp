// The device layer's loss and reset fan-out reaches the object layer and post-processing: what
// they hold is released on loss and rebuilt at the new back-buffer size on reset.
#include "device_fixture.h"
#include "engine/dx/graphics_device.h"
#include "engine/dx/post_process.h"

#include <gtest/gtest.h>

namespace {

struct DeviceFanOutTest : device_test::DeviceFixture {};

UINT Width(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc{};
    if (texture) texture->GetLevelDesc(0, &desc);
    return desc.Width;
}

TEST_F(DeviceFanOutTest, AResetRebuildsTheTargetsOfTheObjectLayerAndPostProcessing) {
    gameDir.dir().write("effect/scripts/shaders/postprocess.fx", "// stand-in\n");
    ASSERT_TRUE(StartDevice(320, 240));
    DX::SetGraphicsDevice(lpD3DDevice);
    {
        auto half = DX::GetGraphicsDevice()->GetRenderTarget(1, 1);
        ASSERT_TRUE(half);
        DXPostProcess post;
        post.Init();
        lpPostProcess = &post;
        EXPECT_EQ(Width(half->GetTexture()), 160u);
        EXPECT_EQ(Width(post.GetTargetTexture()), 320u);

        NotifyDeviceLost();
        NotifyDeviceLost(); // told every frame while the device stays lost
        EXPECT_EQ(half->GetTexture(), nullptr);
        EXPECT_EQ(post.GetTargetTexture(), nullptr);
        NotifyDeviceReset();
        EXPECT_EQ(Width(half->GetTexture()), 160u);

        Reset(1, 400, 300);
        EXPECT_EQ(Width(half->GetTexture()), 200u);
        EXPECT_EQ(Width(post.GetTargetTexture()), 400u);
        EXPECT_TRUE(post.IsReady());
        lpPostProcess = nullptr;
    }
    DX::ReleaseGraphicsDevice();
}

} // namespace
