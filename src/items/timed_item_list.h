// The item-time list: item codes that exist only for a limited time after they were made, with
// their lifetime and the gender and robe flags of costumes. Filled once at interface start.
#pragma once

#include <cstdint>
#include <vector>

struct sItemTime {
    int32_t code;
    int32_t seconds;
    uint8_t genderFlag; // 0 male, 1 female
    uint8_t robeFlag;   // 0 armour, 1 robe
    uint8_t reserved[2];
};
static_assert(sizeof(sItemTime) == 12);

// The entries in the order they were added; empty until the interface starts.
extern std::vector<sItemTime> TimedItemList;

// Appends an entry; 1.
int AddTimedItemEntry(int32_t code, int32_t seconds, int genderFlag, int robeFlag);
// Every lookup scans from the first entry and stops at the first match.
bool IsTimeLimitedItem(int32_t code);
// True when an entry of the code has that gender flag (compared as a byte).
bool IsTimedItemOfGender(int32_t code, int flag);
// True when an entry of the code has that robe flag (compared as a byte).
bool IsTimedItemOfKind(int32_t code, int flag);
// Seconds of the first entry with the code, 0 when none.
int32_t GetItemTimeLimit(int32_t code);
