// A settled trade written to both players' record files or to neither, so that a crash, a full disk
// or a dropped link at any point neither copies nor loses what changed hands. Both records are made
// as they stand after the trade (the giver's without what he gave, the taker's with it, the gold
// moved), then written to a journal beside the record files; from there the trade holds: the
// records are written, then the journal is removed. At the server's start, before any login, a
// journal left behind is settled: a record file still as it was before the trade gets its record
// after it; one that moved on since (a later save of its player) is left as it is.
#pragma once

#include "protocol/trade_messages.h"
#include "world/char_record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct rsPLAYINFO;

// "DataServer\TradeMoves.dat": the trade under way, if any.
extern const char TRADE_MOVES_FILE[];

// What one side hands over, as the server checked it: items by identity, potions by code and
// count (a code once), and gold.
struct sTRADE_HANDOVER {
    int items = 0;
    sITEM_IDENTITY item[TRADE_OFFER_SLOTS] = {};
    int potions = 0;
    uint32_t potionCode[TRADE_OFFER_SLOTS] = {};
    int32_t potionCount[TRADE_OFFER_SLOTS] = {};
    int32_t gold = 0;
};

// Why the records of a trade could not be made or written.
enum eTRADE_WRITE {
    TRADE_WRITE_DONE = 1,
    TRADE_WRITE_NO_RECORD = 0, // a side has no record on this server (or it lives on another)
    TRADE_WRITE_NO_ROOM = -1,  // the taker's record has no room for what he gets
    TRADE_WRITE_UNKNOWN = -2,  // an item of the offer whose block the server does not know
    TRADE_WRITE_TOO_RICH = -3, // a record's gold would pass what gold can be
    TRADE_WRITE_FAILED = -4,   // the journal could not be written, or one left earlier settled
    TRADE_WRITE_CRASHED = -5,  // the test seam stopped it as a crash would
};

// The two records of one trade, made before anything moves.
class TradeRecords {
  public:
    // Both records as they stand after the trade, from each player's record as the server holds
    // it (his cached record, else his file). Nothing changes anywhere.
    int Make(rsPLAYINFO* a, const sTRADE_HANDOVER& fromA, rsPLAYINFO* b, const sTRADE_HANDOVER& fromB);
    // The blocks of what the taker of side `from` (0: a's offer, 1: b's) gets, in the offer's
    // order: items, then potions.
    const std::vector<sITEMINFO>& Given(int from) const { return given_[from]; }
    // Writes the trade, once the caller moved what the server holds in memory (the items, the
    // potion counts and the gold), which the records take from the players: the journal, the
    // cached records, both record files, the journal's removal. TRADE_WRITE_DONE once the journal
    // holds it (a record file that could not be written is settled from it later);
    // TRADE_WRITE_FAILED when nothing was written (the caller takes back what it moved).
    int Write();

  private:
    struct Side {
        rsPLAYINFO* player = nullptr;
        char name[32] = {};
        bool cached = false;
        std::vector<uint8_t> before; // the record the server held, CHAR_RECORD_SIZE bytes
        std::vector<uint8_t> after;  // as it stands after the trade
        std::vector<uint8_t> queued; // the save queue's record of the file, when one waited
    };
    Side side_[2];
    std::vector<sITEMINFO> given_[2];
};

// One side of a journal as read: the character, his record file before the trade (its length, or
// TRADE_JOURNAL_NO_FILE when he had none, and its hash) and his record after it, which lies within
// the bytes read.
constexpr int32_t TRADE_JOURNAL_NO_FILE = -1;
struct sTRADE_JOURNAL_SIDE {
    char name[32];
    int32_t beforeSize;
    uint8_t beforeHash[32];
    const uint8_t* after;
    int32_t afterSize;
};
// The journal's bytes: 1 with both sides when they are a whole journal of this version (each record
// within them and naming its own length, each name terminated and not empty), else 0.
int ReadTradeJournal(const uint8_t* bytes, size_t size, sTRADE_JOURNAL_SIDE* sides);

// The server's start: settles a journal left behind and removes it. 1 when there was nothing to
// settle or it is settled; 0 when the journal is damaged or a record could not be written
// (reported in error.log; trades are refused until a settle succeeds).
int SettleTradeMoves();

namespace trade_moves {
// Test seam: where a trade's write stops as a crash would stop it, leaving memory and files as
// they are at that point. TRADE_MOVE_RUNS (the default) lets writes run whole.
enum eCRASH_POINT {
    TRADE_MOVE_RUNS,
    CRASH_BEFORE_JOURNAL,
    CRASH_AFTER_JOURNAL,
    CRASH_AFTER_FIRST_RECORD,
    CRASH_AFTER_SECOND_RECORD,
    CRASH_AFTER_CLEAR,
    // Not a crash: the journal's removal fails (a folder that refuses it) and the trade goes on.
    JOURNAL_REMOVAL_FAILS,
};
void SetCrashPoint(eCRASH_POINT point);
// A journal is left that a settle must clear before the next trade.
int JournalPending();
void ResetJournalPending();
} // namespace trade_moves
