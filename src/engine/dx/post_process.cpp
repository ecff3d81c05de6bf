/*
 * Redirects the 3D picture into a texture and copies it to the screen through an effect. Begin
 * binds the texture; End puts the saved target back, asks ReadPlayerDead whether the effect is
 * wanted, and draws the texture as one sprite. Both depend on enabled, the wanted state, and
 * ready, which CreateTarget sets once the texture can be drawn to. Init has to come first, and
 * OnLostDevice and OnResetDevice have to enclose a device reset.
 */
#include "engine/dx/post_process.h"

#include "base/logger.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/player_view.h"

#include <cstdint>

namespace {

template <class T> void ReleaseAndClear(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

} // namespace

DXPostProcess::~DXPostProcess() {
    ReleaseAndClear(savedBackBuffer);
    ReleaseAndClear(targetSurface);
    ReleaseAndClear(targetTexture);
    ReleaseAndClear(sprite);
    ReleaseAndClear(effect);
}

// The result is 1 on every path, so it doesn't tell success from failure; the log does.
int DXPostProcess::Init() {
    ReleaseAndClear(effect);
    ID3DXBuffer* errors = nullptr;
    lastResult = D3DXCreateEffectFromFileA(lpD3DDevice, "Effect\\scripts\\shaders\\PostProcess.fx", nullptr,
                                           nullptr, 0, nullptr, &effect, &errors);
    if (lastResult != D3D_OK || !effect) {
        ReleaseAndClear(effect);
        // The text lies inside the errors buffer, which is why the buffer is released only after
        // logging.
        const char* text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr;
        Logger::Instance()->Log(LOG_ERROR, "Could not create Post Process Effect:\n%s", text ? text : "NULL");
        ReleaseAndClear(errors);
        return 1;
    }
    ReleaseAndClear(errors);

    if (!CreateTarget()) {
        Logger::Instance()->Log(LOG_ERROR, "Could not create Post Process buffers");
        return 1;
    }

    // CreateTarget has just set this to 1; it is withdrawn until the sprite exists too.
    ready = 0;
    ReleaseAndClear(sprite);
    lastResult = lpD3DDevice ? D3DXCreateSprite(lpD3DDevice, &sprite) : D3DERR_INVALIDCALL;
    if (lastResult != D3D_OK || !sprite) {
        ReleaseAndClear(sprite);
        Logger::Instance()->Log(LOG_ERROR, "Could not create Sprite");
        return 1;
    }
    ready = 1;
    Logger::Instance()->Log(LOG_DEBUG, "Post Process Initialized Successfully");
    return 1;
}

// Runs again after each reset, because a default-pool texture can't outlive one. Size and format
// come from d3dpp, so the texture matches the back buffer.
bool DXPostProcess::CreateTarget() {
    ready = 0;
    ReleaseAndClear(targetSurface);
    ReleaseAndClear(targetTexture);
    lastResult = lpD3DDevice ? lpD3DDevice->CreateTexture(d3dpp.BackBufferWidth, d3dpp.BackBufferHeight, 1,
                                                          D3DUSAGE_RENDERTARGET, d3dpp.BackBufferFormat,
                                                          D3DPOOL_DEFAULT, &targetTexture, nullptr)
                             : D3DERR_INVALIDCALL;
    if (lastResult != D3D_OK || !targetTexture) {
        ReleaseAndClear(targetTexture);
        Logger::Instance()->Log(LOG_ERROR, "Could not create Render Target");
        return false;
    }
    lastResult = targetTexture->GetSurfaceLevel(0, &targetSurface);
    if (lastResult != D3D_OK || !targetSurface) {
        ReleaseAndClear(targetSurface);
        Logger::Instance()->Log(LOG_ERROR, "Could not get Render Target Surface");
        return false;
    }
    ready = 1;
    return true;
}

void DXPostProcess::Begin() {
    if (!enabled || !ready || !targetSurface || !lpD3DDevice) return;
    // Takes a reference that End releases, so each Begin needs its End.
    lpD3DDevice->GetRenderTarget(0, &savedBackBuffer);
    lpD3DDevice->SetRenderTarget(0, targetSurface);
    lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}

void DXPostProcess::End() {
    // This has to precede the choice of mode: Disable clears enabled, and the off-screen texture
    // would stay bound.
    if (enabled && ready && savedBackBuffer) {
        lpD3DDevice->SetRenderTarget(0, savedBackBuffer);
        ReleaseAndClear(savedBackBuffer);
    }
    if (ReadPlayerDead())
        SetMode(1);
    else
        Disable();
    if (!enabled || !ready || !effect || !sprite) return;
    effect->SetFloat("Time", 1.0f);
    effect->SetFloat("DeadIntensity", deadIntensity);
    // Grows per call, not by time: from 0.1 in steps of 0.007 it reaches the limit of 1.0 after
    // 129 calls.
    deadIntensity += 0.007f;
    if (deadIntensity > 1.0f) deadIntensity = 1.0f;
    UINT passes = 0;
    effect->Begin(&passes, D3DXFX_DONOTSAVESAMPLERSTATE);
    // Starting the sprite before the pass lets the pass override the sprite's states. D3DX may
    // hold the quad back until sprite->End, so that comes before effect->End restores the device
    // state.
    sprite->Begin(0);
    effect->BeginPass(0);
    sprite->Draw(targetTexture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    effect->EndPass();
    sprite->End();
    effect->End();
}

void DXPostProcess::SetMode(int kind) {
    enabled = 1;
    if (!effect) return;
    static const char* const kTechniques[] = {"Dead", "Poison", "ControlColor"};
    // Kind 1 picks "Dead", 2 "Poison" and 3 "ControlColor"; other kinds switch processing on but
    // keep the technique.
    if (kind >= 1 && kind <= 3) effect->SetTechnique(kTechniques[kind - 1]);
}

void DXPostProcess::Disable() {
    enabled = 0;
    // End comes here while the player lives, so each death fades in from 0.1 again.
    deadIntensity = 0.1f;
}

void DXPostProcess::SetFloat(const char* name, float value) {
    if (enabled && ready && effect) effect->SetFloat(name, value);
}

void DXPostProcess::OnLostDevice() {
    ready = 0;
    ReleaseAndClear(targetSurface);
    ReleaseAndClear(targetTexture);
    // Sprite and effect objects survive the loss and only drop their device resources;
    // OnResetDevice revives them.
    if (sprite) sprite->OnLostDevice();
    if (effect) effect->OnLostDevice();
}

void DXPostProcess::OnResetDevice() {
    CreateTarget();
    if (sprite) sprite->OnResetDevice();
    if (effect) effect->OnResetDevice();
}
