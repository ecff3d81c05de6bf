// The handle table shared by every kind of object of the layer, and the per-thread last error.
#include "handle_object.h"
#include "win32_file.h"
#include "win32_thread.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_handleLock;
std::unordered_map<uintptr_t, std::shared_ptr<plat::HandleObject>>& Handles() {
    static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<plat::HandleObject>>();
    return *table;
}
// Values look like Windows handles (multiples of 4, small) and are not reused soon after a close.
uintptr_t g_nextHandle = 0x1000;

thread_local DWORD t_lastError = 0;

} // namespace

namespace plat {

DWORD HandleObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    uintptr_t value = g_nextHandle;
    g_nextHandle += 4;
    // Stay clear of the pseudo-handles and of the registry roots at 0x80000000.
    if (g_nextHandle >= 0x7FFF0000u) g_nextHandle = 0x1000;
    Handles()[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    auto it = Handles().find(reinterpret_cast<uintptr_t>(handle));
    return it == Handles().end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle) {
    std::shared_ptr<HandleObject> object;
    {
        std::lock_guard<std::mutex> lock(g_handleLock);
        auto it = Handles().find(reinterpret_cast<uintptr_t>(handle));
        if (it == Handles().end()) return false;
        object = std::move(it->second);
        Handles().erase(it);
    }
    object->Close();
    return true; // the destructor runs here, outside the table lock, unless a call still holds it
}

DWORD ErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace plat

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD code) {
    t_lastError = code;
}

BOOL CloseHandle(HANDLE handle) {
    // Pseudo-handles of the current thread and process need no closing.
    if (handle == GetCurrentThread() || handle == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
        return TRUE;
    if (!plat::ReleaseHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
