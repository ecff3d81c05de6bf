// Clients that read too slowly for what the server sends them. No state change waits on an answer
// that may be dropped: a request from a connection whose share of the pending send ring has no
// room left for its answers is refused before anything moves, and a connection that lost a message
// all the same (the ring refused it) is closed, its player leaving with a record that keeps what the
// server did for him; his client learns it at its next login.
#pragma once

struct smCONNECTION;

// The answers a request may bring at most: the room its connection's share must have for it.
constexpr int ANSWER_ROOM = 16;

// Whether a request that came on the connection may be served: its share of the ring has room for
// ANSWER_ROOM more messages, and none of its messages was refused.
bool CanTakeAnswers(smCONNECTION* connection);
// Main thread, in the server's update: closes, each with a log line, the players' connections that
// the ring refused a message since the last look (the player leaves as on the server's own close).
// The connections closed.
int CloseConnectionsThatLostMessages();
