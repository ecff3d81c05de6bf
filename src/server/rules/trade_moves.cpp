#include "server/rules/trade_moves.h"

#include "base/file_replace.h"
#include "base/logger.h"
#include "gamedata/item_definitions.h"
#include "server/core/player_info.h"
#include "server/record/record_holdings.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/rules/given_items.h"
#include "server/rules/item_grants.h"
#include "server/world/server_world.h"
#include "win32.h"
#include "win32_file.h"

#include <sodium.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>

const char TRADE_MOVES_FILE[] = "DataServer\\TradeMoves.dat";

namespace {

constexpr uint32_t TRADE_JOURNAL_MAGIC = 0x564D5254; // "TRMV"
constexpr int32_t TRADE_JOURNAL_VERSION = 1;
constexpr size_t TRADE_HASH_SIZE = 32;

// The journal: this head, then per side its entry followed by its record after the trade.
struct sTRADE_MOVES_HEAD {
    uint32_t magic;
    int32_t version;
    int32_t sides;
    int32_t unused;
};
struct sTRADE_MOVES_SIDE {
    char name[32];
    int32_t
        beforeSize; // the bytes of the record file before the trade; TRADE_JOURNAL_NO_FILE when it had none
    int32_t afterSize; // the record's bytes that follow
    uint8_t beforeHash[TRADE_HASH_SIZE];
};
static_assert(sizeof(sTRADE_MOVES_HEAD) == 16);
static_assert(sizeof(sTRADE_MOVES_SIDE) == 72);

trade_moves::eCRASH_POINT TradeCrashPoint = trade_moves::TRADE_MOVE_RUNS;
int TradeJournalLeft = 0;

bool TradeCrashesAt(trade_moves::eCRASH_POINT point) {
    return TradeCrashPoint == point;
}

int32_t TradedRecordSize(const std::vector<uint8_t>& record) {
    int32_t size;
    std::memcpy(&size, record.data(), sizeof size);
    return size;
}

sCHAR_RECORD* TradedRecord(std::vector<uint8_t>& bytes) {
    return reinterpret_cast<sCHAR_RECORD*>(bytes.data());
}

// What the record file holds once the record is written: the record, at least as long as the
// logout's write makes it.
std::vector<uint8_t> TradedFileImage(const uint8_t* record, int size) {
    std::vector<uint8_t> image(static_cast<size_t>(std::max(size, RECORD_FILE_MIN_SIZE)), 0);
    std::memcpy(image.data(), record, static_cast<size_t>(size));
    return image;
}

void HashOfFile(const std::vector<uint8_t>& bytes, uint8_t* out) {
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    crypto_generichash(out, TRADE_HASH_SIZE, bytes.data(), bytes.size(), nullptr, 0);
}

// The record file as it lies on disk, whole; false when there is none.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    out->clear();
    FILE* f = win_fopen(path, "rb");
    if (!f) return false;
    uint8_t chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out->insert(out->end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

// The record written to its file at once, the old file kept as the backup.
bool WriteTradedRecordNow(const char* name, const uint8_t* record, int size) {
    char path[RECORD_PATH_SIZE], backup[RECORD_PATH_SIZE];
    if (!GetUserDataPath(name, path) || !GetUserDataBackupPath(name, backup)) return false;
    const std::vector<uint8_t> image = TradedFileImage(record, size);
    rsLockRecordFiles();
    rsCopyRecordBackup(path, backup);
    const bool written = rsWriteDataFile(path, image.data(), static_cast<int>(image.size())) == 1;
    rsUnlockRecordFiles();
    if (!written)
        Logger::Instance()->Log(LOG_ERROR, "data server: the traded record of \"%.31s\" could not be written",
                                name);
    return written;
}

// The removal is flushed with its folder: a journal that came back after a power loss would be
// settled again.
bool RemoveTradeJournal() {
    FILE* f = win_fopen(TRADE_MOVES_FILE, "rb");
    if (!f) return true;
    std::fclose(f);
    if (win_remove(TRADE_MOVES_FILE) != 0) return false;
    plat::FlushFolderOf(TRADE_MOVES_FILE);
    return true;
}

void SetTradedGold(sCHAR_RECORD* record, int32_t gold) {
    record->info.money = gold;
    if (record->game.moneyPlusOne > 0) SetRecordMoney(&record->game, gold);
}

} // namespace

int TradeRecords::Make(rsPLAYINFO* a, const sTRADE_HANDOVER& fromA, rsPLAYINFO* b,
                       const sTRADE_HANDOVER& fromB) {
    if (!a || !b) return TRADE_WRITE_NO_RECORD;
    // A journal an earlier trade left is settled first: the next would take its place.
    if (TradeJournalLeft && !SettleTradeMoves()) return TRADE_WRITE_FAILED;
    rsPLAYINFO* players[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        Side& s = side_[i];
        rsPLAYINFO* p = players[i];
        s = Side{};
        s.player = p;
        std::snprintf(s.name, sizeof s.name, "%.31s", p->szName);
        // A record another server keeps is written by that server only.
        if (p->szServerID[0] || !s.name[0]) return TRADE_WRITE_NO_RECORD;
        s.before.assign(CHAR_RECORD_SIZE, 0);
        int size = 0;
        if (p->lpRecordDataBuff) std::memcpy(&size, p->lpRecordDataBuff, sizeof size);
        s.cached = size > 0 && size <= RECORD_CACHE_LIMIT;
        if (s.cached) {
            std::memcpy(s.before.data(), p->lpRecordDataBuff, static_cast<size_t>(size));
        } else {
            char path[RECORD_PATH_SIZE];
            if (!GetUserDataPath(s.name, path)) return TRADE_WRITE_NO_RECORD;
            rsLockRecordFiles();
            size = rsReadRecordFile(path, s.before.data());
            rsUnlockRecordFiles();
        }
        if (size < CHAR_RECORD_ITEMS_OFFSET) return TRADE_WRITE_NO_RECORD;
        // The record of another character is not his to change.
        if (strncasecmp(TradedRecord(s.before)->info.szName, s.name, sizeof s.name) != 0)
            return TRADE_WRITE_NO_RECORD;
    }
    const sTRADE_HANDOVER* from[2] = {&fromA, &fromB};
    for (int i = 0; i < 2; ++i) {
        given_[i].clear();
        const Side& giver = side_[i];
        const sTRADE_HANDOVER& h = *from[i];
        const auto* record = reinterpret_cast<const sCHAR_RECORD*>(giver.before.data());
        for (int k = 0; k < h.items; ++k) {
            const sITEM_IDENTITY& key = h.item[k];
            sITEMINFO block = {};
            if (!FindGivenBlock(giver.player, key.code, key.serial, key.checksum, &block) &&
                !FindRecordItemBlock(record, CHAR_RECORD_SIZE, key.code, key.serial, key.checksum, &block))
                return TRADE_WRITE_UNKNOWN;
            given_[i].push_back(block);
        }
        for (int k = 0; k < h.potions; ++k) {
            sITEMINFO block = {};
            // The giver's own stack; potions he got since his last save are made as the server
            // makes the potions it gives.
            if (!rsFindRecordPotion(record, h.potionCode[k], &block)) {
                const sDEF_ITEMINFO* def = FindItemDefinitionByCode(h.potionCode[k]);
                if (!def) return TRADE_WRITE_UNKNOWN;
                MakeItemFromDefinition(&block, def, 0);
                StampGivenItem(&block);
            }
            block.count = h.potionCount[k];
            given_[i].push_back(block);
        }
    }
    for (int i = 0; i < 2; ++i) {
        Side& s = side_[i];
        const sTRADE_HANDOVER& gives = *from[i];
        const sTRADE_HANDOVER& gets = *from[1 - i];
        const int limit = s.cached ? RECORD_CACHE_LIMIT : CHAR_RECORD_SIZE;
        s.after = s.before;
        sCHAR_RECORD* record = TradedRecord(s.after);
        if (!rsTakeTradedItems(record, gives.item, gives.items, gives.potionCode, gives.potionCount,
                               gives.potions, limit) ||
            !rsAddTradedItems(record, given_[1 - i].data(), static_cast<int>(given_[1 - i].size()), limit))
            return TRADE_WRITE_NO_ROOM;
        // Gold he got since his last save is not in his record: the record gives what it holds,
        // down to none.
        const int64_t held = GetRecordMoney(&record->game, record->info.money);
        const int64_t gold = std::max<int64_t>(held - gives.gold, 0) + gets.gold;
        if (gold > INT32_MAX) return TRADE_WRITE_TOO_RICH;
        SetTradedGold(record, static_cast<int32_t>(gold));
    }
    return TRADE_WRITE_DONE;
}

int TradeRecords::Write() {
    char path[2][RECORD_PATH_SIZE], backup[2][RECORD_PATH_SIZE];
    sTRADE_MOVES_SIDE entry[2] = {};
    for (int i = 0; i < 2; ++i) {
        const Side& s = side_[i];
        if (!s.player || s.after.empty() || !GetUserDataPath(s.name, path[i]) ||
            !GetUserDataBackupPath(s.name, backup[i]))
            return TRADE_WRITE_FAILED;
    }
    for (int i = 0; i < 2; ++i) {
        Side& s = side_[i];
        // The server-held state goes in as in every record it writes: what moved is in it now.
        rsPutPotionCounts(s.player, &TradedRecord(s.after)->game);
        rsPutTimedState(s.player, &TradedRecord(s.after)->game);
        // A record the save queue still holds would land over the trade's: it is taken out (its
        // write under way ends first), so the file now is the one the trade follows.
        s.queued.assign(CHAR_RECORD_SIZE, 0);
        if (!rsFindQueuedRecord(path[i], s.queued.data())) s.queued.clear();
        rsForgetQueuedRecord(path[i]);
        std::snprintf(entry[i].name, sizeof entry[i].name, "%s", s.name);
        std::vector<uint8_t> file;
        if (ReadWholeFile(path[i], &file)) {
            entry[i].beforeSize = static_cast<int32_t>(file.size());
            HashOfFile(file, entry[i].beforeHash);
        } else {
            entry[i].beforeSize = TRADE_JOURNAL_NO_FILE;
        }
        entry[i].afterSize = TradedRecordSize(s.after);
    }
    if (TradeCrashesAt(trade_moves::CRASH_BEFORE_JOURNAL)) return TRADE_WRITE_CRASHED;

    const sTRADE_MOVES_HEAD head = {TRADE_JOURNAL_MAGIC, TRADE_JOURNAL_VERSION, 2, 0};
    std::vector<uint8_t> journal(reinterpret_cast<const uint8_t*>(&head),
                                 reinterpret_cast<const uint8_t*>(&head) + sizeof head);
    for (int i = 0; i < 2; ++i) {
        const auto* e = reinterpret_cast<const uint8_t*>(&entry[i]);
        journal.insert(journal.end(), e, e + sizeof entry[i]);
        journal.insert(journal.end(), side_[i].after.begin(), side_[i].after.begin() + entry[i].afterSize);
    }
    // Nothing holds before the journal is on disk: a full disk refuses the trade here, and what the
    // queue held waits in it again.
    if (!WriteFileReplacing(TRADE_MOVES_FILE, journal.data(), journal.size())) {
        for (int i = 0; i < 2; ++i) {
            Side& s = side_[i];
            if (!s.queued.empty())
                rsQueueRecordSave(s.queued.data(), s.player, path[i], backup[i], 0, RECORD_FILE_MIN_SIZE);
        }
        Logger::Instance()->Log(
            LOG_ERROR,
            "data server: the trade of \"%.31s\" and \"%.31s\" refused: its journal could not "
            "be written",
            side_[0].name, side_[1].name);
        return TRADE_WRITE_FAILED;
    }
    if (TradeCrashesAt(trade_moves::CRASH_AFTER_JOURNAL)) return TRADE_WRITE_CRASHED;

    // The trade holds: the cached records are the records after it, for every later write.
    for (Side& s : side_) {
        if (!s.cached) continue;
        int32_t was;
        std::memcpy(&was, s.player->lpRecordDataBuff, sizeof was);
        const int32_t size = TradedRecordSize(s.after);
        std::memcpy(s.player->lpRecordDataBuff, s.after.data(), static_cast<size_t>(size));
        if (was > size) std::memset(s.player->lpRecordDataBuff + size, 0, static_cast<size_t>(was - size));
    }
    bool written = true;
    for (int i = 0; i < 2; ++i) {
        Side& s = side_[i];
        if (!WriteTradedRecordNow(s.name, s.after.data(), TradedRecordSize(s.after))) {
            // The journal stays for a settle; the save queue tries the cached record again.
            written = false;
            if (s.cached) rsWriteCachedRecordBehind(s.player);
        }
        if (TradeCrashesAt(i == 0 ? trade_moves::CRASH_AFTER_FIRST_RECORD
                                  : trade_moves::CRASH_AFTER_SECOND_RECORD))
            return TRADE_WRITE_CRASHED;
    }
    if (!written || TradeCrashesAt(trade_moves::JOURNAL_REMOVAL_FAILS) || !RemoveTradeJournal()) {
        TradeJournalLeft = 1;
        Logger::Instance()->Log(
            LOG_ERROR,
            "data server: the trade of \"%.31s\" and \"%.31s\" is held by its journal until it "
            "is settled",
            side_[0].name, side_[1].name);
    }
    if (TradeCrashesAt(trade_moves::CRASH_AFTER_CLEAR)) return TRADE_WRITE_CRASHED;
    return TRADE_WRITE_DONE;
}

int ReadTradeJournal(const uint8_t* bytes, size_t size, sTRADE_JOURNAL_SIDE* sides) {
    if (!bytes || !sides) return 0;
    sTRADE_MOVES_HEAD head = {};
    if (size < sizeof head) return 0;
    std::memcpy(&head, bytes, sizeof head);
    if (head.magic != TRADE_JOURNAL_MAGIC || head.version != TRADE_JOURNAL_VERSION || head.sides != 2)
        return 0;
    size_t at = sizeof head;
    for (int i = 0; i < 2; ++i) {
        sTRADE_MOVES_SIDE entry;
        if (size - at < sizeof entry) return 0;
        std::memcpy(&entry, bytes + at, sizeof entry);
        at += sizeof entry;
        const int32_t length = entry.afterSize;
        if (length < CHAR_RECORD_ITEMS_OFFSET || length > CHAR_RECORD_SIZE ||
            size - at < static_cast<size_t>(length))
            return 0;
        // The record after the trade names its own length, as every record does.
        int32_t stated;
        std::memcpy(&stated, bytes + at, sizeof stated);
        entry.name[sizeof entry.name - 1] = '\0';
        if (stated != length || !entry.name[0] || entry.beforeSize < TRADE_JOURNAL_NO_FILE) return 0;
        sTRADE_JOURNAL_SIDE& side = sides[i];
        std::memcpy(side.name, entry.name, sizeof side.name);
        side.beforeSize = entry.beforeSize;
        std::memcpy(side.beforeHash, entry.beforeHash, sizeof side.beforeHash);
        side.after = bytes + at;
        side.afterSize = length;
        at += static_cast<size_t>(length);
    }
    return at == size ? 1 : 0;
}

int SettleTradeMoves() {
    std::vector<uint8_t> journal;
    if (!ReadWholeFile(TRADE_MOVES_FILE, &journal)) {
        TradeJournalLeft = 0;
        return 1;
    }
    sTRADE_JOURNAL_SIDE sides[2];
    if (!ReadTradeJournal(journal.data(), journal.size(), sides)) {
        Logger::Instance()->Log(
            LOG_ERROR,
            "data server: %s refused: not a trade journal of version %d; trades are refused "
            "until it is settled",
            TRADE_MOVES_FILE, TRADE_JOURNAL_VERSION);
        TradeJournalLeft = 1;
        return 0;
    }
    bool settled = true;
    for (const sTRADE_JOURNAL_SIDE& e : sides) {
        char path[RECORD_PATH_SIZE];
        if (!GetUserDataPath(e.name, path)) {
            settled = false;
            continue;
        }
        // A newer record of the character waits for its file: the journal stays until it is there.
        if (rsIsRecordSaveQueued(path)) {
            settled = false;
            continue;
        }
        std::vector<uint8_t> file;
        rsLockRecordFiles();
        const bool exists = ReadWholeFile(path, &file);
        rsUnlockRecordFiles();
        if (exists && file == TradedFileImage(e.after, e.afterSize)) continue;
        bool before = !exists && e.beforeSize == TRADE_JOURNAL_NO_FILE;
        if (exists && e.beforeSize == static_cast<int32_t>(file.size())) {
            uint8_t hash[TRADE_HASH_SIZE];
            HashOfFile(file, hash);
            before = sodium_memcmp(hash, e.beforeHash, TRADE_HASH_SIZE) == 0;
        }
        if (!before) {
            // A later save of the player follows the trade already.
            Logger::Instance()->Log(
                LOG_GAME, "data server: trade journal: the record of \"%s\" moved on; left as it is", e.name);
            continue;
        }
        if (!WriteTradedRecordNow(e.name, e.after, e.afterSize)) {
            settled = false;
            continue;
        }
        Logger::Instance()->Log(
            LOG_GAME, "data server: trade journal: the record of \"%s\" now holds its trade", e.name);
    }
    if (!settled || !RemoveTradeJournal()) {
        TradeJournalLeft = 1;
        return 0;
    }
    TradeJournalLeft = 0;
    return 1;
}

void trade_moves::SetCrashPoint(eCRASH_POINT point) {
    TradeCrashPoint = point;
}

int trade_moves::JournalPending() {
    return TradeJournalLeft;
}

void trade_moves::ResetJournalPending() {
    TradeJournalLeft = 0;
}
