// The messages between linked game servers: one code, MSG_LINK_COMMAND, whose kind at +8 says what
// follows. A link says hello first; then it hands over the kill entries that spawn monsters, asks
// for gold and items for its players, reports its status, pings, and checks players.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_LINK_COMMAND = 0x48400000;

// The kinds.
constexpr int LINK_HELLO = 0x1000;
constexpr int LINK_KILL_ENTRIES = 0x1100;
constexpr int LINK_GOLD_GRANT = 0x1110;
constexpr int LINK_ITEM_GRANT = 0x1112;
constexpr int LINK_STATUS = 0x1120; // also the siege score list a server reports
constexpr int LINK_PING = 0x1200;
constexpr int LINK_KEEP_ALIVE = LINK_PING; // a keep-alive is a ping
constexpr int LINK_PONG = 0x1250;
constexpr int LINK_PLAYER_CHECK = 0x1300;
constexpr int LINK_PLAYER_NOT_VALID = 0x1302;

// The common form: the kind, two values, and the kind's data from +32.
struct sLINK_COMMAND {
    smPACKET_HEADER head;
    int32_t kind;  // +8
    int32_t first; // +12 the sender's server number, or the number of kill entries
    int32_t second;
    int32_t unused20[3];
    // +32 a hello and a keep-alive: the sender's clock in data[0]; a ping and a pong: the clock;
    // a grant: the player's id, then the gold or the item code; the status: the unit's id, the
    // clock (the taker's own when kept), then the clans of the scores.
    int32_t data[36];
};
constexpr int LINK_HEADER_SIZE = 32;
constexpr int LINK_COMMAND_SIZE = 160; // a hello, a keep-alive and a grant
constexpr int LINK_GRANT_SIZE = LINK_COMMAND_SIZE;
constexpr int LINK_CLOCK_SIZE = LINK_HEADER_SIZE + 4; // a pong
constexpr int LINK_STATUS_SIZE = 176;
constexpr int LINK_STATUS_CLOCK = LINK_HEADER_SIZE + 4;
static_assert(sizeof(sLINK_COMMAND) == LINK_STATUS_SIZE);
static_assert(offsetof(sLINK_COMMAND, kind) == 8 && offsetof(sLINK_COMMAND, first) == 12 &&
              offsetof(sLINK_COMMAND, second) == 16 && offsetof(sLINK_COMMAND, data) == LINK_HEADER_SIZE);

// The command of the kind with its first value, LINK_COMMAND_SIZE bytes.
sLINK_COMMAND MakeLinkCommand(int32_t kind, int32_t first);

// A player check and its answer: the player's id and account hash, and the name the asker holds.
struct sLINK_PLAYER_CHECK {
    smPACKET_HEADER head;
    int32_t kind;    // +8 LINK_PLAYER_CHECK, or LINK_PLAYER_NOT_VALID in the answer
    int32_t serial;  // +12
    uint32_t idHash; // +16
    char name[32];   // +20
};
constexpr int LINK_PLAYER_CHECK_SIZE = 52;
static_assert(sizeof(sLINK_PLAYER_CHECK) == LINK_PLAYER_CHECK_SIZE);
static_assert(offsetof(sLINK_PLAYER_CHECK, serial) == 12 && offsetof(sLINK_PLAYER_CHECK, idHash) == 16 &&
              offsetof(sLINK_PLAYER_CHECK, name) == 20);

// The name is cut to 31 bytes.
sLINK_PLAYER_CHECK MakeLinkPlayerCheck(int32_t kind, int32_t serial, uint32_t idHash, const char* name);

// The kill entries follow the header, LINK_KILL_ENTRY_SIZE bytes each, their number in first.
constexpr int LINK_KILL_ENTRY_SIZE = 52;
