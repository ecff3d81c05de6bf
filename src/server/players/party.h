// Parties of up to six players: the leader's record holds the member list, every member's record
// its role and leader. The members hear of joins, leaves, a new leader and the end of the party,
// get the member list and the members' positions, the party's chat, and a share of the experience
// and gold of a kill made near them.
#pragma once

#include "net/message_codes.h"
#include "protocol/party_layouts.h"
#include "protocol/progress_messages.h" // the share of a kill's experience
#include "protocol/party_requests.h"    // MSG_PARTY_COMMAND, PARTY_COMMAND_*

#include <cstdint>

struct rsPLAYINFO;
struct smUNIT;
struct sITEMINFO;

enum { PARTY_ROLE_NONE = 0, PARTY_ROLE_LEADER = 1, PARTY_ROLE_MEMBER = 2 };

constexpr int PARTY_SHARE_SIZE = EXP_GAIN_SIZE;
// A member shares a kill made within this many map units of it: dx² + dz² at most this.
constexpr int64_t PARTY_SHARE_RANGE2 = 1327103;
constexpr int PARTY_NOTICE_KIND = 2;
constexpr int PARTY_CHAT_KIND = 4;
// The player value an entry of the list and of the positions carries (an effect entry).
constexpr int PARTY_PLAYER_VALUE_EFFECT = 268;

// What the server's configuration switches on for the bonuses of a party share.
constexpr int PARTY_LEVEL_BANDS = 4;
struct sPARTY_LEVEL_BAND {
    int32_t low, high; // levels, inclusive
    int32_t percent;
};
struct sPARTY_BONUS_SETTINGS {
    int32_t levelBandsOn;
    sPARTY_LEVEL_BAND bands[PARTY_LEVEL_BANDS];
    int32_t doubleBand; // 1..4: the band whose percent counts three times with the double mark
    int32_t weekdayOn;
    // 0 Sunday .. 6 Saturday, inclusive; a first day after the last wraps through Saturday.
    int32_t weekdayFirst, weekdayLast;
    int32_t weekdayPercent;
    // The member bonus of kind 10: below the first level the first percent, below the second the
    // second, else 100.
    int32_t kind10Level1, kind10Percent1;
    int32_t kind10Level2, kind10Percent2;
};
extern sPARTY_BONUS_SETTINGS PartyBonusSettings;

// Each operation: 1 on success, 0 when refused.
int CreateParty(rsPLAYINFO* leader, rsPLAYINFO* other);
int AddPartyMember(rsPLAYINFO* leader, rsPLAYINFO* newcomer);
int JoinParty(rsPLAYINFO* newcomer, rsPLAYINFO* leader);
int RemovePartyMember(rsPLAYINFO* leader, rsPLAYINFO* member);
// The leave on disconnect (the client's LeaveParty of the party window is another function).
int LeaveParty(rsPLAYINFO* player);
int LeavePartyByRequest(rsPLAYINFO* player);
int ChangePartyLeader(rsPLAYINFO* leader, rsPLAYINFO* newLeader);
int DissolveParty(rsPLAYINFO* leader);
int ReplacePartyMember(rsPLAYINFO* holder, rsPLAYINFO* oldRecord, rsPLAYINFO* newRecord);
// The list of a client's message of size bytes (count at +16, entries from +20). At most six
// entries, all inside the message; only players already in the leader's party are taken.
int RebuildPartyFromList(rsPLAYINFO* player, const void* list, int size);

int SendPartyList(rsPLAYINFO* leader);
// Run by the player stream of a leader: sends only while bPartyRefresh is set (and clears it).
int SendPartyPositions(rsPLAYINFO* leader);
int SendPartyNotice(rsPLAYINFO* player, const char* text, int kind);
int SendPartyChat(rsPLAYINFO* leader, rsPLAYINFO* speaker);
int SendToPartyMembers(rsPLAYINFO* leader, rsPLAYINFO* except, const void* message);

// 1 when the killer was among the members.
int SharePartyExperience(rsPLAYINFO* leader, smUNIT* monster, rsPLAYINFO* killer);
int SharePartyGold(rsPLAYINFO* leader, const sITEMINFO* gold, rsPLAYINFO* killer);
// The killer's and the other members' percent of a share by member count (1..6).
int PartyKillerPercent(int count);
int PartyOtherPercent(int count);
int64_t LevelGapFactor(int64_t value, int levelGap);
// The bonus percent a member's share grows by, and the play-time percent the share is first taken
// at (100 with the play-time mode off).
int64_t PartyShareBonus(const rsPLAYINFO* member);
int PartySharePlayTimePercent(const rsPLAYINFO* member);
// The second check value of an experience share: the monster, the amount and the running total.
uint64_t MakePartyExpTotalCheck(int32_t monsterSerial, int64_t amount, int64_t total);
// The check word of a gold share: the item's checksum, the clock and the running total.
int32_t MakePartyGoldCheck(int32_t checksum, uint32_t clock, int32_t goldShared);

// The invitation a player gets (sPARTY_INVITE). The party requests of a client: the accept of an
// invitation (sPROMPT_ACCEPT) and a party command (sPARTY_COMMAND). The leader's client also sends
// back the positions it got (MSG_PARTY_UPDATE), which rebuild its party on this server.
// A player invites another by name with the chat line "//party name": the invitation goes to that
// player.
constexpr char PARTY_INVITE_COMMAND[] = "//party ";
int InviteToParty(rsPLAYINFO* inviter, const char* name);
// Takes only the inviter of the last invitation the player got, and that once.
int TakePartyAccept(rsPLAYINFO* player, int32_t inviterSerial);
int TakePartyCommand(rsPLAYINFO* player, int command, int32_t memberSerial);
