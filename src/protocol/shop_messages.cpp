/*
 * Builds the shop's messages. BeginShopList has to run first, because AppendShopListItem grows the
 * list behind the head it wrote and updates that head in the same buffer. The purchase and sale
 * builders each fill one fixed layout.
 */
#include "protocol/shop_messages.h"

#include <cstring>

int BeginShopList(uint8_t* message, int kind) {
    sSHOP_LIST_HEAD head = MakeMessage<sSHOP_LIST_HEAD>(MSG_SHOP_ITEM_LIST);
    head.head.size = SHOP_LIST_HEAD_SIZE;
    head.kind = kind;
    std::memcpy(message, &head, sizeof head);
    return SHOP_LIST_HEAD_SIZE;
}

int AppendShopListItem(uint8_t* message, int* size, const void* packed, int packedSize) {
    // The limit itself is excluded: at size 8000 a block of 191 bytes fits, one of 192 does not.
    if (!message || !size || !packed || packedSize <= 0 || *size < SHOP_LIST_HEAD_SIZE ||
        *size + packedSize >= SHOP_LIST_LIMIT)
        return 0;
    std::memcpy(message + *size, packed, static_cast<size_t>(packedSize));
    *size += packedSize;
    // Reading the head back keeps its kind while size and count change.
    sSHOP_LIST_HEAD head;
    std::memcpy(&head, message, sizeof head);
    head.head.size = *size;
    ++head.count;
    std::memcpy(message, &head, sizeof head);
    return 1;
}

sSHOP_BUY MakeShopBuy(const sITEM& item, int32_t count) {
    sSHOP_BUY m = MakeMessage<sSHOP_BUY>(MSG_SHOP_BUY);
    m.item = item;
    m.count = count;
    return m;
}

sSHOP_BUY MakeShopBuyRefusal(const sSHOP_BUY& request) {
    // Item and count stay as requested, but size and code are set anew instead of echoed.
    sSHOP_BUY m = request;
    m.head.size = SHOP_BUY_SIZE;
    m.head.code = MSG_SHOP_BUY;
    m.item.info.price = SHOP_REFUSED_PRICE;
    return m;
}

sSHOP_SELL MakeShopSell(const sITEMINFO& info, int32_t count, int32_t moneyBefore) {
    sSHOP_SELL m = MakeMessage<sSHOP_SELL>(MSG_SHOP_SELL);
    m.info = info;
    m.count = count;
    m.moneyBefore = moneyBefore;
    return m;
}

sSHOP_SELL_REPLY MakeShopSellReply(const sITEMINFO& sold, int32_t amount) {
    // Shares its code with the sale, so the code alone does not tell the two layouts apart.
    sSHOP_SELL_REPLY m = MakeMessage<sSHOP_SELL_REPLY>(MSG_SHOP_SELL);
    m.serial = sold.serial;
    m.code = sold.code;
    m.checksum = sold.checksum;
    m.amount = amount;
    return m;
}
