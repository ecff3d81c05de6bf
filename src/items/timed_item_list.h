// The item-time list of the item data: item codes that exist only for a limited time after they
// were made, with their lifetime and the gender and robe flags of costumes.
#pragma once

#include <cstdint>

struct sItemTime {
    int32_t code;
    int32_t seconds;
    uint8_t genderFlag; // 0 male, 1 female
    uint8_t robeFlag;   // 0 armour, 1 robe
    uint8_t reserved[2];
};
static_assert(sizeof(sItemTime) == 12);

constexpr int TIMED_ITEM_LIST_MAX = 64;
extern sItemTime TimedItemList[TIMED_ITEM_LIST_MAX];
extern int TimedItemCount;

// Appends an entry; 0 when the list is full.
int AddTimedItemEntry(int32_t code, int32_t seconds, int genderFlag, int robeFlag);
bool IsTimeLimitedItem(int32_t code);
// Seconds of the first entry with the code, 0 when none.
int32_t GetItemTimeLimit(int32_t code);
