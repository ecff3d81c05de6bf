// The reference counting every COM-style object of the layer shares: created with one
// reference, deleted when the last one is released. No object answers QueryInterface.
#pragma once

#include "win32_types.h"

#include <atomic>

namespace plat {

template <class Interface>
class ComObject : public Interface {
  public:
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }

  protected:
    ~ComObject() override = default;

  private:
    std::atomic<ULONG> refs_{1};
};

} // namespace plat
