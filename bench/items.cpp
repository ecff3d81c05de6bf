// The inventory's own work: the rebuild of a carrying character's pages after its record arrived,
// a delivered item finding its place in a filling bag, the definition lookups the units and the
// sounds make by item code, counting a code over both pages as the quests do, the character's
// stat pass, the room searches on a crowded page and one step of the open window.
#include "base/input_state.h"
#include "base/shell_state.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "gamedata/unit_info.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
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

// The character as the stat pass sees it in play: 16 worn items (both hands, body, jewels,
// armlets, gloves, boots, belt and costume), 60 carried, a full list of learned skills and 20
// running skills.
void FillForStats() {
    FillAsRecorded();
    RebuildFromRecord();
    sITEM* p1 = InventoryWindow::page1;
    const struct {
        uint32_t code;
        int pos, x, y;
    } worn[] = {{0x03010100, 4, 305, 439},  {0x03030100, 7, 383, 439},  {0x03020100, 8, 412, 439},
                {0x02030100, 9, 463, 439},  {0x02020100, 10, 514, 439}, {0x02050100, 14, 649, 445},
                {0x030A0100, 15, 509, 490}, {0x030A0200, 16, 536, 490}};
    int slot = 80;
    for (const auto& w : worn) {
        p1[slot] = Restored(w.code, 500 + slot, w.x, w.y, w.pos);
        p1[slot].info.absorb = 1.5f;
        p1[slot].info.specClass = 0x1;
        p1[slot].info.special.critical = 2;
        p1[slot].info.checksum = GetItemChecksum(&p1[slot].info, p1[slot].info.serial);
        EquipSlotTable[w.pos - 1].itemIndex = slot + 1;
        ++slot;
    }
    const uint32_t running[RUNNING_SKILL_SLOTS] = {
        0x01010001, 0x01010003, 0x01020002, 0x01020003, 0x01040001, 0x01040004, 0x01080002,
        0x01100002, 0x01100004, 0x02080002, 0x04040002, 0x05040002, 0x05080003, 0x06100001,
        0x07100004, 0x08040003, 0x09010001, 0x09010005, 0x20080002, 0x50100001};
    for (int i = 0; i < RUNNING_SKILL_SLOTS; ++i) {
        RunningSkillList[i] = {};
        RunningSkillList[i].dwCode = running[i];
        RunningSkillList[i].nInUse = 1;
        RunningSkillList[i].nLevel = 1 + i % 10;
        RunningSkillList[i].nDurationSec = 600;
        RunningSkillList[i].Def.dwWeaponKinds[0] = 0x01010000;
    }
    for (int row = 1; row <= CLASS_SKILL_COUNT; ++row) {
        PlayerSkillList[row] = {};
        PlayerSkillList[row].dwCode = 0x01000000u | ((row - 1) / 4 + 1) << 16 | ((row - 1) % 4 + 1);
        PlayerSkillList[row].nInUse = 1;
        PlayerSkillList[row].nLevel = 5;
        PlayerSkillList[row].Def.dwWeaponKinds[0] = 0x01010000;
    }
}

void BM_RecalcCharacterStats(benchmark::State& state) {
    Player player;
    FillForStats();
    InventoryWindow::ApplyClassTable();
    for (auto _ : state) {
        InventoryWindow::RecalcCharacterStats(0);
        benchmark::DoNotOptimize(player.info.attackMax);
    }
}
BENCHMARK(BM_RecalcCharacterStats);

// A bag page holding 70 items: the first-fit search for an armlet and the room test of a
// delivered one.
void FillSeventy() {
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    for (sEQUIP_SLOT& row : EquipSlotTable)
        row.itemIndex = 0;
    for (int i = 0; i < 70; ++i) {
        const int row = FindItemTableIndex(0x03070100);
        InventoryWindow::page1[i] = ItemDefTable[row];
        InventoryWindow::page1[i].inUse = 1;
        InventoryWindow::page1[i].x = 23 + 22 * (i % 12);
        InventoryWindow::page1[i].y = 436 + 22 * (i / 12);
    }
}

void BM_FirstFitSearch(benchmark::State& state) {
    Player player;
    FillSeventy();
    for (auto _ : state) {
        int x = 0, y = 0;
        benchmark::DoNotOptimize(FindFirstFitSpot(InventoryWindow::page1, 44, 44, &x, &y));
    }
}
BENCHMARK(BM_FirstFitSearch);

void BM_CheckRoomForItem(benchmark::State& state) {
    Player player;
    FillSeventy();
    sITEM armlets = ItemDefTable[FindItemTableIndex(0x03020100)];
    armlets.info.code = 0x03020100;
    for (auto _ : state)
        benchmark::DoNotOptimize(InventoryWindow::CheckRoomForItem(&armlets));
}
BENCHMARK(BM_CheckRoomForItem);

// One logic step of the open window with both pages full and the mouse over the bag.
void BM_InventoryWindowStep(benchmark::State& state) {
    Player player;
    FillForStats();
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
        if (!InventoryWindow::page2[i].inUse)
            InventoryWindow::page2[i] =
                Restored(0x03070100, 900 + i, 23 + 22 * (i % 12), 436 + 22 * (i / 12 % 6), 0);
    InventoryWindow::isOpen = 1;
    FrameMouseX = 120;
    FrameMouseY = 470;
    for (auto _ : state)
        InventoryWindow::Main();
    InventoryWindow::isOpen = 0;
}
BENCHMARK(BM_InventoryWindowStep);

} // namespace

BENCHMARK_MAIN();
