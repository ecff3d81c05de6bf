// The clan-mark upload's hex form read back: any text, any count, and a round trip of the bytes.
#include "clan/web/web_text_helpers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int n = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    delete[] HexDecode(text.c_str(), n);

    std::vector<char> hex(2 * (size - 1) + 1);
    HexEncode(data + 1, static_cast<int>(size - 1), hex.data());
    uint8_t* back = HexDecode(hex.data(), static_cast<int>(size - 1));
    if (!back || std::memcmp(back, data + 1, size - 1) != 0) abort();
    delete[] back;
    return 0;
}
