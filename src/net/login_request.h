// The login request: the first message on the Data link, with the account, the password and a
// description of the machine. The same 500-byte record, with other codes, carries two requests of
// the character-selection screen.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t MSG_LOGIN_REQUEST = 0x48470085;
constexpr uint32_t MSG_LOGIN_REQUEST_B = 0x48470087;
constexpr uint32_t MSG_LOGIN_REQUEST_C = 0x48470088;
constexpr int LOGIN_TEXT_SIZE = 32;

// The game-server list that answers an accepted login carries, in a word the list's readers
// otherwise skip, 1 when this login made the account it names (a local server makes an unknown
// id at its first login): the login screen tells the player, who would otherwise take the empty
// character list of a mistyped id for characters lost.
constexpr int SERVER_LIST_NEW_ACCOUNT_OFFSET = 32;

// The machine as the login describes it (bytes 84..499 of the request).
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

struct smLOGIN_REQUEST {
    int32_t size; // 500
    uint32_t code;
    int32_t reserved[3];
    char account[LOGIN_TEXT_SIZE];
    char second[LOGIN_TEXT_SIZE]; // the password, or the name the character-selection screen passes
    smLOGIN_IDENTITY identity;
};
static_assert(sizeof(smLOGIN_REQUEST) == 500);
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

// Reads this machine's identity (every text terminated; fields without a source stay empty).
void GatherLoginIdentity(smLOGIN_IDENTITY* identity);
// The record: cleared first (no stray bytes reach the server), each text cut to 31 bytes at a
// whole character and terminated.
void BuildLoginRequest(smLOGIN_REQUEST* record, uint32_t code, const char* account, const char* second,
                       const smLOGIN_IDENTITY& identity);
// Builds the request and sends it on the Data link (SendLoginRecord). The send result: 0 without
// a Data link.
int SendLoginRequest(uint32_t code, const char* account, const char* second);
// Sends a built record on the Data link and wipes it: the password lives no longer than the
// request needs it. The send result.
int SendLoginRecord(smLOGIN_REQUEST* record);
