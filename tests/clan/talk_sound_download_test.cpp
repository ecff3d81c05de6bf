// The NPC talk-sound download against a local HTTP host serving containers: the queue ring, what
// counts as a whole file, the thread's wake-up, and a stop that ends a hung transfer.
#include "clan/clan_services.h"
#include "clan/web/clan_web_service.h"
#include "clan/web/talk_sound_download.h"
#include "gamedata/zip_container.h"
#include "platform/http_pieces.h"

#include "support/http_test_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::HttpTestReply;
using testing_support::HttpTestServer;
using testing_support::ScopedGameDir;

// A container of the bytes that unpacks to the stored name.
std::string Container(const std::string& stored, const std::string& bytes) {
    // The spare 1024 bytes leave room for the header and for data that does not shrink. ZipData
    // gets the capacity in length and leaves the container's size there.
    std::vector<char> out(bytes.size() + 1024);
    DWORD length = static_cast<DWORD>(out.size());
    EXPECT_EQ(ZipData(out.data(), &length, bytes.data(), static_cast<DWORD>(bytes.size())), ZIP_OK);
    ContainerHeader header;
    // ZipData is given no name, so the stored name is put into the header afterwards. The header
    // is copied out and back because a char buffer need not be aligned for it.
    std::memcpy(&header, out.data(), sizeof header);
    std::strncpy(header.name, stored.c_str(), sizeof header.name - 1);
    std::memcpy(out.data(), &header, sizeof header);
    return std::string(out.data(), length);
}

// Waits (a bounded time) for the condition.
template <class F> bool WaitFor(F done) {
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    // The condition is tested before the deadline, so it is tried at least once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// Gives each test its own game folder and local host, with the download's global state reset on
// both sides. TearDown stops the thread before the reset, so that it cannot be using the state
// being cleared, and both happen before the host and folder are destroyed.
class TalkSoundDownloadTest : public ::testing::Test {
  protected:
    ScopedGameDir game;
    HttpTestServer host;

    void SetUp() override {
        ResetTalkSoundDownload();
        // The host's port is known only at run time, so the setting is written here, ahead of any
        // start or download in the test body.
        game.dir().write("game.ini",
                         "[ClanWeb]\nNpcSoundHost=127.0.0.1:" + std::to_string(host.port()) + "\n");
    }
    void TearDown() override {
        StopTalkSoundDownload();
        ResetTalkSoundDownload();
    }
    // The name is what the client asks for and stored is the name inside the container. They are
    // separate so that a test can make them differ.
    void ServeSound(const std::string& name, const std::string& stored, const std::string& bytes) {
        host.Serve("/NPCSound/" + name, Container(stored, bytes));
    }
    std::string Unpacked(const std::string& name) { return game.dir().read("SaveData/TalkWav/" + name); }
};

TEST_F(TalkSoundDownloadTest, AStartMakesTheFoldersAndNothingIsQueuedBeforeIt) {
    EXPECT_EQ(QueueTalkSound("a.zvq"), 0) << "not started";
    EXPECT_EQ(WakeTalkSoundDownload(), 1);
    EXPECT_EQ(IsTalkSoundDownloadBusy(), 0) << "no thread yet to clear it again";
    ASSERT_EQ(StartTalkSoundDownload(), 1);
    EXPECT_TRUE(game.dir().exists("SaveData/TalkWav"));
    EXPECT_EQ(IsTalkSoundDownloadBusy(), 0);
}

TEST_F(TalkSoundDownloadTest, WhatCountsAsAWholeFile) {
    const std::string wav(3000, 'w');
    // The header still gives the full length while the body is ten bytes short, or four bytes long
    // in the next container. Both must be refused, so reaching the promised length is not enough.
    std::string shortened = Container("short.wav", wav);
    shortened.resize(shortened.size() - 10);
    std::string longer = Container("long.wav", wav) + "tail";
    host.Serve("/NPCSound/short.zvq", shortened);
    host.Serve("/NPCSound/long.zvq", longer);
    ServeSound("good.wav", "good.wav", wav);
    ServeSound("Good.wav", "good.wav", wav);
    ServeSound("other.wav", "other.dat", wav);
    ServeSound("up.wav", "..\\up.wav", wav);
    host.Serve("/NPCSound/plain.zvq", wav);
    struct Case {
        const char* name;
        const char* unpacked; // the file that must then exist, or null
        int result;
    } cases[] = {
        {"good.wav", "good.wav", 1},
        {"Good.wav", "good.wav", 1}, // the container, not the name asked for, names the file
        {"short.zvq", nullptr, 0},   // fewer bytes than the header says
        {"long.zvq", nullptr, 0},    // more bytes than the header says
        {"other.wav", "other.dat", 1},
        {"up.wav", nullptr, 0},      // names a file outside the folder
        {"plain.zvq", nullptr, 0},   // not a container
        {"missing.zvq", nullptr, 0}, // the host has no such file
        {"", nullptr, 0},
    };
    // The start comes first because it makes the folder that the files are unpacked into.
    ASSERT_EQ(StartTalkSoundDownload(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadTalkSound(c.name), c.result);
        if (c.unpacked) {
            EXPECT_EQ(Unpacked(c.unpacked), wav);
        }
    }
    EXPECT_FALSE(game.dir().exists("SaveData/up.wav"));
    EXPECT_EQ(IsTalkSoundDownloadOff(), 0) << "one download alone switches nothing off";
}

// A file is read in as many pieces as the connection delivers, but at most 300 reads: a file that
// needs more arrives short and is not unpacked.
TEST_F(TalkSoundDownloadTest, AFileNeedingMoreThanThreeHundredReadsIsNotUnpacked) {
    // Bytes that do not shrink, so the container needs many small reads.
    std::string wav(2000, 0);
    // A fixed seed gives the same bytes on every run. Bits 16 to 23 are used because the low bits
    // of such a generator repeat in short cycles.
    unsigned seed = 12345;
    for (char& c : wav) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    const std::string container = Container("piece.wav", wav);
    // With 300 bytes or fewer, even one-byte pieces would fit the limit and the last case would
    // prove nothing.
    ASSERT_GT(container.size(), static_cast<size_t>(TALK_SOUND_MAX_READS));
    host.Serve("/NPCSound/piece.zvq", container);
    // Division rounded up gives the smallest piece that fits the limit. For a container of 2100
    // bytes it is (2100 + 299) / 300 = 7, which takes exactly 300 reads; pieces of 6 would take
    // 350.
    const size_t fewest = (container.size() + TALK_SOUND_MAX_READS - 1) / TALK_SOUND_MAX_READS;
    const struct {
        size_t piece;
        int result;
    } cases[] = {
        {0, 1},          // the whole body at once
        {fewest, 1},     // just within 300 reads
        {fewest - 1, 0}, // one piece past them
        {1, 0},
    };
    ASSERT_EQ(StartTalkSoundDownload(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        // Piece size 0 leaves the body undivided and counts as one read. The assertion checks the
        // table against this arithmetic before the download is tried.
        const size_t reads = c.piece ? (container.size() + c.piece - 1) / c.piece : 1;
        ASSERT_EQ(reads > static_cast<size_t>(TALK_SOUND_MAX_READS), c.result == 0) << reads;
        // A file left by an earlier successful case would hide that this one unpacked nothing.
        std::remove(game.dir().file("SaveData/TalkWav/piece.wav").c_str());
        plat::ScopedHttpPieceSize pieces(c.piece);
        EXPECT_EQ(DownloadTalkSound("piece.zvq"), c.result);
        EXPECT_EQ(game.dir().exists("SaveData/TalkWav/piece.wav"), c.result == 1);
    }
}

TEST_F(TalkSoundDownloadTest, TheRingHoldsTenAndWrapsAfterItsLastEntry) {
    for (const char* n : {"a", "b", "c"})
        ServeSound(std::string(n) + ".wav", std::string(n) + ".wav", n);
    ASSERT_EQ(StartTalkSoundDownload(), 1);
    for (const char* n : {"a.wav", "b.wav", "c.wav"})
        ASSERT_EQ(QueueTalkSound(n), 1);
    // Called directly, without a wake, so the queue has been worked through by the time the checks
    // run.
    DownloadQueuedTalkSounds();
    EXPECT_EQ(Unpacked("a.wav"), "a");
    EXPECT_EQ(Unpacked("c.wav"), "c");
    EXPECT_EQ(TalkSoundQueue.count, 0);

    // Taking three sounds left the ring empty with its start at entry 3. Ten more fill entries 3
    // to 9 and then 0 to 2: n7 lands at (3 + 7) % 10 = 0.
    for (int i = 0; i < TALK_SOUND_QUEUE_SIZE; ++i)
        ASSERT_EQ(QueueTalkSound(("n" + std::to_string(i) + ".zvq").c_str()), 1) << i;
    EXPECT_EQ(QueueTalkSound("eleventh.zvq"), 0);
    EXPECT_STREQ(TalkSoundQueue.names[3], "n0.zvq") << "after the three taken";
    EXPECT_STREQ(TalkSoundQueue.names[9], "n6.zvq");
    EXPECT_STREQ(TalkSoundQueue.names[0], "n7.zvq") << "after entry 9 comes entry 0";
    EXPECT_STREQ(TalkSoundQueue.names[2], "n9.zvq");
}

TEST_F(TalkSoundDownloadTest, TheFirstFailureSwitchesTheDownloadOffAndDropsTheRest) {
    ServeSound("good.wav", "good.wav", "g");
    ServeSound("late.wav", "late.wav", "l");
    ASSERT_EQ(StartTalkSoundDownload(), 1);
    // The host does serve late.wav, so its absence afterwards shows that the queue was dropped,
    // not that the fetch failed. The file unpacked before the failure stays.
    for (const char* n : {"good.wav", "missing.wav", "late.wav"})
        ASSERT_EQ(QueueTalkSound(n), 1);
    DownloadQueuedTalkSounds();
    EXPECT_EQ(Unpacked("good.wav"), "g");
    EXPECT_FALSE(game.dir().exists("SaveData/TalkWav/late.wav"));
    EXPECT_EQ(IsTalkSoundDownloadOff(), 1);
    EXPECT_EQ(QueueTalkSound("late.wav"), 0);
    EXPECT_EQ(WakeTalkSoundDownload(), 0);
}

TEST_F(TalkSoundDownloadTest, AWakeRunsTheQueueOnTheThread) {
    ServeSound("one.wav", "one.wav", "first");
    ServeSound("two.wav", "two.wav", "second");
    ASSERT_EQ(StartTalkSoundDownload(), 1);
    ASSERT_EQ(QueueTalkSound("one.wav"), 1);
    ASSERT_EQ(WakeTalkSoundDownload(), 1);
    // This wait depends on the wake marking the download busy before it returns; otherwise it
    // could end before the thread had begun.
    ASSERT_TRUE(WaitFor([] { return IsTalkSoundDownloadBusy() == 0; }));
    EXPECT_EQ(Unpacked("one.wav"), "first");
    // The thread went back to sleep and wakes again.
    ASSERT_EQ(QueueTalkSound("two.wav"), 1);
    ASSERT_EQ(WakeTalkSoundDownload(), 1);
    ASSERT_TRUE(WaitFor([] { return IsTalkSoundDownloadBusy() == 0; }));
    EXPECT_EQ(Unpacked("two.wav"), "second");
    EXPECT_EQ(StopTalkSoundDownload(), 1);
}

TEST_F(TalkSoundDownloadTest, AStopEndsAHungTransferAndTheDownloadNeverStartsAgain) {
    HttpTestReply silent;
    silent.stall = true;
    host.Serve("/NPCSound/hung.zvq", silent);
    ASSERT_EQ(StartTalkSoundDownload(), 1);
    ASSERT_EQ(QueueTalkSound("hung.zvq"), 1);
    ASSERT_EQ(WakeTalkSoundDownload(), 1);
    // The request must have reached the host before the stop, or the stop might meet a thread that
    // is not yet in the transfer.
    ASSERT_TRUE(host.WaitForRequests(1));
    EXPECT_EQ(IsTalkSoundDownloadBusy(), 1);
    EXPECT_EQ(WakeTalkSoundDownload(), 1) << "already busy";
    EXPECT_EQ(StopTalkSoundDownload(), 1) << "the thread ended; it was not left behind";
    EXPECT_EQ(IsTalkSoundDownloadOff(), 1);
    // A stop is final: start and queue both refuse from here on, until the fixture's reset.
    EXPECT_EQ(StartTalkSoundDownload(), 0);
    EXPECT_EQ(QueueTalkSound("hung.zvq"), 0);
}

TEST_F(TalkSoundDownloadTest, AnIdleThreadStopsAtOnce) {
    // Nothing is queued or woken, so the stop itself has to get the sleeping thread to end.
    ASSERT_EQ(StartTalkSoundDownload(), 1);
    EXPECT_EQ(StopTalkSoundDownload(), 1);
    EXPECT_EQ(StartTalkSoundDownload(), 0);
    EXPECT_EQ(StopTalkSoundDownload(), 1) << "a second stop has nothing to stop";
}

} // namespace
