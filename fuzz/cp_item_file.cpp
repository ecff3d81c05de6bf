// Arbitrary special item files read by the server as "cpItem.dat": a count or an entry outside
// the bytes read is refused, and a loaded list answers for every entry it took.
#include "server/rules/item_lists.h"
#include "server/rules/server_rules.h"
#include "support/scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("cp_item_file"), true);
    (void)ready;
    FILE* f = std::fopen("cpItem.dat", "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int loaded = LoadSpecialItemFile();
    const size_t read = size < SPECIAL_ITEM_FILE_SIZE ? size : SPECIAL_ITEM_FILE_SIZE;
    const int listed = GetSpecialItemCount(0) + GetSpecialItemCount(1);
    if (!loaded && listed != 0) __builtin_trap();
    if (loaded) {
        int32_t count;
        std::memcpy(&count, data + SPECIAL_ITEM_COUNT_AT, sizeof count);
        if (count != listed || count > SPECIAL_ITEMS_MAX ||
            SPECIAL_ITEM_ENTRIES_AT + static_cast<size_t>(count) * SPECIAL_ITEM_ENTRY_SIZE > read)
            __builtin_trap();
        if (count > 0) {
            int32_t entry[4];
            std::memcpy(entry, data + SPECIAL_ITEM_ENTRIES_AT, sizeof entry);
            if (!IsSpecialItem(static_cast<uint32_t>(entry[0]), entry[1], entry[2])) __builtin_trap();
        }
    }
    FreeSpecialItemLists();
    return 0;
}
