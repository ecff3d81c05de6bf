// The client's way in: the login with its answers (the character list and the server list, or a
// refusal code), creating and deleting characters of the logged-in account, and entering the world
// with one of them. The handlers are rows of the client intake, which has checked each message's
// size, the connection's state and the fields that name the sender before they run.
#pragma once

#include "protocol/link_messages.h"     // the link set-up's layouts
#include "protocol/login_messages.h"    // the login record, its answers and the two lists
#include "protocol/progress_messages.h" // the character's id, the game start and its answer
#include "win32.h"

#include <cstdint>

struct rsPLAYINFO;
class MessageReader;

// A login's password hash is checked (or made) by a thread of the login hashing pool, off the window
// thread, which the finished job then reaches as this posted message (lParam: the job); the login
// goes on there as it would have gone on at once; one whose account's hash changed meanwhile goes back
// to the pool to be checked against the hash of now. The pool's threads are few (the hashes must leave
// the world step its cores) and at most LoginHashQueueLimit logins wait for one: a login past that
// is answered LOGIN_SERVER_BUSY at once, its password wiped, and may be tried again. A second login request
// on a connection whose login is being hashed is dropped, as one on a logged-in connection is; a connection
// that goes meanwhile takes its login with it.
constexpr UINT WM_LOGIN_HASHED = WM_USER + 121;
constexpr int LOGIN_HASH_THREADS = 2;
// Logins waiting for a hashing thread: each takes a core for a twentieth to a tenth of a second at
// the default cost, so a full queue is already seconds of waiting.
constexpr int LOGIN_HASH_QUEUE_MAX = 64;
extern int LoginHashQueueLimit; // LOGIN_HASH_QUEUE_MAX; tests make it small
// Logins waiting for a hashing thread now (not those being hashed).
int CountWaitingLoginHashes();
namespace login_hashing {
// Test seam: while held the pool's threads take no job (the queue fills as under load).
void HoldHashes(bool held);
} // namespace login_hashing
LRESULT OnLoginHashed(LPARAM job);
// The player slot's login being hashed, if any, is forgotten (its player leaves).
void ForgetPendingLogin(const rsPLAYINFO* player);
// 1 while the slot's login waits for its hash to be checked.
int IsLoginBeingChecked(const rsPLAYINFO* player);
// Waits until the login hashing pool has no job left, finished jobs posted (tests).
void WaitForLoginHashes();
// Ends the login hashing threads once their jobs are done (the server's shutdown; a later login
// starts them again).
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
// whether the login it answers made its account; its head.size bytes are the message. With a clan
// web host set it carries the clan row: the host with the port (the server's own clan web service's
// when it runs), as "host:port" unless the port is 80, since the client's pages put the host alone
// into their addresses; and the login's clan web ticket.
sGAME_SERVER_LIST BuildServerList(uint32_t serverTime, int madeAccount = 0, int32_t clanTicket = 0);
