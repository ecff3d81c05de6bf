// The management-instrumentation client of the Windows stand-in, as far as the firmware-table
// reader uses it: the locator and the services, enumerators and objects it would hand out, with
// the automation variants and safe arrays their properties come in. The locator class is not
// registered (CoCreateInstance fails), so no object of these interfaces ever exists; they are
// declared so that the reader compiles.
#pragma once

#include "objbase.h"

typedef USHORT VARTYPE;
#define VT_EMPTY 0
#define VT_NULL 1
#define VT_I4 3
#define VT_BSTR 8
#define VT_UI1 17
#define VT_ARRAY 0x2000

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONG lVal;
        BYTE bVal;
        BSTR bstrVal;
        SAFEARRAY* parray;
        LONGLONG llVal;
    };
};

BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);

#define WBEM_S_NO_ERROR 0
#define WBEM_S_FALSE 1
#define WBEM_FLAG_FORWARD_ONLY 0x20
#define WBEM_FLAG_RETURN_IMMEDIATELY 0x10
#define WBEM_INFINITE 0xFFFFFFFF
typedef LONG CIMTYPE;

struct IWbemContext;
struct IWbemCallResult;

struct IWbemClassObject : IUnknown {
    virtual HRESULT Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) = 0;
};

struct IEnumWbemClassObject : IUnknown {
    virtual HRESULT Reset() = 0;
    virtual HRESULT Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) = 0;
};

struct IWbemServices : IUnknown {
    virtual HRESULT CreateInstanceEnum(const BSTR className, LONG flags, IWbemContext* context,
                                       IEnumWbemClassObject** enumerator) = 0;
};

struct IWbemLocator : IUnknown {
    virtual HRESULT ConnectServer(const BSTR networkResource, const BSTR user, const BSTR password,
                                  const BSTR locale, LONG securityFlags, const BSTR authority,
                                  IWbemContext* context, IWbemServices** services) = 0;
};

inline constexpr GUID CLSID_WbemLocator = {
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
inline constexpr GUID IID_IWbemLocator = {
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
