// The NPC shop: the lists a shop keeper's talk opens, the purchase and its echo, the sale and its
// reply.
#pragma once

#include "gamedata/item_record.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_SHOP_ITEM_LIST = 0x48470054; // server to client
constexpr uint32_t MSG_SHOP_BUY = 0x50320210;       // client to server on the Data link, and echoed back
constexpr uint32_t MSG_SHOP_SELL = 0x50320212;      // the sale (client to server) and its reply

// The kinds of list: the attack list and the defence list come as a pair, the single list alone.
constexpr int SHOP_LIST_ATTACK = 1;
constexpr int SHOP_LIST_DEFENCE = 2;
constexpr int SHOP_LIST_SINGLE = 3;

// A shop list: this head, then `count` item blocks (sITEMINFO), each run-length packed, back to
// back; the client unpacks one after another, each taking the length its packing states.
struct sSHOP_LIST_HEAD {
    smPACKET_HEADER head; // size: this head and the packed blocks
    int32_t kind;         // +8 SHOP_LIST_...
    int32_t count;        // +12 the packed blocks that follow
    int32_t unused[4];    // +16 not read
};
constexpr int SHOP_LIST_HEAD_SIZE = 32;
// A list stays below this many bytes: a block that would reach it is left out.
constexpr int SHOP_LIST_LIMIT = 8192;
static_assert(sizeof(sSHOP_LIST_HEAD) == SHOP_LIST_HEAD_SIZE);
static_assert(offsetof(sSHOP_LIST_HEAD, kind) == 8 && offsetof(sSHOP_LIST_HEAD, count) == 12);

// Starts a list of the kind in message (SHOP_LIST_LIMIT bytes): its size so far.
int BeginShopList(uint8_t* message, int kind);
// Appends one packed block when the list stays below SHOP_LIST_LIMIT, raising the count and the
// size: 1, or 0 (nothing changed) when it would not fit or is empty.
int AppendShopListItem(uint8_t* message, int* size, const void* packed, int packedSize);

// The purchase: the shop item as the client's list holds it and the count. The server answers with
// the same layout: the bought item (a new instance with its own serial and checksum) and the count.
struct sSHOP_BUY {
    smPACKET_HEADER head;
    sITEM item;    // +8 the whole slot; the server reads the code of its attribute block (+264 + 24)
    int32_t count; // +796 how many (potions: the stack; anything else 1)
};
constexpr int SHOP_BUY_SIZE = 800;
static_assert(sizeof(sSHOP_BUY) == SHOP_BUY_SIZE);
static_assert(offsetof(sSHOP_BUY, item) == 8 && offsetof(sSHOP_BUY, count) == 796);
// Where the count lies, for the readers that take single words.
constexpr int SHOP_BUY_COUNT_OFFSET = static_cast<int>(offsetof(sSHOP_BUY, count));

sSHOP_BUY MakeShopBuy(const sITEM& item, int32_t count);
// The price a refused purchase is echoed with: no gold a character carries covers it, so the
// client's echo shows that the gold does not suffice and takes nothing, spends nothing.
constexpr int32_t SHOP_REFUSED_PRICE = 0x7FFFFFFF;
// The echo of a refused purchase: the request with its item's price at SHOP_REFUSED_PRICE.
sSHOP_BUY MakeShopBuyRefusal(const sSHOP_BUY& request);

// The sale: the item's attribute block as the client holds it, the count and the gold before.
struct sSHOP_SELL {
    smPACKET_HEADER head;
    sITEMINFO info;      // +8 (serial at +12, checksum at +24, code at +32)
    int32_t count;       // +540 the stack sold (potions), else 1
    int32_t moneyBefore; // +544 the client's gold before the sale (not trusted)
    int32_t zero;        // +548
    int32_t reserved[4]; // +552 not set
};
constexpr int SHOP_SELL_SIZE = 568;
static_assert(sizeof(sSHOP_SELL) == SHOP_SELL_SIZE);
static_assert(offsetof(sSHOP_SELL, info) == 8 && offsetof(sSHOP_SELL, count) == 540 &&
              offsetof(sSHOP_SELL, moneyBefore) == 544 && offsetof(sSHOP_SELL, zero) == 548);

sSHOP_SELL MakeShopSell(const sITEMINFO& info, int32_t count, int32_t moneyBefore);

// The reply to a sale: the item it was for and the gold paid. The client adds the gold unless it
// still carries that item; a refused sale pays 0.
struct sSHOP_SELL_REPLY {
    smPACKET_HEADER head;
    int32_t serial;   // +8
    uint32_t code;    // +12
    int32_t checksum; // +16
    int32_t amount;   // +20 gold paid
};
constexpr int SHOP_SELL_REPLY_SIZE = 24;
static_assert(sizeof(sSHOP_SELL_REPLY) == SHOP_SELL_REPLY_SIZE);
static_assert(offsetof(sSHOP_SELL_REPLY, serial) == 8 && offsetof(sSHOP_SELL_REPLY, code) == 12 &&
              offsetof(sSHOP_SELL_REPLY, checksum) == 16 && offsetof(sSHOP_SELL_REPLY, amount) == 20);

sSHOP_SELL_REPLY MakeShopSellReply(const sITEMINFO& sold, int32_t amount);
