// The sizes of the client's chat line and small requests, as both sides lay them out.
#pragma once

#include "protocol/chat_messages.h" // a chat line's layout: CHAT_MESSAGE_HEADER, then the text

// The plain requests are six words.
constexpr int REQUEST_SIZE = 24;
// The text requests: three words, then a text of up to 31 bytes at +20.
constexpr int TEXT_REQUEST_SIZE = 52;
constexpr int TEXT_REQUEST_TEXT = 20;
// The receipt of an item the server delivered: protocol/item_delivery.h.

// A plain request on the area link, its words all zero, sent every 12 s while the ranking board is
// shown at the left: the server may answer with the board's new rows under the same code.
constexpr uint32_t MSG_RANKING_REFRESH = 0x50320901;
