// The server's timer work and fixed-step loop, the world step, the shutdown countdown and the
// exit with its shutdown save.
#include "server/core/server_core.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "gamedata/motion_states.h"
#include "gamedata/model_info.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/net_atomic.h"
#include "net/send_path.h"
#include "net/server_mode.h"
#include "protocol/chat_messages.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_hooks.h"
#include "server/core/server_settings_file.h"
#include "server/core/slow_readers.h"
#include "server/core/step_times.h"
#include "server/record/record_store.h"
#include "server/rules/grand_fury_fight.h"
#include "server/rules/npc_events.h"
#include "server/world/server_world.h"
#include "units/unit.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

DWORD dwServerTick = 0;
int32_t dwServerClock = 0;
int nTimerTicks = 0;
int bServerStopped = 0;
int bShutdownStarted = 0;
int nShutdownMinutes = 0;
int nOnlinePlayers = 0;
int nServerView = 0;
int nAcceptFailures = 0, nLastAcceptError = 0;
int nSocketEvents = 0;
int nStaleClosed = 0;
int bWorldRuns = 0;
int nWorldSteps = 0, nActiveUnits = 0, nSlowTicks = 0;
int nWorldHour = 0, bNight = 0;
smUNIT* pCurrentUnit = nullptr;
DWORD dwCountdownWake = 0;
int ServerExitRequested = 0;
int nShutdownSaveFailures = 0;

namespace {

constexpr DWORD TICK_WRAP_BEFORE = 0xFFFF0000u;
constexpr DWORD TICK_WRAP_AFTER = 0xFFFFu;
constexpr int TIMER_SLOW_PERIOD = 512;
constexpr int TIMER_LONG_PERIOD = 4096;
constexpr int TIMER_POLL_PERIOD = 8;
constexpr int TIMER_SAVE_PERIOD = 64;
constexpr int WORLD_UNIT_PASS_PERIOD = 4;
constexpr int WORLD_SLOW_PERIOD = 64;
constexpr int WORLD_HOUR_PERIOD = 1024;

DWORD NextStepTime = 0;
bool StepClockSet = false;
HANDLE CountdownThread = nullptr;
int ExitDone = 0;
volatile std::sig_atomic_t SignalSeen = 0;
bool HandlersInstalled = false;
void (*PreviousTermHandler)(int) = SIG_DFL;
void (*PreviousIntHandler)(int) = SIG_DFL;

// The countdown's notices: the first two fixed, the third with the minutes and seconds left.
const char* const CountdownFirstNotice = "The server will shut down in 8 minutes for maintenance.";
const char* const CountdownSecondNotice = "Please finish what you are doing and leave the game in time.";
const char* const CountdownNoticeFormat = "The server shuts down in %d min %d s.";

// The countdown thread's waits, noted for the console.
void CountdownSleep(DWORD ms) {
    AtomicSet(dwCountdownWake, GetTickCount() + ms);
    Sleep(ms);
}

extern "C" void OnServerSignal(int) {
    SignalSeen = 1;
}

} // namespace

void EnterServerUpdate() {
    LockConnectionTable();
    EnterCriticalSection(&csServerUpdate);
}

void LeaveServerUpdate() {
    LeaveCriticalSection(&csServerUpdate);
    UnlockConnectionTable();
}

void ResetServerLoopClock() {
    StepClockSet = false;
    ResetServerStepTimes();
}

int ServerMainUpdate() {
    if (!StepClockSet) {
        NextStepTime = GetTickCount();
        StepClockSet = true;
    }
    EnterServerUpdate();
    int i = 0;
    for (;; ++i) {
        const DWORD now = GetTickCount();
        if (static_cast<int32_t>(now - NextStepTime) < 0 || AtomicGet(bServerStopped)) break;
        if (i >= SERVER_MAX_STEPS_PER_CALL) {
            NoteBacklogDropped(
                static_cast<int32_t>(now - NextStepTime) / static_cast<int32_t>(SERVER_STEP_MS) + 1);
            NextStepTime = now; // the backlog is dropped
            break;
        }
        NextStepTime += SERVER_STEP_MS;
        const int64_t start = StepClockNs();
        // A step sends most connections a message or more: each goes to its send worker once,
        // with all of them, after the step, rather than waking a worker inside it per message.
        HoldSends(true);
        if (bWorldRuns) ServerWorldStep();
        ServerPlayersStep();
        HandOverHeldSends();
        NoteServerStep(StepClockNs() - start);
    }
    // A connection that could not take what the steps (or anything since the last look) sent it.
    CloseConnectionsThatLostMessages();
    LeaveServerUpdate();
    // The lines the steps held (refused sends), in one write.
    Logger::Instance()->FlushHeld();
    return i;
}

int PumpServerMessages() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return 0;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (StepClockSet && !AtomicGet(bServerStopped) &&
        static_cast<int32_t>(GetTickCount() - NextStepTime) >= 0)
        ServerMainUpdate();
    return 1;
}

int ServerWorldStep() {
    GameClock = GetTickCount();
    const bool unitPass = nWorldSteps % WORLD_UNIT_PASS_PERIOD == 0;
    if (unitPass && ServerUnits) {
        nActiveUnits = 0;
        for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
            smUNIT& u = ServerUnits[i];
            if (!u.inUse) continue;
            pCurrentUnit = &u;
            ++nActiveUnits;
            const bool dead = u.motion && u.motion->stateCode == MOTION_STATE_DIE;
            if (u.watchCountdown != 0 || dead || u.eventTag != 0) {
                --u.watchCountdown;
            } else if (u.smCharInfo.kind == UNIT_KIND_MONSTER) {
                if (--u.idleLife <= 0) {
                    u.ReleaseModels();
                    if (ServerArea* area = u.serverArea) {
                        --area->liveMonsters;
                        RemoveAreaMonster(area, &u);
                    }
                }
            }
        }
    }
    ++nWorldSteps;
    if (nWorldSteps % WORLD_SLOW_PERIOD == 0) ++nSlowTicks;
    if (AreaTable)
        for (int i = 0; i < SERVER_AREA_COUNT; ++i)
            if (AreaTable[i].stage) AreaMain(&AreaTable[i]);
    // The units act after their areas, in the unit pass only: one step of a server unit walks,
    // animates and counts as four of a client's, so that the monsters keep the pace the players
    // are shown. What they killed is paid for at once.
    if (unitPass) StepServerUnits();
    CreditMonsterKills();
    if (nWorldSteps % WORLD_HOUR_PERIOD == 0) {
        nWorldHour = GetGameHour();
        bNight = nWorldHour < 4 || nWorldHour > 22 ? 1 : 0;
    }
    return 1;
}

void OnServerTimer() {
    if (SignalSeen) {
        SignalSeen = 0;
        Logger::Instance()->Log(LOG_GAME, "server: asked to end; saving the players");
        ExitGameServer();
        return;
    }
    const DWORD previous = dwServerTick;
    dwServerTick = GetTickCount();
    if (previous > TICK_WRAP_BEFORE && dwServerTick < TICK_WRAP_AFTER) StartShutdownCountdown();
    ServerMainUpdate();
    ReportServerStepTimes(dwServerTick, static_cast<DWORD>(ServerHost.stepReportSeconds) * 1000);
    // The deadlines of the connections, at every timer message: a half-sent message is given up
    // and a connection that never logs in is closed within a timer period of their limits.
    CheckReceiveDeadlines();
    EnterServerUpdate();
    CloseLateLogins();
    // The boss fight's bar follows the boss's life at the step's pace, not the clock events'.
    StepGrandFuryFight();
    LeaveServerUpdate();
    if (nTimerTicks % TIMER_SLOW_PERIOD == 0) {
        nStaleClosed = WatchWorkers();
        int online = 0;
        EnterCriticalSection(&csServerUpdate);
        if (PlayerTable)
            for (int i = 0; i < PlayerCapacity; ++i)
                if (PlayerTable[i].lpsmSock) ++online;
        nOnlinePlayers = online;
        RunClockEvents();
        StepServerEvents();
        LeaveCriticalSection(&csServerUpdate);
        dwServerClock = static_cast<int32_t>(win_time(nullptr));
        if (nTimerTicks % TIMER_LONG_PERIOD == 0) OnTimerTick4096();
    }
    if (nTimerTicks % TIMER_POLL_PERIOD == 0) {
        PollConnections();
        if (nTimerTicks % TIMER_SAVE_PERIOD == 0) rsWakeRecordSaveThread();
    }
    ++nTimerTicks;
}

int StartShutdownCountdown() {
    if (CountdownThread) return 0;
    AtomicSet(bShutdownStarted, 1);
    AtomicSet(nShutdownMinutes, static_cast<int>(SHUTDOWN_COUNTDOWN_MS / 60000));
    CountdownThread = CreateThread(nullptr, 0, ShutdownCountdownThread, nullptr, 0, nullptr);
    if (!CountdownThread) {
        // Mend: without its thread no countdown runs and nothing would ever stop the server, yet
        // the flag left set would turn every new player away for good; it goes back down so the
        // server keeps admitting players and the shutdown can be asked for again.
        AtomicSet(bShutdownStarted, 0);
        AtomicSet(nShutdownMinutes, 0);
        Logger::Instance()->Log(LOG_ERROR, "server: the shutdown countdown could not be started");
        return 0;
    }
    return 1;
}

namespace {

// Sends the message to every connected slot, one slot per hold of the update lock with a short
// pause after each send; false when the server stopped meanwhile (the thread ends).
bool SendToEverySlot(const void* message, int size) {
    for (int i = 0;; ++i) {
        if (AtomicGet(bServerStopped)) return false;
        EnterCriticalSection(&csServerUpdate);
        if (!PlayerTable || i >= PlayerCapacity) {
            LeaveCriticalSection(&csServerUpdate);
            return true;
        }
        smCONNECTION* c = PlayerTable[i].lpsmSock;
        if (c) c->Transmit(message, size, 1);
        LeaveCriticalSection(&csServerUpdate);
        if (c) CountdownSleep(SHUTDOWN_SLOT_PAUSE_MS);
    }
}

} // namespace

DWORD WINAPI ShutdownCountdownThread(LPVOID) {
    const DWORD deadline = GetTickCount() + SHUTDOWN_COUNTDOWN_MS;
    OnShutdownCountdown();
    if (AtomicGet(bServerStopped)) return 0;
    char text[CHAT_TEXT_MAX + 1];
    uint8_t notice[NOTICE_TEXT_MAX_SIZE];
    for (int pass = 0;; ++pass) {
        const int32_t left = static_cast<int32_t>(deadline - GetTickCount());
        const int32_t seconds = left / 1000;
        if (seconds < 0) break;
        const int32_t minutes = left / 60000;
        AtomicSet(nShutdownMinutes, static_cast<int>(minutes));
        DWORD gap;
        if (pass < 2) {
            snprintf(text, sizeof text, "%s", pass == 0 ? CountdownFirstNotice : CountdownSecondNotice);
            gap = SHUTDOWN_FIRST_NOTICE_GAP_MS;
        } else {
            snprintf(text, sizeof text, CountdownNoticeFormat, static_cast<int>(minutes),
                     static_cast<int>(seconds - minutes * 60));
            gap = minutes > 0 ? SHUTDOWN_MINUTE_NOTICE_GAP_MS : SHUTDOWN_LAST_NOTICE_GAP_MS;
        }
        CountdownSleep(gap);
        const int size = MakeNoticeText(notice, MSG_NOTICE_TEXT, NOTICE_KIND_SERVER, 0, text);
        if (!SendToEverySlot(notice, size)) return 0;
    }
    const sPROGRESS_SIGNAL closeClient = MakeProgressSignal(MSG_DISCONNECT_NOTICE);
    if (!SendToEverySlot(&closeClient, PROGRESS_SIGNAL_SIZE)) return 0;
    CountdownSleep(SHUTDOWN_FINAL_WAIT_MS);
    AtomicSet(bServerStopped, 1);
    return 0;
}

void JoinShutdownCountdown() {
    if (!CountdownThread) return;
    WaitForSingleObject(CountdownThread, INFINITE);
    CloseHandle(CountdownThread);
    CountdownThread = nullptr;
}

void ExitGameServer() {
    if (ExitDone) return;
    ExitDone = 1;
    if (!AtomicGet(bServerStopped)) {
        // Waits for a running update to finish.
        EnterServerUpdate();
        LeaveServerUpdate();
    }
    AtomicSet(bServerStopped, 1);
    ShutdownGameServer();
    ServerExitRequested = 1;
    PostQuitMessage(0);
}

void ResetServerExit() {
    ExitDone = 0;
    ServerExitRequested = 0;
}

void InstallServerSignalHandlers() {
    SignalSeen = 0;
    if (HandlersInstalled) return;
    PreviousTermHandler = std::signal(SIGTERM, OnServerSignal);
    PreviousIntHandler = std::signal(SIGINT, OnServerSignal);
    HandlersInstalled = true;
}

void RestoreServerSignalHandlers() {
    if (!HandlersInstalled) return;
    std::signal(SIGTERM, PreviousTermHandler);
    std::signal(SIGINT, PreviousIntHandler);
    HandlersInstalled = false;
    SignalSeen = 0;
}

int ServerSignalPending() {
    return SignalSeen ? 1 : 0;
}
