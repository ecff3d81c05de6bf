// The server's record storage from the wire and from files: sequences of arbitrary record parts
// to the reassembly of a set-up player, arbitrary record bytes through the record checks and the
// item conversions, and an arbitrary donation file read back. Nothing is read or written outside
// the parts, the player's buffers and the record.
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/record/record_holdings.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "support/scratch_folder.h"
#include "world/char_record.h"
#include "world/char_restore.h"

#include "win32_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

rsPLAYINFO* Player() {
    static rsPLAYINFO* player = [] {
        fuzz_support::EnterScratchFolder("record_store");
        auto* p = static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO)));
        p->lpRecordDataBuff = static_cast<uint8_t*>(std::calloc(1, PLAYER_RECORD_BUFFER_SIZE));
        return p;
    }();
    return player;
}

void FeedParts(const uint8_t* data, size_t size) {
    rsPLAYINFO* p = Player();
    uint8_t* cache = p->lpRecordDataBuff;
    void* trans = p->TransRecordData;
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->lpRecordDataBuff = cache;
    p->TransRecordData = trans;
    std::strcpy(p->szID, "acct1");
    std::strcpy(p->szName, "Hero");
    p->nMoneyMark = -1;
    // Parts: a 16-bit message size, then that many bytes (the rest of the part zero).
    static sRECORD_PART part;
    while (size >= 2) {
        size_t length = static_cast<size_t>(data[0] | data[1] << 8) % (sizeof part + 1);
        data += 2;
        size -= 2;
        if (length > size) length = size;
        std::memset(&part, 0, sizeof part);
        std::memcpy(&part, data, length);
        const int result =
            RecvRecordDataFromClient(GetTransRecordData(p), &part, static_cast<int>(length), p);
        // The part results, or a whole record refused for what it holds.
        const bool known = (result <= 1 && result >= RECORD_PART_COUNT) ||
                           (result <= RECORD_BAD_GOLD && result >= RECORD_COPIED_ITEM);
        if (!known) __builtin_trap();
        int32_t cached;
        std::memcpy(&cached, cache, sizeof cached);
        if (cached < 0 || cached > RECORD_CACHE_LIMIT) __builtin_trap();
        data += length;
        size -= length;
    }
}

void CheckRecord(const uint8_t* data, size_t size) {
    static auto* record = static_cast<sCHAR_RECORD*>(std::calloc(1, sizeof(sCHAR_RECORD)));
    std::memset(record, 0, sizeof *record);
    std::memcpy(record, data, size < sizeof *record ? size : sizeof *record);
    rsCheckPackedItems(record);
    smUNITINFO stats = record->info;
    CheckStatPoints(&stats, record->game.questRewardFlags2, record->game.questRewardFlags);
    rsCheckSkillPoints(record->info.level, record->game.skills.level, nullptr, record->game.questRewardFlags,
                       record->game.levelQuestFlags);
    rsCheckExpGain(Player(), record);
    if (size & 1)
        ConvertItemSpecialization(record, Player(), "Hero");
    else
        ConvertItemSpecializationMask(record);
}

void ReadDonation(const uint8_t* data, size_t size) {
    Player();
    FILE* f = win_fopen("donation.txt", "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ReadDonationTotal("donation.txt");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0)
        FeedParts(data, size);
    else if (mode == 1)
        CheckRecord(data, size);
    else
        ReadDonation(data, size);
    return 0;
}
