// The full blocks of the items the server gave a player since his last accepted save: what a
// refusal hands back when his cached record, written before he had them, holds no block of them.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct sCHAR_RECORD;
struct sITEMINFO;

// The blocks a player's list keeps at most. A player given more before his client saves lets go
// of the oldest: that item can then be handed back only from a record that holds it (a refusal
// logs it and sends nothing, as for any item no block is known of); the server's lists still
// count it as his, so his saves keep it.
constexpr int GIVEN_BLOCKS_KEPT = 64;

// Keeps the block of an item the server gives the player (one with an identity), replacing the
// block kept of the same item.
void KeepGivenBlock(rsPLAYINFO* player, const sITEMINFO* item);
// The block kept of the item: false when none is.
bool FindGivenBlock(const rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum,
                    sITEMINFO* out);
// The block a record holds for the item, walked as the client's load walks it: false when none of
// its entries up to a broken one is the item, or the record is larger than limit.
bool FindRecordItemBlock(const sCHAR_RECORD* record, int limit, uint32_t code, int32_t serial,
                         int32_t checksum, sITEMINFO* out);
// The block the server knows of an item the player holds: the one it gave him since his last
// accepted save, else the one that save (his cached record) holds.
bool FindKnownItemBlock(const rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t checksum,
                        sITEMINFO* out);
// An accepted record: the blocks of the items it holds are known from it now, and those of items he
// no longer carries are of no use: both go.
void ForgetSavedGivenBlocks(rsPLAYINFO* player, const sCHAR_RECORD* record);
// The player leaves his slot: every block goes.
void ForgetGivenBlocks(const rsPLAYINFO* player);
// The blocks kept for the player.
int CountGivenBlocks(const rsPLAYINFO* player);
