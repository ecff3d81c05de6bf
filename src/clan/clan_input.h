// The clan module's input from the window procedure; the voice-chat bridge is in
// clan/voice/voice_chat_bridge.h.
#pragma once

#include "win32.h"

// Set by ClanInputMessage: a key or button of the level-up guide is down (guideInput) or of the
// level-up hint box (guideInput2); the arrow keys held; the left button pressed and not yet
// consumed (the member list reads it); the guide's drag, which the guide sets itself.
extern int guideInput;
extern int guideInput2;
extern int upHeld;
extern int downHeld;
extern int clanMouseDown;
extern int guideDrag;
// The mouse-wheel amount a clan scroll bar took (0 none); its window applies and clears it.
extern int wheelDelta;
// Set by the window procedure when Enter is pressed; the clan creation window reads and clears it.
extern int clanNameConfirm;

// The window procedure's key and button messages (WM_KEYDOWN, WM_KEYUP, the button downs and ups).
int ClanInputMessage(UINT message, int key);
// 1 when one of the clan scroll bars is active and took the wheel (delta not 0).
int ClanTakeMouseWheel(int delta);

int IsClanChatInputOn();
// 1 while chat lines may not be sent: the clan creation window holds the chat edit control.
int IsChatSendBlocked();
