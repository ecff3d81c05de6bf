// UnwrapMessage on arbitrary bytes in a receive record's message area: it refuses or restores,
// never reads or writes outside the area, and whatever it accepts wraps back to the same bytes.
#include "net/protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const BYTE key = data[0];
    std::vector<BYTE> area(kSendAreaSize, 0), out(kSendAreaSize, 0xEE), again(kSendAreaSize, 0);
    memcpy(area.data(), data + 1, size - 1 < area.size() ? size - 1 : area.size());
    const DWORD serialWord = UnwrapMessageKeyed(area.data(), out.data(), key);
    if (!serialWord) return 0;
    int32_t wrappedSize;
    memcpy(&wrappedSize, area.data(), 4);
    if (wrappedSize < 12 || wrappedSize > kMaxMessageSize) __builtin_trap();
    const int inner = wrappedSize - 8;
    int32_t restored;
    memcpy(&restored, out.data(), 4);
    if (restored != inner) __builtin_trap();
    if (inner < 8) return 0; // too short to be a message that could be wrapped again
    const int made = WrapMessage(kWrapTag | (serialWord >> 16), static_cast<int>(serialWord & 0xFFFF),
                                 out.data(), again.data(), key);
    if (inner <= kMaxWrappedInner) {
        if (made != wrappedSize) __builtin_trap();
        // Same scrambled bytes, same serial word, same sum.
        if (memcmp(again.data() + 8, area.data() + 8, static_cast<size_t>(wrappedSize - 8)) != 0)
            __builtin_trap();
        uint32_t a, b;
        memcpy(&a, again.data() + 4, 4);
        memcpy(&b, area.data() + 4, 4);
        if ((a & 0xFFFF) != (b & 0xFFFF)) __builtin_trap();
    }
    return 0;
}
