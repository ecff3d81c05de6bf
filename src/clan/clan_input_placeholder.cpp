#include "clan/clan_input.h"

// PLACEHOLDER: waits for the voice-chat bridge; never connected.
sVOICE_CHAT_STATE VoiceChatState = {0, 0, nullptr};

// PLACEHOLDER: waits for the voice-chat bridge.
HWND VoiceChatFindWindow() {
    return nullptr;
}
// PLACEHOLDER: waits for the voice-chat bridge.
int VoiceChatSendTalkState() {
    return 0;
}
// PLACEHOLDER: waits for the voice-chat bridge.
int VoiceChatOnBridgeMessage(WPARAM, LPARAM) {
    return 0;
}
