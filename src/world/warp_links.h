// The warps and item throws the message boxes ask of the play logic.
#pragma once

// PLACEHOLDER: waits for the warps: moves the player to a field.
int WarpToField(int field);
// PLACEHOLDER: waits for the warp gates: travels through the selected gate (-1 cancels).
int UseWarpGate(int destination);
// PLACEHOLDER: waits for the item throw: throws the held item (count of it); 1 thrown.
int ThrowMouseItem(int count);
// PLACEHOLDER: waits for the gold item: drops a gold item worth the amount; 1 thrown.
int ThrowGold(int amount);
// PLACEHOLDER: waits for the character model: rebuilds the player's body after a promotion.
int ResetCharBodyModel();
// Calls of the placeholders above, for the tests of the box actions.
struct sWARP_LOG {
    int warps, lastField, gates, lastGate, throws, lastThrow, goldThrows, lastGold, bodyResets;
};
extern sWARP_LOG WarpLog;

// Moves the player to the home town of its class; the arrival point (world units) in *x, *z.
int WarpToHomeTown(int* x, int* z);
