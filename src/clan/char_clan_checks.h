// The clan lookups of the character-selection screen: which of the account's characters belong
// to a clan, and whether one may be deleted.
#pragma once

#include <cstdint>

struct CharListRow;

constexpr int CHAR_CLAN_RECORDS = 5;
// A cached clan record of a looked-up character.
struct CharClanRecord {
    char clanName[40];
    char charName[32];
    int32_t markImage; // 0 none
};
extern CharClanRecord CharClanRecords[CHAR_CLAN_RECORDS];

int ClearCharacterClanChecks();
int InitClanWebService();
int ReleaseClanModuleImages();
// 1 queued, -1 when it took the sixth entry, 0 without the service or with six queued.
int QueueCharacterClanCheck(const char* userId, const char* charName);
// Runs the queued lookups: 1 once all are done.
int CharSelectClanMain();
// The character's clan position: 100 member, 101 chief, 102 none, 104 sub-chief; 1 without the
// clan service.
int IsCharacterInClan(const CharListRow* entry);
