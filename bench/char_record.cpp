// The work of a save and of a character's arrival: the record of a carrying character built,
// split into its parts, reassembled and restored; the warehouse message with its packing check;
// one item entry packed and unpacked.
#include "items/item_services.h"
#include "net/game_save.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/char_restore.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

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

} // namespace

BENCHMARK_MAIN();
