// The clan module's input and the voice-chat bridge.
#pragma once

#include "win32.h"

struct sVOICE_CHAT_STATE {
    int connected;
    int talking;
    HWND window;
};
extern sVOICE_CHAT_STATE VoiceChatState;

int IsClanChatInputOn();
int ClanModuleInput(UINT message, int key);
int ClanModuleSetEnter(int flag);
// 1 when a clan window took the wheel.
int ClanModuleTakeWheel(int delta);
// 1 while chat lines may not be sent.
int IsChatSendBlocked();
HWND VoiceChatFindWindow();
int VoiceChatSendTalkState();
int VoiceChatOnBridgeMessage(WPARAM wParam, LPARAM lParam);
