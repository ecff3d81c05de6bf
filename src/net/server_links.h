// The server links over the connection table: Main (the game and its clock), Data (login,
// character record, saving, items and money), User (attacks, chat and trade) and Extend (an
// optional further server that falls back to User). Links whose servers are the same host share
// one connection. This module connects, selects, watches, replaces and closes them, tells the
// player when one is lost and sends the keep-alive messages. The area links are in
// area_links.h. Any link may be null at any time: send through LinkSend (send_path.h).
#pragma once

#include "protocol/keep_alive.h"
#include "protocol/link_messages.h"
#include "win32_types.h"

#include <cstdint>

struct smCONNECTION;

// Introduces a replacement link to its server: the link check, plain, the value at 12 and the
// session key the server gave at the game's entry after it. 1 when the send path took it, 0 when it
// was refused or the link is absent.
int SendLinkCheck(int value, smCONNECTION* connection);
// The session key of the game the player is in, as the character's id message brought it; null
// forgets it (wiped). It lives in memory only, until the links are closed or a new key comes.
void SetLinkSessionKey(const uint8_t* key);
// The quit's word to the server on the connection, with the own character's id.
int SendQuitNotice(int ownId, smCONNECTION* connection);

extern smCONNECTION* lpConnMain;
extern smCONNECTION* lpConnData;
extern smCONNECTION* lpConnUser;
extern smCONNECTION* lpConnExtend;

enum { LINK_MAIN = 0, LINK_DATA = 1, LINK_USER = 2, LINK_EXTEND = 3, LINK_COUNT = 4 };

// Host used for Main when the engine configuration names none.
constexpr char DEFAULT_MAIN_HOST[] = "127.0.0.1";
constexpr int LINK_HOST_SIZE = 32;

// Link timing, milliseconds of the tick count.
constexpr DWORD KEEP_ALIVE_MIN_GAP = 4000;  // between two keep-alive passes
constexpr DWORD LINK_SILENCE_LIMIT = 14000; // without any message: the link is replaced
constexpr DWORD LINK_ANSWER_LIMIT = 60000;  // without a keep-alive echo: replaced
constexpr DWORD DATA_ANSWER_LIMIT = 120000; // the Data link is never replaced: the game ends

// What the links were connected with, and their timers.
struct sSERVER_LINK_STATE {
    char host[LINK_COUNT][LINK_HOST_SIZE]; // last connected with
    int32_t port[LINK_COUNT];
    // Stamped by the receive entry for every message a link delivers; 0 = never.
    DWORD recvTime[LINK_COUNT];
    // Set when the link's keep-alive echo arrives (Main also by the game start); Data, User and
    // Extend also when a keep-alive goes out while it is 0.
    DWORD answerTime[LINK_COUNT];
    int32_t mainReconnects;
    int32_t userReconnects;
    // The server time carried by the game start and the tick count at its arrival; a tick of 0
    // means the game has not started and no keep-alive pass runs.
    DWORD serverTime;
    DWORD serverTimeTick;
    int32_t keepAliveCounter;
    DWORD lastPassTime;
    int32_t mainSharesData; // Main was made from the Data connection by SelectGameServerLinks
    // The first 24 bytes of the last data-state message of the Data link (cleared whenever the
    // Data link connects).
    BYTE dataState[DATA_STATE_SIZE];
};
extern sSERVER_LINK_STATE ServerLinks;

// The disconnect notice the HUD shows while DisconnectTime is set (the client ends 5 s later).
// Reasons: 0 a link closed or the server said so; 1 Main could not be replaced; 2 the Data link
// did not answer for 120 s; 3 User or Extend could not be replaced; 4 a notice window message
// (our queue takes none from other processes, so 4 is never set by one).
extern int DisconnectReason;
extern DWORD DisconnectTime;

// Fills every missing link from the engine configuration: Main (the default host without one, the
// port-server port without a port), then Data, User and Extend, each sharing Main unless its host
// is set and differs from Main's (ignoring case). lpConnMain when Main, Data and User are set.
smCONNECTION* ConnectServerLinks();
// Connects the Data link for the login (the configured Data host at the downloaded Data port):
// the link, or null when it already exists, no host is set or the connect failed.
smCONNECTION* ConnectDataLink();
// The player chose a game server: Main may reuse Data (same host and port), User and Extend
// reuse Main (same host and port; Extend also without a host). lpConnMain, or null when one
// could not be made.
smCONNECTION* SelectGameServerLinks(const char* mainHost, int mainPort, const char* userHost, int userPort,
                                    const char* extendHost, int extendPort);
smCONNECTION* SelectMainUserLinks(const char* mainHost, int mainPort, const char* userHost, int userPort);
// 1 Main; 2 User; 3 Extend unless unset or the Main connection, then User; 11 and 12 the area
// links of field slots 0 and 1; anything else null.
smCONNECTION* GetConnectionByType(int serverType);
// The link for the field the own character stands in; null off a stage.
smCONNECTION* GetAreaConnection();
int CloseAllServerLinks();
int CloseGameServerLinks();
// A connection closes (NotifyConnectionClosed, on whichever thread closes): clears the links that
// used the connection and tells the player. 1.
int OnConnectionClosed(smCONNECTION* connection);
// Tests a data-state block (word 2 server full, word 3 the lowest client version accepted) and
// reports 1 (client outdated), 2 (server full) or 0 as the login status.
void ApplyDataState(const void* block);
// The keep-alive and reconnect pass, on every 512th logic step: 1 after a full pass, 0 when it
// did nothing or gave up.
int KeepAliveAndReconnect();

// Peer connections (nothing in the client starts them: the window messages that would come from
// another process never arrive).
int ConnectPeer(DWORD address);
int StartConnectPeerThread(DWORD address);
int StartCloseConnectionThread(smCONNECTION* connection);

// Closes a connection once no link (named or area) points to it any more; 1 when it was closed.
int CloseIfUnlinked(smCONNECTION* connection);
