#include "server/record_checks.h"

#include "server/rules/item_lists.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include <cstdint>

int DecodeRLEItemHeader(rsPLAYINFO* player, const void* packed, int packedSize, sRECORD_ITEM* entry,
                        int limit, const sCHAR_RECORD* record) {
    constexpr int ENTRY_SIZE = static_cast<int>(sizeof(sRECORD_ITEM));
    if (limit > ENTRY_SIZE) limit = ENTRY_SIZE;
    if (limit < 0) limit = 0;
    const int total = GetRLEStreamLength(packed, packedSize);
    int position = DecodeRLELimit(packed, packedSize, entry, limit);
    if (position < 0) return -1;
    if (position < total && limit < ENTRY_SIZE) {
        // Cut short by the limit: potions are read whole, anything else is left uncounted.
        if ((entry->info.code >> 24) != 0x04) return position;
        position = DecodeRLELimit(packed, packedSize, entry, ENTRY_SIZE);
    }
    // Mend: a negative count from the record counts as 1, like 0, so that no entry can take away
    // from the potions counted for the player's other entries.
    if (!IsInRecordDropList(record, &entry->info))
        AddPotionCount(player, entry->info.code, entry->info.count > 0 ? entry->info.count : 1);
    return position;
}
