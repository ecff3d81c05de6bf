// The way in: the login request and the two character requests of the selection screen (one
// 500-byte record), the login's refusal, the answer to a character request, and the two lists a
// login is answered with (the account's characters and the game servers).
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_LOGIN_RESULT = 0x48470023;
constexpr uint32_t MSG_LOGIN_REQUEST = 0x48470085;
constexpr uint32_t MSG_CHAR_LIST = 0x48470086;
// Deletes the character the record names.
constexpr uint32_t MSG_LOGIN_REQUEST_B = 0x48470087;
// Creates a character of the name the record carries; the server's answer comes back with the same
// code.
constexpr uint32_t MSG_LOGIN_REQUEST_C = 0x48470088;
// A shorter answer to the create request, which the client takes as well; no server sends it.
constexpr uint32_t MSG_CHAR_ANSWER = 0x48470089;
constexpr uint32_t MSG_SERVER_LIST = 0x484700C0;

constexpr int LOGIN_TEXT_SIZE = 32;

// The machine as the login describes it (bytes 84..499 of the request): never echoed, logged or
// stored by the server.
struct smLOGIN_IDENTITY {
    char adapterAddress[20]; // "XX-XX-XX-XX-XX-XX"
    char computerName[32];
    uint32_t volumeSerial;    // of "C:\"
    char displayAdapter[256]; // the adapter's description
    char processorId[20];     // "%08X%08X": feature flags, then signature
    char systemSerial[32];    // from the SMBIOS system information
    char systemUuid[40];
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t windowsVersion;
};
static_assert(sizeof(smLOGIN_IDENTITY) == 416);

// The login request (MSG_LOGIN_REQUEST) and the character requests (MSG_LOGIN_REQUEST_B and _C),
// on the Data link; the answer to a character request is the same record without the machine.
struct smLOGIN_REQUEST {
    smPACKET_HEADER head;
    int32_t unused8;
    // +12 0 in a request; in the answer to a character request its result, 1 when done (the
    // selection screen reads it here of MSG_LOGIN_REQUEST_C and of MSG_CHAR_ANSWER alike).
    int32_t result;
    int32_t unused16;
    char account[LOGIN_TEXT_SIZE]; // +20 the account id, terminated
    char second[LOGIN_TEXT_SIZE];  // +52 the password, or the character's name of a character request
    smLOGIN_IDENTITY identity;     // +84
};
constexpr int LOGIN_REQUEST_SIZE = 500;
// The shortest answer to a character request that carries its result.
constexpr int CHAR_ANSWER_MIN_SIZE = static_cast<int>(offsetof(smLOGIN_REQUEST, result) + sizeof(int32_t));
static_assert(sizeof(smLOGIN_REQUEST) == LOGIN_REQUEST_SIZE);
static_assert(offsetof(smLOGIN_REQUEST, result) == 12 && CHAR_ANSWER_MIN_SIZE == 16);
static_assert(offsetof(smLOGIN_REQUEST, account) == 20 && offsetof(smLOGIN_REQUEST, second) == 52);
static_assert(offsetof(smLOGIN_REQUEST, identity) == 84);
static_assert(offsetof(smLOGIN_REQUEST, identity.computerName) == 104);
static_assert(offsetof(smLOGIN_REQUEST, identity.volumeSerial) == 136);
static_assert(offsetof(smLOGIN_REQUEST, identity.displayAdapter) == 140);
static_assert(offsetof(smLOGIN_REQUEST, identity.processorId) == 396);
static_assert(offsetof(smLOGIN_REQUEST, identity.systemSerial) == 416);
static_assert(offsetof(smLOGIN_REQUEST, identity.systemUuid) == 448);
static_assert(offsetof(smLOGIN_REQUEST, identity.screenWidth) == 488);
static_assert(offsetof(smLOGIN_REQUEST, identity.windowsVersion) == 496);

// The record without the machine: every byte zero but the header and the two texts, each cut to
// 31 bytes at a whole character and terminated (null gives an empty text).
smLOGIN_REQUEST MakeLoginRequest(uint32_t code, const char* account, const char* second);
// The answer to a character request: the request as it came, its machine cleared, with the result.
smLOGIN_REQUEST MakeCharacterAnswer(const smLOGIN_REQUEST& request, int32_t result);

// A refused login: the result the login screen turns into its message (0, -1 .. -25).
struct sLOGIN_RESULT {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t result; // +12
    int32_t unused16[2];
};
constexpr int LOGIN_RESULT_SIZE = 24;
static_assert(sizeof(sLOGIN_RESULT) == LOGIN_RESULT_SIZE && offsetof(sLOGIN_RESULT, result) == 12);

sLOGIN_RESULT MakeLoginResult(int32_t result);

// One character of the account's list.
struct sCHAR_LIST_ENTRY {
    char name[32];          // +0
    char modelFile[64];     // +32 the body model
    char headModelFile[64]; // +96
    int32_t classCode;      // +160 the job code
    int32_t level;          // +164
    int32_t subtype;        // +168 not read by the client
    int32_t unused172;
    int32_t field;              // +176 the start field, negative: the home town
    int32_t x, z;               // +180, +184 the start point
    int32_t extraWarehouseEnd;  // +188 kept by the client, shown by no screen
    int32_t extraWarehousePage; // +192
    uint8_t unused196[44];
};
static_assert(sizeof(sCHAR_LIST_ENTRY) == 240);
static_assert(offsetof(sCHAR_LIST_ENTRY, modelFile) == 32 &&
              offsetof(sCHAR_LIST_ENTRY, headModelFile) == 96 &&
              offsetof(sCHAR_LIST_ENTRY, classCode) == 160 && offsetof(sCHAR_LIST_ENTRY, level) == 164 &&
              offsetof(sCHAR_LIST_ENTRY, field) == 176 && offsetof(sCHAR_LIST_ENTRY, x) == 180 &&
              offsetof(sCHAR_LIST_ENTRY, z) == 184 && offsetof(sCHAR_LIST_ENTRY, extraWarehouseEnd) == 188 &&
              offsetof(sCHAR_LIST_ENTRY, extraWarehousePage) == 192);

// The account's characters (MSG_CHAR_LIST). The server sends every slot; the client reads count
// entries, as many as the message holds.
constexpr int CHAR_LIST_SLOTS = 6;
struct sCHAR_LIST {
    smPACKET_HEADER head;
    char account[32]; // +8 the account the list is of; the client takes it only for its own
    int32_t count;    // +40 entries that follow
    sCHAR_LIST_ENTRY entries[CHAR_LIST_SLOTS]; // +44
};
constexpr int CHAR_LIST_SIZE = 1484;
constexpr int START_LIST_HEADER_SIZE = 44; // either list's entries start here
static_assert(sizeof(sCHAR_LIST) == CHAR_LIST_SIZE);
static_assert(offsetof(sCHAR_LIST, account) == 8 && offsetof(sCHAR_LIST, count) == 40 &&
              offsetof(sCHAR_LIST, entries) == START_LIST_HEADER_SIZE);

// The list with its header filled, the account (cut to 31 bytes) and no entry.
sCHAR_LIST MakeCharList(const char* account);

// One game server of the list: the hosts and ports of its three links (Main, User, Extend). The row
// after the listed ones, when flagged, is the clan web service's: host and port of its pages in
// the first link's fields, of its images in the second's.
struct sGAME_SERVER_ENTRY {
    char name[32];    // +0
    char host[3][20]; // +32, +52, +72
    int32_t port[3];  // +92, +96, +100
    int32_t unused104;
};
static_assert(sizeof(sGAME_SERVER_ENTRY) == 108);
static_assert(offsetof(sGAME_SERVER_ENTRY, host) == 32 && offsetof(sGAME_SERVER_ENTRY, port) == 92);

// The game servers (MSG_SERVER_LIST), after the character list.
constexpr int GAME_SERVER_ENTRIES = 2; // the most a server sends: its own row and the clan web row
struct sGAME_SERVER_LIST {
    smPACKET_HEADER head;
    // +8 the server group's name, which the client keeps as the folder name of its clan data
    char groupName[16];
    uint32_t serverTime; // +24 calendar seconds, the clock of timed items and premium times
    int32_t clanTicket;  // +28 handed to the clan web service with its row
    // +32 1 when this login made the account it names (a local server makes an unknown id at its
    // first login): the login screen tells the player, who would otherwise take the empty
    // character list of a mistyped id for characters lost.
    int32_t newAccount;
    int32_t clanRow; // +36 non-zero: the row after the listed ones is the clan web service's
    int32_t count;   // +40 game servers listed
    sGAME_SERVER_ENTRY rows[GAME_SERVER_ENTRIES]; // +44
};
static_assert(offsetof(sGAME_SERVER_LIST, groupName) == 8 && offsetof(sGAME_SERVER_LIST, serverTime) == 24 &&
              offsetof(sGAME_SERVER_LIST, clanTicket) == 28 &&
              offsetof(sGAME_SERVER_LIST, newAccount) == 32 && offsetof(sGAME_SERVER_LIST, clanRow) == 36 &&
              offsetof(sGAME_SERVER_LIST, count) == 40 &&
              offsetof(sGAME_SERVER_LIST, rows) == START_LIST_HEADER_SIZE);
static_assert(sizeof(sGAME_SERVER_LIST) == START_LIST_HEADER_SIZE + GAME_SERVER_ENTRIES * 108);

// A list of one game server whose three links all lead to host:port (texts cut to their fields);
// head.size counts the one row.
sGAME_SERVER_LIST MakeServerList(const char* groupName, uint32_t serverTime, const char* serverName,
                                 const char* host, int32_t port);
// Adds the clan web service's row after the listed one, and its flag; head.size grows by a row.
void AddClanWebRow(sGAME_SERVER_LIST* list, const char* host, int32_t port, const char* imageHost,
                   int32_t imagePort, int32_t ticket);
