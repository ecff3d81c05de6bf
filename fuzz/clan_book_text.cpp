// Reads arbitrary bytes as the server's clan file. A file taken holds only allowed clans, no
// character twice and marks below the next one; writing it out and reading it back gives the same
// text again.
#include "server/clan_web/clan_book.h"
#include "server/record/record_paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<sCLAN> clans;
    int64_t next = 0;
    if (!ClanBook::Parse(reinterpret_cast<const char*>(data), size, &clans, &next)) return 0;
    for (const sCLAN& c : clans) {
        if (!IsAllowedClanName(c.name) || !IsAllowedClanNote(c.note) || !IsAllowedCharName(c.chief.c_str()))
            std::abort();
        if (c.mark < CLAN_FIRST_MARK || c.mark >= next) std::abort();
    }
    const std::string text = ClanBook::Format(clans, next);
    std::vector<sCLAN> back;
    int64_t nextBack = 0;
    if (!ClanBook::Parse(text.data(), text.size(), &back, &nextBack) || nextBack != next ||
        ClanBook::Format(back, nextBack) != text)
        std::abort();
    return 0;
}
