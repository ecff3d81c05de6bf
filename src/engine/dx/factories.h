// Textures, sprites and effects of the graphics object layer, and the factories that make, cache
// and pass device loss and reset on to them.
#pragma once

#include "d3dx9.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DX {

class GraphicsDevice;
class RenderTarget;

// Holds one reference to a Direct3D texture together with the name and flags it was loaded by. The
// texture can be swapped under the same holder, so code that keeps the holder should ask Get again
// instead of storing the raw pointer.
class Texture {
  public:
    explicit Texture(IDirect3DTexture9* texture);
    Texture(IDirect3DTexture9* texture, uint32_t flags);
    Texture(IDirect3DTexture9* texture, const std::string& name, uint32_t flags);
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    void SetTexture(IDirect3DTexture9* texture);
    // Borrowed: no reference is added for the caller, and SetTexture may release the object.
    IDirect3DTexture9* Get() const { return texture; }
    uint32_t GetWidth() const { return texture ? desc.Width : 0; }
    uint32_t GetHeight() const { return texture ? desc.Height : 0; }
    const std::string& GetName() const { return name; }
    uint32_t GetFlags() const { return flags; }
    int GetAlpha() const { return alpha; }
    void SetAlpha(int value) { alpha = value; }
    const D3DSURFACE_DESC& GetDesc() const { return desc; }

  private:
    void ReadDesc();

    IDirect3DTexture9* texture = nullptr;
    std::string name;
    // Part of the cache key next to the name, and passed again to the loader on reload.
    uint32_t flags = 0;
    // Describes level 0, read again at each change of texture, so the size getters needn't ask
    // Direct3D.
    D3DSURFACE_DESC desc{};
    // Set by the loader from the file type: 1 for tga and png, 0 for bmp and jpg. It doesn't tell
    // whether any pixel is in fact transparent.
    int32_t alpha = 0;
};

// A D3DX sprite with a nesting count and a matrix stack. Drawing has to lie between a successful
// Begin and its End; outside them the draw methods return without drawing.
class Sprite {
  public:
    Sprite(ID3DXSprite* sprite, bool shared);
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite&) = delete;
    virtual ~Sprite();

    bool Begin(bool alphaBlend);
    void End();
    void Flush();
    void PushTransform(const D3DXMATRIX& matrix);
    void PushTranslation(const D3DXVECTOR2& offset);
    void PushRotation(float angle, const D3DXVECTOR2& centre);
    void PushScale(const D3DXVECTOR2& scale, const D3DXVECTOR2& centre);
    void PopTransform(int count);
    void DrawTexture(const std::shared_ptr<Texture>& texture, D3DCOLOR colour);
    void DrawTextureAt(const std::shared_ptr<Texture>& texture, D3DCOLOR colour, const RECT& source, int x,
                       int y);
    void DrawTextureSized(const std::shared_ptr<Texture>& texture, D3DCOLOR colour, int width, int height);
    void DrawTextureScaled(const std::shared_ptr<Texture>& texture, D3DCOLOR colour, int x, int y, int width,
                           int height, float scale);
    void DrawRenderTarget(const std::shared_ptr<RenderTarget>& target);
    void OnLostDevice();
    void OnResetDevice();

    ID3DXSprite* Get() const { return sprite; }
    bool IsShared() const { return shared != 0; }
    int GetBeginDepth() const { return beginDepth; }
    // Read by the outermost Begin, so a change made while drawing takes effect at the next one.
    void SetStencilFlag(bool on) { stencilFlag = on ? 1 : 0; }
    const D3DXMATRIX& GetTopTransform() const;
    // Entries above the base one.
    int GetTransformDepth() const { return transformDepth; }

  private:
    // Begin depth above 0 means D3DX has accepted its own Begin, which its Draw requires.
    bool CanDraw() const { return sprite && beginDepth > 0; }

    ID3DXSprite* sprite = nullptr;
    int32_t shared = 0;
    // Number of Begin calls still open; D3DX itself sees one Begin and one End around them.
    int32_t beginDepth = 0;
    int32_t stencilFlag = 0;
    ID3DXMatrixStack* transforms = nullptr;
    // Keeps PopTransform from removing the base matrix; it counts pushes, not matrices.
    int32_t transformDepth = 0;
};

// Holds one reference to a D3DX effect, which may be null after a failed reload. The methods check
// for that, so callers can keep the holder across reloads.
class Effect {
  public:
    Effect(ID3DXEffect* effect, const std::string& file);
    Effect(const Effect& other);
    Effect& operator=(const Effect&) = delete;
    virtual ~Effect();

    void SetEffect(ID3DXEffect* effect);
    ID3DXEffect* Get() const { return effect; }
    const std::string& GetFileName() const { return fileName; }
    // From the last Begin, and 0 before the first or after a failed one.
    uint32_t GetPassCount() const { return passCount; }

    int Begin();
    bool BeginPass(uint32_t pass);
    void EndPass();
    void End();
    void CommitChanges();
    bool SetTechnique(const char* name);
    void SetBool(const char* name, bool value);
    void SetBoolArray(const char* name, const BOOL* values, uint32_t count);
    void SetInt(const char* name, int value);
    void SetIntArray(const char* name, const int* values, uint32_t count);
    void SetFloat(const char* name, float value);
    void SetFloatArray(const char* name, const float* values, uint32_t count);
    void SetMatrix(const char* name, const D3DXMATRIX& value);
    void SetMatrixArray(const char* name, const D3DXMATRIX* values, uint32_t count);
    HRESULT OnLostDevice();
    HRESULT OnResetDevice();

  private:
    ID3DXEffect* effect = nullptr;
    std::string fileName;
    uint32_t passCount = 0;
};

// Loads textures from files and keeps one holder for each pair of name and flags. Listed holders
// live at least as long as the factory, since nothing removes them.
class TextureFactory {
  public:
    explicit TextureFactory(GraphicsDevice* device);

    std::shared_ptr<Texture> GetTexture(const std::string& file, uint32_t flags);
    std::shared_ptr<Texture> GetDefaultTexture();
    std::shared_ptr<Texture> LoadTextureUncached(const std::string& file, uint32_t flags);
    // Adds a reference to a texture made elsewhere. The holder has no name and isn't listed, so a
    // reload passes it by.
    std::shared_ptr<Texture> WrapTexture(IDirect3DTexture9* texture);
    void ReloadTextures();
    // Nothing to do on loss or reset: the textures made here are in the managed pool, which
    // Direct3D restores itself.
    void OnLostDevice() {}
    void OnResetDevice() {}

    // Null for a missing file, and for one the reader refuses (with a line in error.log).
    IDirect3DTexture9* LoadTexture(const std::string& file, uint32_t flags, int* alpha);
    // The scaled argument lets the size shift apply; without it the shift is ignored.
    IDirect3DTexture9* CreateTextureFromMemory(const void* data, uint32_t size, uint32_t mipLevels,
                                               D3DCOLOR colourKey, bool scaled);
    static std::string GetExtension(const std::string& file);

    // Affects later loads only. Textures already made keep their size until ReloadTextures runs.
    void SetSizeShift(int shift) { sizeShift = shift; }
    size_t GetTextureCount() const { return textures.size(); }

  private:
    IDirect3DTexture9* DecodeTexture(const std::string& file, std::vector<uint8_t>& data, uint32_t flags,
                                     int* alpha);

    // Not owned: the factory neither adds a reference nor frees it, so the device object has to
    // outlive its use here.
    GraphicsDevice* device;
    std::vector<std::shared_ptr<Texture>> textures;
    int32_t sizeShift = 0;
};

// Makes sprites and remembers them for device loss and reset. The list shares ownership, so a
// sprite isn't freed when its user drops it.
class SpriteFactory {
  public:
    explicit SpriteFactory(GraphicsDevice* device);
    std::shared_ptr<Sprite> CreateSprite(bool shared);
    void OnLostDevice();
    void OnResetDevice();
    size_t GetSpriteCount() const { return sprites.size(); }

  private:
    GraphicsDevice* device;
    std::vector<std::shared_ptr<Sprite>> sprites;
};

// Compiles effects from files and keeps those that succeeded, one for each file name.
class EffectFactory {
  public:
    explicit EffectFactory(GraphicsDevice* device);
    std::shared_ptr<Effect> GetEffect(const std::string& file);
    // Returns a new reference that the caller must release, or null on failure; the result isn't
    // cached.
    ID3DXEffect* CreateEffectFromFile(const std::string& file);
    void ReloadEffects();
    void OnLostDevice();
    void OnResetDevice();
    size_t GetEffectCount() const { return effects.size(); }

  private:
    GraphicsDevice* device;
    std::vector<std::shared_ptr<Effect>> effects;
};

} // namespace DX
