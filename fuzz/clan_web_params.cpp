// Feeds arbitrary banish lists to the pair splitter; every field must stay terminated.
#include "clan/clan_text_helpers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int count = SplitClanWebParams(text.c_str());
    if (count < 0 || count > CLAN_WEB_PARAM_COUNT) std::abort();
    for (const char* field : ClanWebParams)
        if (!std::memchr(field, 0, CLAN_WEB_PARAM_SIZE)) std::abort();
    return 0;
}
