// The skill, party, clan and siege requests, the companions' attacks in the player's name, and
// the small functions that start an area skill's effect on the units around its caster. Main
// thread only.
#pragma once

#include "net/message_codes.h"
#include "protocol/event_messages.h" // MSG_CLAN_REFRESH: the list goes out under the refresh's code
#include "protocol/clan_messages.h"  // MSG_CLAN_EVENT
#include "protocol/combat_relays.h"
#include "protocol/party_layouts.h"
#include "protocol/request_layouts.h"
#include "protocol/skill_cast_word.h"
#include "win32_types.h"

#include "protocol/castle_messages.h" // the castle settings and the siege data
#include <cstdint>

struct smCONNECTION;
struct smUNIT;

constexpr int NAME_LIST_ROW = 30; // the callers' name rows
constexpr int AREA_SKILL_BOX_HITS_MAX = 42;

// GameClock of the last SendCharStatBlock; the unit-world dispatcher resends the block when it
// grows old.
extern DWORD StatBlockTime;
// The active clan code (the castle owner's): kept on the castle field unless forced.
extern int32_t ActiveClanCode;
// The id of the character whose clan invitation came last; 0 when none.
extern int32_t ClanInviteSenderId;

// The check word of a skill-use message for the own id (the word at 8 counted as that id).
uint32_t MakeSkillMsgCheck(const void* message, int ownId);

// MSG_SKILL_CAST on the area link: the skill word of number and code (the callers' code is the
// skill's level) at 12; gives 1.
int SendSkillCast(int number, int code, int target, int value);
// MSG_ITEM_EFFECT on the area link: value at 8, number at 12, a and b; gives 1.
int SendItemEffectUse(int number, int value, int a, int b);
// The own id and the ids of the party members within radius (whole units) of the own unit.
int SendAreaPartyList(int number, int level, int radius, int a, int b, int c, int d);
int SendPromptAccept(int value);
int SendCharStatBlock();
// MSG_WINDOW_OPEN_REPORT to the Data link: an item window was opened (kind 100, the window bits).
int SendWindowOpenReport(int kind, int value);
int SendClanInvite(int kind, smUNIT* unit);
int SendClanInviteAccept();
// The names (rows of NAME_LIST_ROW bytes) with their hashes in one message on the connection.
// A list longer than NAME_LIST_AREA holds is cut after the last name that fits.
int SendNameList(smCONNECTION* connection, uint32_t code, int a, int b, const char* names, int count);
// The same message built into m (NAME_LIST_OVERHEAD + NAME_LIST_AREA bytes): its size, 0 for no
// names.
int BuildNameList(BYTE* m, uint32_t code, int a, int b, const char* names, int count);
int SendSiegeRequest(int a, int b);
int SendSiegeRequestEx(int a, int b, int c);
// The castle menu's settings with their head filled in: the value at +8 and the menu's kind.
int SendCastleSettings(sCASTLE_SETTINGS_MESSAGE* settings, int value);
int SendCastleTax();
int SetActiveClanCode(int code, int force);

// Companions striking in the player's name with the weapon hand's damage range.
int SendCompanionAttack317(smUNIT* target);
int SendCompanionAttack332(smUNIT* target);
int SendCompanionAttack333(smUNIT* target);
int SendCompanionAttack348(smUNIT* target);
int SendPetAttack448(smUNIT* target, int value);
int SendPetAttack449(smUNIT* target, int value);
int SendCompanionAttack42(smUNIT* unit);

// Area skills: each starts its effect on the units it selects and gives their number.
int HitUnitsInSkillBox(smUNIT* caster, const int box[4], int skillNumber);
int ApplyAreaSkillHit(int skillNumber, smUNIT* caster, smUNIT* target);
int StartBeamOnTargets(smUNIT* centre, int level);
int StartFinalSpearOnTargets(smUNIT* centre, int level);
int StartVenomSpearOnTargets(smUNIT* centre, int level);
int StartMonsterAreaEffectAround(smUNIT* monster, int ignored, int radius);
int StartSkyBeamAroundMonster(smUNIT* monster, int radius);
