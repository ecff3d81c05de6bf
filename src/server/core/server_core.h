// The game server's start-up, its control window and fixed-step loop, the shutdown countdown and
// the shutdown save. The window thread runs the loop, the socket messages and the commands; all
// server state is touched under csServerUpdate, which is taken inside the socket layer's
// connection-table lock whenever the holder may close a connection (EnterServerUpdate).
#pragma once

#include "protocol/progress_messages.h" // the notice that makes a client leave
#include "win32.h"

#include <cstdint>

struct smUNIT;
struct ServerArea;

constexpr int SERVER_STEPS_PER_SECOND = 70;
constexpr DWORD SERVER_STEP_MS = 1000 / SERVER_STEPS_PER_SECOND;
// One loop call runs at most this many steps; a longer backlog is dropped.
constexpr int SERVER_MAX_STEPS_PER_CALL = 141;
constexpr UINT SERVER_TIMER_ID = 0;
constexpr UINT SERVER_TIMER_MS = 100;
constexpr int SERVER_DEFAULT_PORT = 23789;
constexpr int SERVER_UNIT_COUNT = 2048;
constexpr int SERVER_AREA_COUNT = 64;
constexpr DWORD SHUTDOWN_COUNTDOWN_MS = 480000;
constexpr DWORD SHUTDOWN_FIRST_NOTICE_GAP_MS = 500;
constexpr DWORD SHUTDOWN_MINUTE_NOTICE_GAP_MS = 30000;
constexpr DWORD SHUTDOWN_LAST_NOTICE_GAP_MS = 5000;
constexpr DWORD SHUTDOWN_SLOT_PAUSE_MS = 5;
constexpr DWORD SHUTDOWN_FINAL_WAIT_MS = 60000;
// The kind of a server notice text, and the size of the message that makes a client leave.
constexpr int NOTICE_KIND_SERVER = 3;
constexpr int CLOSE_CLIENT_SIZE = PROGRESS_SIGNAL_SIZE;

// Asks the window for the number of players online (the message's result); a line goes to the
// day's player-count log.
constexpr UINT WM_PLAYER_COUNT = WM_USER + 110;

// A console line for the window thread: lParam is a text made by new[], which the window frees.
constexpr UINT WM_SERVER_CONSOLE_LINE = WM_USER + 120;

// Menu commands, which the headless server takes as console lines.
enum {
    SERVER_CMD_SHUTDOWN = 129,
    SERVER_CMD_RELOAD_ITEM_LIST = 131,
    SERVER_CMD_VIEW_SERVER = 135,
    SERVER_CMD_VIEW_GAME = 136,
    SERVER_CMD_VIEW_CONFIG = 137,
    SERVER_CMD_VIEW_AREA = 138,
    SERVER_CMD_START = 40001,
    SERVER_CMD_STOP = 40002,
    SERVER_CMD_EXIT = 40004,
    SERVER_CMD_RELOAD_CONFIG = 40005,
};

extern CRITICAL_SECTION csServerUpdate;
extern HWND ServerWindow;
extern DWORD dwServerTick;    // the tick count, refreshed on every timer message
extern int32_t dwServerClock; // calendar seconds, refreshed every 512 timer messages
extern int nTimerTicks;
extern int bServerStopped;
extern int bShutdownStarted;
extern int nShutdownMinutes;
extern int nOnlinePlayers;
extern int nServerView;
extern int nAcceptFailures, nLastAcceptError;
extern int nSocketEvents;
extern int nStaleClosed;
extern int bWorldRuns;
extern int nWorldSteps, nActiveUnits, nSlowTicks;
extern int nWorldHour, bNight;
extern smUNIT* pCurrentUnit;
// The tick count at which the countdown thread's current wait ends (for the console's status).
extern DWORD dwCountdownWake;

extern smUNIT* ServerUnits;        // SERVER_UNIT_COUNT
extern ServerArea* AreaTable;      // SERVER_AREA_COUNT
extern uint8_t* RecordBufferBlock; // PlayerCapacity slices, or none

// The server's entry: the control window, server mode, the tables and data, the listening socket
// and the timer. Always 1.
int StartGameServer(HINSTANCE instance, int classRegistered, LPSTR ignored, int showCommand);
LRESULT CALLBACK ServerWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The headless server has no tray: both do nothing.
void AddServerTrayIcon();
void RemoveServerTrayIcon();
int InitGameServer();
int AllocServerMemory();
int FreeServerMemory();
// Readies every unit of the table AllocServerMemory made, which must still be all zero.
void InitServerUnits();
void InitServerAreas();
void FreeServerModels();
// The steps due now; gives the number run.
int ServerMainUpdate();
// The next step time is taken afresh at the next loop call.
void ResetServerLoopClock();
// One pass of the server program's message loop: dispatches every message waiting, then runs the
// steps that have come due since the last timer message (once the first one started the step
// clock). Between passes the program waits for the next message (WaitMessage), so the window
// thread is back at its queue between steps, not only between timer messages: a socket worker
// that sends it a message is answered within a step. 0 once WM_QUIT was taken, else 1.
int PumpServerMessages();
int ServerWorldStep();
// 1 when it started the countdown thread, 0 when one was started already.
int StartShutdownCountdown();
DWORD WINAPI ShutdownCountdownThread(LPVOID);
// Joins the countdown thread once it has ended (after the server stopped): tests and the exit.
void JoinShutdownCountdown();
void ShutdownGameServer();

// The window timer's work, in its order.
void OnServerTimer();
// A menu command (a console line carries its number).
void OnServerCommand(int command);
// A console line: a command number, or a word ("count", "shutdown", "exit", "account ...", the data
// server's "scan", "cancel" and "restore ..."; the
// account lines that set a password carry it after a line break).
void OnServerConsoleLine(const char* line);

// csServerUpdate inside the connection-table lock, so that the holder may close connections.
void EnterServerUpdate();
void LeaveServerUpdate();

// SIGINT and SIGTERM ask for the shutdown save; the window thread runs it at its next timer
// message, then the process ends (ServerExitRequested).
void InstallServerSignalHandlers();
int ServerSignalPending();
// Set once the shutdown save ran for an exit: the message loop ends.
extern int ServerExitRequested;
// The cached records the last shutdown save could not write: an exit that lost one did not
// succeed.
extern int nShutdownSaveFailures;
// The shutdown save for an exit (the Exit command, a signal): the steps stop, the records are
// saved, the tables freed; the process may end after it. Runs once.
void ExitGameServer();
// A new start may exit again.
void ResetServerExit();
void RestoreServerSignalHandlers();
