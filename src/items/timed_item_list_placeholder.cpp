#include "items/timed_item_list.h"

// PLACEHOLDER: waits for the item data's item-time list (its entries, filled at interface start,
// and the gender and robe lookups); holds only what is added.
sItemTime TimedItemList[TIMED_ITEM_LIST_MAX];
int TimedItemCount = 0;

// PLACEHOLDER: waits for the item-time list; appends to the list above.
int AddTimedItemEntry(int32_t code, int32_t seconds, int genderFlag, int robeFlag) {
    if (TimedItemCount < 0 || TimedItemCount >= TIMED_ITEM_LIST_MAX) return 0;
    TimedItemList[TimedItemCount++] = sItemTime{code, seconds, uint8_t(genderFlag), uint8_t(robeFlag), {}};
    return 1;
}
// PLACEHOLDER: waits for the item-time list; searches the list above.
bool IsTimeLimitedItem(int32_t code) {
    for (int i = 0; i < TimedItemCount && i < TIMED_ITEM_LIST_MAX; ++i)
        if (TimedItemList[i].code == code) return true;
    return false;
}
// PLACEHOLDER: waits for the item-time list; searches the list above.
int32_t GetItemTimeLimit(int32_t code) {
    for (int i = 0; i < TimedItemCount && i < TIMED_ITEM_LIST_MAX; ++i)
        if (TimedItemList[i].code == code) return TimedItemList[i].seconds;
    return 0;
}
