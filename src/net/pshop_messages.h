// The own personal shop on the wire: its contents packed and kept ready for every viewer, its
// title sent to open it and an empty title to close it; and the messages of other players' shops
// that the area server relays.
#pragma once

#include <cstdint>

struct sPERSONAL_SHOP_DATA;

// On the wire the title message opens (with a title) and closes (empty) the shop; the sign
// message brings another player's title.
constexpr uint32_t MSG_PSHOP_TITLE = 0x48478A90;
constexpr int PSHOP_TITLE_SIZE = 272;
constexpr int PSHOP_TITLE_TEXT = 256;
// MSG_PSHOP_DATA: the header up to the packed contents, their limit and the bytes past them.
constexpr int PSHOP_DATA_HEADER = 36;
constexpr int PSHOP_DATA_LIMIT = 4000;
constexpr int PSHOP_DATA_TAIL = 12;
constexpr int SHOP_DATA_BUFFER_SIZE = PSHOP_DATA_HEADER + PSHOP_DATA_LIMIT;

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
// The relayed personal-shop messages the receive dispatcher hands over: a viewer's request for
// the own contents and another player's sign. 1 when the message was one of them.
int RecvPersonalShopMessage(const uint8_t* message, int size);
