/*
 * Wraps one Direct3D 9 device and keeps what has to be rebuilt after a device loss or undone after
 * a temporary change. Render targets are found or made by FindOrMakeTarget, and
 * CreateRenderTargetTexture fills them both then and after a reset. SetRenderTarget,
 * SetDepthStencilBuffer and PushScissor each put an entry on a stack that the matching restore or
 * pop takes off, so the calls have to nest. The free functions at the end work on one shared
 * object, TheDevice. OnLostDevice belongs before the device's Reset and OnResetDevice after it.
 */
#include "engine/dx/graphics_device.h"

#include "base/logger.h"
#include "engine/dx/factories.h"

namespace DX {

namespace {

// Empty until SetGraphicsDevice and again after ReleaseGraphicsDevice. A caller still holding the
// pointer from GetGraphicsDevice keeps the object alive beyond that.
std::shared_ptr<GraphicsDevice> TheDevice;

// The 20-byte screen-space vertex of the layer's lines.
struct LineVertex {
    // With rhw given, Direct3D takes the position as screen pixels and skips the transforms. The
    // field order has to match D3DFVF_XYZRHW | D3DFVF_DIFFUSE.
    float x, y, z, rhw;
    D3DCOLOR colour;
};
// The size is passed as the stride, so padding would misplace the second vertex: four floats and a
// colour of 4 bytes each make 20.
static_assert(sizeof(LineVertex) == 20);

} // namespace

// --- RenderTarget ---

RenderTarget::RenderTarget(std::weak_ptr<GraphicsDevice> d, int i, int shift)
    : device(std::move(d)), id(i), sizeShift(shift) {}

RenderTarget::RenderTarget(std::weak_ptr<GraphicsDevice> d, int i, uint32_t w, uint32_t h)
    : device(std::move(d)), id(i), sizeShift(0), width(w), height(h) {}

RenderTarget::~RenderTarget() {
    OnLostDevice();
}

// A fixed width wins; otherwise the back buffer's present width is asked for on each call, before
// sizeShift is applied. Once the device object is gone the result is 0.
uint32_t RenderTarget::GetWidth() const {
    if (width) return width;
    std::shared_ptr<GraphicsDevice> d = device.lock();
    return d ? d->GetBackBufferWidth() : 0;
}

uint32_t RenderTarget::GetHeight() const {
    if (height) return height;
    std::shared_ptr<GraphicsDevice> d = device.lock();
    return d ? d->GetBackBufferHeight() : 0;
}

// The target owns one reference to each. Nulling the pointers lets this run twice in a row, as it
// does when a loss is followed by a new creation.
void RenderTarget::OnLostDevice() {
    if (surface) surface->Release();
    surface = nullptr;
    if (texture) texture->Release();
    texture = nullptr;
}

// If the device object is gone or creation fails, both pointers stay null and SetRenderTarget
// refuses the target.
void RenderTarget::OnResetDevice() {
    if (std::shared_ptr<GraphicsDevice> d = device.lock()) d->CreateRenderTargetTexture(this);
}

// --- DepthStencilBuffer ---

DepthStencilBuffer::DepthStencilBuffer(std::weak_ptr<GraphicsDevice> d, int i, int shift)
    : device(std::move(d)), id(i), sizeShift(shift) {}

DepthStencilBuffer::DepthStencilBuffer(std::weak_ptr<GraphicsDevice> d, int i, uint32_t w, uint32_t h)
    : device(std::move(d)), id(i), sizeShift(0), width(w), height(h) {}

DepthStencilBuffer::~DepthStencilBuffer() {
    OnLostDevice();
}

// Without a width of its own the buffer follows the device's depth-stencil surface, not the back
// buffer.
uint32_t DepthStencilBuffer::GetWidth() const {
    if (width) return width;
    std::shared_ptr<GraphicsDevice> d = device.lock();
    return d ? d->GetDepthStencilWidth() : 0;
}

uint32_t DepthStencilBuffer::GetHeight() const {
    if (height) return height;
    std::shared_ptr<GraphicsDevice> d = device.lock();
    return d ? d->GetDepthStencilHeight() : 0;
}

void DepthStencilBuffer::OnLostDevice() {
    if (surface) surface->Release();
    surface = nullptr;
}

void DepthStencilBuffer::OnResetDevice() {
    if (std::shared_ptr<GraphicsDevice> d = device.lock()) d->CreateDepthStencilSurface(this);
}

// --- GraphicsDevice ---

GraphicsDevice::GraphicsDevice(IDirect3DDevice9* d) : device(d) {
    // The object holds its own reference, given back in the destructor.
    if (device) device->AddRef();
    // The factories get the raw pointer, as weak_from_this() is still empty while the constructor
    // runs. They have to exist before the default sprite and texture they supply.
    spriteFactory = std::make_shared<SpriteFactory>(this);
    textureFactory = std::make_shared<TextureFactory>(this);
    effectFactory = std::make_shared<EffectFactory>(this);
    defaultSprite = spriteFactory->CreateSprite(false);
    defaultTexture = textureFactory->GetDefaultTexture();
    RefreshSurfaceInfo();
}

GraphicsDevice::~GraphicsDevice() {
    // These are references from SetRenderTarget and SetDepthStencilBuffer that no restore has
    // given back.
    for (IDirect3DSurface9* s : savedTargets)
        if (s) s->Release();
    for (IDirect3DSurface9* s : savedDepthStencils)
        if (s) s->Release();
    // Everything built on the device goes before the device reference itself, and the defaults go
    // before their factories.
    renderTargets.clear();
    defaultSprite.reset();
    defaultTexture.reset();
    spriteFactory.reset();
    textureFactory.reset();
    effectFactory.reset();
    if (device) device->Release();
}

// Takes whatever is bound as target 0 for the back buffer, so it has to run while no off-screen
// target is set. The fields are zeroed first, so a failed query leaves 0 and D3DFMT_UNKNOWN
// instead of old sizes.
void GraphicsDevice::RefreshSurfaceInfo() {
    backBufferWidth = backBufferHeight = 0;
    backBufferFormat = D3DFMT_UNKNOWN;
    depthStencilWidth = depthStencilHeight = 0;
    depthStencilFormat = D3DFMT_UNKNOWN;
    currentWidth = currentHeight = 0;
    currentFormat = D3DFMT_UNKNOWN;
    if (!device) return;
    IDirect3DSurface9* surface = nullptr;
    D3DSURFACE_DESC desc{};
    if (device->GetRenderTarget(0, &surface) == D3D_OK && surface) {
        if (surface->GetDesc(&desc) == D3D_OK) {
            backBufferWidth = desc.Width;
            backBufferHeight = desc.Height;
            backBufferFormat = desc.Format;
        }
        // GetRenderTarget added a reference; keeping it would make a later Reset of the device
        // fail.
        surface->Release();
    }
    surface = nullptr;
    if (device->GetDepthStencilSurface(&surface) == D3D_OK && surface) {
        if (surface->GetDesc(&desc) == D3D_OK) {
            depthStencilWidth = desc.Width;
            depthStencilHeight = desc.Height;
            depthStencilFormat = desc.Format;
        }
        surface->Release();
    }
    RefreshCurrentTarget();
}

// Updates only the current-target fields; the back-buffer fields must stay, since unsized targets
// are measured by them. A failed query keeps the former values.
void GraphicsDevice::RefreshCurrentTarget() {
    if (!device) return;
    IDirect3DSurface9* surface = nullptr;
    if (device->GetRenderTarget(0, &surface) != D3D_OK || !surface) return;
    D3DSURFACE_DESC desc{};
    if (surface->GetDesc(&desc) == D3D_OK) {
        currentWidth = desc.Width;
        currentHeight = desc.Height;
        currentFormat = desc.Format;
    }
    surface->Release();
}

// Fills with transparent black, the farthest depth 1.0 and stencil 0. Direct3D fails the call if
// depth or stencil is asked for and the bound surface has none.
bool GraphicsDevice::Clear(bool target, bool depth, bool stencil) {
    if (!device) return false;
    DWORD flags =
        (target ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0) | (stencil ? D3DCLEAR_STENCIL : 0);
    return device->Clear(0, nullptr, flags, 0x00000000, 1.0f, 0) == D3D_OK;
}

std::shared_ptr<RenderTarget> GraphicsDevice::FindOrMakeTarget(int id, int sizeShift, uint32_t width,
                                                               uint32_t height) {
    // Id -1 is never looked up, so each such request makes a new target. It still joins the list,
    // so that loss and reset reach it.
    if (id != -1)
        for (const std::shared_ptr<RenderTarget>& cached : renderTargets) {
            if (cached->id != id) continue;
            if (width) {
                // Mend: a back-buffer-sized target whose texture is shifted has a nominal size that
                // can equal the asked one while its texture is smaller; handing it out gave the
                // caller a texture of the wrong size. Only unshifted targets answer a sized request.
                if (cached->sizeShift == 0 && cached->GetWidth() == width && cached->GetHeight() == height)
                    return cached;
            } else if (cached->sizeShift == sizeShift && cached->width == 0 && cached->height == 0) {
                // Mend: a target of explicit size also has shift 0; handing it out for a
                // back-buffer-sized request gave a texture that never follows the back buffer.
                return cached;
            }
        }
    auto target = width ? std::make_shared<RenderTarget>(weak_from_this(), id, width, height)
                        : std::make_shared<RenderTarget>(weak_from_this(), id, sizeShift);
    // A target that can't be made isn't kept, so the next request tries again.
    if (!CreateRenderTargetTexture(target.get())) return {};
    renderTargets.push_back(target);
    return target;
}

std::shared_ptr<RenderTarget> GraphicsDevice::GetRenderTarget(int id, uint32_t width, uint32_t height) {
    return FindOrMakeTarget(id, 0, width, height);
}

std::shared_ptr<RenderTarget> GraphicsDevice::GetRenderTarget(int id, int sizeShift) {
    return FindOrMakeTarget(id, sizeShift, 0, 0);
}

// Stores the texture and its surface in the target only once both exist, so a failure leaves the
// target empty.
bool GraphicsDevice::CreateRenderTargetTexture(RenderTarget* target) {
    if (!target || !device) return false;
    target->OnLostDevice();
    // Mend: a shift outside 0..31 is undefined for a 32-bit size; it is clamped, so a shift past
    // the size's bits gives an empty size whose creation fails and is logged.
    uint32_t shift = target->sizeShift < 0 ? 0u : target->sizeShift > 31 ? 31u : uint32_t(target->sizeShift);
    // Each shift step halves the size: 800 by 600 with shift 1 gives 400 by 300.
    uint32_t width = target->GetWidth() >> shift, height = target->GetHeight() >> shift;
    // The texture has alpha in either case: 4 bits per channel beside an X4R4G4B4 back buffer, 8
    // bits beside any other format.
    D3DFORMAT format = backBufferFormat == D3DFMT_X4R4G4B4 ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8;
    IDirect3DTexture9* texture = nullptr;
    // A render target has to live in D3DPOOL_DEFAULT, and such a texture must be released before
    // the device is reset.
    if (device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                              nullptr) != D3D_OK ||
        !texture) {
        Logger::Instance()->Log(LOG_DEBUG, "Could not create Render Target Texture");
        return false;
    }
    IDirect3DSurface9* surface = nullptr;
    if (texture->GetSurfaceLevel(0, &surface) != D3D_OK || !surface) {
        texture->Release();
        Logger::Instance()->Log(LOG_DEBUG, "Could not create Render Target Surface");
        return false;
    }
    target->texture = texture;
    target->surface = surface;
    return true;
}

bool GraphicsDevice::CreateDepthStencilSurface(DepthStencilBuffer* buffer) {
    if (!buffer || !device) return false;
    buffer->OnLostDevice();
    // Mend: clamped as for render targets (a shift outside 0..31 is undefined).
    uint32_t shift = buffer->sizeShift < 0 ? 0u : buffer->sizeShift > 31 ? 31u : uint32_t(buffer->sizeShift);
    IDirect3DSurface9* surface = nullptr;
    if (device->CreateDepthStencilSurface(buffer->GetWidth() >> shift, buffer->GetHeight() >> shift,
                                          depthStencilFormat, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                          nullptr) != D3D_OK ||
        !surface) {
        Logger::Instance()->Log(LOG_DEBUG, "Could not create Depth Stencil Buffer Surface");
        return false;
    }
    buffer->surface = surface;
    return true;
}

// An empty target is refused before anything changes. After success the former target waits on
// savedTargets, together with the reference GetRenderTarget took.
bool GraphicsDevice::SetRenderTarget(const std::shared_ptr<RenderTarget>& target) {
    if (!device || !target || !target->surface) return false;
    IDirect3DSurface9* previous = nullptr;
    device->GetRenderTarget(0, &previous);
    savedTargets.push_back(previous);
    if (device->SetRenderTarget(0, target->surface) != D3D_OK) {
        // The entry comes off again, so a false result leaves nothing for the caller to restore.
        savedTargets.pop_back();
        if (previous) {
            device->SetRenderTarget(0, previous);
            previous->Release();
        }
        return false;
    }
    RefreshCurrentTarget();
    return true;
}

// Undoes one successful SetRenderTarget. With an empty stack it only reads the current size again.
void GraphicsDevice::RestoreRenderTarget() {
    if (device && !savedTargets.empty()) {
        IDirect3DSurface9* previous = savedTargets.back();
        savedTargets.pop_back();
        if (previous) {
            device->SetRenderTarget(0, previous);
            previous->Release();
        }
    }
    RefreshCurrentTarget();
}

bool GraphicsDevice::SetDepthStencilBuffer(const std::shared_ptr<DepthStencilBuffer>& buffer) {
    if (!device || !buffer || !buffer->surface) return false;
    IDirect3DSurface9* previous = nullptr;
    // This leaves previous null when no depth-stencil surface is bound. The null is saved too, so
    // that restoring unbinds the buffer again.
    device->GetDepthStencilSurface(&previous);
    savedDepthStencils.push_back(previous);
    if (device->SetDepthStencilSurface(buffer->surface) != D3D_OK) {
        savedDepthStencils.pop_back();
        device->SetDepthStencilSurface(previous);
        if (previous) previous->Release();
        return false;
    }
    return true;
}

void GraphicsDevice::RestoreDepthStencilBuffer() {
    if (!device || savedDepthStencils.empty()) return;
    IDirect3DSurface9* previous = savedDepthStencils.back();
    savedDepthStencils.pop_back();
    // Null is valid here and turns depth-stencil use off, unlike for render target 0, so it needs
    // no test.
    device->SetDepthStencilSurface(previous);
    if (previous) previous->Release();
}

// The new rectangle applies as given; it isn't intersected with the one below it on the stack.
void GraphicsDevice::PushScissor(const RECT& rect) {
    if (!device) return;
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    scissors.push_back(rect);
    device->SetScissorRect(&scissors.back());
}

// Goes back to the rectangle below, or turns the test off after the last one. A pop on an empty
// stack does nothing.
void GraphicsDevice::PopScissor() {
    if (!device || scissors.empty()) return;
    scissors.pop_back();
    if (!scissors.empty())
        device->SetScissorRect(&scissors.back());
    else
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}

// Pulls in the bottom and right edges only. Against a scissor bottom of 100, a rectangle from 80
// to 120 becomes 80 to 100, and one from 110 to 120 collapses to 100 to 100.
void GraphicsDevice::ClipToScissor(RECT* rect) const {
    if (!rect || scissors.empty()) return;
    const RECT& t = scissors.back();
    if (rect->top >= t.bottom)
        rect->top = rect->bottom = t.bottom;
    else if (rect->bottom > t.bottom)
        rect->bottom = t.bottom;
    if (rect->left >= t.right)
        rect->left = rect->right = t.right;
    else if (rect->right > t.right)
        rect->right = t.right;
}

// Kind 0 is the scissor test, 1 the stencil test, and other values do nothing. The scissor stack
// isn't touched, so the next push turns the scissor test on again.
void GraphicsDevice::SetTestEnabled(int kind, bool on) {
    if (!device) return;
    if (kind == 0)
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, on ? TRUE : FALSE);
    else if (kind == 1)
        device->SetRenderState(D3DRS_STENCILENABLE, on ? TRUE : FALSE);
}

void GraphicsDevice::DrawLine(POINT from, POINT to, D3DCOLOR colour) {
    if (!device) return;
    LineVertex v[2] = {{float(from.x), float(from.y), 0, 1, colour},
                       {float(to.x), float(to.y), 0, 1, colour}};
    // With no texture bound only the vertex colour shows. Texture and vertex format aren't put
    // back, so later drawing has to set its own.
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_LINESTRIP, 1, v, sizeof(LineVertex));
}

void GraphicsDevice::DrawRectOutline(const RECT& r, D3DCOLOR colour) {
    if (!device) return;
    // Four lines in a strip need five points; the first corner is repeated to close the outline.
    LineVertex v[5] = {{float(r.left), float(r.top), 0, 1, colour},
                       {float(r.right), float(r.top), 0, 1, colour},
                       {float(r.right), float(r.bottom), 0, 1, colour},
                       {float(r.left), float(r.bottom), 0, 1, colour},
                       {float(r.left), float(r.top), 0, 1, colour}};
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_LINESTRIP, 4, v, sizeof(LineVertex));
}

// Reset fails while default-pool resources are alive, so this has to run first. The targets stay
// in the list, emptied, and pointers held by callers remain valid.
void GraphicsDevice::OnLostDevice() {
    textureFactory->OnLostDevice();
    effectFactory->OnLostDevice();
    spriteFactory->OnLostDevice();
    for (const std::shared_ptr<RenderTarget>& t : renderTargets)
        t->OnLostDevice();
}

void GraphicsDevice::OnResetDevice() {
    // This comes first because the loop below sizes unfixed targets by the new back buffer.
    RefreshSurfaceInfo();
    textureFactory->OnResetDevice();
    spriteFactory->OnResetDevice();
    effectFactory->OnResetDevice();
    for (const std::shared_ptr<RenderTarget>& t : renderTargets)
        t->OnResetDevice();
}

// --- Process-wide ---

std::shared_ptr<GraphicsDevice> GetGraphicsDevice() {
    return TheDevice;
}

void SetGraphicsDevice(IDirect3DDevice9* device) {
    // It has to be owned by a shared_ptr, or weak_from_this() would give the render targets an
    // empty device. The new object is complete before the former one is let go.
    TheDevice = std::make_shared<GraphicsDevice>(device);
}

void ReleaseGraphicsDevice() {
    TheDevice.reset();
}

void OnLostDevice() {
    if (TheDevice) TheDevice->OnLostDevice();
}

void OnResetDevice() {
    if (TheDevice) TheDevice->OnResetDevice();
}

// D3DCOLOR has alpha in its top byte, then red, green and blue. For example 0x80FF0000 gives 1, 0,
// 0 and 128 / 255, about 0.502.
float* ColorToFloat4(D3DCOLOR colour) {
    float* out = new float[4];
    out[0] = float((colour >> 16) & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float(colour & 0xFF) / 255.0f;
    out[3] = float((colour >> 24) & 0xFF) / 255.0f;
    return out;
}

} // namespace DX

std::shared_ptr<DX::Effect> lpMinimapEffect;

void LoadMinimapEffect() {
    std::shared_ptr<DX::GraphicsDevice> device = DX::GetGraphicsDevice();
    if (!device) return;
    lpMinimapEffect = device->GetEffectFactory()->GetEffect("Effect\\scripts\\shaders\\UI\\Minimap.fx");
    // Only a Begin that succeeded may be closed with End; a negative result counts as failure.
    if (lpMinimapEffect && lpMinimapEffect->Begin() >= 0) lpMinimapEffect->End();
}
