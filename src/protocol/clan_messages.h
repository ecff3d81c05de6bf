// A clan invitation between two players: the chief's invitation to a player he targets, and that
// player's acceptance back to the chief, which the chief's clan service registers. The server
// hands each to the player it names; the membership itself stays with the clan service.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_CLAN_EVENT = 0x50320C00; // both ways, on the User link

// The kinds of a clan event.
constexpr int CLAN_EVENT_INVITE = 1, CLAN_EVENT_ACCEPT = 2;

// A name list (the clan's member list, MSG_CLAN_REFRESH): its entries (hash, name, terminator) share
// this many bytes; the message is the entries plus NAME_LIST_OVERHEAD.
constexpr int NAME_LIST_AREA = 2048;
constexpr int NAME_LIST_OVERHEAD = 48;
// The most names a clan's member list carries: one for each member a clan holds.
constexpr int CLAN_MEMBER_NOTICE_NAMES = 100;

constexpr int CLAN_EVENT_SIZE = 136;
constexpr int CLAN_EVENT_ACCOUNT_SIZE = 32;
constexpr int CLAN_EVENT_TEXT_SIZE = 84;
struct sCLAN_EVENT {
    smPACKET_HEADER head;
    int32_t targetId;                      // +8 the player it is for
    int32_t kind;                          // +12 CLAN_EVENT_*
    int32_t senderId;                      // +16 the sender's serial
    char account[CLAN_EVENT_ACCOUNT_SIZE]; // +20 the sender's account (the acceptance's block)
    char text[CLAN_EVENT_TEXT_SIZE];       // +52 the clan's name (invitation), the sender's (acceptance)
};
static_assert(sizeof(sCLAN_EVENT) == CLAN_EVENT_SIZE);
static_assert(offsetof(sCLAN_EVENT, targetId) == 8 && offsetof(sCLAN_EVENT, kind) == 12 &&
              offsetof(sCLAN_EVENT, senderId) == 16 && offsetof(sCLAN_EVENT, account) == 20 &&
              offsetof(sCLAN_EVENT, text) == 52);
// The texts are cut to their fields, always ended; textLimit bounds how far text is read.
sCLAN_EVENT MakeClanEvent(int32_t targetId, int32_t kind, int32_t senderId, const char* account,
                          const char* text, size_t textLimit);
