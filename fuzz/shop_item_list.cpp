// Arbitrary shop item lists (any count, kind and packed blocks): the shop's two halves are filled
// within their 60 items, and nothing is read past the message.
#include "interface/item_flow.h"
#include "items/item_windows.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<uint8_t> message(data, data + size);
    OnShopItemList(static_cast<int>(MSG_SHOP_ITEM_LIST), message.data(), static_cast<int>(message.size()));
    int inUse = 0;
    for (const sITEM& item : ShopWindow::items)
        inUse += item.inUse ? 1 : 0;
    if (inUse > 2 * SHOP_HALF_ITEMS) std::abort();
    return 0;
}
