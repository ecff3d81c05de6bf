// The graphics object layer over the Direct3D device.
#pragma once

#include <memory>

namespace DX {

class GraphicsDevice {
  public:
    void OnLostDevice();
    void OnResetDevice();
};

// The process-wide object layer; empty before graphics start.
std::shared_ptr<GraphicsDevice> GetGraphicsDevice();

} // namespace DX
