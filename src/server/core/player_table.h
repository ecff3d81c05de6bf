// The player table's connections: attaching a connection when it comes up, the record work when
// it goes, the per-step upkeep with its time-outs and probes, the link to another game server and
// the lookups the shared unit code calls in server mode.
#pragma once

#include "protocol/link_commands.h"
#include "win32.h"

#include <cstdint>

struct smCONNECTION;
struct smUNIT;
struct rsPLAYINFO;

// Upkeep timing, milliseconds of dwServerTick.
constexpr DWORD PLAYER_STREAM_HEARD_MS = 1500;
constexpr DWORD PLAYER_SILENCE_LIMIT_MS = 360000;
constexpr DWORD CONNECTION_SILENCE_LIMIT_MS = 480000;
constexpr DWORD PROBE_PLAYER_MS = 4000;
constexpr DWORD PROBE_IDLE_PLAYER_MS = 9000;
constexpr DWORD PROBE_LINK_MS = 10000;
constexpr int PROBE_READ_COUNT = 24;
constexpr int SLOW_UPKEEP_PERIOD = 512;
constexpr DWORD TOWN_REPORT_MS = 60000;
constexpr DWORD EVENT_TIME_WINDOW_MS = 60000;
constexpr DWORD EVENT_MARK_LIMIT_MS = 120000;
constexpr DWORD EVENT_START_LIMIT_MS = 3600000;
constexpr int PLAY_TIME_LIMIT_MINUTES = 300;
constexpr int PLAY_TIME_WARN_MINUTES = 295;
// The time a player spent in town since the last report: +8 his serial, +12 the time (ms).
constexpr uint32_t MSG_TOWN_TIME = 0x50322102;
constexpr int TOWN_TIME_SIZE = 24;
constexpr uint32_t MSG_CONNECTION_ADDRESSES = 0x48471000;

// The linked server.
constexpr int LINK_SLOT_COUNT = 4;
constexpr int LINK_PORT = 23789;
constexpr DWORD LINK_PASS_SLEEP_MS = 200;
constexpr int LINK_KEEP_ALIVE_PASSES = 32;
constexpr DWORD LINK_KEEP_ALIVE_LIMIT_MS = 45000;
constexpr int LINK_KILL_LOG_SENDS = 32;
// The links' messages: protocol/link_commands.h.

struct LinkedServerState {
    smCONNECTION* slots[LINK_SLOT_COUNT];
    char addressText[16]; // empty: no link
    uint32_t address;     // network order
    int startIndex;       // rotating start of PickLinkedConnection
    int linksMade;
    int linksDropped;
    int passes;
};
extern LinkedServerState LinkedServer;

// With the save diagnostics on: the last player whose connection closed and how far its record
// work went (LEAVE_*), for the console.
enum { LEAVE_STARTED = 1, LEAVE_RECORD_DONE = 2, LEAVE_PARTY_DONE = 3, LEAVE_SLOT_FREED = 4, LEAVE_DONE = 5 };
struct LeaveDiagnostics {
    char id[32];
    char name[32];
    int progress;
};
extern LeaveDiagnostics LastLeave;

int OnPlayerConnected(smCONNECTION* connection);
int OnPlayerDisconnected(smCONNECTION* connection);
// The search for a live unit near a point (world units) among the players' and the areas' units;
// null when none.
smUNIT* FindUnitNearPoint(int x, int y, int z);
int ServerPlayersStep();
// Counts the steps of ServerPlayersStep; a test may set it to reach a slot's turn.
extern uint32_t PlayersStepCount;
DWORD WINAPI LinkedServerThread(LPVOID);
// One pass of the link thread (after its sleep); 0 when the thread is to end.
int LinkedServerPass();
// The link thread's end, asked and waited for (the exit and tests).
void StopLinkedServerThread();

rsPLAYINFO* FindPlayerBySerial(int32_t serial);
smUNIT* FindServerUnitBySerial(int32_t serial);
smUNIT* FindAreaUnitBySerial(int32_t serial, int area);
smUNIT* FindFreeServerUnit();
smUNIT* SummonMonsterNear(int kind, int x, int y, int z, smUNIT* owner, smUNIT* source);
// The peer addresses of the open connections as one message in ConnectionAddressBuffer; its size.
int ListConnectionAddresses();
extern int32_t* ConnectionAddressBuffer;

// The record work of a leaving player (a save of the cached record, the party, the rules, the
// buffers and the link slots); the slot is free after it.
void ReleasePlayerSlot(rsPLAYINFO* player);
// Saves the cached record when its character is the player's: the count of write tries used,
// 0 when nothing was saved.
int SavePlayerRecord(rsPLAYINFO* player, int merge);
// The save of a leaving player: the cached record, when it holds one, saved (merged by the item
// accounting setting). 1 when there was one to save.
int SaveCachedRecord(rsPLAYINFO* player);
