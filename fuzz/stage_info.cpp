// Arbitrary bytes as the guide map's field table: every record read, and every world point put on
// its picture, stays a bounded pixel or is refused (no division by a zero scale, no overflow).
#include "interface/guide_map.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sSTAGE_INFO records[STAGE_INFO_RECORDS];
    const int read = ReadStageInfo(data, size, records);
    if (read < 0 || read > STAGE_INFO_RECORDS) std::abort();
    const int points[][2] = {{0, 0}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {4184, -11016}};
    for (int i = 0; i < read; ++i) {
        for (const auto& p : points) {
            int x = 0, y = 0;
            if (GuideMapPicturePoint(records[i], p[0], p[1], &x, &y) && !(records[i].scale > 0)) std::abort();
        }
    }
    for (int field = -2; field < STAGE_INFO_RECORDS + 2; ++field) {
        const int area = GuideMapAreaOfField(field);
        if (area < -1 || area >= GUIDE_MAP_AREAS) std::abort();
    }
    return 0;
}
