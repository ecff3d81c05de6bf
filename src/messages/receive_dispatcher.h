// The receive dispatcher: every server message enters game state through it, on the main thread,
// one at a time. It stamps the link a message came on, applies the receive checks of the wrapped
// form (unwrap, sum, serial), holds messages back while a loader pumps window messages and
// replays them after the next frame, and hands each message to the handler of its code, which
// first tests that the message is long enough for what it reads.
#pragma once

#include "net/protocol.h"
#include "net/received_message.h"

#include <cstdint>

struct smRECV_RECORD;
struct smCONNECTION;
class MessageReader;

// The window procedure's entry for WM_USER+11 (a whole message from a receive thread): stamps
// the links the record's connection serves, takes the player-table lock and dispatches; 1.
int ReceiveMessage(smRECV_RECORD* record);
// 1 when the message was dispatched, held, dropped during a load or ignored as unknown; 0 when it
// was refused (allocation failed, bad size, unwrap or serial check failed, the 0x9001 form, the
// plain form of a message that must come wrapped, or a message its handler found malformed).
int DispatchServerMessage(smRECV_RECORD* record);
// The receive checks, before a handler sees a message: net/received_message.h.
// After each frame: 1 when the held queue is empty or was drained, 0 while a loader pumps.
int ReplayHeldMessages();

// The handler of one code: the least bytes it reads, and what it does with a message at least that
// long. A handler gives 0 when it found the message malformed (and changed nothing), else 1.
typedef int (*MESSAGE_HANDLER)(const MessageReader& message);
struct sMESSAGE_HANDLER {
    uint32_t code;
    int32_t minSize;
    MESSAGE_HANDLER handler;
};
// Every handled code, sorted by code.
const sMESSAGE_HANDLER* GetMessageHandlers(int* count);
const sMESSAGE_HANDLER* FindMessageHandler(uint32_t code);
// The switch of the dispatcher for a checked, unwrapped message from link (null for none):
// 1 when handled or unknown, 0 when dropped as malformed (too short for its code, or refused by
// its handler).
int HandleServerMessage(smCONNECTION* link, const void* message, int size);

// Messages held during a load wait in arrival order: at most HELD_MESSAGE_LIMIT of them, and
// beside those the parts of one character record, which could never be restored if one were
// lost. A message past the limit is dropped.
constexpr int HELD_MESSAGE_LIMIT = 64;
constexpr int HELD_RECORD_PART_ROOM = 14; // RECORD_PART_MAX

// The dispatcher's state.
struct sRECEIVE_DISPATCHER {
    int32_t heldWriteCount;  // messages ever held
    int32_t heldReadCount;   // messages ever replayed; both only grow
    smCONNECTION* relayLink; // the connection that the last area relay used
    // The request senders build some messages here; it carries nothing from one call to the next.
    BYTE scratch[kSendAreaSize];
};
extern sRECEIVE_DISPATCHER ReceiveDispatcher;
// Messages waiting to be replayed.
int HeldMessageCount();
// Frees every held message (at shutdown, and for tests).
void ClearHeldMessages();

// The codes that go stale during a load and are dropped there instead of held.
bool IsDroppedWhileLoading(uint32_t code);
