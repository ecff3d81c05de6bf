// The inventory's own work: the rebuild of a carrying character's pages after its record arrived,
// a delivered item finding its place in a filling bag, the definition lookups the units and the
// sounds make by item code, and counting a code over both pages as the quests do.
#include "base/shell_state.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "gamedata/unit_info.h"
#include "world/item_serial.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

sITEM Restored(uint32_t code, int32_t serial, int x, int y, int pos) {
    sITEM item = {};
    item.inUse = 1;
    item.info.code = code;
    item.info.weight = 10 + serial % 20;
    item.info.serial = serial;
    item.info.checksum = GetItemChecksum(&item.info, serial);
    item.x = x;
    item.y = y;
    item.equipPos = pos;
    return item;
}

struct Player {
    smUNITINFO info = {};
    Player() {
        info.classCode = 2;
        info.level = 80;
        info.strength = info.spirit = info.talent = info.agility = info.health = 120;
        info.weightLimit = 3000;
        info.potionCapacity = 20;
        PlayerInfo = &info;
    }
    ~Player() { PlayerInfo = nullptr; }
};

// What the record leaves: worn weapon, shield, armour, rings and belt stacks, a bag page of
// runes and rings, and a second page of armour.
void FillAsRecorded() {
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
    HeldItem = sITEM{};
    sITEM* p1 = InventoryWindow::page1;
    p1[0] = Restored(0x01010300, 1, 585, 445, 1);
    p1[1] = Restored(0x02040100, 2, 733, 456, 2);
    p1[2] = Restored(0x02010500, 3, 649, 445, 3);
    p1[3] = Restored(0x03040200, 4, 357, 439, 5);
    p1[4] = Restored(0x03040300, 5, 331, 439, 6);
    for (int b = 0; b < 3; ++b) {
        p1[5 + b] = Restored(0x04020100 + b * 0x100, 6 + b, 499 + 26 * b, 567, 11 + b);
        p1[5 + b].info.count = 20;
    }
    for (int i = 0; i < 70; ++i)
        p1[10 + i] = Restored(i % 2 ? 0x03070100 : 0x03040100, 100 + i, 23 + 22 * (i % 12),
                              436 + 22 * (i / 12 % 6), 0);
    for (int i = 0; i < 20; ++i)
        InventoryWindow::page2[i] = Restored(0x02010100, 300 + i, 23 + 66 * (i % 4), 436, 0);
}

void BM_RebuildFromRecord(benchmark::State& state) {
    Player player;
    for (auto _ : state) {
        state.PauseTiming();
        FillAsRecorded();
        state.ResumeTiming();
        RebuildFromRecord();
        benchmark::DoNotOptimize(player.info.weight);
    }
}
BENCHMARK(BM_RebuildFromRecord);

// Items delivered one after another into an emptied bag until it is full: the first-fit search
// over the growing page with each placement.
void BM_AddItemsUntilTheBagIsFull(benchmark::State& state) {
    Player player;
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        for (sEQUIP_SLOT& row : EquipSlotTable)
            row.itemIndex = 0;
        player.info.weight = 0;
        state.ResumeTiming();
        placed = 0;
        for (int i = 0;; ++i) {
            const uint32_t code = i % 3 ? 0x03070100 : 0x03020100; // runes and 44 x 44 armlets
            sITEM item = ItemDefTable[FindItemTableIndex(code)];
            item.info.code = code;
            item.info.serial = 1000 + i;
            item.equipPos = 0;
            item.slotMask = 1;
            item.inUse = 1;
            if (!AddToBag(&item)) break;
            ++placed;
        }
    }
    state.counters["items"] = placed;
}
BENCHMARK(BM_AddItemsUntilTheBagIsFull);

void BM_FindItemTableIndex(benchmark::State& state) {
    const uint32_t codes[] = {0x01010100, 0x02010500, 0x04020100, 0x08040200, 0x05010100, 0x0A0B0C00};
    for (auto _ : state)
        for (uint32_t code : codes)
            benchmark::DoNotOptimize(FindItemTableIndex(code));
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_FindItemTableIndex);

void BM_CountItems(benchmark::State& state) {
    Player player;
    FillAsRecorded();
    RebuildFromRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(InventoryWindow::CountItems(0x07010100, 0) +
                                 InventoryWindow::CountItems(0x03070100, 0));
}
BENCHMARK(BM_CountItems);

} // namespace

BENCHMARK_MAIN();
