// A device made the game's way (CreateD3D, SetDisplayMode) in a scratch game folder, with the
// device globals put back afterwards; and recording stand-ins for the holders of device objects.
#pragma once

#include "base/process_globals.h"
#include "base/settings.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"
#include "engine/render_pipeline.h"
#include "platform/d3d9_record.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace device_test {

// Each holder writes "<name> lost" or "<name> reset" into one shared log.
inline std::vector<std::string>& HolderLog() {
    static std::vector<std::string> log;
    return log;
}

class RecordingFont final : public ID3DXFont {
  public:
    explicit RecordingFont(const char* name) : name_(name) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDevice(LPDIRECT3DDEVICE9*) override { return E_NOTIMPL; }
    HRESULT GetDescA(D3DXFONT_DESCA*) override { return E_NOTIMPL; }
    HRESULT PreloadCharacters(UINT, UINT) override { return D3D_OK; }
    HRESULT PreloadTextA(LPCSTR, INT) override { return D3D_OK; }
    INT DrawTextA(LPD3DXSPRITE, LPCSTR, INT, LPRECT, DWORD, D3DCOLOR) override { return 0; }
    HRESULT OnLostDevice() override {
        HolderLog().push_back(name_ + " lost");
        return D3D_OK;
    }
    HRESULT OnResetDevice() override {
        HolderLog().push_back(name_ + " reset");
        return D3D_OK;
    }

  private:
    std::string name_;
};

class RecordingLine final : public ID3DXLine {
  public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDevice(LPDIRECT3DDEVICE9*) override { return E_NOTIMPL; }
    HRESULT Begin() override { return D3D_OK; }
    HRESULT Draw(const D3DXVECTOR2*, DWORD, D3DCOLOR) override { return D3D_OK; }
    HRESULT End() override { return D3D_OK; }
    HRESULT SetWidth(float) override { return D3D_OK; }
    float GetWidth() override { return 1; }
    HRESULT SetAntialias(BOOL) override { return D3D_OK; }
    BOOL GetAntialias() override { return FALSE; }
    HRESULT SetGLLines(BOOL) override { return D3D_OK; }
    BOOL GetGLLines() override { return FALSE; }
    HRESULT OnLostDevice() override {
        HolderLog().push_back("line lost");
        return D3D_OK;
    }
    HRESULT OnResetDevice() override {
        HolderLog().push_back("line reset");
        return D3D_OK;
    }
};

class DeviceFixture : public ::testing::Test {
  protected:
    testing_support::ScopedGameDir gameDir;

    // Saves the back buffer as a PNG named name in the folder the environment variable names,
    // when it is set (pictures to look at).
    static void SaveBackBufferWhenAsked(const char* variable, const std::string& name) {
        const char* folder = std::getenv(variable);
        if (!folder) return;
        IDirect3DSurface9* back = nullptr;
        lpD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DXSaveSurfaceToFileA((std::string(folder) + "/" + name).c_str(), D3DXIFF_PNG, back, nullptr,
                               nullptr);
        back->Release();
    }
    // The colour of a back-buffer pixel, 0xRRGGBB.
    static uint32_t BackBufferPixel(int x, int y) {
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        return p[y * pitch + x] & 0xFFFFFF;
    }

    void SetUp() override {
        HolderLog().clear();
        smConfig.colorBits = 32;
        SettingsWindow::Options[SET_VSYNC].applied = 0;
        SettingsWindow::Options[SET_VSYNC].edited = 0;
        SettingsWindow::Options[SET_ANTI_ALIASING].applied = 0;
        SettingsWindow::Options[SET_WINDOWED].applied = 1;
        bWindowed = 1;
        WinSizeX = 320;
        WinSizeY = 240;
    }
    void TearDown() override {
        // Text drawn in the test made the fonts (stand-ins ignore the release).
        for (ID3DXFont** font : {&TextFont, &TextFontBold})
            if (*font) (*font)->Release();
        TextFont = TextFontBold = nullptr;
        lpD3DLine = nullptr;
        ReleaseDirect3D();
        smConfig.colorBits = 32;
        SettingsWindow::Options[SET_VSYNC].applied = 0;
        SettingsWindow::Options[SET_VSYNC].edited = 0;
        SettingsWindow::Options[SET_ANTI_ALIASING].applied = 0;
        bWindowed = 1;
        WinSizeX = 800;
        WinSizeY = 600;
    }
    // The game's start-up order; true when the device exists.
    bool StartDevice(int width = 320, int height = 240, int bits = 32) {
        if (!CreateD3D()) return false;
        if (!SetDisplayMode(nullptr, width, height, bits)) return false;
        SetDefaultRenderStates();
        return lpD3DDevice != nullptr;
    }
    std::string ErrorLog() {
        return gameDir.dir().exists("error.log") ? gameDir.dir().read("error.log") : "";
    }
};

} // namespace device_test
