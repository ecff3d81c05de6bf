/*
 * Builds the shop's sign, the two asks and the purchase from zeroed messages. The asks share one
 * layout but place the owner differently, so the code decides how word8 is read.
 */
#include "protocol/personal_shop_messages.h"

#include <cstring>

sPSHOP_SIGN MakePersonalShopSign(int32_t ownerId, const char* title) {
    sPSHOP_SIGN m = MakeMessage<sPSHOP_SIGN>(MSG_PSHOP_SIGN);
    m.ownerId = ownerId;
    // At most 255 bytes are copied, so a zero always ends the title; null leaves it empty.
    if (title) std::memcpy(m.title, title, strnlen(title, PSHOP_TITLE_TEXT - 1));
    return m;
}

sPSHOP_ASK MakePersonalShopSignAsk(int32_t ownerId, int32_t hash) {
    sPSHOP_ASK m = MakeMessage<sPSHOP_ASK>(MSG_PSHOP_SIGN);
    m.word8 = hash;
    m.ownerId = ownerId;
    return m;
}

sPSHOP_ASK MakePersonalShopViewAsk(int32_t ownerId, int32_t askerId) {
    sPSHOP_ASK m = MakeMessage<sPSHOP_ASK>(MSG_PSHOP_VIEW);
    m.word8 = ownerId;
    m.askerId = askerId;
    return m;
}

sPSHOP_PURCHASE_MESSAGE MakePersonalShopPurchase(int32_t receiverId, int32_t senderId,
                                                 const sPERSONAL_SHOP_PURCHASE& purchase) {
    sPSHOP_PURCHASE_MESSAGE m = MakeMessage<sPSHOP_PURCHASE_MESSAGE>(MSG_PSHOP_BUY);
    m.receiverId = receiverId;
    m.senderId = senderId;
    m.purchase = purchase;
    return m;
}
