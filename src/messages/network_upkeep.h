// The network's share of each logic step of the game mode: the first step completes the links
// and introduces the player; every later step drops units no longer heard from, streams the own
// position, watches the character request, runs the keep-alive pass and probes silent links.
#pragma once

#include "win32_types.h"

#include <cstdint>

constexpr int STALE_CHECK_STEPS = 71;
constexpr DWORD POSITION_STREAM_GAP = 400;   // ms of game clock, exceeded
constexpr DWORD CHAR_REQUEST_LIMIT = 10000;  // ms of tick count, exceeded
constexpr DWORD UNIT_SILENCE_LIMIT = 30000;  // ms of game clock, exceeded
constexpr int UNIT_DROP_DISTANCE2 = 3276800; // squared whole units
constexpr int KEEP_ALIVE_STEPS = 512;
constexpr int LINK_PROBE_STEPS = 32;
constexpr int LINK_PROBE_READS = 24;
constexpr DWORD LINK_PROBE_SILENCE = 3000;
constexpr DWORD DATA_PROBE_SILENCE = 7000;
constexpr DWORD AREA_PROBE_SILENCE = 2000;
constexpr int STREAM_RECORDS = 64;
constexpr int NET_SETTING_POLL = 3; // the network setting that polls the sockets every 50 ms
constexpr int NET_POLL_INTERVAL = 50;
// The deferred Data message: the last trade check, sent once more 800 ms after it went out.
constexpr int DEFERRED_DATA_SIZE = 264;
constexpr DWORD DEFERRED_DATA_DELAY = 800;
constexpr int DISPATCH_ID_LIST_SIZE = 128;

struct sNETWORK_UPKEEP {
    int32_t started;                       // the first network step ran (once per process)
    uint32_t stepCounter;                  // logic steps since the process began
    uint32_t lastStaleStep;                // step of the last stale check
    DWORD lastPositionTime;                // game clock of the last position message
    DWORD deferredDataTime;                // game clock the deferred Data message was put; 0 none
    BYTE deferredData[DEFERRED_DATA_SIZE]; // the deferred Data message (its size word first)
    DWORD tradeQuietTime;                  // game clock; 0 none
};
extern sNETWORK_UPKEEP NetworkUpkeep;

// One step: 1, or 0 while the first step could not complete the links (tried again next step).
int UpdateNetwork();
// Keeps a copy of a message to send once more on the Data link 800 ms from now; 0 when it is
// larger than the copy can hold (nothing is kept then).
int SetDeferredDataMessage(const void* message, int size);
struct smCONNECTION;
// Empties the dispatcher's held messages and their counts and makes the Main link its relay
// link; 1.
int InitReceiveDispatcher(smCONNECTION* mainLink);
// The dispatcher's list of recently seen ids, emptied at the first network step.
extern uint32_t DispatchIdList[DISPATCH_ID_LIST_SIZE];
int ClearIdList();
// Drops the other units that have been silent for 30 s or loaded and far away; 1.
int DropStaleUnits();
