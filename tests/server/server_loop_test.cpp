// The server's timer and step loop on a driven clock: the catch-up cap, the world-step switch,
// the tick wrap, the Exit command and the shutdown save on a signal.
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "world/char_record.h"

#include <csignal>

namespace {

using server_test::Client;
using server_test::ServerTest;

class ServerLoopTest : public ServerTest {
  protected:
    // One timer message of the window; the steps it ran.
    int Timer() {
        const uint32_t before = PlayersStepCount;
        SendMessageA(ServerWindow, WM_TIMER, SERVER_TIMER_ID, 0);
        return static_cast<int>(PlayersStepCount - before);
    }

    testing_support::ScopedManualClock clock;
};

TEST_F(ServerLoopTest, AfterAStallOneTimerMessageRunsAtMost141StepsAndDropsTheRest) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Timer(), 1); // the step clock starts now
    EXPECT_EQ(Timer(), 0); // before the next step time
    plat::ClockAdvance(SERVER_STEP_MS - 1);
    EXPECT_EQ(Timer(), 0);
    plat::ClockAdvance(1);
    EXPECT_EQ(Timer(), 1);
    plat::ClockAdvance(3000);
    EXPECT_EQ(Timer(), SERVER_MAX_STEPS_PER_CALL);
    // The step clock was set to now: the backlog of the stall is not made up.
    EXPECT_EQ(Timer(), 1);
    EXPECT_EQ(Timer(), 0);
    plat::ClockAdvance(10 * SERVER_STEP_MS);
    EXPECT_EQ(Timer(), 10);
}

TEST_F(ServerLoopTest, WithTheWorldStepSwitchOffPlayersAreServedButNoAreaStepRuns) {
    for (int worldStep : {0, 1}) {
        SCOPED_TRACE(worldStep);
        ServerSettings.worldStep = worldStep;
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(bWorldRuns, worldStep);
        smSTAGE* loaded = reinterpret_cast<smSTAGE*>(&AreaTable[1]); // a stage the area step never reads
        AreaTable[0].stage = loaded;
        const int areaSteps = ServerPlaceholderLog.areaSteps;
        const int worldSteps = nWorldSteps;
        Timer();
        plat::ClockAdvance(5 * SERVER_STEP_MS);
        EXPECT_EQ(Timer(), 5);
        EXPECT_EQ(ServerPlaceholderLog.areaSteps - areaSteps, worldStep ? 6 : 0);
        EXPECT_EQ(nWorldSteps - worldSteps, worldStep ? 6 : 0);
        AreaTable[0].stage = nullptr;
        Stop();
        bServerStopped = 0; // nothing in a server's run sets it back: the next start is a new run
    }
}

TEST_F(ServerLoopTest, TheTickCountWrapStartsTheShutdownCountdown) {
    plat::ClockSetMs(0xFFFFFF00ull);
    ASSERT_NO_FATAL_FAILURE(Start());
    Timer();
    EXPECT_EQ(AtomicGet(bShutdownStarted), 0);
    plat::ClockSetMs(0x100000010ull);
    Timer();
    EXPECT_EQ(dwServerTick, 0x10u);
    EXPECT_EQ(AtomicGet(bShutdownStarted), 1);
    EXPECT_EQ(StartShutdownCountdown(), 0); // one countdown only
}

TEST_F(ServerLoopTest, ExitWaitsForARunningUpdateThenNoStepRunsAndSocketsAreStillServed) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Timer();
    std::atomic<bool> holding{false}, exitStarted{false}, released{false};
    std::thread update([&] {
        EnterServerUpdate();
        holding = true;
        while (!exitStarted.load())
            std::this_thread::yield();
        ServerPlayersStep(); // a step still under way when Exit comes
        released = true;
        LeaveServerUpdate();
    });
    while (!holding.load())
        std::this_thread::yield();
    exitStarted = true;
    SendMessageA(ServerWindow, WM_COMMAND, SERVER_CMD_EXIT, 0);
    EXPECT_TRUE(released.load()); // Exit went on only once the update had let go
    update.join();
    EXPECT_EQ(AtomicGet(bServerStopped), 1);
    EXPECT_EQ(ServerExitRequested, 1);
    plat::ClockAdvance(1000);
    EXPECT_EQ(ServerMainUpdate(), 0);
    // The window still serves the socket layer: a client is accepted.
    Client late = Join();
    EXPECT_NE(late.c, nullptr);
}

TEST_F(ServerLoopTest, ASignalRunsTheShutdownSaveForEveryPlayerWithACachedRecord) {
    ServerSettings.keepRecordBuffers = 1;
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    Client b = Join();
    rsPLAYINFO* pa = PlayerOf(a);
    rsPLAYINFO* pb = PlayerOf(b);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    ASSERT_NE(pa->lpRecordDataBuff, nullptr);
    std::strcpy(pa->szID, "aria01");
    std::strcpy(pa->szName, "Aria");
    const int32_t size = 2000;
    std::memcpy(pa->lpRecordDataBuff, &size, sizeof size);
    std::strcpy(reinterpret_cast<char*>(pa->lpRecordDataBuff) + offsetof(sCHAR_RECORD, info.szName), "Aria");
    std::strcpy(pb->szName, "Bria"); // no cached record: nothing to save
    InstallServerSignalHandlers();
    std::raise(SIGTERM);
    EXPECT_EQ(ServerSignalPending(), 1);
    Timer();
    EXPECT_EQ(ServerPlaceholderLog.recordWrites, 1);
    EXPECT_STREQ(ServerPlaceholderLog.lastWrittenName, "Aria");
    EXPECT_EQ(AtomicGet(bServerStopped), 1);
    EXPECT_EQ(ServerExitRequested, 1);
    EXPECT_EQ(PlayerTable, nullptr); // the tables are freed
}

TEST_F(ServerLoopTest, ConsoleLinesGiveTheCountAndRunTheMenuCommands) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Join();
    OnServerConsoleLine("count");
    EXPECT_NE(game.dir().read("game.log").find("players online: 1"), std::string::npos);
    OnServerConsoleLine(" 137\n");
    EXPECT_EQ(nServerView, 2);
    OnServerConsoleLine("reload");
    EXPECT_EQ(ServerPlaceholderLog.itemListLoads, 2); // at start and now
    OnServerConsoleLine("what");
    EXPECT_NE(game.dir().read("game.log").find("unknown command: what"), std::string::npos);
    // The player-count message of other processes is not answered.
    EXPECT_EQ(SendMessageA(ServerWindow, WM_USER + 110, 0, 0), 0);
}

} // namespace
