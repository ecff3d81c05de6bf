// Re-entrant critical sections and the interlocked operations.
// The section keeps its owner's thread id and depth beside a plain mutex: the owner re-enters by
// counting, everyone else takes the mutex. A zero-filled section (a global never initialised)
// works as an initialised one.
#include "blocked_calls.h"
#include "win32_thread.h"

#include <cstring>

namespace {

DWORD Owner(const CRITICAL_SECTION* cs) {
    return __atomic_load_n(const_cast<const DWORD*>(&cs->OwningThread), __ATOMIC_ACQUIRE);
}
void SetOwner(CRITICAL_SECTION* cs, DWORD id) {
    __atomic_store_n(const_cast<DWORD*>(&cs->OwningThread), id, __ATOMIC_RELEASE);
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs) return;
    std::memset(static_cast<void*>(cs), 0, sizeof(*cs));
    pthread_mutex_init(&cs->mutex, nullptr);
    cs->initialized = TRUE;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
    InitializeCriticalSection(cs);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs || !cs->initialized) return;
    pthread_mutex_destroy(&cs->mutex);
    std::memset(static_cast<void*>(cs), 0, sizeof(*cs));
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    DWORD me = GetCurrentThreadId();
    if (Owner(cs) == me) {
        cs->RecursionCount = cs->RecursionCount + 1;
        return;
    }
    if (pthread_mutex_trylock(&cs->mutex) != 0) {
        plat::BlockedInCall waiting(plat::BlockedCall::LOCK);
        pthread_mutex_lock(&cs->mutex);
    }
    SetOwner(cs, me);
    cs->RecursionCount = 1;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    DWORD me = GetCurrentThreadId();
    if (Owner(cs) == me) {
        cs->RecursionCount = cs->RecursionCount + 1;
        return TRUE;
    }
    if (pthread_mutex_trylock(&cs->mutex) != 0) return FALSE;
    SetOwner(cs, me);
    cs->RecursionCount = 1;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    // Only the owner may leave; a stray leave would release someone else's lock.
    if (Owner(cs) != GetCurrentThreadId()) return;
    LONG depth = cs->RecursionCount - 1;
    cs->RecursionCount = depth;
    if (depth > 0) return;
    cs->RecursionCount = 0;
    SetOwner(cs, 0);
    pthread_mutex_unlock(&cs->mutex);
}

namespace plat {
bool IsCriticalSectionHeld(const CRITICAL_SECTION* cs) {
    return cs && Owner(cs) != 0;
}
} // namespace plat

LONG InterlockedExchange(volatile LONG* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedIncrement(volatile LONG* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedDecrement(volatile LONG* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
