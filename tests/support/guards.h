// Guards that put a process-wide value back when a test ends, also when a failed ASSERT ends it
// early, so suites pass in any order and repeated. Declare them first in a fixture (members are
// destroyed in reverse order: what the test made is gone before the value comes back).
#pragma once

#include "base/logger.h"
#include "win32_sys.h"
#include "win32_time.h"
#include "support/guards.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace testing_support {

// Sets a global for the life of the object and puts the old value back after.
template <class T> class ScopedValue {
  public:
    explicit ScopedValue(T& target) : target_(target), old_(target) {}
    ScopedValue(T& target, T value) : target_(target), old_(target) { target_ = value; }
    ~ScopedValue() { target_ = old_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

  private:
    T& target_;
    T old_;
};
template <class T> ScopedValue(T&) -> ScopedValue<T>;
template <class T, class U> ScopedValue(T&, U) -> ScopedValue<T>;

// The bytes of a plain global (an array, a record of plain fields) for the life of the object.
template <class T> class ScopedBytes {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    explicit ScopedBytes(T& target) : target_(target) { std::memcpy(old_, &target, sizeof(T)); }
    ~ScopedBytes() { std::memcpy(&target_, old_, sizeof(T)); }
    ScopedBytes(const ScopedBytes&) = delete;
    ScopedBytes& operator=(const ScopedBytes&) = delete;

  private:
    T& target_;
    alignas(T) unsigned char old_[sizeof(T)];
};

// A region's bytes as they were, put back when the object goes: for the tables too large for
// ScopedBytes's copy inside the object (the unit tables are tens of megabytes). The copy is made
// with memcpy into a buffer the process keeps for the next one: a fresh buffer at each test
// faulted in every page of it, and copying into a vector goes through the address sanitizer's
// memmove, which moves a byte at a time.
class SavedBytes {
  public:
    SavedBytes(void* at, size_t size);
    ~SavedBytes();
    SavedBytes(SavedBytes&& other) noexcept;
    SavedBytes(const SavedBytes&) = delete;
    SavedBytes& operator=(const SavedBytes&) = delete;
    SavedBytes& operator=(SavedBytes&&) = delete;
    const unsigned char* data() const { return copy_; }
    size_t size() const { return size_; }

  private:
    void* at_;
    size_t size_;
    size_t capacity_;
    unsigned char* copy_;
};

// A global a class names through a reference to another file's storage is guarded as that
// storage.
template <class T> class ScopedBytes<T&> : public ScopedBytes<T> {
  public:
    using ScopedBytes<T>::ScopedBytes;
};

// The platform clock in manual mode for the life of the object (GetTickCount stands still until the
// test advances it or sleeps), from `startMs` when given; after, the clock's mode, time and epoch
// are what they were.
class ScopedManualClock {
  public:
    ScopedManualClock()
        : wasManual_(plat::ClockIsManual()), ms_(plat::ClockManualMs()), epoch_(plat::ClockEpoch()) {
        plat::ClockSetManual(true);
    }
    explicit ScopedManualClock(ULONGLONG startMs) : ScopedManualClock() { plat::ClockSetMs(startMs); }
    ~ScopedManualClock() {
        if (wasManual_) {
            plat::ClockSetMs(ms_);
            plat::ClockSetEpoch(epoch_);
        } else {
            plat::ClockSetManual(false);
        }
    }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

  private:
    bool wasManual_;
    ULONGLONG ms_;
    time_t epoch_;
};

// The game's random sequence (win_rand) put back after the test; seeded for it when a seed is
// given, so the rolls of the game rules are known.
class ScopedRandState {
  public:
    ScopedRandState() : saved_(plat::RandState()) {}
    explicit ScopedRandState(unsigned seed) : ScopedRandState() { win_srand(seed); }
    ~ScopedRandState() { win_srand(saved_); }
    ScopedRandState(const ScopedRandState&) = delete;
    ScopedRandState& operator=(const ScopedRandState&) = delete;

  private:
    unsigned saved_;
};

// An environment variable set (or, with nullptr, unset) for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const char* value) {
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// The device globals (lpD3D, lpD3DDevice, the present parameters and display mode, the window
// flag and screen size, the shared line, fonts and post-process) as they were, after the test.
// The test releases what it made itself; the guard only puts the pointers back.
class ScopedDeviceGlobals {
  public:
    ScopedDeviceGlobals();
    ~ScopedDeviceGlobals();
    ScopedDeviceGlobals(const ScopedDeviceGlobals&) = delete;
    ScopedDeviceGlobals& operator=(const ScopedDeviceGlobals&) = delete;

  private:
    struct Saved;
    Saved* saved_;
};

// smConfig as it was, after the test.
class ScopedConfig {
  public:
    ScopedConfig();
    ~ScopedConfig();
    ScopedConfig(const ScopedConfig&) = delete;
    ScopedConfig& operator=(const ScopedConfig&) = delete;

  private:
    struct Saved;
    Saved* saved_;
};

// The rasterizer's thread count set for the life of the object (or, with no count, whatever the
// test sets), and the setting before it after.
class ScopedRasterThreads {
  public:
    ScopedRasterThreads();
    explicit ScopedRasterThreads(int threads);
    ~ScopedRasterThreads();
    ScopedRasterThreads(const ScopedRasterThreads&) = delete;
    ScopedRasterThreads& operator=(const ScopedRasterThreads&) = delete;

  private:
    int threads_;
};

// The screen's refresh period (which paced presents wait for) for the life of the object.
class ScopedRefreshPeriod {
  public:
    explicit ScopedRefreshPeriod(double ms);
    ~ScopedRefreshPeriod();
    ScopedRefreshPeriod(const ScopedRefreshPeriod&) = delete;
    ScopedRefreshPeriod& operator=(const ScopedRefreshPeriod&) = delete;

  private:
    double ms_;
};

// A window layer without windows, classes, timers or queued messages for the test, and again
// after it.
class ScopedWindowLayer {
  public:
    ScopedWindowLayer();
    ~ScopedWindowLayer();
    ScopedWindowLayer(const ScopedWindowLayer&) = delete;
    ScopedWindowLayer& operator=(const ScopedWindowLayer&) = delete;
};

// Runs `undo` when the test ends, for a one-off setting with no guard of its own (a platform
// switch a test turns on, a subsystem it opened).
class OnExit {
  public:
    explicit OnExit(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~OnExit() {
        if (undo_) undo_();
    }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

  private:
    std::function<void()> undo_;
};

// The current folder changed to `path` for the life of the object, and back after.
class ScopedCurrentDir {
  public:
    // The game's logs stay where they were written before: a folder entered to read its files (the
    // sample's data/ among them) is not written into.
    explicit ScopedCurrentDir(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path, error_);
        if (!error_) Logger::Instance()->SetFolder(previous_.string().c_str());
    }
    ~ScopedCurrentDir() {
        if (!error_) Logger::Instance()->SetFolder(nullptr);
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    // False when the folder could not be entered (the current folder is then unchanged).
    bool entered() const { return !error_; }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

  private:
    std::filesystem::path previous_;
    std::error_code error_;
};

} // namespace testing_support
