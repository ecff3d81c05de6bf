#include "engine/render_placeholder.h"

// PLACEHOLDER: waits for the texture list (its lock).
void LockTextureList() {}
// PLACEHOLDER: waits for the texture list (its lock).
void UnlockTextureList() {}
// PLACEHOLDER: waits for the texture list's image loader; no texture can be made without a device.
IDirect3DTexture9* LoadImageTexture(const char*) {
    return nullptr;
}
// PLACEHOLDER: waits for the texture list.
int LoadPendingTextures() {
    return 1;
}
// PLACEHOLDER: waits for the texture list's loading switch.
void SetTextureLoadingOn(int) {}
// PLACEHOLDER: waits for the material sets.
int CreateImageMaterials() {
    return 1;
}
// PLACEHOLDER: waits for the material sets.
int FreeImageMaterials() {
    return 1;
}
// PLACEHOLDER: waits for the fog and clear colour of the lights module.
int SetFogAndClearColor(int, int, int) {
    return 1;
}
// PLACEHOLDER: waits for the pipeline's projection.
void SetProjection(float, int, int, float, float) {}
// PLACEHOLDER: waits for the render effects.
void LoadRenderEffects() {}

// PLACEHOLDER: waits for the render pipeline.
smPIPELINE MainPipeline;
// PLACEHOLDER: waits for the render pipeline's materials.
void smPIPELINE::SetMaterials() {}
// PLACEHOLDER: waits for the render pipeline's queues.
void smPIPELINE::SetupQueues(int shake) {
    farView = shake ? 1 : 0;
}
// PLACEHOLDER: waits for the pipeline's view ranges.
void smPIPELINE::ApplyFogDistance(int level) {
    fogDistance = level;
}
// PLACEHOLDER: waits for the 2D drawing helpers' interface layout offset.
void MapMouseToInterface(int) {}
// PLACEHOLDER: waits for the 2D image material set; nothing is registered.
int RegisterImage(const char*, const char*, int, int, int, int) {
    return -1;
}
