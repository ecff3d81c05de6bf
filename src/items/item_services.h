// Inventory and trading services the quit path calls.
#pragma once

#include <cstdint>

class TradeWindow {
  public:
    static int isOpen;
    static int partnerId;
    static int CancelTrade();
};

class WarehouseWindow {
  public:
    static int isOpen;
};

int RestoreInventory();
int ReturnHeldItemAtExit();

// The first row of the item definition table whose short code ("WA101") equals the text,
// ignoring case; -1 when none. The row's item code goes to *itemCode when it is given.
int FindItemDefByShortCode(const char* shortCode, uint32_t* itemCode);
