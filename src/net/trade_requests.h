// Requests of the trade and personal-shop family.
#pragma once

#include <cstdint>

struct smUNIT;

constexpr uint32_t MSG_PSHOP_VIEW = 0x48478AA0;
// Asks the area server for the sign text of a character's open shop.
constexpr uint32_t MSG_PSHOP_SIGN = 0x48478AC0;

// Asks the area server for the personal shop a character has open: 24 bytes, the character's
// id at 8 and the own id at 16.
int SendShopViewRequest(smUNIT* unit);
// The finish of a trade both sides accepted, to Main and then User.
int SendTradeFinish(int partnerId);
