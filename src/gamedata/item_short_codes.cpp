/*
 * Forwards short code searches to a registered lookup function, and answers -1 while none is
 * registered.
 */
#include "gamedata/item_short_codes.h"

namespace {

ItemShortCodeLookup TheLookup = nullptr;

} // namespace

void SetItemShortCodeLookup(ItemShortCodeLookup lookup) {
    TheLookup = lookup;
}

int LookUpItemShortCode(const char* shortCode, uint32_t* itemCode) {
    return TheLookup ? TheLookup(shortCode, itemCode) : -1;
}
