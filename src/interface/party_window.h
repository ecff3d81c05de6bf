// The party window's member rows and name lists as the receive dispatcher fills and reads them.
#pragma once

#include "interface/quest_services.h"

#include <cstdint>

constexpr int PARTY_NAME_SIZE = 32;
constexpr int PARTY_MODEL_FILE_SIZE = 64;
constexpr int PARTY_MEMBER_RECORD_SIZE = 412;

// One member of the party as the window keeps it.
struct PartyMember {
    char name[PARTY_NAME_SIZE];
    char bodyModel[PARTY_MODEL_FILE_SIZE];
    char headModel[PARTY_MODEL_FILE_SIZE];
    int32_t id;
    int32_t lifePercent;
    int32_t values[3]; // the server's values of the member, in the order it sends them
    int32_t leader;    // the first member of the list
    uint8_t reserved[PARTY_MEMBER_RECORD_SIZE - 2 * PARTY_MODEL_FILE_SIZE - PARTY_NAME_SIZE - 24];
};
static_assert(sizeof(PartyMember) == PARTY_MEMBER_RECORD_SIZE);

// Sets member index 0..5: 1, or 0 for another index.
int SetPartyMember(const PartyMember* record, int index);
// Updates the life and values of member index when the record's id is that member's: 1, else 0.
int UpdatePartyMember(const PartyMember* record, int index);
int SetPartyMemberCount(int count);
// The party ended: no members, no selection, the panel slides out when shown.
int LeaveParty();

// The name lists: 0 the recent whisper names, 1 the friends, 2 the deny list.
constexpr int PARTY_LIST_RECENT = 0;
constexpr int PARTY_LIST_FRIENDS = 1;
constexpr int PARTY_LIST_DENY = 2;
constexpr int PARTY_LIST_ROWS = 100;
// Copies name index of the list into out (PARTY_NAME_SIZE bytes) when it is not empty: 1, else 0.
int GetPartyListName(int list, int index, char* out);

// PLACEHOLDER: the party window's member rows and name lists until the window is built; what the
// functions above keep, so that the party messages can be followed.
extern PartyMember PartyMemberRows[PARTY_MEMBER_MAX];
extern char PartyListNames[3][PARTY_LIST_ROWS][PARTY_NAME_SIZE];
// PLACEHOLDER: the interface's first-whisper flag: the whisper sound plays until it is set.
extern int32_t FirstWhisperNoticed;
