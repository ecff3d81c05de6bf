// Clan and web-service calls of the application shell.
#pragma once

#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_windows.h"
#include "win32_types.h"

#include <cstdint>

struct smUNIT;
struct IDirect3DTexture9;
// The 16-pixel clan mark and clan name of a clan-mark slot of the unit labels; null and "" when
// the slot is empty or outside the cache.
IDirect3DTexture9* GetClanSlotMark(int slot);
const char* GetClanSlotName(int slot);
// The note of the clan of a clan-mark slot (the portrait's tooltip); "" when none is known.
const char* GetClanSlotNote(int slot);

int SetClanChatInputOn(int on);
// The clan member list, the party window's clan page: opened (kind 1 at once, 0 sliding in; 1, or
// kind - 1 when it cannot open), its draw and step, and its close. The step answers what the list
// asks of the party window: 1 or 2 show that page instead, 3 close the panel, 0 nothing.
int OpenClanChatList(int kind);
int DrawClanChatList();
int RunClanChatList();
int CloseClanChatList();
// The whisper target of the member list cleared (the party window closes from the clan page).
int ClearClanChatTarget();
// The NPC talk-sound download of the game mode (clan/web/talk_sound_download.h): 1 when ready,
// 0 when off or failed; the stop gives 1 when the thread ended, 0 when it was left running.
int StartTalkSoundDownload();
int StopTalkSoundDownload();

// The clan web host and image host (with their ports) and the ticket the clan pages send.
int SetClanWebHosts(const char* host, int port, const char* imageHost, int imagePort, int ticket);
// The same, keeping the ticket.
int SetClanWebHosts(const char* host, int port, const char* imageHost, int imagePort);

// The siege window, the castle door and the crown buff are declared in clan/castle/siege_window.h.

// The clan-mark cache's slot of a clan's mark number (a unit's clan code), -1 while nothing is
// held for it; the slot's small image may still be on its way.
int GetClanMarkSlot(int clanCode);
// The same, with the slot's 32-pixel image (re)loaded.
int GetClanMarkSlotLarge(int clanCode);
