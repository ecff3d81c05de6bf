// The NPC shop on the server: a talk to a shop keeper sends his lists; a purchase from them and a
// sale to him are decided on the server's own copy of the character (its gold ceiling, its item
// lists, its carried weight), with prices from the server's item table, and always answered.
#pragma once

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;
struct sSHOP_BUY;
struct sSHOP_SELL;
struct sITEMINFO;

constexpr int SHOP_MONEY_REASON = 650;

// What a purchase came to.
enum eSHOP_BUY_RESULT {
    SHOP_BOUGHT,
    SHOP_NO_KEEPER,  // no shop keeper the player talks to within reach (or last talked to, while a
                     // ticket's shop runs)
    SHOP_NOT_LISTED, // the item is on none of his lists
    SHOP_BAD_COUNT,  // a count below 1, or a price past what gold can be
    SHOP_NO_GOLD,    // the price with the tax is more than the carried gold
    SHOP_NO_ROOM,    // the server's list of the player's items is full
    SHOP_TOO_HEAVY,  // past the carried weight's limit
    SHOP_NOT_KEPT,   // the tax could not be written to the castle file and the player's record
};

// The price of count items of unit price with the castle tax of taxPercent: price x count plus its
// tax (whole gold, rounded down); -1 past INT32_MAX.
int64_t ShopPriceWithTax(int32_t price, int32_t count, int taxPercent);
// What a shop pays for an item of that price and wear (each of durability and its maximum taken
// as 1 when 0; a durability above the maximum counts as the maximum): the worth
// v + (price - v) x 0.25 with v = price x durability / maximum, over 5.
int32_t ShopSalePrice(int32_t price, int durability, int maxDurability);

// A purchase as the client sends it: the echo with the bought item (stamped, on the player's item
// list, its price and tax taken from his gold) or, refused, the echo whose price no gold covers.
// Always answered.
eSHOP_BUY_RESULT BuyFromNpcShop(rsPLAYINFO* player, const sSHOP_BUY& request);
// A sale: the gold paid (0 for a refusal: neither talking to a shop keeper nor running a ticket's
// shop, an item the player does not carry); answered either way.
int32_t SellToNpcShop(rsPLAYINFO* player, const sSHOP_SELL& request);

// The remote-shop ticket: used up, it opens the client's NPC shop wherever the player stands. The
// shop then runs for the rest of his connection: the client closes it by its exit button or by
// another ticket without telling, so the server cannot follow its closing, and a sale it refused
// would lose the item the client let go of as it sent the sale.
constexpr uint32_t REMOTE_SHOP_TICKET_CODE = 0x080B3A00;
// The ticket was used up on the player's connection (the server took it from his items).
void OpenRemoteShop(const rsPLAYINFO* player);
// 1 while a ticket's shop runs for the player's connection.
int HasRemoteShop(const rsPLAYINFO* player);
// Forgets every player's ticket (a new table of players, a test's end).
void ForgetRemoteShops();

// The intake's rows.
int TakeShopBuy(rsPLAYINFO* player, const MessageReader& m);
int TakeShopSell(rsPLAYINFO* player, const MessageReader& m);
