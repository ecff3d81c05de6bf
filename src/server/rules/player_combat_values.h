// What the rules keep on a player for the fights with monsters: the timed effect entries (an end
// time on the server clock followed by its values; 0 or a passed end means off), the item
// protection and monster halving marks, the hits taken, and the attack-result form.
#pragma once

#include "server/core/player_info.h"

#include <cstdint>

// Up to entry 268, the player value the party list and the positions carry.
constexpr int PLAYER_EFFECT_ENTRIES = 272;

struct PlayerTimedMark {
    uint32_t end; // dwServerTick
    int32_t code;
    int32_t value;
};

// The server's view of a player's attack, kept beside the rules' combat values: the attack power
// and critical value the messages are clamped to, and the weight limit and life maximum (the
// server computes all five from the records it holds), the replay guard of the one guarded skill,
// the running force orb and the calendar ends of the life- and mana-draining effects.
struct PlayerAttackValues {
    int16_t attackMin, attackMax, critical;
    int16_t weightLimit, lifeMax;
    int16_t unused;
    int32_t guardedCounter;
    uint32_t guardedStamp;
    int32_t orbCode;
    uint32_t orbEnd; // dwServerTick
    int32_t orbBonus;
    int32_t vampiricEnd, vampiricExEnd, manaRechargeEnd; // dwServerClock seconds
};

struct PlayerCombatValues {
    int32_t effects[PLAYER_EFFECT_ENTRIES];
    PlayerTimedMark itemProtection; // code: the protecting item
    PlayerTimedMark monsterHalving; // code: the monster whose hits are halved
    int32_t hitCount, damageSum;    // hits received from monsters
    int32_t attackResultMark;       // set: the player's hits come as attack results
    uint32_t attackResultTime;      // ... once this time has passed
    // The timed premium items: three slots {code, end, value}, a fourth end time, and the castle
    // scroll {end, kind 1..10, value}.
    PlayerTimedMark premium[3]; // code, end as the marks
    uint32_t premiumEnd4;
    PlayerTimedMark castleScroll; // code: the scroll's kind
    // The item codes the server watches for this player.
    int32_t watchCodes[16];
    int32_t watchCount;
    PlayerAttackValues attack;
};
// The last word of the rules' area belongs to the marked-player rule.
static_assert(sizeof(PlayerCombatValues) + sizeof(int32_t) <= sizeof(rsPLAYINFO::rulesArea));

inline PlayerCombatValues* CombatValuesOf(rsPLAYINFO* player) {
    return reinterpret_cast<PlayerCombatValues*>(player->rulesArea);
}
inline const PlayerCombatValues* CombatValuesOf(const rsPLAYINFO* player) {
    return reinterpret_cast<const PlayerCombatValues*>(player->rulesArea);
}
inline PlayerAttackValues* AttackValuesOf(rsPLAYINFO* player) {
    return &CombatValuesOf(player)->attack;
}
// The server's attack-result switch: hits go out as attack results to the players marked for it.
extern int bAttackResultMode;
// The attack-result hook sees such a hit before it is sent.
int PassAttackResult(rsPLAYINFO* player, void* message);
