// The widget tests' common ground: a headless device standing in as the game's device, a ready
// game-core hub, an empty image cache and event registry, and a probe element that records what
// reaches it.
#pragma once

#include "engine/d3d_device.h"
#include "engine/dx/graphics_device.h"
#include "platform/d3d9_fixture.h"
#include "support/temp_dir.h"
#include "widgets/element.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "widgets/ui_events.h"
#include "widgets/widget_device_objects.h"

#include "d3dx9.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace widget_test {

// Every record of the image cache dropped, its texture given back (the cache outlives devices).
inline void EmptyImageCache() {
    for (UI::ImagePtr& record : UI::ImageCache) {
        if (record->texture) record->texture->Release();
        record->texture = nullptr;
    }
    UI::ImageCache.clear();
}

// The sample pictures and fonts of the widget boxes (the question and text-entry boxes, the banner
// frame, the combat-number fonts) copied from data/ into a scratch game folder.
inline void CopyWidgetSamples(const testing_support::TempDir& dir) {
    namespace fs = std::filesystem;
    const fs::path data(GAME_DATA_DIR);
    for (const char* folder :
         {"image/ui/messagebox", "image/diceroll", "image/fonts", "game/images/ui", "game/fonts"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data / folder)) {
            if (!entry.is_regular_file()) continue;
            const fs::path target = fs::path(dir.path()) / fs::relative(entry.path(), data);
            fs::create_directories(target.parent_path());
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
    }
    plat::ForgetPathCache();
}

// Each channel of the two colours within the tolerance (filtering rounds by a step or two).
inline bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// The event registry emptied and its counter at 0 for the test, put back afterwards.
class RegistryGuard {
  public:
    RegistryGuard() : entries_(std::move(UIEventRegistry::entries)), counter_(UIEventRegistry::counter) {
        UIEventRegistry::entries.clear();
        UIEventRegistry::counter = 0;
    }
    ~RegistryGuard() {
        UIEventRegistry::entries = std::move(entries_);
        UIEventRegistry::counter = counter_;
    }
    RegistryGuard(const RegistryGuard&) = delete;
    RegistryGuard& operator=(const RegistryGuard&) = delete;

  private:
    std::vector<UIEventRegistry::Entry> entries_;
    int32_t counter_;
};

// The hub pointer and its tick accumulator, put back afterwards.
class HubGuard {
  public:
    HubGuard() : hub_(lpGameCore), accumulator_(GameCoreTickAccumulator) {}
    ~HubGuard() {
        lpGameCore = hub_;
        GameCoreTickAccumulator = accumulator_;
    }
    HubGuard(const HubGuard&) = delete;
    HubGuard& operator=(const HubGuard&) = delete;

  private:
    GameCore* hub_;
    double accumulator_;
};

// An element that records what reaches it (into a shared log, as "name:what") and takes the events
// it is told to take.
class Probe : public Element {
  public:
    struct Call {
        int px = 0, py = 0, cw = 0, ch = 0, cx = 0, cy = 0;
        bool operator==(const Call& o) const {
            return px == o.px && py == o.py && cw == o.cw && ch == o.ch && cx == o.cx && cy == o.cy;
        }
    };

    Probe(std::vector<std::string>* log, std::string name, int x = 0, int y = 0, int w = 10, int h = 10)
        : Element(x, y, w, h), log_(log), name_(std::move(name)) {}

    void Release() override { Note("release"); }
    void Update(float) override { Note("update"); }
    void Render(int px, int py, int cw, int ch, int cx, int cy) override {
        render = {px, py, cw, ch, cx, cy};
        Note("render");
    }
    int OnMouseButton(CMouse* mouse, int px, int py, int cw, int ch, int cx, int cy) override {
        button = {px, py, cw, ch, cx, cy};
        seenKind = mouse->kind;
        seenCaptured = mouse->capturedByUI;
        Note("button");
        return takeButtons;
    }
    void OnMouseMove(CMouse*, int px, int py, int cw, int ch, int cx, int cy) override {
        move = {px, py, cw, ch, cx, cy};
        Note("move");
    }
    int OnMouseWheel(CMouse* mouse, int px, int py, int cw, int ch, int cx, int cy) override {
        wheel = {px, py, cw, ch, cx, cy};
        seenSteps = mouse->wheelSteps;
        Note("wheel");
        return takeWheel;
    }
    int OnChar(CKeyboard* keyboard) override {
        seenCharacter = keyboard->character;
        Note("char");
        return takeChars;
    }
    int OnKey(CKeyboard* keyboard) override {
        seenKey = keyboard->keyCode;
        seenKeyKind = keyboard->kind;
        Note("key");
        return takeKeys;
    }
    int UsesParentCut() override { return usesCut; }

    int takeButtons = 0, takeWheel = 0, takeChars = 0, takeKeys = 0, usesCut = 1;
    Call render, button, move, wheel;
    int seenKind = 0, seenCaptured = -1, seenSteps = 0, seenKey = 0, seenKeyKind = 0;
    char seenCharacter = 0;

  private:
    void Note(const char* what) {
        if (log_) log_->push_back(name_ + ":" + what);
    }
    std::vector<std::string>* log_;
    std::string name_;
};

// A headless device as the game's device (lpD3DDevice, d3dpp, screen size, the device object with
// its scissor stack, the line object of 2D boxes), a ready hub that owns the fonts, and an empty image cache;
// all put back when the object goes.
class WidgetWorld {
  public:
    WidgetWorld(int width, int height)
        : width(width), height(height), savedDevice_(lpD3DDevice), savedParams_(d3dpp),
          savedWidth_(ScreenWidth), savedHeight_(ScreenHeight) {
        device = std::make_unique<d3d9test::TestDevice>(width, height);
        lpD3DDevice = device->dev;
        d3dpp = device->params;
        ScreenWidth = width;
        ScreenHeight = height;
        hadGraphicsDevice_ = DX::GetGraphicsDevice() != nullptr;
        DX::SetGraphicsDevice(device->dev);
        savedLine_ = lpD3DLine;
        lpD3DLine = nullptr;
        D3DXCreateLine(device->dev, &lpD3DLine);
        EmptyImageCache();
        hub = new GameCore();
        lpGameCore = hub;
        hub->Init();
        ClearScreen();
    }
    ~WidgetWorld() {
        delete hub;
        EmptyImageCache();
        if (lpD3DLine) lpD3DLine->Release();
        lpD3DLine = savedLine_;
        DX::ReleaseGraphicsDevice();
        if (hadGraphicsDevice_ && savedDevice_) DX::SetGraphicsDevice(savedDevice_);
        lpD3DDevice = savedDevice_;
        d3dpp = savedParams_;
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
    }
    WidgetWorld(const WidgetWorld&) = delete;
    WidgetWorld& operator=(const WidgetWorld&) = delete;

    void ClearScreen(D3DCOLOR colour = 0xFF000000) {
        device->dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    }
    // The pixel's red, green and blue.
    uint32_t Pixel(int x, int y) { return device->Pixel(x, y) & 0xFFFFFF; }
    template <class F> int Count(int x, int y, int w, int h, F test) {
        int n = 0;
        for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
            for (int i = std::max(x, 0); i < std::min(x + w, width); ++i)
                if (test(Pixel(i, j))) ++n;
        return n;
    }
    // A 32-bit PNG in the current folder, written by the device layer's own surface writer;
    // argb(x, y) gives each pixel.
    template <class F> void WritePng(const char* path, int w, int h, F argb) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->dev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < w; ++x)
                row[x] = argb(x, y);
        }
        texture->UnlockRect(0);
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        EXPECT_EQ(D3DXSaveSurfaceToFileA(path, D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);
        surface->Release();
        texture->Release();
        plat::ForgetPathCache();
    }

    const int width, height;
    std::unique_ptr<d3d9test::TestDevice> device;
    GameCore* hub = nullptr;

  private:
    IDirect3DDevice9* savedDevice_;
    D3DPRESENT_PARAMETERS savedParams_;
    int savedWidth_, savedHeight_;
    bool hadGraphicsDevice_ = false;
    ID3DXLine* savedLine_ = nullptr;
};

// A widget world of 160 x 120 in a scratch game folder, with an empty event registry.
class WidgetFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    testing_support::ScopedGameDir gameDir;
    RegistryGuard registry;
    HubGuard hubGuard;
    std::unique_ptr<WidgetWorld> world;
    d3d9test::TestDevice* device = nullptr;
    GameCore* hub = nullptr;
    // The hub's boxes find their sample pictures and fonts.
    bool withSamples = false;

    void SetUp() override {
        if (withSamples) CopyWidgetSamples(gameDir.dir());
        world = std::make_unique<WidgetWorld>(kWidth, kHeight);
        device = world->device.get();
        hub = world->hub;
    }
    void TearDown() override { world.reset(); }

    void ClearScreen(D3DCOLOR colour = 0xFF000000) { world->ClearScreen(colour); }
    uint32_t Pixel(int x, int y) { return world->Pixel(x, y); }
    // Pixels of the rectangle that are not the background colour.
    int CountLit(int x, int y, int w, int h, uint32_t background = 0) {
        return world->Count(x, y, w, h, [background](uint32_t p) { return p != background; });
    }
    int CountColour(int x, int y, int w, int h, uint32_t rgb) {
        return world->Count(x, y, w, h, [rgb](uint32_t p) { return p == rgb; });
    }
    template <class F> void WritePng(const char* path, int w, int h, F argb) {
        world->WritePng(path, w, h, argb);
    }
    void WriteGameFile(const std::string& relative, const std::string& bytes) {
        gameDir.dir().write(relative, bytes);
        plat::ForgetPathCache();
    }
};

} // namespace widget_test
