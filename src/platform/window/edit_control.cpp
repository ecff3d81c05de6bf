// The EDIT control: a UTF-8 text with a selection and a caret. Typing is limited to the text
// limit in bytes (a character that does not fit is refused whole); WM_SETTEXT is not limited and
// puts the caret at the start. Positions never fall inside a UTF-8 sequence.
#include "window/window_state.h"
#include "imm.h"

#include <algorithm>
#include <cstring>

namespace plat::win {
namespace {

// Handles the messages of a text field. EditWndProc passes typing, keys and clipboard commands to
// helpers, which reach the window's EditState through Locked and edit its text mainly through
// ReplaceSelection. The anchor and the caret are byte offsets in either order, and the selection
// is what lies between them. Locked holds the mutex of S(), which is not recursive, so a clipboard
// helper or a second Locked must not be entered while one is alive.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes that cannot lead a valid sequence, such as 0xC0 or 0xFF, count as one, so they never claim
// the bytes after them.
int SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// Clamps pos into the text, then steps back to the start of the character it falls in. In "aé" (3
// bytes) position 2 becomes 1, while 3, the end, stays.
int Snap(const std::string& t, int pos) {
    pos = std::clamp(pos, 0, static_cast<int>(t.size()));
    while (pos > 0 && pos < static_cast<int>(t.size()) && IsContinuation(t[pos]))
        --pos;
    return pos;
}

int PrevPos(const std::string& t, int pos) {
    if (pos <= 0) return 0;
    --pos;
    while (pos > 0 && IsContinuation(t[pos]))
        --pos;
    return pos;
}

int NextPos(const std::string& t, int pos) {
    int n = static_cast<int>(t.size());
    if (pos >= n) return n;
    ++pos;
    while (pos < n && IsContinuation(t[pos]))
        ++pos;
    return pos;
}

// The longest prefix of whole sequences of s that fits in room bytes.
size_t FittingPrefix(const std::string& s, long room) {
    size_t used = 0;
    while (used < s.size()) {
        size_t len = static_cast<size_t>(SequenceLength(static_cast<unsigned char>(s[used])));
        // A sequence cut off by the end of s counts with the bytes it has, so used never passes
        // s.size().
        if (used + len > s.size()) len = s.size() - used;
        // With "aé" and room 2, the first byte fits but 1 + 2 exceeds 2, so the result is 1.
        if (static_cast<long>(used + len) > room) break;
        used += len;
    }
    return used;
}

// Edit state is reached under the lock; callbacks into the clipboard happen outside it.
struct Locked {
    // Initialized before the constructor body runs, so Find and all use of e happen under the
    // lock, until this object is destroyed.
    std::unique_lock<std::mutex> lock{S().mu};
    // Stays null when the window is gone or has no edit state; callers must check it before use.
    EditState* e = nullptr;
    DWORD style = 0;
    explicit Locked(HWND hwnd) {
        if (Window* w = Find(hwnd)) {
            e = w->edit.get();
            style = w->style;
        }
    }
};

// Replaces the selection and leaves an empty one just after the inserted text. The caller holds
// the lock and decides whether ES_READONLY applies; an empty s simply deletes.
void ReplaceSelection(EditState& e, const std::string& s, bool limited) {
    int a = std::min(e.anchor, e.caret), b = std::max(e.anchor, e.caret);
    std::string insert = s;
    if (limited) {
        // The selected bytes are given back first: limit 10, 8 bytes of text and 3 selected leave
        // room for 5. Text set by WM_SETTEXT may already exceed the limit; room is then taken as 0
        // if negative, and the selection is still removed.
        long room = static_cast<long>(e.limit) - static_cast<long>(e.text.size() - (b - a));
        insert.resize(FittingPrefix(s, room < 0 ? 0 : room));
    }
    e.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
    e.anchor = e.caret = a + static_cast<int>(insert.size());
}

std::string Selected(const EditState& e) {
    int a = std::min(e.anchor, e.caret), b = std::max(e.anchor, e.caret);
    return e.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
}

void CopyToClipboard(HWND hwnd, const std::string& s) {
    // An empty selection leaves the clipboard's present content alone.
    if (s.empty() || !OpenClipboard(hwnd)) return;
    EmptyClipboard();
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, s.size() + 1)) {
        if (char* p = static_cast<char*>(GlobalLock(mem))) {
            memcpy(p, s.c_str(), s.size() + 1);
            GlobalUnlock(mem);
            SetClipboardData(CF_TEXT, mem);
        } else {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
}

std::string ClipboardText(HWND hwnd) {
    std::string out;
    if (!OpenClipboard(hwnd)) return out;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            // The block's size bounds the scan, in case the text has no terminator.
            out.assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

void Paste(HWND hwnd) {
    // Fetched before the lock is taken, since the clipboard may call back into the window layer.
    std::string s = ClipboardText(hwnd);
    Locked l(hwnd);
    if (l.e && !(l.style & ES_READONLY)) ReplaceSelection(*l.e, s, true);
}

void CopyOrCut(HWND hwnd, bool cut) {
    std::string s;
    {
        Locked l(hwnd);
        if (!l.e) return;
        s = Selected(*l.e);
        // In a read-only field a cut still copies but removes nothing.
        if (cut && !(l.style & ES_READONLY)) ReplaceSelection(*l.e, "", false);
    }
    CopyToClipboard(hwnd, s);
}

LRESULT OnChar(HWND hwnd, WPARAM ch) {
    // Ctrl+C, Ctrl+V and Ctrl+X arrive as codes 3, 22 and 24. They are handled before Locked below
    // because their helpers take the same lock.
    switch (ch) {
    case 3:
        CopyOrCut(hwnd, false);
        return 0;
    case 22:
        Paste(hwnd);
        return 0;
    case 24:
        CopyOrCut(hwnd, true);
        return 0;
    default:
        break;
    }
    Locked l(hwnd);
    if (!l.e || (l.style & ES_READONLY)) return 0;
    EditState& e = *l.e;
    if (ch == 1) { // Ctrl+A selects all
        e.anchor = 0;
        e.caret = static_cast<int>(e.text.size());
        return 0;
    }
    if (ch == 8) {
        e.pending.clear();
        // With nothing selected, Backspace selects the character before the caret, so the whole
        // sequence goes at once; at position 0 nothing is removed.
        if (e.anchor == e.caret) e.anchor = PrevPos(e.text, e.caret);
        ReplaceSelection(e, "", false);
        return 0;
    }
    // A Tab is typed into the text as a Windows edit control outside a dialog does: the login
    // fields move on when they find one. Other control characters insert nothing.
    if (ch > 0xFF || (ch < 0x20 && ch != '\t') || ch == 0x7F) return 0;
    unsigned char b = static_cast<unsigned char>(ch);
    // Characters arrive one byte per message and gather in pending. A continuation byte without a
    // lead is dropped, and a new lead or ASCII byte discards an unfinished sequence.
    if (b >= 0x80 && b < 0xC0) { // a continuation byte
        if (e.pending.empty()) return 0;
        e.pending.push_back(static_cast<char>(b));
    } else {
        e.pending.assign(1, static_cast<char>(b));
    }
    // For "é" the byte 0xC3 waits here with 1 of 2 bytes, and 0xA9 completes it.
    if (static_cast<int>(e.pending.size()) < SequenceLength(static_cast<unsigned char>(e.pending[0])))
        return 0;
    std::string seq;
    seq.swap(e.pending);
    int a = std::min(e.anchor, e.caret), z = std::max(e.anchor, e.caret);
    // Checked before anything is replaced, so a refused character also leaves the selection
    // intact: limit 10, 9 bytes and no selection refuse "é", as 9 + 2 is 11.
    if (static_cast<long>(e.text.size()) - (z - a) + static_cast<long>(seq.size()) > e.limit) return 0;
    ReplaceSelection(e, seq, false);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM vk) {
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // The clipboard shortcuts come before Locked for the same reason as in OnChar.
    if (vk == VK_INSERT && ctrl) {
        CopyOrCut(hwnd, false);
        return 0;
    }
    if (vk == VK_INSERT && shift) {
        Paste(hwnd);
        return 0;
    }
    if (vk == VK_DELETE && shift) {
        CopyOrCut(hwnd, true);
        return 0;
    }
    Locked l(hwnd);
    if (!l.e) return 0;
    EditState& e = *l.e;
    int n = static_cast<int>(e.text.size());
    int to = e.caret;
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to its edge on that side instead
        // of moving one character.
        if (!shift && e.anchor != e.caret)
            to = std::min(e.anchor, e.caret);
        else
            to = PrevPos(e.text, e.caret);
        break;
    case VK_RIGHT:
        if (!shift && e.anchor != e.caret)
            to = std::max(e.anchor, e.caret);
        else
            to = NextPos(e.text, e.caret);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n;
        break;
    case VK_DELETE:
        if (l.style & ES_READONLY) return 0;
        // Selects the character after the caret so that the replacement deletes it; at the end of
        // the text nothing happens.
        if (e.anchor == e.caret) e.caret = NextPos(e.text, e.caret);
        ReplaceSelection(e, "", false);
        return 0;
    default:
        return 0;
    }
    e.caret = to;
    // With Shift the anchor stays put, so the selection stretches to the new caret.
    if (!shift) e.anchor = to;
    return 0;
}

} // namespace

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        return OnChar(hwnd, wParam);
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, wParam);
    case WM_PASTE:
        Paste(hwnd);
        return 0;
    case WM_COPY:
        CopyOrCut(hwnd, false);
        return 0;
    case WM_CUT:
        CopyOrCut(hwnd, true);
        return 0;
    case WM_CLEAR: {
        Locked l(hwnd);
        if (l.e && !(l.style & ES_READONLY)) ReplaceSelection(*l.e, "", false);
        return 0;
    }
    case WM_IME_COMPOSITION: {
        if (!(lParam & GCS_RESULTSTR)) return 0;
        // Copied in a scope of its own: Locked below takes the same mutex and would deadlock if
        // this guard were still held.
        std::string result;
        {
            std::lock_guard<std::mutex> lock(S().mu);
            result = S().resultText;
        }
        Locked l(hwnd);
        if (l.e && !(l.style & ES_READONLY)) ReplaceSelection(*l.e, result, true);
        return 0;
    }
    // Applies to read-only fields too. Clearing pending keeps a half-typed character from being
    // completed inside the new text.
    case WM_SETTEXT: {
        Locked l(hwnd);
        if (!l.e) return FALSE;
        l.e->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        l.e->anchor = l.e->caret = 0;
        l.e->pending.clear();
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        int size = static_cast<int>(wParam);
        if (!out || size <= 0) return 0;
        Locked l(hwnd);
        if (!l.e) {
            out[0] = 0;
            return 0;
        }
        // One byte is kept for the terminator, and Snap avoids splitting a character: "aé" into a
        // 3-byte buffer allows 2 bytes, so just "a" is copied and 1 returned.
        int count = std::min(static_cast<int>(l.e->text.size()), size - 1);
        count = Snap(l.e->text, count);
        memcpy(out, l.e->text.data(), static_cast<size_t>(count));
        out[count] = 0;
        return count;
    }
    case WM_GETTEXTLENGTH: {
        Locked l(hwnd);
        return l.e ? static_cast<LRESULT>(l.e->text.size()) : 0;
    }
    case EM_GETSEL: {
        Locked l(hwnd);
        if (!l.e) return 0;
        DWORD a = static_cast<DWORD>(std::min(l.e->anchor, l.e->caret));
        DWORD b = static_cast<DWORD>(std::max(l.e->anchor, l.e->caret));
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
        // The packed result has 16 bits for each offset; larger ones give -1 and can be read only
        // through the pointers.
        return (a > 0xFFFF || b > 0xFFFF) ? -1 : static_cast<LRESULT>(MAKELONG(a, b));
    }
    case EM_SETSEL: {
        Locked l(hwnd);
        if (!l.e) return 0;
        EditState& e = *l.e;
        int n = static_cast<int>(e.text.size());
        int start = static_cast<int>(static_cast<intptr_t>(wParam));
        int end = static_cast<int>(lParam);
        if (start == -1) { // deselect, caret stays
            e.anchor = e.caret;
            return 0;
        }
        // A negative end means the end of the text, so 0 and -1 select everything. Start may lie
        // after end, which puts the caret at the left edge.
        if (end < 0 || end > n) end = n;
        if (start < 0 || start > n) start = n;
        e.anchor = Snap(e.text, start);
        e.caret = Snap(e.text, end);
        return 0;
    }
    // Neither the text limit nor ES_READONLY applies here; a null string changes nothing.
    case EM_REPLACESEL: {
        Locked l(hwnd);
        if (l.e && lParam) ReplaceSelection(*l.e, reinterpret_cast<const char*>(lParam), false);
        return 0;
    }
    case EM_LIMITTEXT: {
        Locked l(hwnd);
        // Zero asks for the largest limit. Text already longer than a new limit is not shortened.
        if (l.e) l.e->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        return 0;
    }
    case EM_GETLIMITTEXT: {
        Locked l(hwnd);
        return l.e ? l.e->limit : 0;
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace plat::win
