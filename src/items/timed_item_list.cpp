#include "items/timed_item_list.h"

std::vector<sItemTime> TimedItemList;

namespace {

const sItemTime* FirstOf(int32_t code) {
    for (const sItemTime& entry : TimedItemList)
        if (entry.code == code) return &entry;
    return nullptr;
}

} // namespace

int AddTimedItemEntry(int32_t code, int32_t seconds, int genderFlag, int robeFlag) {
    TimedItemList.push_back(
        sItemTime{code, seconds, static_cast<uint8_t>(genderFlag), static_cast<uint8_t>(robeFlag), {}});
    return 1;
}

bool IsTimeLimitedItem(int32_t code) {
    return FirstOf(code) != nullptr;
}

bool IsTimedItemOfGender(int32_t code, int flag) {
    const sItemTime* entry = FirstOf(code);
    return entry && entry->genderFlag == static_cast<uint8_t>(flag);
}

bool IsTimedItemOfKind(int32_t code, int flag) {
    const sItemTime* entry = FirstOf(code);
    return entry && entry->robeFlag == static_cast<uint8_t>(flag);
}

int32_t GetItemTimeLimit(int32_t code) {
    const sItemTime* entry = FirstOf(code);
    return entry ? entry->seconds : 0;
}
