// The save queue and its writer thread: each record on disk by its time on the clock, the newest
// record of a character the one read and written, failed writes kept and tried again, the
// queue's bounds, and the writes of a file that take a queued record's place.
#include "base/file_replace.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/char_record.h"

#include "win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr ULONGLONG QUEUE_TEST_START_MS = 1000000;

// A record of the character Hero at a level, size bytes long.
std::vector<uint8_t> HeroRecordAt(int level, int size = 3000) {
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    r->size = size;
    std::snprintf(r->info.szName, sizeof r->info.szName, "Hero");
    r->info.level = level;
    return bytes;
}

int LevelOf(const std::string& file) {
    return file.size() >= offsetof(sCHAR_RECORD, info.level) + sizeof(int32_t)
               ? reinterpret_cast<const sCHAR_RECORD*>(file.data())->info.level
               : 0;
}

// Holds the writer thread inside its next file write (before the rename) until released.
class WriterHold {
  public:
    WriterHold() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
        entered_ = false;
        file_replace::SetBeforeRenameHook(&Hook);
    }
    ~WriterHold() {
        Release();
        file_replace::SetBeforeRenameHook(nullptr);
    }
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [] { return entered_; });
    }

  private:
    static bool Hook(const char*) {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [] { return !held_; });
        return true;
    }
    static inline std::mutex mutex_;
    static inline std::condition_variable changed_;
    static inline bool held_ = false;
    static inline bool entered_ = false;
};

// Every file write fails before its rename, as on a full disk, while the object lives.
class FailingWrites {
  public:
    FailingWrites() {
        file_replace::SetBeforeRenameHook([](const char*) { return false; });
    }
    ~FailingWrites() { file_replace::SetBeforeRenameHook(nullptr); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
};

// The save queue on a thread of its own, ended with each test.
class RecordSaveQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetUserDataPath("Hero", path), 1);
        file = path;
        for (char& c : file)
            if (c == '\\') c = '/';
        ASSERT_EQ(rsInitRecordSaveQueue(), 1);
    }
    void TearDown() override { rsFreeRecordSaveQueue(); }

    static bool WaitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::yield();
        return true;
    }
    // Waits until the thread has looked at the queue twice from now: it has seen what is there.
    static bool Looked() {
        const int looks = rsRecordSaveLooks();
        return WaitFor([looks] { return rsRecordSaveLooks() >= looks + 2; });
    }
    int Queue(int level, const char* at = nullptr) {
        const std::vector<uint8_t> record = HeroRecordAt(level);
        return rsQueueRecordSave(record.data(), nullptr, at ? at : path, nullptr);
    }
    int ReadLevel(const char* at = nullptr) {
        std::vector<uint8_t> buffer(CHAR_RECORD_SIZE, 0xAB);
        const int size = rsReadRecordFile(at ? at : path, buffer.data());
        if (size <= 0) return 0;
        // What lies beyond the record, as far as a record file holds, is not another record's
        // leftovers.
        for (size_t i = static_cast<size_t>(size); i < static_cast<size_t>(RECORD_QUEUE_FILE_MIN_SIZE); ++i)
            if (buffer[i] != 0) return -1;
        return reinterpret_cast<const sCHAR_RECORD*>(buffer.data())->info.level;
    }
    std::string ErrorLog() { return game.dir().read("error.log"); }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    testing_support::ScopedGameDir game;
    char path[RECORD_PATH_SIZE] = {};
    std::string file;
};

// A record's write begins by its time on the clock, not at logout and not before; a newer record of
// the character that comes meanwhile goes out in the same write, at the older one's time.
TEST_F(RecordSaveQueueTest, ARecordIsWrittenByItsTimeWithTheNewestOfItsCharacter) {
    testing_support::ScopedManualClock clock(QUEUE_TEST_START_MS);
    struct Step {
        ULONGLONG at; // ms after the first record
        int queued;   // the level of a record queued then; 0: none
        int onDisk;   // the level of the file afterwards; 0: no file yet
    } steps[] = {
        {0, 3, 0},
        {400, 4, 0},
        {RECORD_WRITE_BEHIND_MS - 1, 0, 0},
        {RECORD_WRITE_BEHIND_MS, 0, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        plat::ClockSetMs(QUEUE_TEST_START_MS + s.at);
        if (s.queued) {
            ASSERT_EQ(Queue(s.queued), 1);
        }
        if (s.onDisk == 0) {
            ASSERT_TRUE(Looked());
            EXPECT_FALSE(game.dir().exists(file));
            EXPECT_EQ(rsIsRecordSaveQueued(path), 1);
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return !rsIsRecordSaveQueued(path); }));
        EXPECT_EQ(LevelOf(game.dir().read(file)), s.onDisk);
    }
}

// A record waiting for its file is newer than the file: it is what a load reads, whatever the
// letter case of the path, until the file holds it.
TEST_F(RecordSaveQueueTest, ARecordWaitingForItsFileIsTheOneRead) {
    testing_support::ScopedManualClock clock(QUEUE_TEST_START_MS);
    std::vector<uint8_t> old = HeroRecordAt(2);
    game.dir().write(file, std::string(old.begin(), old.begin() + RECORD_FILE_MIN_SIZE));
    plat::ForgetPathCache();
    struct Case {
        int queued; // 0: nothing more queued
        const char* readAt;
        int read;
    } cases[] = {
        {0, nullptr, 2},
        {3, nullptr, 3},
        {4, nullptr, 4},
        {0, "DataServer\\USERDATA\\46\\hero.dat", 4},
    };
    ASSERT_EQ(GetUserNameBucket("Hero"), 46);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        if (c.queued) {
            ASSERT_EQ(Queue(c.queued), 1);
        }
        EXPECT_EQ(ReadLevel(c.readAt), c.read);
    }
    EXPECT_EQ(rsRecordSaveQueueCount(), 1) << "one record of the character waits";
    EXPECT_EQ(LevelOf(game.dir().read(file)), 2);
    plat::ClockSetMs(QUEUE_TEST_START_MS + RECORD_WRITE_BEHIND_MS);
    ASSERT_TRUE(WaitFor([&] { return !rsIsRecordSaveQueued(path); }));
    EXPECT_EQ(LevelOf(game.dir().read(file)), 4);
    EXPECT_EQ(ReadLevel(), 4);
}

TEST_F(RecordSaveQueueTest, The65thRecordWakesTheThreadAndThe129thIsRefusedWhileItIsBusy) {
    testing_support::ScopedManualClock clock(QUEUE_TEST_START_MS); // no record's time comes
    const std::vector<uint8_t> record = HeroRecordAt(3);
    char at[RECORD_PATH_SIZE];
    WriterHold hold; // the thread takes a batch, then waits in its first write
    const int passes = rsRecordSavePasses();
    for (int i = 0; i < RECORD_SAVE_QUEUE_WAKE; ++i) {
        std::snprintf(at, sizeof at, "DataServer\\q%d.dat", i);
        ASSERT_EQ(rsQueueRecordSave(record.data(), nullptr, at, nullptr), 1);
    }
    ASSERT_TRUE(Looked());
    EXPECT_EQ(rsRecordSaveQueueCount(), RECORD_SAVE_QUEUE_WAKE); // not woken yet
    ASSERT_EQ(rsQueueRecordSave(record.data(), nullptr, "DataServer\\q64.dat", nullptr), 1);
    ASSERT_TRUE(hold.WaitEntered());
    EXPECT_EQ(rsRecordSaveQueueCount(), 0); // the batch was taken
    EXPECT_EQ(ReadLevel("DataServer\\q64.dat"), 3) << "still readable while it is written";
    for (int i = 0; i < RECORD_SAVE_QUEUE_SIZE; ++i) {
        std::snprintf(at, sizeof at, "DataServer\\r%d.dat", i);
        ASSERT_EQ(rsQueueRecordSave(record.data(), nullptr, at, nullptr), 1) << i;
    }
    EXPECT_EQ(rsQueueRecordSave(record.data(), nullptr, "DataServer\\r128.dat", nullptr), 0);
    hold.Release();
    EXPECT_TRUE(WaitFor([&] { return rsRecordSavePasses() >= passes + 2; }));
    EXPECT_EQ(game.dir().read("DataServer/q64.dat").size(), static_cast<size_t>(RECORD_QUEUE_FILE_MIN_SIZE));
    EXPECT_EQ(game.dir().read("DataServer/r127.dat").size(), static_cast<size_t>(RECORD_QUEUE_FILE_MIN_SIZE));
    EXPECT_FALSE(game.dir().exists("DataServer/r128.dat"));
}

// A write that fails (a full disk) keeps the record queued and readable, leaves the old file whole,
// is tried again, and says so in error.log at most once a minute; the newer record of the
// character takes the failed one's place, and it is the one on disk once writes succeed again.
TEST_F(RecordSaveQueueTest, AFailedWriteStaysQueuedAndTheNewerRecordIsWrittenOnceTheDiskTakesIt) {
    testing_support::ScopedManualClock clock(QUEUE_TEST_START_MS);
    std::vector<uint8_t> old = HeroRecordAt(2);
    const std::string oldFile(old.begin(), old.begin() + RECORD_FILE_MIN_SIZE);
    game.dir().write(file, oldFile);
    plat::ForgetPathCache();
    const char failed[] = "record writes failed";
    {
        FailingWrites full;
        ASSERT_EQ(Queue(3), 1);
        struct Step {
            ULONGLONG at;
            int queued;
            int failureLines;
        } steps[] = {
            {RECORD_WRITE_BEHIND_MS, 0, 1},
            {RECORD_WRITE_BEHIND_MS + RECORD_RETRY_GAP_MS, 4, 1},
            {RECORD_WRITE_BEHIND_MS + RECORD_FAILURE_LOG_GAP_MS, 0, 2},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.at);
            const int passes = rsRecordSavePasses();
            plat::ClockSetMs(QUEUE_TEST_START_MS + s.at);
            ASSERT_TRUE(WaitFor([&] { return rsRecordSavePasses() > passes; }));
            if (s.queued) {
                ASSERT_EQ(Queue(s.queued), 1);
            }
            EXPECT_EQ(rsRecordSaveQueueCount(), 1);
            EXPECT_EQ(ReadLevel(), s.queued ? s.queued : (s.at == RECORD_WRITE_BEHIND_MS ? 3 : 4));
            EXPECT_EQ(game.dir().read(file), oldFile);
            EXPECT_EQ(Count(ErrorLog(), failed), s.failureLines) << ErrorLog();
        }
        EXPECT_NE(ErrorLog().find("2 record writes failed"), std::string::npos) << ErrorLog();
        EXPECT_EQ(rsWakeRecordSaveThread(), 0); // the thread passed just now
    }
    plat::ClockSetMs(QUEUE_TEST_START_MS + RECORD_FAILURE_LOG_GAP_MS + RECORD_WRITE_BEHIND_MS +
                     RECORD_RETRY_GAP_MS);
    ASSERT_TRUE(WaitFor([&] { return !rsIsRecordSaveQueued(path); }));
    EXPECT_EQ(LevelOf(game.dir().read(file)), 4);
    EXPECT_EQ(Count(ErrorLog(), "record files are written again"), 1);
}

// While writes fail, the queue holds no more characters than its bound, and loses none of them.
TEST_F(RecordSaveQueueTest, FailingWritesKeepTheQueueBoundedAndLoseNothing) {
    testing_support::ScopedManualClock clock(QUEUE_TEST_START_MS);
    char at[RECORD_PATH_SIZE];
    {
        FailingWrites full;
        // From the 65th on the thread is woken to write them all, and every write fails.
        for (int i = 0; i < RECORD_SAVE_QUEUE_SIZE; ++i) {
            std::snprintf(at, sizeof at, "DataServer\\w%d.dat", i);
            ASSERT_EQ(Queue(3, at), 1) << i;
        }
        ASSERT_TRUE(WaitFor([] { return rsRecordSaveQueueCount() == RECORD_SAVE_QUEUE_SIZE; }));
        ASSERT_TRUE(Looked());
        EXPECT_EQ(rsRecordSaveQueueCount(), RECORD_SAVE_QUEUE_SIZE) << "all wait again";
        EXPECT_EQ(Queue(3, "DataServer\\w128.dat"), 0) << "a character more is refused";
        EXPECT_EQ(Queue(4, "DataServer\\w0.dat"), 1) << "a newer record of a queued one is taken";
    }
    plat::ClockSetMs(QUEUE_TEST_START_MS + RECORD_WRITE_BEHIND_MS + RECORD_RETRY_GAP_MS);
    for (int i = 0; i < RECORD_SAVE_QUEUE_SIZE; ++i) {
        std::snprintf(at, sizeof at, "DataServer\\w%d.dat", i);
        ASSERT_TRUE(WaitFor([&] { return !rsIsRecordSaveQueued(at); })) << i;
        ASSERT_EQ(LevelOf(game.dir().read("DataServer/w" + std::to_string(i) + ".dat")), i == 0 ? 4 : 3) << i;
    }
    EXPECT_FALSE(game.dir().exists("DataServer/w128.dat"));
}

// A write of the record file itself (a restore, a list update, a new character) or its removal (a
// deleted character) is newer than the record waiting for it: that record never lands over it.
TEST_F(RecordSaveQueueTest, AWriteOrRemovalOfTheFileTakesTheQueuedRecordsPlace) {
    testing_support::ScopedManualClock clock(QUEUE_TEST_START_MS);
    struct Case {
        const char* what;
        bool remove;
        int onDisk;
    } cases[] = {{"written", false, 6}, {"removed", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ClockSetMs(QUEUE_TEST_START_MS);
        const std::vector<uint8_t> direct = HeroRecordAt(6);
        game.dir().write(file, std::string(direct.begin(), direct.begin() + RECORD_FILE_MIN_SIZE));
        plat::ForgetPathCache();
        ASSERT_EQ(Queue(3), 1);
        if (c.remove)
            EXPECT_EQ(rsRemoveRecordFile(path), 1);
        else
            ASSERT_EQ(rsWriteDataFile(path, direct.data(), RECORD_FILE_MIN_SIZE), 1);
        EXPECT_EQ(rsIsRecordSaveQueued(path), 0);
        EXPECT_EQ(rsRecordSaveQueueCount(), 0);
        EXPECT_EQ(game.dir().exists(file), !c.remove);
        EXPECT_EQ(ReadLevel(), c.onDisk);
    }
}

// At shutdown what waits is written whatever its time, and the queue takes nothing more.
TEST_F(RecordSaveQueueTest, TheShutdownWritesWhatWaits) {
    testing_support::ScopedManualClock clock(QUEUE_TEST_START_MS);
    ASSERT_EQ(Queue(5), 1);
    rsFreeRecordSaveQueue();
    EXPECT_EQ(LevelOf(game.dir().read(file)), 5);
    EXPECT_EQ(Queue(6), 0) << "no queue";
    EXPECT_EQ(ReadLevel(), 5);
    ASSERT_EQ(rsInitRecordSaveQueue(), 1);
}

} // namespace
