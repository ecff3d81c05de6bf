// The one intake of client messages: the receive checks shared with the client's dispatcher, then
// one table with a row per code a client may send (its sizes, the state the connection needs, the
// fields that must name the sender, and the handler). A message that fails any of them is dropped
// whole, before its handler runs.
#pragma once

#include "win32.h"

#include <cstdint>

struct smRECV_RECORD;
struct rsPLAYINFO;
class MessageReader;

// The states of a connection, each including the ones before it.
enum { CLIENT_CONNECTED = 0, CLIENT_LOGGED_IN = 1, CLIENT_IN_GAME = 2 };

// What a field of a message says of its sender; it must be the connection's own.
enum { SENDER_NONE = 0, SENDER_SERIAL, SENDER_ACCOUNT, SENDER_NAME };
constexpr int SENDER_FIELDS = 4;
constexpr int SENDER_TEXT_SIZE = 32;
struct sSENDER_FIELD {
    int16_t offset;
    int16_t kind; // SENDER_*
};

// A handler works on the connection's own player record; it reads the message only through the
// reader. 0 when it found the message malformed (having changed nothing), else 1.
typedef int (*CLIENT_MESSAGE_HANDLER)(rsPLAYINFO* player, const MessageReader& message);
struct sCLIENT_MESSAGE_HANDLER {
    uint32_t code;
    int32_t minSize, maxSize;
    int32_t state; // CLIENT_*
    CLIENT_MESSAGE_HANDLER handler;
    sSENDER_FIELD sender[SENDER_FIELDS];
};
// Every row, sorted by code.
const sCLIENT_MESSAGE_HANDLER* GetClientMessageHandlers(int* count);
const sCLIENT_MESSAGE_HANDLER* FindClientMessageHandler(uint32_t code);
// The state the player's record is in.
int ClientStateOf(const rsPLAYINFO* player);
// 1 when every sender field of the row names the player (a field outside the message never does).
int NamesItsSender(const sCLIENT_MESSAGE_HANDLER& row, const rsPLAYINFO* player,
                   const MessageReader& message);

// One whole message handed over by the socket layer (WM_USER+11), on the window thread: stamps the
// player's last-heard time, checks and handles it inside csServerUpdate. 1 when handled, 0 when
// dropped.
LRESULT HandleClientMessage(smRECV_RECORD* record);
// Messages dropped so far, and the messages handled.
extern int nDroppedClientMessages;
extern int nHandledClientMessages;
