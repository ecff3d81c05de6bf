// Feeds arbitrary banish lists to the pair splitter, whose fields must stay terminated, and to the
// page address that reads their encoded names back and sends them.
#include "clan/clan_text_helpers.h"
#include "clan/web/web_page.h"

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
    web_page::PageUrl url("h", "p");
    url.Pairs(text.c_str());
    if (url.str().compare(0, 10, "http://h/p") != 0) std::abort();
    return 0;
}
