/*
 * Wraps Direct3D textures, D3DX sprites and D3DX effects in reference-holding objects, and loads
 * and caches them through factories. A texture travels from the file's bytes through a check of
 * its type to D3DX, and the result lands in a shared holder that a reload refills in place. Sprite
 * drawing happens between Begin and End, with a matrix stack supplying the transform; effects go
 * through Begin, BeginPass, EndPass and End. The sprite and effect factories also use their lists
 * to pass on device loss, which has to happen before the device is reset, and the reset
 * afterwards.
 */
#include "engine/dx/factories.h"

#include "engine/d3d_device.h"
#include "engine/texture_list.h"
#include "engine/dx/graphics_device.h"
#include "win32.h"
#include "win32_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace DX {

// --- Texture ---

Texture::Texture(IDirect3DTexture9* t) : Texture(t, std::string(), 0) {}

Texture::Texture(IDirect3DTexture9* t, uint32_t f) : Texture(t, std::string(), f) {}

// Takes a reference of its own, so the caller still has to release the one it holds. A null
// texture is accepted and gives a holder with a zeroed description.
Texture::Texture(IDirect3DTexture9* t, const std::string& n, uint32_t f) : texture(t), name(n), flags(f) {
    if (texture) texture->AddRef();
    ReadDesc();
}

// Both holders point at the same Direct3D texture; the added reference lets either of them be
// destroyed first.
Texture::Texture(const Texture& o) : texture(o.texture), name(o.name), flags(o.flags), alpha(o.alpha) {
    if (texture) texture->AddRef();
    ReadDesc();
}

Texture::~Texture() {
    if (texture) texture->Release();
}

void Texture::SetTexture(IDirect3DTexture9* t) {
    // The new texture gains its reference before the old one loses its own: were both the same
    // object, releasing first could destroy it.
    if (t) t->AddRef();
    if (texture) texture->Release();
    texture = t;
    ReadDesc();
}

void Texture::ReadDesc() {
    // Cleared first, so that a null texture doesn't keep the size and format of the one before it.
    desc = {};
    if (texture) texture->GetLevelDesc(0, &desc);
}

// --- Sprite ---

Sprite::Sprite(ID3DXSprite* s, bool isShared) : sprite(s), shared(isShared ? 1 : 0) {
    if (sprite) sprite->AddRef();
    // A new D3DX stack holds one identity matrix. That is the base entry, which transformDepth
    // doesn't count.
    D3DXCreateMatrixStack(0, &transforms);
}

// The copy shares the D3DX sprite but gets a fresh matrix stack, a begin depth of 0 and a cleared
// stencil flag, whatever state the source was in.
Sprite::Sprite(const Sprite& o) : Sprite(o.sprite, o.shared != 0) {}

Sprite::~Sprite() {
    if (transforms) transforms->Release();
    if (sprite) sprite->Release();
}

// Calls may nest: the outermost one starts the D3DX sprite and the inner ones just raise the
// depth, so an inner alphaBlend has no effect. A false result leaves the depth as it was and must
// not be paired with End.
bool Sprite::Begin(bool alphaBlend) {
    if (!sprite) return false;
    if (beginDepth > 0) {
        beginDepth++;
        return true;
    }
    // The depth is set after D3DX has accepted the call; on failure it stays 0 and the draw
    // methods do nothing.
    if (sprite->Begin(alphaBlend ? D3DXSPRITE_ALPHABLEND : 0) != D3D_OK) return false;
    beginDepth = 1;
    // Done after the sprite's own Begin, which sets up render states itself, and for the outermost
    // Begin alone.
    if (stencilFlag)
        if (std::shared_ptr<GraphicsDevice> device = GetGraphicsDevice()) device->SetTestEnabled(1, true);
    return true;
}

void Sprite::End() {
    if (!sprite) return;
    if (beginDepth > 0) beginDepth--;
    // Depth 2 falls to 1 and the batch is merely flushed, because the outer user is still drawing;
    // depth 1 falls to 0 and the D3DX sprite is ended.
    if (beginDepth > 0)
        sprite->Flush();
    else
        sprite->End();
}

void Sprite::Flush() {
    if (sprite && beginDepth > 0) sprite->Flush();
}

const D3DXMATRIX& Sprite::GetTopTransform() const {
    return *transforms->GetTop();
}

// Push duplicates the top matrix and MultMatrix multiplies the given one onto its right, so the
// new transform acts after those already on the stack. Each push needs a matching count in
// PopTransform.
void Sprite::PushTransform(const D3DXMATRIX& matrix) {
    if (!transforms) return;
    transforms->Push();
    transforms->MultMatrix(&matrix);
    transformDepth++;
    if (sprite) sprite->SetTransform(transforms->GetTop());
}

void Sprite::PushTranslation(const D3DXVECTOR2& offset) {
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0, nullptr, nullptr, 0, &offset);
    PushTransform(m);
}

// The angle is in radians, and the centre is the point that stays in place.
void Sprite::PushRotation(float angle, const D3DXVECTOR2& centre) {
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0, nullptr, &centre, angle, nullptr);
    PushTransform(m);
}

// The centre is the point that keeps its position while the rest moves away from it or towards it.
void Sprite::PushScale(const D3DXVECTOR2& scale, const D3DXVECTOR2& centre) {
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, &centre, 0, &scale, nullptr, 0, nullptr);
    PushTransform(m);
}

void Sprite::PopTransform(int count) {
    if (!transforms) return;
    // The base entry stays: a count larger than what was pushed pops only what was pushed.
    for (; count > 0 && transformDepth > 0; count--, transformDepth--)
        transforms->Pop();
    // Runs even when nothing was popped, so PopTransform(0) puts the stack's matrix back on the
    // sprite after a draw method has replaced it.
    if (sprite) sprite->SetTransform(transforms->GetTop());
}

void Sprite::DrawTexture(const std::shared_ptr<Texture>& texture, D3DCOLOR colour) {
    if (!CanDraw() || !texture) return;
    sprite->Draw(texture->Get(), nullptr, nullptr, nullptr, colour);
    // Sends the batch to the device at once, so that device states changed after this call don't
    // affect this draw.
    sprite->Flush();
}

// Draws the source rectangle, in texture pixels, with its top left corner at x, y before the
// sprite's current transform is applied.
void Sprite::DrawTextureAt(const std::shared_ptr<Texture>& texture, D3DCOLOR colour, const RECT& source,
                           int x, int y) {
    if (!CanDraw() || !texture) return;
    D3DXVECTOR3 position(float(x), float(y), 0);
    sprite->Draw(texture->Get(), &source, nullptr, &position, colour);
    sprite->Flush();
}

// Width and height cut a piece from the texture's top left corner; they don't stretch the texture
// to that size.
void Sprite::DrawTextureSized(const std::shared_ptr<Texture>& texture, D3DCOLOR colour, int width,
                              int height) {
    DrawTextureScaled(texture, colour, 0, 0, width, height, 1.0f);
}

// Scales the top left width x height piece of the texture about its own centre, then moves it by
// x, y. A 100 x 50 piece at 10, 20 with scale 2 covers -40 to 160 across and -5 to 95 down, so x,
// y is the corner at scale 1 only.
void Sprite::DrawTextureScaled(const std::shared_ptr<Texture>& texture, D3DCOLOR colour, int x, int y,
                               int width, int height, float scale) {
    if (!CanDraw() || !texture) return;
    D3DXVECTOR2 centre(float(width) * 0.5f, float(height) * 0.5f);
    D3DXVECTOR2 scaling(scale, scale);
    D3DXVECTOR2 move{float(x), float(y)};
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, &centre, 0, &scaling, nullptr, 0, &move);
    // Replaces the sprite's transform instead of combining with the stack. The matrix stays set
    // until the next push or pop, or another draw that sets its own.
    sprite->SetTransform(&m);
    RECT source{0, 0, width, height};
    sprite->Draw(texture->Get(), &source, nullptr, nullptr, colour);
    sprite->Flush();
}

void Sprite::DrawRenderTarget(const std::shared_ptr<RenderTarget>& target) {
    if (!CanDraw() || !target) return;
    D3DXVECTOR2 centre(float(target->GetWidth()) * 0.5f, float(target->GetHeight()) * 0.5f);
    // A scale of 1 about any centre gives the identity matrix, so the target is drawn unscaled
    // from the origin and pushed transforms are left out.
    D3DXVECTOR2 scaling(1, 1);
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, &centre, 0, &scaling, nullptr, 0, nullptr);
    sprite->SetTransform(&m);
    sprite->Draw(target->GetTexture(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->Flush();
}

// D3DX sprites hold device resources that make a device reset fail unless they are let go first.
void Sprite::OnLostDevice() {
    if (sprite) sprite->OnLostDevice();
}

void Sprite::OnResetDevice() {
    if (sprite) sprite->OnResetDevice();
}

// --- Effect ---

Effect::Effect(ID3DXEffect* e, const std::string& file) : effect(e), fileName(file) {
    if (effect) effect->AddRef();
}

Effect::Effect(const Effect& o) : Effect(o.effect, o.fileName) {}

Effect::~Effect() {
    if (effect) effect->Release();
}

void Effect::SetEffect(ID3DXEffect* e) {
    // Same order as in Texture::SetTexture, for the same reason. Null is allowed and turns the
    // other methods into no-ops or failures.
    if (e) e->AddRef();
    if (effect) effect->Release();
    effect = e;
}

// Returns the number of passes to run with BeginPass, or -1 without an effect or when D3DX
// refuses. The stored count is cleared first, so a failed call doesn't leave an older one behind.
int Effect::Begin() {
    passCount = 0;
    if (!effect) return -1;
    UINT passes = 0;
    // With this flag D3DX doesn't save the sampler states, so End doesn't put them back and later
    // drawing has to set those it depends on.
    if (effect->Begin(&passes, D3DXFX_DONOTSAVESAMPLERSTATE) != D3D_OK) return -1;
    passCount = passes;
    return int(passes);
}

bool Effect::BeginPass(uint32_t pass) {
    return effect && effect->BeginPass(pass) == D3D_OK;
}

void Effect::EndPass() {
    if (effect) effect->EndPass();
}

void Effect::End() {
    if (effect) effect->End();
}

// Needed when a parameter is changed between BeginPass and EndPass: without it the change doesn't
// reach the device before the next draw call.
void Effect::CommitChanges() {
    if (effect) effect->CommitChanges();
}

bool Effect::SetTechnique(const char* name) {
    return effect && effect->SetTechnique(name) == D3D_OK;
}

void Effect::SetBool(const char* name, bool value) {
    if (effect) effect->SetBool(name, value ? TRUE : FALSE);
}

void Effect::SetBoolArray(const char* name, const BOOL* values, uint32_t count) {
    if (effect) effect->SetBoolArray(name, values, count);
}

void Effect::SetInt(const char* name, int value) {
    if (effect) effect->SetInt(name, value);
}

void Effect::SetIntArray(const char* name, const int* values, uint32_t count) {
    if (effect) effect->SetIntArray(name, values, count);
}

void Effect::SetFloat(const char* name, float value) {
    if (effect) effect->SetFloat(name, value);
}

void Effect::SetFloatArray(const char* name, const float* values, uint32_t count) {
    if (effect) effect->SetFloatArray(name, values, count);
}

void Effect::SetMatrix(const char* name, const D3DXMATRIX& value) {
    if (effect) effect->SetMatrix(name, &value);
}

void Effect::SetMatrixArray(const char* name, const D3DXMATRIX* values, uint32_t count) {
    if (effect) effect->SetMatrixArray(name, values, count);
}

// Without an effect the result is 0, the same as success, so an empty holder doesn't look like a
// failed device step.
HRESULT Effect::OnLostDevice() {
    return effect ? effect->OnLostDevice() : 0;
}

HRESULT Effect::OnResetDevice() {
    return effect ? effect->OnResetDevice() : 0;
}

// --- TextureFactory ---

namespace {

bool FileExists(const std::string& file) {
    DWORD attributes = GetFileAttributesA(file.c_str());
    // A directory has valid attributes too, so it is ruled out separately.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The whole file, or nothing when it can't be read or is empty.
std::vector<uint8_t> ReadWholeFile(const std::string& file) {
    std::vector<uint8_t> data;
    FILE* f = win_fopen(file.c_str(), "rb");
    if (!f) return data;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long length = std::ftell(f);
        if (length > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            data.resize(size_t(length));
            // A short read gives up the whole buffer, so that a decoder doesn't see a file with a
            // zero-filled tail.
            if (std::fread(data.data(), 1, data.size(), f) != data.size()) data.clear();
        }
    }
    std::fclose(f);
    return data;
}

// How many of the four mip-level files "<base>_mm<i>.<ext>" lie beside the file.
uint32_t CountMipFiles(const std::string& file) {
    // For "wall.tga" the names tried are "wall_mm1.tga" to "wall_mm4.tga". Gaps don't stop the
    // count: with just 1 and 3 present the result is 2.
    size_t dot = file.rfind('.');
    if (dot == std::string::npos) return 0;
    std::string base = file.substr(0, dot), ext = file.substr(dot + 1);
    uint32_t count = 0;
    for (int i = 1; i <= 4; i++)
        if (FileExists(base + "_mm" + std::to_string(i) + "." + ext)) count++;
    return count;
}

} // namespace

TextureFactory::TextureFactory(GraphicsDevice* d) : device(d) {
    textures.reserve(1000);
}

// Gives the lower-case extension without its dot, or an empty string. A dot inside a directory
// name doesn't count: "a.b/c" has its last slash after its last dot and so has no extension.
std::string TextureFactory::GetExtension(const std::string& file) {
    size_t dot = file.rfind('.');
    if (dot == std::string::npos) return {};
    size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos && slash > dot) return {};
    std::string ext = file.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The key is the name without regard to case plus the flags, so one file asked for with two flag
// values is loaded twice. The result is never a null pointer, but the texture inside it may be.
std::shared_ptr<Texture> TextureFactory::GetTexture(const std::string& file, uint32_t flags) {
    for (const std::shared_ptr<Texture>& t : textures)
        if (t->GetFlags() == flags && strcasecmp(t->GetName().c_str(), file.c_str()) == 0) return t;
    std::shared_ptr<Texture> t = LoadTextureUncached(file, flags);
    // A failed load is stored as well; later requests get the same empty holder without reading
    // the disk, until ReloadTextures tries again.
    textures.push_back(t);
    return t;
}

std::shared_ptr<Texture> TextureFactory::GetDefaultTexture() {
    return GetTexture("game\\textures\\misc\\white.bmp", 0);
}

// The holder isn't entered in the list, so ReloadTextures doesn't reach it.
std::shared_ptr<Texture> TextureFactory::LoadTextureUncached(const std::string& file, uint32_t flags) {
    int alpha = 0;
    IDirect3DTexture9* loaded = LoadTexture(file, flags, &alpha);
    auto t = std::make_shared<Texture>(loaded, file, flags);
    t->SetAlpha(alpha);
    // The holder has taken its own reference; this drops the one the loader returned, leaving the
    // holder as the owner.
    if (loaded) loaded->Release();
    return t;
}

std::shared_ptr<Texture> TextureFactory::WrapTexture(IDirect3DTexture9* texture) {
    return std::make_shared<Texture>(texture);
}

// Refills the existing holders, so pointers handed out earlier see the new texture. A file that no
// longer loads leaves its holder with a null texture.
void TextureFactory::ReloadTextures() {
    for (const std::shared_ptr<Texture>& t : textures) {
        // Starts from the old value, because LoadTexture doesn't write it when the file is missing
        // or of an unknown type.
        int alpha = t->GetAlpha();
        IDirect3DTexture9* loaded = LoadTexture(t->GetName(), t->GetFlags(), &alpha);
        t->SetTexture(loaded);
        t->SetAlpha(alpha);
        if (loaded) loaded->Release();
    }
}

IDirect3DTexture9* TextureFactory::LoadTexture(const std::string& file, uint32_t flags, int* alpha) {
    std::vector<uint8_t> data = ReadWholeFile(file);
    if (data.empty()) return nullptr;
    IDirect3DTexture9* texture = DecodeTexture(file, data, flags, alpha);
    return texture;
}

// Nonzero flags turn on the mip file count and the size reduction, and turn off the black colour
// key. The data isn't const because the header restore may change it in place.
IDirect3DTexture9* TextureFactory::DecodeTexture(const std::string& file, std::vector<uint8_t>& data,
                                                 uint32_t flags, int* alpha) {
    uint32_t mipFiles = flags ? CountMipFiles(file) : 0;
    std::string type = GetExtension(file);
    // The first two bytes outrank the extension: a bitmap named "x.tga" is still handled as a
    // bitmap.
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') type = "bmp";

    // The extra files only set the number of levels: four of them give 5, counting the full-size
    // one. Their contents aren't read here. With none, D3DX takes the level count from the image
    // itself.
    uint32_t levels = mipFiles ? mipFiles + 1 : D3DX_FROM_FILE;
    const D3DCOLOR opaqueBlack = 0xFF000000;
    int length = data.size() > 0x7FFFFFFF ? 0x7FFFFFFF : int(data.size());
    if (type == "bmp") {
        *alpha = 0;
        if (!RestoreBmpHeader(data.data(), length)) return nullptr;
        // With flags 0, opaque black pixels become transparent; a colour key of 0 switches that
        // replacement off.
        return CreateTextureFromMemory(data.data(), uint32_t(data.size()), levels, flags ? 0 : opaqueBlack,
                                       flags != 0);
    }
    if (type == "jpg") {
        *alpha = 0;
        return CreateTextureFromMemory(data.data(), uint32_t(data.size()), levels, flags ? 0 : opaqueBlack,
                                       flags != 0);
    }
    if (type == "tga") {
        *alpha = 1;
        if (!RestoreTgaHeader(data.data(), length)) return nullptr;
        return CreateTextureFromMemory(data.data(), uint32_t(data.size()), levels, 0, flags != 0);
    }
    if (type == "png") {
        *alpha = 1;
        return CreateTextureFromMemory(data.data(), uint32_t(data.size()), levels, 0, flags != 0);
    }
    return nullptr;
}

// The caller owns the returned reference. Without scaling the image keeps its own size, not
// rounded to a power of two.
IDirect3DTexture9* TextureFactory::CreateTextureFromMemory(const void* data, uint32_t size,
                                                           uint32_t mipLevels, D3DCOLOR colourKey,
                                                           bool scaled) {
    UINT width = D3DX_DEFAULT_NONPOW2, height = D3DX_DEFAULT_NONPOW2;
    if (scaled && sizeShift > 0) {
        D3DXIMAGE_INFO info{};
        if (D3DXGetImageInfoFromFileInMemory(data, size, &info) != D3D_OK) return nullptr;
        // Each step of the shift halves the size: 512 x 256 with a shift of 1 becomes 256 x 128.
        width = info.Width >> sizeShift;
        height = info.Height >> sizeShift;
    }
    IDirect3DTexture9* texture = nullptr;
    if (!device || !device->Get()) return nullptr;
    // The managed pool keeps a system memory copy, so these textures survive a device reset
    // without being loaded again.
    if (D3DXCreateTextureFromFileInMemoryEx(device->Get(), data, size, width, height, mipLevels, 0,
                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                            colourKey, nullptr, nullptr, &texture) != D3D_OK)
        return nullptr;
    return texture;
}

// --- SpriteFactory ---

SpriteFactory::SpriteFactory(GraphicsDevice* d) : device(d) {
    sprites.reserve(10);
}

// A shared request returns the first shared sprite in the list, so its users nest their Begin and
// End calls on one object. Unshared sprites are listed too, since they also need the device loss
// calls. The result is empty when creation fails.
std::shared_ptr<Sprite> SpriteFactory::CreateSprite(bool shared) {
    if (shared)
        for (const std::shared_ptr<Sprite>& s : sprites)
            if (s->IsShared()) return s;
    ID3DXSprite* sprite = nullptr;
    if (!device || !device->Get() || D3DXCreateSprite(device->Get(), &sprite) != D3D_OK || !sprite) return {};
    auto s = std::make_shared<Sprite>(sprite, shared);
    sprite->Release();
    sprites.push_back(s);
    return s;
}

void SpriteFactory::OnLostDevice() {
    for (const std::shared_ptr<Sprite>& s : sprites)
        s->OnLostDevice();
}

void SpriteFactory::OnResetDevice() {
    for (const std::shared_ptr<Sprite>& s : sprites)
        s->OnResetDevice();
}

// --- EffectFactory ---

EffectFactory::EffectFactory(GraphicsDevice* d) : device(d) {
    effects.reserve(25);
}

// Unlike texture names, the file name is compared with regard to case. A failed compile isn't
// stored, so the next request tries again.
std::shared_ptr<Effect> EffectFactory::GetEffect(const std::string& file) {
    for (const std::shared_ptr<Effect>& e : effects)
        if (e->GetFileName() == file) return e;
    ID3DXEffect* compiled = CreateEffectFromFile(file);
    if (!compiled) return {};
    auto e = std::make_shared<Effect>(compiled, file);
    compiled->Release();
    effects.push_back(e);
    return e;
}

ID3DXEffect* EffectFactory::CreateEffectFromFile(const std::string& file) {
    if (!device || !device->Get()) return nullptr;
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(device->Get(), file.c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                           &errors);
    // D3DX may return messages on success as well as on failure, so the buffer is released before
    // the result is looked at.
    if (errors) errors->Release();
    if (hr != D3D_OK) {
        if (effect) effect->Release();
        return nullptr;
    }
    return effect;
}

void EffectFactory::ReloadEffects() {
    for (const std::shared_ptr<Effect>& e : effects) {
        ID3DXEffect* compiled = CreateEffectFromFile(e->GetFileName());
        // Holders stay the same objects, so their users pick up the new effect. A failed compile
        // sets null here.
        e->SetEffect(compiled);
        if (compiled) compiled->Release();
    }
}

void EffectFactory::OnLostDevice() {
    for (const std::shared_ptr<Effect>& e : effects)
        e->OnLostDevice();
}

void EffectFactory::OnResetDevice() {
    for (const std::shared_ptr<Effect>& e : effects)
        e->OnResetDevice();
}

} // namespace DX
