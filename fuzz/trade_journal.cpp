// Arbitrary trade journals read as the start reads one: a journal taken whole has both sides, each
// record within the bytes read and naming its own length, each name terminated.
#include "server/rules/trade_moves.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sTRADE_JOURNAL_SIDE sides[2];
    if (!ReadTradeJournal(data, size, sides)) return 0;
    for (const sTRADE_JOURNAL_SIDE& s : sides) {
        if (!std::memchr(s.name, 0, sizeof s.name) || !s.name[0]) __builtin_trap();
        if (s.after < data || s.afterSize < CHAR_RECORD_ITEMS_OFFSET || s.afterSize > CHAR_RECORD_SIZE ||
            static_cast<size_t>(s.after - data) + static_cast<size_t>(s.afterSize) > size)
            __builtin_trap();
        int32_t stated;
        std::memcpy(&stated, s.after, sizeof stated);
        if (stated != s.afterSize) __builtin_trap();
    }
    return 0;
}
