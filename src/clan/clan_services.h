// Clan and web-service calls of the application shell.
#pragma once

#include "clan/clan_windows.h"
#include "win32_types.h"

#include <cstdint>

struct smUNIT;
struct IDirect3DTexture9;

// The player's clan record, as the overlay reads it.
struct sCLAN_DATA {
    int32_t clanCode;  // 0 no clan
    int32_t markImage; // the clan mark's interface image, 0 none
    char name[40];
    int32_t myPos;       // membership state: 100 member, 101 chief, 104 sub-chief keep the clan code
    int32_t markNum;     // the clan-mark number
    char leaderName[32]; // the clan leader's character name, "" unknown
    // The clan mark as textures, 32 and 16 pixels (null when none is loaded).
    IDirect3DTexture9* markTexture32;
    IDirect3DTexture9* markTexture16;
};
extern sCLAN_DATA cldata;
// The clan mark image and clan name of a clan-mark slot of the unit labels; 0 and "" when the
// slot is empty or unknown.
int GetClanSlotMark(int slot);
const char* GetClanSlotName(int slot);
// The note of the clan of a clan-mark slot (the portrait's tooltip); "" when none is known.
const char* GetClanSlotNote(int slot);
// A player's siege mark, drawn at (x, y) while a siege runs in a castle field; 1 when drawn.
int DrawSiegeMark(smUNIT* unit, int x, int y);

int SetClanChatInputOn(int on);
// The clan member list, the party window's clan page: opened (kind 1 at once, 0 sliding in), its
// draw and step, and its close. The step answers what the list asks of the party window: 1 or 2
// show that page instead, 3 close the panel, 0 nothing.
int OpenClanChatList(int kind);
int DrawClanChatList();
int RunClanChatList();
int CloseClanChatList();
// 1 while a castle siege runs and the castle door stands, with the z of the door line (world
// units) in *doorZ; else 0.
int IsCastleDoorStanding(int* doorZ);
// Hands the target portrait's unit to the clan module (its invitation).
int ClanModuleTakeUnit(smUNIT* unit);
int StartTalkSoundDownload();
int StopTalkSoundDownload();

// The clan boxes that keep world clicks: the main box (320 x 320 at boxX, boxY) and the side box
// (256 x 256 at 600, 147), each while its flag is 1.
extern int mainBoxCapture;
extern int sideBoxCapture;
extern int boxX, boxY;

// The castle tax percent the server sets.
// Shows the clan-flag buff of that number on the player.
int SetZezovuroCrown(int flag);
// Opens the level-up guide page for the player's level and class when guides are on.
int ShowLevelUpGuide();

// The address of a clan notice page the game server announces (at most 254 characters kept).
int SetClanNoticeUrl(const char* text);
// The clan web host and image host (with their ports) and the ticket the clan pages send.
int SetClanWebHosts(const char* host, int port, const char* imageHost, int imagePort, int ticket);
// The same, keeping the ticket.
int SetClanWebHosts(const char* host, int port, const char* imageHost, int imagePort);

// The siege window with its castle block is declared in clan/clan_windows.h.

// The slot of a clan's mark, -1 while it is not ready.
int GetClanMarkSlot(int clanCode);
