#include "widgets/widget_device_objects.h"

#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/dx/factories.h"

#include <algorithm>

namespace UI {

namespace {

// One sprite for every widget image, made on the game's device at first use. A new device (a
// test, or a start after a shutdown) gets a new sprite: the old one would draw on the old device.
ID3DXSprite* SharedSprite = nullptr;
IDirect3DDevice9* SpriteDevice = nullptr;
std::shared_ptr<DX::Effect> ImageEffect;

ID3DXSprite* GetSprite() {
    if (!lpD3DDevice) return nullptr;
    if (SharedSprite && SpriteDevice != lpD3DDevice) {
        SharedSprite->Release();
        SharedSprite = nullptr;
    }
    if (!SharedSprite && D3DXCreateSprite(lpD3DDevice, &SharedSprite) != D3D_OK) SharedSprite = nullptr;
    SpriteDevice = SharedSprite ? lpD3DDevice : nullptr;
    return SharedSprite;
}

// One sprite draw per pass of the image effect (one without an effect), with stage 0's texture
// put back afterwards.
void DrawThroughSprite(IDirect3DTexture9* texture, const RECT& source, const D3DXMATRIX& transform,
                       D3DCOLOR colour, DWORD flags) {
    if (!texture) return;
    ID3DXSprite* sprite = GetSprite();
    if (!sprite) return;
    const std::shared_ptr<DX::Effect> effect = ImageEffect;
    const uint32_t passes = effect ? effect->GetPassCount() : 1;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        sprite->Begin(flags);
        if (effect) effect->BeginPass(pass);
        IDirect3DBaseTexture9* previous = nullptr;
        lpD3DDevice->GetTexture(0, &previous);
        lpD3DDevice->SetTexture(0, texture);
        sprite->SetTransform(&transform);
        sprite->Draw(texture, &source, nullptr, nullptr, colour);
        if (effect) effect->EndPass();
        sprite->End();
        lpD3DDevice->SetTexture(0, previous);
        if (previous) previous->Release();
    }
}

// Scale about the top-left corner, turn about the scaled centre (halves rounded down first), move.
D3DXMATRIX PlaceTransform(int x, int y, int w, int h, float scaleX, float scaleY, float degrees) {
    const D3DXVECTOR2 scaling{scaleX, scaleY};
    const D3DXVECTOR2 centre{float(w / 2) * scaleX, float(h / 2) * scaleY};
    const D3DXVECTOR2 translation{float(x), float(y)};
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &scaling, &centre, D3DXToRadian(degrees), &translation);
    return m;
}

RECT SourceRect(int w, int h, int cutX, int cutY) {
    return RECT{cutX, cutY, cutX + w, cutY + h};
}

} // namespace

void ImageRender::DrawImage(const ImagePtr& image, int x, int y, int w, int h, int cutX, int cutY,
                            D3DCOLOR colour, float scale, float rotation, DWORD spriteFlags) {
    if (!image) return;
    DrawThroughSprite(image->texture, SourceRect(w, h, cutX, cutY),
                      PlaceTransform(x, y, w, h, scale, scale, rotation), colour, spriteFlags);
}

void ImageRender::Draw(const ImagePtr& image, int x, int y, int w, int h, D3DCOLOR colour) {
    // Mend: an empty target or image makes the scale a division by zero (an infinite stretch);
    // nothing is drawn.
    if (!image || w <= 0 || h <= 0 || image->width <= 0 || image->height <= 0) return;
    auto axisScale = [](int target, int own) {
        return float(std::max(target, own)) / float(std::min(target, own));
    };
    const D3DXVECTOR2 scaling{axisScale(w, image->width), axisScale(h, image->height)};
    const D3DXVECTOR2 translation{float(x), float(y)};
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &scaling, nullptr, 0.0f, &translation);
    DrawThroughSprite(image->texture, RECT{0, 0, image->width, image->height}, m, colour,
                      D3DXSPRITE_ALPHABLEND);
}

void ImageRender::DrawTexture(IDirect3DTexture9* texture, int x, int y, int w, int h, int cutX, int cutY,
                              D3DCOLOR colour, int fullScreen) {
    float scaleX = 1.0f, scaleY = 1.0f;
    if (fullScreen) {
        // Mend: an empty source would make the full-screen scale a division by zero.
        if (w <= 0 || h <= 0) return;
        int backWidth = 0, backHeight = 0;
        GetBackBufferSize(&backWidth, &backHeight);
        scaleX = float(backWidth) / float(w);
        scaleY = float(backHeight) / float(h);
    }
    const D3DXVECTOR2 scaling{scaleX, scaleY};
    const D3DXVECTOR2 translation{float(x), float(y)};
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &scaling, nullptr, 0.0f, &translation);
    DrawThroughSprite(texture, SourceRect(w, h, cutX, cutY), m, colour, D3DXSPRITE_ALPHABLEND);
}

void ImageRender::DrawTextureScaled(IDirect3DTexture9* texture, int x, int y, int w, int h, int cutX,
                                    int cutY, D3DCOLOR colour, float scale, float rotation) {
    DrawThroughSprite(texture, SourceRect(w, h, cutX, cutY),
                      PlaceTransform(x, y, w, h, scale, scale, rotation), colour, D3DXSPRITE_ALPHABLEND);
}

void ImageRender::SetEffect(std::shared_ptr<DX::Effect> effect) {
    ImageEffect = std::move(effect);
}

std::shared_ptr<DX::Effect> ImageRender::GetEffect() {
    return ImageEffect;
}

void ImageRender::OnLostDevice() {
    if (SharedSprite) SharedSprite->OnLostDevice();
}

void ImageRender::OnResetDevice() {
    if (SharedSprite) SharedSprite->OnResetDevice();
}

namespace {

// The sprite lives on the device: a device reset releases and remakes it.
[[maybe_unused]] const int ImageRenderHeld =
    SetDeviceHolder("UI::ImageRender", ImageRender::OnLostDevice, ImageRender::OnResetDevice);

} // namespace

} // namespace UI
