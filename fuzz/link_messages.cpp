// The server messages the links code takes whole: the area-server table (stored, then every
// area index looked up) and the data-state block, fed arbitrary messages of exactly the size
// that arrived with a matching size field. Nothing outside the message or the table is touched.
#include "net/area_links.h"
#include "net/chat_log.h"
#include "net/protocol.h"
#include "net/server_links.h"
#include "screens/start_screen_glue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > static_cast<size_t>(kMaxMessageSize)) return 0;
    std::vector<uint8_t> message(data, data + size);
    const int32_t length = static_cast<int32_t>(size);
    std::memcpy(message.data(), &length, 4);

    if (!StoreAreaServerTable(message.data())) std::abort();
    for (int index : {-1, 0, 1, 31, 63, 64, 255, 1 << 30})
        (void)GetAreaServerAddress(index);
    const int32_t index = static_cast<int32_t>(data[4]) - 64; // some in range, some not
    if ((index < 0 || index >= AREA_SERVER_MAX) && GetAreaServerAddress(index) != 0) std::abort();

    if (size >= static_cast<size_t>(DATA_STATE_SIZE)) {
        ApplyDataState(message.data());
        if (LoginStatus < 0 || LoginStatus > 2) std::abort();
    }

    // Server texts reach the chat log: any bytes, any length.
    std::vector<char> text(message.begin() + 8, message.end());
    text.push_back('\0');
    const int n = AddChatLineEx(text.data(), static_cast<int>(data[5]));
    const smCHATLINE& line = ChatLogRing.lines[static_cast<uint32_t>(n - 1) % CHAT_LOG_LINES];
    if (std::strlen(line.text) > CHAT_LINE_TEXT - 1) std::abort();
    return 0;
}
