// The save queue: the game loop copies a record into it, and one writer thread writes the waiting
// records in batches, away from the game loop.
#include "base/logger.h"
#include "server/core/player_info.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "world/char_record.h"

#include "win32.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

DWORD WINAPI rsRecordSaveThread(LPVOID);

namespace {

struct RecordSaveEntry {
    rsPLAYINFO* player;
    int32_t playerKey;
    char name[32];
    char path[RECORD_PATH_SIZE];
    char backupPath[RECORD_PATH_SIZE];
    uint8_t record[CHAR_RECORD_SIZE];
};

// The save queue lock guards the queue, its count and the thread's state; the record file lock
// is held for a batch of writes and while a record file is read. The thread never holds both.
std::mutex QueueLock;
std::recursive_mutex RecordFileLock;
std::condition_variable Wake;
RecordSaveEntry* Queue = nullptr;
int QueueCount = 0;
bool WakeAsked = false;
bool StopAsked = false;
HANDLE SaveThread = nullptr;
std::atomic<DWORD> LastPassTime{0};
std::atomic<int> Passes{0};

int RecordSize(const void* record) {
    int32_t size;
    std::memcpy(&size, record, sizeof size);
    return size;
}

void WakeLocked() {
    WakeAsked = true;
    Wake.notify_one();
}

// Puts an entry into the queue (the lock held): a record already waiting for the same file is
// older, and is replaced. False when the queue is full.
bool PutLocked(const RecordSaveEntry& entry, int size) {
    RecordSaveEntry* slot = nullptr;
    for (int i = 0; i < QueueCount && !slot; ++i)
        if (std::strcmp(Queue[i].path, entry.path) == 0) slot = &Queue[i];
    if (!slot) {
        if (QueueCount >= RECORD_SAVE_QUEUE_SIZE) return false;
        slot = &Queue[QueueCount++];
    }
    std::memcpy(slot, &entry, offsetof(RecordSaveEntry, record));
    std::memcpy(slot->record, entry.record, static_cast<size_t>(size));
    return true;
}

bool WriteEntry(const RecordSaveEntry& entry) {
    const int size = RecordSize(entry.record);
    std::vector<uint8_t> image(
        static_cast<size_t>(size > RECORD_QUEUE_FILE_MIN_SIZE ? size : RECORD_QUEUE_FILE_MIN_SIZE), 0);
    std::memcpy(image.data(), entry.record, static_cast<size_t>(size));
    if (entry.backupPath[0]) rsCopyRecordBackup(entry.path, entry.backupPath);
    return rsWriteDataFile(entry.path, image.data(), static_cast<int>(image.size())) == 1;
}

// Writes one batch; the entries that failed go back to the queue unless a newer record for the
// same file waits there already. Gives the number written.
int WriteBatch(RecordSaveEntry* batch, int count) {
    std::vector<int> failed;
    {
        std::lock_guard<std::recursive_mutex> files(RecordFileLock);
        for (int i = 0; i < count; ++i)
            if (!WriteEntry(batch[i])) failed.push_back(i);
    }
    if (failed.empty()) return count;
    std::lock_guard<std::mutex> lock(QueueLock);
    for (int i : failed) {
        const RecordSaveEntry& entry = batch[i];
        bool newer = false;
        for (int j = 0; j < QueueCount && !newer; ++j)
            newer = std::strcmp(Queue[j].path, entry.path) == 0;
        if (newer) continue;
        if (PutLocked(entry, RecordSize(entry.record)))
            Logger::Instance()->Log(
                LOG_ERROR, "data server: the record %s could not be written; it stays queued", entry.path);
        else
            Logger::Instance()->Log(LOG_ERROR,
                                    "data server: the record %s could not be written and the queue is full",
                                    entry.path);
    }
    return count - static_cast<int>(failed.size());
}

} // namespace

DWORD WINAPI rsRecordSaveThread(LPVOID) {
    auto* batch =
        static_cast<RecordSaveEntry*>(std::malloc(sizeof(RecordSaveEntry) * RECORD_SAVE_QUEUE_SIZE));
    if (!batch) {
        Logger::Instance()->Log(LOG_ERROR, "data server: the record writer's batch could not be allocated");
        return 0;
    }
    LastPassTime = GetTickCount();
    std::unique_lock<std::mutex> lock(QueueLock);
    bool retried = false;
    for (;;) {
        Wake.wait(lock, [] { return WakeAsked || StopAsked; });
        WakeAsked = false;
        const bool stopping = StopAsked;
        const int count = QueueCount;
        if (count > 0) std::memcpy(batch, Queue, sizeof(RecordSaveEntry) * static_cast<size_t>(count));
        QueueCount = 0;
        LastPassTime = GetTickCount();
        if (count > 0) {
            lock.unlock();
            WriteBatch(batch, count);
            ++Passes;
            lock.lock();
        }
        if (!stopping) continue;
        // At the end the records whose write failed get one more try before the thread goes.
        if (count > 0 && QueueCount > 0 && !retried) {
            retried = true;
            WakeAsked = true;
            continue;
        }
        break;
    }
    lock.unlock();
    std::free(batch);
    return 0;
}

int rsInitRecordSaveQueue() {
    std::lock_guard<std::mutex> lock(QueueLock);
    if (!Queue) {
        Queue = static_cast<RecordSaveEntry*>(std::malloc(sizeof(RecordSaveEntry) * RECORD_SAVE_QUEUE_SIZE));
        if (!Queue) return 0;
    }
    if (!SaveThread) {
        StopAsked = WakeAsked = false;
        SaveThread = CreateThread(nullptr, 0, rsRecordSaveThread, nullptr, 0, nullptr);
        if (!SaveThread) {
            std::free(Queue);
            Queue = nullptr;
            return 0;
        }
    }
    QueueCount = 0;
    return 1;
}

int rsQueueRecordSave(const void* record, rsPLAYINFO* player, const char* path, const char* backupPath) {
    if (!record || !path || std::strlen(path) >= RECORD_PATH_SIZE ||
        (backupPath && std::strlen(backupPath) >= RECORD_PATH_SIZE))
        return 0;
    const int size = RecordSize(record);
    if (size < 1 || size > CHAR_RECORD_SIZE) return 0;
    std::lock_guard<std::mutex> lock(QueueLock);
    if (!Queue || !SaveThread || StopAsked || QueueCount >= RECORD_SAVE_QUEUE_SIZE) return 0;
    if (QueueCount >= RECORD_SAVE_QUEUE_WAKE) WakeLocked();
    static RecordSaveEntry entry; // under the lock: too large for the stack
    std::memset(&entry, 0, offsetof(RecordSaveEntry, record));
    entry.player = player;
    entry.playerKey = player ? player->dwSerial : 0;
    std::memcpy(entry.name, static_cast<const sCHAR_RECORD*>(record)->info.szName, sizeof entry.name - 1);
    std::snprintf(entry.path, sizeof entry.path, "%s", path);
    std::snprintf(entry.backupPath, sizeof entry.backupPath, "%s", backupPath ? backupPath : "");
    std::memcpy(entry.record, record, static_cast<size_t>(size));
    return PutLocked(entry, size) ? 1 : 0;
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
    for (int i = 0; i < QueueCount; ++i)
        Logger::Instance()->Log(LOG_ERROR, "data server: the record %s was never written", Queue[i].path);
    SaveThread = nullptr;
    std::free(Queue);
    Queue = nullptr;
    QueueCount = 0;
    StopAsked = WakeAsked = false;
}

int rsRecordSaveQueueCount() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return QueueCount;
}

int rsIsRecordSaveQueued(const char* path) {
    std::lock_guard<std::mutex> lock(QueueLock);
    for (int i = 0; i < QueueCount; ++i)
        if (std::strcmp(Queue[i].path, path) == 0) return 1;
    return 0;
}

int rsRecordSavePasses() {
    return Passes.load();
}

void rsLockRecordFiles() {
    RecordFileLock.lock();
}

void rsUnlockRecordFiles() {
    RecordFileLock.unlock();
}
