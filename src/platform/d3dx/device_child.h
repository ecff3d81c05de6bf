// A D3DX object made for one device: it keeps the device alive until it is released itself.
#pragma once

#include "com_object.h"
#include "d3d9.h"

namespace plat {

template <class Interface> class DeviceChild : public ComObject<Interface> {
  public:
    HRESULT GetDevice(LPDIRECT3DDEVICE9* device) override {
        if (!device) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

  protected:
    explicit DeviceChild(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
    ~DeviceChild() override { device_->Release(); }

    IDirect3DDevice9* device_;
};

} // namespace plat
