// Arbitrary bytes as the boss event's three server messages (the first byte picks which): a message
// of any length reads only inside itself, and the boss bar's fill stays inside the bar.
#include "widgets/grand_fury.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint32_t codes[3] = {MSG_GRANDFURY_STATE, MSG_GRANDFURY_EXCHANGE, MSG_GRANDFURY_BAR};
    const uint32_t code = codes[data[0] % 3];
    std::vector<uint8_t> message(data + 1, data + size);
    if (message.size() >= 8) std::memcpy(message.data() + 4, &code, 4);
    // A vector of the exact length, so that a read past the message is caught.
    CGrandFury fury;
    const int length = static_cast<int>(message.size());
    if (code == MSG_GRANDFURY_STATE) fury.OnEventState(message.data(), length);
    if (code == MSG_GRANDFURY_EXCHANGE) fury.OnExchangeItem(message.data(), length);
    if (code == MSG_GRANDFURY_BAR) fury.OnBarValues(message.data(), length);
    const int fill = GrandFuryFillWidth(fury.barCurrent, fury.barMaximum);
    if (fill < 0 || fill > GRANDFURY_BAR_WIDTH) std::abort();
    return 0;
}
