// Writes the server's sample special item list, cpItem.dat, into the game folder: a few items of
// each of its two lists (the 0x0235 codes and the others), in the layout the server reads.
//
//   make_cp_item_list <game folder>
#include "server/rules/item_lists.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
    uint32_t code;
    int32_t serial, checksum, extra;
};

// Invented identities: nothing in the sample folder holds these items yet.
constexpr Entry SampleEntries[] = {
    {0x02350100, 410001, 0x1A2B3C01, 0}, {0x02350200, 410002, 0x1A2B3C02, 0},
    {0x02350300, 410003, 0x1A2B3C03, 0}, {0x01010A00, 410004, 0x1A2B3C04, 0},
    {0x02010B00, 410005, 0x1A2B3C05, 0},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cp_item_list <game folder>\n");
        return 2;
    }
    constexpr int count = static_cast<int>(sizeof SampleEntries / sizeof SampleEntries[0]);
    static_assert(count <= SPECIAL_ITEMS_MAX);
    std::vector<uint8_t> bytes(SPECIAL_ITEM_ENTRIES_AT + count * SPECIAL_ITEM_ENTRY_SIZE, 0);
    const int32_t n = count;
    std::memcpy(&bytes[SPECIAL_ITEM_COUNT_AT], &n, sizeof n);
    static_assert(sizeof(Entry) == SPECIAL_ITEM_ENTRY_SIZE);
    std::memcpy(&bytes[SPECIAL_ITEM_ENTRIES_AT], SampleEntries, sizeof SampleEntries);
    // A check of the writer against the reader the server uses.
    if (!LoadSpecialItemBytes(bytes.data(), static_cast<int>(bytes.size())) || GetSpecialItemCount(0) != 3) {
        std::fprintf(stderr, "make_cp_item_list: the list does not read back\n");
        return 1;
    }
    const std::string path = std::string(argv[1]) + "/cpItem.dat";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "make_cp_item_list: cannot write %s\n", path.c_str());
        if (f) std::fclose(f);
        return 1;
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
