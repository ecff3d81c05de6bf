// Inventory and trading services the quit path calls.
#pragma once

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
