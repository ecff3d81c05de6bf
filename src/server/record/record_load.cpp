#include "server/record/record_load.h"
#include "server/record/gift_files.h"

#include "base/logger.h"
#include "items/premium_item_times.h"
#include "items/timed_item_list.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/record/record_holdings.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "skills/timed_boosts.h"
#include "world/char_record.h"
#include "world/char_restore.h"
#include "world/experience.h"

#include "win32.h"
#include "win32_file.h"
#include "win32_time.h"

#include <algorithm>
#include <cstring>

const int RecordTimedOffsets[PLAYER_TIMED_ENDS] = {188, 192, 196, 200, 208, 212, 216, 220,
                                                   224, 228, 232, 400, 404, 408, 412, 436};

namespace {

constexpr int UNIT_KIND_PLAYER_RECORD = 128;
constexpr int FIELD_OLD_TOWN = 30, FIELD_OLD_TOWN_NOW = 9;
constexpr int FIELD_OLD_START = 32, FIELD_START_FIRST = 3, FIELD_START_SECOND = 21;
constexpr int CHECKSUM_VERSION = 140;
constexpr int TIER_LEVEL = 20;
constexpr int PREMIUM_LOOK = 0x1001;
constexpr int PREMIUM_LOOK_SECONDS = 8640;
constexpr int PREMIUM_FLAG_LOOK = 8, PREMIUM_FLAG_LEVEL = 4;
constexpr int TIMED_GRADE_OFFSET = 204;
constexpr int EXTRA_PAGE_OFFSET = 440;
constexpr int GUIDE_PET_OFFSET = 224;
constexpr int PHOENIX_PET_OFFSET = 220;
constexpr int ORB_OFFSET = 164;
constexpr int GUARD_BOOSTER_OFFSET = 416;
constexpr uint32_t ORB_FAMILY = 0x03060000;
constexpr uint32_t BOOSTER_FAMILY = 0x080A0000;
constexpr uint32_t GUARD_BOOSTER_CODE = 0x080A3400;
constexpr uint16_t PAIRED_BOOSTER = 0x2E00;
constexpr int SERVER_ID_OFFSET = 380;
// The calendar counters: counter A with its month, counter B with its month, two day values.
constexpr int COUNTER_A = 422, COUNTER_A_MONTH = 424, COUNTER_B = 426, COUNTER_B_HIGH = 428,
              COUNTER_B_MONTH = 430, DAY_A = 432, DAY_B = 434;

uint8_t* At(sRECORD_GAME* game, int offset) {
    return reinterpret_cast<uint8_t*>(game) + offset;
}
const uint8_t* At(const sRECORD_GAME* game, int offset) {
    return reinterpret_cast<const uint8_t*>(game) + offset;
}
template <class T> T Get(const sRECORD_GAME* game, int offset) {
    T v;
    std::memcpy(&v, At(game, offset), sizeof v);
    return v;
}
template <class T> void Put(sRECORD_GAME* game, int offset, T v) {
    std::memcpy(At(game, offset), &v, sizeof v);
}
// The player's copy of a counter, at the record's offset.
template <class T> T GetCopy(const rsSTORE_STATE& state, int offset) {
    T v;
    std::memcpy(&v, state.counters + (offset - RECORD_COUNTERS), sizeof v);
    return v;
}
template <class T> void PutCopy(rsSTORE_STATE& state, int offset, T v) {
    std::memcpy(state.counters + (offset - RECORD_COUNTERS), &v, sizeof v);
}

// The offsets of the four boosters and the guard booster, in the player record's order.
constexpr int BoosterOffsets[PLAYER_TIMED_ITEMS] = {384, 388, 392, 396, GUARD_BOOSTER_OFFSET};

// The longest a used force orb or booster runs: what the record may give back.
// Mend: the bound was the item timing table alone, which knows neither (it holds the worn items
// that wear out), so every running orb and booster was taken away at each load.
int32_t UsedItemLongest(int32_t code) {
    if ((static_cast<uint32_t>(code) & 0xFFFF0000u) == ORB_FAMILY)
        return GetForceOrbSeconds(static_cast<int>((static_cast<uint32_t>(code) >> 8) & 0xFF));
    BoosterUse use;
    if (FindBoosterUse(static_cast<uint32_t>(code), &use)) return use.seconds;
    return GetItemTimeLimit(code);
}

bool ShiftedOnly(int offset) {
    return offset == PHOENIX_PET_OFFSET || offset == GUIDE_PET_OFFSET;
}

int SourcePath(int source, const char* name, char* path) {
    switch (source) {
    case RECORD_SOURCE_FILE:
        return GetUserDataPath(name, path);
    case RECORD_SOURCE_DELETED:
        return GetDeletedRecordPath(name, path);
    case RECORD_SOURCE_BACKUP:
        return GetUserDataBackupPath(name, path);
    default:
        break;
    }
    if (source <= RECORD_SOURCE_SERVER || !RecordSettings.serversRoot[0]) return 0;
    if (!GetServerUserDataPath(RecordSettings.serversRoot, source, name, path)) return 0;
    FILE* f = win_fopen(path, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

void FixLevel(sCHAR_RECORD* record) {
    smUNITINFO& info = record->info;
    if (GetRecordExp(record) < 0) SetRecordExp(record, 0);
    if (!IsExpInLevel(info.level, info.expLow, info.expHigh)) {
        const int level = GetLevelFromExp(info.expLow, info.expHigh);
        if (level > 0) info.level = level;
    }
    if (RecordSettings.levelReset) {
        if (info.level < RecordSettings.levelResetBelow) {
            info.level = RecordSettings.levelResetLevel;
            const int64_t start = GetLevelExp(info.level - 1);
            SetRecordExp(record, start > 0 ? start : 0);
            info.classTier = RecordSettings.levelResetTier;
        }
    } else {
        info.nextLevelExp = static_cast<int32_t>(GetLevelExp(info.level - 1));
    }
}

void ResetCounters(sRECORD_GAME* game, rsPLAYINFO* player) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    rsSTORE_STATE& state = player->StoreState;
    const int16_t month = static_cast<int16_t>(now.wMonth), day = static_cast<int16_t>(now.wDay);
    if (Get<int16_t>(game, COUNTER_A_MONTH) != month) {
        PutCopy<int16_t>(state, COUNTER_A, 0);
        Put<int16_t>(game, COUNTER_A, 0);
        Put<int16_t>(game, COUNTER_A_MONTH, month);
        PutCopy<int16_t>(state, COUNTER_A_MONTH, month);
    }
    if (Get<int16_t>(game, COUNTER_B_MONTH) != month) {
        PutCopy<int32_t>(state, COUNTER_B, 0);
        Put<int32_t>(game, COUNTER_B, 0);
        Put<int16_t>(game, COUNTER_B_MONTH, month);
        PutCopy<int16_t>(state, COUNTER_B_MONTH, month);
    }
    for (int offset : {DAY_A, DAY_B})
        if (Get<int16_t>(game, offset) != day) {
            Put<int16_t>(game, offset, 0);
            PutCopy<int16_t>(state, offset, 0);
        }
}

void PutServerValues(sCHAR_RECORD* record, rsPLAYINFO* player) {
    sRECORD_GAME* game = &record->game;
    game->stateWord0 = player->nPremiumKind;
    game->stateWord1 = static_cast<int16_t>(player->nPremiumFlags);
    game->potionMarkerCopy = static_cast<int16_t>(RecordSettings.potionSetting);
    game->castleTaxPercent = GetCastleTaxPercent();
    game->activeClanCode = GetCastleOwnerClan();
    if (player->nAdminLevel > 0 && record->info.serverValues[0] == 0) record->info.serverValues[0] = 1;
    std::memcpy(player->CharInfo.serverValues, record->info.serverValues, sizeof record->info.serverValues);
    int32_t server = 0;
    if (player->szServerID[0]) std::memcpy(&server, player->szServerID, sizeof server);
    Put<int32_t>(game, SERVER_ID_OFFSET, server);
}

void ApplyPremium(sCHAR_RECORD* record) {
    sRECORD_GAME* game = &record->game;
    if (RecordSettings.premiumState == 1 && (game->stateWord1 & PREMIUM_FLAG_LOOK)) {
        record->info.appearanceMode = PREMIUM_LOOK;
        record->info.stateEndTime = dwServerClock + PREMIUM_LOOK_SECONDS;
    }
    if ((game->stateWord1 & PREMIUM_FLAG_LEVEL) && RecordSettings.premiumLevel > record->info.level)
        game->stateWord1 = static_cast<int16_t>(game->stateWord1 - PREMIUM_FLAG_LEVEL);
    if (RecordSettings.premiumFlags)
        game->stateWord1 = static_cast<int16_t>(game->stateWord1 | RecordSettings.premiumFlags);
}

// An expiry time extended by minutes; one that is not running starts now.
void Extend(sRECORD_GAME* game, int offset, int minutes) {
    const int32_t t = Get<int32_t>(game, offset);
    Put<int32_t>(game, offset, t != 0 ? t + minutes * 60 : dwServerClock + minutes * 60);
}

void GiveEventGifts(sCHAR_RECORD* record, const char* name) {
    sRECORD_GAME* game = &record->game;
    const int level = record->info.level;
    for (int gift = 0; gift < RECORD_EVENT_GIFTS; ++gift) {
        const sRECORD_EVENT_GIFT& g = RecordSettings.eventGifts[gift];
        if (!g.on || level <= g.levelAbove || level >= g.levelBelow || rsHasEventGift(name, gift)) continue;
        if (gift == 0) Extend(game, PHOENIX_PET_OFFSET, g.minutes[0]);
        if (gift == 1)
            for (int i = 0; i < 4; ++i)
                if (g.minutes[i]) Extend(game, 400 + 4 * i, g.minutes[i]);
        if (gift == 2 && game->vampiricCuspidEnd == 0) Extend(game, 228, g.minutes[0]);
        rsMarkEventGift(name, gift);
    }
}

// An expired pet time clears the player's flag of the PC-room guide pet.
void NotePetExpired(rsPLAYINFO* player, int offset) {
    if (offset == GUIDE_PET_OFFSET) player->StoreState.bGuidePet = 0;
}

// Mend: the player's cached record starts as the file holds it, not empty until his client's
// first save. The warehouse opens, and the checks that read the cache see his record, from the
// moment he enters; a logout before that save writes back only what was loaded, with the moves the
// server followed since (what went into the warehouse on the dropped-item list, what came out of it
// joined in). The copy is taken before the load's fix-ups: those reach the file through the
// client's saves, as before.
void KeepLoadedRecord(rsPLAYINFO* player, const sCHAR_RECORD* record, int size) {
    if (!player->lpRecordDataBuff) return;
    if (size > RECORD_CACHE_LIMIT) {
        // As with a save that size: the cache stays empty and the file is the record.
        std::memset(player->lpRecordDataBuff, 0, sizeof(int32_t));
        return;
    }
    std::memcpy(player->lpRecordDataBuff, record, static_cast<size_t>(size));
}

} // namespace

int RemapRecordField(int field, int classCode) {
    if (field == FIELD_OLD_TOWN) return FIELD_OLD_TOWN_NOW;
    if (field != FIELD_OLD_START) return field;
    return (classCode >= 0 && classCode <= 4) || classCode == 9 || classCode == 11 ? FIELD_START_FIRST
                                                                                   : FIELD_START_SECOND;
}

int SendCharRecordParts(const sCHAR_RECORD* record, smCONNECTION* connection) {
    // Mend: a record that could not go out answers 0, not 1: a failed send is no sent record.
    if (!connection) return 0;
    sRECORD_PART part;
    int sent = 1;
    for (int index = 0; BuildRecordPart(record, index, &part); ++index)
        if (!rsSendToConnection(connection, &part, part.size)) sent = 0;
    return sent;
}

void rsShiftTimedEffects(sRECORD_GAME* game) {
    const int32_t d = dwServerClock - Get<int32_t>(game, RECORD_SAVE_TIME);
    for (int offset : RecordTimedOffsets) {
        const int32_t t = Get<int32_t>(game, offset);
        const int32_t moved = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(d));
        if (moved > dwServerClock)
            Put<int32_t>(game, offset, moved);
        else if (!ShiftedOnly(offset))
            Put<int32_t>(game, offset, 0);
    }
}

int rsPutTimedState(rsPLAYINFO* player, sRECORD_GAME* game) {
    if (!player || !game) return 0;
    rsSTORE_STATE& state = player->StoreState;
    const uint32_t now = dwServerTick;
    auto ahead = [now](uint32_t end) { return end != 0 && static_cast<int32_t>(end - now) > 0; };
    if (ahead(state.dwOrbEnd)) {
        Put<uint16_t>(game, ORB_OFFSET, static_cast<uint16_t>(state.orbCode));
        Put<uint16_t>(game, ORB_OFFSET + 2, static_cast<uint16_t>((state.dwOrbEnd - now) / 1000));
    } else {
        Put<int32_t>(game, ORB_OFFSET, 0);
    }
    for (int i = 0; i < PLAYER_TIMED_ITEMS; ++i) {
        const int offset = BoosterOffsets[i];
        const bool running = ahead(state.dwItemEnd[i]);
        const uint16_t minutes = running ? static_cast<uint16_t>((state.dwItemEnd[i] - now) / 60000) : 0;
        if (offset == GUARD_BOOSTER_OFFSET) {
            Put<uint16_t>(game, offset, minutes);
            continue;
        }
        Put<uint16_t>(game, offset, running ? static_cast<uint16_t>(state.itemCode[i]) : 0);
        Put<uint16_t>(game, offset + 2, minutes);
    }
    for (int i = 0; i < PLAYER_TIMED_ENDS; ++i) {
        const int offset = RecordTimedOffsets[i];
        const int32_t t = state.timedEnds[i];
        const bool running = t > dwServerClock;
        if (!running && ShiftedOnly(offset)) NotePetExpired(player, offset);
        Put<int32_t>(game, offset, running ? t : 0);
    }
    const bool graded = Get<int32_t>(game, 188) != 0 || Get<int32_t>(game, 192) != 0;
    Put<int32_t>(game, TIMED_GRADE_OFFSET, graded ? state.timedGrade : 0);
    Put<int32_t>(game, EXTRA_PAGE_OFFSET, Get<int32_t>(game, 436) != 0 ? state.extraPage : 0);
    std::memcpy(At(game, RECORD_COUNTERS), state.counters, PLAYER_DAY_COUNTERS);
    if (GetCopy<int16_t>(state, COUNTER_A) == 0) Put<int16_t>(game, COUNTER_B_HIGH, 0);
    return 1;
}

int rsGetTimedState(rsPLAYINFO* player, const sRECORD_GAME* game) {
    if (!player || !game) return 0;
    rsSTORE_STATE& state = player->StoreState;
    const uint32_t now = dwServerTick;
    // A timed item is taken only for no longer than such an item may last.
    const uint16_t orbCode = Get<uint16_t>(game, ORB_OFFSET),
                   orbSeconds = Get<uint16_t>(game, ORB_OFFSET + 2);
    const int32_t orbFull = static_cast<int32_t>(ORB_FAMILY + orbCode);
    if (orbSeconds && UsedItemLongest(orbFull) >= orbSeconds) {
        state.orbCode = orbFull;
        state.dwOrbEnd = now + orbSeconds * 1000u;
    }
    for (int i = 0; i < PLAYER_TIMED_ITEMS; ++i) {
        const int offset = BoosterOffsets[i];
        const bool guard = offset == GUARD_BOOSTER_OFFSET;
        const uint16_t minutes = Get<uint16_t>(game, guard ? offset : offset + 2);
        const int32_t code =
            static_cast<int32_t>(guard ? GUARD_BOOSTER_CODE : BOOSTER_FAMILY + Get<uint16_t>(game, offset));
        if (!minutes || UsedItemLongest(code) / 60 < minutes) continue;
        state.itemCode[i] = code;
        state.dwItemEnd[i] = now + minutes * 60000u;
        if (i == 3 && Get<uint16_t>(game, offset) == PAIRED_BOOSTER) {
            state.itemCode[2] = code;
            state.dwItemEnd[2] = state.dwItemEnd[3];
        }
    }
    for (int i = 0; i < PLAYER_TIMED_ENDS; ++i) {
        const int offset = RecordTimedOffsets[i];
        const int32_t t = Get<int32_t>(game, offset);
        const bool running = t > dwServerClock;
        if (!running && ShiftedOnly(offset)) NotePetExpired(player, offset);
        state.timedEnds[i] = running ? t : 0;
    }
    state.timedGrade = Get<int32_t>(game, TIMED_GRADE_OFFSET);
    state.extraPage = Get<int32_t>(game, EXTRA_PAGE_OFFSET);
    std::memcpy(state.counters, At(game, RECORD_COUNTERS), PLAYER_DAY_COUNTERS);
    return 1;
}

int rsLoadCharRecord(void* buffer, rsPLAYINFO* player, const char* name, smCONNECTION* connection,
                     int source) {
    if (!buffer || !player || !name) return 0;
    char path[SERVER_RECORD_PATH_SIZE];
    if (!SourcePath(source, name, path)) return 0;
    rsLockRecordFiles();
    if (StubRecordCheck(name)) {
        rsUnlockRecordFiles();
        return 0;
    }
    sCHAR_RECORD* record = static_cast<sCHAR_RECORD*>(buffer);
    record->size = 0;
    record->code = 0;
    const int size = rsReadRecordFile(path, buffer);
    rsUnlockRecordFiles();
    if (size <= 0) return 0;
    if (source == RECORD_SOURCE_FILE) KeepLoadedRecord(player, record, size);
    sRECORD_GAME* game = &record->game;
    smUNITINFO& info = record->info;

    FixLevel(record);
    ResetCounters(game, player);
    smUNITINFO stats = info;
    CheckStatPoints(&stats, game->questRewardFlags2, game->questRewardFlags);
    info.clanCode = 0;
    if (info.level < TIER_LEVEL) info.classTier = 0;
    PutServerValues(record, player);
    record->game.field = RemapRecordField(record->game.field, info.classCode);
    if (game->version < RECORD_GAME_VERSION) ConvertItemSpecialization(record, player, name);
    info.serial = player->dwSerial ? player->dwSerial : static_cast<int32_t>(NewObjectSerial());
    ApplyPremium(record);
    if (player->nAdminLevel == 0 && (info.kind != UNIT_KIND_PLAYER_RECORD || info.monsterCode != 0)) {
        rsReportEvent(player, EVENT_MONSTER_RECORD, info.kind, info.monsterCode, 0);
        info.kind = UNIT_KIND_PLAYER_RECORD;
        info.monsterCode = 0;
    }
    if (RecordSettings.levelGift) {
        player->StoreState.nEntryLevel = info.level;
        rsSetNextGiftLevel(player, &info);
    }
    if (game->version < CHECKSUM_VERSION &&
        std::memcmp(record->header, CHAR_RECORD_HEADER, sizeof record->header) != 0)
        game->infoChecksum = static_cast<int32_t>(GetCharInfoChecksum(&info));
    info.confirmWord = 0;
    if (RecordSettings.startField) game->field = RecordSettings.startField;
    rsShiftTimedEffects(game);
    GiveEventGifts(record, name);
    // From here the server holds what the record carries: the timed state that every record
    // write puts back, and the items and potions the next save is reconciled with.
    rsGetTimedState(player, game);
    // A copy already on disk does not come back with the record: the player's saves could not
    // hold it, and he would hold it twice.
    rsDropRepeatedItems(player, record);
    rsCollectRecordItems(record, player);
    // The gold the client takes from the record (its money mark, when set) is the player's to
    // hold: the saves are measured against it. The warehouse is checked, and its money counted in,
    // when it is next opened.
    player->nMoney = std::max(GetRecordMoney(game, info.money), 0);
    player->StoreState.nWareHouseMoney = 0;
    player->StoreState.bWareHouseCounted = 0;
    player->StoreState.bWareHouseChecked = 0;
    // The quests the character finished in earlier sessions: the quest rewards that need an
    // earlier step, and those given once, are judged by them too.
    static_assert(sizeof player->QuestState.ring == sizeof game->completedQuests.codes);
    std::memcpy(player->QuestState.ring, game->completedQuests.codes, sizeof player->QuestState.ring);
    player->QuestState.ringCount = game->completedQuests.counter;
    SendCharRecordParts(record, connection);
    return 1;
}
