// The server's game data read at start: the monster rows, the item definitions, the gift-drop
// tables, and per area its stage with the spawn points, non-player characters and spawn settings.
#include "server/world/server_world.h"

#include "base/file_replace.h"
#include "base/logger.h"
#include "base/string_utils.h"
#include "engine/ase_stage.h"
#include "engine/stage.h"
#include "gamedata/item_definitions.h"
#include "gamedata/server_settings.h"
#include "world/model_release.h"
#include "world/run_length.h"
#include "win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

smUNITINFO MonsterRows[MONSTER_ROWS_MAX];
sMONSTER_INFO MonsterInfos[MONSTER_ROWS_MAX];
int nMonsterRows = 0;
smUNITINFO* pNightMonster = nullptr;
smUNITINFO* SpecialSpawnRows[SPECIAL_SPAWN_ROWS_MAX] = {};
int nSpecialSpawnRows = 0;
namespace {
sDEF_ITEMINFO ItemDefRows[ITEM_DEFS_MAX];
} // namespace
sDEF_ITEMINFO* const ItemDefs = ItemDefRows;
int nItemDefs = 0;
sDROP_TABLE GiftDropTables[GIFT_DROP_SLOTS];
int nGiftDropTables = 0;

namespace {

constexpr char MONSTER_FOLDER[] = "GameServer\\monster\\";
constexpr char ITEM_FOLDER[] = "GameServer\\OpenItem\\";
constexpr char FIELD_FOLDER[] = "GameServer\\Field\\";
constexpr const char* GiftDropFiles[GIFT_DROP_TABLES] = {"GiftDrop\\SP186.txt", "GiftDrop\\SP189.txt",
                                                         "GiftDrop\\SP187.txt"};
constexpr int SPECIAL_SPAWN_MARK = 200;
constexpr int DEFAULT_MAX_LIVE = 10;

// The file names of a folder that match a pattern, in name order (the listing order of the file
// system is not stable).
std::vector<std::string> ListFolder(const char* folder, const char* pattern) {
    std::vector<std::string> names;
    const std::string search = std::string(folder) + pattern;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(search.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

void EndText(char* text, size_t size) {
    text[size - 1] = '\0';
}

// Reads the first size bytes of a table file; what follows them is not the table's.
// Mend: a file cut short (a write that ended early) is refused whole, where taking what it holds
// would leave the table with a record cut in two and create a character from half a record.
bool ReadTableFile(const char* path, void* data, long size) {
    FILE* file = win_fopen(path, "rb");
    if (!file) return false;
    const bool ok = std::fread(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    if (!ok) Logger::Instance()->Log(LOG_ERROR, "%s refused: shorter than %ld bytes", path, size);
    return ok;
}

} // namespace

int LoadMonsterTable() {
    std::memset(static_cast<void*>(MonsterRows), 0, sizeof MonsterRows);
    std::memset(static_cast<void*>(MonsterInfos), 0, sizeof MonsterInfos);
    nMonsterRows = 0;
    pNightMonster = nullptr;
    nSpecialSpawnRows = 0;
    std::memset(SpecialSpawnRows, 0, sizeof SpecialSpawnRows);
    char chat[CHARACTER_CHAT_SIZE];
    for (const std::string& name : ListFolder(MONSTER_FOLDER, "*.inf")) {
        if (nMonsterRows >= MONSTER_ROWS_MAX) break;
        const std::string path = MONSTER_FOLDER + name;
        smUNITINFO& row = MonsterRows[nMonsterRows];
        sMONSTER_INFO& info = MonsterInfos[nMonsterRows];
        if (!LoadCharacterInfoFile(path.c_str(), &row, &info, chat)) continue;
        EndText(row.szName, sizeof row.szName);
        EndText(info.name, sizeof info.name);
        info.nameHash = GetNameHash(row.szName);
        if (ServerSettings.experienceEvent) {
            row.expLow *= 4;
            info.experience *= 4;
        }
        ++nMonsterRows;
    }
    for (int i = 0; i < nMonsterRows; ++i) {
        smUNITINFO& row = MonsterRows[i];
        sMONSTER_INFO& info = MonsterInfos[i];
        if (row.modelFile[0]) {
            char model[sizeof row.modelFile + 1];
            std::memcpy(model, row.modelFile, sizeof row.modelFile);
            model[sizeof row.modelFile] = '\0';
            // Only models the folder holds: a missing one would be logged at every start.
            if (GetFileAttributesA(model) != INVALID_FILE_ATTRIBUTES) AddPreloadModel(model);
        }
        if (std::strcmp(row.szName, NIGHT_MONSTER_NAME) == 0) pNightMonster = &row;
        if (row.displayMode == SPECIAL_SPAWN_MARK && nSpecialSpawnRows < SPECIAL_SPAWN_ROWS_MAX)
            SpecialSpawnRows[nSpecialSpawnRows++] = &row;
        if (info.name[0] && !row.szName[0]) {
            std::memcpy(row.szName, info.name, sizeof row.szName);
            info.name[0] = '\0';
        }
    }
    return 1;
}

int LoadItemDefinitionTable() {
    nItemDefs = 0;
    sDEF_ITEMINFO work;
    for (const std::string& name : ListFolder(ITEM_FOLDER, "*.txt")) {
        if (nItemDefs >= ITEM_DEFS_MAX) break;
        const std::string path = ITEM_FOLDER + name;
        sDEF_ITEMINFO& def = ItemDefs[nItemDefs];
        if (!LoadItemDefinitionFile(path.c_str(), &def)) continue;
        std::memcpy(static_cast<void*>(&work), &def, sizeof work);
        MakeItemFromDefinitionFixed(&work);
        // Three values of the fixed item that differ for every made item are not kept.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&work.item);
        for (size_t offset : {size_t{212}, size_t{216}, size_t{492}})
            std::memset(bytes + offset, 0, 4);
        def.packedSize = EncodeRLELimit(&work.item, def.packedItem, sizeof(sITEMINFO), ITEM_DEF_PACKED_SIZE);
        ++nItemDefs;
    }
    return 1;
}

int LoadGiftDropTables() {
    std::memset(GiftDropTables, 0, sizeof GiftDropTables);
    for (int i = 0; i < GIFT_DROP_TABLES; ++i)
        LoadItemDropFile(GiftDropFiles[i], &GiftDropTables[i]);
    nGiftDropTables = GIFT_DROP_TABLES;
    return 1;
}

char* FieldFilePath(char* out, const char* stagePath, const char* extension) {
    const char* name = stagePath;
    const int length = static_cast<int>(std::strlen(stagePath));
    for (int i = length - 1; i >= 1; --i)
        if (stagePath[i] == '\\') {
            name = stagePath + i + 1;
            break;
        }
    std::snprintf(out, AREA_PATH_SIZE, "%s%s.%s", FIELD_FOLDER, name, extension);
    return out;
}

int ReadSpawnPointFile(ServerArea* area, const char* path) {
    AreaSpawnPoint points[AREA_SPAWN_POINTS];
    // A missing file leaves the table empty; the answer is 1 either way.
    if (!ReadTableFile(path, points, AREA_SPAWN_FILE_SIZE)) return 1;
    std::memcpy(area->spawnPoints, points, sizeof points);
    area->flags |= AREA_SPAWN_FILE_DONE;
    return 1;
}

int ReadNpcFile(ServerArea* area, const char* path) {
    static_assert(sizeof area->npcRecords == AREA_NPC_FILE_SIZE);
    std::vector<TransUnitInfo> records(AREA_NPC_RECORDS);
    if (!ReadTableFile(path, records.data(), AREA_NPC_FILE_SIZE)) return 0;
    std::memcpy(area->npcRecords, records.data(), AREA_NPC_FILE_SIZE);
    // The file is raw bytes: a text that fills its field ends inside it.
    for (TransUnitInfo& r : area->npcRecords) {
        EndText(r.smCharInfo.szName, sizeof r.smCharInfo.szName);
        EndText(r.smCharInfo.modelFile, sizeof r.smCharInfo.modelFile);
        EndText(r.smCharInfo.headModelFile, sizeof r.smCharInfo.headModelFile);
    }
    for (TransUnitInfo& r : area->npcRecords)
        if (r.head.code) CreateAreaNpc(area, &r);
    area->flags |= AREA_NPC_FILE_DONE;
    return 1;
}

// Mend: both writers replace the file whole, so a crash or a full disk leaves the former file
// intact, and a file not written is answered 0 (and logged) rather than passed as written.
int WriteSpawnPointFile(ServerArea* area, const char* path) {
    if (!area || !path || !WriteFileReplacing(path, area->spawnPoints, AREA_SPAWN_FILE_SIZE)) {
        Logger::Instance()->Log(LOG_ERROR, "spawn points not saved: %s cannot be written", path ? path : "");
        return 0;
    }
    area->flags |= AREA_SPAWN_FILE_DONE;
    return 1;
}

int WriteNpcFile(ServerArea* area, const char* path) {
    if (!area || !path || !WriteFileReplacing(path, area->npcRecords, AREA_NPC_FILE_SIZE)) {
        Logger::Instance()->Log(LOG_ERROR, "non-player characters not saved: %s cannot be written",
                                path ? path : "");
        return 0;
    }
    return 1;
}

int LoadArea(ServerArea* area, const char* stagePath) {
    if (!area || !stagePath) return 0;
    // The loader makes the stage only once it has found the stage's file: most fields of a small
    // game folder have none, and each stage made for nothing cleared its 512 KB cell table.
    smSTAGE* stage = LoadAseStage(stagePath, nullptr);
    if (!stage) {
        area->stage = nullptr;
        return 0;
    }
    // Loaded whole: its monsters may walk on it (a stage not marked ready refuses every move).
    stage->ready = 1;
    area->stage = stage;
    ReadSpawnPointFile(area, FieldFilePath(area->spawnFilePath, stagePath, "spp"));
    ReadNpcFile(area, FieldFilePath(area->npcFilePath, stagePath, "spc"));
    LoadMonsterSpawnFile(FieldFilePath(area->spawnSettingsPath, stagePath, "spm"), &area->spawnSet,
                         MonsterRows, nMonsterRows);
    if (area->spawnSet.maxLive == 0) area->spawnSet.maxLive = DEFAULT_MAX_LIVE;
    return 1;
}
