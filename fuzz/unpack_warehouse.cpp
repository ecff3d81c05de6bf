// Arbitrary assembled warehouse records, as the parts of the server's message leave them in the
// reception buffer, unpacked into a warehouse block. Nothing may be read past the bytes given, a
// refused record must leave the block as it was, and an accepted one leaves no item whose time
// has run out.
#include "support/scratch_folder.h"

#include "messages/game_save.h"
#include "messages/timed_items.h"
#include "messages/warehouse_messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("unpack_warehouse"), true);
    (void)ready;
    static sWAREHOUSE* block = new sWAREHOUSE();
    static sWAREHOUSE* before = new sWAREHOUSE();
    if (size > static_cast<size_t>(WAREHOUSE_MESSAGE_MAX)) return 0;
    // An exact-size copy: the address sanitizer sees any read past what arrived.
    std::vector<uint8_t> record(data, data + size);
    std::memcpy(static_cast<void*>(before), block, sizeof(sWAREHOUSE));
    const int result = UnpackWarehouse(record.data(), static_cast<int>(size), block);
    if (!result && std::memcmp(before, block, sizeof(sWAREHOUSE)) != 0) std::abort();
    if (result) {
        for (const sITEM& item : block->items)
            if (item.inUse && IsTimedItemExpired(&item.info)) std::abort();
    }
    return 0;
}
