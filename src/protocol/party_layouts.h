// The party's messages as both sides lay them out: the member list and the members' positions the
// server sends (the leader's client hands the positions on to the servers behind its other links,
// which rebuild its party from them), the invitation, its accept and the end of the party; and the
// list of players around a caster that a party skill reaches (MSG_AREA_PLAYERS).
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_PARTY_LIST = 0x484700A0;    // server to the members
constexpr uint32_t MSG_PROMPT = 0x484700A1;        // the invitation, server to the one invited
constexpr uint32_t MSG_PROMPT_ACCEPT = 0x484700A2; // client to server, User link
constexpr uint32_t MSG_PARTY_UPDATE = 0x484700A3;  // the positions: server to the members, and back
constexpr uint32_t MSG_PARTY_CLEAR = 0x484700A4;   // the party ended or the member left
constexpr uint32_t MSG_AREA_PLAYERS = 0x50320A00;  // a party skill: caster to server, server to the others

constexpr int PARTY_MEMBERS_MAX = 6;

// A member's state, as the positions carry it and as a list row ends with it.
struct sPARTY_MEMBER_STATE {
    int32_t id;      // +0 the member's serial
    int32_t level;   // +4
    int16_t life;    // +8
    int16_t lifeMax; // +10
    int32_t x;       // +12
    int32_t z;       // +16
    int32_t value;   // +20 a player value of the member's; the client reads no further than +19
};
static_assert(sizeof(sPARTY_MEMBER_STATE) == 24);
static_assert(offsetof(sPARTY_MEMBER_STATE, level) == 4 && offsetof(sPARTY_MEMBER_STATE, life) == 8 &&
              offsetof(sPARTY_MEMBER_STATE, lifeMax) == 10 && offsetof(sPARTY_MEMBER_STATE, x) == 12 &&
              offsetof(sPARTY_MEMBER_STATE, z) == 16 && offsetof(sPARTY_MEMBER_STATE, value) == 20);

constexpr int PARTY_ROW_NAME = 32;
constexpr int PARTY_ROW_MODEL = 64;

// A row of the member list: the texts are zero-ended within their fields.
struct sPARTY_LIST_ROW {
    char name[PARTY_ROW_NAME];       // +0
    char bodyModel[PARTY_ROW_MODEL]; // +32
    char headModel[PARTY_ROW_MODEL]; // +96
    sPARTY_MEMBER_STATE state;       // +160
};
static_assert(sizeof(sPARTY_LIST_ROW) == 184);
static_assert(offsetof(sPARTY_LIST_ROW, bodyModel) == 32 && offsetof(sPARTY_LIST_ROW, headModel) == 96 &&
              offsetof(sPARTY_LIST_ROW, state) == 160);

// MSG_PARTY_LIST: the count at +44 and as many rows from +48, the leader's first; the size counts
// the rows sent only.
struct sPARTY_LIST {
    smPACKET_HEADER head;
    int32_t leaderId; // +8
    int32_t unused[8];
    int32_t count;                           // +44
    sPARTY_LIST_ROW rows[PARTY_MEMBERS_MAX]; // +48
};
constexpr int PARTY_LIST_HEADER = 48;
static_assert(offsetof(sPARTY_LIST, leaderId) == 8 && offsetof(sPARTY_LIST, count) == 44 &&
              offsetof(sPARTY_LIST, rows) == PARTY_LIST_HEADER);
constexpr int PartyListSize(int rows) {
    return PARTY_LIST_HEADER + static_cast<int>(sizeof(sPARTY_LIST_ROW)) * rows;
}

// MSG_PARTY_UPDATE: the count at +16 and the rows from +20; the server sends all six rows' room.
struct sPARTY_POSITIONS {
    smPACKET_HEADER head;
    int32_t leaderId; // +8
    int32_t unused12;
    int32_t count;                               // +16
    sPARTY_MEMBER_STATE rows[PARTY_MEMBERS_MAX]; // +20
};
constexpr int PARTY_POSITIONS_HEADER = 20;
constexpr int PARTY_POSITIONS_SIZE = 164;
static_assert(sizeof(sPARTY_POSITIONS) == PARTY_POSITIONS_SIZE);
static_assert(offsetof(sPARTY_POSITIONS, leaderId) == 8 && offsetof(sPARTY_POSITIONS, count) == 16 &&
              offsetof(sPARTY_POSITIONS, rows) == PARTY_POSITIONS_HEADER);

// The list or the positions of a received message of size bytes, into *out (zeroed first): the
// rows the message holds of those it counts, never above the six; -1 when it is shorter than its
// head. A count below 0 holds none.
int ReadPartyList(const void* message, int size, sPARTY_LIST* out);
int ReadPartyPositions(const void* message, int size, sPARTY_POSITIONS* out);

// MSG_PARTY_CLEAR: the member is out of the party; the client reads no word of it.
struct sPARTY_CLEAR {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t leaderId; // +12 the leader of the party left
    int32_t unused[2];
};
constexpr int PARTY_CLEAR_SIZE = 24;
static_assert(sizeof(sPARTY_CLEAR) == PARTY_CLEAR_SIZE);
static_assert(offsetof(sPARTY_CLEAR, leaderId) == 12);

// MSG_PROMPT, the invitation: the inviter's serial at +12 (the value the client's accept sends
// back) and his name from +20, zero-ended. The client reads the text from +20 up to
// PARTY_INVITE_TEXT_MAX bytes or the end of the message, whichever comes first.
struct sPARTY_INVITE {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t inviterId; // +12
    int32_t unused16;
    char name[32]; // +20
};
constexpr int PARTY_INVITE_SIZE = 52;
constexpr int PARTY_INVITE_TEXT_MAX = 128;
static_assert(sizeof(sPARTY_INVITE) == PARTY_INVITE_SIZE);
static_assert(offsetof(sPARTY_INVITE, inviterId) == 12 && offsetof(sPARTY_INVITE, name) == 20);

// MSG_PROMPT_ACCEPT: the value of the invitation taken, the inviter's serial, at +12.
struct sPROMPT_ACCEPT {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t inviterId; // +12
    int32_t unused[2];
};
constexpr int PROMPT_ACCEPT_SIZE = 24;
static_assert(sizeof(sPROMPT_ACCEPT) == PROMPT_ACCEPT_SIZE);
static_assert(offsetof(sPROMPT_ACCEPT, inviterId) == 12);

sPARTY_CLEAR MakePartyClear(int32_t leaderId);
sPARTY_INVITE MakePartyInvite(int32_t inviterId, const char* name);
sPROMPT_ACCEPT MakePromptAccept(int32_t inviterId);

// MSG_AREA_PLAYERS: the skill and its values, the caster's class, and the ids it reaches from
// +36, the caster's first; the size counts the ids sent only.
constexpr int AREA_PLAYERS_MAX_IDS = 8; // the own id and seven others
struct sAREA_PLAYERS {
    smPACKET_HEADER head;
    int32_t number;                    // +8 the skill number
    int32_t level;                     // +12 1..10
    int32_t a, b;                      // +16, +20 the values an area attack is given
    int32_t c;                         // +24
    int32_t classCode;                 // +28 the caster's class
    int32_t count;                     // +32
    int32_t ids[AREA_PLAYERS_MAX_IDS]; // +36
};
constexpr int AREA_PLAYERS_HEADER = 36;
static_assert(sizeof(sAREA_PLAYERS) == AREA_PLAYERS_HEADER + 4 * AREA_PLAYERS_MAX_IDS);
static_assert(offsetof(sAREA_PLAYERS, number) == 8 && offsetof(sAREA_PLAYERS, level) == 12 &&
              offsetof(sAREA_PLAYERS, a) == 16 && offsetof(sAREA_PLAYERS, b) == 20 &&
              offsetof(sAREA_PLAYERS, c) == 24 && offsetof(sAREA_PLAYERS, classCode) == 28 &&
              offsetof(sAREA_PLAYERS, count) == 32 && offsetof(sAREA_PLAYERS, ids) == AREA_PLAYERS_HEADER);
constexpr int AreaPlayersSize(int ids) {
    return AREA_PLAYERS_HEADER + 4 * ids;
}
// The message with its first n ids (cut at AREA_PLAYERS_MAX_IDS); its size word counts them.
sAREA_PLAYERS MakeAreaPlayers(int32_t number, int32_t level, int32_t a, int32_t b, int32_t c,
                              int32_t classCode, const int32_t* ids, int n);
