// Gold moved between a player and the castle (a treasury withdrawal, a donation to the server
// fund, the tax part of a payment to an NPC, the price of the castle's defences) so that a crash or a full
// disk at any point leaves the move in both the castle file and the player's record, or in neither. The move
// is first written to a journal beside the castle file; then the castle file, which names the last move it
// holds; then the player's record, written at once with the gold changed; then the journal is removed. At the
// server's start, before any login, an entry left in the journal is settled: a move the castle file holds and
// the record does not is taken back out of the castle file.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct sCASTLE_SETTINGS_MESSAGE;

// "DataServer\CastleMoves.dat": the move under way, if any.
extern const char CASTLE_MOVES_FILE[];

enum eCASTLE_MOVE_KIND {
    CASTLE_MOVE_WITHDRAWAL = 1,
    CASTLE_MOVE_DONATION = 2,
    CASTLE_MOVE_TAX = 3,
    CASTLE_MOVE_SETTINGS = 4,
};

// What a move changes: the player's gold (as his record holds it), the treasury and the fund.
struct sCASTLE_MOVE {
    int32_t kind;
    int32_t playerGold; // added to the record's gold: positive to the player, negative from him
    int64_t treasury;   // added to the treasury
    int64_t fundGold;   // added to the fund's gold
    int32_t fundUnits;  // added to the fund's units
    // The castle's settings the gold pays for (towers, soldiers, tax), kept or taken back with it;
    // null: none.
    const sCASTLE_SETTINGS_MESSAGE* settings = nullptr;
};

// Carries the move into the castle's state and both files. 1 when done; 0 when refused with
// nothing changed, in memory or on disk (a file that cannot be written, no record of the player
// on this server, a record whose gold would pass what gold can be). The player's own gold
// (rsPLAYINFO::nMoney) is the caller's to move once this succeeds.
int MoveCastleGold(rsPLAYINFO* player, const sCASTLE_MOVE& move);

// The server's start, after the castle file is read: settles an entry the journal holds (the
// castle file rewritten when the move must be taken back) and removes the journal. 1 when there
// was nothing to settle or it is settled; 0 when the journal is damaged or the castle file could
// not be rewritten (reported in error.log; moves stay refused until a start settles it).
int SettleCastleMoves();

namespace castle_moves {
// Test seam: where a move stops as a crash would stop it, leaving memory and files as they are at
// that point. CASTLE_MOVE_RUNS (the default) lets moves run whole.
enum eCRASH_POINT {
    CASTLE_MOVE_RUNS,
    CRASH_BEFORE_JOURNAL,
    CRASH_AFTER_JOURNAL,
    CRASH_AFTER_CASTLE,
    CRASH_AFTER_RECORD,
    CRASH_AFTER_CLEAR,
    // Not a crash: the journal's removal after the record fails (a folder that refuses it) and the
    // move goes on.
    JOURNAL_REMOVAL_FAILS,
};
void SetCrashPoint(eCRASH_POINT point);
// Moves are refused after a move could not be taken back on disk, until a start settles it.
int MovesStopped();
void ResetMovesStopped();
} // namespace castle_moves
