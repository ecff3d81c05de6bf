// Clan and web-service calls of the application shell.
#pragma once

int SetClanChatInputOn(int on);
int StartTalkSoundDownload();
int StopTalkSoundDownload();
