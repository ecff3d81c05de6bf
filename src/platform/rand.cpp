// The C runtime's classic random sequence, which the game rules depend on.
#include "win32_sys.h"

#include <atomic>

namespace {
// On a line of its own: the server draws it for every message it sends, and a neighbour written by
// another thread would cost it a cache miss each time.
struct alignas(64) RandWord {
    std::atomic<uint32_t> state{1};
};
RandWord g_rand;
std::atomic<uint32_t>& g_randState = g_rand.state;
} // namespace

void win_srand(unsigned int seed) {
    g_randState.store(seed, std::memory_order_relaxed);
}

unsigned int plat::RandState() {
    return g_randState.load(std::memory_order_relaxed);
}

int win_rand() {
    uint32_t state = g_randState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_randState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}
