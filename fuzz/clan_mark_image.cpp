// Feeds arbitrary downloads to the clan-mark check: it reads only inside the bytes given.
#include "clan/web/clan_web_client.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past it is caught.
    std::vector<char> bytes(data, data + size);
    IsStorableClanMark(bytes.data(), static_cast<int>(bytes.size()));
    return 0;
}
