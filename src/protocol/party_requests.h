// The party commands a member's client sends from the party window: the leader ends the party,
// removes a member or hands over the lead; any member leaves.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_PARTY_COMMAND = 0x484700A5; // client to server, plain, User link

enum {
    PARTY_COMMAND_DISSOLVE = 0,    // the leader ends the party
    PARTY_COMMAND_REMOVE = 1,      // the leader removes a member
    PARTY_COMMAND_MAKE_LEADER = 2, // the leader hands the lead to a member
    PARTY_COMMAND_LEAVE = 3,       // a member leaves
};

struct sPARTY_COMMAND {
    smPACKET_HEADER head;
    int32_t command;  // +8 one of PARTY_COMMAND_*
    int32_t memberId; // +12 the serial of the member the command names, 0 for none
    int32_t unused[2];
};
constexpr int PARTY_COMMAND_SIZE = 24;
static_assert(sizeof(sPARTY_COMMAND) == PARTY_COMMAND_SIZE);
static_assert(offsetof(sPARTY_COMMAND, command) == 8 && offsetof(sPARTY_COMMAND, memberId) == 12);

sPARTY_COMMAND MakePartyCommand(int32_t command, int32_t memberId);
