/*
 * Checks that CreateTextFonts returns 1 with or without a Direct3D device, but makes the two fonts
 * only with one. Both tests work through the global device pointer; the second reads the font
 * descriptions back, draws a word and counts the pixels it left.
 */
#include "app/winmain.h"
#include "engine/d3d_device.h"
#include "platform/d3d9_fixture.h"

#include "d3dx9.h"
#include "support/guards.h"

#include <gtest/gtest.h>

namespace {

// The fonts live with the device, so each test hands them back before its device goes.
void ReleaseFonts() {
    for (ID3DXFont** f : {&TextFont, &TextFontBold})
        if (*f) {
            (*f)->Release();
            *f = nullptr;
        }
}

TEST(TextFontsTest, MakesNoFontsWithoutADevice) {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    lpD3DDevice = nullptr;
    EXPECT_EQ(CreateTextFonts(), 1);
    EXPECT_EQ(TextFont, nullptr);
    EXPECT_EQ(TextFontBold, nullptr);
}

TEST(TextFontsTest, MakesRegularAndBoldTahomaThatDraw) {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    d3d9test::TestDevice device(96, 32);
    lpD3DDevice = device.dev;
    // Declared after the device, so it runs before the device goes, also when an ASSERT returns
    // early.
    testing_support::OnExit release([] { ReleaseFonts(); });
    ASSERT_EQ(CreateTextFonts(), 1);
    ASSERT_NE(TextFont, nullptr);
    ASSERT_NE(TextFontBold, nullptr);

    D3DXFONT_DESCA regular{}, bold{};
    TextFont->GetDescA(&regular);
    TextFontBold->GetDescA(&bold);
    EXPECT_EQ(regular.Height, 14);
    EXPECT_EQ(regular.Weight, 400u);
    EXPECT_EQ(bold.Weight, 700u);
    EXPECT_STREQ(regular.FaceName, "Tahoma");

    device.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device.dev->BeginScene();
    RECT r{2, 2, 94, 30};
    TextFont->DrawTextA(nullptr, "Harbor", -1, &r, DT_LEFT | DT_NOCLIP, 0xFFFFFFFF);
    device.dev->EndScene();
    int lit = 0;
    // The alpha byte is masked off: the clear to opaque black sets it in pixels no glyph touched.
    for (uint32_t p : device.Pixels())
        lit += (p & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 20);
}

} // namespace
