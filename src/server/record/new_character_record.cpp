#include "server/record/new_character_record.h"

#include "base/logger.h"
#include "gamedata/unit_info.h"
#include "gamedata/starting_stats.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/record/record_load.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "world/char_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The camera a game start begins in; a record carries the player's choice from then on.
constexpr int START_CAMERA_MODE = 2;

} // namespace

int rsMakeNewCharacterRecord(const rsPLAYINFO* player, sCHAR_RECORD* record) {
    if (!player || !record) return 0;
    const int32_t* stats = StartingStatsOf(player->CharInfo.classCode);
    if (!stats) return 0;
    std::memset(static_cast<void*>(record), 0, CHAR_RECORD_ITEMS_OFFSET);
    record->code = MSG_RECORD_DATA;
    record->size = CHAR_RECORD_ITEMS_OFFSET;
    std::memcpy(record->header, CHAR_RECORD_HEADER, sizeof record->header);
    // What the client told of its new character (its looks, its class), with the server's own
    // values where the server holds them: the name, level 1, the class's starting stats, the
    // experience and the gold the server gave it.
    smUNITINFO& info = record->info;
    info = player->CharInfo;
    std::memcpy(info.szName, player->szName, sizeof info.szName);
    info.szName[sizeof info.szName - 1] = '\0';
    info.kind = UNIT_KIND_PLAYER;
    info.level = 1;
    info.strength = stats[0];
    info.spirit = stats[1];
    info.talent = stats[2];
    info.agility = stats[3];
    info.health = stats[4];
    info.money = std::max(player->nMoney, 0);
    info.recordMark = 1;
    sRECORD_GAME& game = record->game;
    game.version = RECORD_GAME_VERSION;
    game.field = player->nField;
    game.cameraMode = START_CAMERA_MODE;
    game.x = player->x;
    game.z = player->z;
    std::memcpy(game.accountName, player->szID, sizeof game.accountName);
    game.accountName[sizeof game.accountName - 1] = '\0';
    const int32_t saved = dwServerClock; // the timed effects of a later load count on from it
    std::memcpy(reinterpret_cast<uint8_t*>(&game) + RECORD_SAVE_TIME, &saved, sizeof saved);
    game.infoChecksum = static_cast<int32_t>(GetCharInfoChecksum(&info));
    return 1;
}

int rsStoreNewCharacterRecord(rsPLAYINFO* player) {
    if (!player || !player->lpRecordDataBuff || !player->szName[0] || player->szServerID[0]) return 0;
    const rsRECORD_STATE& state = player->RecordState;
    if (!state.bNewCharacter || state.bClassSeen) return 0;
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* record = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    if (!rsMakeNewCharacterRecord(player, record)) return 0;
    char path[RECORD_PATH_SIZE], backup[RECORD_PATH_SIZE];
    if (!GetUserDataPath(player->szName, path) || !GetUserDataBackupPath(player->szName, backup)) return 0;
    // The cache holds it as it holds an accepted record: the logout and the shutdown save write it
    // unless the client's first save replaces it. The record checks still take that save as a new
    // character's first.
    std::memcpy(player->lpRecordDataBuff, record, CHAR_RECORD_ITEMS_OFFSET);
    rsPutPotionCounts(player, &record->game);
    rsPutTimedState(player, &record->game);
    if (!rsQueueRecordSave(record, player, path, backup, 0, RECORD_FILE_MIN_SIZE)) {
        // Without the writer the file is written here: the character must not wait for a save.
        rsLockRecordFiles();
        const int written = rsWriteDataFile(path, bytes.data(), RECORD_FILE_MIN_SIZE);
        rsUnlockRecordFiles();
        if (!written)
            Logger::Instance()->Log(LOG_ERROR,
                                    "data server: the first record %s could not be written; it waits for the "
                                    "logout",
                                    path);
    }
    Logger::Instance()->Log(LOG_GAME, "server: ID( %s ) Name( %s ): the new character's first record kept",
                            player->szID, player->szName);
    return 1;
}
