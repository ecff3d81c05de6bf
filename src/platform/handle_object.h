// The objects behind the layer's HANDLE values (files, directory scans, threads, events, tokens,
// registry keys). Internal to src/platform: game code only ever sees the HANDLE.
#pragma once

#include "win32_types.h"

#include <memory>

namespace plat {

// One kernel-style object. A handle keeps it alive; calls that use it hold their own reference,
// so a CloseHandle racing with a wait or a read never frees the object under that call. The
// object's resources (a descriptor, a thread's bookkeeping) are released by the destructor once
// the last user lets go; Close() runs when the handle itself is closed.
class HandleObject {
  public:
    virtual ~HandleObject() = default;
    // The handle was closed. Most objects need nothing here; the destructor releases.
    virtual void Close() {}
    // WaitForSingleObject on this object: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD Wait(DWORD ms);
};

// Registers an object and gives it a fresh handle value (never NULL, never a pseudo-handle).
HANDLE RegisterHandle(std::shared_ptr<HandleObject> object);
// The object behind a handle, or nullptr for an unknown or closed one.
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);
template <class T> std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes the handle and runs the object's Close(). False for an unknown handle.
bool ReleaseHandle(HANDLE handle);

// errno of a failed host call as a GetLastError code.
DWORD ErrorFromErrno(int err);

} // namespace plat
