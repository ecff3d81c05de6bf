// The client's way in: the login with its answers (the character list and the server list, or a
// refusal code), creating and deleting characters of the logged-in account, and entering the world
// with one of them. The handlers are rows of the client intake, which has checked each message's
// size, the connection's state and the fields that name the sender before they run.
#pragma once

#include "net/area_links.h"    // MSG_CHAR_INFO, CHAR_INFO_SIZE
#include "net/login_request.h" // the login record's codes and LOGIN_TEXT_SIZE

#include "win32.h"

#include <cstdint>

struct rsPLAYINFO;
class MessageReader;

// The login record of the login and of the two character requests.
constexpr int LOGIN_REQUEST_SIZE = 500;
constexpr int LOGIN_ACCOUNT_OFFSET = 20;
constexpr int LOGIN_SECOND_TEXT_OFFSET = 52;
// Where the description of the player's machine starts: never echoed, logged or stored.
constexpr int LOGIN_MACHINE_OFFSET = 84;
constexpr int CHARACTER_ANSWER_RESULT = 12;

// A refused login: the code at LOGIN_RESULT_CODE.
constexpr uint32_t MSG_LOGIN_RESULT = 0x48470023;
constexpr int LOGIN_RESULT_SIZE = 24;
constexpr int LOGIN_RESULT_CODE = 12;

// The game-server list: the server's name, the server time, the clan ticket, the clan row's flag
// and the row count, then rows of three links each (and the clan row after them).
constexpr uint32_t MSG_SERVER_LIST_ANSWER = 0x484700C0;
constexpr int SERVER_LIST_HEADER = 44;
constexpr int SERVER_LIST_ROW = 108;
constexpr int SERVER_LIST_NAME_SIZE = 16;
constexpr int SERVER_LIST_TIME = 24;
constexpr int SERVER_LIST_TICKET = 28;
constexpr int SERVER_LIST_CLAN_FLAG = 36;
constexpr int SERVER_LIST_COUNT = 40;
constexpr int SERVER_LIST_NEW_ACCOUNT = SERVER_LIST_NEW_ACCOUNT_OFFSET;

constexpr int CLIENT_VERSION_SIZE = 52;
constexpr int CLIENT_VERSION_NAME = 20;
constexpr int CHAR_ID_SIZE = 16;
constexpr int GAME_START_SIZE = 16;
constexpr int GAME_START_ACK_SIZE = 24;
// The server's request for a client's own character information: +8 a revision to compare.
constexpr int REQUEST_CHAR_INFO_SIZE = 24;
constexpr int GAME_START_ACK_SERIAL = 8;
constexpr int CHAR_INFO_UNIT = 8;
constexpr int CHAR_INFO_SERIAL = 472;
constexpr int CHAR_INFO_POSITION = 476;

// A login's password hash is checked (or made) by the login hashing thread, off the window thread,
// which the thread's finished job then reaches as this posted message (lParam: the job); the login
// goes on there as it would have gone on at once. A second login request on a connection whose login
// is being hashed is dropped, as one on a logged-in connection is; a connection that goes meanwhile
// takes its login with it.
constexpr UINT WM_LOGIN_HASHED = WM_USER + 121;
LRESULT OnLoginHashed(LPARAM job);
// The player slot's login being hashed, if any, is forgotten (its player leaves).
void ForgetPendingLogin(const rsPLAYINFO* player);
// 1 while the slot's login waits for its hash to be checked.
int IsLoginBeingChecked(const rsPLAYINFO* player);
// Waits until the login hashing thread has no job left, finished jobs posted (tests).
void WaitForLoginHashes();
// Ends the login hashing thread once its jobs are done (the server's shutdown; a later login starts
// it again).
void StopLoginHashing();

// The intake's handlers (see client_intake.h): 1 when handled, 0 when dropped unchanged.
int TakeLoginRequest(rsPLAYINFO* player, const MessageReader& message);
int TakeCreateCharacter(rsPLAYINFO* player, const MessageReader& message);
int TakeDeleteCharacter(rsPLAYINFO* player, const MessageReader& message);
int TakeClientVersion(rsPLAYINFO* player, const MessageReader& message);
int TakeGameStartAck(rsPLAYINFO* player, const MessageReader& message);
int TakeCharInfo(rsPLAYINFO* player, const MessageReader& message);

// 1 when a login from this host-order address may make an unknown account: the local-play setting
// is on and the address is this machine's own (127.0.0.0/8).
int MayCreateOnLogin(uint32_t hostAddress);

// The server list for this server's own address and port, serverTime in calendar seconds, and
// whether the login it answers made its account; its size. out: SERVER_LIST_HEADER + two rows.
int BuildServerList(uint8_t* out, uint32_t serverTime, int madeAccount = 0);
