// The clan checks of the character-selection screen: which of the account's characters belong to
// a clan, and whether one may be deleted. They run one at a time through the clan module's
// membership check.
#pragma once

#include "clan/clan_record.h"

struct CharListRow;

constexpr int CHAR_CHECK_QUEUE_SIZE = 6;
constexpr int CHAR_CLAN_CACHE_SIZE = 5;
constexpr int CHAR_CHECK_TEXT_SIZE = 64;
// The longest IsCharacterInClan waits for the checks before it answers "undetermined".
constexpr int CHAR_CLAN_CHECK_LIMIT_MS = 10000;

struct CharClanCheck {
    char userId[CHAR_CHECK_TEXT_SIZE];
    char chaName[CHAR_CHECK_TEXT_SIZE];
};
// The characters to check; charCheckCount entries stored, charCheckDone finished.
extern CharClanCheck charCheckQueue[CHAR_CHECK_QUEUE_SIZE];
extern int charCheckCount;
extern int charCheckDone;
// Copies of the clan record of the checked characters that are in a clan, each with its two
// mark images; a record is free while its clan name is empty.
extern sCLAN_DATA charClanCache[CHAR_CLAN_CACHE_SIZE];
// 1 while a check runs whose result is to be copied into the cache.
extern int cacheCopyPending;

int ClearCharacterClanChecks();
int InitClanWebService();
// Releases the cached records' mark images and clears the checks and the record.
int ReleaseClanModuleImages();
// The 16-pixel clan mark of a checked character's cached record, null when none is held.
IDirect3DTexture9* CachedClanMark16(const char* chaName);
// 1 queued, -1 when it took the sixth entry, 0 without the service or with six queued.
int QueueCharacterClanCheck(const char* userId, const char* chaName);
// Runs the queued checks, one at a time: 1 once all are done.
int CharSelectClanMain();
// Starts the membership check of one character.
int StartCharacterClanCheck(const char* userId, const char* chaName, const char* server);
// The character's clan position (myPos): 100 member, 101 chief, 102 none, 103 undetermined, 104
// sub-chief; 1 without the clan service.
int IsCharacterInClan(const CharListRow* entry);
