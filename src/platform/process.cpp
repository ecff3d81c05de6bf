// The process, its elevation token and the (absent) foreign modules.
#include "handle_object.h"
#include "win32_sys.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

class TokenObject : public plat::HandleObject {
  public:
    // Taken when the token is opened; a later change of user does not alter it.
    bool elevated = false;
};

// A fixed value, not a registered handle; the calls here recognise it by comparison alone.
HANDLE ProcessPseudoHandle() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

} // namespace

HANDLE GetCurrentProcess() {
    return ProcessPseudoHandle();
}
DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

BOOL OpenProcessToken(HANDLE process, DWORD, LPHANDLE token) {
    if (!token || process != ProcessPseudoHandle()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = std::make_shared<TokenObject>();
    // An effective user of root counts as elevated.
    object->elevated = geteuid() == 0;
    *token = plat::RegisterHandle(object);
    return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS cls, LPVOID info, DWORD size,
                         LPDWORD returned) {
    auto object = plat::LookupHandleAs<TokenObject>(token);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (cls != TokenElevation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The needed size is reported before the buffer is tested, so a caller may pass a null info to
    // learn it and gets ERROR_INSUFFICIENT_BUFFER.
    if (returned) *returned = sizeof(TOKEN_ELEVATION);
    if (!info || size < sizeof(TOKEN_ELEVATION)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    static_cast<TOKEN_ELEVATION*>(info)->TokenIsElevated = object->elevated ? 1 : 0;
    return TRUE;
}

void ExitProcess(UINT code) {
    // Other threads may still run; static destructors under them would crash, so end at once
    // after flushing the C streams.
    std::fflush(nullptr);
    // The host keeps only the low 8 bits of the code: a parent sees 256 as 0.
    _exit(static_cast<int>(code));
}

// Only the process itself can be ended, and then the call does not return.
BOOL TerminateProcess(HANDLE process, UINT code) {
    if (process != ProcessPseudoHandle()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ExitProcess(code);
}

HMODULE LoadLibraryA(LPCSTR) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR name) {
    if (!name) {
        // The address of a static gives a non-null value that is the same at each call. It only
        // identifies the program and points at no module image.
        static int self;
        return reinterpret_cast<HMODULE>(&self);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE, LPCSTR) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

// Nothing is counted or unloaded; any non-null module succeeds.
BOOL FreeLibrary(HMODULE module) {
    return module ? TRUE : FALSE;
}
