#include "server/rules/castle_moves.h"

#include "base/file_replace.h"
#include "server/core/player_info.h"
#include "server/log/server_logs.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/rules/castle_money.h"
#include "server/rules/castle_siege.h"
#include "world/char_record.h"
#include "win32.h"
#include "win32_file.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

const char CASTLE_MOVES_FILE[] = "DataServer\\CastleMoves.dat";

namespace {

constexpr uint32_t MOVES_FILE_MAGIC = 0x564D5343; // "CSMV"
// Version 2 adds the settings a move pays for; a version 1 entry, left by a crash of a server
// before it, is still settled.
constexpr int32_t MOVES_FILE_VERSION = 2;
constexpr size_t MOVES_ENTRY_V1_SIZE = 128;

// The journal's one entry, as it lies on disk: the move, who it is with, and both sides before
// and after it (the settings before it; the castle file holds those after).
struct sCASTLE_MOVE_ENTRY {
    uint32_t magic;
    int32_t version;
    int32_t id; // the castle file names it once it holds the move
    int32_t kind;
    char account[32];
    char name[32];
    int32_t recordBefore, recordAfter;
    int64_t treasuryBefore, treasuryAfter;
    int64_t fundGoldBefore, fundGoldAfter;
    int32_t fundUnitsBefore, fundUnitsAfter;
    int32_t hasSettings;
    int32_t pendingTaxBefore;
    sCASTLE_SETTINGS_MESSAGE settingsBefore;
    int32_t unused220;
};
static_assert(offsetof(sCASTLE_MOVE_ENTRY, hasSettings) == MOVES_ENTRY_V1_SIZE);
static_assert(sizeof(sCASTLE_MOVE_ENTRY) == 224);

castle_moves::eCRASH_POINT CrashPoint = castle_moves::CASTLE_MOVE_RUNS;
int Stopped = 0;

bool CrashesAt(castle_moves::eCRASH_POINT point) {
    return CrashPoint == point;
}

void Report(const char* format, const sCASTLE_MOVE_ENTRY& e) {
    char text[256];
    std::snprintf(text, sizeof text, format, e.id, e.account, e.name, e.recordBefore, e.recordAfter,
                  static_cast<long long>(e.treasuryBefore), static_cast<long long>(e.treasuryAfter),
                  static_cast<long long>(e.fundGoldBefore), static_cast<long long>(e.fundGoldAfter));
    ReportCastleError(text);
}

bool JournalExists() {
    FILE* f = win_fopen(CASTLE_MOVES_FILE, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The removal is flushed with its folder: a journal that came back after a power loss would be
// settled against a record that moved on since.
bool RemoveJournal() {
    if (!JournalExists()) return true;
    if (win_remove(CASTLE_MOVES_FILE) != 0) return false;
    plat::FlushFolderOf(CASTLE_MOVES_FILE);
    return true;
}

void SetCastle(int64_t treasury, int64_t fundGold, int32_t fundUnits) {
    CastleTreasury = treasury;
    ServerFundGold = fundGold;
    ServerFundTotal = fundUnits;
}

// The castle as it was before the entry's move: its gold, and its settings when the move paid for
// them.
void SetCastleBefore(const sCASTLE_MOVE_ENTRY& e) {
    SetCastle(e.treasuryBefore, e.fundGoldBefore, e.fundUnitsBefore);
    if (!e.hasSettings) return;
    CastleSiege.settings = e.settingsBefore;
    CastleSiege.pendingTax = e.pendingTaxBefore;
}

} // namespace

int MoveCastleGold(rsPLAYINFO* player, const sCASTLE_MOVE& move) {
    if (!player || Stopped) return 0;
    if (CrashesAt(castle_moves::CRASH_BEFORE_JOURNAL)) return 0;
    sCASTLE_MOVE_ENTRY e{};
    e.magic = MOVES_FILE_MAGIC;
    e.version = MOVES_FILE_VERSION;
    e.id = CastleLastMove == INT32_MAX ? 1 : CastleLastMove + 1;
    e.kind = move.kind;
    std::snprintf(e.account, sizeof e.account, "%.31s", player->szID);
    std::snprintf(e.name, sizeof e.name, "%.31s", player->szName);
    if (!rsGetRecordGold(player, &e.recordBefore)) {
        Report(
            "castle move %d refused: ID( %s ) Name( %s ) has no record here (%d %d %lld %lld %lld %lld)\r\n",
            e);
        return 0;
    }
    // Gold the player earned since his last save is not in his record: the record gives what it
    // holds, down to none.
    const int64_t gold = static_cast<int64_t>(e.recordBefore) + move.playerGold;
    const int64_t units = static_cast<int64_t>(ServerFundTotal) + move.fundUnits;
    e.treasuryBefore = CastleTreasury;
    e.treasuryAfter = CastleTreasury + move.treasury;
    e.fundGoldBefore = ServerFundGold;
    e.fundGoldAfter = ServerFundGold + move.fundGold;
    e.fundUnitsBefore = ServerFundTotal;
    if (gold > INT32_MAX || units < 0 || units > INT32_MAX || e.treasuryAfter < 0 || e.fundGoldAfter < 0)
        return 0;
    e.recordAfter = static_cast<int32_t>(gold < 0 ? 0 : gold);
    e.fundUnitsAfter = static_cast<int32_t>(units);
    if (move.settings) {
        e.hasSettings = 1;
        e.pendingTaxBefore = CastleSiege.pendingTax;
        e.settingsBefore = CastleSiege.settings;
    }

    // Nothing changes before the journal is on disk: a full disk refuses the move here.
    if (!WriteFileReplacing(CASTLE_MOVES_FILE, &e, sizeof e)) {
        Report(
            "castle move %d refused: the journal could not be written (ID( %s ) Name( %s ) %d %d %lld %lld "
            "%lld %lld)\r\n",
            e);
        return 0;
    }
    if (CrashesAt(castle_moves::CRASH_AFTER_JOURNAL)) return 0;

    const int32_t lastMove = CastleLastMove;
    SetCastle(e.treasuryAfter, e.fundGoldAfter, e.fundUnitsAfter);
    if (move.settings) {
        CastleSiege.settings = *move.settings;
        CastleSiege.pendingTax = move.settings->tax;
    }
    CastleLastMove = e.id;
    if (!SaveCastleFile()) {
        SetCastleBefore(e);
        CastleLastMove = lastMove;
        // A journal left here names a move the castle file does not hold: a start drops it.
        RemoveJournal();
        return 0;
    }
    if (CrashesAt(castle_moves::CRASH_AFTER_CASTLE)) return 0;

    if (!rsWriteRecordGoldNow(player, e.recordAfter)) {
        // The castle file holds the move and the record does not: it is taken back out. The id
        // moves past the entry, so the castle file no longer names it.
        SetCastleBefore(e);
        CastleLastMove = e.id == INT32_MAX ? 1 : e.id + 1;
        if (!SaveCastleFile()) {
            // The journal keeps what the start needs to take it back; no other move may replace it.
            Stopped = 1;
            Report(
                "castle move %d not taken back on disk: moves stopped until a restart (ID( %s ) Name( %s ) "
                "%d %d %lld %lld %lld %lld)\r\n",
                e);
            return 0;
        }
        RemoveJournal();
        return 0;
    }
    if (CrashesAt(castle_moves::CRASH_AFTER_RECORD)) return 0;

    if (CrashesAt(castle_moves::JOURNAL_REMOVAL_FAILS) || !RemoveJournal()) {
        // A journal that outlived its move would be settled against a record that has moved on
        // since (the player's next save) and take the move back: the castle file stops naming it
        // instead, so a start drops the journal and keeps the move. Only when that file cannot be
        // written either do the moves stop until a restart.
        CastleLastMove = e.id == INT32_MAX ? 1 : e.id + 1;
        if (!SaveCastleFile()) {
            Stopped = 1;
            Report("castle move %d done, its journal not removed: moves stopped until a restart (ID( %s ) "
                   "Name( %s ) %d %d %lld %lld %lld %lld)\r\n",
                   e);
        }
    }
    if (CrashesAt(castle_moves::CRASH_AFTER_CLEAR)) return 0;
    return 1;
}

int SettleCastleMoves() {
    FILE* f = win_fopen(CASTLE_MOVES_FILE, "rb");
    if (!f) return 1;
    sCASTLE_MOVE_ENTRY e{};
    const size_t n = std::fread(&e, 1, sizeof e, f);
    const bool more = std::fgetc(f) != EOF;
    std::fclose(f);
    const bool known =
        (e.version == MOVES_FILE_VERSION && n == sizeof e) || (e.version == 1 && n == MOVES_ENTRY_V1_SIZE);
    if (!known || more || e.magic != MOVES_FILE_MAGIC) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%s refused: not a castle move journal of version %d; moves stopped\r\n",
                      CASTLE_MOVES_FILE, MOVES_FILE_VERSION);
        ReportCastleError(text);
        Stopped = 1;
        return 0;
    }
    e.account[sizeof e.account - 1] = e.name[sizeof e.name - 1] = 0;
    // A castle file that does not name the move never got it (or it was taken back): neither side
    // holds it. One that names it keeps it only when the record got it too.
    int32_t gold = 0;
    const bool castleHasIt = CastleLastMove == e.id;
    if (castleHasIt && !(rsReadRecordFileGold(e.name, &gold) && gold == e.recordAfter)) {
        SetCastleBefore(e);
        CastleLastMove = e.id == INT32_MAX ? 1 : e.id + 1;
        if (!SaveCastleFile()) {
            Stopped = 1;
            Report(
                "castle move %d not taken back on disk: moves stopped (ID( %s ) Name( %s ) %d %d %lld %lld "
                "%lld %lld)\r\n",
                e);
            return 0;
        }
        Report("castle move %d taken back: its record did not get it (ID( %s ) Name( %s ) %d %d %lld %lld "
               "%lld %lld)\r\n",
               e);
    }
    if (!RemoveJournal()) {
        Stopped = 1;
        return 0;
    }
    return 1;
}

void castle_moves::SetCrashPoint(eCRASH_POINT point) {
    CrashPoint = point;
}

int castle_moves::MovesStopped() {
    return Stopped;
}

void castle_moves::ResetMovesStopped() {
    Stopped = 0;
}
