// Feeds arbitrary messages to the start-screen reply handler as the receive dispatcher hands them
// over (a size field that matches what arrived): rows stay terminated and inside their tables.
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Terminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("start_screen_replies"), true);
    (void)ready;
    if (size < 8 || size > 8192) return 0;
    std::vector<uint8_t> message(data, data + size); // exactly what arrived, for the sanitizer
    const int32_t length = int32_t(size);
    std::memcpy(message.data(), &length, 4);
    const uint32_t code = (data[4] & 1) ? MSG_CHAR_LIST : MSG_SERVER_LIST;
    std::memcpy(message.data() + 4, &code, 4);
    // Half the character lists name the logged-in account, so that their rows are read.
    if (size >= 40 && (data[5] & 1)) {
        std::memcpy(LoginAccount, message.data() + 8, 32);
        LoginAccount[32] = 0;
    }

    RecvStartScreenMessage(code, message.data());
    if (CharListCount < 0 || CharListCount > CHAR_LIST_MAX) std::abort();
    if (GameServerCount < 0 || GameServerCount > GAME_SERVER_MAX) std::abort();
    if (!Terminated(ServerGroupName, sizeof ServerGroupName)) std::abort();
    for (const CharListRow& r : CharListRows)
        if (!Terminated(r.name, sizeof r.name) || !Terminated(r.modelFile, sizeof r.modelFile) ||
            !Terminated(r.headModelFile, sizeof r.headModelFile))
            std::abort();
    for (const GameServerRow& r : GameServerRows) {
        if (!Terminated(r.name, sizeof r.name)) std::abort();
        for (const char* address : r.address)
            if (!Terminated(address, 20)) std::abort();
    }
    return 0;
}
