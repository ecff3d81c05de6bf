// What the scripted peer answers for the item-processing windows: the orders that open them
// ("/peer socket", "/peer runes", "/peer compound", "/peer mix", "/peer aging", "/peer smelting",
// "/peer manufacture", "/peer reset" in the game's chat) and the answers to their requests: the
// server's own mixing and aging rules, a fixed success for the others, as a server would give them.
#pragma once

#include "support/scripted_peer.h"

#include <string>

namespace net_test {

// The server's order that opens the socket (14) or rune-stone (15) window, free of fee or not.
std::vector<BYTE> MakeSocketWindowOrder(int32_t windowId, int32_t freeOfFee);
// The server's order that opens the rune compound window.
std::vector<BYTE> MakeCompoundWindowOrder();
// The order (code, 16 bytes) that opens the craft, aging, smelting, manufacture or item-reset
// window, its value at 12 (200 for the craft window's second state, 1 for the aging window's
// making mode).
std::vector<BYTE> MakeProcessWindowOrder(uint32_t code, int32_t value);
// The order for one of the chat lines above; none for another line.
PeerReplies AnswerProcessingChat(const std::string& line);
// The answer to MSG_SOCKET_REQUEST: the request sent back as a done result, its items unchanged.
PeerReplies AnswerSocketRequest(const PeerMessage& request);
// The answer to MSG_COMPOUND_REQUEST: a success.
PeerReplies AnswerCompoundRequest(const PeerMessage& request);
// The answer to MSG_CRAFT_OPEN (a mix) and to MSG_ITEM_PROCESS (an aging): the record as the
// server's mixing or aging rules leave it. None for a record of another size.
PeerReplies AnswerMixRequest(const PeerMessage& request);
PeerReplies AnswerAgingRequest(const PeerMessage& request);
// The answers to the smelting, manufacture and item-reset requests: the request sent back as a
// success (result 1), carrying the item made of the first material's code, the recipe's expected
// code, or the reset item itself.
PeerReplies AnswerSmeltingRequest(const PeerMessage& request);
PeerReplies AnswerManufactureRequest(const PeerMessage& request);
PeerReplies AnswerItemResetRequest(const PeerMessage& request);
// Has the peer answer the five processing requests above.
void AnswerProcessingRequests(ScriptedPeer& peer);

} // namespace net_test
