// The castle's settings message in its three forms (the tax the client knows, the castle menu's
// settings both ways, the siege's score board), and the siege data: the players a monster's area
// attack hit, which the client keeps for the next hit effect.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_CASTLE_SETTINGS = 0x503220C0; // both ways, by its kind at +12
constexpr uint32_t MSG_SIEGE_DATA = 0x503220E0;      // server to client

// The kind at +12.
constexpr int32_t CASTLE_SETTINGS_TAX_QUERY = 0; // client: the tax it knows, answered when it changed
constexpr int32_t CASTLE_SETTINGS_MENU = 1;      // the castle menu's settings, both ways
constexpr int32_t CASTLE_SETTINGS_SCORES = 2;    // server: the siege's score board

// The tax query, 24 bytes.
struct sCASTLE_TAX_QUERY {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t kind;    // +12 CASTLE_SETTINGS_TAX_QUERY
    int32_t percent; // +16 the tax the client shows
    int32_t unused20;
};
constexpr int CASTLE_TAX_QUERY_SIZE = 24;
static_assert(sizeof(sCASTLE_TAX_QUERY) == CASTLE_TAX_QUERY_SIZE);
static_assert(offsetof(sCASTLE_TAX_QUERY, kind) == 12 && offsetof(sCASTLE_TAX_QUERY, percent) == 16);
sCASTLE_TAX_QUERY MakeCastleTaxQuery(int32_t percent);

constexpr int CASTLE_SETTINGS_TOWERS = 6;
constexpr int CASTLE_SETTINGS_SOLDIER_KINDS = 3;

// The castle menu's settings, 84 bytes: the owner clan's client sends the ones it chose, the
// server sends the stored ones to open the menu.
struct sCASTLE_SETTINGS_MESSAGE {
    smPACKET_HEADER head;
    int32_t value; // +8 the client's value; 0 from the server
    int32_t kind;  // +12 CASTLE_SETTINGS_MENU
    int32_t query; // +16
    int32_t unused20;
    int32_t tax;                                     // +24 percent
    int16_t towers[CASTLE_SETTINGS_TOWERS];          // +28 each tower's kind
    int16_t unused40[6];                             // +40
    uint8_t soldiers[CASTLE_SETTINGS_SOLDIER_KINDS]; // +52 the count of each kind
    uint8_t unused55;                                // +55
    int32_t option;                                  // +56 the owner clan's castle option
    int32_t spent;                                   // +60 what the client says it spent
    int32_t ownerClan;                               // +64 the server's
    int32_t unused68[4];                             // +68
};
constexpr int CASTLE_SETTINGS_SIZE = 84;
static_assert(sizeof(sCASTLE_SETTINGS_MESSAGE) == CASTLE_SETTINGS_SIZE);
static_assert(
    offsetof(sCASTLE_SETTINGS_MESSAGE, value) == 8 && offsetof(sCASTLE_SETTINGS_MESSAGE, kind) == 12 &&
    offsetof(sCASTLE_SETTINGS_MESSAGE, query) == 16 && offsetof(sCASTLE_SETTINGS_MESSAGE, tax) == 24 &&
    offsetof(sCASTLE_SETTINGS_MESSAGE, towers) == 28 && offsetof(sCASTLE_SETTINGS_MESSAGE, soldiers) == 52 &&
    offsetof(sCASTLE_SETTINGS_MESSAGE, option) == 56 && offsetof(sCASTLE_SETTINGS_MESSAGE, spent) == 60 &&
    offsetof(sCASTLE_SETTINGS_MESSAGE, ownerClan) == 64);

constexpr int CASTLE_SCORE_CLANS = 10;

// The siege's score board, 176 bytes: the clans that dealt the most damage to the crystal, best
// first, without the owner clan.
struct sCASTLE_SCORES_MESSAGE {
    smPACKET_HEADER head;
    int32_t serverNumber; // +8
    int32_t kind;         // +12 CASTLE_SETTINGS_SCORES
    int32_t unused16[4];
    int32_t crystalId;                     // +32
    int32_t tick;                          // +36 the server's clock
    int32_t total;                         // +40 all the damage dealt
    uint8_t towerCounts[4];                // +44
    int32_t unused48[2];                   // +48
    int32_t clanCodes[CASTLE_SCORE_CLANS]; // +56
    int32_t damage[CASTLE_SCORE_CLANS];    // +96 the score the client shows
    int32_t values[CASTLE_SCORE_CLANS];    // +136
};
constexpr int CASTLE_SCORES_SIZE = 176;
static_assert(sizeof(sCASTLE_SCORES_MESSAGE) == CASTLE_SCORES_SIZE);
static_assert(offsetof(sCASTLE_SCORES_MESSAGE, serverNumber) == 8 &&
              offsetof(sCASTLE_SCORES_MESSAGE, kind) == 12 &&
              offsetof(sCASTLE_SCORES_MESSAGE, crystalId) == 32 &&
              offsetof(sCASTLE_SCORES_MESSAGE, tick) == 36 && offsetof(sCASTLE_SCORES_MESSAGE, total) == 40 &&
              offsetof(sCASTLE_SCORES_MESSAGE, towerCounts) == 44 &&
              offsetof(sCASTLE_SCORES_MESSAGE, clanCodes) == 56 &&
              offsetof(sCASTLE_SCORES_MESSAGE, damage) == 96 &&
              offsetof(sCASTLE_SCORES_MESSAGE, values) == 136);

// The siege data: the monster at +8, the count at +40 and the ids from +44. The client keeps the
// first SIEGE_DATA_SIZE bytes of a message that holds them and drops a shorter one, so the server
// sends the whole block whatever the count (the ids it has, zeros after); the client's hit effect
// reads at most SIEGE_DATA_READ_IDS of them.
constexpr int SIEGE_DATA_IDS = 42;
constexpr int SIEGE_DATA_READ_IDS = 32;
struct sSIEGE_DATA {
    smPACKET_HEADER head;
    int32_t unitId; // +8 the monster
    int32_t unused12[7];
    int32_t count;               // +40
    int32_t ids[SIEGE_DATA_IDS]; // +44 the players hit, the target first
};
constexpr int SIEGE_DATA_SIZE = 212;
static_assert(sizeof(sSIEGE_DATA) == SIEGE_DATA_SIZE);
static_assert(offsetof(sSIEGE_DATA, unitId) == 8 && offsetof(sSIEGE_DATA, count) == 40 &&
              offsetof(sSIEGE_DATA, ids) == 44);
// The block with the first n ids (cut at SIEGE_DATA_IDS).
sSIEGE_DATA MakeSiegeData(int32_t unitId, const int32_t* ids, int n);
