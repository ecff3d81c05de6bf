// The work of a save and of a character's arrival: the record of a carrying character built,
// split into its parts, reassembled and restored; the warehouse message with its packing check;
// one item entry packed and unpacked; the server loading a stored record for play, and packing
// and unpacking an account's warehouse.
#include "items/item_services.h"
#include "server/core/player_info.h"
#include "server/record/record_load.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "server/record/warehouse_file.h"
#include "messages/game_save.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/char_compute.h"
#include "world/char_record.h"
#include "world/char_restore.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// An item as the server makes it, its attribute bytes varied by seed.
sITEM MakeItem(uint32_t code, int32_t serial, int seed) {
    sITEM item = {};
    item.inUse = 1;
    item.itemCode = code;
    item.info.code = code;
    std::snprintf(item.info.name, sizeof(item.info.name), "Marsh Blade %d", seed);
    item.info.durability = static_cast<int16_t>(40 + seed % 40);
    item.info.maxDurability = 80;
    item.info.weight = 10 + seed % 30;
    item.info.price = 1000 + 37 * seed;
    item.info.attackMin = static_cast<int16_t>(3 + seed % 20);
    item.info.attackMax = static_cast<int16_t>(9 + seed % 30);
    item.info.defence = 17 * (seed % 50);
    item.info.reqLevel = 1 + seed % 80;
    for (int i = 0; i < 8; ++i)
        item.info.resist[i] = static_cast<int16_t>(seed * 3 + i);
    item.info.buildStamp = ITEM_STAMP_VERSION;
    item.info.serial = serial;
    item.info.checksum = GetItemChecksum(&item.info, serial);
    return item;
}

// A level-80 character with a full-looking bag: 70 items on the first page, 20 on the second.
struct Carrier {
    smUNIT unit;
    sITEM page1[INVENTORY_PAGE_SLOTS] = {};
    sITEM page2[INVENTORY_PAGE_SLOTS] = {};
    Carrier() {
        std::strcpy(unit.smCharInfo.szName, "Orrin");
        unit.smCharInfo.classCode = 2;
        unit.smCharInfo.level = 80;
        unit.smCharInfo.life = 900;
        unit.smCharInfo.lifeMax = 1000;
        unit.smCharInfo.money = 250000;
        for (int i = 0; i < 70; ++i)
            page1[i] = MakeItem(0x01020300 + (i % 5) * 0x100, 10000 + i, i);
        for (int i = 0; i < 20; ++i)
            page2[i] = MakeItem(0x02010100, 20000 + i, 100 + i);
        // The skill list as the game starts it: the normal attack on the left button.
        PlayerSkillList[0].dwCode = SKILL_CODE_NORMAL_ATTACK;
        PlayerSkillList[0].nLevel = 1;
        PlayerSkillList[0].nShownSlot = 1;
        SelectedLeftSkill = &PlayerSkillList[0];
    }
};

void BM_MakeCharRecord(benchmark::State& state) {
    auto carrier = std::make_unique<Carrier>();
    PlayerUnit = &carrier->unit;
    auto record = std::make_unique<sCHAR_RECORD>();
    for (auto _ : state) {
        MakeCharRecord(record.get(), &carrier->unit.smCharInfo, carrier->page1, carrier->page2, nullptr);
        benchmark::DoNotOptimize(record->size);
    }
    state.counters["record_bytes"] = record->size;
    PlayerUnit = nullptr;
}
BENCHMARK(BM_MakeCharRecord);

// The receiving side of a save: the parts as they come off the wire, reassembled.
void BM_RecordPartsRoundTrip(benchmark::State& state) {
    auto carrier = std::make_unique<Carrier>();
    PlayerUnit = &carrier->unit;
    auto record = std::make_unique<sCHAR_RECORD>();
    MakeCharRecord(record.get(), &carrier->unit.smCharInfo, carrier->page1, carrier->page2, nullptr);
    auto part = std::make_unique<sRECORD_PART>();
    auto buffer = std::make_unique<sCHAR_RECORD_RECV>();
    int parts = 0;
    for (auto _ : state) {
        BeginCharRecordRecv(buffer.get());
        for (parts = 0; BuildRecordPart(record.get(), parts, part.get()); ++parts)
            if (RecvCharRecordPart(buffer.get(), part.get(), part->size)) break;
        benchmark::DoNotOptimize(buffer->record.size);
    }
    state.counters["parts"] = parts + 1;
    PlayerUnit = nullptr;
}
BENCHMARK(BM_RecordPartsRoundTrip);

void BM_RestoreCharRecord(benchmark::State& state) {
    auto carrier = std::make_unique<Carrier>();
    PlayerUnit = &carrier->unit;
    auto record = std::make_unique<sCHAR_RECORD>();
    MakeCharRecord(record.get(), &carrier->unit.smCharInfo, carrier->page1, carrier->page2, nullptr);
    auto page1 = std::make_unique<sITEM[]>(INVENTORY_PAGE_SLOTS);
    auto page2 = std::make_unique<sITEM[]>(INVENTORY_PAGE_SLOTS);
    smUNITINFO info = {};
    for (auto _ : state) {
        RestoreCharRecord(record.get(), &info, page1.get(), page2.get(), nullptr);
        benchmark::DoNotOptimize(page1[0].info.code);
    }
    PlayerUnit = nullptr;
}
BENCHMARK(BM_RestoreCharRecord);

// The warehouse message as the save builds it (packing, the unpacking check and the weighted sum),
// with 200 of its 500 places taken.
void BM_WarehouseMessage(benchmark::State& state) {
    auto carrier = std::make_unique<Carrier>();
    PlayerUnit = &carrier->unit;
    auto block = std::make_unique<sWAREHOUSE>();
    for (int i = 0; i < 200; ++i)
        block->items[i] = MakeItem(0x03040100, 30000 + i, 200 + i);
    block->gold = 70000;
    auto message = std::make_unique<uint8_t[]>(WAREHOUSE_MESSAGE_MAX);
    for (auto _ : state) {
        WarehouseTotals.ownGold = carrier->unit.smCharInfo.money;
        WarehouseTotals.total = static_cast<int64_t>(carrier->unit.smCharInfo.money) + block->gold;
        if (!SendWarehouseData(block.get(), message.get())) state.SkipWithError("the warehouse was refused");
        benchmark::DoNotOptimize(message[8]);
    }
    state.counters["packed_bytes"] = LastWarehouseLength;
    PlayerUnit = nullptr;
}
BENCHMARK(BM_WarehouseMessage);

void BM_ItemEntryPacking(benchmark::State& state) {
    const sITEM item = MakeItem(0x01020300, 4242, 17);
    sRECORD_ITEM entry = {};
    entry.slot = 12;
    entry.info = item.info;
    uint8_t packed[GetRLEPackedBound(sizeof(sRECORD_ITEM))];
    sRECORD_ITEM back = {};
    int length = 0;
    for (auto _ : state) {
        length = EncodeRLELimit(&entry, packed, sizeof(entry), sizeof(packed));
        DecodeRLELimit(packed, length, &back, sizeof(back));
        benchmark::DoNotOptimize(back.info.code);
    }
    state.counters["packed_bytes"] = length;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sizeof(entry)));
}
BENCHMARK(BM_ItemEntryPacking);

// The server's side of a save: a player record with a cache, in a folder of its own (the record
// files of the data server are written there).
struct SavingPlayer {
    std::filesystem::path folder, previous;
    rsPLAYINFO* player;
    uint8_t* cache;
    SavingPlayer() {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() / ("record_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        player = static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO)));
        cache = static_cast<uint8_t*>(std::calloc(1, PLAYER_RECORD_BUFFER_SIZE));
        player->lpRecordDataBuff = cache;
        std::strcpy(player->szID, "orrin01");
        std::strcpy(player->szName, "Orrin");
        player->nMoneyMark = -1;
    }
    ~SavingPlayer() {
        std::free(player->TransRecordData);
        std::free(player);
        std::free(cache);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    // A new session's values: the record's level is the first the server sees.
    void NewSession() {
        player->CharInfo.level = 0;
        std::memset(&player->RecordState, 0, sizeof player->RecordState);
    }
};

// The carrier's record stretched to size bytes: its own head, then item entries of the packed
// lengths a full bag has (548 bytes each, the last one what is left).
std::vector<uint8_t> RecordOfSize(int size) {
    auto carrier = std::make_unique<Carrier>();
    PlayerUnit = &carrier->unit;
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* record = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    MakeCharRecord(record, &carrier->unit.smCharInfo, carrier->page1, carrier->page2, nullptr);
    PlayerUnit = nullptr;
    record->info.strength = record->info.spirit = record->info.talent = record->info.agility =
        record->info.health = 20;
    std::memset(record->game.skills.level, 0, sizeof record->game.skills.level);
    record->game.field = -1;
    int left = size - CHAR_RECORD_ITEMS_OFFSET, at = 0, count = 0;
    while (left > 0) {
        const int32_t length = left >= 2 * 548 || left == 548 ? 548 : left;
        std::memcpy(record->items + at, &length, sizeof length);
        at += length;
        left -= length;
        ++count;
    }
    record->itemCount = count;
    record->packedBytes = at;
    record->size = size;
    return bytes;
}

std::vector<sRECORD_PART> PartsOf(const std::vector<uint8_t>& record) {
    std::vector<sRECORD_PART> parts;
    sRECORD_PART part;
    for (int i = 0; BuildRecordPart(reinterpret_cast<const sCHAR_RECORD*>(record.data()), i, &part); ++i)
        parts.push_back(part);
    return parts;
}

// A save as the server takes it: every part reassembled, the record checked and stored (a record
// beyond the cache is written at once, through the one writer).
void BM_ServerTakesRecord(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::vector<uint8_t> record = RecordOfSize(size);
    const std::vector<sRECORD_PART> parts = PartsOf(record);
    SavingPlayer saving;
    for (auto _ : state) {
        saving.NewSession();
        int result = 0;
        for (const sRECORD_PART& p : parts)
            result = RecvRecordDataFromClient(GetTransRecordData(saving.player), &p, p.size, saving.player);
        if (result != RECORD_STORED) state.SkipWithError("the record was refused");
    }
    state.counters["parts"] = static_cast<double>(parts.size());
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ServerTakesRecord)->Arg(5000)->Arg(24576)->Arg(111376)->UseRealTime();

// The checks of the largest record alone, without its write: the parts' bounds and copies, then
// every check a stored record passes.
void BM_ServerChecksLargestRecord(benchmark::State& state) {
    const std::vector<uint8_t> record = RecordOfSize(CHAR_RECORD_SIZE);
    const std::vector<sRECORD_PART> parts = PartsOf(record);
    SavingPlayer saving;
    std::vector<uint8_t> buffer(CHAR_RECORD_SIZE);
    auto* taken = reinterpret_cast<sCHAR_RECORD*>(buffer.data());
    for (auto _ : state) {
        saving.NewSession();
        for (const sRECORD_PART& p : parts) {
            if (!CheckRecordPart(&p, p.size)) state.SkipWithError("a part was refused");
            std::memcpy(buffer.data() + p.index * RECORD_PART_DATA, p.data, static_cast<size_t>(p.length));
        }
        smUNITINFO stats = taken->info;
        const int ok = rsCheckPackedItems(taken) &&
                       CheckStatPoints(&stats, taken->game.questRewardFlags2, taken->game.questRewardFlags) &&
                       rsCheckSkillPoints(taken->info.level, taken->game.skills.level, nullptr,
                                          taken->game.questRewardFlags, taken->game.levelQuestFlags);
        rsCheckExpGain(saving.player, taken);
        rsApplyWakeFixups(saving.player, taken);
        if (!ok) state.SkipWithError("the record failed its checks");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServerChecksLargestRecord);

// A logout's write: the old file to the backup, the record (16,384 bytes as written) through the
// one writer, each flushed to the disk.
void BM_RecordFileWrite(benchmark::State& state) {
    const std::vector<uint8_t> record = RecordOfSize(5000);
    SavingPlayer saving;
    for (auto _ : state) {
        std::memcpy(saving.cache, record.data(), 5000);
        if (rsWriteRecordFile(saving.player, "Orrin", saving.cache) != 1) state.SkipWithError("not written");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordFileWrite)->UseRealTime();

int CountSent(smCONNECTION*, const void*, int) {
    return 1;
}

// A character entering: its stored record read under the file lock, fixed up and sent in parts
// (the parts go to a sink, not a socket).
void BM_ServerLoadsRecord(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::vector<uint8_t> record = RecordOfSize(size);
    SavingPlayer saving;
    char path[RECORD_PATH_SIZE];
    GetUserDataPath("Orrin", path);
    if (!rsWriteDataFile(path, record.data(), size)) state.SkipWithError("no record file");
    saving.player->dwSerial = 1234;
    const RECORD_SEND_HOOK hook = RecordSendHook;
    RecordSendHook = CountSent;
    std::vector<uint8_t> buffer(CHAR_RECORD_SIZE);
    auto* connection = reinterpret_cast<smCONNECTION*>(saving.player);
    for (auto _ : state)
        if (!rsLoadCharRecord(buffer.data(), saving.player, "Orrin", connection, RECORD_SOURCE_FILE))
            state.SkipWithError("the record was not loaded");
    RecordSendHook = hook;
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ServerLoadsRecord)->Arg(5000)->Arg(24576)->Arg(111376)->UseRealTime();

// A warehouse with that many of its 405 places taken by varied items, and its packed image.
struct StockedWareHouse {
    std::vector<uint8_t> block = std::vector<uint8_t>(WAREHOUSE_BLOCK_SIZE, 0);
    std::vector<uint8_t> image = std::vector<uint8_t>(WAREHOUSE_IMAGE_SIZE, 0);
    explicit StockedWareHouse(int items) {
        for (int i = 0; i < items; ++i) {
            const sITEM item = MakeItem(0x01020300 + (i % 7) * 0x100, 40000 + i, i);
            std::memcpy(GetWareHouseSlot(block.data(), i / WAREHOUSE_SHOWN_SLOTS, i % WAREHOUSE_SHOWN_SLOTS),
                        &item, sizeof item);
        }
        const int32_t money = 120000 + WAREHOUSE_MONEY_OFFSET;
        std::memcpy(block.data() + WAREHOUSE_TAIL_OFFSET, &money, sizeof money);
        rsPackWareHouse(block.data(), image.data(), 0);
    }
    int ImageSize() const { return reinterpret_cast<const sWAREHOUSE_HEADER*>(image.data())->head.size; }
};

// The server packing a warehouse it changed: free places cleared, checksum, run-length packing.
void BM_WareHousePack(benchmark::State& state) {
    StockedWareHouse stock(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!rsPackWareHouse(stock.block.data(), stock.image.data(), 0)) state.SkipWithError("not packed");
        benchmark::DoNotOptimize(stock.image[8]);
    }
    state.counters["image_bytes"] = stock.ImageSize();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WAREHOUSE_BLOCK_SIZE);
}
BENCHMARK(BM_WareHousePack)->Arg(0)->Arg(202)->Arg(405);

// The first opening of a connection: the stored image unpacked and its checksum taken.
void BM_WareHouseUnpack(benchmark::State& state) {
    StockedWareHouse stock(static_cast<int>(state.range(0)));
    std::vector<uint8_t> block(WAREHOUSE_BLOCK_SIZE);
    for (auto _ : state) {
        if (!rsUnpackWareHouse(stock.image.data(), stock.ImageSize(), block.data()))
            state.SkipWithError("not unpacked");
        benchmark::DoNotOptimize(GetWareHouseChecksum(block.data()));
    }
    state.counters["image_bytes"] = stock.ImageSize();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WAREHOUSE_BLOCK_SIZE);
}
BENCHMARK(BM_WareHouseUnpack)->Arg(0)->Arg(202)->Arg(405);

// The server's computation of a character's values after a save: a Fighter of level 80 wearing
// every position (weapon, shield, body, amulet, two rings, sheltom, armlets, gloves, boots) with 60
// more items carried and skills learned, computed by the client's rules on the server's copy of
// the record. 2,000 players saving at once must cost the server under a second.
void BM_ServerCharacterValues(benchmark::State& state) {
    auto carrier = std::make_unique<Carrier>();
    smUNITINFO& info = carrier->unit.smCharInfo;
    info.classCode = 1;
    info.classTier = 3;
    info.strength = 180;
    info.spirit = 40;
    info.talent = 60;
    info.agility = 70;
    info.health = 90;
    struct Worn {
        uint32_t code;
        int position, x, y;
    };
    static constexpr Worn Equipment[] = {
        {0x01010100, 1, 585, 456},  {0x02040100, 2, 733, 456}, {0x02010100, 3, 659, 456},
        {0x03010100, 4, 308, 442},  {0x03040100, 5, 360, 442}, {0x03040100, 6, 334, 442},
        {0x02350100, 7, 386, 442},  {0x03020100, 8, 415, 442}, {0x02030100, 9, 466, 442},
        {0x02020100, 10, 517, 442},
    };
    int slot = 0;
    for (const Worn& w : Equipment) {
        sITEM& item = carrier->page1[slot];
        item = MakeItem(w.code, 30000 + slot, 3 * slot);
        item.info.reqLevel = 1;
        item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
        item.equipPos = w.position;
        item.x = w.x;
        item.y = w.y;
        ++slot;
    }
    for (int i = 60; i < 70; ++i)
        carrier->page1[i] = sITEM{};
    auto record = std::make_unique<sCHAR_RECORD>();
    MakeCharRecord(record.get(), &info, carrier->page1, carrier->page2, nullptr);
    for (int row = 1; row <= 12; ++row)
        record->game.skills.level[row] = static_cast<uint8_t>(row % 4 + 1);
    sCHARACTER_VALUES values = {};
    for (auto _ : state) {
        ComputeCharacterValues(&record->info, record.get(), &values);
        benchmark::DoNotOptimize(values);
    }
    state.counters["attack_max"] = values.attackMax;
    state.counters["weight_limit"] = values.weightLimit;
    state.counters["per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServerCharacterValues);

} // namespace

BENCHMARK_MAIN();
