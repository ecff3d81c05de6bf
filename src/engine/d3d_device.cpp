// The Direct3D 9 device: creation, base render states, scene brackets, loss and reset.
#include "engine/d3d_device.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "d3dx9.h"
#include "engine/engine_config.h"
#include "engine/font_manager.h"
#include "engine/graphics_device.h"
#include "engine/post_process.h"
#include "engine/render_pipeline.h"
#include "win32.h"

#include <cstdio>
#include <string>
#include <cstring>

// Set by CreateD3D and nulled again by ReleaseDirect3D or a failed CreateDevice; SetDisplayMode
// and Reset return early without it.
IDirect3D9* lpD3D = nullptr;
// CreateD3D chooses the formats in it, SetDisplayMode adds the size and window, and each later
// device reset passes the same block again, so it has to describe the device that is running.
D3DPRESENT_PARAMETERS d3dpp{};
// The desktop mode, read once in CreateD3D; CheckType and CheckDepth both ask about formats
// relative to its Format.
D3DDISPLAYMODE d3ddm{};
// Zeroed by CreateD3D and filled only in SetDisplayMode, so ApplyPresentationRule has to come
// after GetDeviceCaps: with zero caps it would choose no interval.
D3DCAPS9 d3dCaps{};
// The mode in force. Reset changes it only after the device has accepted the new mode, so a
// rolled-back switch leaves it as it was.
int bWindowed = 1;
int ScreenWidth = 800;
int ScreenHeight = 600;
ID3DXLine* lpD3DLine = nullptr;
DXPostProcess* lpPostProcess = nullptr;
ID3DXFont* TextFont = nullptr;
ID3DXFont* TextFontBold = nullptr;

namespace {

// The mode is fopen's: "a+" appends, "w" empties the file first. When the file cannot be opened
// the text is dropped without an error. Closing after every call puts each message in the file
// before the next step runs.
void WriteLogFile(const char* text, const char* mode) {
    FILE* f = win_fopen("error.log", mode);
    if (!f) return;
    std::fputs(text, f);
    std::fclose(f);
}

// Needs lpD3D and a filled d3ddm. The answer depends on the window mode, which is why Reset asks
// again when it switches.
bool CheckType(D3DFORMAT backFormat, BOOL windowed) {
    return lpD3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, d3ddm.Format, backFormat, windowed) ==
           D3D_OK;
}

bool CheckDepth(D3DFORMAT format) {
    return lpD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, d3ddm.Format, D3DUSAGE_DEPTHSTENCIL,
                                    D3DRTYPE_SURFACE, format) == D3D_OK;
}

// The highest sample count from 16 down to 2 that both the back buffer and the depth buffer take,
// with the highest quality; only with the AntiAliasing option on.
void ApplyMultisampleRule() {
    // Returning here, or finding no usable count, leaves the caller's values; both callers set no
    // multisampling and quality 0 first.
    if (!SettingsWindow::Applied(SET_ANTI_ALIASING)) return;
    // The enum values from 2 to 16 equal their sample counts, so the counter can be cast. The loop
    // ends at 2 because the value 1 means the non-maskable type and not one sample.
    for (int samples = 16; samples >= 2; --samples) {
        auto type = static_cast<D3DMULTISAMPLE_TYPE>(samples);
        DWORD levels = 0;
        if (lpD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, d3dpp.BackBufferFormat,
                                              bWindowed, type, nullptr) != D3D_OK)
            continue;
        if (lpD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                              d3dpp.AutoDepthStencilFormat, bWindowed, type,
                                              &levels) != D3D_OK)
            continue;
        d3dpp.MultiSampleType = type;
        // Quality is an index from 0, so 4 reported levels give quality 3. The test for 0 keeps
        // the unsigned subtraction from wrapping to a huge value.
        d3dpp.MultiSampleQuality = levels > 0 ? levels - 1 : 0;
        return;
    }
}

// VSync is read from the edited copy: a window resize resets the device with the option as the
// settings window shows it, saved or not.
void ApplyPresentationRule() {
    // The immediate interval is the first choice and VSync overrides it below. When the caps offer
    // neither, the value set by the caller stays.
    if (d3dCaps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE)
        d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (SettingsWindow::Edited(SET_VSYNC) && (d3dCaps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE))
        d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
}

// Every holder's two operations tolerate being called again: the lost one runs every frame while
// the device stays lost, and several times in a failed Reset.
template <class T> void Lost(T* holder) {
    // The null test lets the table name objects that are not created yet or are already released.
    if (holder) holder->OnLostDevice();
}
template <class T> void Back(T* holder) {
    if (holder) holder->OnResetDevice();
}

// One row of the fan-out. The operations are plain function pointers, so the lambdas in the table
// capture nothing and read the global pointer when called: an object made or replaced later is
// reached without registering it again.
struct DeviceHolder {
    const char* name;
    void (*lost)();
    void (*reset)();
};

// The slots without operations belong to subsystems above the engine, which fill them (SetDeviceHolder).
constinit DeviceHolder kHolders[] = {
    {"TextFont", [] { Lost(TextFont); }, [] { Back(TextFont); }},
    {"TextFontBold", [] { Lost(TextFontBold); }, [] { Back(TextFontBold); }},
    {"InterfaceFonts", nullptr, nullptr},
    {"DXFont", nullptr, nullptr},
    {"DXPostProcess", [] { Lost(lpPostProcess); }, [] { Back(lpPostProcess); }},
    {"UI::ImageRender", nullptr, nullptr},
    {"lpD3DLine", [] { Lost(lpD3DLine); }, [] { Back(lpD3DLine); }},
    {"DX::GraphicsDevice", [] { Lost(DX::GetGraphicsDevice().get()); },
     [] { Back(DX::GetGraphicsDevice().get()); }},
};

} // namespace

void WriteErrorLog(const char* text) {
    WriteLogFile(text, "a+");
}

void ClearErrorLog(const char* text) {
    WriteLogFile(text, "w");
}

// First step of start-up: opens Direct3D and chooses formats and multisampling, but makes no
// device; SetDisplayMode does that next. bWindowed must be set before, as the checks depend on it.
// Gives 1, or 0 with the reason in the error log.
int CreateD3D() {
    lpPostProcess = nullptr;
    ClearErrorLog(""); // every graphics start begins an empty error log
    d3ddm = {};
    d3dCaps = {};
    // Fields that no later step writes, such as the back-buffer count and the flags, reach
    // CreateDevice as 0 because of this.
    d3dpp = {};

    lpD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!lpD3D) {
        WriteErrorLog("lpD3D->Direct3DCreate9() FAILED\n");
        return 0;
    }
    if (lpD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &d3ddm) != D3D_OK) {
        WriteErrorLog("lpD3D->GetAdapterDisplayMode() FAILED\n");
        return 0;
    }

    // The configured depth is a preference only: 16 tries X4R4G4B4 first, any other value
    // X8R8G8B8, and the other format is the fallback.
    D3DFORMAT first = smConfig.colorBits == 16 ? D3DFMT_X4R4G4B4 : D3DFMT_X8R8G8B8;
    D3DFORMAT second = first == D3DFMT_X4R4G4B4 ? D3DFMT_X8R8G8B8 : D3DFMT_X4R4G4B4;
    if (CheckType(first, bWindowed)) {
        d3dpp.BackBufferFormat = first;
    } else if (CheckType(second, bWindowed)) {
        d3dpp.BackBufferFormat = second;
    } else {
        WriteErrorLog("Your device must support a 16 or 32 bit Back Buffer \n");
        WriteErrorLog("DEVICE BITDEPTH CANNOT SUPPORT 32 OR 16 BIT\n");
        return 0;
    }

    // Both candidates carry stencil bits, 8 or 1. Taking the smaller one is logged but does not
    // fail the start.
    d3dpp.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (!CheckDepth(D3DFMT_D24S8)) {
        d3dpp.AutoDepthStencilFormat = D3DFMT_D15S1;
        if (!CheckDepth(D3DFMT_D15S1)) {
            WriteErrorLog("Your device must support a 16(1s) or 32(8s) bit DepthStencil Buffer\n");
            return 0;
        }
        WriteErrorLog("D15S1 DepthStencil Buffer\n");
    }

    // Placed after both format choices, since the multisample rule tests each count against the
    // back-buffer and the depth format in d3dpp.
    d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    d3dpp.MultiSampleQuality = 0;
    ApplyMultisampleRule();
    return 1;
}

// Completes d3dpp and creates the device; CreateD3D must have succeeded before. A failed
// CreateDevice also releases lpD3D, so another attempt has to start from CreateD3D.
int SetDisplayMode(HWND window, int width, int height, int bits) {
    if (!lpD3D) return 0;
    d3dpp.BackBufferWidth = static_cast<UINT>(width);
    d3dpp.BackBufferHeight = static_cast<UINT>(height);
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.hDeviceWindow = window;
    // A depth other than 16 or 32 keeps the format that CreateD3D found to work.
    if (bits == 16) d3dpp.BackBufferFormat = D3DFMT_X4R4G4B4;
    if (bits == 32) d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    ScreenWidth = width;
    ScreenHeight = height;

    if (bWindowed) {
        d3dpp.Windowed = TRUE;
        d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    } else {
        d3dpp.Windowed = FALSE;
        d3dpp.SwapEffect = D3DSWAPEFFECT_FLIP;
        d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    }

    // Read before the creation flags and the presentation rule, which both depend on the caps.
    if (lpD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &d3dCaps) != D3D_OK) return 0;

    // Without this flag Direct3D 9 switches the calling thread's x87 unit to single precision, and
    // double calculations elsewhere on the thread would lose digits.
    DWORD flags = D3DCREATE_FPU_PRESERVE;
    // CreateDevice requires exactly one kind of vertex processing, so software is the fallback
    // when the card cannot transform and light.
    if ((d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && d3dCaps.VertexProcessingCaps != 0)
        flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING;
    else
        flags |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (d3dCaps.DevCaps & D3DDEVCAPS_PUREDEVICE) flags |= D3DCREATE_PUREDEVICE;

    ApplyPresentationRule();

    // CreateDevice may write adjusted values back into d3dpp, for example a back-buffer count of 0
    // becomes 1; later resets start from those values.
    HRESULT hr = lpD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, flags, &d3dpp, &lpD3DDevice);
    if (hr != D3D_OK) {
        lpD3DDevice = nullptr;
        lpD3D->Release();
        lpD3D = nullptr;
        Logger::Instance()->Log(LOG_ERROR, "Error: %s error description: %s\n", DXGetErrorString9A(hr),
                                DXGetErrorDescription9A(hr));
        return 0;
    }
    if (d3dCaps.PixelShaderVersion < D3DPS_VERSION(2, 0)) {
        WriteErrorLog("Must support pixel shader 2.0\n");
        return 0;
    }
    return 1;
}

// A device reset returns every state to Direct3D's own defaults, so HandleDeviceLost calls this
// again after resetting. The 2D quads put culling, alpha test and filtering back to the values set
// here.
void SetDefaultRenderStates() {
    if (!lpD3DDevice) return;
    static const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } kStates[] = {
        {D3DRS_LIGHTING, FALSE},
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
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    };
    for (const auto& s : kStates)
        lpD3DDevice->SetRenderState(s.state, s.value);
    // Stages 0 to 7 all get linear filtering and wrapping, and unbinding the textures drops the
    // references the device held on them.
    for (DWORD i = 0; i < 8; ++i) {
        lpD3DDevice->SetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        lpD3DDevice->SetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        lpD3DDevice->SetSamplerState(i, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        lpD3DDevice->SetSamplerState(i, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        lpD3DDevice->SetSamplerState(i, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        lpD3DDevice->SetTexture(i, nullptr);
    }
    // Repeats the D3DRS_ALPHAREF value from the table above for the pipeline, so the two 60s have
    // to change together.
    MainPipeline.alphaTestRef = 60;
    MainPipeline.skipFaceFlags = 1024;
    MainPipeline.restoreZWriteOnFlush = 0;
}

// Opens the frame that EndSceneAndPresent closes. 0 means that no scene was begun.
int ClearAndBeginScene() {
    if (!lpD3DDevice) return 0;
    // Depth 1.0 is the far end, so under the LESSEQUAL test the first surface drawn at a pixel
    // passes.
    lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
    lpD3DDevice->BeginScene();
    return 1;
}

// The result is Present's, which is where a device lost during the frame shows up as
// D3DERR_DEVICELOST.
HRESULT EndSceneAndPresent() {
    if (!lpD3DDevice) return D3DERR_INVALIDCALL;
    lpD3DDevice->EndScene();
    return lpD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

// Asks the device for its state. 0 while there is no device, or while it is lost and cannot be
// reset yet, so the caller has to ask again later; 1 in every other case.
int HandleDeviceLost() {
    if (!lpD3DDevice) return 0;
    HRESULT level = lpD3DDevice->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST) {
        NotifyDeviceLost();
        return 0;
    }
    if (level == D3DERR_DEVICENOTRESET) {
        // Direct3D refuses a reset while objects in its default memory pool still exist, so the
        // holders let go of theirs first.
        NotifyDeviceLost();
        lpD3DDevice->Reset(&d3dpp);
        // The base states come before the holders' reset, so a state that a holder sets for itself
        // is not overwritten.
        SetDefaultRenderStates();
        NotifyDeviceReset();
        return 1;
    }
    return 1;
}

// Writes the wanted mode into d3dpp, then resets the device with it. A call that matches both the
// current mode and size does nothing, which spares the holders a needless rebuild.
void Reset(int windowed, int width, int height) {
    if (!lpD3D || !lpD3DDevice) return;
    // Taken before any field changes, as the refusal and rollback paths below copy it back whole.
    D3DPRESENT_PARAMETERS kept = d3dpp;
    if (windowed == bWindowed && static_cast<UINT>(width) == d3dpp.BackBufferWidth &&
        static_cast<UINT>(height) == d3dpp.BackBufferHeight)
        return;

    // A format that works in a window may not work full screen, so the other one is tried before
    // giving up.
    if (!CheckType(d3dpp.BackBufferFormat, windowed)) {
        D3DFORMAT other = d3dpp.BackBufferFormat == D3DFMT_X8R8G8B8 ? D3DFMT_X4R4G4B4 : D3DFMT_X8R8G8B8;
        if (!CheckType(other, windowed)) return;
        d3dpp.BackBufferFormat = other;
    }
    if (d3dpp.BackBufferFormat != D3DFMT_X8R8G8B8 && d3dpp.BackBufferFormat != D3DFMT_X4R4G4B4) {
        d3dpp = kept;
        return;
    }

    d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    d3dpp.MultiSampleQuality = 0;
    ApplyMultisampleRule(); // checked with the window mode still in force
    Logger::Instance()->Log(LOG_DEBUG, "Reset(): Multi Sample: %d %d",
                            static_cast<int>(d3dpp.MultiSampleType),
                            static_cast<int>(d3dpp.MultiSampleQuality));

    // A windowed device accepts only 0 here; full screen, 0 leaves the rate to the driver.
    d3dpp.FullScreen_RefreshRateInHz = 0;
    d3dpp.Windowed = windowed ? TRUE : FALSE;
    d3dpp.BackBufferWidth = static_cast<UINT>(width);
    d3dpp.BackBufferHeight = static_cast<UINT>(height);
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    ApplyPresentationRule();

    NotifyDeviceLost();
    if (lpD3DDevice->Reset(&d3dpp) == D3D_OK) {
        bWindowed = windowed;
        NotifyDeviceReset();
        return;
    }

    // Restored before the second attempt, so that it asks for the mode that was running.
    d3dpp = kept;
    Sleep(100);
    NotifyDeviceLost();
    Logger::Instance()->Log(LOG_ERROR, "Reset(): Device Reset Failed\n");
    NotifyDeviceLost();
    if (lpD3DDevice->Reset(&d3dpp) == D3D_OK) {
        NotifyDeviceReset();
        Logger::Instance()->Log(LOG_ERROR, "Reset(): Device Rollbacked\n");
        return;
    }
    // No reset notice goes out here, so the holders stay in their lost state. d3dpp holds the old
    // mode again, and HandleDeviceLost will use it.
    Sleep(100);
    Logger::Instance()->Log(LOG_ERROR, "Reset(): Device Rollback Failed\n");
}

void NotifyDeviceLost() {
    for (const DeviceHolder& h : kHolders)
        if (h.lost) h.lost();
}

// Runs in the same table order as the loss, not in reverse.
void NotifyDeviceReset() {
    for (const DeviceHolder& h : kHolders)
        if (h.reset) h.reset();
}

// A later call for the same name replaces both operations, and null ones switch the slot off.
// Neither is called here, so an owner hears only of the next loss or reset.
int SetDeviceHolder(const char* name, void (*lost)(), void (*reset)()) {
    for (DeviceHolder& h : kHolders) {
        if (std::strcmp(h.name, name) != 0) continue;
        h.lost = lost;
        h.reset = reset;
        return 1;
    }
    return 0;
}

int GetDeviceHolderCount() {
    return static_cast<int>(sizeof(kHolders) / sizeof(kHolders[0]));
}

// Valid indexes run from 0 to the count less one; others give null, so a caller can also loop
// until null.
const char* GetDeviceHolderName(int index) {
    if (index < 0 || index >= GetDeviceHolderCount()) return nullptr;
    return kHolders[index].name;
}

// The device holds its own reference to the Direct3D object, so releasing lpD3D first does not
// destroy it under the device. Every pointer is nulled, so a second call finds nothing to release.
void ReleaseDirect3D() {
    if (lpD3D) {
        lpD3D->Release();
        lpD3D = nullptr;
    }
    if (lpD3DDevice) {
        lpD3DDevice->Release();
        lpD3DDevice = nullptr;
    }
    if (TextFont) {
        TextFont->Release();
        TextFont = nullptr;
    }
    if (TextFontBold) {
        TextFontBold->Release();
        TextFontBold = nullptr;
    }
}

// The device pointer decides, not d3dpp, whose size fields are still 0 until SetDisplayMode runs.
void GetBackBufferSize(int* width, int* height) {
    if (lpD3DDevice) {
        *width = static_cast<int>(d3dpp.BackBufferWidth);
        *height = static_cast<int>(d3dpp.BackBufferHeight);
        return;
    }
    *width = WinSizeX;
    *height = WinSizeY;
}
