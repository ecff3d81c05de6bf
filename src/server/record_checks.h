// The server's checks of a character record's items.
#pragma once

struct rsPLAYINFO;
struct sCHAR_RECORD;
struct sRECORD_ITEM;

// The server's reading of one packed item entry of a character record (packedSize bytes
// available): unpacks it into entry, writing at most limit bytes (never more than the entry).
// An entry cut short by a limit below the entry's size is read whole only for a potion, else
// nothing is counted; a whole entry not named by the record's items-to-drop list adds its count
// (at least 1) to the player's potion counter of its code (other codes count nothing). Gives the
// packed position reached, -1 for a stream that does not fit its bytes.
int DecodeRLEItemHeader(rsPLAYINFO* player, const void* packed, int packedSize, sRECORD_ITEM* entry,
                        int limit, const sCHAR_RECORD* record);
