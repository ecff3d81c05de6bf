// The character record storage: a client's record taken in parts, checked and cached, the record
// files written at logout or at once, and the save queue with its writer thread.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct sRECORD_PART;
struct sRECORD_GAME;
struct sCHAR_RECORD;
struct sITEM_IDENTITY;
struct smUNITINFO;

// A record of at most this many bytes stays in the player's cache until logout.
constexpr int RECORD_CACHE_LIMIT = 24576;
// The shortest record files: the logout write and the save queue's write.
constexpr int RECORD_FILE_MIN_SIZE = 16384;
constexpr int RECORD_QUEUE_FILE_MIN_SIZE = 16000;
constexpr int RECORD_SAVE_QUEUE_SIZE = 128;
constexpr int RECORD_SAVE_QUEUE_WAKE = 64;
constexpr uint32_t RECORD_SAVE_WAKE_GAP_MS = 5000;
// An accepted record's write begins at most this long after the first record of the character
// that is not on disk yet: the newer saves of that time go out in the same write, and the record
// is on disk well within two seconds of its acknowledgement.
constexpr uint32_t RECORD_WRITE_BEHIND_MS = 500;
// A record whose write failed is tried again after this long (or with the next record of its
// character); the failures go to error.log at most once in RECORD_FAILURE_LOG_GAP_MS.
constexpr uint32_t RECORD_RETRY_GAP_MS = 1000;
constexpr uint32_t RECORD_FAILURE_LOG_GAP_MS = 60000;

// Results of RecvRecordDataFromClient.
enum {
    RECORD_STORED = 1,
    RECORD_PART_TAKEN = 0,
    RECORD_LEVEL_DOWN = -2,
    RECORD_REFUSED_PART = -4,
    RECORD_BAD_ITEMS = -5,
    RECORD_NEGATIVE_EXP = -6,
    RECORD_BAD_STATS = -8,
    RECORD_BAD_SKILLS = -10,
    RECORD_BAD_WEIGHT = -11,
    RECORD_LEVEL_JUMP = -12,
    RECORD_OTHER_CLASS = -14,
    RECORD_OTHER_NAME = -15,
    RECORD_BAD_SIZE = -22,
    RECORD_PART_COUNT = -23,
};

// The reassembly buffer of a player's incoming record (rsPLAYINFO::TransRecordData).
struct sTRANS_RECORD_DATA {
    uint8_t data[111376];
    int32_t TransLastPartCount; // index of the last part taken
    int32_t spare;
};
// Allocates the player's reassembly buffer when it has none; the buffer or null.
sTRANS_RECORD_DATA* GetTransRecordData(rsPLAYINFO* player);

// The player's cached record, which the server changed after it was accepted (a warehouse
// return), goes to its file behind the world step as an accepted save does.
void rsWriteCachedRecordBehind(rsPLAYINFO* player);

// The gold the player's record holds: the cached record's, or the file's for a record too large
// for the cache. 1 with *gold set; 0 without a record on this server.
int rsGetRecordGold(rsPLAYINFO* player, int32_t* gold);
// The gold of the named character's record file; 0 when there is no readable one.
int rsReadRecordFileGold(const char* name, int32_t* gold);
// The player's record with its gold set to gold (and the money mark with it, when set), written to
// its file at once with the server-held state merged in, as the logout write does: 1 when the file
// is in place; 0 leaves the cached record and the file as they were.
int rsWriteRecordGoldNow(rsPLAYINFO* player, int32_t gold);

// Takes one received part (its message is messageSize bytes): 1 when the record is complete and
// stored, 0 when more parts are to come, else one of the negative results above.
int RecvRecordDataFromClient(sTRANS_RECORD_DATA* trans, const sRECORD_PART* part, int messageSize,
                             rsPLAYINFO* player);

// Reads a record file into buffer (CHAR_RECORD_SIZE bytes): the record's size, or 0 when the file
// is missing, unreadable, or its size field is below 1, beyond the bytes read or beyond the
// largest record. A record that waits in the save queue for the file is newer than the file: it
// is the one read.
int rsReadRecordFile(const char* path, void* buffer);
// A data-server file through the one writer, its missing folders made first. 1 when in place. The
// file's contents are the newest from then on: a record still waiting for it in the save queue is
// dropped.
int rsWriteDataFile(const char* path, const void* data, int size);
// The same for a file only this user may read and write (the accounts).
int rsWritePrivateDataFile(const char* path, const void* data, int size);
// The record file at path becomes the backup (a missing file leaves the backup as it is).
void rsCopyRecordBackup(const char* path, const char* backupPath);
// Removes a record file, and any record of it still waiting in the save queue. 1 when removed.
int rsRemoveRecordFile(const char* path);
// Writes the player's cached record, with the server-held state merged into it, to its record
// file through the save queue (the old file kept as the backup), or at once when the queue cannot
// take it: 1 when queued or written, or when the record lives on another server; 0 otherwise. The
// recovery form merges the server-held state only while the record debug switch is off.
int rsWriteRecordFile(rsPLAYINFO* player, const char* name, void* record);
int rsWriteRecordFileForRecovery(rsPLAYINFO* player, const char* name, void* record);
// With the record debug switch on: the cached record, the second record and the player's item
// tracking as three files of "DataServerbackup". 1 when written.
int rsDumpRecordError(rsPLAYINFO* player, const char* name, const void* secondRecord);
// Copies the player's dropped-item list and money mark into the cached record; 0 without one.
int rsMergeDropList(rsPLAYINFO* player);
// Replaces the dropped-item list and the money mark of the character's record file (buffer:
// CHAR_RECORD_SIZE bytes). 1 when written back.
int rsUpdateRecordDropList(void* buffer, const char* name, const sITEM_IDENTITY* list, int count,
                           int moneyMark);

// The record's items and gold, and the warehouse's items and money, against what the server
// tracks for the player: findings are reported, money beyond what the server allows is taken back
// and warehouse items nothing tracks are removed (the warehouse file written, except on the
// shutdown call). 0 when there is nothing to check, else 1.
int rsCheckRecordItems(rsPLAYINFO* player, void* record, int shutdown = 0);
// Fills the character part of the item tracking and the potion counters from a record. 1.
int rsCollectRecordItems(void* record, rsPLAYINFO* player);
// A record's potion counts against the server's: what the record lacks counts as used. 1.
int rsCheckPotionCounts(rsPLAYINFO* player, const sRECORD_GAME* game);
// The server-held potion counts and timed effects written into a record before it is stored.
int rsPutPotionCounts(rsPLAYINFO* player, sRECORD_GAME* game);
int rsPutTimedState(rsPLAYINFO* player, sRECORD_GAME* game);
// While the level gift is on: the player's next gift level and its marker go into an accepted
// record.
int rsStoreLevelGiftLevel(rsPLAYINFO* player, sCHAR_RECORD* record);
// While the level gift is on: the next level of the character's money gift.
int rsSetNextGiftLevel(rsPLAYINFO* player, smUNITINFO* info);
// The leave report tells the module of a character whose experience reached the level cap since it
// entered. The character's record keeps the level its own save carried; nothing more of the reach
// is kept here. 1.
int rsNoteLevelCapReached(rsPLAYINFO* player, int level);
// The marker of an event gift (0..2) given to the character: 1 when it exists; and making it.
int rsHasEventGift(const char* name, int gift);
int rsMarkEventGift(const char* name, int gift);
// Writes the player's waiting gifts back to the account's gift file; 0 without an account id or
// a list.
int rsSaveGiftList(rsPLAYINFO* player);

// The save queue: records waiting for the writer thread, which writes each within its time, away
// from the world step. A record stays queued until its file is in place; a failed write is tried
// again.
int rsInitRecordSaveQueue();
// 0 without a queue or a thread, for a new file when RECORD_SAVE_QUEUE_SIZE records wait (or twice
// as many are held, those being written among them), or for a record size outside
// 1..CHAR_RECORD_SIZE. A record waiting for the same file is replaced by this newer one,
// whose write begins within writeWithinMs of the older one's time or of now, whichever is
// earlier; the file holds at least fileMinSize bytes.
int rsQueueRecordSave(const void* record, rsPLAYINFO* player, const char* path, const char* backupPath,
                      uint32_t writeWithinMs = RECORD_WRITE_BEHIND_MS,
                      int fileMinSize = RECORD_QUEUE_FILE_MIN_SIZE);
// 1 from rsInitRecordSaveQueue to rsFreeRecordSaveQueue.
int rsRecordSaveQueueRunning();
// The newest record queued for the file at path into buffer (CHAR_RECORD_SIZE bytes, the rest
// zeroed): its size, or 0 when none waits.
int rsFindQueuedRecord(const char* path, void* buffer);
// Drops what the queue holds for the file at path, after a write of it that is under way.
void rsForgetQueuedRecord(const char* path);
// The server's timer: wakes the thread when it last passed more than RECORD_SAVE_WAKE_GAP_MS ago.
int rsWakeRecordSaveThread();
// Writes what waits, stops the thread and releases the queue.
void rsFreeRecordSaveQueue();
// Records waiting (not being written), the passes the thread has made over a batch, and the times
// it has looked at the queue.
int rsRecordSaveQueueCount();
int rsRecordSavePasses();
int rsRecordSaveLooks();
// 1 while a record for the file at path waits in the save queue or is being written.
int rsIsRecordSaveQueued(const char* path);
// The record file lock: held by a reader of record files, and by a writer that reads a file and
// writes it back, so that the two do not cross. The writer thread does not take it (its files are
// replaced whole, never seen half-written), so a reader never waits for the disk.
void rsLockRecordFiles();
void rsUnlockRecordFiles();
