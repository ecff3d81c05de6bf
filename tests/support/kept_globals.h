// A set of plain globals kept for the life of the object and put back after, the last kept first:
// the base of the guards that keep a whole subsystem's state.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace testing_support {

class KeptGlobals {
  public:
    KeptGlobals() = default;
    ~KeptGlobals() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            std::memcpy(it->at, it->bytes.data(), it->bytes.size());
    }
    KeptGlobals(const KeptGlobals&) = delete;
    KeptGlobals& operator=(const KeptGlobals&) = delete;

    template <class T> void Keep(T& global) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const uint8_t*>(&global);
        saved_.push_back({&global, std::vector<uint8_t>(p, p + sizeof(T))});
    }
    // Zeroes every kept global.
    void ClearKept() {
        for (Saved& s : saved_)
            std::memset(s.at, 0, s.bytes.size());
    }

  private:
    struct Saved {
        void* at;
        std::vector<uint8_t> bytes;
    };
    std::vector<Saved> saved_;
};

} // namespace testing_support
