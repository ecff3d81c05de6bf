// The warps and item throws the message boxes ask of the play logic.
#pragma once

// Moves the player to a field's default start: 1, 0 when the field cannot be loaded.
int WarpToField(int field);
// The warp-gate window's choice (-1 cancels): 1 when the warp is under way.
int UseWarpGate(int destination);
// PLACEHOLDER: waits for the item throw: throws the held item (count of it); 1 thrown.
int ThrowMouseItem(int count);
// PLACEHOLDER: waits for the gold item: drops a gold item worth the amount; 1 thrown.
int ThrowGold(int amount);
// Rebuilds the player's body and head after a promotion (always 0).
int ResetCharBodyModel();
// Calls of the functions above (the warps record their asks too), for the tests of the box
// actions.
struct sWARP_LOG {
    int warps, lastField, gates, lastGate, throws, lastThrow, goldThrows, lastGold;
};
extern sWARP_LOG WarpLog;
