// The special item lists of "cpItem.dat": a header, the entry count at +16 and entries of
// {code, serial, checksum, a fourth word} from +64. Codes 0x0235xxxx form the first list.
#include "base/logger.h"
#include "gamedata/item_info.h"
#include "server/rules/item_lists.h"
#include "server/rules/server_rules.h"
#include "win32.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Entries read from the file are split by code into two lists, and a lookup searches just the list
// its code belongs to. Loading and lookup must therefore share the same split rule. Each load
// replaces both lists.
struct SpecialItem {
    uint32_t code;
    int32_t serial, checksum, extra;
};
std::vector<SpecialItem> SpecialLists[2];

// Only the upper 16 bits decide: 0x02350100 goes to list 0, 0x02360100 to list 1.
bool InFirstList(uint32_t code) {
    return (code >> 16) == 0x0235;
}

} // namespace

int LoadSpecialItemBytes(const void* bytes, int size) {
    // The old entries go before any check, so refused bytes leave both lists empty.
    FreeSpecialItemLists();
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    if (!b || size < SPECIAL_ITEM_COUNT_AT + 4) return 0;
    int32_t count;
    std::memcpy(&count, b + SPECIAL_ITEM_COUNT_AT, sizeof count);
    // The count and every entry must lie inside what was read.
    if (count < 0 || count > SPECIAL_ITEMS_MAX) return 0;
    // The 64-bit product keeps the size check from overflowing.
    if (SPECIAL_ITEM_ENTRIES_AT + static_cast<int64_t>(count) * SPECIAL_ITEM_ENTRY_SIZE > size) return 0;
    for (int i = 0; i < count; ++i) {
        SpecialItem e;
        std::memcpy(&e, b + SPECIAL_ITEM_ENTRIES_AT + i * SPECIAL_ITEM_ENTRY_SIZE, sizeof e);
        SpecialLists[InFirstList(e.code) ? 0 : 1].push_back(e);
    }
    return 1;
}

int LoadSpecialItemFile() {
    FreeSpecialItemLists();
    FILE* f = win_fopen("cpItem.dat", "rb");
    if (!f) return 0;
    auto buffer = std::make_unique<uint8_t[]>(SPECIAL_ITEM_FILE_SIZE);
    // A short file is judged by the bytes actually read, not by the buffer's size.
    const int size = static_cast<int>(std::fread(buffer.get(), 1, SPECIAL_ITEM_FILE_SIZE, f));
    std::fclose(f);
    const int loaded = LoadSpecialItemBytes(buffer.get(), size);
    if (!loaded) Logger::Instance()->Log(LOG_GAME, "server: cpItem.dat refused (%d bytes)", size);
    return loaded;
}

void FreeSpecialItemLists() {
    for (std::vector<SpecialItem>& list : SpecialLists) {
        list.clear();
        list.shrink_to_fit();
    }
}

int GetSpecialItemCount(int list) {
    // Any other list number counts as empty instead of indexing past the array.
    return list == 0 || list == 1 ? static_cast<int>(SpecialLists[list].size()) : 0;
}

int IsSpecialItem(uint32_t code, int32_t serial, int32_t checksum) {
    for (const SpecialItem& e : SpecialLists[InFirstList(code) ? 0 : 1])
        if (e.code == code && e.serial == serial && e.checksum == checksum) return 1;
    return 0;
}

int IsSpecialItemRecord(const sITEMINFO* item) {
    if (!item) return 0;
    // Both drop keys must be non-zero to replace the serial and checksum; with 5 and 0 the item's
    // own pair is looked up.
    if (item->dropKey2 && item->dropKey3) return IsSpecialItem(item->code, item->dropKey2, item->dropKey3);
    return IsSpecialItem(item->code, item->serial, item->checksum);
}
