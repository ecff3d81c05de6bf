// Words shared between the socket threads and the main thread. The records keep plain 32-bit
// fields (their layout is fixed); every access from more than one thread goes through these.
#pragma once

#include <atomic>
#include <cstdint>

template <class T> inline T AtomicGet(T& v) {
    return std::atomic_ref<T>(v).load();
}
template <class T> inline void AtomicSet(T& v, T x) {
    std::atomic_ref<T>(v).store(x);
}
template <class T> inline T AtomicAdd(T& v, T x) {
    return std::atomic_ref<T>(v).fetch_add(x) + x;
}
template <class T> inline T AtomicExchange(T& v, T x) {
    return std::atomic_ref<T>(v).exchange(x);
}

// Sets v to x when it holds expected: true when this caller changed it.
template <class T> inline bool AtomicReplace(T& v, T expected, T x) {
    return std::atomic_ref<T>(v).compare_exchange_strong(expected, x);
}

// Takes one from a positive count: true when there was one to take.
inline bool AtomicTakeOne(int32_t& v) {
    std::atomic_ref<int32_t> a(v);
    int32_t cur = a.load();
    while (cur > 0)
        if (a.compare_exchange_weak(cur, cur - 1)) return true;
    return false;
}
