// Clan and web-service calls of the application shell.
#pragma once

struct smUNIT;

int SetClanChatInputOn(int on);
// Hands the target portrait's unit to the clan module (its invitation).
int ClanModuleTakeUnit(smUNIT* unit);
int StartTalkSoundDownload();
int StopTalkSoundDownload();

// The clan boxes that keep world clicks: the main box (320 x 320 at boxX, boxY) and the side box
// (256 x 256 at 600, 147), each while its flag is 1.
extern int mainBoxCapture;
extern int sideBoxCapture;
extern int boxX, boxY;
