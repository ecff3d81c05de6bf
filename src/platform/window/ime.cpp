// IME contexts: one per window, holding the open and conversion states the game sets. The text
// being composed and the last finished text come from SDL's editing and text events.
#include "imm.h"
#include "window/window_state.h"

#include <cstring>

namespace {

// Keeps per-window IME settings in a fixed table indexed by the window's slot, and hands out slot
// number plus one as the context handle. ImmGetContext binds a table entry to a window; the other
// calls turn the handle back into that entry through FromHandle. The composed and finished texts
// are not kept here: they are single strings in the shared window state, so the handle only
// decides whether they may be read. The window state's mutex guards both the table and the texts.
struct ImeContext {
    HWND hwnd = nullptr;
    BOOL open = FALSE;
    DWORD conversion = 0;
    DWORD sentence = 0;
};

ImeContext g_contexts[plat::win::kMaxWindows];

// Call with the window state's lock held. Zero is rejected, so a null handle fails, and so does an
// entry whose window no longer exists.
ImeContext* FromHandle(HIMC h) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v < 1 || v > plat::win::kMaxWindows) return nullptr;
    ImeContext* c = &g_contexts[v - 1];
    return plat::win::Find(c->hwnd) ? c : nullptr;
}

} // namespace

using namespace plat::win;

HIMC ImmGetContext(HWND hwnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    if (!Find(hwnd)) return nullptr;
    int slot = static_cast<int>(reinterpret_cast<uintptr_t>(hwnd) & 0xFFFF) - 1;
    ImeContext& c = g_contexts[slot];
    // A slot can pass to a new window with a different handle; the entry then starts afresh
    // instead of inheriting the old window's open and conversion states.
    if (c.hwnd != hwnd) c = ImeContext{hwnd};
    return reinterpret_cast<HIMC>(static_cast<uintptr_t>(slot + 1));
}

BOOL ImmReleaseContext(HWND, HIMC) {
    return TRUE;
}

BOOL ImmSetOpenStatus(HIMC h, BOOL open) {
    std::lock_guard<std::mutex> lock(S().mu);
    ImeContext* c = FromHandle(h);
    if (!c) return FALSE;
    c->open = open ? TRUE : FALSE;
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC h) {
    std::lock_guard<std::mutex> lock(S().mu);
    ImeContext* c = FromHandle(h);
    return c ? c->open : FALSE;
}

BOOL ImmSetConversionStatus(HIMC h, DWORD conversion, DWORD sentence) {
    std::lock_guard<std::mutex> lock(S().mu);
    ImeContext* c = FromHandle(h);
    if (!c) return FALSE;
    c->conversion = conversion;
    c->sentence = sentence;
    return TRUE;
}

BOOL ImmGetConversionStatus(HIMC h, LPDWORD conversion, LPDWORD sentence) {
    std::lock_guard<std::mutex> lock(S().mu);
    ImeContext* c = FromHandle(h);
    if (!c) return FALSE;
    if (conversion) *conversion = c->conversion;
    if (sentence) *sentence = c->sentence;
    return TRUE;
}

LONG ImmGetCompositionStringA(HIMC h, DWORD index, LPVOID buffer, DWORD size) {
    std::lock_guard<std::mutex> lock(S().mu);
    if (!FromHandle(h)) return IMM_ERROR_GENERAL;
    const std::string* s;
    if (index == GCS_COMPSTR)
        s = &S().compositionText;
    else if (index == GCS_RESULTSTR)
        s = &S().resultText;
    else
        return IMM_ERROR_NODATA;
    // A zero size asks for the length in bytes. Otherwise at most size bytes are copied with no
    // terminator: "abc" into 2 bytes gives "ab" and returns 2.
    if (size == 0) return static_cast<LONG>(s->size());
    if (!buffer) return IMM_ERROR_GENERAL;
    size_t n = s->size() < size ? s->size() : size;
    memcpy(buffer, s->data(), n);
    return static_cast<LONG>(n);
}
