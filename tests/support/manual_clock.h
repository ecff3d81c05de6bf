// Puts the platform clock in manual mode for the life of the object (GetTickCount stands still
// until advanced), and back to real time after.
#pragma once

#include "win32_time.h"

namespace testing_support {

class ScopedManualClock {
  public:
    ScopedManualClock() { plat::ClockSetManual(true); }
    ~ScopedManualClock() { plat::ClockSetManual(false); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
};

// Sets a global for the life of the object and puts the old value back after.
template <class T> class ScopedValue {
  public:
    ScopedValue(T& target, T value) : target_(target), old_(target) { target_ = value; }
    ~ScopedValue() { target_ = old_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

  private:
    T& target_;
    T old_;
};

} // namespace testing_support
