// Item delivery and the item results of the servers (the receive dispatcher hands their codes to
// RecvItemMessage, net/message_families.h).
#pragma once

#include <cstdint>

// MSG_PACKED_ITEMS: a 56-byte header with the count at 20, then the run-length packed attribute
// blocks, at most PACKED_ITEMS_MAX of them once unpacked.
constexpr int PACKED_ITEMS_HEADER = 56;
constexpr int PACKED_ITEMS_MAX = 16;

// 1 when the delivery message's item may be taken now (the running quests decide for their
// items); a token of the hammer quest carried outside that quest is deleted on the way.
int ItemAcceptable(const uint8_t* delivery);
// Every carried potion (and the held one, and the trade offer's while a trade is open) takes the
// count 1; saves. 1.
int RefreshItemArrays();

// What the server's stat bonus message gave: its value and two 16-bit values, and whether the
// bonus is to be shown.
struct sSERVER_STAT_BONUS {
    int32_t value;
    int16_t pair[2];
    int32_t shown;
};
extern sSERVER_STAT_BONUS ServerStatBonus;
