// What the record module sends out: messages to a player's client and numbered reports to the
// event hook. Both pass one point each, so the server's tests can see them.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct smCONNECTION;

// Sends through the connection (queued when busy); 0 without one. Tests may set the hook to see
// what goes out; unset, the connection's own send path is used.
typedef int (*RECORD_SEND_HOOK)(smCONNECTION* connection, const void* message, int length);
extern RECORD_SEND_HOOK RecordSendHook;
int rsSendToConnection(smCONNECTION* connection, const void* message, int length);

// The reports of the record module, kept for the server's display: how many were made and the
// last few (their texts cut to 32 bytes).
constexpr int RECORD_EVENT_KEPT = 16;
struct sRECORD_EVENT {
    int32_t kind, value1, value2, value3, value4;
    char text[32];
};
struct sRECORD_EVENTS {
    int32_t count;
    sRECORD_EVENT last[RECORD_EVENT_KEPT]; // ring, entry count % RECORD_EVENT_KEPT is the next
};
extern sRECORD_EVENTS RecordEvents;
// One report to the event hook.
void rsReportEvent(rsPLAYINFO* player, int kind, int value1, int value2, int value3,
                   const char* text = nullptr, int value4 = 0);
// How many of the kept reports are of that kind.
int CountRecordEvents(int kind);

// Event kinds the record module reports.
enum {
    EVENT_RECORD_ITEM = 8000,
    EVENT_RECORD_MONEY = 8010,
    EVENT_WAREHOUSE_UNCHANGED = 8011,
    EVENT_WAREHOUSE_NEGATIVE_MONEY = 8012,
    EVENT_SAVE_REFUSED = 8020,     // a save that holds what the player cannot have (record_holdings.h)
    EVENT_POTIONS_LEFT_OUT = 8021, // potions of a kept save beyond the server's counts, cut off
    EVENT_SKILLS_TRIMMED = 8022,   // skill levels of a kept save beyond those paid for, taken back
    EVENT_ITEM_HELD_TWICE = 8070,
    EVENT_MONSTER_RECORD = 8730,
    EVENT_POTIONS_USED = 8800,
    EVENT_MONEY_NOT_KEPT = 11110,
};
