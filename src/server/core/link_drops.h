// Players whose client lost its link mid-game. The client replaces a silent or broken link with a
// new connection and sends its link check there, naming its character; until then the player
// keeps his slot without a connection (his record saved as on leaving), and the check takes him
// back where he was. A player whose client does not come back within the grace time leaves.
#pragma once

#include "win32.h"

#include <cstdint>

struct rsPLAYINFO;
struct smCONNECTION;
class MessageReader;

// The client replaces its Main link after 60 s without an answer and looks again every keep-alive
// pass (512 steps, about 7.3 s): 70 s covers the latest check a client that is still running sends.
constexpr DWORD LINK_DROP_GRACE_MS = 70000;

// The connection of the player closes. 1 when he is held for his link (the connection is his no
// more; the caller does no more), 0 when he leaves now: not in the game, a server link, a close
// the server made on purpose, or the server shutting down.
int HoldDroppedPlayer(rsPLAYINFO* player, smCONNECTION* connection);
// The server closes the player's connection itself (a kick, a time-out, a new login of the
// account): he leaves, he is not held.
void MarkClosedOnPurpose(const rsPLAYINFO* player);
// 1 while the slot holds a player waiting for his link.
int IsWaitingForLink(const rsPLAYINFO* player);
// The link check (MSG_LINK_CHECK) on a new connection: the waiting player it names, dropped from
// the same address within the grace time, takes the connection when the check carries his session
// key, and the slot the connection was given goes free. A player in the game whose own connection
// from that address still looks open (his link went silent without closing) is taken the same way,
// with the same key, and that connection closes. Any other check is refused, logged (never with
// its key), and its connection closed. 1.
int TakeLinkCheck(rsPLAYINFO* player, const MessageReader& message);

// A new session key for the player entering the game (random bytes); the one he had goes. 1, or 0
// for a player outside the table.
int IssueSessionKey(const rsPLAYINFO* player);
// The player's session key into out (SESSION_KEY_SIZE bytes): 1, or 0 (out zero) when he has none.
int CopySessionKey(const rsPLAYINFO* player, uint8_t* out);
// The slot's key is wiped: its player left, or the slot is given to a new connection.
void ForgetSessionKey(const rsPLAYINFO* player);
// The client's word that its player quits: said in the log, and his link's close then frees him at
// once instead of holding him for a link check.
int TakeQuitNotice(rsPLAYINFO* player, const MessageReader& message);
// The slow upkeep of the slot: a waiting player whose grace time has passed leaves. 1 when he left.
int ReleaseIfGraceOver(rsPLAYINFO* player, DWORD now);
// A new login of his account or character: the waiting player leaves first, so that the login
// loads the record he left. 1 when he was waiting.
int ReleaseWaitingPlayer(rsPLAYINFO* player);
// The shutdown: every waiting player leaves, as a player does whose connection closes. Their count.
int ReleaseWaitingPlayers();
