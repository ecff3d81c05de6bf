// The relay envelope around arbitrary carried messages: a relay is built only for a carried
// message with a whole header, at most 4,096 bytes and inside what the caller holds; the client's
// reader then finds exactly that message in it.
#include "net/protocol.h"
#include "server/players/server_messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2 * RELAY_INNER_MAX) return 0;
    const std::vector<uint8_t> message(data, data + size);
    static std::vector<uint8_t> relay(RELAY_MESSAGE_OFFSET + RELAY_INNER_MAX);
    const int built = BuildRelayMessage(MSG_RELAY_DATA, message.data(), static_cast<int>(size), relay.data());
    if (built == 0) return 0;
    int32_t inner;
    std::memcpy(&inner, data, 4);
    if (inner < 8 || inner > RELAY_INNER_MAX || static_cast<size_t>(inner) > size) std::abort();
    if (built != inner + RELAY_MESSAGE_OFFSET) std::abort();
    const BYTE* carried = nullptr;
    if (GetRelayedMessage(relay.data(), built, &carried) != inner) std::abort();
    if (std::memcmp(carried, data, static_cast<size_t>(inner)) != 0) std::abort();
    return 0;
}
