// The areas' tables: ground items, the monster list, spawn points and non-player characters.
#include "server/world/server_world.h"

#include "engine/stage.h"
#include "net/connection_table.h"
#include "protocol/world_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdlib>
#include <cstring>

namespace {

struct DropOffset {
    int dx, dz;
};
// The eight neighbours of a spot, one GROUND_DROP_OFFSET away, in order round the square.
// AddGroundItem masks its counter with 7, so the table must keep exactly eight entries.
constexpr DropOffset DropOffsets[8] = {{0, -GROUND_DROP_OFFSET}, {GROUND_DROP_OFFSET, -GROUND_DROP_OFFSET},
                                       {GROUND_DROP_OFFSET, 0},  {GROUND_DROP_OFFSET, GROUND_DROP_OFFSET},
                                       {0, GROUND_DROP_OFFSET},  {-GROUND_DROP_OFFSET, GROUND_DROP_OFFSET},
                                       {-GROUND_DROP_OFFSET, 0}, {-GROUND_DROP_OFFSET, -GROUND_DROP_OFFSET}};

uint32_t ItemKind(uint32_t code) {
    return code >> 16;
}

// Potions and gold are common: they lie for a shorter time (all but the small life potion) and a
// full table gives their slots to new items.
bool IsCommonItem(uint32_t code) {
    const uint32_t kind = ItemKind(code);
    return kind == 0x0401 || kind == 0x0402 || kind == 0x0403 || kind == 0x0501;
}

uint32_t GroundLifetime(uint32_t code) {
    const uint32_t kind = ItemKind(code);
    return kind == 0x0402 || kind == 0x0403 || kind == 0x0501 ? GROUND_ITEM_SHORT_MS : GROUND_ITEM_LONG_MS;
}

// A free slot comes first; only a full table makes the second pass give up the first item not
// marked valuable. When every slot holds a valuable item the result is null and the new item is
// not placed.
GroundItemSlot* ChooseGroundSlot(ServerArea* area) {
    for (GroundItemSlot& s : area->groundItems)
        if (!s.inUse) return &s;
    for (GroundItemSlot& s : area->groundItems)
        if (!s.inUse || !s.valuable) return &s;
    return nullptr;
}

// Takes x, y and z in whole units and asks the stage in 1/256 units. *y is replaced by the floor's
// height only on success: with a floor at 2600, for example, it becomes 2600 >> 8 = 10.
bool SpotIsFree(ServerArea* area, int x, int* y, int z) {
    if (!area->stage) return false;
    const int floor = area->stage->FindFloor(x * 256, *y * 256, z * 256, GROUND_DROP_SPAN);
    if (floor == STAGE_NO_HEIGHT) return false;
    const int gap = floor - *y * 256;
    if (gap <= -GROUND_DROP_SPAN || gap >= GROUND_DROP_SPAN) return false;
    if (FindGroundItemAt(area, x, floor >> 8, z)) return false;
    *y = floor >> 8;
    return true;
}

} // namespace

// Overwrites the pointers without freeing what they own, so an area that still holds a stage or a
// special object must go through ReleaseArea first.
int ClearArea(ServerArea* area) {
    if (area) std::memset(static_cast<void*>(area), 0, sizeof *area);
    return 1;
}

// The special object must come from malloc or its kin and the stage from new, to match how they
// are freed here. Both pointers are nulled, so a second call does nothing and AreaOfField no
// longer returns the area.
int ReleaseArea(ServerArea* area) {
    if (!area) return 1;
    free(area->specialObject);
    area->specialObject = nullptr;
    if (area->stage) {
        area->stage->Release();
        delete area->stage;
        area->stage = nullptr;
    }
    return 1;
}

ServerArea* AreaOfField(int field) {
    if (!AreaTable || field < 0 || field >= SERVER_AREA_COUNT || !AreaTable[field].stage) return nullptr;
    return &AreaTable[field];
}

GroundItemSlot* AddGroundItem(ServerArea* area, const ItemHolder* holder, int x, int y, int z, int owner) {
    if (!area || !holder) return nullptr;
    // If none of the eight offsets is free, the item lies at the very spot asked for, even on top
    // of another item.
    int px = x, py = y, pz = z;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The counter is kept in the area, so the next drop goes on round the square instead of
        // starting at the same side: from 6 it tries entry 7, then 8 & 7 = entry 0.
        ++area->placementCounter;
        const DropOffset& o = DropOffsets[area->placementCounter & 7];
        int cy = y;
        if (SpotIsFree(area, x + o.dx, &cy, z + o.dz)) {
            px = x + o.dx;
            py = cy;
            pz = z + o.dz;
            break;
        }
    }
    GroundItemSlot* slot = ChooseGroundSlot(area);
    if (!slot) return nullptr;
    const uint32_t code = holder->item.code;
    const uint32_t now = GetTickCount();
    slot->inUse = 1;
    slot->x = px;
    slot->y = py;
    slot->z = pz;
    std::memcpy(&slot->holder, holder, sizeof(ItemHolder));
    slot->appearTime = now;
    slot->expiryTime = now + GroundLifetime(code);
    slot->valuable = IsCommonItem(code) ? 0 : 1;
    slot->owner = owner;
    return slot;
}

GroundItemSlot* FindGroundItemAt(ServerArea* area, int x, int y, int z) {
    if (!area) return nullptr;
    for (GroundItemSlot& s : area->groundItems)
        if (s.inUse && s.x == x && s.y == y && s.z == z) return &s;
    return nullptr;
}

int RemoveGroundItemAt(ServerArea* area, int x, int y, int z) {
    GroundItemSlot* slot = FindGroundItemAt(area, x, y, z);
    if (!slot) return 0;
    RemoveGroundItem(area, slot);
    return 1;
}

int RemoveGroundItem(ServerArea*, GroundItemSlot* slot) {
    if (!slot) return 1;
    slot->inUse = 0;
    // Mend: x, y, z written from +8 put y and a word of no meaning where the client reads its two
    // keys (+12 and +20), so no client ever closed a removed item; they go from +12, x and z where
    // the client finds them.
    const sGROUND_ITEM_GONE message = MakeGroundItemGone(slot->x * 256, slot->y * 256, slot->z * 256);
    if (!PlayerTable) return 1;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!p.lpsmSock || !p.dwSerial) continue;
        // Slots hold whole units and players 1/256 units, hence the shift. The differences are
        // 64-bit so that their squares cannot overflow for players far away.
        const int64_t dx = slot->x - (p.x >> 8), dz = slot->z - (p.z >> 8);
        if (dx * dx + dz * dz < GROUND_NOTICE_RANGE2 && dx < GROUND_NOTICE_AXIS && dx > -GROUND_NOTICE_AXIS &&
            dz < GROUND_NOTICE_AXIS && dz > -GROUND_NOTICE_AXIS)
            p.lpsmSock->Transmit(&message, sizeof message, 1);
    }
    return 1;
}

int FindFreeMonsterSlot(ServerArea* area) {
    if (!area) return -1;
    for (int i = 0; i < AREA_UNIT_LIST_SIZE; ++i)
        if (!area->monsters[i]) return i;
    return -1;
}

namespace {
int32_t* SpawnPointCountOf(ServerArea* area, const smUNIT* unit) {
    if (unit->spawnPoint < 0 || unit->spawnPoint >= AREA_SPAWN_POINTS) return nullptr;
    return &area->spawnPointCounts[unit->spawnPoint];
}
} // namespace

int AddAreaMonster(ServerArea* area, smUNIT* unit) {
    if (!area || !unit) return 0;
    if (int32_t* count = SpawnPointCountOf(area, unit)) ++*count;
    const int index = FindFreeMonsterSlot(area);
    if (index < 0) return 0;
    area->monsters[index] = unit;
    unit->serverArea = area;
    // monsterCount is one past the highest used slot, not the number of monsters. With slots 0 and
    // 2 taken, a monster put in slot 1 gives 2 at i = 1 and 3 at i = 2.
    area->monsterCount = index;
    for (int i = index; i < AREA_UNIT_LIST_SIZE; ++i)
        if (area->monsters[i]) area->monsterCount = i + 1;
    return 1;
}

int RemoveAreaMonster(ServerArea* area, smUNIT* unit) {
    if (!area || !unit) return 0;
    if (int32_t* count = SpawnPointCountOf(area, unit))
        if (*count > 0) --*count;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
        if (area->monsters[i] == unit) {
            // Leaves a hole and does not lower monsterCount, so walks over the list must skip null
            // entries; the next AddAreaMonster fills the first hole.
            area->monsters[i] = nullptr;
            return 1;
        }
    return 0;
}

int FindSpawnPoint(ServerArea* area, int x, int z) {
    if (!area) return -1;
    for (int i = 0; i < AREA_SPAWN_POINTS; ++i) {
        const AreaSpawnPoint& p = area->spawnPoints[i];
        if (p.value && p.x == x && p.z == z) return i;
    }
    return -1;
}

// A non-zero value is also the mark of a used entry, so value must not be 0. The place must be
// new: an exact match of x and z is refused with 0.
int AddSpawnPoint(ServerArea* area, int x, int z, int value) {
    if (!area || FindSpawnPoint(area, x, z) >= 0) return 0;
    for (int i = 0; i < AREA_SPAWN_POINTS; ++i) {
        AreaSpawnPoint& p = area->spawnPoints[i];
        if (p.value) continue;
        p.value = value;
        p.x = x;
        p.z = z;
        area->spawnPointCounts[i] = 0;
        WriteSpawnPointFile(area, area->spawnFilePath);
        return 1;
    }
    return 0;
}

int RemoveSpawnPoint(ServerArea* area, int x, int z) {
    const int i = FindSpawnPoint(area, x, z);
    if (i < 0) return 0;
    // The entry is emptied in place and the others are not moved up, because units hold their
    // point's index in spawnPoint.
    area->spawnPoints[i].value = 0;
    area->spawnPointCounts[i] = 0;
    WriteSpawnPointFile(area, area->spawnFilePath);
    return 1;
}

// With a record it finds the used entry of the same id; with null it finds the first free one. A
// head.code of 0 marks a free entry.
TransUnitInfo* FindAreaNpc(ServerArea* area, const TransUnitInfo* record) {
    if (!area) return nullptr;
    for (TransUnitInfo& r : area->npcRecords) {
        if (record) {
            if (r.head.code && r.id == record->id) return &r;
        } else if (!r.head.code) {
            return &r;
        }
    }
    return nullptr;
}

int AddAreaNpc(ServerArea* area, const TransUnitInfo* record) {
    if (!area || !record || FindAreaNpc(area, record)) return 0;
    TransUnitInfo* entry = FindAreaNpc(area, nullptr);
    if (!entry) return 0;
    std::memcpy(entry, record, sizeof *entry);
    nNpcVariant = -1;
    CreateAreaNpc(area, entry);
    WriteNpcFile(area, area->npcFilePath);
    return 1;
}

int RemoveAreaNpc(ServerArea* area, const TransUnitInfo* record) {
    if (!record) return 0;
    TransUnitInfo* entry = FindAreaNpc(area, record);
    if (!entry) return 0;
    // Frees the entry but leaves its id, which the lookup of the live unit still needs.
    entry->head.code = 0;
    if (smUNIT* unit = FindServerUnitBySerial(entry->id)) unit->ReleaseModels();
    WriteNpcFile(area, area->npcFilePath);
    return 1;
}

// Areas are tried in table order, so where two stages both have ground the lower index wins. A
// height of 0 or less counts as no ground.
ServerArea* FindAreaAt(int x, int z) {
    if (!AreaTable) return nullptr;
    for (int i = 0; i < SERVER_AREA_COUNT; ++i)
        if (AreaTable[i].stage && AreaTable[i].stage->TopHeight(x, z) > 0) return &AreaTable[i];
    return nullptr;
}
