// What a character holds as the server sees it, and a saved record measured against it: the gold
// the character may carry beside the warehouse money counted into its ceiling, the items its
// saves may hold (the tracked lists of server/rules/item_lists.h), and the place it stands. A save
// that holds what the player cannot have is refused whole; the previous record stays.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct sCHAR_RECORD;
struct sITEMINFO;
struct sITEM_IDENTITY;

// Further results of RecvRecordDataFromClient (record_store.h): the record holds what the player
// cannot have.
enum {
    RECORD_BAD_GOLD = -30,       // gold below zero
    RECORD_BAD_PLACE = -31,      // a field not in the field table, or a position outside its field
    RECORD_UNTRACKED_ITEM = -32, // an item the server did not give the player
    RECORD_COPIED_ITEM = -33,    // one item twice
};

// A position (world units) no field reaches: the bound of a field whose stage this server has not
// loaded.
constexpr int32_t FIELD_POSITION_LIMIT = 1 << 28;
// A refusal names at most this many of the items it was refused for.
constexpr int SAVE_REFUSAL_ITEMS_NAMED = 8;

// The gold the character may carry: the money ceiling less the warehouse money counted into it.
int GetCarriedGoldCeiling(const rsPLAYINFO* player);
// The server's warehouse money becomes money, counted into the ceiling: the first count of a
// connection adds it, a later one the difference.
void rsCountWareHouseMoney(rsPLAYINFO* player, int money);

// The cached record holds no more potions of a code than the server counts for the player (the
// stacks past the count cut, as a kept save's are): potions put in the warehouse leave the record
// a lost link would write. The entries changed.
int rsCutPotionsToCounts(rsPLAYINFO* player, sCHAR_RECORD* record);

// A complete record's gold, place and items against what the server holds for the player:
// RECORD_STORED, or one of the refusals above (reported to the event log with the account and the
// items). Potions refuse no save.
int rsCheckSaveHoldings(rsPLAYINFO* player, const sCHAR_RECORD* record);
// An accepted record as the server keeps it: while potions are counted, its potions beyond the
// server's count of their code (what was loaded, bought, given, picked up, traded and taken from
// the warehouse, less what was sold, thrown, traded and stored, lowered by each save) cut off and
// reported, and the counts lowered to what it holds (what was drunk since the last save is known
// only here); gold beyond what may be carried taken back, the
// items taken from the player since the last save on its dropped-item list, and the tracked items
// it does not carry aged (item_lists.h AgeTrackedItems).
void rsKeepSaveHoldings(rsPLAYINFO* player, sCHAR_RECORD* record);
// The items taken from the player since the last save (HeldItems) become the record's
// dropped-item list: the client leaves them out when the record is loaded.
void rsPutHeldItems(const rsPLAYINFO* player, sCHAR_RECORD* record);
// The player's cached record follows a warehouse return that has been written: its gold moves by
// goldChange (what was taken out, less what was put in) within what may be carried, and what went
// into the warehouse is on its dropped-item list, so that writing it before the next save neither
// copies nor loses what moved; it goes to its file behind the world step. 0 without a cached
// record.
int rsFollowWareHouseReturn(rsPLAYINFO* player, int goldChange);
// The player's cached record follows a purchase or a sale the server made for him before his
// client saved it: its gold moves by goldChange within what may be carried, the bought item (when
// one) joins it as an item of an open window, what was taken from him since his last save is on its
// dropped-item list and its potions are no more than the server counts; it goes to its file behind
// the world step. A link lost before the next save (a client that could not take the answer among
// them) writes what happened. 0 without a cached record, or when the item does not fit it (the
// record is unchanged).
int rsFollowShopMove(rsPLAYINFO* player, int64_t goldChange, const sITEMINFO* bought);
// Gold the server has just handed the player (nMoney already holds it): his cached record follows
// it and goes to its file behind the world step, and while a save of his is arriving the gold is
// noted, as that save cannot hold it (rsTakeGoldInFlight).
void rsNoteGoldGranted(rsPLAYINFO* player, int32_t amount);
// The gold noted while the accepted record's parts arrived goes into it, within what may be
// carried; the note starts again.
void rsTakeGoldInFlight(rsPLAYINFO* player, sCHAR_RECORD* record);
// Whether the player's cached record has room for the item; true without a cached record (then
// there is nothing to follow).
bool rsCachedRecordTakes(const rsPLAYINFO* player, const sITEMINFO* item);
// Adds the items to a record as items of an open window (the client's load puts such an entry on
// the cursor, else in a free bag place), each unless the record holds it already: 1, or 0 with the
// record unchanged when they do not fit its item count or the room of a cached record.
int rsAddWindowItems(sCHAR_RECORD* record, const sITEMINFO* items, int count);
// Leaves out of a record, as it is loaded, every entry that repeats an item an earlier entry
// holds (a copy already on disk): the entries left out, each reported.
int rsDropRepeatedItems(rsPLAYINFO* player, sCHAR_RECORD* record);
// What a settled trade takes from the giver's record: the entries of the items (by identity), and
// of each potion code its count from the code's stacks in their order, a stack cut to what is left
// of it or left out when nothing is (what is on its dropped-item list is not his to give). 1, or 0
// with the record unchanged when what is left does not fit limit bytes (a cut stack may pack longer).
int rsTakeTradedItems(sCHAR_RECORD* record, const sITEM_IDENTITY* items, int nItems,
                      const uint32_t* potionCodes, const int32_t* potionCounts, int nPotions, int limit);
// What a settled trade gives the taker's record, as items of an open window: each item leaves the
// record's dropped-item list (it is his again) and is added unless an entry holds it already; a
// potion stack joins an entry of the same identity (two would be one item twice to the load), else
// is added. 1, or 0 with the record unchanged when they do not fit its item count or limit bytes.
int rsAddTradedItems(sCHAR_RECORD* record, const sITEMINFO* items, int count, int limit);
// The first stack of the potion code the record holds, off its dropped-item list: false when none.
bool rsFindRecordPotion(const sCHAR_RECORD* record, uint32_t code, sITEMINFO* out);
