#include "clan/voice/voice_chat_bridge.h"

// PLACEHOLDER: waits for the voice-chat bridge; no companion is ever found, so nothing is sent.
int CheckIPandPort(const char*, int) {
    return 0;
}
int CreateVoiceChatMemory() {
    return 1;
}
int SendVoiceChatRequest() {
    return 0;
}
int CloseVoiceChat() {
    return 1;
}
// PLACEHOLDER: waits for the voice-chat bridge; the membership reaches no companion.
int SetVoiceChatClanInfo(const char*, const char*, const char*, int, int) {
    return 0;
}
