// Messages as byte vectors for the tests and the scripted peer: a header with the size and code,
// and words put at byte offsets.
#pragma once

#include "win32_types.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace net_test {

using Bytes = std::vector<BYTE>;

// The bytes of a message built from its shared layout (protocol/).
template <class T> Bytes BytesOf(const T& message) {
    static_assert(std::is_trivially_copyable_v<T>);
    const BYTE* p = reinterpret_cast<const BYTE*>(&message);
    return Bytes(p, p + sizeof message);
}

inline Bytes Message(uint32_t code, int size) {
    Bytes m(static_cast<size_t>(size));
    std::memcpy(m.data(), &size, 4);
    std::memcpy(m.data() + 4, &code, 4);
    return m;
}
inline void Put(Bytes& m, int offset, int32_t v) {
    std::memcpy(m.data() + offset, &v, 4);
}
inline void Put16(Bytes& m, int offset, int16_t v) {
    std::memcpy(m.data() + offset, &v, 2);
}
// The code word of a message; 0 for bytes too short to hold one.
inline uint32_t CodeOf(const Bytes& m) {
    uint32_t code = 0;
    if (m.size() >= 8) std::memcpy(&code, m.data() + 4, 4);
    return code;
}
// Appends tail and brings the size field up to date.
inline void Append(Bytes& m, const Bytes& tail) {
    m.insert(m.end(), tail.begin(), tail.end());
    Put(m, 0, static_cast<int32_t>(m.size()));
}

} // namespace net_test
