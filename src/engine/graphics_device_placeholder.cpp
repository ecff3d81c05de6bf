#include "engine/graphics_device.h"

namespace DX {
// PLACEHOLDER: waits for the object layer (factories, render targets, scissor stack).
void GraphicsDevice::OnLostDevice() {}
// PLACEHOLDER: waits for the object layer.
void GraphicsDevice::OnResetDevice() {}
// PLACEHOLDER: waits for the object layer; graphics start makes none yet.
std::shared_ptr<GraphicsDevice> GetGraphicsDevice() {
    return {};
}
} // namespace DX
