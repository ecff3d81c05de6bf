// Arbitrary record files loaded for play through every fix-up and sent in parts, and the timed
// state taken from them. Nothing is read or written outside the record buffer, and every part
// sent stays within its size.
#include "server/core/player_info.h"
#include "server/record/record_load.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "support/scratch_folder.h"
#include "world/char_record.h"

#include "win32_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Sink(smCONNECTION*, const void*, int length) {
    if (length < 0 || length > static_cast<int>(sizeof(sRECORD_PART))) __builtin_trap();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static rsPLAYINFO* player = [] {
        fuzz_support::EnterScratchFolder("record_load");
        RecordSendHook = Sink;
        return static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO)));
    }();
    static uint8_t* buffer = static_cast<uint8_t*>(std::calloc(1, CHAR_RECORD_SIZE));
    std::memset(static_cast<void*>(player), 0, sizeof *player);
    player->dwSerial = 5;
    char path[RECORD_PATH_SIZE];
    if (!GetUserDataPath("Hero", path)) std::abort();
    MakeFoldersOf(path);
    FILE* f = win_fopen(path, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (rsLoadCharRecord(buffer, player, "Hero", reinterpret_cast<smCONNECTION*>(player),
                         RECORD_SOURCE_FILE)) {
        const sCHAR_RECORD* record = reinterpret_cast<const sCHAR_RECORD*>(buffer);
        if (record->size < 1 || record->size > CHAR_RECORD_SIZE) __builtin_trap();
        rsGetTimedState(player, &record->game);
        rsCollectRecordItems(buffer, player);
        rsCheckRecordItems(player, buffer);
    }
    return 0;
}
