// Global memory blocks and the clipboard. The clipboard keeps CF_TEXT (UTF-8) in memory, or on the
// desktop's clipboard once the window layer installs its backend.
#include "win32_sys.h"
#include "win32_thread.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

namespace {

// A block's header sits just before the memory the handle points at, so GMEM_FIXED callers can use
// the handle as the pointer, as on Windows.
struct BlockHeader {
    SIZE_T size;
    LONG locks;
    UINT flags;
    alignas(16) char data[1];
};
constexpr size_t kHeader = offsetof(BlockHeader, data);

std::mutex g_blockLock;
std::unordered_set<void*>& Blocks() {
    static auto* blocks = new std::unordered_set<void*>();
    return *blocks;
}

BlockHeader* HeaderOf(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(g_blockLock);
    if (!mem || !Blocks().count(mem)) return nullptr;
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(mem) - kHeader);
}

// The clipboard: who has it open and the CF_TEXT block it owns.
std::mutex g_clipLock;
DWORD g_openBy = 0;
HGLOBAL g_text = nullptr;
bool g_fetched = false; // the backend's text was taken in this open session
plat::ClipboardGetFn g_backendGet = nullptr;
plat::ClipboardSetFn g_backendSet = nullptr;

bool OpenedByCaller() {
    return g_openBy != 0 && g_openBy == GetCurrentThreadId();
}

HGLOBAL BlockFromText(const char* text, size_t length) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    if (!mem) return nullptr;
    char* p = static_cast<char*>(GlobalLock(mem));
    std::memcpy(p, text, length);
    p[length] = '\0';
    GlobalUnlock(mem);
    return mem;
}

void ReplaceText(HGLOBAL mem) {
    if (g_text && g_text != mem) GlobalFree(g_text);
    g_text = mem;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (bytes > (SIZE_T{1} << 40)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Always zeroed: cheap, and no caller sees stale bytes.
    auto* block = static_cast<BlockHeader*>(std::calloc(1, kHeader + (bytes ? bytes : 1)));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = bytes;
    block->flags = flags;
    std::lock_guard<std::mutex> lock(g_blockLock);
    Blocks().insert(block->data);
    return block->data;
}

LPVOID GlobalLock(HGLOBAL mem) {
    BlockHeader* block = HeaderOf(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    __atomic_add_fetch(&block->locks, 1, __ATOMIC_ACQ_REL);
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    BlockHeader* block = HeaderOf(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LONG left = __atomic_sub_fetch(&block->locks, 1, __ATOMIC_ACQ_REL);
    if (left < 0) __atomic_store_n(&block->locks, 0, __ATOMIC_RELEASE);
    SetLastError(ERROR_SUCCESS);
    return left > 0 ? TRUE : FALSE; // FALSE with no error: now unlocked
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (!mem) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_blockLock);
        if (!Blocks().erase(mem)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return mem; // the handle back means failure
        }
    }
    std::free(static_cast<char*>(mem) - kHeader);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    BlockHeader* block = HeaderOf(mem);
    return block ? block->size : 0;
}

BOOL OpenClipboard(HWND) {
    std::lock_guard<std::mutex> lock(g_clipLock);
    DWORD me = GetCurrentThreadId();
    if (g_openBy != 0 && g_openBy != me) return FALSE;
    if (g_openBy == 0) g_fetched = false;
    g_openBy = me;
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard<std::mutex> lock(g_clipLock);
    if (!OpenedByCaller()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    g_openBy = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard<std::mutex> lock(g_clipLock);
    if (!OpenedByCaller()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    ReplaceText(nullptr);
    if (g_backendSet) g_backendSet("");
    return TRUE;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard<std::mutex> lock(g_clipLock);
    if (!OpenedByCaller()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (format != CF_TEXT) return nullptr;
    if (g_backendGet && !g_fetched) {
        // The desktop's clipboard may have changed since the last session: take its text afresh,
        // once, so a handle given out stays valid until the clipboard is closed.
        g_fetched = true;
        char* text = g_backendGet();
        ReplaceText(text && *text ? BlockFromText(text, std::strlen(text)) : nullptr);
        std::free(text);
    }
    return g_text;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
    std::lock_guard<std::mutex> lock(g_clipLock);
    if (!OpenedByCaller()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (format != CF_TEXT || !HeaderOf(mem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ReplaceText(mem); // the clipboard owns the block from here on
    if (g_backendSet) {
        BlockHeader* block = HeaderOf(mem);
        std::string text(block->data, strnlen(block->data, block->size));
        g_backendSet(text.c_str());
    }
    return mem;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT) return FALSE;
    std::lock_guard<std::mutex> lock(g_clipLock);
    if (g_backendGet) {
        char* text = g_backendGet();
        bool any = text && *text;
        std::free(text);
        return any ? TRUE : FALSE;
    }
    return g_text ? TRUE : FALSE;
}

namespace plat {
void SetClipboardBackend(ClipboardGetFn get, ClipboardSetFn set) {
    std::lock_guard<std::mutex> lock(g_clipLock);
    g_backendGet = get;
    g_backendSet = set;
}
} // namespace plat
