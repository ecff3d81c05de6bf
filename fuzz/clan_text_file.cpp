// Feeds arbitrary clan text files to the entry reader for every key, and the texts it gives to the
// conversion check; the reader must stay inside the file and the record.
#include "clan/clan_texts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy: a read past the file's end is a read past the buffer.
    std::vector<char> file(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    for (const ClanTextKeyInfo& key : ClanTextKeys) {
        ClanText record{};
        std::memset(record.text, 'Z', sizeof record.text);
        if (ReadClanTextEntry(record.text, key.key, file.data(), file.size()) != 1) continue;
        if (std::strlen(record.text) >= sizeof record.text) std::abort();
        ClanTextFitsConversions(record.text, key.conversions);
        LayoutClanText(record);
    }
    return 0;
}
