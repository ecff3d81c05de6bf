// The game's effect files as built-in routines. Each technique has one pass; a pass with a colour
// function binds it to the device (plat::D3D9SetShade) so it shades everything drawn until the
// next BeginPass or End; pass-through techniques bind nothing.
#include "d3d9_shade.h"
#include "d3dx9.h"
#include "d3dx/device_child.h"
#include "win32_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// --- ID3DXBuffer ---

class Buffer final : public plat::ComObject<ID3DXBuffer> {
  public:
    // The bytes start out zeroed, and the size is fixed for the life of the buffer.
    explicit Buffer(size_t size) : bytes_(size) {}
    LPVOID GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return DWORD(bytes_.size()); }

  private:
    // Private, so a Buffer cannot live on the stack or be deleted by its user; its life is left to
    // the reference-counting base.
    ~Buffer() = default;
    std::vector<uint8_t> bytes_;
};

// --- The built-in shading ---

// Shade parameter slots.
constexpr int kSlotDeadIntensity = 0;
constexpr int kSlotTime = 1;
// Takes slots 2 to 5 in x, y, z, w order, inside the kD3D9ShadeParams (8) floats of a shade.
constexpr int kSlotColor = 2; // four floats

// The weights add up to 256, so the shift by 8 brings the sum back to 0..255, and the 128 rounds
// to nearest. White gives (255 * 256 + 128) >> 8 = 255, pure red (255 * 77 + 128) >> 8 = 77.
inline int Grey(int r, int g, int b) {
    return (r * 77 + g * 150 + b * 29 + 128) >> 8;
}

// k256 runs from 0 (from) to 256 (to), and inside that range the result never leaves the span
// between the two. The shift rounds down, also for a negative difference: 200 toward 100 at 26 is
// 200 + (-2600 >> 8) = 189.
inline int Mix(int from, int to, int k256) {
    return from + (((to - from) * k256) >> 8);
}

// Turns a 0..1 fraction into the 0..256 weight Mix takes, clamping first so that Mix cannot
// overshoot its end points. The default DeadIntensity of 0.1 becomes int(25.6 + 0.5) = 26.
inline int Weight(float f) {
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return int(f * 256.0f + 0.5f);
}

// a is already in the top byte. r, g and b must be 0..255, because a larger or negative value
// would spill into the neighbouring channels.
inline uint32_t Pack(uint32_t a, int r, int g, int b) {
    return a | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// "Dead": the picture drained toward its grey by DeadIntensity (0 unchanged, 1 fully grey).
uint32_t ShadeDead(uint32_t c, const float* p) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    // Grey is taken from the unmixed channels, so all three move toward the same value. Opaque
    // pure red at 0.1 has k = 26 and y = 77: red falls from 255 to 236, green and blue rise from 0
    // to 7, and alpha stays as it was.
    const int k = Weight(p[kSlotDeadIntensity]), y = Grey(r, g, b);
    return Pack(c & 0xFF000000u, Mix(r, y, k), Mix(g, y, k), Mix(b, y, k));
}

// "Poison": half way toward a green-tinted grey.
uint32_t ShadePoison(uint32_t c, const float*) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    const int y = Grey(r, g, b);
    // A weight of 128 is half way. Green heads for the full grey, red and blue for half of it,
    // which makes the tint: white has y = 255 and comes out as red 191, green 255, blue 191.
    return Pack(c & 0xFF000000u, Mix(r, y / 2, 128), Mix(g, y, 128), Mix(b, y / 2, 128));
}

// "ControlColor": every channel times the "Color" parameter.
uint32_t ShadeControlColor(uint32_t c, const float* p) {
    // Rounds and clamps to a byte, so that a factor above 1 or below 0 cannot disturb the other
    // channels once shifted: 200 times 1.5 is 300 and becomes 255.
    auto scale = [](uint32_t v, float f) {
        int s = int(float(v) * f + 0.5f);
        return uint32_t(s < 0 ? 0 : (s > 255 ? 255 : s));
    };
    const float* k = p + kSlotColor;
    // The parameter is ordered red, green, blue, alpha while the packed word has alpha on top,
    // hence k[3] for the highest byte. Unlike the other two shaders this one changes alpha as
    // well.
    return scale(c >> 24 & 0xFF, k[3]) << 24 | scale(c >> 16 & 0xFF, k[0]) << 16 |
           scale(c >> 8 & 0xFF, k[1]) << 8 | scale(c & 0xFF, k[2]);
}

// A named run of `floats` values starting at `slot` in D3D9Shade::params. slot + floats must stay
// within kD3D9ShadeParams and floats within the four of init, as the copies into the shade rely on
// both.
struct ParamDecl {
    const char* name;
    int slot;
    int floats;
    float init[4];
};

struct TechniqueDecl {
    const char* name;
    plat::D3D9ShadeFn fn; // null: the image as drawn
};

// Entries past techniqueCount and paramCount have null names, so searches must stop at the counts.
// Each effect needs at least one technique, since the first is the one selected at creation.
struct EffectDecl {
    const char* file; // lower-case file name
    TechniqueDecl techniques[3];
    int techniqueCount;
    ParamDecl params[3];
    int paramCount;
};

// Static storage matters here: effects keep a reference to their entry and hand out its name
// pointers as handles.
const EffectDecl kEffects[] = {
    {"postprocess.fx",
     {{"Dead", &ShadeDead}, {"Poison", &ShadePoison}, {"ControlColor", &ShadeControlColor}},
     3,
     {{"DeadIntensity", kSlotDeadIntensity, 1, {0.1f}},
      {"Time", kSlotTime, 1, {1.0f}},
      {"Color", kSlotColor, 4, {1.0f, 1.0f, 1.0f, 1.0f}}},
     3},
    {"minimap.fx", {{"Minimap", nullptr}}, 1, {}, 0},
    {"infobox.fx", {{"Mask", nullptr}}, 1, {}, 0},
};

// Matches on the bare file name, whatever the directory or letter case. "Data\PostProcess.FX. "
// loses its trailing space and dot, then the directory, is lower-cased and finds "postprocess.fx".
// Null when no entry matches.
const EffectDecl* FindEffect(const char* path) {
    std::string name = path;
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    size_t cut = name.find_last_of("\\/");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // cast.
    for (char& ch : name)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (const EffectDecl& e : kEffects)
        if (name == e.file) return &e;
    return nullptr;
}

// --- ID3DXEffect ---

class Effect final : public plat::DeviceChild<ID3DXEffect> {
  public:
    Effect(IDirect3DDevice9* device, const EffectDecl& decl) : DeviceChild(device), decl_(decl) {
        // Loads the declared defaults; slots that no parameter of this effect claims stay zero
        // from the value-initialised shade_.
        for (int i = 0; i < decl_.paramCount; ++i)
            std::copy_n(decl_.params[i].init, decl_.params[i].floats, shade_.params + decl_.params[i].slot);
        shade_.fn = decl_.techniques[0].fn;
    }

    // The handle is the declared name itself. Lookups compare text, so the other methods take a
    // handle from here or a plain name string alike.
    D3DXHANDLE GetParameterByName(D3DXHANDLE, LPCSTR name) override {
        const ParamDecl* p = Param(name);
        return p ? p->name : nullptr;
    }
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override {
        int t = Technique(name);
        return t >= 0 ? decl_.techniques[t].name : nullptr;
    }
    D3DXHANDLE GetCurrentTechnique() override { return decl_.techniques[technique_].name; }
    // Changes only the effect's own copy of the shade. Inside a pass the device goes on with the
    // earlier function until CommitChanges or the next BeginPass binds again. An unknown name
    // leaves the current technique in place.
    HRESULT SetTechnique(D3DXHANDLE name) override {
        int t = Technique(name);
        if (t < 0) return D3DERR_INVALIDCALL;
        technique_ = t;
        shade_.fn = decl_.techniques[t].fn;
        return D3D_OK;
    }

    // Begin and End must alternate: a second Begin is refused until End has run.
    HRESULT Begin(UINT* passes, DWORD) override {
        if (begun_) return D3DERR_INVALIDCALL;
        begun_ = true;
        if (passes) *passes = 1;
        return D3D_OK;
    }
    HRESULT BeginPass(UINT pass) override {
        if (!begun_ || pass >= 1) return D3DERR_INVALIDCALL;
        Bind();
        inPass_ = true;
        return D3D_OK;
    }
    // The device holds a copy of the shade, so values set during a pass reach later draws only
    // through this second Bind. Outside a pass nothing is sent; the next BeginPass will pick the
    // values up.
    HRESULT CommitChanges() override {
        if (inPass_) Bind();
        return D3D_OK;
    }
    HRESULT EndPass() override {
        if (!inPass_) return D3DERR_INVALIDCALL;
        inPass_ = false; // the pass stays bound until the next BeginPass or End
        return D3D_OK;
    }
    HRESULT End() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        Unbind();
        // Closes the pass too, so an End without EndPass leaves the effect ready for the next
        // Begin.
        begun_ = inPass_ = false;
        return D3D_OK;
    }

    HRESULT SetBool(D3DXHANDLE p, BOOL v) override {
        float f = v ? 1.0f : 0.0f;
        return SetFloatArray(p, &f, 1);
    }
    HRESULT SetBoolArray(D3DXHANDLE p, const BOOL* v, UINT n) override { return SetConverted(p, v, n); }
    HRESULT SetInt(D3DXHANDLE p, INT v) override {
        float f = float(v);
        return SetFloatArray(p, &f, 1);
    }
    HRESULT SetIntArray(D3DXHANDLE p, const INT* v, UINT n) override { return SetConverted(p, v, n); }
    HRESULT SetFloat(D3DXHANDLE p, float v) override { return SetFloatArray(p, &v, 1); }
    // The other setters end up here. At most the declared number of floats is written, so a long
    // array cannot run into the next slots, and a short one leaves the remaining components as
    // they were. Null data is accepted only with a count of 0.
    HRESULT SetFloatArray(D3DXHANDLE name, const float* v, UINT n) override {
        const ParamDecl* p = Param(name);
        if (!p || (!v && n)) return D3DERR_INVALIDCALL;
        std::copy_n(v, std::min<UINT>(n, UINT(p->floats)), shade_.params + p->slot);
        return D3D_OK;
    }
    // For a parameter of several floats this returns the first.
    HRESULT GetFloat(D3DXHANDLE name, float* v) override {
        const ParamDecl* p = Param(name);
        if (!p || !v) return D3DERR_INVALIDCALL;
        *v = shade_.params[p->slot];
        return D3D_OK;
    }
    HRESULT SetVector(D3DXHANDLE p, const D3DXVECTOR4* v) override {
        return v ? SetFloatArray(p, &v->x, 4) : D3DERR_INVALIDCALL;
    }
    HRESULT SetVectorArray(D3DXHANDLE p, const D3DXVECTOR4* v, UINT n) override {
        return v ? SetFloatArray(p, &v->x, n * 4) : D3DERR_INVALIDCALL;
    }
    // Offers 16 floats, of which SetFloatArray keeps as many as the parameter has; "Color" would
    // take _11 to _14.
    HRESULT SetMatrix(D3DXHANDLE p, const D3DXMATRIX* m) override {
        return m ? SetFloatArray(p, &m->_11, 16) : D3DERR_INVALIDCALL;
    }
    HRESULT SetMatrixArray(D3DXHANDLE p, const D3DXMATRIX* m, UINT n) override {
        return m ? SetFloatArray(p, &m->_11, n * 16) : D3DERR_INVALIDCALL;
    }
    // The built-in techniques sample what the draw binds on stage 0; no texture parameter exists.
    HRESULT SetTexture(D3DXHANDLE, LPDIRECT3DBASETEXTURE9) override { return D3DERR_INVALIDCALL; }

    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

  private:
    // Without this the device would keep applying the pass of an effect that no longer exists.
    ~Effect() override { Unbind(); }

    template <class T> HRESULT SetConverted(D3DXHANDLE p, const T* v, UINT n) {
        if (!v && n) return D3DERR_INVALIDCALL;
        float f[16];
        // Bounded by the local array. No declared parameter has more than four floats, so nothing
        // that would be stored is lost.
        n = std::min<UINT>(n, 16);
        for (UINT i = 0; i < n; ++i)
            f[i] = float(v[i]);
        return SetFloatArray(p, f, n);
    }

    const ParamDecl* Param(LPCSTR name) const {
        if (!name) return nullptr;
        for (int i = 0; i < decl_.paramCount; ++i)
            if (std::strcmp(decl_.params[i].name, name) == 0) return &decl_.params[i];
        return nullptr;
    }
    int Technique(LPCSTR name) const {
        if (!name) return -1;
        for (int i = 0; i < decl_.techniqueCount; ++i)
            if (std::strcmp(decl_.techniques[i].name, name) == 0) return i;
        return -1;
    }

    void Bind() {
        // A pass-through technique binds null, which also clears a shade left by an earlier pass.
        plat::D3D9SetShade(device_, shade_.fn ? &shade_ : nullptr);
        bound_ = true;
    }
    void Unbind() {
        // An effect that has bound nothing leaves the device's shade alone, as it may belong to
        // another effect.
        if (bound_) plat::D3D9SetShade(device_, nullptr);
        bound_ = false;
    }

    const EffectDecl& decl_;
    int technique_ = 0;
    plat::D3D9Shade shade_{};
    bool begun_ = false, inPass_ = false, bound_ = false;
};

// Hands the caller a buffer holding the text and its terminating zero. Reporting is optional: with
// no place for it, or no buffer, the caller's HRESULT stands alone.
void SetErrors(LPD3DXBUFFER* errors, const std::string& text) {
    if (!errors) return;
    LPD3DXBUFFER b = nullptr;
    if (FAILED(D3DXCreateBuffer(DWORD(text.size() + 1), &b))) return;
    std::memcpy(b->GetBufferPointer(), text.c_str(), text.size() + 1);
    *errors = b;
}

} // namespace

HRESULT D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = new Buffer(size);
    return D3D_OK;
}

// Both out pointers are cleared before the checks that can fail after them, so a caller never
// finds a stale pointer next to an error.
HRESULT D3DXCreateEffectFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR file, const D3DXMACRO*, LPD3DXINCLUDE,
                                  DWORD, LPD3DXEFFECTPOOL, LPD3DXEFFECT* effect, LPD3DXBUFFER* errors) {
    if (errors) *errors = nullptr;
    if (!effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    if (!device || !file) return D3DERR_INVALIDCALL;
    // Opened only to learn whether the file exists. Its contents are not read; the file name alone
    // picks the built-in routines.
    FILE* f = win_fopen(file, "rb");
    if (!f) {
        SetErrors(errors, std::string(file) + ": error: cannot open the effect file");
        return E_FAIL;
    }
    fclose(f);
    const EffectDecl* decl = FindEffect(file);
    // The file exists but its name is not in kEffects, which is told apart from a missing file by
    // message and result code.
    if (!decl) {
        SetErrors(errors, std::string(file) + "(1,1): error: no technique of this effect can be run");
        return D3DXERR_INVALIDDATA;
    }
    *effect = new Effect(device, *decl);
    return D3D_OK;
}
