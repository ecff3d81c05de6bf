// The reference counting every COM-style object of the layer shares: created with one
// reference, deleted when the last one is released. No object answers QueryInterface.
#pragma once

#include "win32_types.h"

#include <atomic>

namespace plat {

inline constexpr IID kIID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

template <class Interface> class ComObject : public Interface {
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

    // For objects that do answer QueryInterface: IUnknown and their own interface id.
    HRESULT AnswerQuery(REFIID riid, const IID& own, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!SameIid(riid, kIID_IUnknown) && !SameIid(riid, own)) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<Interface*>(this);
        return S_OK;
    }

  private:
    static bool SameIid(const IID& a, const IID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; i++)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
    std::atomic<ULONG> refs_{1};
};

} // namespace plat
