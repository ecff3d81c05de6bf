// The own personal shop's messages: its contents packed once and answered to every viewer from
// the prepared buffer, its title that opens it, the empty title that closes it; and the sign of
// another player's shop.
#include "messages/pshop_messages.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "items/item_services.h"
#include "items/personal_shop.h"
#include "net/connection_table.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "messages/trade_requests.h"
#include "messages/unit_finders.h"
#include "units/unit.h"
#include "world/run_length.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

uint8_t ShopDataBuffer[SHOP_DATA_BUFFER_SIZE] = {};

namespace {

constexpr int PSHOP_SIGN_TEXT = offsetof(sPSHOP_SIGN, title);

// Without a player unit the owner id is 0.
int32_t ShopOwnerId() {
    return PlayerUnit ? static_cast<int32_t>(PlayerUnit->serverId) : 0;
}

// "name: title" into the unit's sign, both texts bounded by their fields.
void SetShopSign(smUNIT* unit, const char* title, size_t titleLength) {
    // The name may fill its field without a terminator, so its length is measured within the field
    // and passed as a precision; snprintf then never reads past it and cuts the joined text to the
    // sign.
    const size_t nameLength = strnlen(unit->smCharInfo.szName, sizeof unit->smCharInfo.szName);
    std::snprintf(unit->shopSignText, sizeof unit->shopSignText, "%.*s: %.*s", static_cast<int>(nameLength),
                  unit->smCharInfo.szName, static_cast<int>(titleLength), title);
}

// Copied bytewise because a word inside a received message need not be aligned. The caller must
// already have checked that the four bytes at the offset were received.
int32_t ShopWord(const uint8_t* m, int offset) {
    int32_t value;
    std::memcpy(&value, m + offset, 4);
    return value;
}

void OnShopSign(const uint8_t* m, int size) {
    // A message that ends exactly where the title begins passes, and leaves the sign as the name
    // with an empty title.
    if (size < PSHOP_SIGN_TEXT) return;
    smUNIT* unit = FindCharacterById(ShopWord(m, offsetof(sPSHOP_SIGN, ownerId)));
    // The text is taken only for a known unit whose title hash is already set; the sign message
    // itself does not set the hash.
    if (!unit || !unit->shopTitleHash) return;
    // The title is read up to the end of its field or of the bytes received, whichever comes
    // first.
    const int available =
        size - PSHOP_SIGN_TEXT < PSHOP_TITLE_TEXT ? size - PSHOP_SIGN_TEXT : PSHOP_TITLE_TEXT;
    const char* text = reinterpret_cast<const char*>(m + PSHOP_SIGN_TEXT);
    SetShopSign(unit, text, strnlen(text, static_cast<size_t>(available)));
}

// Another player's shop contents: unpacked within the contents' size and from the bytes received
// only, then shown; a known, named seller goes to the portrait, held there.
void OnShopContents(const uint8_t* m, int size) {
    if (size <= PSHOP_DATA_HEADER) return;
    static sPERSONAL_SHOP_DATA contents;
    // The static contents still hold the shop viewed before, so they are cleared lest a shorter
    // list leave old items behind.
    std::memset(static_cast<void*>(&contents), 0, sizeof contents);
    if (DecodeRLELimit(m + PSHOP_DATA_HEADER, size - PSHOP_DATA_HEADER, &contents,
                       static_cast<int>(sizeof contents)) < 0)
        return;
    const int32_t seller = ShopWord(m, offsetof(sPSHOP_DATA_HEAD, ownerId));
    ReceivePersonalShop(seller, &contents);
    smUNIT* unit = FindCharacterById(seller);
    if (unit && unit->smCharInfo.szName[0]) {
        SetPortraitChar(unit);
        TradeWindow::portraitHeld = 1;
    }
}

void OnShopPurchase(const uint8_t* m, int size) {
    sPSHOP_PURCHASE_MESSAGE message;
    if (!ReadMessage(m, size, &message)) return;
    OnPersonalShopPurchase(message.senderId, &message.purchase);
}

} // namespace

// Fills the buffer that SendPersonalShopData later sends, so it must run before a viewer can be
// answered.
int PreparePersonalShopData(const sPERSONAL_SHOP_DATA* items) {
    // Clearing first makes every early return below leave a length word of 0, which
    // SendPersonalShopData takes as nothing prepared.
    std::memset(ShopDataBuffer, 0, sizeof ShopDataBuffer);
    if (!items) return 0;
    // Packed whole into a scratch first: a list of exactly 4000 packed bytes fits, one more not.
    constexpr int BOUND = GetRLEPackedBound(static_cast<int>(sizeof(sPERSONAL_SHOP_DATA)));
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[BOUND]);
    if (!packed) return 0;
    const int length =
        EncodeRLELimit(items, packed.get(), static_cast<int>(sizeof(sPERSONAL_SHOP_DATA)), BOUND);
    if (length > PSHOP_DATA_LIMIT) {
        Logger::Instance()->Log(LOG_GAME, "personal shop: the contents pack to %d bytes, more than %d",
                                length, PSHOP_DATA_LIMIT);
        return 0;
    }
    std::memcpy(ShopDataBuffer + PSHOP_DATA_HEADER, packed.get(), static_cast<size_t>(length));
    sPSHOP_DATA_HEAD head = MakeMessage<sPSHOP_DATA_HEAD>(MSG_PSHOP_DATA);
    // For example, 1000 packed bytes give a size of 1048, and the full 4000 give 4048, exactly the
    // buffer's size.
    head.head.size = length + PSHOP_DATA_HEADER + PSHOP_DATA_TAIL;
    head.ownerId = ShopOwnerId();
    std::memcpy(ShopDataBuffer, &head, sizeof head);
    return 1;
}

int OpenPersonalShop(const char* title, const sPERSONAL_SHOP_DATA* items) {
    // The contents are packed before the title goes out, so the answer is ready when the first
    // viewer asks. A null title returns before packing and leaves an earlier prepared buffer as it
    // was.
    if (!title || !PreparePersonalShopData(items)) return 0;
    sPSHOP_TITLE message = MakeMessage<sPSHOP_TITLE>(MSG_PSHOP_TITLE);
    // At most one byte less than the title field is copied; a longer title is cut, both on the
    // wire and in the own sign.
    const size_t titleLength = strnlen(title, PSHOP_TITLE_TEXT - 1);
    const int32_t hash = static_cast<int32_t>(GetNameHash(title));
    message.hash = hash;
    std::memcpy(message.title, title, titleLength);
    smCONNECTION* area = GetAreaConnection();
    if (!area) return 0;
    const int sent = area->Send(&message, PSHOP_TITLE_SIZE, 1);
    // A failed send leaves the own sign and hash unchanged, though the newly packed contents stay
    // in the buffer.
    if (sent && PlayerUnit) {
        SetShopSign(PlayerUnit, title, titleLength);
        PlayerUnit->shopTitleHash = hash;
    }
    return sent;
}

int SendShopClose() {
    // This has the same code and length as the opening message; it closes the shop because neither
    // the hash nor the text is filled in.
    const sPSHOP_TITLE message = MakeMessage<sPSHOP_TITLE>(MSG_PSHOP_TITLE);
    smCONNECTION* area = GetAreaConnection();
    const int sent = area ? area->Send(&message, PSHOP_TITLE_SIZE, 1) : 0;
    if (PlayerUnit) {
        // A zero hash stops RecvPersonalShopMessage from answering viewers, even though the
        // prepared contents remain in the buffer.
        PlayerUnit->shopTitleHash = 0;
        PlayerUnit->shopSignText[0] = 0;
    }
    return sent;
}

int SendPersonalShopData(const uint8_t* request, int size) {
    // The buffer's own size word doubles as the prepared flag: 0 means nothing is packed, and the
    // upper bound keeps the send inside the buffer.
    const int32_t length = ShopWord(ShopDataBuffer, 0);
    // The asker's id is the word at 16, so a request needs at least 20 bytes.
    if (!request || size < 20 || length <= 0 || length > SHOP_DATA_BUFFER_SIZE) return 0;
    const int32_t asker = ShopWord(request, offsetof(sPSHOP_ASK, askerId));
    // Only the asker's id changes between viewers, so one packed buffer serves them all; it is
    // written anew right before each send.
    std::memcpy(ShopDataBuffer + offsetof(sPSHOP_DATA_HEAD, askerId), &asker, 4);
    smCONNECTION* area = GetAreaConnection();
    return area ? area->Send(ShopDataBuffer, length, 1) : 0;
}

int SendShopPurchase(int receiverId, const sPERSONAL_SHOP_PURCHASE* purchase) {
    if (!purchase) return 0;
    const sPSHOP_PURCHASE_MESSAGE message = MakePersonalShopPurchase(receiverId, ShopOwnerId(), *purchase);
    return LinkSend(lpConnData, &message, PSHOP_BUY_SIZE, 1);
}

// The result tells whether the code belongs here, not whether anything was done: a view request
// while the shop is closed, or a sign too short to read, also gives 1. Eight bytes are needed to
// read the code at 4.
int RecvPersonalShopMessage(const uint8_t* message, int size) {
    if (!message || size < 8) return 0;
    switch (static_cast<uint32_t>(ShopWord(message, 4))) {
    case MSG_PSHOP_VIEW:
        if (PlayerUnit && PlayerUnit->shopTitleHash) SendPersonalShopData(message, size);
        return 1;
    case MSG_PSHOP_SIGN:
        OnShopSign(message, size);
        return 1;
    case MSG_PSHOP_DATA:
        OnShopContents(message, size);
        return 1;
    case MSG_PSHOP_BUY:
        OnShopPurchase(message, size);
        return 1;
    default:
        return 0;
    }
}
