// Arbitrary 4,096-byte blocks handed to the client as the voice-chat companion's message: the
// speakers' names and the status are read within their fields, and what the bridge keeps stays
// terminated.
#include "clan/voice/voice_chat_bridge.h"
#include "net/chat_log.h"
#include "platform/file_mapping.h"
#include "win32.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped = [] {
        plat::SetSharedMemoryScope(("fuzz-" + std::to_string(getpid())).c_str());
        VoiceBridge.memory.SetSize(VOICE_BLOCK_SIZE);
        VoiceBridge.memory.SetName(VOICE_BLOCK_NAME);
        if (InitMemoryMap(VoiceBridge.memory) != 1) return false;
        // The view stays; closing the maker's handle takes the name, so no run leaves one behind.
        CloseHandle(VoiceBridge.memory.mapping);
        VoiceBridge.memory.mapping = nullptr;
        return true;
    }();
    if (!mapped) std::abort();
    VoiceBridge.memory.Write(data, static_cast<int>(size < VOICE_BLOCK_SIZE ? size : VOICE_BLOCK_SIZE));
    OnVoiceChatMessage();
    if (strnlen(voiceStatusText, sizeof voiceStatusText) >= sizeof voiceStatusText) __builtin_trap();
    for (const sVOICE_SPEAKER& speaker : recentSpeakers)
        if (strnlen(speaker.name, sizeof speaker.name) >= sizeof speaker.name) __builtin_trap();
    for (const smCHATLINE& line : ChatLogRing.lines)
        if (strnlen(line.text, sizeof line.text) >= sizeof line.text) __builtin_trap();
    return 0;
}
