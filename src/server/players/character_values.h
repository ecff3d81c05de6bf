// The server's own values of a player's character: computed by the client's rules from the record
// the server holds (at entry from the loaded record, after each accepted save from the record just
// stored), never taken from what the client states. The attack messages are clamped to them, the
// records' weight is checked against them and a character waking without life gets half the life
// maximum.
#pragma once

struct rsPLAYINFO;
struct sCHAR_RECORD;
struct sCHARACTER_VALUES;

// Computes the values of a record (null: the character the server holds, with no items and no
// skills: a new character before its first save) for the player. The server's thread under
// csServerUpdate: the rules work on process-wide state. 1.
int ComputePlayerValues(rsPLAYINFO* player, const sCHAR_RECORD* record, sCHARACTER_VALUES* values);
// Keeps values as the player's: the attack power, critical, weight limit and life maximum.
void KeepPlayerValues(rsPLAYINFO* player, const sCHARACTER_VALUES& values);
// ComputePlayerValues, then KeepPlayerValues.
void TakePlayerValues(rsPLAYINFO* player, const sCHAR_RECORD* record);
// A character made on this login has no record yet: once its client names the class it was made
// of, the values of that class's new character (level 1, its starting stats, nothing carried)
// are the player's until the first save. A class with no starting stats changes nothing.
void TakeNewCharacterValues(rsPLAYINFO* player, int classCode);
