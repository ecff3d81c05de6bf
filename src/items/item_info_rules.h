// The item information window's rules that the core's own rules read too (the Metal Armor test asks
// which class a body armour is specialised for): the window (items/item_windows.h) takes them as its
// own, so client code asks ItemInfoWindow and the core asks these.
#pragma once

#include <cstdint>

class ItemInfoRules {
  public:
    // The class number of a job whose job code is mask itself; else that of the last job row (in
    // table order, up to its job code 0) whose job code shares a bit with mask; 0 when none does.
    static int ClassOfMask(int32_t mask);
};
