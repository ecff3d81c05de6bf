// The graphics object layer's hub: the device object with its factories, default sprite and
// texture, render-target cache, saved render targets and depth-stencil surfaces, and scissor stack.
#pragma once

#include "d3d9.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DX {

class GraphicsDevice;
class Sprite;
class Texture;
class Effect;
class SpriteFactory;
class TextureFactory;
class EffectFactory;

// An off-screen texture with its surface, either of fixed size or as large as the back buffer
// shifted down. It holds the device weakly, so a target kept by a caller doesn't keep the device
// object alive.
class RenderTarget : public std::enable_shared_from_this<RenderTarget> {
  public:
    RenderTarget(std::weak_ptr<GraphicsDevice> device, int id, int sizeShift);
    RenderTarget(std::weak_ptr<GraphicsDevice> device, int id, uint32_t width, uint32_t height);
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    virtual ~RenderTarget();

    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int GetId() const { return id; }
    int GetSizeShift() const { return sizeShift; }
    // Null between a device loss and a successful rebuild. No reference is added for the caller,
    // and a reset replaces the texture, so ask again instead of storing it.
    IDirect3DTexture9* GetTexture() const { return texture; }
    IDirect3DSurface9* GetSurface() const { return surface; }
    void OnLostDevice();
    void OnResetDevice();

  private:
    friend class GraphicsDevice;
    std::weak_ptr<GraphicsDevice> device;
    int32_t id;
    // Number of times the back-buffer size is halved; 0 for a target of fixed size.
    int32_t sizeShift;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    // A 0 means that this side follows the back buffer.
    uint32_t width = 0, height = 0;
};

// Built like RenderTarget, but measured by the device's depth-stencil surface. GraphicsDevice
// keeps no list of these, so whoever holds one has to call its OnLostDevice and OnResetDevice.
class DepthStencilBuffer : public std::enable_shared_from_this<DepthStencilBuffer> {
  public:
    DepthStencilBuffer(std::weak_ptr<GraphicsDevice> device, int id, int sizeShift);
    DepthStencilBuffer(std::weak_ptr<GraphicsDevice> device, int id, uint32_t width, uint32_t height);
    DepthStencilBuffer(const DepthStencilBuffer&) = delete;
    DepthStencilBuffer& operator=(const DepthStencilBuffer&) = delete;
    virtual ~DepthStencilBuffer();

    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    IDirect3DSurface9* GetSurface() const { return surface; }
    int32_t GetId() const { return id; }
    void OnLostDevice();
    void OnResetDevice();

  private:
    friend class GraphicsDevice;
    std::weak_ptr<GraphicsDevice> device;
    int32_t id;
    int32_t sizeShift;
    IDirect3DSurface9* surface = nullptr;
    uint32_t width = 0, height = 0;
};

// Has to be owned by a shared_ptr, since targets are given weak_from_this(). Its stacks and sizes
// have no lock, so calls must not overlap between threads.
class GraphicsDevice : public std::enable_shared_from_this<GraphicsDevice> {
  public:
    explicit GraphicsDevice(IDirect3DDevice9* device);
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;
    virtual ~GraphicsDevice();

    // Lent without AddRef; it is null if the object was built on a null device.
    IDirect3DDevice9* Get() const { return device; }
    void RefreshSurfaceInfo();
    void RefreshCurrentTarget();
    bool Clear(bool target, bool depth, bool stencil);

    // A width of 0 asks for a target of back-buffer size with shift 0. The result is empty if the
    // texture can't be made, so test it before use.
    std::shared_ptr<RenderTarget> GetRenderTarget(int id, uint32_t width, uint32_t height);
    std::shared_ptr<RenderTarget> GetRenderTarget(int id, int sizeShift);
    // Call RestoreRenderTarget only after a true result. A false one has pushed nothing, and the
    // restore would take off an outer caller's entry.
    bool SetRenderTarget(const std::shared_ptr<RenderTarget>& target);
    void RestoreRenderTarget();
    bool SetDepthStencilBuffer(const std::shared_ptr<DepthStencilBuffer>& buffer);
    void RestoreDepthStencilBuffer();

    void PushScissor(const RECT& rect);
    void PopScissor();
    // Leaves the rectangle alone while no scissor is pushed.
    void ClipToScissor(RECT* rect) const;
    void SetTestEnabled(int kind, bool on);

    void DrawLine(POINT from, POINT to, D3DCOLOR colour);
    void DrawRectOutline(const RECT& rect, D3DCOLOR colour);

    // RenderTarget::OnResetDevice calls this from outside the class, so it has to stay public.
    bool CreateRenderTargetTexture(RenderTarget* target);
    bool CreateDepthStencilSurface(DepthStencilBuffer* buffer);

    void OnLostDevice();
    void OnResetDevice();

    std::shared_ptr<EffectFactory> GetEffectFactory() const { return effectFactory; }
    std::shared_ptr<SpriteFactory> GetSpriteFactory() const { return spriteFactory; }
    std::shared_ptr<TextureFactory> GetTextureFactory() const { return textureFactory; }
    std::shared_ptr<Sprite> GetDefaultSprite() const { return defaultSprite; }
    std::shared_ptr<Texture> GetDefaultTexture() const { return defaultTexture; }

    uint32_t GetBackBufferWidth() const { return backBufferWidth; }
    uint32_t GetBackBufferHeight() const { return backBufferHeight; }
    D3DFORMAT GetBackBufferFormat() const { return backBufferFormat; }
    uint32_t GetDepthStencilWidth() const { return depthStencilWidth; }
    uint32_t GetDepthStencilHeight() const { return depthStencilHeight; }
    D3DFORMAT GetDepthStencilFormat() const { return depthStencilFormat; }
    // Size of the target bound now; between SetRenderTarget and RestoreRenderTarget it can differ
    // from the back buffer's.
    uint32_t GetCurrentTargetWidth() const { return currentWidth; }
    uint32_t GetCurrentTargetHeight() const { return currentHeight; }
    size_t GetScissorDepth() const { return scissors.size(); }
    size_t GetRenderTargetCount() const { return renderTargets.size(); }

  private:
    // A width of 0 selects by sizeShift; otherwise the size decides and the shift is ignored.
    std::shared_ptr<RenderTarget> FindOrMakeTarget(int id, int sizeShift, uint32_t width, uint32_t height);

    IDirect3DDevice9* device = nullptr;
    // Filled by RefreshSurfaceInfo alone, so switching targets doesn't disturb them.
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    uint32_t depthStencilWidth = 0, depthStencilHeight = 0;
    D3DFORMAT depthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t currentWidth = 0, currentHeight = 0;
    D3DFORMAT currentFormat = D3DFMT_UNKNOWN;
    std::shared_ptr<SpriteFactory> spriteFactory;
    std::shared_ptr<EffectFactory> effectFactory;
    std::shared_ptr<Sprite> defaultSprite;
    std::shared_ptr<Texture> defaultTexture;
    std::shared_ptr<TextureFactory> textureFactory;
    std::vector<RECT> scissors;
    // Nothing is taken out before the destructor, so each target made here lives at least as long
    // as the device object.
    std::vector<std::shared_ptr<RenderTarget>> renderTargets;
    // Last in, first out. Each non-null entry carries one reference, released by the restore or
    // the destructor.
    std::vector<IDirect3DSurface9*> savedTargets;
    std::vector<IDirect3DSurface9*> savedDepthStencils;
};

// The process-wide device object; empty before graphics start.
std::shared_ptr<GraphicsDevice> GetGraphicsDevice();
void SetGraphicsDevice(IDirect3DDevice9* device);
void ReleaseGraphicsDevice();
void OnLostDevice();
void OnResetDevice();

// A colour stored as blue, green, red, alpha bytes as a new float[4] red, green, blue, alpha; the
// caller frees it with delete[].
float* ColorToFloat4(D3DCOLOR colour);

} // namespace DX

// Shares ownership of the effect, so ReleaseGraphicsDevice doesn't free it while this is set.
extern std::shared_ptr<DX::Effect> lpMinimapEffect;
// Loads the minimap effect (the start-up hands it on to the widget layer's image renderer).
void LoadMinimapEffect();
