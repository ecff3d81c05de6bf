// Feeds arbitrary bytes to the ".rep" reader: only a whole record with terminated texts is taken.
#include "clan/clan_mark_record.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ClanMarkRecord record;
    if (!ParseClanMarkRecord(bytes.data(), bytes.size(), &record)) return 0;
    if (size != sizeof record || !std::memchr(record.name, 0, sizeof record.name) ||
        !std::memchr(record.note, 0, sizeof record.note) ||
        !std::memchr(record.markText, 0, sizeof record.markText))
        std::abort();
    return 0;
}
