// The lifetime table of timed items by item code, and the expiry test against the server time.
#include "messages/timed_items.h"

#include "gamedata/item_info.h"
#include "items/timed_item_list.h"
#include "world/play_rules.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int32_t kNeverExpires = -1;
constexpr int32_t kFiveHours = 18000;

// Codes from `first` to `last` in steps of 0x100, or one code when `last` is 0.
struct LifetimeRange {
    uint32_t first, last;
    int32_t seconds;
};

const LifetimeRange kLifetimes[] = {
    // Never expire (0x080B3300 is not among them).
    {0x080B3000, 0x080B3200, kNeverExpires},
    {0x080B3400, 0x080B4700, kNeverExpires},
    {0x080B4E00, 0x080B5D00, kNeverExpires},
    // One hour.
    {0x02023200, 0, 3600},
    {0x03023200, 0, 3600},
    {0x03013200, 0, 3600},
    {0x03052D00, 0, 3600},
    // Five hours, expiring only while the item's check word is set.
    {0x01014300, 0x01014500, kFiveHours},
    {0x01024300, 0x01024500, kFiveHours},
    {0x01034300, 0x01034500, kFiveHours},
    {0x01044300, 0x01044500, kFiveHours},
    {0x01054300, 0x01054500, kFiveHours},
    {0x01064300, 0x01064500, kFiveHours},
    {0x01074400, 0x01074600, kFiveHours},
    {0x01084300, 0x01084500, kFiveHours},
    {0x02016200, 0x02016400, kFiveHours},
    {0x02056200, 0x02056400, kFiveHours},
    // One day.
    {0x02023100, 0, 86400},
    {0x03023100, 0, 86400},
    {0x03013300, 0, 86400},
    {0x03052E00, 0, 86400},
    // Three days.
    {0x03013000, 0, 259200},
    {0x03052B00, 0, 259200},
    // Five days.
    {0x03050600, 0x03051900, 432000},
    // Seven days.
    {0x02012F00, 0, 604800},
    {0x02013100, 0, 604800},
    {0x02013300, 0, 604800},
    {0x02013500, 0, 604800},
    {0x02013700, 0, 604800},
    {0x02013900, 0, 604800},
    {0x02013B00, 0, 604800},
    {0x02013D00, 0, 604800},
    {0x02022F00, 0, 604800},
    {0x02052F00, 0, 604800},
    {0x02053100, 0, 604800},
    {0x02053300, 0, 604800},
    {0x02053500, 0, 604800},
    {0x02053700, 0, 604800},
    {0x02053900, 0, 604800},
    {0x02053B00, 0, 604800},
    {0x02053D00, 0, 604800},
    {0x02065200, 0, 604800},
    {0x02065400, 0, 604800},
    {0x02066500, 0, 604800},
    {0x02066700, 0, 604800},
    {0x02066900, 0, 604800},
    {0x02066B00, 0, 604800},
    {0x02066D00, 0, 604800},
    {0x02066F00, 0, 604800},
    {0x02075200, 0, 604800},
    {0x02075400, 0, 604800},
    {0x02076500, 0, 604800},
    {0x02076700, 0, 604800},
    {0x02076900, 0, 604800},
    {0x02076B00, 0, 604800},
    {0x02076D00, 0, 604800},
    {0x02076F00, 0, 604800},
    {0x03022F00, 0, 604800},
    {0x03052F00, 0, 604800},
    {0x03053000, 0, 604800},
    {0x03013100, 0, 604800},
    {0x03052C00, 0, 604800},
    {0x03053100, 0, 604800},
    {0x03013400, 0, 604800},
    {0x03013500, 0, 604800},
    {0x03053400, 0x03053800, 604800},
    {0x08016600, 0, 604800},
    {0x08016800, 0x08016A00, 604800},
    // Fourteen days.
    {0x02014000, 0, 1209600},
    {0x02054000, 0, 1209600},
    {0x03013600, 0x03013A00, 1209600},
    {0x03053200, 0, 1209600},
    {0x03053300, 0, 1209600},
    // Thirty days.
    {0x02013000, 0, 2592000},
    {0x02013200, 0, 2592000},
    {0x02013400, 0, 2592000},
    {0x02013600, 0, 2592000},
    {0x02013800, 0, 2592000},
    {0x02013A00, 0, 2592000},
    {0x02013C00, 0, 2592000},
    {0x02013E00, 0, 2592000},
    {0x02014600, 0, 2592000},
    {0x02014700, 0, 2592000},
    {0x02023000, 0, 2592000},
    {0x02053000, 0, 2592000},
    {0x02053200, 0, 2592000},
    {0x02053400, 0, 2592000},
    {0x02053600, 0, 2592000},
    {0x02053800, 0, 2592000},
    {0x02053A00, 0, 2592000},
    {0x02053C00, 0, 2592000},
    {0x02053E00, 0, 2592000},
    {0x02054600, 0, 2592000},
    {0x02054700, 0, 2592000},
    {0x02064600, 0, 2592000},
    {0x02064700, 0, 2592000},
    {0x02065300, 0, 2592000},
    {0x02065500, 0, 2592000},
    {0x02066600, 0, 2592000},
    {0x02066800, 0, 2592000},
    {0x02066A00, 0, 2592000},
    {0x02066C00, 0, 2592000},
    {0x02066E00, 0, 2592000},
    {0x02067000, 0, 2592000},
    {0x02074600, 0, 2592000},
    {0x02074700, 0, 2592000},
    {0x02075300, 0, 2592000},
    {0x02075500, 0, 2592000},
    {0x02076600, 0, 2592000},
    {0x02076800, 0, 2592000},
    {0x02076A00, 0, 2592000},
    {0x02076C00, 0, 2592000},
    {0x02076E00, 0, 2592000},
    {0x02077000, 0, 2592000},
    {0x03023000, 0, 2592000},
    {0x08013200, 0, 2592000},
};

struct LifetimeOfCode {
    uint32_t code;
    int32_t seconds;
};

// Every code of the table with its lifetime, sorted by code; where rows share a code the
// earlier row wins, as a scan of the table in order would find. The stat pass asks this for
// every carried item on every pass, so a binary search replaces that scan.
std::vector<LifetimeOfCode> SortedLifetimes() {
    std::vector<LifetimeOfCode> codes;
    for (const LifetimeRange& r : kLifetimes) {
        const uint32_t last = r.last ? r.last : r.first;
        for (uint32_t code = r.first; code <= last; code += 0x100)
            codes.push_back({code, r.seconds});
    }
    std::stable_sort(codes.begin(), codes.end(),
                     [](const LifetimeOfCode& a, const LifetimeOfCode& b) { return a.code < b.code; });
    codes.erase(
        std::unique(codes.begin(), codes.end(),
                    [](const LifetimeOfCode& a, const LifetimeOfCode& b) { return a.code == b.code; }),
        codes.end());
    return codes;
}

// The lifetime of a code, or null when the table does not name it.
const int32_t* FindLifetime(uint32_t code) {
    if (code & 0xFF) return nullptr;
    static const std::vector<LifetimeOfCode> sorted = SortedLifetimes();
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), code,
                                     [](const LifetimeOfCode& a, uint32_t c) { return a.code < c; });
    return it != sorted.end() && it->code == code ? &it->seconds : nullptr;
}

// Made + lifetime before now, on the 32-bit server clock.
bool OlderThan(uint32_t made, uint32_t lifetime, uint32_t now) {
    return made + lifetime < now;
}

// 15:30:00 on 1 April 2004, local time: items of the old event codes made before it are gone.
uint32_t OldEventCutOff() {
    std::tm t;
    std::memset(&t, 0, sizeof(t));
    t.tm_year = 2004 - 1900;
    t.tm_mon = 3;
    t.tm_mday = 1;
    t.tm_hour = 15;
    t.tm_min = 30;
    t.tm_isdst = -1;
    return uint32_t(std::mktime(&t));
}

} // namespace

int IsTimedItemExpired(const sITEMINFO* item) {
    if (!item) return 0;
    const uint32_t code = item->code;
    const uint32_t made = item->createdTime;
    const uint32_t now = GetServerTime();

    if (const int32_t* seconds = FindLifetime(code)) {
        if (*seconds == kNeverExpires) return 0;
        if (OlderThan(made, uint32_t(*seconds), now)) {
            if (*seconds == kFiveHours) return item->checksum != 0 ? 1 : 0;
            return 1;
        }
    }
    if (IsTimeLimitedItem(int32_t(code)) && OlderThan(made, uint32_t(GetItemTimeLimit(int32_t(code))), now))
        return 1;
    const uint32_t family = code & 0xFFFF0000u;
    if (code == 0x03050100u || family == 0x08060000u || family == 0x08070000u)
        return made < OldEventCutOff() ? 1 : 0;
    return 0;
}
