// COM start-up, object creation and call security of the Windows stand-in. No class is
// registered, so every creation fails and the callers take their own fallback paths.
#pragma once

#include "win32_types.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106)
#define RPC_E_TOO_LATE ((HRESULT)0x80010119)

typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;

// Authentication services, levels and impersonation levels of the call-security functions.
#define RPC_C_AUTHN_NONE 0
#define RPC_C_AUTHN_WINNT 10
#define RPC_C_AUTHN_DEFAULT 0xFFFFFFFFL
#define RPC_C_AUTHZ_NONE 0
#define RPC_C_AUTHN_LEVEL_DEFAULT 0
#define RPC_C_AUTHN_LEVEL_NONE 1
#define RPC_C_AUTHN_LEVEL_CONNECT 2
#define RPC_C_AUTHN_LEVEL_CALL 3
#define RPC_C_IMP_LEVEL_DEFAULT 0
#define RPC_C_IMP_LEVEL_ANONYMOUS 1
#define RPC_C_IMP_LEVEL_IDENTIFY 2
#define RPC_C_IMP_LEVEL_IMPERSONATE 3
#define EOAC_NONE 0

// Per-thread COM use: S_OK for the first call of a thread, S_FALSE for nested ones.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
// No class is registered: always REGDB_E_CLASSNOTREG with *object set to NULL.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);
// There are no remote calls to secure: S_OK once COM is initialised on the thread, else
// CO_E_NOTINITIALIZED.
HRESULT CoInitializeSecurity(void* securityDescriptor, LONG authServiceCount, void* authServices,
                             void* reserved1, DWORD authnLevel, DWORD impLevel, void* authList,
                             DWORD capabilities, void* reserved3);
// No object is ever a proxy: E_INVALIDARG for NULL, E_NOINTERFACE for anything else.
HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService, OLECHAR* serverPrincipal,
                          DWORD authnLevel, DWORD impLevel, void* authInfo, DWORD capabilities);
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
