// GDI objects in one fixed table under a lock: window and memory contexts, bitmaps (decoded image
// files) and font descriptions. Handles carry a generation, so a stale handle is refused.
#include "font/font_face.h"
#include "gdi.h"
#include "image/image_decode.h"
#include "display/present.h"
#include "win32_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Free is the zero value and the default of GdiObject::kind, so a table slot is free from start-up
// and again after being reset to GdiObject{}.
enum class Kind : uint8_t { Free, WindowDC, MemoryDC, Bitmap, Font };

// One record serves all kinds, and a kind uses only some of the fields. Contexts refer to their
// bitmap and font by slot index, not by handle; the index stays good because a slot with
// selections above zero is not freed.
struct GdiObject {
    Kind kind = Kind::Free;
    // Outlives the object: FreeSlot keeps it and Allocate raises it, which is what tells an old
    // handle from a new one on the same slot.
    uint16_t gen = 0;
    HWND window = nullptr;   // window contexts
    int selectedBitmap = -1; // memory contexts: slot of the selected bitmap
    int selectedFont = -1;
    int selections = 0;   // bitmaps and fonts: contexts they are selected into
    bool deleted = false; // DeleteObject came while still selected
    plat::Image image;    // bitmaps
};

// A handle has 12 bits for the slot, so this can't go beyond 4096 without slot numbers running
// into the generation bits.
constexpr int kMaxObjects = 1024;
constexpr uintptr_t kHandleTag = 0x40000000u;
// The "default bitmap" a new memory context holds, as a handle that SelectObject can take back.
const HGDIOBJ kDefaultBitmap = reinterpret_cast<HGDIOBJ>(uintptr_t(0x7180));

// Guards the whole table. The helpers below don't lock and expect the caller to hold it; since
// std::mutex is not recursive, one public function here must not call another while holding it.
std::mutex g_mutex;
GdiObject g_objects[kMaxObjects];

// Layout: slot in bits 0-11, generation in bits 12-27, tag above. Slot 5 in generation 1 gives
// 0x40001005.
HANDLE MakeHandle(int slot) {
    return reinterpret_cast<HANDLE>(kHandleTag | uintptr_t(g_objects[slot].gen) << 12 | uintptr_t(slot));
}

// The slot of a live handle, or -1.
int SlotOf(const void* h) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Drops the slot and generation bits and compares the rest, so null and the stock values fail
    // here before anything indexes the table.
    if ((v & ~uintptr_t(0x0FFFFFFF)) != kHandleTag) return -1;
    int slot = int(v & 0xFFF);
    if (slot >= kMaxObjects || g_objects[slot].kind == Kind::Free || g_objects[slot].deleted) return -1;
    // With slot 5 reused as generation 2, the old 0x40001005 still carries 1 and is refused.
    if (uint16_t((v >> 12) & 0xFFFF) != g_objects[slot].gen) return -1;
    return slot;
}

bool IsStock(const void* h) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    return (v >= 0x7100 && v <= 0x7114) || h == kDefaultBitmap;
}

// Linear search for the first free slot; -1 when there is none. The generation is read before the
// record is reset, then stored one higher, wrapping from 65535 to 0.
int Allocate(Kind kind) {
    for (int i = 0; i < kMaxObjects; ++i)
        if (g_objects[i].kind == Kind::Free) {
            uint16_t gen = uint16_t((g_objects[i].gen + 1) & 0xFFFF);
            g_objects[i] = GdiObject{};
            g_objects[i].kind = kind;
            g_objects[i].gen = gen;
            return i;
        }
    fprintf(stderr, "gdi: object table full\n");
    return -1;
}

// Resetting the record also releases a bitmap's pixels. The generation is put back for the next
// Allocate to count on from.
void FreeSlot(int slot) {
    uint16_t gen = g_objects[slot].gen;
    g_objects[slot] = GdiObject{};
    g_objects[slot].gen = gen;
}

// Lets go of a bitmap or font selected into a context; frees it when it was deleted meanwhile.
void Deselect(int slot) {
    // Contexts hold -1 when nothing is selected, so callers pass their field unchecked.
    if (slot < 0) return;
    GdiObject& o = g_objects[slot];
    if (o.selections > 0) o.selections--;
    if (o.selections == 0 && o.deleted) FreeSlot(slot);
}

struct ResourceFile {
    const char* name;
    const char* file;
};
constexpr ResourceFile kBitmapResources[] = {
    {"IDB_LOADING_JAPAN", "image\\loading\\splash.png"},
    {"IDB_LOADIMG", "image\\loading\\lamp.png"},
    {"IDB_LOADINGLAMP", "image\\loading\\lamp_glow.png"},
};

// Appends to out in 64 KiB chunks. Over 64 MiB in total, or with nothing read, it returns false;
// out may then hold part of the file.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    FILE* f = win_fopen(path, "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (out->size() + n > (64u << 20)) { // no bitmap resource is anywhere near this
            fclose(f);
            return false;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    fclose(f);
    return !out->empty();
}

} // namespace

// Each call takes a new slot, even for the same window, and the slot stays taken until ReleaseDC.
HDC GetDC(HWND window) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int slot = Allocate(Kind::WindowDC);
    if (slot < 0) return nullptr;
    g_objects[slot].window = window;
    return static_cast<HDC>(MakeHandle(slot));
}

int ReleaseDC(HWND, HDC dc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int slot = SlotOf(dc);
    if (slot < 0 || g_objects[slot].kind != Kind::WindowDC) return 0;
    // Must come before FreeSlot, which wipes selectedFont; the font's count would otherwise never
    // drop and a deleted font would keep its slot.
    Deselect(g_objects[slot].selectedFont);
    FreeSlot(slot);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int slot = Allocate(Kind::MemoryDC);
    return slot < 0 ? nullptr : static_cast<HDC>(MakeHandle(slot));
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int slot = SlotOf(dc);
    if (slot < 0 || g_objects[slot].kind != Kind::MemoryDC) return FALSE;
    Deselect(g_objects[slot].selectedBitmap);
    Deselect(g_objects[slot].selectedFont);
    FreeSlot(slot);
    return TRUE;
}

// Returns what was selected before, so the caller can restore it later.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int d = SlotOf(dc);
    if (d < 0) return nullptr;
    GdiObject& ctx = g_objects[d];
    if (object == kDefaultBitmap) {
        if (ctx.kind != Kind::MemoryDC) return nullptr;
        // The old handle is returned even if its bitmap was deleted while selected; Deselect then
        // frees that bitmap, and SlotOf refuses the value from there on.
        HGDIOBJ old = ctx.selectedBitmap >= 0 ? MakeHandle(ctx.selectedBitmap) : kDefaultBitmap;
        Deselect(ctx.selectedBitmap);
        ctx.selectedBitmap = -1;
        return old;
    }
    if (IsStock(object)) return object; // brushes and pens: nothing draws with them
    int o = SlotOf(object);
    if (o < 0) return nullptr;
    if (g_objects[o].kind == Kind::Bitmap) {
        // A bitmap goes into one memory context at a time.
        if (ctx.kind != Kind::MemoryDC) return nullptr;
        // Without this, selecting the same bitmap again would be refused by the next check, as its
        // count is already 1.
        if (ctx.selectedBitmap == o) return object;
        if (g_objects[o].selections > 0) return nullptr;
        HGDIOBJ old = ctx.selectedBitmap >= 0 ? MakeHandle(ctx.selectedBitmap) : kDefaultBitmap;
        Deselect(ctx.selectedBitmap);
        ctx.selectedBitmap = o;
        g_objects[o].selections++;
        return old;
    }
    if (g_objects[o].kind == Kind::Font) {
        HGDIOBJ old = ctx.selectedFont >= 0 ? MakeHandle(ctx.selectedFont) : nullptr;
        Deselect(ctx.selectedFont);
        ctx.selectedFont = o;
        g_objects[o].selections++;
        // A context starts with no font, so the first selection returns the new font itself: null
        // would read as failure. Selecting that value again later leaves the same font in place.
        return old ? old : object;
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (IsStock(object)) return TRUE;
    int o = SlotOf(object);
    if (o < 0 || (g_objects[o].kind != Kind::Bitmap && g_objects[o].kind != Kind::Font)) return FALSE;
    // A selected object keeps its slot and pixels until the last Deselect, but SlotOf refuses its
    // handle at once, so a second DeleteObject returns FALSE.
    if (g_objects[o].selections > 0)
        g_objects[o].deleted = true;
    else
        FreeSlot(o);
    return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int o = SlotOf(object);
    if (o < 0 || g_objects[o].kind != Kind::Bitmap) return 0;
    // A null buffer asks for the size needed.
    if (!out) return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) return 0;
    const plat::Image& img = g_objects[o].image;
    BITMAP bm{0, img.width, img.height, img.width * 4, 1, 32, nullptr};
    std::memcpy(out, &bm, sizeof bm);
    return int(sizeof(BITMAP));
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
    // Win32 passes integer resource ids in the pointer itself, below 0x10000; comparing one as a
    // string would read an invalid address.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr; // numeric ids: none of ours
    const char* file = nullptr;
    for (const ResourceFile& r : kBitmapResources)
        if (strcasecmp(r.name, name) == 0) file = r.file;
    if (!file) return nullptr;
    std::vector<uint8_t> data;
    plat::Image image;
    if (!ReadWholeFile(file, &data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!plat::ImageDecode(data.data(), data.size(), &image)) {
        SetLastError(ERROR_INVALID_DATA); // plat::ImageLastError says why
        return nullptr;
    }
    // Reading and decoding are done before the lock is taken, so other GDI calls don't wait on the
    // disk.
    std::lock_guard<std::mutex> lock(g_mutex);
    int slot = Allocate(Kind::Bitmap);
    if (slot < 0) return nullptr;
    g_objects[slot].image = std::move(image);
    return static_cast<HBITMAP>(MakeHandle(slot));
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    if (rop != SRCCOPY || width <= 0 || height <= 0) return FALSE;
    HWND window = nullptr;
    std::vector<uint32_t> block;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        int d = SlotOf(dst), s = SlotOf(src);
        if (d < 0 || s < 0 || g_objects[s].kind != Kind::MemoryDC || g_objects[s].selectedBitmap < 0)
            return FALSE;
        const plat::Image& from = g_objects[g_objects[s].selectedBitmap].image;
        // Clip the source block to the bitmap, moving the destination with it.
        int sx0 = std::max(srcX, 0), sy0 = std::max(srcY, 0);
        int sx1 = std::min(srcX + width, from.width), sy1 = std::min(srcY + height, from.height);
        // Nothing of the source is left to copy, which counts as success.
        if (sx0 >= sx1 || sy0 >= sy1) return TRUE;
        // With srcX = -10, width = 100 and a bitmap 64 wide, columns 0 to 64 remain: x moves right
        // by 10 and width becomes 64.
        x += sx0 - srcX;
        y += sy0 - srcY;
        width = sx1 - sx0;
        height = sy1 - sy0;
        const uint32_t* first = from.pixels.data() + size_t(sy0) * from.width + sx0;
        if (g_objects[d].kind == Kind::MemoryDC) {
            if (g_objects[d].selectedBitmap < 0) return FALSE;
            plat::Image& to = g_objects[g_objects[d].selectedBitmap].image;
            // Source and destination may be the same context, hence the same bitmap; going through
            // a copy keeps overlapping blocks from reading pixels already overwritten.
            std::vector<uint32_t> copy;
            for (int row = 0; row < height; ++row)
                copy.insert(copy.end(), first + size_t(row) * from.width,
                            first + size_t(row) * from.width + width);
            for (int row = 0; row < height; ++row) {
                int ty = y + row;
                if (ty < 0 || ty >= to.height) continue;
                for (int col = 0; col < width; ++col) {
                    int tx = x + col;
                    if (tx >= 0 && tx < to.width)
                        to.pixels[size_t(ty) * to.width + tx] = copy[size_t(row) * width + col];
                }
            }
            return TRUE;
        }
        if (g_objects[d].kind != Kind::WindowDC) return FALSE;
        window = g_objects[d].window;
        // The pixels are copied out under the lock because the bitmap may be freed once it is
        // released; the blit to the window then runs without holding the table.
        block.resize(size_t(width) * height);
        for (int row = 0; row < height; ++row)
            std::memcpy(block.data() + size_t(row) * width, first + size_t(row) * from.width,
                        size_t(width) * 4);
    }
    for (uint32_t& p : block)
        p |= 0xFF000000u; // bitmaps are opaque on screen
    return plat::BlitToShownImage(window, x, y, block.data(), width, height, width) ? TRUE : FALSE;
}

// The arguments are ignored: the slot records only that it is a font, which is enough to select
// and delete it.
HFONT CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int slot = Allocate(Kind::Font);
    return slot < 0 ? nullptr : static_cast<HFONT>(MakeHandle(slot));
}

int AddFontResourceExA(LPCSTR file, DWORD, PVOID) {
    if (!file || !*file) return 0;
    return plat::FontAddPrivateFile(plat::HostPath(file)) ? 1 : 0;
}
