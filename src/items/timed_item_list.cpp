/*
 * Keeps time-limited item codes in one vector, searched linearly. Duplicate codes are accepted:
 * the code-only lookups see the first entry, while the flag lookups can match a later one.
 */
#include "items/timed_item_list.h"

std::vector<sItemTime> TimedItemList;

namespace {

// The pointer aims into the vector, so an append may invalidate it.
const sItemTime* FirstOf(int32_t code) {
    for (const sItemTime& entry : TimedItemList)
        if (entry.code == code) return &entry;
    return nullptr;
}

} // namespace

int AddTimedItemEntry(int32_t code, int32_t seconds, int genderFlag, int robeFlag) {
    // Flags keep only their low byte: 256 is stored as 0.
    TimedItemList.push_back(
        sItemTime{code, seconds, static_cast<uint8_t>(genderFlag), static_cast<uint8_t>(robeFlag), {}});
    return 1;
}

bool IsTimeLimitedItem(int32_t code) {
    return FirstOf(code) != nullptr;
}

// A match is an entry of the code with the flag; the scan stops at the first one.
bool IsTimedItemOfGender(int32_t code, int flag) {
    for (const sItemTime& entry : TimedItemList)
        if (entry.code == code && entry.genderFlag == static_cast<uint8_t>(flag)) return true;
    return false;
}

bool IsTimedItemOfKind(int32_t code, int flag) {
    for (const sItemTime& entry : TimedItemList)
        if (entry.code == code && entry.robeFlag == static_cast<uint8_t>(flag)) return true;
    return false;
}

int32_t GetItemTimeLimit(int32_t code) {
    const sItemTime* entry = FirstOf(code);
    // An entry stored with 0 seconds reads like no entry; IsTimeLimitedItem tells them apart.
    return entry ? entry->seconds : 0;
}
