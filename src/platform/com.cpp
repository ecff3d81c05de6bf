// COM start-up, object creation and call security. Nothing is registered: creation fails with a
// NULL object, which movie playback and the firmware-table reader both expect and handle.
#include "objbase.h"
#include "wbem.h"

#include <cstring>
#include <new>

namespace {
thread_local int t_comDepth = 0;
}

HRESULT CoInitialize(LPVOID) {
    return t_comDepth++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_comDepth > 0) t_comDepth--;
}

HRESULT CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoInitializeSecurity(void*, LONG, void*, void*, DWORD, DWORD, void*, DWORD, void*) {
    return t_comDepth > 0 ? S_OK : CO_E_NOTINITIALIZED;
}

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*, DWORD) {
    return proxy ? E_NOINTERFACE : E_INVALIDARG;
}

// --- Automation strings, variants and safe arrays ---

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n])
        ++n;
    // The length word sits in front of the characters, as callers of SysStringLen expect.
    auto* block = new (std::nothrow) BYTE[sizeof(UINT) + (n + 1) * sizeof(OLECHAR)];
    if (!block) return nullptr;
    const UINT bytes = static_cast<UINT>(n * sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(UINT));
    std::memcpy(chars, text, (n + 1) * sizeof(OLECHAR));
    return chars;
}

void SysFreeString(BSTR text) {
    if (text) delete[](reinterpret_cast<BYTE*>(text) - sizeof(UINT));
}

UINT SysStringLen(BSTR text) {
    if (!text) return 0;
    UINT bytes;
    std::memcpy(&bytes, reinterpret_cast<BYTE*>(text) - sizeof(UINT), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANT* v) {
    if (v) std::memset(v, 0, sizeof *v);
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    // No safe array is ever made here, so none is owned by a variant.
    std::memset(v, 0, sizeof *v);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!array || !bound || dimension == 0 || dimension > array->cDims) return E_INVALIDARG;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!array || !bound || dimension == 0 || dimension > array->cDims) return E_INVALIDARG;
    *bound = array->rgsabound[0].lLbound + static_cast<LONG>(array->rgsabound[0].cElements) - 1;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!array || !data) return E_INVALIDARG;
    *data = array->pvData;
    array->cLocks++;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (!array || array->cLocks == 0) return E_INVALIDARG;
    array->cLocks--;
    return S_OK;
}
