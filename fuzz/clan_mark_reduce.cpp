// Feeds arbitrary files to the reduction of a clan mark: it reads only inside the bytes given and
// makes a copy only of a 32 x 32, 24-bit, uncompressed bitmap.
#include "clan/clan_mark_cache.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    unsigned char out[822];
    if (ReduceMarkBytes(bytes.data(), bytes.size(), out) && (out[0] != 'B' || out[1] != 'M')) std::abort();
    return 0;
}
