// The family of clan, siege, event, quest and window messages: the boss event's three messages go
// to the hub's event object, and the tower event's messages load its overlay data and start the
// animations the server names.
#include "interface/zezovuro_overlay.h"
#include "net/message_families.h"
#include "widgets/grand_fury.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t MSG_ARENA_EVENT = 0x503220B0;
// The kind that starts the animation the message names.
constexpr int ARENA_START_ANIMATION = 100;

int32_t ReadWord(const void* message, int at) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(message) + at, 4);
    return v;
}

void OnArenaEvent(const void* message, int size) {
    LoadZezovuroData();
    if (size < 16) return;
    // PLACEHOLDER: waits for the tower event's rounds, timers and score board (kinds 1 to 4); only
    // the animations the server names start.
    if (ReadWord(message, 12) == ARENA_START_ANIMATION) StartZezovuroAnim(ReadWord(message, 8), nullptr, 0);
}

} // namespace

int RecvClanEventMessage(smCONNECTION*, const void* message, int size) {
    if (!message || size < 8) return 1;
    const uint32_t code = static_cast<uint32_t>(ReadWord(message, 4));
    CGrandFury* fury = GetGrandFury();
    switch (code) {
    case MSG_GRANDFURY_STATE:
        if (fury) fury->OnEventState(message, size);
        break;
    case MSG_GRANDFURY_EXCHANGE:
        if (fury) fury->OnExchangeItem(message, size);
        break;
    case MSG_GRANDFURY_BAR:
        if (fury) fury->OnBarValues(message, size);
        break;
    case MSG_ARENA_EVENT:
        OnArenaEvent(message, size);
        break;
    default:
        // PLACEHOLDER: waits for the clan, siege, quest and window messages; nothing changes.
        break;
    }
    return 1;
}
