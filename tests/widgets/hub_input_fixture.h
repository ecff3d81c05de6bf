// A game window whose window procedure feeds the hub's mouse and keyboard objects, over a widget
// world: tests post input with plat::InjectInput, the hub offers it to its windows, and
// GameCore::Render draws them into the back buffer. Set WIDGET_SNAPSHOT_DIR to keep drawn frames
// as PNG files.
#pragma once

#include "widget_fixture.h"

#include "app/shell_fixture.h"
#include "app/winmain.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "support/player_pointer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace widget_test {

class HubInputFixture : public shell_test::ShellFixture {
  protected:
    HubGuard hubGuard;
    RegistryGuard registry;
    std::unique_ptr<WidgetWorld> world;
    int screenWidth = 440, screenHeight = 400;
    HWND savedChat = nullptr;
    // The hub's boxes find their sample pictures and fonts.
    bool withSamples = true;

    void SetUp() override {
        ShellFixture::SetUp();
        // Characters go to the hub, not to a chat line.
        savedChat = ActiveChatEdit;
        ActiveChatEdit = nullptr;
        if (withSamples) CopyWidgetSamples(gameDir.dir());
        world = std::make_unique<WidgetWorld>(screenWidth, screenHeight);
    }
    void TearDown() override {
        world.reset();
        ActiveChatEdit = savedChat;
        ShellFixture::TearDown();
    }

    void Pump() {
        MSG m;
        while (PumpOneMessage(&m)) {
        }
    }
    // A mouse message at a point, handled at once.
    void Input(UINT message, WPARAM wParam, int x, int y) {
        plat::InjectInput(MainWindow, message, wParam, MAKELPARAM(x, y));
        Pump();
    }
    // The player's mouse: each message through the window procedure, then the hub's update of one
    // logic step's time.
    testing_support::PlayerPointer pointer{[] {
        if (lpGameCore) lpGameCore->Update(static_cast<float>(1000.0 / 70.0));
    }};
    void Click(int x, int y) { pointer.Click(x, y); }
    void KeyDown(WPARAM key) {
        plat::InjectInput(MainWindow, WM_KEYDOWN, key, 0x00010001);
        Pump();
    }
    void KeyUp(WPARAM key) {
        plat::InjectInput(MainWindow, WM_KEYUP, key, static_cast<LPARAM>(0xC0010001u));
        Pump();
    }
    // Each byte as a character message.
    void Type(const std::string& text) {
        for (char c : text)
            plat::InjectInput(MainWindow, WM_CHAR, static_cast<unsigned char>(c), 1);
        Pump();
    }
    void DrawFrame(const char* snapshot, const std::function<void()>& before = nullptr) {
        IDirect3DDevice9* d = world->device->dev;
        world->ClearScreen(0xFF101418);
        d->BeginScene();
        if (before) before();
        lpGameCore->Render();
        d->EndScene();
        if (const char* folder = std::getenv("WIDGET_SNAPSHOT_DIR")) {
            IDirect3DSurface9* back = nullptr;
            d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
            D3DXSaveSurfaceToFileA((std::string(folder) + "/" + snapshot).c_str(), D3DXIFF_PNG, back, nullptr,
                                   nullptr);
            back->Release();
        }
    }
    int Count(int x, int y, int w, int h, uint32_t rgb) {
        return world->Count(x, y, w, h, [rgb](uint32_t p) { return p == rgb; });
    }
};

} // namespace widget_test
