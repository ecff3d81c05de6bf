// Arbitrary gift files read into a gift list: every word stays within its field, the count within
// the list. The key may fill its 16 bytes unterminated (a 16-character key is kept whole); the texts
// are always terminated.
#include "server/record/gift_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sGIFT_LIST* list = static_cast<sGIFT_LIST*>(std::malloc(sizeof(sGIFT_LIST)));
    std::memset(list, 0, sizeof *list);
    const int n = rsParseGiftList(reinterpret_cast<const char*>(data), size, list);
    if (n < 0 || n > GIFT_LIST_ENTRIES || n != list->count) __builtin_trap();
    for (int i = 0; i < n; ++i) {
        const sGIFT_ENTRY& e = list->entries[i];
        if (!std::memchr(e.target, 0, sizeof e.target) || !std::memchr(e.text, 0, sizeof e.text))
            __builtin_trap();
    }
    return 0;
}
