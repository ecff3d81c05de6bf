// Clan and web-service calls of the application shell.
#pragma once

struct smUNIT;

int SetClanChatInputOn(int on);
// Hands the target portrait's unit to the clan module (its invitation).
int ClanModuleTakeUnit(smUNIT* unit);
int StartTalkSoundDownload();
int StopTalkSoundDownload();
