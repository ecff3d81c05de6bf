// The sizes of the client's chat line and small requests, as both sides lay them out.
#pragma once

#include "protocol/chat_messages.h" // a chat line's layout: CHAT_MESSAGE_HEADER, then the text
#include "protocol/ranking_board.h" // MSG_RANKING_REFRESH, a plain request

// The plain requests are six words.
constexpr int REQUEST_SIZE = 24;
// The text requests: three words, then a text of up to 31 bytes at +20.
constexpr int TEXT_REQUEST_SIZE = 52;
constexpr int TEXT_REQUEST_TEXT = 20;
// The receipt of an item the server delivered: protocol/item_delivery.h.
