// What the scripted peer answers for the socket, rune-stone and rune compound windows: the orders
// that open them ("/peer socket", "/peer runes", "/peer compound" in the game's chat) and fixed
// answers to their requests, as a server would give them.
#pragma once

#include "support/scripted_peer.h"

#include <string>

namespace net_test {

// The server's order that opens the socket (14) or rune-stone (15) window, free of fee or not.
std::vector<BYTE> MakeSocketWindowOrder(int32_t windowId, int32_t freeOfFee);
// The server's order that opens the rune compound window.
std::vector<BYTE> MakeCompoundWindowOrder();
// The order for one of the chat lines above; none for another line.
PeerReplies AnswerProcessingChat(const std::string& line);
// The answer to MSG_SOCKET_REQUEST: the request sent back as the result, the main item's next
// socket opened (socket window) or the rune set into its socket (rune-stone window).
PeerReplies AnswerSocketRequest(const PeerMessage& request);
// The answer to MSG_COMPOUND_REQUEST: a success (result 0).
PeerReplies AnswerCompoundRequest(const PeerMessage& request);

} // namespace net_test
