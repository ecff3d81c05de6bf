// The level-up guide's page texts: any bytes, split into at most a hundred lines of at most 99
// bytes, each cut where a character begins.
#include "clan/level_up_guide.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static GuidePage page;
    ParseGuidePage(&page, text.c_str());
    if (page.lineCount < 0 || page.lineCount > GUIDE_PAGE_LINES) abort();
    for (int i = 0; i < GUIDE_PAGE_LINES; ++i)
        if (std::strlen(page.lines[i]) >= GUIDE_LINE_SIZE) abort();
    return 0;
}
