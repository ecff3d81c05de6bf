// The warps and item throws the message boxes ask of the play logic.
#pragma once

struct sITEM;

// Moves the player to a field's default start: 1, 0 when the field cannot be loaded.
int WarpToField(int field);
// The warp-gate window's choice (-1 cancels): 1 when the warp is under way.
int UseWarpGate(int destination);
// Drops an item held on the mouse (or made to be dropped) at the player's feet, after the rules
// of the field, the item and the open windows. ITEM_THROW_QUEUED when the throw went to the
// server: the item record is then emptied. ITEM_THROW_REFUSED when nothing was thrown, and
// ITEM_THROW_BAD_CHECKSUM for an item whose checksum does not hold: nothing was sent and the
// item is kept as it is.
constexpr int ITEM_THROW_REFUSED = 0;
constexpr int ITEM_THROW_QUEUED = 1;
constexpr int ITEM_THROW_BAD_CHECKSUM = -1;
int ThrowMouseItem(sITEM* item);
// Rebuilds the player's body and head after a promotion (always 0).
int ResetCharBodyModel();
// Calls of the warps above, for the tests of the box actions.
struct sWARP_LOG {
    int warps, lastField, gates, lastGate;
};
extern sWARP_LOG WarpLog;
