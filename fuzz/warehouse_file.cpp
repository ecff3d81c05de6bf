// The warehouse from files and from the wire: arbitrary warehouse files (current and older
// layouts) opened by a player, and sequences of arbitrary returned parts taken by a player whose
// warehouse was sent. Nothing is read or written outside the images, and what goes out stays
// within a part's size.
#include "server/core/player_info.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/warehouse_file.h"
#include "support/scratch_folder.h"

#include "win32_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Sink(smCONNECTION*, const void*, int length) {
    if (length < 0 || length > WAREHOUSE_PART_SIZE_MAX) __builtin_trap();
    return 1;
}

rsPLAYINFO* Player() {
    static rsPLAYINFO* player = [] {
        fuzz_support::EnterScratchFolder("warehouse_file");
        RecordSendHook = Sink;
        return static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO)));
    }();
    return player;
}

// A fresh player of the account, tracking one item in each part.
rsPLAYINFO* FreshPlayer() {
    rsPLAYINFO* p = Player();
    rsFreeWareHouse(p);
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    std::strcpy(p->szID, "acct1");
    p->lpsmSock = reinterpret_cast<smCONNECTION*>(p);
    p->nMoney = 100000;
    p->ItemTrack[0] = {0x01010100, 5, 6};
    p->ItemTrack[PLAYER_TRACKED_ITEMS] = {0x02010100, 7, 8};
    return p;
}

void WriteFile(const uint8_t* data, size_t size) {
    char path[RECORD_PATH_SIZE];
    if (!GetWareHousePath("acct1", path)) std::abort();
    MakeFoldersOf(path);
    FILE* f = win_fopen(path, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void OpenFile(const uint8_t* data, size_t size) {
    rsPLAYINFO* p = FreshPlayer();
    WriteFile(data, size);
    rsLoadWareHouseData(p);
    // A second opening of the same connection skips the first checks.
    rsLoadWareHouseData(p);
}

void ReturnParts(const uint8_t* data, size_t size) {
    rsPLAYINFO* p = FreshPlayer();
    static const uint8_t empty[WAREHOUSE_EMPTY_SIZE] = {};
    WriteFile(empty, 0);
    rsLoadWareHouseData(p);
    // Parts: a 16-bit message size, then that many bytes (the rest of the part zero).
    static sWAREHOUSE_PART part;
    while (size >= 2) {
        size_t length = static_cast<size_t>(data[0] | data[1] << 8) % (sizeof part + 1);
        data += 2;
        size -= 2;
        if (length > size) length = size;
        std::memset(&part, 0, sizeof part);
        std::memcpy(&part, data, length);
        rsRecvWareHouse(p, &part, static_cast<int>(length));
        if (p->StoreState.nWareHouseParts < 0 || p->StoreState.nWareHouseParts > 50) __builtin_trap();
        data += length;
        size -= length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 2;
    if (mode == 0)
        OpenFile(data + 1, size - 1);
    else
        ReturnParts(data + 1, size - 1);
    return 0;
}
