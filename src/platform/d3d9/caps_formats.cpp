// The Direct3D object: adapter, capabilities and format checks; result-code names.
#include "device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace d3d9sw {

// Describes the software renderer's single adapter, creates devices on it and names result codes.
// The answers come partly from one shared adapter profile and partly from fixed values and format
// tests. Direct3DCreate9 hands out a reference-counted object whose methods read the profile
// afresh at each call, so a profile set later also shows through objects already made.
// CreateDevice checks the presentation parameters against the profile and the format tests before
// it builds a Device.
bool IsDepthFormat(D3DFORMAT f) {
    return f == D3DFMT_D24S8 || f == D3DFMT_D15S1 || f == D3DFMT_D16 || f == D3DFMT_D24X8 || f == D3DFMT_D32;
}

// This fixed list, not the profile, decides which colour formats CheckDeviceFormat and
// CreateDevice accept.
bool IsColorFormat(D3DFORMAT f) {
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A4R4G4B4 || f == D3DFMT_X4R4G4B4 ||
           f == D3DFMT_R8G8B8;
}

bool FormatHasNoAlpha(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_X4R4G4B4 || f == D3DFMT_R8G8B8;
}

// Bytes per pixel. Whatever is not listed counts as 4, and that includes every depth format.
int FormatBytes(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 2;
    default:
        return 4;
    }
}

// Takes printf-style arguments; the prefix and the newline are added here, so fmt should carry
// neither.
void LogLine(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::fputs("d3d9: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}

namespace {

// Built from the defaults on first use, so it does not depend on the order of static
// initialisation. The reference is writable: D3D9SetAdapter assigns through it.
plat::D3D9AdapterProfile& Profile() {
    static plat::D3D9AdapterProfile profile = plat::D3D9DefaultAdapter();
    return profile;
}

bool Listed(const std::vector<D3DFORMAT>& formats, D3DFORMAT f) {
    return std::find(formats.begin(), formats.end(), f) != formats.end();
}

// The quality levels the adapter gives a multisample type on a format; 0 when it takes none.
DWORD MultiSampleLevels(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) {
    // Drawing without multisampling has one level, quality 0, on any format, so this type is never
    // refused.
    if (type == D3DMULTISAMPLE_NONE) return 1;
    for (const plat::D3D9MultiSampleSupport& m : Profile().multiSamples)
        if (m.format == format && m.type == type) return m.qualityLevels;
    return 0;
}

// Lives by its reference count: it starts with the creator's reference and deletes itself when
// Release brings the count to zero, so it must be allocated with new.
class Direct3D final : public IDirect3D9 {
  public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }

    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
        if (Adapter != 0 || !id) return D3DERR_INVALIDCALL;
        // Clearing first leaves every field not filled below at zero.
        std::memset(id, 0, sizeof(*id));
        std::snprintf(id->Driver, sizeof id->Driver, "software");
        std::snprintf(id->Description, sizeof id->Description, "Software Renderer");
        std::snprintf(id->DeviceName, sizeof id->DeviceName, "\\\\.\\DISPLAY1");
        return D3D_OK;
    }

    // Reports a fixed mode; the real display is not asked.
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* mode) override {
        if (Adapter != 0 || !mode) return D3DERR_INVALIDCALL;
        mode->Width = 1920;
        mode->Height = 1080;
        mode->RefreshRate = 60;
        mode->Format = D3DFMT_X8R8G8B8;
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT backFormat, BOOL) override {
        if (Adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        // Only the back buffer format is looked up; the display format and the windowed flag have
        // no effect. D3DFMT_UNKNOWN passes if the profile lists it, as the default one does.
        return Listed(Profile().backBufferFormats, backFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                              D3DFORMAT fmt) override {
        if (Adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        // Depth formats come from the profile, while other usages get the fixed colour test, which
        // a profile cannot change. The resource type is ignored.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return Listed(Profile().depthFormats, fmt) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return IsColorFormat(fmt) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT format, BOOL, D3DMULTISAMPLE_TYPE ms,
                                       DWORD* quality) override {
        const DWORD levels = MultiSampleLevels(format, ms);
        // Written on failure too, where it becomes 0.
        if (quality) *quality = levels;
        return levels ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        if (Adapter != 0 || !caps) return D3DERR_INVALIDCALL;
        *caps = Profile().caps;
        // The caller's device type is echoed back, not checked, unlike in the other queries.
        caps->DeviceType = type;
        caps->AdapterOrdinal = 0;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE type, HWND focus, DWORD, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** out) override {
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        // The out pointer is already null here, so each failure below leaves the caller without a
        // stale device.
        if (Adapter != 0 || type != D3DDEVTYPE_HAL || !pp) return D3DERR_INVALIDCALL;
        // A profile can make creation fail with a result code of its own choosing.
        if (Profile().createDevice != D3D_OK) return Profile().createDevice;
        // Valid qualities run from 0 to levels - 1: with 4 levels, 3 passes and 4 fails. An
        // unsupported type has 0 levels, so every quality fails. An automatic depth buffer must
        // support the same type and quality as the back buffer.
        if (pp->MultiSampleType != D3DMULTISAMPLE_NONE &&
            (pp->MultiSampleQuality >= MultiSampleLevels(pp->BackBufferFormat, pp->MultiSampleType) ||
             (pp->EnableAutoDepthStencil &&
              pp->MultiSampleQuality >= MultiSampleLevels(pp->AutoDepthStencilFormat, pp->MultiSampleType))))
            return D3DERR_INVALIDCALL;
        // D3DFMT_UNKNOWN is let through here and left to the Device to deal with.
        if (pp->BackBufferFormat != D3DFMT_UNKNOWN && !IsColorFormat(pp->BackBufferFormat))
            return D3DERR_INVALIDCALL;
        if (pp->EnableAutoDepthStencil && !IsDepthFormat(pp->AutoDepthStencilFormat))
            return D3DERR_INVALIDCALL;
        // A size of zero passes this test; the Device chooses the real one.
        if (pp->BackBufferWidth > 16384 || pp->BackBufferHeight > 16384) return D3DERR_OUTOFVIDEOMEMORY;
        HWND window = pp->hDeviceWindow ? pp->hDeviceWindow : focus;
        // The rasterizer draws one sample per pixel: a multisample type the adapter takes is
        // accepted and reported back as asked, and drawn without it.
        D3DPRESENT_PARAMETERS single = *pp;
        single.MultiSampleType = D3DMULTISAMPLE_NONE;
        single.MultiSampleQuality = 0;
        *out = new Device(window, single);
        // Saved before *pp is overwritten with the device's parameters, which hold the
        // single-sample values.
        const D3DMULTISAMPLE_TYPE asked = pp->MultiSampleType;
        const DWORD askedQuality = pp->MultiSampleQuality;
        *pp = static_cast<Device*>(*out)->params; // sizes chosen for zero are reported back
        pp->MultiSampleType = asked;
        pp->MultiSampleQuality = askedQuality;
        return D3D_OK;
    }

  private:
    std::atomic<ULONG> refs_{1};
};

} // namespace
} // namespace d3d9sw

namespace plat {

// Returns a fresh copy, so a caller can alter it and pass it to D3D9SetAdapter without touching
// the profile in use.
D3D9AdapterProfile D3D9DefaultAdapter() {
    D3D9AdapterProfile p{};
    D3DCAPS9& caps = p.caps;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = 0; // no hardware transform and lighting: the engine does it
    caps.ZCmpCaps = 0xFF;
    caps.AlphaCmpCaps = 0xFF;
    caps.SrcBlendCaps = 0x3FF;
    caps.DestBlendCaps = 0x3FF;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    // Both texture limits follow kMaxStages, so they change together with it.
    caps.MaxTextureBlendStages = d3d9sw::kMaxStages;
    caps.MaxSimultaneousTextures = d3d9sw::kMaxStages;
    caps.VertexProcessingCaps = 0;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFF;
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    p.backBufferFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4,
                           D3DFMT_UNKNOWN};
    p.depthFormats = {D3DFMT_D24S8, D3DFMT_D15S1, D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};
    p.createDevice = D3D_OK;
    return p;
}

// Refers to the live profile, not a snapshot: a later D3D9SetAdapter changes what the reference
// shows.
const D3D9AdapterProfile& D3D9Adapter() {
    return d3d9sw::Profile();
}

// Assigns over the same object, so references from D3D9Adapter stay valid, but pointers or
// iterators into its lists may not.
void D3D9SetAdapter(const D3D9AdapterProfile& profile) {
    d3d9sw::Profile() = profile;
}

} // namespace plat

// Any other SDK version gets a null pointer. Otherwise the caller owns the one reference and ends
// it with Release.
IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
    if (SDKVersion != D3D_SDK_VERSION) return nullptr;
    return new d3d9sw::Direct3D();
}

namespace {
struct ErrorName {
    HRESULT hr;
    const char* name;
    const char* description;
};
// Searched from the top, so the first row with a matching code wins. Success is reported under the
// name S_OK.
const ErrorName kErrors[] = {
    {D3D_OK, "S_OK", "The function completed successfully"},
    {S_FALSE, "S_FALSE", "Call successful, but returned FALSE"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device is lost and cannot be restored at this time"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device is lost but can be reset"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "The requested format or feature is not available"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "Invalid call: a parameter is wrong"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Out of video memory"},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "The surface is still being drawn to"},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "Internal driver error"},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found"},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "More data is available than the buffer holds"},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT", "Wrong texture format"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Out of memory"},
    {E_FAIL, "E_FAIL", "Unspecified error"},
    {E_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed"},
    {E_NOTIMPL, "E_NOTIMPL", "Not implemented"},
    {E_NOINTERFACE, "E_NOINTERFACE", "No such interface supported"},
    {E_POINTER, "E_POINTER", "Invalid pointer"},
};
// The result points into the static table and must not be freed; null means the code is not
// listed.
const ErrorName* FindError(HRESULT hr) {
    for (const ErrorName& e : kErrors)
        if (e.hr == hr) return &e;
    return nullptr;
}
} // namespace

// Never returns null, so the result can go straight into a format string's arguments.
const char* DXGetErrorString9A(HRESULT hr) {
    const ErrorName* e = FindError(hr);
    return e ? e->name : "Unknown";
}

const char* DXGetErrorDescription9A(HRESULT hr) {
    const ErrorName* e = FindError(hr);
    return e ? e->description : "n/a";
}
