#include "items/item_services.h"

// PLACEHOLDER: waits for the personal-shop view; the cursor is on no slot.
sITEM* GetPersonalShopSlotAtCursor() {
    return nullptr;
}
