// The set-up of the game links: the greeting a server sends on every new connection, the client's
// reports of its links and its machine, the character request that enters the game, and the own
// character's information the client hands to every link.
#pragma once

#include "gamedata/unit_info.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_CHAR_INFO = 0x48470032;
constexpr uint32_t MSG_CLIENT_VERSION = 0x48470082;
constexpr uint32_t MSG_DATA_STATE = 0x4847008A;
constexpr uint32_t MSG_CLIENT_READY = 0x4847008C;
constexpr uint32_t MSG_NET_MODE = 0x484700E0;
constexpr uint32_t MSG_LINK_INFO = 0x484700E7;
constexpr uint32_t MSG_CLIENT_INFO = 0x60320001;
constexpr uint32_t MSG_LINK_CHECK = 0x48478010;
constexpr uint32_t MSG_QUIT_NOTICE = 0x48478011;

// The greeting, the first message of a server on every connection. The client keeps the Data
// link's and tests it: the version is refused when its own number is below the minimum, else the
// server is full when the busy count is above 0.
struct sDATA_STATE {
    smPACKET_HEADER head;
    int32_t busyCount;      // +8 players online when the server is full to this peer, else 0
    int32_t minimumVersion; // +12 the lowest client version number the server takes
    int32_t unused16[2];
};
constexpr int DATA_STATE_SIZE = 24;
static_assert(sizeof(sDATA_STATE) == DATA_STATE_SIZE);
static_assert(offsetof(sDATA_STATE, busyCount) == 8 && offsetof(sDATA_STATE, minimumVersion) == 12);

sDATA_STATE MakeDataState(int32_t busyCount, int32_t minimumVersion);

// A value the client reports on a link: MSG_CLIENT_READY (1 from every caller) and MSG_NET_MODE
// (the engine configuration's network mode).
struct sLINK_VALUE {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t value; // +12
    int32_t unused16[2];
};
constexpr int LINK_VALUE_SIZE = 24;
static_assert(sizeof(sLINK_VALUE) == LINK_VALUE_SIZE && offsetof(sLINK_VALUE, value) == 12);

sLINK_VALUE MakeClientReady(int32_t value);
sLINK_VALUE MakeNetMode(int32_t value);

// The secret the server gives a client with its character's id as it enters the game (random
// bytes, never logged or written anywhere): the link check that takes the player back proves the
// session with it, since a character's id is seen by every player around him.
constexpr int SESSION_KEY_SIZE = 16;

// The first message on a link that replaces a broken one (MSG_LINK_CHECK): the own character's id
// as the link values carry it, then the session key, a field of its own after the 24 bytes of the
// link values. Mend: with the id alone, anyone behind the player's address took his session.
struct sLINK_CHECK {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t value; // +12 the own character's id
    int32_t unused16[2];
    uint8_t sessionKey[SESSION_KEY_SIZE]; // +24 as the character's id message gave it
};
constexpr int LINK_CHECK_SIZE = 40;
static_assert(sizeof(sLINK_CHECK) == LINK_CHECK_SIZE && offsetof(sLINK_CHECK, value) == 12 &&
              offsetof(sLINK_CHECK, sessionKey) == LINK_VALUE_SIZE);

// The key is copied whole; null leaves it zero (a client that was given none).
sLINK_CHECK MakeLinkCheck(int32_t ownId, const uint8_t* sessionKey);

// Sent with the quit's last save: the player leaves on purpose, and the link that closes after it is
// no broken one to hold him for. The value is the own character's id.
sLINK_VALUE MakeQuitNotice(int32_t ownId);

// The client tells the Data server where one of its other links is connected.
struct sLINK_INFO {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t linkKind; // +12 1 Main, 2 User, 3 Extend
    int32_t unused16;
    char host[32]; // +20 the link's peer address text, terminated
};
constexpr int LINK_INFO_SIZE = 52;
static_assert(sizeof(sLINK_INFO) == LINK_INFO_SIZE);
static_assert(offsetof(sLINK_INFO, linkKind) == 12 && offsetof(sLINK_INFO, host) == 20);

// The host is cut to 31 bytes; null gives an empty text.
sLINK_INFO MakeLinkInfo(int32_t linkKind, const char* host);

// The character request: the character the client enters the game with, on the Data link; the
// server answers with the character's id and the game start.
struct sCLIENT_VERSION {
    smPACKET_HEADER head;
    int32_t unused8[2];
    int32_t version; // +16 the client's version number
    char name[32];   // +20 the character's name, terminated
};
constexpr int CLIENT_VERSION_SIZE = 52;
static_assert(sizeof(sCLIENT_VERSION) == CLIENT_VERSION_SIZE);
static_assert(offsetof(sCLIENT_VERSION, version) == 16 && offsetof(sCLIENT_VERSION, name) == 20);

// The name is cut to 31 bytes; null gives an empty text.
sCLIENT_VERSION MakeClientVersion(int32_t version, const char* name);

// The own character's information, to every link; the server takes what is the client's to say.
struct sCHAR_INFO {
    smPACKET_HEADER head;
    smUNITINFO info; // +8
    int32_t serial;  // +472 the own unit's id
    int32_t x, y, z; // +476 the own position, 1/256 units
    int32_t unused488[4];
};
constexpr int CHAR_INFO_SIZE = 504;
static_assert(sizeof(sCHAR_INFO) == CHAR_INFO_SIZE);
static_assert(offsetof(sCHAR_INFO, info) == 8 && offsetof(sCHAR_INFO, serial) == 472 &&
              offsetof(sCHAR_INFO, x) == 476 && offsetof(sCHAR_INFO, z) == 484);

sCHAR_INFO MakeCharInfo(const smUNITINFO& info, int32_t serial, int32_t x, int32_t y, int32_t z);

// What the client reports about the player's machine at every game start, on the Data link.
struct sCLIENT_INFO {
    smPACKET_HEADER head;
    char accountName[32];     // +8
    char charName[32];        // +40 the character about to enter, not the player's yet
    char adapterAddress[20];  // +72
    char computerName[32];    // +92
    char externalAddress[16]; // +124
    char displayAdapter[256]; // +140
};
constexpr int CLIENT_INFO_SIZE = 396;
static_assert(sizeof(sCLIENT_INFO) == CLIENT_INFO_SIZE);
static_assert(offsetof(sCLIENT_INFO, accountName) == 8 && offsetof(sCLIENT_INFO, charName) == 40 &&
              offsetof(sCLIENT_INFO, adapterAddress) == 72 && offsetof(sCLIENT_INFO, computerName) == 92 &&
              offsetof(sCLIENT_INFO, externalAddress) == 124 &&
              offsetof(sCLIENT_INFO, displayAdapter) == 140);

// The two names, cut to 31 bytes; the machine's fields are left empty for the client to fill.
sCLIENT_INFO MakeClientInfo(const char* accountName, const char* charName);
