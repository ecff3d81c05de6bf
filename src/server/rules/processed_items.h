// What every item-processing window's row does alike on the server: the items a request names,
// each found once among what the player carries; the fee checked and paid; the item the rules made
// given its own identity and tracked as his; a refusal logged within a bound.
#pragma once

#include "gamedata/character_files.h"

#include <cstdint>

struct rsPLAYINFO;
struct sCHAR_RECORD;
struct sITEMINFO;
struct smUNIT;

// What became of a request.
enum ePROCESS_RESULT {
    PROCESS_DONE,        // the rules succeeded: the item made is the player's
    PROCESS_FAILED,      // the rules failed (a mix that matched no row, an aging lost)
    PROCESS_NO_WINDOW,   // he talks to no NPC that offers the window
    PROCESS_NOT_HELD,    // an item named is not his, named twice, or its block fails its checks
    PROCESS_NO_GOLD,     // he cannot pay the fee
    PROCESS_NOT_SERVED,  // a form the server does not work (a rune recipe)
    PROCESS_WRONG_ITEMS, // his items, but not ones the window's rules take
    PROCESS_NOT_KEPT     // the fee's tax could not be written to the castle file and his record
};

// Logs the refusal (at most a few lines a second, whatever a client sends) and gives why.
ePROCESS_RESULT RefuseProcess(const rsPLAYINFO* player, const char* what, ePROCESS_RESULT why);

struct ProcessedItem {
    uint32_t code;
    int32_t serial, checksum;
};

// The most items one request names: the item, the keyed materials and the two charms.
constexpr int PROCESSED_ITEMS_MAX = 16;

// The items a request names, each checked once: one named twice counts as absent, so that one
// stone cannot pass for two.
class ProcessedItems {
  public:
    // False when the item is not his, is named already, or the list is full.
    bool Add(const rsPLAYINFO* player, const ProcessedItem& item);
    // Out of the player's list, onto the items taken since his save, and logged with the reason.
    void TakeAll(rsPLAYINFO* player, int reason) const;
    // All but the first (the worked item).
    void TakeMaterials(rsPLAYINFO* player, int reason) const;
    int Count() const { return n_; }
    const ProcessedItem& At(int i) const { return items_[i]; }

  private:
    ProcessedItem items_[PROCESSED_ITEMS_MAX] = {};
    int n_ = 0;
};

bool CanPayFee(const rsPLAYINFO* player, int64_t fee);
void PayFee(rsPLAYINFO* player, int64_t fee, int reason);

// The item the rules made: a new identity that remembers the old one (the client lets go of the
// old item by it; 0s for none), tracked as the player's.
void GiveMadeItem(rsPLAYINFO* player, sITEMINFO* made, const ProcessedItem& old);

// The fee the client's window took (or is about to take) for a request the server refuses, given
// back with the money change the client adds: the server's copy never paid it, and the client's
// next save must not carry the lower gold. Sent ahead of the refusal's answer, so that the client's
// gold is never below the server's copy while it reads the answer (a save made then is not cut).
// Nothing for an amount of 0 or less, or past what a message carries.
void GiveBackFee(rsPLAYINFO* player, int64_t amount);

// 1 when the player talks to an NPC that offers the service.
bool TalksToNpcThat(const rsPLAYINFO* player, int32_t sNPC_SERVICES::*service);

// After a refusal that took nothing, the items the client let go of as it read the failure come
// back to it: each named item the player still carries (each once), delivered as any given item
// with the block the server gave him since his last accepted save (given_items.h) or, for one he
// held then, the block his cached record holds, and remembered until a save carries it. An item
// with neither block is logged and not sent. The items delivered.
int HandBackItems(rsPLAYINFO* player, const ProcessedItem* items, int n);
// The client saves as it reads the failure, before the hand-back reaches it: an accepted record
// that omits a handed-back item the player still carries keeps it as an item of an open window,
// with the block the server knows of it (as the hand-back found it); an item the record carries, or
// he no longer does, is forgotten. The blocks given since the last save that the record holds are
// let go of. Called before the record replaces the cached one.
void KeepHandedBackItems(rsPLAYINFO* player, sCHAR_RECORD* record);
