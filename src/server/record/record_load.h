// A stored character record brought up to date for play and sent to the client when the character
// enters, and the timed effects that pass between the record and the server's player record.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct smCONNECTION;
struct sCHAR_RECORD;
struct sRECORD_GAME;

// Where rsLoadCharRecord reads: the record file, the deleted folder, the backup folder; a number
// above RECORD_SOURCE_SERVER names another server's folder.
enum {
    RECORD_SOURCE_FILE = 0,
    RECORD_SOURCE_DELETED = 1,
    RECORD_SOURCE_BACKUP = 2,
    RECORD_SOURCE_SERVER = 1000
};
// Offsets in sRECORD_GAME of the fields the loader keeps by position.
constexpr int RECORD_SAVE_TIME = 120;
constexpr int RECORD_COUNTERS = 420;

// Reads the character's record (buffer: CHAR_RECORD_SIZE bytes), fixes it up for play, takes its
// timed state and its items into the player record and sends it to the connection in parts. 1
// when sent; 0 without sending (the player record untouched) for a missing or refused file.
int rsLoadCharRecord(void* buffer, rsPLAYINFO* player, const char* name, smCONNECTION* connection,
                     int source);
// The record in parts to the connection; 1 when every part was taken.
int SendCharRecordParts(const sCHAR_RECORD* record, smCONNECTION* connection);
// The record's expiry times moved on by the time since it was saved: each keeps the time it had
// left.
void rsShiftTimedEffects(sRECORD_GAME* game);
// The record's timed items, effects and counters into the server's player record, each within
// what the server allows (rsPutTimedState, in record_store.h, is the other way). 1.
int rsGetTimedState(rsPLAYINFO* player, const sRECORD_GAME* game);

// Fields that no longer exist, as the record's field number now reads.
int RemapRecordField(int field, int classCode);
// The record's offsets of the expiry times that the player record keeps, in its order.
extern const int RecordTimedOffsets[];
