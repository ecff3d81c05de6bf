/*
 * Holds the process-wide present callback in an atomic, so threads can set and fetch it without a
 * lock; it is null until set.
 */
#include "present.h"

#include <atomic>

namespace {
std::atomic<plat::PresentFn> g_present{nullptr};
}

namespace plat {
void SetPresentFn(PresentFn fn) { g_present.store(fn); }
PresentFn GetPresentFn() { return g_present.load(); }
} // namespace plat
