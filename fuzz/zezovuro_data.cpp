// Arbitrary bytes as the tower event overlay's data file: a file taken keeps every count and
// index in range, so starting every animation and stepping them reads only inside the tables.
#include "interface/zezovuro_overlay.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int whole = size > 200000 ? 200000 : static_cast<int>(size);
    if (!ReadZezovuroData(data, whole)) {
        if (whole >= ZEZOVURO_FILE_SIZE && ZezovuroAnimDefs[1].trackCount) std::abort();
        return 0;
    }
    ZezovuroDataLoaded = 1;
    ClearZezovuroAnims();
    ZezovuroAnim records[ZEZOVURO_ANIMS];
    for (int n = 0; n < ZEZOVURO_ANIMS; ++n)
        StartZezovuroAnim(n, &records[n], n & 1);
    for (int step = 0; step < 200; ++step)
        MainZezovuroAnims();
    for (ZezovuroAnim& record : records)
        CheckZezovuroAnim(&record, 0);
    for (ZezovuroAnim& record : records)
        CheckZezovuroAnim(&record, 1);
    ReleaseZezovuroData();
    return 0;
}
