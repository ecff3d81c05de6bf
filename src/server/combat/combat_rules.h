// The arithmetic the attack rules share: resistance and absorption, the effect kinds of an area
// record, the skill level of a skill value, and the message words.
#pragma once

#include "server/core/server_core.h"
#include "win32.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

struct rsPLAYINFO;
struct smUNIT;

namespace combat_rules {

// The effect kinds of an area record.
enum {
    KIND_PLAIN = 0,
    KIND_PUSH_AWAY = 1,
    KIND_STUN = 2,
    KIND_FREEZE = 3,
    KIND_LIFE_CUT = 4,
    KIND_STUN_DAMAGE = 5,
    KIND_UNDEAD_CUT = 6,
    KIND_SLOW_A = 7,
    KIND_STUN_B = 8,
    KIND_SLOW_B = 9,
    KIND_TAUNT = 10,
    KIND_FIRE = 100,
    KIND_LIGHTNING = 101,
    KIND_HOLY = 103,
    KIND_ICE = 104,
    KIND_LIGHTNING_STILL = 105,
    KIND_POISON = 106,
    KIND_SECOND_TAUNT = 201,
};

// The resistances of a unit's information, in order.
enum { RESIST_ORGANIC, RESIST_EARTH, RESIST_FIRE, RESIST_ICE, RESIST_LIGHTNING, RESIST_POISON };

constexpr int BOSS_RANK = 1;
constexpr int CRYSTAL_CODE = 0x5030;
constexpr int TRACE_SIZE = 256;

// A score table of a castle unit: {key, damage, hits} rows.
struct ScoreRow {
    int32_t key, damage, hits;
};
constexpr int SCORE_ROWS = 100;
// The damage (or points) of a player added to the row of his clan, a new row when it has none.
void AddClanScore(rsPLAYINFO* player, ScoreRow* table, int damage);
// The class 11 curse on a monster at a level index 0..9, when none runs: its attack cut for a
// while, as far as its organic resistance lets it.
void LayCurse(smUNIT* monster, int level);

// Per-level values (levels 1..10) that both the monster and the player rules read.
constexpr int DemonBonus[10] = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
constexpr int FreezeRadius[10] = {80, 82, 84, 86, 88, 90, 92, 94, 96, 98};
constexpr int FreezeSeconds[10] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int SlowASeconds[10] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 22};
constexpr int SlowBSeconds[10] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int FULL_SPEED = 240;
constexpr int MONSTER_STEPS_PER_SECOND = 17;

inline int Clamp32(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
// v after a resistance of r percent (clamped to -100..100; a negative one raises the value).
inline int Resist(int v, int r) {
    if (r == 0) return v;
    r = std::clamp(r, -100, 100);
    return Clamp32(v - static_cast<int64_t>(r) * v / 100);
}
// v after an absorption of a percent, which is not clamped.
inline int Absorb(int v, int a) {
    return Clamp32(v - static_cast<int64_t>(a) * v / 100);
}
inline int Percent(int v, int percent) {
    return Clamp32(static_cast<int64_t>(v) * percent / 100);
}
// The level index 0..9 of a skill value (its level above the skill number, 1..10).
inline int LevelIndex(int skillValue) {
    const int l = (skillValue >> 8) - 1;
    return l >= 0 && l <= 9 ? l : 0;
}
// A tick time that has passed (the clock wraps).
inline bool TickPassed(uint32_t end) {
    return static_cast<int32_t>(end - dwServerTick) < 0;
}
inline void SetLife(int16_t* life, int64_t value) {
    *life = static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

inline int Roll() {
    return win_rand() % 100;
}

inline int32_t Get32(const uint8_t* m, int at) {
    int32_t v;
    std::memcpy(&v, m + at, 4);
    return v;
}
inline int16_t Get16(const uint8_t* m, int at) {
    int16_t v;
    std::memcpy(&v, m + at, 2);
    return v;
}
inline void Put32(uint8_t* m, int at, int32_t v) {
    std::memcpy(m + at, &v, 4);
}
inline void Put16(uint8_t* m, int at, int16_t v) {
    std::memcpy(m + at, &v, 2);
}

} // namespace combat_rules
