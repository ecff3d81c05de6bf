// A player record and a data folder for the record module's tests: the clocks and settings put
// back after each test, the messages the module sends caught, records and items made to measure.
#pragma once

#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_validation.h"
#include "server/record/warehouse_file.h"
#include "items/item_record.h"
#include "net/connection_table.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace record_test {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr uint32_t SWORD = 0x01010100, SHIELD = 0x02010100;

// The fixture's player comes from calloc, so it has to go back through free and not delete.
struct RecordFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Every message the module sent, in order.
inline std::vector<std::vector<uint8_t>>& SentMessages() {
    // One list for the whole test program, which outlives each test; the fixture empties it before
    // the next one.
    static std::vector<std::vector<uint8_t>> sent;
    return sent;
}
inline int CatchSend(smCONNECTION*, const void* message, int length) {
    // The bytes are copied because the message belongs to the sender and may be gone when a test
    // looks at it. Each send reports 1 to the module.
    const uint8_t* b = static_cast<const uint8_t*>(message);
    SentMessages().emplace_back(b, b + length);
    return 1;
}
inline int32_t WordAt(const std::vector<uint8_t>& message, size_t offset) {
    int32_t v = 0;
    // A word that would run past the end reads as 0, so a message that is too short fails a
    // comparison instead of reading outside its bytes.
    if (offset + 4 <= message.size()) std::memcpy(&v, message.data() + offset, 4);
    return v;
}

// A connection the module may send to: while the send hook is set only its address is used, and
// the logs read its (empty) peer address.
inline smCONNECTION* FakeConnection() {
    // Zeroed storage with no object constructed in it. Each call returns the same address, so
    // players given this connection share it.
    alignas(smCONNECTION) static uint8_t stand_in[sizeof(smCONNECTION)] = {};
    return reinterpret_cast<smCONNECTION*>(stand_in);
}

// Brings the module's paths to forward slashes before they reach the temporary folder.
inline std::string Slashes(const char* path) {
    std::string s(path);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// An item with its identity.
inline sRECORD_ITEM MakeItem(uint32_t code, int32_t serial, int32_t checksum) {
    sRECORD_ITEM item = {};
    item.info.code = code;
    item.info.serial = serial;
    item.info.checksum = checksum;
    // Named after the serial, so serial 5 gives "Item 5" and items with different serials can be
    // told apart by name.
    std::snprintf(item.info.name, sizeof item.info.name, "Item %d", serial);
    return item;
}

// A record of the name and level whose packed items are the given ones.
inline std::vector<uint8_t> MakeRecordWith(const char* name, int level,
                                           const std::vector<sRECORD_ITEM>& items) {
    // The buffer keeps the full record size, zeroed, however few items are packed; only r->size
    // tells how much of it is in use.
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    r->code = MSG_RECORD_DATA;
    std::memcpy(r->header, CHAR_RECORD_HEADER, sizeof r->header);
    std::snprintf(r->info.szName, sizeof r->info.szName, "%s", name);
    r->info.level = level;
    r->info.classCode = 2;
    r->info.kind = 128;
    r->game.version = RECORD_GAME_VERSION;
    r->game.field = 3;
    // Also the offset of the next item: if two items pack to 30 and 40 bytes, they start at 0 and
    // 30, and packedBytes ends as 70.
    int packed = 0;
    for (const sRECORD_ITEM& item : items)
        packed += EncodeRLE(&item, r->items + packed, static_cast<int>(sizeof item));
    r->itemCount = static_cast<int>(items.size());
    r->packedBytes = packed;
    r->size = CHAR_RECORD_ITEMS_OFFSET + packed;
    return bytes;
}
inline sCHAR_RECORD* RecordAt(std::vector<uint8_t>& bytes) {
    // Points into the vector's own bytes, so it is good only while the vector lives and is not
    // resized.
    return reinterpret_cast<sCHAR_RECORD*>(bytes.data());
}

// A warehouse block with items in the given (page, slot) places.
struct PlacedItem {
    int page, slot;
    uint32_t code;
    int32_t serial, checksum;
};
// Places not listed stay zero and so not in use. If two entries name the same place, the later one
// overwrites the earlier.
inline std::vector<uint8_t> MakeBlock(const std::vector<PlacedItem>& items, int money = -1) {
    std::vector<uint8_t> block(WAREHOUSE_BLOCK_SIZE, 0);
    for (const PlacedItem& p : items) {
        sITEM* item = GetWareHouseSlot(block.data(), p.page, p.slot);
        item->inUse = 1;
        item->info.code = p.code;
        item->info.serial = p.serial;
        item->info.checksum = p.checksum;
        std::snprintf(item->info.name, sizeof item->info.name, "Stored %d", p.serial);
    }
    // Money is stored with an offset added, so an amount of 0 still writes WAREHOUSE_MONEY_OFFSET.
    // A negative amount, the default, writes nothing and leaves the tail zero.
    if (money >= 0) {
        const int32_t stored = money + WAREHOUSE_MONEY_OFFSET;
        std::memcpy(block.data() + WAREHOUSE_TAIL_OFFSET, &stored, 4);
    }
    return block;
}
// The file image of a block, as a client or the server packs it.
inline std::vector<uint8_t> ImageOf(std::vector<uint8_t> block) {
    // Packed into a buffer of the largest size, then cut to the length the header gives. The block
    // is taken by value, so packing cannot alter the caller's copy.
    std::vector<uint8_t> image(WAREHOUSE_IMAGE_SIZE, 0);
    EXPECT_EQ(rsPackWareHouse(block.data(), image.data(), 0), 1);
    image.resize(static_cast<size_t>(reinterpret_cast<sWAREHOUSE_HEADER*>(image.data())->head.size));
    return image;
}

// Gives each test one zeroed player on a fake connection, fixed clocks and a folder of its own.
// The members are built before the constructor's body runs, so the guards have already saved the
// settings, events and clocks when the body overwrites them, and they put the old values back when
// the test ends.
class RecordFixture : public ::testing::Test {
  protected:
    RecordFixture() {
        SentMessages().clear();
        // Zeroed memory with no constructor run, so fields not set below start as 0.
        player.reset(static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO))));
        std::strcpy(player->szID, "acct1");
        std::strcpy(player->szName, "Hero");
        player->lpsmSock = FakeConnection();
        player->nMoneyMark = -1;
        ResetRecordSettings();
        std::memset(&RecordEvents, 0, sizeof RecordEvents);
        dwServerClock = 1700000000;
        dwServerTick = 5000;
    }
    // Runs before the members are destroyed, so the player and the send hook are still in place
    // while the warehouse is freed.
    ~RecordFixture() override { rsFreeWareHouse(player.get()); }

    void WriteFile(const char* path, const void* bytes, size_t size) {
        // The size is given explicitly so that zero bytes inside the data do not end the string
        // early.
        game.dir().write(Slashes(path), std::string(static_cast<const char*>(bytes), size));
    }
    std::string ReadFile(const char* path) { return game.dir().read(Slashes(path)); }
    bool Exists(const char* path) { return game.dir().exists(Slashes(path)); }
    // Writes only the record's own size from its header, not the whole buffer MakeRecordWith
    // returns. The size must therefore be set and no larger than the vector.
    void WriteRecordFile(const char* name, const std::vector<uint8_t>& record) {
        char path[RECORD_PATH_SIZE];
        ASSERT_EQ(GetUserDataPath(name, path), 1);
        WriteFile(path, record.data(),
                  static_cast<size_t>(reinterpret_cast<const sCHAR_RECORD*>(record.data())->size));
    }
    // The default id is the account the constructor gives the player, so a call without one means
    // that player's warehouse.
    std::string WareHouseFile(const char* id = "acct1") {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetWareHousePath(id, path), 1);
        return ReadFile(path);
    }
    void WriteWareHouseFile(const std::vector<uint8_t>& image, const char* id = "acct1") {
        char path[RECORD_PATH_SIZE];
        ASSERT_EQ(GetWareHousePath(id, path), 1);
        WriteFile(path, image.data(), image.size());
    }

    testing_support::ScopedGameDir game;
    ScopedBytes<sRECORD_SETTINGS> settings{RecordSettings};
    ScopedBytes<sRECORD_EVENTS> events{RecordEvents};
    ScopedValue<RECORD_SEND_HOOK> sendHook{RecordSendHook, CatchSend};
    ScopedValue<int32_t> clock{dwServerClock};
    ScopedValue<DWORD> tick{dwServerTick};
    // Declared last and so destroyed first, while the guards above still hold.
    std::unique_ptr<rsPLAYINFO, RecordFreeDeleter> player;
};

} // namespace record_test
