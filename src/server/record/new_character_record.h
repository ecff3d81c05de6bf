// The first record of a character made on the selection screen. The creation names the character
// only; its class reaches the server with the game start, and its client's first save may come
// minutes after that. From the game start on, the server holds a level-1 record of its own copy of
// the character, so that a character exists on disk before that save: a server that stops (or a
// client that is lost) before it does not take the character with it.
#pragma once

struct rsPLAYINFO;
struct sCHAR_RECORD;

// The level-1 record of the player's character as the server holds it: its name, class, looks,
// position and the gold and experience the server gave it, with the class's starting stats and no
// items. 0 (the record untouched) when the class has no starting stats.
int rsMakeNewCharacterRecord(const rsPLAYINFO* player, sCHAR_RECORD* record);

// For a character made on this login whose client has named its class (again when it names
// another before its first save): the record above becomes the player's cached record (the one
// the logout and the shutdown save write) and goes to its file through the save queue. 1 when
// kept; 0 for a character with a save of its own, a class without starting stats, or a player with
// no record cache.
int rsStoreNewCharacterRecord(rsPLAYINFO* player);
