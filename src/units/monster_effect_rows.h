// The row makers the monster effect tables are written with, and the points their rows name.
// Included only by the tables' sources.
#pragma once

#include "units/monster_effects.h"

#include "engine/engine_math.h"

// The point d ahead of the monster (turned by its heading) and h up.
smVEC3 MonsterAhead(const smUNIT* monster, int d, int h);
// The vector (x, y, z) turned by the monster's heading, from the monster.
smVEC3 MonsterTurned(const smUNIT* monster, int x, int y, int z);
// The target's position with y + h.
smVEC3 UnitUp(const smUNIT* unit, int h);
// Sound a at the monster, or a or b by one random bit when b is set.
void MonsterSound(const smUNIT* monster, int a, int b = 0);

// Where most shots aim on the target.
constexpr int MONSTER_TARGET_CHEST = 6144;
// The snail shot at the target's position.
void MonsterSnailShot(smUNIT* monster, smUNIT* target);

namespace monster_rows {

using Fx = MonsterFxShape;

constexpr MonsterFxRow Row(int code, char key, uint8_t needs, Fx shape, int a = 0, int b = 0, int c = 0,
                           int d = 0, int e = 0) {
    return MonsterFxRow{code, key, needs, 0, shape, a, b, c, d, e, nullptr, nullptr, 0, 0};
}
constexpr MonsterFxRow Call(int code, char key, uint8_t needs, void (*starter)(smUNIT*, smUNIT*),
                            int sound = 0, int otherSound = 0) {
    return MonsterFxRow{code, key, needs, 0, Fx::Starter, 0, 0, 0, 0, 0, nullptr, starter, sound, otherSound};
}
constexpr MonsterFxRow Script(int code, char key, const char* name, uint8_t hit = 0) {
    return MonsterFxRow{code, key, FX_TARGET, hit, Fx::ScriptTarget, 0, 0, 0, 0, 0, name, nullptr, 0, 0};
}
constexpr MonsterFxRow SelfScript(int code, char key, uint8_t needs, const char* name) {
    return MonsterFxRow{code, key, needs, 0, Fx::ScriptSelf, 0, 0, 0, 0, 0, name, nullptr, 0, 0};
}
constexpr MonsterFxRow AtHit(MonsterFxRow row, uint8_t hit) {
    row.hit = hit;
    return row;
}
constexpr MonsterFxRow WithSound(MonsterFxRow row, int sound, int otherSound = 0) {
    row.sound = sound;
    row.otherSound = otherSound;
    return row;
}

} // namespace monster_rows

// The starters of the rows, each with the monster and its target (the target may be null only
// for the rows that do not ask for one).
#define ON_MONSTER(f) [](smUNIT* m, smUNIT*) { f(m); }
#define ON_TARGET(f) [](smUNIT*, smUNIT* t) { f(t); }
#define ON_BOTH(f) [](smUNIT* m, smUNIT* t) { f(m, t); }
