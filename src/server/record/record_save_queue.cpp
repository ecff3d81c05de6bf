// The save queue: the world step copies a record into it and goes on, and one writer thread writes
// each waiting record within a bounded time, away from the world step. A record stays in the queue
// until its file is in place whole, so the readers of record files find the newest record of a
// character here first, and a write that fails (a full disk) loses nothing: the record waits and
// is tried again, and a newer record of the same character takes its place.
#include "base/file_replace.h"
#include "base/logger.h"
#include "server/core/player_info.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "world/char_record.h"

#include "win32.h"
#include "win32_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

DWORD WINAPI rsRecordSaveThread(LPVOID);

namespace {

// One record waiting for its file, or being written. A character has at most one of each: the
// record being written and, when a newer one came meanwhile, that newer record waiting.
struct RecordSaveEntry {
    uint64_t id; // raised with every record put in: the larger is the newer
    rsPLAYINFO* player;
    int32_t playerKey;
    char name[32];
    char path[RECORD_PATH_SIZE];
    char backupPath[RECORD_PATH_SIZE];
    int fileMinSize;
    DWORD dueAt; // its write begins by this tick
    bool writing;
    bool failed;                 // its last write failed: tried again at its time, not with every wake
    std::vector<uint8_t> record; // the record's size bytes
};

// The most the thread sleeps while records wait for their time: a clock that a test drives moves
// without waking anybody.
constexpr DWORD WAIT_STEP_MS = 100;
// At shutdown a record whose write fails is tried this many times in all, a second apart.
constexpr int SHUTDOWN_TRIES = 3;

// The queue lock guards the entries and the thread's state. The write lock is held for each record
// file the thread writes and by a direct writer that takes a queued record's place (it is taken
// before the queue lock, never after). The record file lock is the readers': the thread does not
// take it, so a reader never waits for the disk.
std::mutex QueueLock;
std::mutex WriteLock;
std::recursive_mutex RecordFileLock;
std::condition_variable Wake;
std::vector<RecordSaveEntry> Entries;
bool QueueReady = false;
uint64_t LastId = 0;
bool WakeAsked = false; // write all that waits, due or not
bool StopAsked = false;
HANDLE SaveThread = nullptr;
std::atomic<DWORD> LastPassTime{0};
std::atomic<int> Passes{0};
std::atomic<int> Looks{0};
// The failures written to error.log at most once a minute, with their count since the line before.
int FailuresUnlogged = 0;
bool FailureLogged = false;
DWORD LastFailureLog = 0;
bool Failing = false;

int RecordSize(const void* record) {
    int32_t size;
    std::memcpy(&size, record, sizeof size);
    return size;
}

bool Due(DWORD dueAt, DWORD now) {
    return static_cast<int32_t>(dueAt - now) <= 0;
}

bool SamePath(const char* a, const char* b) {
    // The file layer finds a file whatever the letter case of its name.
    return strcasecmp(a, b) == 0;
}

int WaitingCountLocked() {
    return static_cast<int>(
        std::count_if(Entries.begin(), Entries.end(), [](const RecordSaveEntry& e) { return !e.writing; }));
}

RecordSaveEntry* FindLocked(const char* path, bool writing) {
    for (RecordSaveEntry& e : Entries)
        if (e.writing == writing && SamePath(e.path, path)) return &e;
    return nullptr;
}

RecordSaveEntry* FindIdLocked(uint64_t id) {
    for (RecordSaveEntry& e : Entries)
        if (e.id == id) return &e;
    return nullptr;
}

void EraseIdLocked(uint64_t id) {
    Entries.erase(
        std::remove_if(Entries.begin(), Entries.end(), [id](const RecordSaveEntry& e) { return e.id == id; }),
        Entries.end());
}

void WakeLocked() {
    WakeAsked = true;
    Wake.notify_one();
}

// The folders, then the file whole (the thread's own writes: no queued record is in their way).
bool WriteFileNow(const char* path, const void* data, size_t size) {
    MakeFoldersOf(path);
    return WriteFileReplacing(path, data, size);
}

bool WriteRecordFile(const char* path, const char* backupPath, const std::vector<uint8_t>& record,
                     int minSize) {
    if (backupPath[0]) {
        // The file in place becomes the backup; a missing one leaves the backup as it is.
        std::vector<uint8_t> old(CHAR_RECORD_SIZE);
        if (FILE* f = win_fopen(path, "rb")) {
            const size_t n = std::fread(old.data(), 1, old.size(), f);
            std::fclose(f);
            if (n > 0 && !WriteFileNow(backupPath, old.data(), n))
                Logger::Instance()->Log(LOG_ERROR, "data server: the backup %s could not be written",
                                        backupPath);
        }
    }
    std::vector<uint8_t> image(std::max(record.size(), static_cast<size_t>(minSize)), 0);
    std::memcpy(image.data(), record.data(), record.size());
    return WriteFileNow(path, image.data(), image.size());
}

// A failed write, in error.log at most once a minute (the queue lock held).
void NoteFailureLocked(const RecordSaveEntry& entry, DWORD now) {
    Failing = true;
    ++FailuresUnlogged;
    if (FailureLogged && now - LastFailureLog < RECORD_FAILURE_LOG_GAP_MS) return;
    Logger::Instance()->Log(
        LOG_ERROR,
        "data server: %d record writes failed (the last: %s); %d records wait and are tried "
        "again",
        FailuresUnlogged, entry.path, static_cast<int>(Entries.size()));
    FailureLogged = true;
    LastFailureLog = now;
    FailuresUnlogged = 0;
}

void NoteSuccessLocked() {
    if (!Failing) return;
    Failing = false;
    Logger::Instance()->Log(LOG_ERROR, "data server: the record files are written again; %d records wait",
                            static_cast<int>(Entries.size()));
}

// Writes the entry the thread took; true when its file is in place. An entry that a direct write
// took the place of is gone and not written.
bool WriteTaken(uint64_t id, std::vector<uint8_t>& record) {
    std::lock_guard<std::mutex> write(WriteLock);
    char path[RECORD_PATH_SIZE], backupPath[RECORD_PATH_SIZE];
    int minSize;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        const RecordSaveEntry* e = FindIdLocked(id);
        if (!e) return true;
        std::memcpy(path, e->path, sizeof path);
        std::memcpy(backupPath, e->backupPath, sizeof backupPath);
        minSize = e->fileMinSize;
        record = e->record;
    }
    const bool written = WriteRecordFile(path, backupPath, record, minSize);
    std::lock_guard<std::mutex> lock(QueueLock);
    RecordSaveEntry* e = FindIdLocked(id);
    if (!e) return written;
    const DWORD now = GetTickCount();
    if (written) {
        EraseIdLocked(id);
        NoteSuccessLocked();
        return true;
    }
    NoteFailureLocked(*e, now);
    if (FindLocked(path, false)) {
        // A newer record of the character waits: it is the one to write.
        EraseIdLocked(id);
        return false;
    }
    e->writing = false;
    e->failed = true;
    e->dueAt = now + RECORD_RETRY_GAP_MS;
    return false;
}

} // namespace

DWORD WINAPI rsRecordSaveThread(LPVOID) {
    std::vector<uint64_t> batch;
    std::vector<uint8_t> record;
    batch.reserve(2 * RECORD_SAVE_QUEUE_SIZE);
    record.reserve(CHAR_RECORD_SIZE);
    LastPassTime = GetTickCount();
    std::unique_lock<std::mutex> lock(QueueLock);
    int shutdownTries = 0;
    for (;;) {
        ++Looks;
        const DWORD now = GetTickCount();
        const bool all = WakeAsked || StopAsked;
        WakeAsked = false;
        batch.clear();
        DWORD nextDue = now;
        bool waiting = false;
        for (RecordSaveEntry& e : Entries) {
            if (e.writing) continue;
            if ((all && !e.failed) || StopAsked || Due(e.dueAt, now)) {
                e.writing = true;
                batch.push_back(e.id);
            } else if (!waiting || static_cast<int32_t>(e.dueAt - nextDue) < 0) {
                nextDue = e.dueAt;
                waiting = true;
            }
        }
        if (batch.empty()) {
            LastPassTime = now;
            if (StopAsked) break;
            if (waiting) {
                const DWORD wait = std::min<DWORD>(nextDue - now, WAIT_STEP_MS);
                Wake.wait_for(lock, std::chrono::milliseconds(wait));
            } else {
                Wake.wait(lock, [] { return WakeAsked || StopAsked || !Entries.empty(); });
            }
            continue;
        }
        // The oldest first: records of the same time in the order they came.
        std::sort(batch.begin(), batch.end(), [](uint64_t a, uint64_t b) {
            const RecordSaveEntry* ea = FindIdLocked(a);
            const RecordSaveEntry* eb = FindIdLocked(b);
            const int32_t d = static_cast<int32_t>(ea->dueAt - eb->dueAt);
            return d != 0 ? d < 0 : a < b;
        });
        LastPassTime = now;
        lock.unlock();
        int failed = 0;
        for (uint64_t id : batch)
            if (!WriteTaken(id, record)) ++failed;
        ++Passes;
        lock.lock();
        if (!StopAsked || failed == 0) continue;
        // Shutting down with records that could not be written: a few more tries, then they are
        // given up (rsFreeRecordSaveQueue names each).
        if (++shutdownTries >= SHUTDOWN_TRIES) break;
        Wake.wait_for(lock, std::chrono::seconds(1));
    }
    return 0;
}

int rsInitRecordSaveQueue() {
    std::lock_guard<std::mutex> lock(QueueLock);
    QueueReady = true;
    if (!SaveThread) {
        StopAsked = WakeAsked = false;
        Entries.reserve(2 * RECORD_SAVE_QUEUE_SIZE);
        SaveThread = CreateThread(nullptr, 0, rsRecordSaveThread, nullptr, 0, nullptr);
        if (!SaveThread) {
            QueueReady = false;
            return 0;
        }
    }
    // A queue that runs already keeps what waits in it: those records are not written yet.
    return 1;
}

int rsQueueRecordSave(const void* record, rsPLAYINFO* player, const char* path, const char* backupPath,
                      uint32_t writeWithinMs, int fileMinSize) {
    if (!record || !path || !path[0] || std::strlen(path) >= RECORD_PATH_SIZE ||
        (backupPath && std::strlen(backupPath) >= RECORD_PATH_SIZE))
        return 0;
    const int size = RecordSize(record);
    if (size < 1 || size > CHAR_RECORD_SIZE) return 0;
    std::lock_guard<std::mutex> lock(QueueLock);
    if (!QueueReady || !SaveThread || StopAsked) return 0;
    const DWORD now = GetTickCount();
    RecordSaveEntry* entry = FindLocked(path, false);
    if (!entry) {
        // The records held are bounded: as many waiting, and as many again being written (a
        // failed write waits again in its place, so it never needs room of its own).
        const int waiting = WaitingCountLocked();
        if (waiting >= RECORD_SAVE_QUEUE_SIZE || Entries.size() >= 2 * RECORD_SAVE_QUEUE_SIZE) return 0;
        if (waiting >= RECORD_SAVE_QUEUE_WAKE) WakeLocked();
        Entries.emplace_back();
        entry = &Entries.back();
        entry->writing = false;
        entry->failed = false;
        entry->dueAt = now + writeWithinMs;
    } else if (!Due(entry->dueAt, now + writeWithinMs)) {
        // A newer record of the character keeps the older one's time, so that saves coming
        // without a pause cannot put its write off.
        entry->dueAt = now + writeWithinMs;
    }
    entry->id = ++LastId;
    entry->player = player;
    entry->playerKey = player ? player->dwSerial : 0;
    std::memset(entry->name, 0, sizeof entry->name);
    std::memcpy(entry->name, static_cast<const sCHAR_RECORD*>(record)->info.szName, sizeof entry->name - 1);
    std::snprintf(entry->path, sizeof entry->path, "%s", path);
    std::snprintf(entry->backupPath, sizeof entry->backupPath, "%s", backupPath ? backupPath : "");
    entry->fileMinSize = fileMinSize;
    const auto* bytes = static_cast<const uint8_t*>(record);
    entry->record.assign(bytes, bytes + size);
    Wake.notify_one();
    return 1;
}

int rsRecordSaveQueueRunning() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return QueueReady && SaveThread && !StopAsked ? 1 : 0;
}

int rsFindQueuedRecord(const char* path, void* buffer) {
    if (!path || !buffer) return 0;
    std::lock_guard<std::mutex> lock(QueueLock);
    const RecordSaveEntry* newest = nullptr;
    for (const RecordSaveEntry& e : Entries)
        if (SamePath(e.path, path) && (!newest || e.id > newest->id)) newest = &e;
    if (!newest) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, newest->record.data(), newest->record.size());
    std::memset(out + newest->record.size(), 0, CHAR_RECORD_SIZE - newest->record.size());
    return static_cast<int>(newest->record.size());
}

void rsForgetQueuedRecord(const char* path) {
    if (!path) return;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        bool queued = false;
        for (const RecordSaveEntry& e : Entries)
            queued = queued || SamePath(e.path, path);
        if (!queued) return;
    }
    // A write of the thread's that is under way ends first; then nothing of it is left to land.
    std::lock_guard<std::mutex> write(WriteLock);
    std::lock_guard<std::mutex> lock(QueueLock);
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(),
                                 [path](const RecordSaveEntry& e) { return SamePath(e.path, path); }),
                  Entries.end());
}

int rsWakeRecordSaveThread() {
    std::lock_guard<std::mutex> lock(QueueLock);
    if (!SaveThread) return 0;
    if (GetTickCount() - LastPassTime.load() <= RECORD_SAVE_WAKE_GAP_MS) return 0;
    WakeLocked();
    return 1;
}

void rsFreeRecordSaveQueue() {
    HANDLE thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        thread = SaveThread;
        StopAsked = true;
        WakeLocked();
    }
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    std::lock_guard<std::mutex> lock(QueueLock);
    for (const RecordSaveEntry& e : Entries)
        Logger::Instance()->Log(LOG_ERROR, "data server: the record %s was never written", e.path);
    SaveThread = nullptr;
    QueueReady = false;
    Entries.clear();
    Entries.shrink_to_fit();
    StopAsked = WakeAsked = false;
    Failing = FailureLogged = false;
    FailuresUnlogged = 0;
}

int rsRecordSaveQueueCount() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return WaitingCountLocked();
}

int rsIsRecordSaveQueued(const char* path) {
    if (!path) return 0;
    std::lock_guard<std::mutex> lock(QueueLock);
    for (const RecordSaveEntry& e : Entries)
        if (SamePath(e.path, path)) return 1;
    return 0;
}

int rsRecordSavePasses() {
    return Passes.load();
}

int rsRecordSaveLooks() {
    return Looks.load();
}

void rsLockRecordFiles() {
    RecordFileLock.lock();
}

void rsUnlockRecordFiles() {
    RecordFileLock.unlock();
}
