#include "net/received_items.h"

// PLACEHOLDER: the ring waits for the item delivery handlers; nothing is ever stored in it.
sRECEIVED_ITEM_RING ReceivedItemRing = {};
