// The server's timer and step loop on a driven clock: the catch-up cap, the world-step switch,
// the tick wrap, the Exit command and the shutdown save on a signal.
#include "server/server_fixture.h"
#include "server/core/step_times.h"
#include "server/log/server_logs.h"
#include "server/record/record_store.h"
#include "server/rules/item_lists.h"
#include "server/world/server_world.h"
#include "world/char_record.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "units/unit.h"
#include "engine/engine_math.h"

#include "net/message_codes.h"
#include "messages/party_messages.h"
#include "net/server_links.h"
#include "net/server_mode.h"
#include "platform/blocked_calls.h"
#include "platform/thread_faults.h"
#include "support/scripted_client.h"

#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using server_test::Client;
using server_test::ServerTest;
using testing_support::ScopedBytes;

class ServerLoopTest : public ServerTest {
  protected:
    // One timer message of the window; the steps it ran.
    int Timer() {
        const uint32_t before = PlayersStepCount;
        SendMessageA(ServerWindow, WM_TIMER, SERVER_TIMER_ID, 0);
        return static_cast<int>(PlayersStepCount - before);
    }

    // Serves the window until no socket worker holds the client's connection. A test waits for
    // this before it puts time on its clock: a worker that has done its read or send but has not
    // been run again to let go (at its idle priority, on a busy machine) would hold the connection
    // across that time, and the watch closes a connection held past its limit as a stuck worker's.
    bool Unheld(const Client& cl) {
        return Pump([&] { return !AtomicGet(cl.c->recvWorker) && !AtomicGet(cl.c->sendWorker); });
    }

    testing_support::ScopedManualClock clock;
    testing_support::ScopedBytes<sSTEP_TIMES> stepTimes{ServerStepTimes};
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
    // The steps due in the stall beyond the cap are counted as dropped: the stall ended 3,014 ms
    // after the first step, whose clock the 143 steps run so far took to 2,002 ms.
    EXPECT_EQ(ServerStepTimes.steps, 143u);
    EXPECT_EQ(ServerStepTimes.backlogDrops, 1u);
    EXPECT_EQ(ServerStepTimes.droppedSteps, (3014u - 2002u) / SERVER_STEP_MS + 1);
    // The step clock was set to now: the backlog of the stall is not made up.
    EXPECT_EQ(Timer(), 1);
    EXPECT_EQ(Timer(), 0);
    plat::ClockAdvance(10 * SERVER_STEP_MS);
    EXPECT_EQ(Timer(), 10);
}

// The program's message loop runs each step when it comes due, not only when the 100 ms timer
// message comes: between steps the window thread is back at its queue.
TEST_F(ServerLoopTest, TheMessageLoopRunsTheStepsDueBetweenTimerMessages) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto pump = [] {
        const uint32_t before = PlayersStepCount;
        EXPECT_EQ(PumpServerMessages(), 1);
        return static_cast<int>(PlayersStepCount - before);
    };
    plat::ClockAdvance(SERVER_STEP_MS);
    EXPECT_EQ(pump(), 0); // the first timer message starts the step clock
    EXPECT_EQ(Timer(), 1);
    const int timerTicks = nTimerTicks;
    plat::ClockAdvance(SERVER_STEP_MS - 1);
    EXPECT_EQ(pump(), 0);
    plat::ClockAdvance(1);
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(pump(), 0);
    plat::ClockAdvance(3 * SERVER_STEP_MS);
    EXPECT_EQ(pump(), 3);
    EXPECT_EQ(nTimerTicks, timerTicks); // no timer message was due
    // The timer's own pass then finds nothing left to run.
    plat::ClockAdvance(SERVER_STEP_MS);
    EXPECT_EQ(Timer(), 1);
    EXPECT_EQ(pump(), 0);
    // A stopped server runs no step; the loop ends at WM_QUIT.
    AtomicSet(bServerStopped, 1);
    plat::ClockAdvance(SERVER_STEP_MS);
    EXPECT_EQ(pump(), 0);
    AtomicSet(bServerStopped, 0);
    PostQuitMessage(0);
    EXPECT_EQ(PumpServerMessages(), 0);
}

// A server on few cores may start fewer socket workers: those it starts serve every connection.
TEST_F(ServerLoopTest, TheWorkerSettingsStartFewerWorkersThatServeEveryClient) {
    struct WholePoolsAfter {
        ~WholePoolsAfter() { SetWorkerCounts(0, 0); }
    } wholePools;
    ServerHost.receiveWorkers = 1;
    ServerHost.sendWorkers = 2;
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int i = 0; i < RECEIVE_WORKER_COUNT; ++i)
        EXPECT_EQ(ReceiveWorkerPool[i].thread != nullptr, i < 1) << "receive worker " << i;
    for (int i = 0; i < SEND_WORKER_COUNT; ++i)
        EXPECT_EQ(SendWorkerPool[i].thread != nullptr, i < 2) << "send worker " << i;
    std::vector<Client> clients3;
    for (int i = 0; i < 3; ++i)
        clients3.push_back(Join());
    for (const Client& cl : clients3) {
        ASSERT_NE(PlayerOf(cl), nullptr);
        // Three messages each through the two send workers, in order.
        for (int k = 0; k < 3; ++k) {
            const std::vector<BYTE> m = testing_support::ScriptedClient::Build(24, 0x7E7E0100u + k);
            ASSERT_EQ(PlayerOf(cl)->lpsmSock->Send(m.data(), 24, 1), 1);
        }
    }
    for (const Client& cl : clients3) {
        const std::vector<std::vector<BYTE>> got = Drain(cl);
        ASSERT_GE(got.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            uint32_t code = 0;
            std::memcpy(&code, got[got.size() - 3 + static_cast<size_t>(k)].data() + 4, 4);
            EXPECT_EQ(code, 0x7E7E0100u + k);
        }
    }
}

TEST_F(ServerLoopTest, WithTheWorldStepSwitchOffPlayersAreServedButNoAreaStepRuns) {
    for (int worldStep : {0, 1}) {
        SCOPED_TRACE(worldStep);
        ServerSettings.worldStep = worldStep;
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(bWorldRuns, worldStep);
        smSTAGE* loaded = reinterpret_cast<smSTAGE*>(&AreaTable[1]); // a stage the area step never reads
        AreaTable[0].stage = loaded;
        const int areaSteps = AreaTable[0].stepCounter;
        const int worldSteps = nWorldSteps;
        Timer();
        plat::ClockAdvance(5 * SERVER_STEP_MS);
        EXPECT_EQ(Timer(), 5);
        EXPECT_EQ(AreaTable[0].stepCounter - areaSteps, worldStep ? 6 : 0);
        EXPECT_EQ(nWorldSteps - worldSteps, worldStep ? 6 : 0);
        AreaTable[0].stage = nullptr;
        Stop();
        bServerStopped = 0; // nothing in a server's run sets it back: the next start is a new run
    }
}

// A game folder without the engine's settings file still gives the server its sine tables: the
// area skills and the monsters' moves turn by them.
TEST_F(ServerLoopTest, TheServerStartsWithItsSineTablesWhateverTheSettingsFilesHold) {
    ScopedBytes<decltype(SinTable)> sines{SinTable};
    ScopedBytes<decltype(CosTable)> cosines{CosTable};
    std::memset(SinTable, 0, sizeof SinTable);
    std::memset(CosTable, 0, sizeof CosTable);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(CosTable[0], 65536);
    EXPECT_EQ(SinTable[1024], 65535) << "a quarter turn";
}

// The start readies every unit of its table as a new unit record is, without a stage: what the
// area step and the unit creation find in a slot no monster has taken yet.
TEST_F(ServerLoopTest, TheStartReadiesEveryUnitAsANewUnitRecordWithoutAStage) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto fresh = std::make_unique<smUNIT>();
    fresh->ownStage = nullptr;
    int differing = 0;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
        differing += std::memcmp(&ServerUnits[i], fresh.get(), sizeof(smUNIT)) != 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(ServerLoopTest, TheControlWindowCarriesTheServersTitle) {
    ASSERT_NO_FATAL_FAILURE(Start());
    char title[64] = {};
    GetWindowTextA(ServerWindow, title, sizeof title);
    EXPECT_STREQ(title, "Dravo GameServer[ VQ_VIETNAM ]");
}

// Every fourth world step visits the units in use: a watched, dead or tagged unit counts its watch
// down (below 0 for the dead and tagged), an unwatched monster its idle life, and a monster whose
// idle life runs out leaves its area.
TEST_F(ServerLoopTest, TheUnitPassCountsDownWatchedUnitsAndLetsUnseenMonstersLeave) {
    ASSERT_NO_FATAL_FAILURE(Start());
    smMOTIONDEF dying{};
    dying.stateCode = MOTION_STATE_DIE;
    struct Row {
        int kind, watch, idle, tag;
        bool dead;
        int watchAfter, idleAfter;
        bool leaves;
    };
    const Row rows[] = {
        {UNIT_KIND_MONSTER, 3, 1, 0, false, 2, 1, false},  // seen lately: only the watch counts
        {UNIT_KIND_MONSTER, 0, 5, 0, false, 0, 4, false},  // unseen: its idle life counts
        {UNIT_KIND_MONSTER, 0, 1, 0, false, 0, 0, true},   // its idle life runs out
        {UNIT_KIND_MONSTER, 0, 1, 7, false, -1, 1, false}, // an event's unit stays
        {UNIT_KIND_MONSTER, 0, 1, 0, true, -1, 1, false},  // a dead one stays for its fall
        {UNIT_KIND_NPC, 0, 1, 0, false, 0, 1, false},      // no one but a monster leaves
    };
    ServerArea* area = &AreaTable[2];
    std::vector<smUNIT*> units;
    for (const Row& r : rows) {
        smUNIT* u = FindFreeServerUnit();
        ASSERT_NE(u, nullptr);
        u->inUse = 1;
        u->smCharInfo.kind = r.kind;
        u->smCharInfo.life = u->smCharInfo.lifeMax = 100;
        u->watchCountdown = r.watch;
        u->idleLife = r.idle;
        u->eventTag = r.tag;
        u->motion = r.dead ? &dying : nullptr;
        ASSERT_EQ(AddAreaMonster(area, u), 1);
        ++area->liveMonsters;
        units.push_back(u);
    }
    nWorldSteps = 4;
    ServerWorldStep();
    EXPECT_EQ(nActiveUnits, static_cast<int>(std::size(rows)));
    int leaving = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        smUNIT* u = units[i];
        EXPECT_EQ(u->watchCountdown, rows[i].watchAfter);
        EXPECT_EQ(u->idleLife, rows[i].idleAfter);
        EXPECT_EQ(u->inUse == 0, rows[i].leaves);
        bool listed = false;
        for (int k = 0; k < area->monsterCount; ++k)
            listed = listed || area->monsters[k] == u;
        EXPECT_EQ(listed, !rows[i].leaves);
        leaving += rows[i].leaves;
    }
    EXPECT_EQ(area->liveMonsters, static_cast<int>(std::size(rows)) - leaving);
    // The steps between two unit passes visit no unit.
    const int idle = units[1]->idleLife;
    ServerWorldStep();
    EXPECT_EQ(units[1]->idleLife, idle);
    for (smUNIT* u : units)
        if (u->inUse) {
            u->motion = nullptr;
            u->ReleaseModels();
            RemoveAreaMonster(area, u);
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

// The system can refuse the countdown its thread: no countdown runs then, so nothing may turn
// players away as if one did, and the operator can ask for the shutdown again.
TEST_F(ServerLoopTest, AShutdownWhoseCountdownCannotStartTurnsNobodyAwayAndCanBeAskedForAgain) {
    ASSERT_NO_FATAL_FAILURE(Start());
    testing_support::OnExit refusalsEnd([] { plat::FailThreadCreations(0); });
    plat::FailThreadCreations(1);
    SendMessageA(ServerWindow, WM_COMMAND, SERVER_CMD_SHUTDOWN, 0);
    EXPECT_EQ(AtomicGet(bShutdownStarted), 0);
    EXPECT_EQ(AtomicGet(nShutdownMinutes), 0);
    Client player = Join();
    EXPECT_NE(PlayerOf(player), nullptr);
    SendMessageA(ServerWindow, WM_COMMAND, SERVER_CMD_SHUTDOWN, 0);
    EXPECT_EQ(AtomicGet(bShutdownStarted), 1);
    EXPECT_EQ(StartShutdownCountdown(), 0); // it runs now: one countdown only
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
    // A record half received when the signal comes: its buffer goes with the tables (the leak
    // check at the end of the run finds it otherwise).
    ASSERT_NE(GetTransRecordData(pb), nullptr);
    InstallServerSignalHandlers();
    std::raise(SIGTERM);
    EXPECT_EQ(ServerSignalPending(), 1);
    Timer();
    const std::string file = RecordFile("Aria");
    ASSERT_EQ(file.size(), static_cast<size_t>(RECORD_FILE_MIN_SIZE)); // padded to the shortest file
    EXPECT_EQ(file.compare(offsetof(sCHAR_RECORD, info.szName), 4, "Aria"), 0);
    EXPECT_EQ(RecordFile("Bria"), "");
    EXPECT_EQ(nShutdownSaveFailures, 0); // every cached record was written
    EXPECT_EQ(AtomicGet(bServerStopped), 1);
    EXPECT_EQ(ServerExitRequested, 1);
    EXPECT_EQ(PlayerTable, nullptr); // the tables are freed
}

// A message whose first bytes came and whose rest does not is given up within a second of the
// message deadline, measured from its first byte, with the timer coming every 100 ms as it does.
TEST_F(ServerLoopTest, AHalfSentMessageIsGivenUpWithinASecondOfItsDeadline) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Timer();
    struct Case {
        const char* what;
        int declared, sent; // the message's size and the bytes of it that come
        DWORD trickleMs;    // a further byte this often, until the deadline
    } cases[] = {
        {"a header that promises more", 200, 60, 0},
        {"only part of the header", 200, 6, 0},
        {"the rest trickles in a byte at a time", 400, 60, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Client cl = Join();
        ASSERT_EQ(ReadWelcome(cl.s).size(), 6u);
        rsPLAYINFO* p = PlayerOf(cl);
        ASSERT_NE(p, nullptr);
        std::strcpy(p->szID, "aria01"); // logged in: the login deadline does not close it
        std::vector<BYTE> start = testing_support::ScriptedClient::Build(c.declared, MSG_ALIVE_MAIN);
        start.resize(static_cast<size_t>(c.sent));
        ASSERT_TRUE(testing_support::ScriptedClient(cl.s).SendPlain(start));
        const DWORD firstByte = GetTickCount();
        ASSERT_TRUE(Pump([&] { return AtomicGet(cl.c->stats[CONN_STAT_RECV]) == 1; }));
        DWORD sinceByte = 0;
        int received = 1;
        while (p->lpsmSock && GetTickCount() - firstByte < static_cast<DWORD>(MessageTimeoutMs) + 2000) {
            ASSERT_TRUE(Unheld(cl));
            plat::ClockAdvance(SERVER_TIMER_MS);
            sinceByte += SERVER_TIMER_MS;
            if (c.trickleMs && sinceByte >= c.trickleMs &&
                GetTickCount() - firstByte < static_cast<DWORD>(MessageTimeoutMs)) {
                sinceByte = 0;
                ASSERT_TRUE(testing_support::ScriptedClient(cl.s).SendPlain({'t'}));
                ++received;
                ASSERT_TRUE(Pump([&] { return AtomicGet(cl.c->stats[CONN_STAT_RECV]) == received; }));
            }
            Timer();
        }
        const DWORD waited = GetTickCount() - firstByte;
        EXPECT_EQ(p->lpsmSock, nullptr);
        EXPECT_GE(waited, static_cast<DWORD>(MessageTimeoutMs));
        EXPECT_LE(waited, static_cast<DWORD>(MessageTimeoutMs) + 1000);
        EXPECT_TRUE(SeesEnd(cl.s));
    }
    EXPECT_NE(game.dir().read("error.log").find("a message has been arriving for"), std::string::npos);
}

TEST_F(ServerLoopTest, ConsoleLinesGiveTheCountAndRunTheMenuCommands) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Join();
    OnServerConsoleLine("count");
    EXPECT_NE(game.dir().read("game.log").find("players online: 1"), std::string::npos);
    OnServerConsoleLine(" 137\n");
    EXPECT_EQ(nServerView, 2);
    // The special item lists are read again: two entries now, one of each list.
    std::string items(SPECIAL_ITEM_ENTRIES_AT + 2 * SPECIAL_ITEM_ENTRY_SIZE, '\0');
    const int32_t head[2] = {0, 2};
    const int32_t entries[8] = {0x02350100, 11, 12, 0, 0x01010100, 21, 22, 0};
    std::memcpy(&items[SPECIAL_ITEM_COUNT_AT - 4], head, sizeof head);
    std::memcpy(&items[SPECIAL_ITEM_ENTRIES_AT], entries, sizeof entries);
    game.dir().write("cpItem.dat", items);
    EXPECT_EQ(IsSpecialItem(0x02350100, 11, 12), 0);
    OnServerConsoleLine("reload");
    EXPECT_EQ(IsSpecialItem(0x02350100, 11, 12), 1);
    EXPECT_EQ(IsSpecialItem(0x01010100, 21, 22), 1);
    OnServerConsoleLine("what");
    EXPECT_NE(game.dir().read("game.log").find("unknown command: what"), std::string::npos);
    // The window's player-count message answers the count the console gives.
    EXPECT_EQ(SendMessageA(ServerWindow, WM_PLAYER_COUNT, 0, 0), 1);
}

// The start makes the data folders, not LogFile: its writers never make it, and without it they
// write nothing and say so.
TEST_F(ServerLoopTest, TheStartLeavesAMissingLogFolderMissing) {
    ASSERT_TRUE(std::filesystem::remove(game.dir().file("LogFile")));
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(game.dir().exists("DataServer"));
    EXPECT_FALSE(game.dir().exists("LogFile"));
    EXPECT_EQ(WritePlayerCountLog(), 0);
}

// An outside monitor asks the window for the count: the answer is the count, and each question
// leaves a line in the day's player-count log.
TEST_F(ServerLoopTest, ThePlayerCountMessageAnswersTheCountAndLogsIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::tm t = {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    // The wall clock reads the epoch plus the manual clock, which the start moved on.
    plat::ClockSetEpoch(std::mktime(&t) - static_cast<time_t>(plat::ClockManualMs() / 1000));
    const std::string file = "LogFile/(PlayerCount)3-5-2024.log";
    std::string expected = game.dir().read(file);
    for (int count : {0, 17, 64}) {
        SCOPED_TRACE(count);
        nOnlinePlayers = count;
        EXPECT_EQ(SendMessageA(ServerWindow, WM_PLAYER_COUNT, 0, 0), count);
        expected += "7:8:9 - PlayerCount[" + std::to_string(count) + "]\r\n";
        EXPECT_EQ(game.dir().read(file), expected);
    }
}

TEST_F(ServerLoopTest, TheCountdownWarnsEveryPlayerThenClosesTheClientsAndStopsTheSteps) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    ASSERT_EQ(ReadWelcome(a.s).size(), 6u);
    std::vector<std::vector<BYTE>> got;
    std::mutex mu;
    std::thread reader([&] {
        for (;;) {
            std::vector<BYTE> m = net_test::ReadFramed(a.s, 20000);
            if (m.size() < 8) return;
            uint32_t code;
            std::memcpy(&code, m.data() + 4, 4);
            std::lock_guard<std::mutex> lock(mu);
            got.push_back(m);
            if (code == MSG_DISCONNECT_NOTICE) return;
        }
    });
    const DWORD start = GetTickCount();
    SendMessageA(ServerWindow, WM_COMMAND, SERVER_CMD_SHUTDOWN, 0);
    EXPECT_EQ(AtomicGet(bShutdownStarted), 1);
    EXPECT_EQ(StartShutdownCountdown(), 0); // a second command starts nothing
    // Each long wait of the countdown is ended by moving the clock to its end; the short pauses
    // after each send end by themselves.
    std::vector<DWORD> waits;
    DWORD closeSentAt = 0;
    int stoppedBeforeTheLastWait = -1;
    DWORD lastWake = 0;
    while (!AtomicGet(bServerStopped)) {
        DWORD wake = 0;
        // The wait the countdown thread is in now: its end was set before it began, and it has
        // neither ended nor been followed by another since.
        auto asleep = [&] {
            const uint64_t before = plat::TimesBlockedIn(plat::BlockedCall::SLEEP);
            if (plat::ThreadsBlockedIn(plat::BlockedCall::SLEEP) < 1) return false;
            wake = AtomicGet(dwCountdownWake);
            return plat::ThreadsBlockedIn(plat::BlockedCall::SLEEP) >= 1 &&
                   plat::TimesBlockedIn(plat::BlockedCall::SLEEP) == before && wake != lastWake &&
                   static_cast<int32_t>(wake - GetTickCount()) > static_cast<int32_t>(SHUTDOWN_SLOT_PAUSE_MS);
        };
        ASSERT_TRUE(Pump([&] { return AtomicGet(bServerStopped) != 0 || asleep(); }, 60000));
        if (AtomicGet(bServerStopped)) break;
        lastWake = wake;
        const DWORD now = GetTickCount();
        waits.push_back(wake - now);
        if (wake - now == SHUTDOWN_FINAL_WAIT_MS) {
            closeSentAt = now;
            stoppedBeforeTheLastWait = AtomicGet(bServerStopped);
        }
        plat::ClockAdvance(wake - now);
    }
    reader.join();
    // Two notices half a second apart, one every 30 s while whole minutes are left, then one
    // every 5 s; then the close message, and 60 s more before the steps stop.
    ASSERT_GE(waits.size(), 5u);
    EXPECT_EQ(waits[0], SHUTDOWN_FIRST_NOTICE_GAP_MS);
    EXPECT_EQ(waits[1], SHUTDOWN_FIRST_NOTICE_GAP_MS);
    size_t i = 2;
    int minuteNotices = 0, lastNotices = 0;
    for (; i < waits.size() && waits[i] == SHUTDOWN_MINUTE_NOTICE_GAP_MS; ++i)
        ++minuteNotices;
    for (; i < waits.size() && waits[i] == SHUTDOWN_LAST_NOTICE_GAP_MS; ++i)
        ++lastNotices;
    EXPECT_EQ(minuteNotices, 14); // 7 min 58 s left at the first, under a minute after the last
    EXPECT_GE(lastNotices, 12);
    ASSERT_EQ(waits.size(), i + 1);
    EXPECT_EQ(waits[i], SHUTDOWN_FINAL_WAIT_MS);
    EXPECT_GE(static_cast<int32_t>(closeSentAt - start), static_cast<int32_t>(SHUTDOWN_COUNTDOWN_MS));
    EXPECT_EQ(stoppedBeforeTheLastWait, 0);
    EXPECT_EQ(AtomicGet(bServerStopped), 1);
    plat::ClockAdvance(1000);
    EXPECT_EQ(ServerMainUpdate(), 0);
    // What the player got: every notice, as server notices, then the close message.
    ASSERT_EQ(got.size(), static_cast<size_t>(2 + minuteNotices + lastNotices + 1));
    auto text = [&](size_t k) {
        int32_t words[4];
        std::memcpy(words, got[k].data(), sizeof words);
        EXPECT_EQ(static_cast<uint32_t>(words[1]), MSG_NOTICE_TEXT);
        EXPECT_EQ(words[2], NOTICE_KIND_SERVER);
        EXPECT_EQ(static_cast<size_t>(words[0]), got[k].size());
        return std::string(reinterpret_cast<const char*>(got[k].data()) + 16);
    };
    EXPECT_NE(text(0), text(1));
    int previous = 8 * 60;
    for (size_t k = 2; k + 1 < got.size(); ++k) {
        int minutesLeft = -1, secondsLeft = -1;
        ASSERT_EQ(
            std::sscanf(text(k).c_str(), "The server shuts down in %d min %d s.", &minutesLeft, &secondsLeft),
            2)
            << text(k);
        const int left = minutesLeft * 60 + secondsLeft;
        EXPECT_LT(left, previous);
        previous = left;
    }
    EXPECT_LT(previous, 5); // the last notice comes within 5 s of the deadline
    int32_t close[2];
    std::memcpy(close, got.back().data(), sizeof close);
    EXPECT_EQ(close[0], CLOSE_CLIENT_SIZE);
    EXPECT_EQ(static_cast<uint32_t>(close[1]), MSG_DISCONNECT_NOTICE);
}

} // namespace
