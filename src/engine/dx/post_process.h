// Full-screen post-processing: while the player lies dead the 3D picture is drawn into an
// off-screen target and put on the screen through the post-process effect.
#pragma once

#include "d3d9.h"

struct ID3DXEffect;
struct ID3DXSprite;

class DXPostProcess {
  public:
    DXPostProcess() = default;
    DXPostProcess(const DXPostProcess&) = delete;
    DXPostProcess& operator=(const DXPostProcess&) = delete;
    virtual ~DXPostProcess();

    int Init();
    void Begin();
    void End();
    void SetMode(int kind);
    void Disable();
    void SetFloat(const char* name, float value);
    void OnLostDevice();
    void OnResetDevice();

    float GetDeadIntensity() const { return deadIntensity; }
    int IsEnabled() const { return enabled; }
    int IsReady() const { return ready; }
    IDirect3DTexture9* GetTargetTexture() const { return targetTexture; }

  private:
    bool CreateTarget();

    float deadIntensity = 0.1f;
    int enabled = 0;
    int ready = 0;
    ID3DXEffect* effect = nullptr;
    ID3DXSprite* sprite = nullptr;
    IDirect3DTexture9* targetTexture = nullptr;
    IDirect3DSurface9* targetSurface = nullptr;
    IDirect3DSurface9* savedBackBuffer = nullptr;
    HRESULT lastResult = 0;
};
