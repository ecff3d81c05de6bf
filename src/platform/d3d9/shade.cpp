// Binding an effect pass's colour function to the device.
#include "device.h"

namespace plat {

void D3D9SetShade(IDirect3DDevice9* device, const D3D9Shade* shade) {
    if (!device) return;
    auto* d = static_cast<d3d9sw::Device*>(device);
    D3D9Shade next{};
    if (shade) next = *shade;
    d->SetShade(next);
}

} // namespace plat
