/*
 * Keeps a copy of the last picture of each window and passes frames to one replaceable present
 * function. Frames and drawn blocks are copied into the window's entry in g_shown under
 * g_shownMutex, then either handed on at once or marked changed for a later call. The function
 * pointer and the refresh period are atomics, so they are read without that lock. With no function
 * set the copies are still kept and can be read back.
 */
#include "display/present.h"

#include "win32_time.h"
#include "win32_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::atomic<plat::PresentFn> g_present{nullptr};

// Rows are packed with no gap, so the width doubles as the pitch wherever this image is handed on.
struct ShownImage {
    explicit ShownImage(HWND w) : window(w) {}
    HWND window;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool changed = false; // drawn into since it was last handed to the present function
};

// Lock order: this lock, then the window layer's (GetClientRect, the present function).
std::mutex g_shownMutex;
std::vector<ShownImage> g_shown; // a handful: one per window that presented or was drawn into

// The caller must hold g_shownMutex. The pointer goes into the vector, so adding or erasing an
// entry can invalidate it.
ShownImage* FindShown(HWND window) {
    for (ShownImage& s : g_shown)
        if (s.window == window) return &s;
    return nullptr;
}

// Sizes an image, keeping it black when it changes size.
void Resize(ShownImage& s, int width, int height) {
    if (s.width == width && s.height == height) return;
    s.width = width;
    s.height = height;
    s.pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
}

// Copies a frame into the window's shown image; changed: it is still to be shown.
void SetShownImage(HWND window, const uint32_t* pixels, int width, int height, int pitch, bool changed) {
    std::lock_guard<std::mutex> lock(g_shownMutex);
    ShownImage* s = FindShown(window);
    if (!s) s = &g_shown.emplace_back(window);
    Resize(*s, width, height);
    // Goes row by row because the source pitch may exceed the width, while the stored rows are
    // packed.
    for (int y = 0; y < height; ++y)
        std::memcpy(s->pixels.data() + size_t(y) * width, pixels + size_t(y) * pitch, size_t(width) * 4);
    s->changed = changed;
}

} // namespace

namespace plat {

void SetPresentFn(PresentFn fn) {
    g_present.store(fn);
}

namespace {
std::atomic<double> g_refreshPeriodMs{0.0};
} // namespace

void SetRefreshPeriodMs(double ms) {
    // Zero, negative and NaN periods all become 0, which Wait takes as no pacing.
    g_refreshPeriodMs.store(ms > 0 ? ms : 0.0);
}

double RefreshPeriodMs() {
    return g_refreshPeriodMs.load();
}

void RefreshPacer::Wait() {
    const double period = RefreshPeriodMs();
    if (period <= 0 || ClockIsManual()) return;
    using Ms = std::chrono::duration<double, std::milli>;
    const double now = Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (now < nextDue_) {
        std::this_thread::sleep_for(Ms(nextDue_ - now));
        // Steps from the due time, not the wake-up time, so late wake-ups don't add up: with a
        // period of 16, due at 100 and called at 90, the next due time is 116 even if the sleep
        // ended at 101.
        nextDue_ += period;
    } else {
        nextDue_ = now + period;
    }
}

PresentFn GetPresentFn() {
    return g_present.load();
}

void PresentFrame(HWND window, const uint32_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
    // The lock is released again before the present function runs, which here gets the caller's
    // pixels, not the stored copy.
    SetShownImage(window, pixels, width, height, pitch, false);
    if (PresentFn fn = GetPresentFn()) fn(window, pixels, width, height, pitch);
}

void PresentFrameLater(HWND window, const uint32_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
    SetShownImage(window, pixels, width, height, pitch, true);
}

bool BlitToShownImage(HWND window, int x, int y, const uint32_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    // Held through the present call below, which reads the stored pixels directly. The present
    // function must therefore not call back into anything here that takes this lock.
    std::lock_guard<std::mutex> lock(g_shownMutex);
    ShownImage* s = FindShown(window);
    if (!s) {
        RECT rc;
        if (!GetClientRect(window, &rc) || rc.right <= 0 || rc.bottom <= 0) return false;
        s = &g_shown.emplace_back(window);
        Resize(*s, rc.right, rc.bottom);
    }
    // Clips the block to the image: with x = -3 and width 10, x0 is 0 and x1 is 7, so 7 pixels are
    // copied starting 3 into each source row.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, s->width), y1 = std::min(y + height, s->height);
    for (int row = y0; row < y1; ++row)
        std::memcpy(s->pixels.data() + size_t(row) * s->width + x0,
                    pixels + size_t(row - y) * pitch + (x0 - x), size_t(std::max(x1 - x0, 0)) * 4);
    s->changed = true;
    // Shown at once where the present function can (the main thread); else at the next pump.
    if (PresentFn fn = GetPresentFn()) fn(window, s->pixels.data(), s->width, s->height, s->width);
    return true;
}

void PresentChangedShownImages() {
    PresentFn fn = GetPresentFn();
    // Returns before touching the flags, so changes stay marked until a function is set.
    if (!fn) return;
    std::lock_guard<std::mutex> lock(g_shownMutex);
    for (ShownImage& s : g_shown)
        if (s.changed) {
            fn(s.window, s.pixels.data(), s.width, s.height, s.width);
            s.changed = false;
        }
}

void PresentChangedShownImage(HWND window) {
    PresentFn fn = GetPresentFn();
    std::lock_guard<std::mutex> lock(g_shownMutex);
    ShownImage* s = FindShown(window);
    if (!s || !s->changed) return;
    s->changed = false;
    if (fn) fn(s->window, s->pixels.data(), s->width, s->height, s->width);
}

void ForgetShownImage(HWND window) {
    std::lock_guard<std::mutex> lock(g_shownMutex);
    g_shown.erase(std::remove_if(g_shown.begin(), g_shown.end(),
                                 [&](const ShownImage& s) { return s.window == window; }),
                  g_shown.end());
}

bool ReadShownImage(HWND window, std::vector<uint32_t>* pixels, int* width, int* height) {
    std::lock_guard<std::mutex> lock(g_shownMutex);
    ShownImage* s = FindShown(window);
    if (!s) return false;
    if (pixels) *pixels = s->pixels;
    if (width) *width = s->width;
    if (height) *height = s->height;
    return true;
}

bool ReadWindowImage(HWND window, uint32_t* pixels, size_t capacity, int* width, int* height) {
    std::lock_guard<std::mutex> lock(g_shownMutex);
    ShownImage* s = FindShown(window);
    if (!s) return false;
    if (width) *width = s->width;
    if (height) *height = s->height;
    // The capacity counts pixels, not bytes. A buffer that is null or too small is left alone, yet
    // the size is reported and the result is true, so a caller can ask for the size first.
    if (pixels && capacity >= s->pixels.size()) std::memcpy(pixels, s->pixels.data(), s->pixels.size() * 4);
    return true;
}

} // namespace plat
