// Items as the game's data files name them: by short code ("WA101"). The table that knows the
// codes is the items' item definition table, above the data readers, so the items hand its
// lookup down (items/item_table.cpp, where the table is filled); until then no code is found.
#pragma once

#include <cstdint>

// The rows of the item definition table.
constexpr int ITEM_DEF_COUNT = 1832;

// The first row whose short code equals the text, ignoring case, and its item code; -1 none.
using ItemShortCodeLookup = int (*)(const char* shortCode, uint32_t* itemCode);
void SetItemShortCodeLookup(ItemShortCodeLookup lookup);
// The row through the lookup handed down; -1 when none was (itemCode is then left alone).
int LookUpItemShortCode(const char* shortCode, uint32_t* itemCode);
