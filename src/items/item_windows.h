// The item-processing windows whose slots hold carried items while they are open: the character
// record saves them and the identity search looks into them.
#pragma once

#include "items/item_record.h"

class CraftWindow {
  public:
    static int isOpen;
    static sITEM items[15];
};
class AgingWindow {
  public:
    static int isOpen;
    static sITEM items[15];
};
class SocketWindow {
  public:
    static int isOpen;
    static sITEM items[5];
    static sITEM single[2];
};
class CompoundWindow {
  public:
    static int isOpen;
    static sITEM items[2];
    static sITEM single[2];
};
class ExtraItemWindow {
  public:
    static int isOpen;
    static sITEM items[15];
};
class SmeltingWindow {
  public:
    static int isOpen;
    static sITEM items[5];
};
class ManufactureWindow {
  public:
    static int isOpen;
    static sITEM items[4];
};
class ItemResetWindow {
  public:
    static int isOpen;
    static sITEM items[2];
};
