// A client's record taken in parts, checked and cached, and the record files of the data server.
#include "server/record/record_store.h"

#include "base/file_replace.h"
#include "base/logger.h"
#include "gamedata/server_settings.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/players/character_values.h"
#include "server/record/record_holdings.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_validation.h"
#include "server/rules/processed_items.h"
#include "server/rules/skill_training.h"
#include "world/char_record.h"
#include "world/char_compute.h"
#include "world/char_restore.h"

#include "win32.h"
#include "win32_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static_assert(sizeof(sTRANS_RECORD_DATA::data) == CHAR_RECORD_SIZE);

namespace {

constexpr int SAVE_TIME_OFFSET = 120; // in sRECORD_GAME: the server's time of the save
constexpr int WEIGHT_MARGIN = 1500;
constexpr char LAST_ERROR_FILE[] = "DataServer\\LastError.dat";
constexpr char ERROR_DUMP_FOLDER[] = "DataServerbackup";

int32_t ReadInt(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void WriteInt(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, sizeof v);
}

sCHAR_RECORD* AsRecord(void* bytes) {
    return static_cast<sCHAR_RECORD*>(bytes);
}

// Refusing a part or a record ends the transfer: the next record starts again at part 0.
int Refuse(sTRANS_RECORD_DATA* trans, int result, bool clearCode) {
    trans->TransLastPartCount = 0;
    if (clearCode) WriteInt(trans->data + 4, 0);
    return result;
}

// The record bytes, at least minSize of them (the rest zero): what a record file holds.
std::vector<uint8_t> FileImage(const void* record, int size, int minSize) {
    std::vector<uint8_t> image(static_cast<size_t>(size > minSize ? size : minSize), 0);
    std::memcpy(image.data(), record, static_cast<size_t>(size));
    return image;
}

int RecordSizeOf(const void* record) {
    return ReadInt(static_cast<const uint8_t*>(record));
}

// The record's file and backup paths, and the server-held state merged into the record. false
// when the name has no record file.
bool PrepareRecordWrite(rsPLAYINFO* player, const char* name, void* record, bool recoveryForm, char* path,
                        char* backup) {
    if (!GetUserDataPath(name, path) || !GetUserDataBackupPath(name, backup)) {
        Logger::Instance()->Log(LOG_ERROR, "data server: no record file for the name \"%.31s\"", name);
        return false;
    }
    if (player && (!recoveryForm || !RecordSettings.recordDebug)) {
        sRECORD_GAME* game = &AsRecord(record)->game;
        rsPutPotionCounts(player, game);
        rsPutTimedState(player, game);
    }
    return true;
}

// The logout's write: through the save queue, begun at once; without room there, written here.
int WriteRecordOf(rsPLAYINFO* player, const char* name, void* record, bool recoveryForm) {
    if (!name || !name[0]) return 0;
    if (player && player->szServerID[0]) return 1;
    if (!record) return 0;
    const int size = RecordSizeOf(record);
    if (size <= 0 || size > CHAR_RECORD_SIZE) return 0;
    char path[RECORD_PATH_SIZE], backup[RECORD_PATH_SIZE];
    if (!PrepareRecordWrite(player, name, record, recoveryForm, path, backup)) return 0;
    if (rsQueueRecordSave(record, player, path, backup, 0, RECORD_FILE_MIN_SIZE)) return 1;
    rsLockRecordFiles();
    rsCopyRecordBackup(path, backup);
    const std::vector<uint8_t> image = FileImage(record, size, RECORD_FILE_MIN_SIZE);
    const bool written = rsWriteDataFile(path, image.data(), static_cast<int>(image.size()));
    rsUnlockRecordFiles();
    if (written) return 1;
    Logger::Instance()->Log(LOG_ERROR, "data server: the record %s could not be written", path);
    return 0;
}

// An accepted record reaches its file within a bounded time behind the world step, not at logout
// only: a crash loses no save the player was told was kept. What goes out is what the logout write
// would write now; the cached record itself stays as the client sent it. Without the writer (or
// room in its queue) the record waits in the cache for the logout, as it always did.
void WriteBehind(rsPLAYINFO* player) {
    if (player->szServerID[0]) return;
    const int size = RecordSizeOf(player->lpRecordDataBuff);
    std::vector<uint8_t> copy(CHAR_RECORD_SIZE, 0);
    std::memcpy(copy.data(), player->lpRecordDataBuff, static_cast<size_t>(size));
    char path[RECORD_PATH_SIZE], backup[RECORD_PATH_SIZE];
    if (!PrepareRecordWrite(player, player->szName, copy.data(), false, path, backup)) return;
    if (!rsQueueRecordSave(copy.data(), player, path, backup, RECORD_WRITE_BEHIND_MS, RECORD_FILE_MIN_SIZE) &&
        rsRecordSaveQueueRunning())
        Logger::Instance()->Log(
            LOG_ERROR, "data server: the save queue is full; the record %s waits for the logout", path);
}

// The record is complete in the reassembly buffer: the checks, in their order. values receives the
// server's computation of the record once it is needed.
int CheckCompleteRecord(sTRANS_RECORD_DATA* trans, rsPLAYINFO* player, sCHARACTER_VALUES* values) {
    sCHAR_RECORD* record = AsRecord(trans->data);
    const int size = record->size;
    WriteInt(trans->data + offsetof(sCHAR_RECORD, game) + SAVE_TIME_OFFSET, dwServerClock);
    // Mend: the record is the client's word, so no rank exempts it from this check: an
    // administrator's record under another name would be kept as his own character's.
    if (std::strncmp(record->info.szName, player->szName, sizeof player->szName) != 0)
        return Refuse(trans, RECORD_OTHER_NAME, true);
    const int held = player->CharInfo.level;
    const int level = record->info.level;
    if (level < held) return Refuse(trans, RECORD_LEVEL_DOWN, true);
    if (!rsCheckPackedItems(record)) {
        if (!rsWriteDataFile(LAST_ERROR_FILE, record, size))
            Logger::Instance()->Log(LOG_ERROR, "data server: %s could not be written", LAST_ERROR_FILE);
        return Refuse(trans, RECORD_BAD_ITEMS, true);
    }
    // Mend: no rank exempts a record from this or the class check: the client wrote it, and the
    // server raises no level of its own that an administrator's save would have to bring.
    if (held > 0 && level >= 6 && (level - held >= 2 || held - level >= 2))
        return Refuse(trans, RECORD_LEVEL_JUMP, false);
    if (GetRecordExp(record) < 0) return Refuse(trans, RECORD_NEGATIVE_EXP, false);
    smUNITINFO stats = record->info;
    if (!CheckStatPoints(&stats, record->game.questRewardFlags2, record->game.questRewardFlags))
        return Refuse(trans, RECORD_BAD_STATS, true);
    rsCheckExpGain(player, record);
    rsRECORD_STATE& state = player->RecordState;
    uint8_t* skills = record->game.skills.level;
    if (!rsCheckSkillPoints(level, skills, nullptr, record->game.questRewardFlags,
                            record->game.levelQuestFlags))
        return Refuse(trans, RECORD_BAD_SKILLS, false);
    if (RecordSettings.skillRegressionCheck)
        for (int i = 0; i < RECORD_SKILL_LEVELS; ++i)
            if (skills[i] < state.skillLevels[i]) return Refuse(trans, RECORD_BAD_SKILLS, false);
    // A level is learned at the trainer and paid for there: the save brings no level the server
    // did not allow. Mend: such a save was refused whole, and since the client keeps the level it
    // raised, so was every save after it until the next login, with all the progress they held.
    // The unpaid levels are taken off instead, as potions beyond the server's counts are.
    if (const int trimmed = TrimUnpaidSkillRaises(player, state.skillLevels, skills)) {
        rsReportEvent(player, EVENT_SKILLS_TRIMMED, trimmed, 0, 0, "*SKILLS NOT PAID");
        Logger::Instance()->Log(LOG_GAME,
                                "data server: %d unpaid skill level(s) taken off the save of \"%.31s\"",
                                trimmed, player->szName);
    }
    // The weight limit the record states is the client's word: the limit is the server's own
    // computation of the record, and so is the carried weight where it is the larger.
    ComputePlayerValues(player, record, values);
    const int stated = record->info.weight, limit = values->weightLimit;
    const int weight = stated > values->weight ? stated : values->weight;
    if (stated < 0 || (limit != 0 && weight > limit + WEIGHT_MARGIN))
        return Refuse(trans, RECORD_BAD_WEIGHT, true);
    if (!state.bClassSeen) {
        state.classCode = record->info.classCode;
        state.bClassSeen = 1;
    }
    if (record->info.classCode != state.classCode) return Refuse(trans, RECORD_OTHER_CLASS, true);
    const int holdings = rsCheckSaveHoldings(player, record);
    if (holdings != RECORD_STORED) return Refuse(trans, holdings, true);
    // Mend: only a record that is kept moves what the server holds of its skills; a refused one
    // left them as the last accepted record had them.
    UseSkillRaises(player, state.skillLevels, skills);
    std::memcpy(state.skillLevels, skills, RECORD_SKILL_LEVELS);
    return RECORD_STORED;
}

// The server's own values go into the accepted record.
void ApplyServerValues(sCHAR_RECORD* record, rsPLAYINFO* player) {
    std::memcpy(record->info.serverValues, player->CharInfo.serverValues, sizeof record->info.serverValues);
    rsStoreLevelGiftLevel(player, record);
    rsApplyWakeFixups(player, record);
    rsBoundRecordSettings(record);
    std::memcpy(record->game.accountName, player->szID, sizeof record->game.accountName);
    // The gain of the next save is counted from this record.
    player->RecordState.nExpBase = GetRecordExp(record);
    std::memset(player->RecordState.nExpGranted, 0, sizeof player->RecordState.nExpGranted);
    player->RecordState.bNewCharacter = 0;
}

// A record too large for the cache is written at once.
int StoreLargeRecord(sCHAR_RECORD* record, rsPLAYINFO* player) {
    char path[RECORD_PATH_SIZE], backup[RECORD_PATH_SIZE];
    if (!GetUserDataPath(player->szName, path) || !GetUserDataBackupPath(player->szName, backup)) {
        Logger::Instance()->Log(LOG_ERROR, "data server: no record file for the name \"%.31s\"",
                                player->szName);
        return 0;
    }
    uint8_t* cache = player->lpRecordDataBuff;
    player->lpRecordDataBuff = reinterpret_cast<uint8_t*>(record);
    rsMergeDropList(player);
    // The check counts items by clearing what it finds: the player plays on with his lists whole.
    const std::vector<rsITEM_KEY> tracked(std::begin(player->ItemTrack), std::end(player->ItemTrack));
    rsCheckRecordItems(player, record);
    std::copy(tracked.begin(), tracked.end(), player->ItemTrack);
    player->lpRecordDataBuff = cache;
    // Written at once, away from the world step; it stays readable in the queue until it is.
    if (!rsQueueRecordSave(record, player, path, backup, 0, 0)) {
        rsLockRecordFiles();
        rsCopyRecordBackup(path, backup);
        if (!rsWriteDataFile(path, record, record->size))
            Logger::Instance()->Log(LOG_ERROR, "data server: the record %s could not be written", path);
        rsUnlockRecordFiles();
    }
    WriteInt(cache, 0);
    return 1;
}

} // namespace

sTRANS_RECORD_DATA* GetTransRecordData(rsPLAYINFO* player) {
    if (!player) return nullptr;
    if (!player->TransRecordData) player->TransRecordData = calloc(1, sizeof(sTRANS_RECORD_DATA));
    return static_cast<sTRANS_RECORD_DATA*>(player->TransRecordData);
}

void rsWriteCachedRecordBehind(rsPLAYINFO* player) {
    if (!player || !player->lpRecordDataBuff) return;
    const int size = RecordSizeOf(player->lpRecordDataBuff);
    if (size > 0 && size <= RECORD_CACHE_LIMIT) WriteBehind(player);
}

namespace {

bool HasCachedRecord(const rsPLAYINFO* player) {
    if (!player->lpRecordDataBuff) return false;
    const int size = RecordSizeOf(player->lpRecordDataBuff);
    return size > 0 && size <= RECORD_CACHE_LIMIT;
}

void SetGold(sCHAR_RECORD* record, int32_t gold) {
    record->info.money = gold;
    if (record->game.moneyPlusOne > 0) SetRecordMoney(&record->game, gold);
}

} // namespace

int rsReadRecordFileGold(const char* name, int32_t* gold) {
    if (!name || !gold) return 0;
    char path[RECORD_PATH_SIZE];
    if (!GetUserDataPath(name, path)) return 0;
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    rsLockRecordFiles();
    const int size = rsReadRecordFile(path, bytes.data());
    rsUnlockRecordFiles();
    // Too short to hold the money words: no gold to read.
    if (size < static_cast<int>(offsetof(sCHAR_RECORD, dropList))) return 0;
    const sCHAR_RECORD* record = AsRecord(bytes.data());
    *gold = GetRecordMoney(&record->game, record->info.money);
    return 1;
}

int rsGetRecordGold(rsPLAYINFO* player, int32_t* gold) {
    if (!player || !gold || player->szServerID[0]) return 0;
    if (HasCachedRecord(player)) {
        const sCHAR_RECORD* record = AsRecord(player->lpRecordDataBuff);
        *gold = GetRecordMoney(&record->game, record->info.money);
        return 1;
    }
    return rsReadRecordFileGold(player->szName, gold);
}

int rsWriteRecordGoldNow(rsPLAYINFO* player, int32_t gold) {
    if (!player || player->szServerID[0] || gold < 0) return 0;
    char path[RECORD_PATH_SIZE], backup[RECORD_PATH_SIZE];
    std::vector<uint8_t> image(CHAR_RECORD_SIZE, 0);
    const bool cached = HasCachedRecord(player);
    rsLockRecordFiles();
    int size = 0;
    if (cached) {
        size = RecordSizeOf(player->lpRecordDataBuff);
        std::memcpy(image.data(), player->lpRecordDataBuff, static_cast<size_t>(size));
    } else if (GetUserDataPath(player->szName, path)) {
        size = rsReadRecordFile(path, image.data());
    }
    int written = 0;
    if (size > 0) {
        SetGold(AsRecord(image.data()), gold);
        if (PrepareRecordWrite(player, player->szName, image.data(), false, path, backup)) {
            rsCopyRecordBackup(path, backup);
            const std::vector<uint8_t> file =
                FileImage(image.data(), size, cached ? RECORD_FILE_MIN_SIZE : 0);
            written = rsWriteDataFile(path, file.data(), static_cast<int>(file.size()));
        }
    }
    rsUnlockRecordFiles();
    // The cache follows the file only once it is in place: a later write of it carries the gold.
    if (written && cached) SetGold(AsRecord(player->lpRecordDataBuff), gold);
    if (!written && size > 0)
        Logger::Instance()->Log(LOG_ERROR, "data server: the record of \"%.31s\" could not be written",
                                player->szName);
    return written;
}

int RecvRecordDataFromClient(sTRANS_RECORD_DATA* trans, const sRECORD_PART* part, int messageSize,
                             rsPLAYINFO* player) {
    if (!player || !player->lpRecordDataBuff) {
        rsWriteErrorLog(
            "record : RecvRecordDataFromClient() : char *lpRecordMemBuff = lpPlayInfo->lpRecordDataBuff "
            "?+t \r\n");
        return RECORD_REFUSED_PART;
    }
    if (!trans) {
        rsWriteErrorLog("record : RecvRecordDataFromClient() : lpData = (char *)&TransRecordData ?+t \r\n`");
        return RECORD_REFUSED_PART;
    }
    // Every bound is checked before a byte is copied: a part that fails copies nothing.
    if (!part || !CheckRecordPart(part, messageSize)) return Refuse(trans, RECORD_REFUSED_PART, false);
    std::memcpy(trans->data + part->index * RECORD_PART_DATA, part->data, static_cast<size_t>(part->length));
    const int last = trans->TransLastPartCount;
    if (last > part->count) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "ID:(%s) / RecvRecordDataFromClient() / return -23 / TransLastPartCount:(%d) / "
                      "lpTransRecord->Count:(%d) / Total:(%d)",
                      player->szID, last, part->index, part->count);
        rsWriteErrorLog(text);
        return Refuse(trans, RECORD_PART_COUNT, false);
    }
    const int size = ReadInt(trans->data);
    if (size < 1) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "RecvRecordDataFromClient() / return -22 / m_TransRecordData.size:(%d)", size);
        rsWriteErrorLog(text);
        return Refuse(trans, RECORD_BAD_SIZE, false);
    }
    // A refused part ends the transfer (the answer tells the client so): its bytes go with it.
    if (part->index == 0 ? last != 0 : last != part->index - 1)
        return Refuse(trans, RECORD_REFUSED_PART, false);
    // The client built this save before it sent its first part: gold handed over from here on is
    // not in it.
    if (part->index == 0) {
        player->RecordState.bSaveArriving = 1;
        player->RecordState.nGoldInFlight = 0;
    }
    if (part->index < part->count - 1 || static_cast<uint32_t>(ReadInt(trans->data + 4)) != MSG_RECORD_DATA) {
        trans->TransLastPartCount = part->index;
        return RECORD_PART_TAKEN;
    }
    trans->TransLastPartCount = 0;
    // Mend: the size field is the client's word; a record naming more bytes than its parts brought
    // would be stored with bytes nobody sent (the items among them). It is refused instead.
    if (size > part->index * RECORD_PART_DATA + part->length) return Refuse(trans, RECORD_BAD_SIZE, true);
    sCHARACTER_VALUES values = {};
    const int checked = CheckCompleteRecord(trans, player, &values);
    if (checked != RECORD_STORED) return checked;
    sCHAR_RECORD* record = AsRecord(trans->data);
    // The accepted record's values are the player's from now on (the wake-up reads the life
    // maximum).
    KeepPlayerValues(player, values);
    ApplyServerValues(record, player);
    // Mend: a save the client made as it read a refused request omits the items on their way back
    // to it; the record keeps them, or a link lost before the next save would lose them.
    KeepHandedBackItems(player, record);
    rsKeepSaveHoldings(player, record);
    rsTakeGoldInFlight(player, record);
    if (size <= RECORD_CACHE_LIMIT) {
        std::memcpy(player->lpRecordDataBuff, record, static_cast<size_t>(size));
        WriteBehind(player);
    } else {
        StoreLargeRecord(record, player);
    }
    WriteInt(trans->data + 4, 0);
    return RECORD_STORED;
}

int rsWriteDataFile(const char* path, const void* data, int size) {
    if (!path || size < 0) return 0;
    rsForgetQueuedRecord(path);
    MakeFoldersOf(path);
    return WriteFileReplacing(path, data, static_cast<size_t>(size)) ? 1 : 0;
}

int rsWritePrivateDataFile(const char* path, const void* data, int size) {
    if (!path || size < 0) return 0;
    MakeFoldersOf(path);
    return WriteFileReplacing(path, data, static_cast<size_t>(size), true) ? 1 : 0;
}

void rsCopyRecordBackup(const char* path, const char* backupPath) {
    std::vector<uint8_t> old(CHAR_RECORD_SIZE);
    FILE* f = win_fopen(path, "rb");
    if (!f) return;
    const size_t n = std::fread(old.data(), 1, old.size(), f);
    std::fclose(f);
    if (n > 0 && !rsWriteDataFile(backupPath, old.data(), static_cast<int>(n)))
        Logger::Instance()->Log(LOG_ERROR, "data server: the backup %s could not be written", backupPath);
}

int rsRemoveRecordFile(const char* path) {
    if (!path) return 0;
    rsForgetQueuedRecord(path);
    return DeleteFileA(path) ? 1 : 0;
}

int rsReadRecordFile(const char* path, void* buffer) {
    if (!path || !buffer) return 0;
    if (const int queued = rsFindQueuedRecord(path, buffer)) return queued;
    FILE* f = win_fopen(path, "rb");
    if (!f) return 0;
    const size_t n = std::fread(buffer, 1, CHAR_RECORD_SIZE, f);
    std::fclose(f);
    if (n < sizeof(int32_t)) return 0;
    const int size = RecordSizeOf(buffer);
    if (size < 1 || static_cast<size_t>(size) > n || size > CHAR_RECORD_SIZE) {
        Logger::Instance()->Log(LOG_ERROR,
                                "data server: %s refused: its size field %d does not fit its %d bytes", path,
                                size, static_cast<int>(n));
        return 0;
    }
    return size;
}

int rsWriteRecordFile(rsPLAYINFO* player, const char* name, void* record) {
    return WriteRecordOf(player, name, record, false);
}

int rsWriteRecordFileForRecovery(rsPLAYINFO* player, const char* name, void* record) {
    return WriteRecordOf(player, name, record, true);
}

int rsDumpRecordError(rsPLAYINFO* player, const char* name, const void* secondRecord) {
    if (!RecordSettings.recordDebug) return 0;
    if (!name || !name[0] || !player) return 0;
    if (player->szServerID[0]) return 1;
    if (!secondRecord) return 0;
    if (!IsAllowedCharName(name)) return 0;
    const int second = RecordSizeOf(secondRecord);
    if (second < 0 || second > CHAR_RECORD_SIZE) return 0;
    char path[RECORD_PATH_SIZE];
    if (player->lpRecordDataBuff) {
        const int cached = RecordSizeOf(player->lpRecordDataBuff);
        std::vector<uint8_t> image(
            static_cast<size_t>(second > RECORD_FILE_MIN_SIZE ? second : RECORD_FILE_MIN_SIZE));
        // The file's length follows the second record; a longer cached record is cut to it.
        int take = cached > 0 && cached <= RECORD_CACHE_LIMIT ? cached : 0;
        if (take > static_cast<int>(image.size())) take = static_cast<int>(image.size());
        std::memcpy(image.data(), player->lpRecordDataBuff, static_cast<size_t>(take));
        std::snprintf(path, sizeof path, "%s\\%s.dat", ERROR_DUMP_FOLDER, name);
        rsWriteDataFile(path, image.data(), static_cast<int>(image.size()));
    }
    std::snprintf(path, sizeof path, "%s\\%s_error.dat", ERROR_DUMP_FOLDER, name);
    const std::vector<uint8_t> error = FileImage(secondRecord, second, RECORD_FILE_MIN_SIZE);
    rsWriteDataFile(path, error.data(), static_cast<int>(error.size()));
    std::snprintf(path, sizeof path, "%s\\%s_Inven.dat", ERROR_DUMP_FOLDER, name);
    const std::vector<uint8_t> track =
        FileImage(player->ItemTrack, static_cast<int>(sizeof player->ItemTrack),
                  second > RECORD_FILE_MIN_SIZE ? second : RECORD_FILE_MIN_SIZE);
    return rsWriteDataFile(path, track.data(), static_cast<int>(track.size()));
}

int rsMergeDropList(rsPLAYINFO* player) {
    if (!player || !player->lpRecordDataBuff) return 0;
    sCHAR_RECORD* record = AsRecord(player->lpRecordDataBuff);
    int count = player->nHeldItems;
    if (count < 0) count = 0;
    if (count > RECORD_DROP_LIST_MAX) count = RECORD_DROP_LIST_MAX;
    for (int i = 0; i < count; ++i) {
        const rsITEM_KEY& held = player->HeldItems[i];
        record->dropList[i] = {static_cast<uint32_t>(held.code), held.key1, held.key2};
    }
    record->dropCount = count;
    if (player->nMoneyMark >= 0 && player->nMoneyMark < record->info.money)
        record->game.moneyPlusOne = player->nMoneyMark + 1;
    player->nHeldItems = 0;
    player->nMoneyMark = -1;
    return 1;
}

int rsUpdateRecordDropList(void* buffer, const char* name, const sITEM_IDENTITY* list, int count,
                           int moneyMark) {
    if (!buffer || !name || !name[0]) return 0;
    char path[RECORD_PATH_SIZE];
    if (!GetUserDataPath(name, path)) return 0;
    rsLockRecordFiles();
    int result = 0;
    if (rsReadRecordFile(path, buffer)) {
        sCHAR_RECORD* record = AsRecord(buffer);
        if (count < 0) count = 0;
        if (count > RECORD_DROP_LIST_MAX) count = RECORD_DROP_LIST_MAX;
        if (count) std::memcpy(record->dropList, list, sizeof(sITEM_IDENTITY) * static_cast<size_t>(count));
        record->dropCount = count;
        record->game.moneyPlusOne = moneyMark + 1;
        result = rsWriteDataFile(path, buffer, CHAR_RECORD_SIZE);
    }
    rsUnlockRecordFiles();
    return result;
}
