// The clan module and the castle windows as the interface master reaches them.
#pragma once

#include "clan/castle/notice_board.h"
#include "clan/castle/siege_window.h"
#include "clan/castle_tax.h"
#include "clan/clan_dialogs.h"
#include "win32_types.h"

#include <cstdint>

int InitClanModule(int mode); // 0 character selection, 1 game
int ClanModuleMain();
int DrawClanModule();
int CloseClanModule();

// The clan module's server events: the clan menu opened (1, or 0 while a dialog runs), an
// invitation (kept, and its question opened when no dialog runs), an invited character's
// acceptance seen by a chief or sub-chief (the answering character's id, the user id and name the
// answer carries, his class and level; registered only when this client invited that character
// within the last minute, under the name it invited), and the clan's data changed.
int OpenClanMenu();
int OnClanInvitation(const char* clanName, const char* inviterName);
int OnClanJoinAccepted(int senderId, const char* userId, const char* chaName, int chaClass, int chaLevel);
int RefreshClanData();
