// An area's tables: ground items placed, found and removed; the monster list; the spawn points and
// their file; the area under a point.
#include "server/world/server_world.h"

#include "gamedata/clan_code.h"
#include "gamedata/server_settings.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "units/unit.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace world_test;

// Deleter for an area that came from calloc: ReleaseArea runs first, while the block still exists,
// and free then matches the allocation. A plain delete would not.
struct FreeArea {
    void operator()(ServerArea* a) const {
        ReleaseArea(a);
        std::free(a);
    }
};
using AreaPtr = std::unique_ptr<ServerArea, FreeArea>;

// Builds an empty area that stands alone, outside AreaTable. The stage is stored after ClearArea,
// so the clear cannot wipe the pointer. With a null stage there is no ground to test, and an item
// stays exactly where it is dropped.
AreaPtr NewArea(smSTAGE* stage = nullptr) {
    AreaPtr a(static_cast<ServerArea*>(std::calloc(1, sizeof(ServerArea))));
    ClearArea(a.get());
    a->stage = stage;
    return a;
}

class AreaTest : public ::testing::Test {
  protected:
    testing_support::ScopedGameDir game;
    // The clock stands still at 100000, so a test can compare an item's appearTime with
    // GetTickCount() for equality.
    testing_support::ScopedManualClock clock{100000};
    ScopedWorldData data;
    // Puts the global pointer back after a test that aims it at a table of its own.
    ScopedValue<ServerArea*> areas{AreaTable};
    ScopedValue<rsPLAYINFO*> players{PlayerTable, nullptr};
};

TEST_F(AreaTest, DropsAtOnePointSpreadOverTheOffsetsAndSkipHighOrTakenSpots) {
    // Ground at 10 units; the tile of the offset (24, 24) lies 40 units higher.
    AreaPtr area = NewArea(TiledGround(0, 0, 10, 24, 24, 40));
    const ItemHolder sword = HolderOf(0x01010100);
    std::vector<std::pair<int, int>> placed;
    for (int i = 0; i < 10; ++i) {
        GroundItemSlot* slot = AddGroundItem(area.get(), &sword, 0, 10, 0, 1);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->y, 10) << i;
        placed.emplace_back(slot->x, slot->z);
    }
    // The spots go round the drop point in steps of 24 units. The third, (24, 24), is missing
    // because its ground is at 50, 40 above the drop. The other seven take one item each; from the
    // eighth drop on, items land on the drop point itself, which may hold several.
    const std::vector<std::pair<int, int>> expected = {{24, -24},  {24, 0},  {0, 24}, {-24, 24}, {-24, 0},
                                                       {-24, -24}, {0, -24}, {0, 0},  {0, 0},    {0, 0}};
    EXPECT_EQ(placed, expected);
}

// The first offset's tile is at -22 + 31 = 9, one unit under the drop height of 10, so it is
// accepted. The rest of the ground is at -22, a fall of 32, which is too far.
TEST_F(AreaTest, AnOffsetWithoutFloorOrTooFarBelowIsSkipped) {
    // Ground 32 units lower than the drop height, except the tile of the first offset.
    AreaPtr area = NewArea(TiledGround(0, 0, -22, 24, -24, 31));
    const ItemHolder sword = HolderOf(0x01010100);
    GroundItemSlot* first = AddGroundItem(area.get(), &sword, 0, 10, 0, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::make_pair(first->x, first->z), std::make_pair(24, -24));
    EXPECT_EQ(first->y, 9);
    GroundItemSlot* second = AddGroundItem(area.get(), &sword, 0, 10, 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::make_pair(second->x, second->z), std::make_pair(0, 0))
        << "every other spot is 32 units down";
    // The fallback keeps the height passed in, 10, and does not lower the item to the ground at
    // -22.
    EXPECT_EQ(second->y, 10);
}

// Lifetime and the valuable mark are separate results of the item code: 0x04010100 lives the long
// 180000 ms like the sword, yet is not valuable, so a full table may still give its slot away.
TEST_F(AreaTest, LifetimeAndValueFollowTheItemKind) {
    const struct {
        uint32_t code;
        uint32_t lifetime;
        int valuable;
    } cases[] = {
        {0x04010100, 180000, 0}, {0x04020100, 90000, 0},  {0x04030100, 90000, 0},
        {0x05010100, 90000, 0},  {0x01010100, 180000, 1}, {0x04040100, 180000, 1},
    };
    AreaPtr area = NewArea();
    for (const auto& c : cases) {
        const ItemHolder h = HolderOf(c.code);
        GroundItemSlot* slot = AddGroundItem(area.get(), &h, 5, 6, 7, 1);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->expiryTime - slot->appearTime, c.lifetime) << std::hex << c.code;
        EXPECT_EQ(slot->appearTime, GetTickCount());
        EXPECT_EQ(slot->valuable, c.valuable) << std::hex << c.code;
        EXPECT_EQ(slot->holder.item.code, c.code);
        EXPECT_EQ(std::make_tuple(slot->x, slot->y, slot->z), std::make_tuple(5, 6, 7))
            << "no stage: the given spot";
        RemoveGroundItem(area.get(), slot);
    }
}

TEST_F(AreaTest, AFullTableGivesACommonItemsSlotToANewItemAndRefusesWhenAllAreValuable) {
    AreaPtr area = NewArea();
    for (GroundItemSlot& s : area->groundItems) {
        s.inUse = 1;
        s.valuable = 1;
        s.x = 1;
    }
    // Slot 700 is the one slot that may be taken over. The sword put there is itself valuable, so
    // the next add finds nothing to replace and answers null.
    area->groundItems[700].valuable = 0;
    const ItemHolder sword = HolderOf(0x01010100);
    EXPECT_EQ(AddGroundItem(area.get(), &sword, 9, 9, 9, 1), &area->groundItems[700]);
    EXPECT_EQ(area->groundItems[700].valuable, 1);
    EXPECT_EQ(AddGroundItem(area.get(), &sword, 9, 9, 9, 1), nullptr);
    // Only inUse is cleared here. The slot's old valuable mark stays at 1 and must not keep it
    // from being reused.
    area->groundItems[3].inUse = 0;
    EXPECT_EQ(AddGroundItem(area.get(), &sword, 9, 9, 9, 1), &area->groundItems[3]) << "a free slot first";
}

// All three coordinates must match: one unit off in z fails the find, and one unit off in y fails
// the removal.
TEST_F(AreaTest, ItemsAreFoundAndRemovedByTheirExactPosition) {
    AreaPtr area = NewArea();
    const ItemHolder gold = HolderOf(0x05010100);
    AddGroundItem(area.get(), &gold, 10, 20, 30, 1);
    EXPECT_EQ(FindGroundItemAt(area.get(), 10, 20, 31), nullptr);
    EXPECT_EQ(RemoveGroundItemAt(area.get(), 10, 21, 30), 0);
    GroundItemSlot* slot = FindGroundItemAt(area.get(), 10, 20, 30);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(RemoveGroundItemAt(area.get(), 10, 20, 30), 1);
    // The pointer refers to a slot inside the area's table, so it can still be read after the
    // removal, which only marks the slot free.
    EXPECT_EQ(slot->inUse, 0);
    EXPECT_EQ(FindGroundItemAt(area.get(), 10, 20, 30), nullptr);
    // A null slot answers 1, unlike RemoveGroundItemAt, which answers 0 when it finds nothing. The
    // 1 is therefore no proof that an item was removed.
    EXPECT_EQ(RemoveGroundItem(area.get(), nullptr), 1);
}

// monsterCount is a bound for walking the list, not the number of monsters. Removing the first
// leaves a hole at slot 0 below the second, so a walk up to the count must skip null entries.
TEST_F(AreaTest, TheMonsterListKeepsItsCountAndItsSpawnPointCounts) {
    AreaPtr area = NewArea();
    std::vector<std::unique_ptr<smUNIT>> units;
    auto unit = [&](int point) {
        units.push_back(std::make_unique<smUNIT>());
        units.back()->spawnPoint = point;
        return units.back().get();
    };
    smUNIT* a = unit(3);
    smUNIT* b = unit(3);
    // Spawn point -1 means the monster belongs to no point, so adding it must not touch
    // spawnPointCounts.
    smUNIT* c = unit(-1);
    EXPECT_EQ(FindFreeMonsterSlot(area.get()), 0);
    ASSERT_EQ(AddAreaMonster(area.get(), a), 1);
    ASSERT_EQ(AddAreaMonster(area.get(), b), 1);
    EXPECT_EQ(a->serverArea, area.get());
    EXPECT_EQ(area->monsterCount, 2);
    EXPECT_EQ(area->spawnPointCounts[3], 2);
    EXPECT_EQ(RemoveAreaMonster(area.get(), a), 1);
    EXPECT_EQ(area->monsterCount, 2) << "a removal never lowers the count";
    EXPECT_EQ(area->spawnPointCounts[3], 1);
    EXPECT_EQ(FindFreeMonsterSlot(area.get()), 0);
    ASSERT_EQ(AddAreaMonster(area.get(), c), 1);
    EXPECT_EQ(area->monsters[0], c);
    EXPECT_EQ(area->monsterCount, 2) << "the highest used slot from the new one up";

    // The stray shares point 3 with the second monster, which is still listed. Removing the stray
    // answers 0 but takes the point's count from 1 to 0, so the count can fall below the number of
    // listed monsters.
    smUNIT* stray = unit(3);
    EXPECT_EQ(RemoveAreaMonster(area.get(), stray), 0);
    EXPECT_EQ(area->spawnPointCounts[3], 0) << "an unlisted monster still lowers its point's count";
    EXPECT_EQ(RemoveAreaMonster(area.get(), stray), 0);
    EXPECT_EQ(area->spawnPointCounts[3], 0) << "never below 0";

    // Fills the slots directly, leaving monsterCount and the point counts alone, so the search
    // that follows has to look at the slots themselves.
    for (int i = 0; i < AREA_UNIT_LIST_SIZE; ++i)
        if (!area->monsters[i]) area->monsters[i] = c;
    EXPECT_EQ(FindFreeMonsterSlot(area.get()), -1);
    // The refused monster has already been counted at point 5. A later RemoveAreaMonster for it
    // would lower that count again, as it did for the stray.
    EXPECT_EQ(AddAreaMonster(area.get(), unit(5)), 0);
    EXPECT_EQ(area->spawnPointCounts[5], 1) << "the count stays raised";
}

TEST_F(AreaTest, SpawnPointsAreAddedOnceRemovedAndStoredInTheirFile) {
    AreaPtr area = NewArea();
    std::snprintf(area->spawnFilePath, sizeof area->spawnFilePath, "GameServer\\Field\\test.ase.spp");
    // Writing any file here makes the folder, which must exist because AddSpawnPoint saves the
    // table itself.
    game.dir().write("gameserver/field/keep", "");
    ASSERT_EQ(AddSpawnPoint(area.get(), 100, -200, 1), 1);
    EXPECT_EQ(AddSpawnPoint(area.get(), 100, -200, 7), 0) << "one point per spot";
    ASSERT_EQ(AddSpawnPoint(area.get(), 300, 400, 2), 1);
    // The answer is the point's index, so 0 is a valid find and only -1 means there is none.
    EXPECT_EQ(FindSpawnPoint(area.get(), 300, 400), 1);
    EXPECT_EQ(area->flags & AREA_SPAWN_FILE_DONE, AREA_SPAWN_FILE_DONE);
    EXPECT_EQ(game.dir().read("gameserver/field/test.ase.spp").size(), size_t(AREA_SPAWN_FILE_SIZE));

    // Reads the file into a second area to show that each point keeps its index and value.
    AreaPtr back = NewArea();
    ASSERT_EQ(ReadSpawnPointFile(back.get(), area->spawnFilePath), 1);
    EXPECT_EQ(FindSpawnPoint(back.get(), 100, -200), 0);
    EXPECT_EQ(back->spawnPoints[1].value, 2);

    // Removing a point also clears its monster count, so a new point in the same slot does not
    // start with 4 monsters against it.
    area->spawnPointCounts[0] = 4;
    EXPECT_EQ(RemoveSpawnPoint(area.get(), 100, -200), 1);
    EXPECT_EQ(area->spawnPointCounts[0], 0);
    EXPECT_EQ(RemoveSpawnPoint(area.get(), 100, -200), 0);
    EXPECT_EQ(FindSpawnPoint(area.get(), 100, -200), -1);
    // The removal was saved too, and reading again replaces the point the second area still held.
    ASSERT_EQ(ReadSpawnPointFile(back.get(), area->spawnFilePath), 1);
    EXPECT_EQ(FindSpawnPoint(back.get(), 100, -200), -1);

    // A nonzero value is enough to mark a slot as used, including slot 0, which was just emptied.
    for (int i = 0; i < AREA_SPAWN_POINTS; ++i)
        area->spawnPoints[i].value = 1;
    EXPECT_EQ(AddSpawnPoint(area.get(), 5, 5, 1), 0) << "all 400 used";
}

// A plain file stands where the path needs a folder, so neither file can be opened for writing.
// AddSpawnPoint still answers 1: that reports the change to the table, not the save.
TEST_F(AreaTest, AFileThatCannotBeWrittenAnswers0AndKeepsTheTable) {
    AreaPtr area = NewArea();
    game.dir().write("blocker", "a file where the folder should be");
    std::snprintf(area->spawnFilePath, sizeof area->spawnFilePath, "blocker\\x.spp");
    std::snprintf(area->npcFilePath, sizeof area->npcFilePath, "blocker\\x.spc");
    EXPECT_EQ(WriteSpawnPointFile(area.get(), area->spawnFilePath), 0);
    EXPECT_EQ(WriteNpcFile(area.get(), area->npcFilePath), 0);
    EXPECT_EQ(area->flags & AREA_SPAWN_FILE_DONE, 0);
    EXPECT_EQ(AddSpawnPoint(area.get(), 1, 2, 1), 1) << "kept in memory, unsaved";
    EXPECT_EQ(FindSpawnPoint(area.get(), 1, 2), 0);
    EXPECT_NE(game.dir().read("error.log").find("blocker"), std::string::npos);
}

TEST_F(AreaTest, TheAreaUnderAPointAndTheAreaOfAFieldNeedALoadedStage) {
    std::unique_ptr<ServerArea[], void (*)(ServerArea*)> table(
        static_cast<ServerArea*>(std::calloc(SERVER_AREA_COUNT, sizeof(ServerArea))), [](ServerArea* t) {
            for (int i = 0; i < SERVER_AREA_COUNT; ++i)
                ReleaseArea(&t[i]);
            std::free(t);
        });
    AreaTable = table.get();
    AreaTable[5].stage = TiledGround(0, 0, 10);
    AreaTable[9].stage = TiledGround(1000, 0, 10);
    AreaTable[12].stage = TiledGround(0, 0, 20);
    // Points are given in whole units and scaled by 256 for the call. Areas 5 and 12 both have
    // ground at (0, 0); the lower index wins, although the ground of 12 is higher. The last two
    // points lie over no tile.
    const struct { int x, z, area; } cases[] = {{0, 0, 5}, {1000, 10, 9}, {500, 0, -1}, {0, 100, -1}};
    for (const auto& c : cases) {
        ServerArea* found = FindAreaAt(c.x * 256, c.z * 256);
        EXPECT_EQ(found, c.area < 0 ? nullptr : &AreaTable[c.area]) << c.x << "," << c.z;
    }
    // Fields 0 and 4 have entries in the table but no stage, and are refused just like the number
    // -1.
    for (int field : {-1, 0, 4, 64, 1000})
        EXPECT_EQ(AreaOfField(field), nullptr) << field;
    EXPECT_EQ(AreaOfField(9), &AreaTable[9]);
}

// The server number fills the top four bits: 2 gives 0x20000000, joined with the counter 0x2000.
// For server 15 the counter's own bit 28 overlaps those bits and must not carry, so the result
// stays 0xFFFFFFFF.
TEST_F(AreaTest, ObjectSerialsCarryTheServerNumber) {
    ScopedBytes<sSERVER_SETTINGS> settings{ServerSettings};
    const struct {
        int server;
        uint32_t counter;
        uint32_t serial;
    } cases[] = {
        {2, OBJECT_SERIAL_FIRST, 0x20002000},
        {0, OBJECT_SERIAL_FIRST, 0x00002000},
        {15, 0x1FFFFFFF, 0xFFFFFFFF},
        {16, 5, 5}, // no such server number: 0
    };
    for (const auto& c : cases) {
        ServerSettings.serverNumber = c.server;
        ObjectSerialCounter = c.counter;
        EXPECT_EQ(NewObjectSerial(), c.serial) << c.server;
        // The serial uses the counter's value from before the step.
        EXPECT_EQ(ObjectSerialCounter, c.counter + 1);
    }
}

// A game hour lasts 48000 ms and the day wraps at 24: 30 hours less a base of 2 is 28, hour 4.
// With the clock before its base the unsigned difference wraps to 4294919296, which is 89477 full
// hours, and 89477 modulo 24 is 5.
TEST_F(AreaTest, TheGameHourRunsFromTheClockBase) {
    const struct {
        uint32_t now, base;
        int hour;
    } cases[] = {{0, 0, 0},    {47999, 0, 0}, {48000, 0, 1}, {48000 * 24, 0, 0}, {48000 * 30, 48000 * 2, 4},
                 {0, 48000, 5}};
    for (const auto& c : cases) {
        testing_support::ScopedManualClock at(c.now);
        GameClockBase = c.base;
        EXPECT_EQ(GetGameHour(), c.hour) << c.now << " " << c.base;
    }
}

TEST_F(AreaTest, SmallLookups) {
    // The ten bosses the boss log names, every one of them.
    for (int32_t code : {0x18B0, 0x1600, 0x1680, 0x1830, 0x21D0, 0x2260, 0x2307, 0x2347, 0x234F, 0x2357})
        EXPECT_EQ(IsLoggedBossCode(code), 1) << code;
    for (int32_t code : {0, 0x18B1, 0x2350})
        EXPECT_EQ(IsLoggedBossCode(code), 0) << code;
    // The first part goes into the highest byte, and a text with fewer than four parts gives 0.
    EXPECT_EQ(AddressTextToNumber("10.1.2.3"), 0x0A010203u);
    EXPECT_EQ(AddressTextToNumber("10.1.2"), 0u);
    // The clan code loses its digits for 10^6 and 10^7, negative codes by truncating division.
    const struct {
        int32_t code, normal;
    } clans[] = {{123456789, 100456789}, {99999999, 999999},      {-123456789, -100456789},
                 {1000000, 0},           {INT32_MAX, 2100483647}, {999999, 999999}};
    // For example 123456789 loses its 2 and 3 and becomes 100456789, so codes that differ only in
    // those two digits come out equal.
    for (const auto& c : clans)
        EXPECT_EQ(NormalizeClanCode(c.code), c.normal) << c.code;
}

} // namespace
