// Requests of the client to its servers built here: each gives 1 when the message was handed to
// the send path and 0 when it was refused or its link is absent.
#pragma once

#include "net/message_codes.h"
#include "protocol/request_layouts.h"
#include "net/message_codes.h"
#include "protocol/link_messages.h"
#include "protocol/progress_messages.h"
#include "messages/skill_requests.h" // the window-open report
#include "win32_types.h"

#include <cstdint>

struct smCONNECTION;
struct smUNIT;

// Asks the server on the connection for a unit's information: 24 bytes, plain, the unit id at
// 8; nothing when the connection has no socket.
int SendCharInfoRequest(smCONNECTION* connection, int unitId);

// The position thinning: the calls counted, and the last position sent with its field.
constexpr int POSITION_THIN_RADIUS2 = 4096; // squared whole units
struct sPOSITION_THINNING {
    uint32_t calls;
    int32_t sent; // a position went out since the start
    int32_t x, z;
    int32_t fieldNumber;
};
extern sPOSITION_THINNING PositionThinning;
// The version number the client tells the Data server it speaks.
constexpr int CLIENT_VERSION_NUMBER = 10121;

// The tick count when the character request went out (SendClientVersion); 0 when no answer is
// awaited. The network upkeep ends the game when the answer is 10 s late.
extern DWORD CharRequestWaitStart;

// The own character's information message: the 464-byte block, the id and the position.
sCHAR_INFO BuildCharInfo();
// The own character's information to every link: 504 bytes; 1.
int SendCharInfo();
int ResendCharInfo();
int SendLevelStatus();
// The level, the clan code and the status bytes to every link (and Data when its clan is the
// active one); 1.
int SendCharStatus();
int SendClientReady(int value);
int SendClientReadyOn(int value, smCONNECTION* connection);
// Tells the Data server which address a link (1 Main, 2 User, 3 Extend) is connected to.
int SendLinkInfo(int linkKind, smCONNECTION* connection);
// The character request on the Data link; it starts the answer wait.
int SendClientVersion(const char* name);
int SendPremiumTime(const char* text, int first, int second);
int SendNetMode(int value);
int SendClanTimeStamp();
int SendEffectAt(int kind, int first, int second, int third);
int SendRemovedItemCount(int count);
// The generic 24-byte requests: a at 12, b at 8, c at 16, d at 20.
int SendAreaCommand(uint32_t code, int a, int b, int c, int d);
int SendDataCommand(uint32_t code, int a, int b, int c, int d);
int SendUserCommand(uint32_t code, int a, int b, int c, int d);
// The report of the own death (DEATH_REPORT_...): the data link's copy to Data, the others to the
// area link.
int SendDeathReport(int kind, int unitId, int value);
// MSG_GAME_COMMAND on the links its sub-command belongs to: the result of the last send.
int SendGameCommand(int subCommand, int a, int b, int c);
// The arena event command on the area link; a successful send takes the player to field 32.
int SendAreaEventCommand(int subCommand, int a, int b);
// The own position to Main, Extend and, in area mode, the other stage's area link; 1.
int SendPlayerPosition(smUNIT* unit);
int UpdatePlayerPosition();
// Connections that "every link" reaches, in order, repeats included: their count.
int GetEveryLinkConnections(smCONNECTION* out[6]);
