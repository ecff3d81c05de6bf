#include "world/model_release.h"

#include "base/shell_state.h"
#include "base/string_utils.h"
#include "items/item_record.h"
#include "items/item_table.h"
#include "world/server_hooks.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "win32.h"
#include "world/char_model_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

ModelReleaseRing ModelReleaseQueue = {};
smUNIT* CharObjectPool[CHAR_OBJECT_POOL_SIZE] = {};

// The last item row whose ground model is preloaded.
static constexpr uint32_t LAST_PRELOADED_ITEM_CODE = 0x05010100;

void FlushModelReleaseQueue() {
    ModelReleaseRing& ring = ModelReleaseQueue;
    for (; ring.readCounter != ring.writeCounter; ++ring.readCounter) {
        ModelCacheEntry*& slot = ring.entries[ring.readCounter & (MODEL_RELEASE_RING - 1)];
        if (slot) ReleaseCachedModel(slot);
        slot = nullptr;
    }
}

void DrainModelReleaseQueue() {
    const ModelReleaseRing& ring = ModelReleaseQueue;
    if (ring.writeCounter - ring.readCounter > static_cast<uint32_t>(MODEL_RELEASE_BATCH))
        FlushModelReleaseQueue();
}

void ForgetModelReleases() {
    ModelReleaseQueue = {};
}

void QueueModelRelease(ModelCacheEntry* entry) {
    if (!entry) return;
    if (bServerMode) {
        // The server keeps every model it ever loaded: only extra references are dropped.
        if (entry->refCount > 1) ReleaseCachedModel(entry);
        return;
    }
    ModelReleaseRing& ring = ModelReleaseQueue;
    ring.entries[ring.writeCounter & (MODEL_RELEASE_RING - 1)] = entry;
    ++ring.writeCounter;
    DrainModelReleaseQueue();
}

int AddPreloadModel(const char* fileName) {
    ModelCacheEntry* entry = LoadCachedModel(&UnitModelCache, fileName);
    if (!entry) return 0;
    entry->refCount = PRELOAD_REF_COUNT;
    return 1;
}

int PreloadDropItemModels() {
    int loaded = 0;
    for (const sITEM& row : ItemDefTable) {
        if (row.modelName[0]) {
            char file[128];
            std::snprintf(file, sizeof(file), "Image\\dovArada\\Items\\DropItem\\it%.*s.ASE",
                          static_cast<int>(sizeof(row.modelName)), row.modelName);
            // Only the models the game folder holds: a row without one lies as a flag.
            if (FileExists(file)) loaded += AddPreloadModel(file);
        }
        if (row.itemCode == LAST_PRELOADED_ITEM_CODE) break;
    }
    return loaded;
}

namespace {
// Most of the tables' files are missing from a small game folder; each failed load would log two
// errors, so a file that is not there is skipped before it is tried.
int PreloadIfPresent(const char* fileName) {
    if (GetFileAttributesA(fileName) == INVALID_FILE_ATTRIBUTES) return 0;
    return AddPreloadModel(fileName);
}
} // namespace

int PreloadCharModels() {
    int loaded = 0;
    char file[MODEL_CACHE_NAME];
    for (int row = 0; row < BODY_TABLE_ROWS; ++row)
        for (int column : {0, 10, 11, 12, 13, 14, 15, 16, 17}) {
            const char* name = BodyModelTable(row, column);
            if (!name) continue;
            std::snprintf(file, sizeof(file), "%s%s", CHAR_MODEL_FOLDER, name);
            loaded += PreloadIfPresent(file);
        }
    return loaded;
}

int PreloadHeadModels() {
    int loaded = 0;
    for (int cls = 1; cls <= 11; ++cls)
        for (int row = 0; row < HEAD_TABLE_ROWS; ++row)
            for (int column = 0; column < HEAD_TABLE_COLUMNS; ++column)
                if (const char* head = HeadModelTables(cls, row, column)) loaded += PreloadIfPresent(head);
    return loaded;
}

// The pool hands out zeroed records: the constructor's defaults wait for smUNIT::Init.
static smUNIT* NewZeroedUnit() {
    smUNIT* unit = new smUNIT();
    std::memset(static_cast<void*>(unit), 0, sizeof(*unit));
    return unit;
}

// The player's pointers go with a record that is about to be freed, so that nothing reads it
// after the free (the information block is read at every step and by the shutdown's logs).
static void ForgetPlayerIn(const smUNIT* unit) {
    if (!unit) return;
    if (PlayerUnit == unit) PlayerUnit = nullptr;
    if (PlayerInfo == &unit->smCharInfo) PlayerInfo = nullptr;
}

smUNIT* ResetCharObjectPool() {
    for (int i = 1; i < CHAR_OBJECT_POOL_SIZE; ++i) {
        ForgetPlayerIn(CharObjectPool[i]);
        delete CharObjectPool[i];
        CharObjectPool[i] = nullptr;
    }
    if (!CharObjectPool[0])
        CharObjectPool[0] = NewZeroedUnit();
    else
        std::memset(static_cast<void*>(CharObjectPool[0]), 0, sizeof(smUNIT));
    return CharObjectPool[0];
}

int FreeCharObjectPool() {
    for (smUNIT*& unit : CharObjectPool) {
        ForgetPlayerIn(unit);
        delete unit;
        unit = nullptr;
    }
    return 1;
}

smUNIT* TakePooledCharObject(smUNIT* unit) {
    if (!unit) return nullptr;
    // A random slot keeps the player's record from sitting at one known address.
    smUNIT*& slot = CharObjectPool[std::rand() % CHAR_OBJECT_POOL_SIZE];
    if (slot == unit) return unit;
    if (!slot) slot = NewZeroedUnit();
    std::memcpy(static_cast<void*>(slot), static_cast<const void*>(unit), sizeof(smUNIT));
    return slot;
}
