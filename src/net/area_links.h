// Area links: in area mode the fields of the world are served by area servers, and a background
// thread keeps one area link for each of the two loaded fields of the stage pair. The table of
// area-server addresses comes from the server's area-server message.
#pragma once

#include "protocol/link_messages.h"
#include "win32.h"

#include <cstdint>

struct smCONNECTION;

constexpr uint32_t MSG_AREA_SERVER = 0x50324000;
constexpr int AREA_SERVER_TABLE_SIZE = 388;
constexpr int AREA_SERVER_ADDRESS_OFFSET = 132; // 32-bit IPv4 addresses in network order
constexpr int AREA_SERVER_MAX = 64;             // addresses that fit the table
static_assert(AREA_SERVER_ADDRESS_OFFSET + 4 * AREA_SERVER_MAX == AREA_SERVER_TABLE_SIZE);
constexpr int DEFAULT_AREA_SERVER_PORT = 23789;

struct sAREA_CONN_TABLE {
    smCONNECTION* link[2];    // area links A and B
    smCONNECTION* current[2]; // the links serving field slots 0 and 1 of the stage pair
    int32_t areaMode;         // on for the rest of the process once an area-server message came
    // Diagnostics of the area-server thread.
    DWORD wantedAddress;
    DWORD linkAddress[2];
    int32_t passCount;
    int32_t connectAttempts;
    int32_t progress;
};
extern sAREA_CONN_TABLE AreaConnTable;
// The last area-server message, at most its first 388 bytes.
extern BYTE AreaServerTable[AREA_SERVER_TABLE_SIZE];
// The port the area servers listen on (tests move it off the fixed one).
extern int AreaServerPort;

// Stores the message in the table, switches area mode on and starts the area-server thread
// when it does not run yet: 1, or 0 when the message is not one (size below 8 or above 8192).
int StartAreaServerThread(const void* message);
DWORD WINAPI AreaServerThread(LPVOID parameter);
// Ends the area-server thread (at quit): 1 when it had run and has ended.
int StopAreaServerThread();
// Copies at most 388 bytes of the message into the cleared table: 1, or 0 when refused.
int StoreAreaServerTable(const void* message);
// The area server of an area index (network order), 0 when none or the index is not 0..63.
DWORD GetAreaServerAddress(int areaIndex);
// One pass of the area-server thread, pass counter n: 1 when it ran, 0 when there was nothing to
// serve, -1 when the quit flag was raised during its connect.
int AreaServerPass(int n);
// Introduces the player on a new area link: the own unit information (504 bytes, fixed key).
int SendAreaCharInfo(smCONNECTION* connection);
