// The character record storage, as the server core calls it.
#pragma once

struct rsPLAYINFO;

// 1 when the player's cached record was written to its record file, else 0.
int rsWriteRecordFile(rsPLAYINFO* player, const char* name, void* record);
// Copies the player's dropped-item list and money mark into the cached record; 0 without one.
int rsMergeDropList(rsPLAYINFO* player);
// The record's item check.
int rsCheckRecordItems(rsPLAYINFO* player, void* record);
// Writes the player's waiting gifts back to the account's gift file; 0 without an account id or
// a list.
int rsSaveGiftList(rsPLAYINFO* player);
int rsWakeRecordSaveThread();
void rsFreeRecordSaveQueue();
