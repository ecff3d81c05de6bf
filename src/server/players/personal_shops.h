// Personal shops on the server: the owner's title opens his shop where he stands (an empty one, a
// step away, a warp or his leaving closes it); a viewer in his field gets the sign on asking, and
// the contents of the shop from the owner's client, which answers only the viewers who asked.
// Purchases between the two are the item offers the server checks (gift_items.h): a purchase from
// a shop that is closed, or whose owner is gone, is answered as such.
#pragma once

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;

// The intake's rows: the owner's title, a viewer's ask for the sign and for the contents, and the
// owner's contents for a viewer. Each gives 1 (a message that names no open shop goes nowhere).
int TakeShopTitle(rsPLAYINFO* player, const MessageReader& m);
int TakeShopSignAsk(rsPLAYINFO* player, const MessageReader& m);
int TakeShopViewAsk(rsPLAYINFO* player, const MessageReader& m);
int TakeShopContents(rsPLAYINFO* player, const MessageReader& m);

// 1 while the player's shop is open: he opened it and still stands where he did.
int IsPersonalShopOpen(const rsPLAYINFO* owner);
// The player leaves the game: his shop closes and the asks he made are forgotten.
void ForgetShopOf(const rsPLAYINFO* player);
