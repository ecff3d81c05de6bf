// The game server's rules a server-run monster's step calls: neighbours, summons and masters,
// spawn-group counts, a crowd-scaled boss value, a player's aura, messages to a monster's owner,
// a monster's area attack and attack messages, an exploding monster, and a monster that frees its
// neighbours; with two broadcasts to the players near a player. The server defines them.
#pragma once

#include "protocol/castle_messages.h"    // the siege data: the players an area attack hit
#include "protocol/event_messages.h"     // MSG_QUEST_EVENT and its layout
#include "protocol/skill_use_messages.h" // the heal and the skill damage the server relays
#include "protocol/world_messages.h"

#include <cstdint>

struct smUNIT;
struct rsPLAYINFO;

// The players a monster's area attack hits, the target first; they go to the watchers as the
// siege data (sSIEGE_DATA).
constexpr int MONSTER_AREA_HITS_MAX = 16;
constexpr int MONSTER_WATCHERS_MAX = 128;
constexpr int AURA_SKILL_NUMBER = 43;

// The first other living unit of the unit's area within range (world units, height below 80)
// that may be a summon's target; none without an area.
smUNIT* FindMonsterNear(smUNIT* unit, int range);
// The first living unit whose master is this one (of the same owner player when it has one).
smUNIT* FindUnitByMaster(smUNIT* master);
// The area's count of the unit's spawn group; -1 without an area.
int GetSpawnGroupCount(smUNIT* unit);
// A value of one boss that grows with the players crowding it; 0 for every other monster.
int GetBossCrowdValue(smUNIT* unit);
// A monster of the code at (x, y, z) (1/256 units) in the summoner's group and area, unless the
// group holds limit already; none then, or without the row or a free unit.
smUNIT* SummonMonster(smUNIT* summoner, int monsterCode, int x, int y, int z, int limit);
// The player's running aura hurts the monster attacking it. 1.
int ApplyPlayerAuraDamage(rsPLAYINFO* player, smUNIT* monster);
// 1 when sent, 0 without a connection.
int SendMonsterEventToOwner(rsPLAYINFO* player, smUNIT* monster, int kind, int value);
// The monster's hit on the players around its target (range in world units, power x / 256);
// 0 without area or field.
int MonsterAreaAttack(smUNIT* monster, rsPLAYINFO* target, int range, int percent256);
// The monster's skill hit on the player (damage from its skill damages), and its plain hit
// (damage from its attack): the send result, or 0 when the hit was cancelled or not sent.
int SendMonsterAttack(smUNIT* monster, rsPLAYINFO* player);
int SendTransAttack(smUNIT* monster, rsPLAYINFO* player);
// The monster bursts on the units around it. 0.
int MonsterExplode(smUNIT* monster);
// One monster frees the units around it of their stun. 0.
int ClearNearbyStun(smUNIT* monster, int range);
// The player's clan's units near it heal a little. 1.
int HealClanUnits(rsPLAYINFO* player);
// The message (its own size first) to every connected player near the player, itself included.
int SendToPlayersNear(rsPLAYINFO* player, void* message);
// An effect at a place or a unit, the same way.
int SendPositionEffectNear(rsPLAYINFO* player, const sEFFECT_AT& message);

// What a server-run monster's step reads of the server besides.
// The boss-alive time: the big boss was seen alive until then (GameClock).
extern uint32_t BossAliveTime;
// Percent of a monster's hits on another monster that land.
extern int MonsterHitChance;
// A player's place (1/256 units): 1 while the player is connected and in the game, else 0.
int GetServerPlayerPlace(const rsPLAYINFO* player, int* x, int* y, int* z);
// The player's id in the game (0 none).
uint32_t GetServerPlayerId(const rsPLAYINFO* player);
// A monster that healed itself tells its owner: 1 when sent.
int SendMonsterHealToOwner(rsPLAYINFO* owner, smUNIT* monster, int amount);
// A monster's curse on a player for a time (kinds 0x65 and 0x67).
int ApplyMonsterCurse(rsPLAYINFO* player, smUNIT* monster, int kind, int ms);
