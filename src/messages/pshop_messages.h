// The own personal shop on the wire: its contents packed and kept ready for every viewer, its
// title sent to open it and an empty title to close it; and the messages of other players' shops
// that the area server relays.
#pragma once

#include "protocol/personal_shop_messages.h"

#include <cstdint>

struct sPERSONAL_SHOP_DATA;

// The size word counts the zero tail too: the buffer holds it, so that a list of the full 4000
// packed bytes goes out whole.
constexpr int SHOP_DATA_BUFFER_SIZE = PSHOP_DATA_HEADER + PSHOP_DATA_LIMIT + PSHOP_DATA_TAIL;

// The prepared MSG_PSHOP_DATA of the own shop: size (packed length + 48), code, own id, the
// asker's id (set when sent), zeros, then the packed contents.
extern uint8_t ShopDataBuffer[SHOP_DATA_BUFFER_SIZE];

// Packs the contents into ShopDataBuffer: 0 (the buffer cleared) when they pack to more than
// 4000 bytes, else 1.
int PreparePersonalShopData(const sPERSONAL_SHOP_DATA* items);
// Prepares the contents and sends the title on the area link; when the send went out, the own
// sign text becomes "name: title" and the own title hash the title's. The send result, 0 when
// the contents do not fit or there is no area link.
int OpenPersonalShop(const char* title, const sPERSONAL_SHOP_DATA* items);
// Sends the empty title (the shop closes) on the area link; the own sign text and title hash
// are cleared whether or not it went out. The send result.
int SendShopClose();
// Sends the prepared contents to the character that asked (the request's word at 16) on the
// area link; nothing while none are prepared. The send result.
int SendPersonalShopData(const uint8_t* request, int size);
// Sends a purchase record to the other side (seller or buyer) on the Data link. The send result,
// 0 without a Data link.
int SendShopPurchase(int receiverId, const sPERSONAL_SHOP_PURCHASE* purchase);
// The relayed personal-shop messages the receive dispatcher hands over: a viewer's request for
// the own contents, another player's sign, the contents of a shop asked to be viewed, and a
// purchase (a request to the own shop or an answer from the viewed one). 1 when the message was
// one of them.
int RecvPersonalShopMessage(const uint8_t* message, int size);
