// Feeds arbitrary notice replies to the notice window's line layout: every line must stay
// terminated inside its storage and the line count inside the page.
#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const int lines = ClanNoticeWindow.ParseNoticeText(reply.c_str(), 0);
    if (lines < 0 || lines > NOTICE_PAGE_LINES || lines != pageLines[0]) std::abort();
    for (const auto& line : ClanNoticeWindow.pages[0])
        if (!std::memchr(line, 0, sizeof line)) std::abort();
    return 0;
}
