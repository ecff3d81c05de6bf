// The timed effects a player's skills, party skills and premium items set in the player's effect
// array (an end time on the server clock followed by its values), their clearing, and the few
// messages that tell clients of them.
#pragma once

#include "protocol/item_notices.h"       // MSG_PLAYER_FLAGS
#include "protocol/party_layouts.h"      // sAREA_PLAYERS
#include "protocol/skill_use_messages.h" // sSKILL_USE, sSKILL_STATE

#include <cstdint>

struct rsPLAYINFO;

// The start and end of a timed effect go out as MSG_SKILL_STATE (sSKILL_STATE); the luck as
// MSG_APPEARANCE (protocol/world_messages.h).
constexpr int SKILL_CAST_DEFAULT_RANGE = 300; // world units, for a skill without a range of its own
constexpr int ITEM_EFFECT_START_KIND = 168;
constexpr int LUCK_EVENT_VALUE = 8640;
constexpr int LUCK_ITEM_VALUE = 600;
// The party skill relay (MSG_AREA_PLAYERS, sAREA_PLAYERS) names at most the party's six; the
// server writes the caster's class into it.
constexpr int PARTY_SKILL_MAX_IDS = 6;
constexpr int SIEGE_FIELD_NUMBER = 33;

// The arrays of a skill by level index 0..9, as the casts read them.
struct SkillCastArrays {
    int32_t duration[10]; // seconds
    int32_t value[10];
    int32_t value2[10];
    int32_t value3[10];
    int32_t percent[10];
    int32_t minimum[10], maximum[10];
    int32_t range; // world units; 0 when the skill has none
};
// The skill code of a class's skill number (0 for none), and its arrays (false for a code without
// a row of values).
uint32_t GetCastSkillCode(int classCode, int skillNumber);
bool GetSkillCastArrays(uint32_t code, SkillCastArrays* out);
// The row (1..20) of the character's skill list that holds a skill code of the class, 0 for none.
int GetSkillRow(int classCode, uint32_t code);
// The level (0..10) the server holds for a skill code of the player's class.
int GetHeldSkillLevel(const rsPLAYINFO* player, uint32_t code);

// 1 while the effect whose end entry this is runs; a passed end is cleared with its values.
bool IsEffectActive(rsPLAYINFO* player, int endEntry, int values = 1);

// A skill cast the player's client reports (24 bytes, rewritten: +8 becomes the caster's class):
// 1 when taken, 0 when ignored: a level outside 1..10, a skill the character has not learned,
// or a target that is not a connected player of the caster's field within the skill's range.
int HandleSkillCast(rsPLAYINFO* player, sSKILL_USE* message);
// A skill cancelled (+12 the skill number): clears its entries. 1.
int ClearSkillEffect(rsPLAYINFO* player, const void* message);
// A party skill reaching one member: 1 when applied or accepted.
int ApplyPartySkill(rsPLAYINFO* player, const sAREA_PLAYERS* message, int casterClass);
// The party skill relay of the player's client (size bytes): for the caster and each listed
// member of its party, a member that takes the skill gets the message with the caster's class.
// 0 when the list does not fit the message, holds more than PARTY_SKILL_MAX_IDS ids or does
// not start with the sender.
int RelayPartySkill(rsPLAYINFO* sender, sAREA_PLAYERS* message, int size);
// 1 when the relay's count (0..PARTY_SKILL_MAX_IDS) and its ids lie inside the message.
int PartySkillListFits(const sAREA_PLAYERS* message, int size);
// The message (its own size first) to every other connected member of the player's party.
int ShareWithParty(rsPLAYINFO* player, const void* message);
// A heal (+16 a unit id, +12 the amount) of a monster, or relayed to a player.
int HealUnitOrRelay(void* message);
// EndTimedEffects, once per area step, is declared with the area step's rules (server_rules.h).
// A timed premium item used by the player: 1 when taken, 0 when refused.
int ApplyPremiumItem(uint32_t code, rsPLAYINFO* player);
int SendItemEffectStart(rsPLAYINFO* player, uint32_t code);
int SendPlayerFlags(rsPLAYINFO* player);
