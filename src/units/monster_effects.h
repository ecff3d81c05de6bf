// The monsters' effect tables: what a monster's skill motion starts (the cast), what its plain
// attack shows at each hit frame, and what its skill shows at each skill hit frame. Rows are
// keyed by monster code and motion key letter; the code and the letter come from the server and
// the model files, so they only select rows by lookup.
#pragma once

#include "protocol/castle_messages.h" // the siege data block

#include <cstddef>
#include <cstdint>

struct smUNIT;

// What a row needs before it shows anything.
enum : uint8_t {
    FX_TARGET = 1,    // a target
    FX_SIGHT = 2,     // the target in line of sight
    FX_NEAR = 4,      // with FX_SIGHT: or within 20480 on each axis
    FX_WEAPON = 8,    // a known weapon point
    FX_SUMMONED = 16, // a unit of subtype 160 only
    FX_NOT_SUMMONED = 32,
};

enum class MonsterFxShape : uint8_t {
    Starter,      // the row's starter, with the monster and its target
    Shot,         // a travelling object from (a ahead, b up) to the target + c, kind d
    ShotEx,       // the same with the monster's angles
    ShotLifted,   // from the point (a, b, c) turned by the heading to the target + 6144, kind d
    HitAhead,     // a monster hit effect at a ahead, b up, kind c, d times (0 once)
    SizedHit,     // a hit at size scale x a ahead (b without a scale), c up, kind d, e times
    SkillAhead,   // a monster skill effect at a ahead, b up, kind c, angles (0, heading, 0)
    HulkHit,      // the heavy hit at a ahead, b up
    TargetObject, // from the monster + a up to the target + b, kind c, count d
    ScriptTarget, // the named particle script on the target
    ScriptSelf,   // the named particle script on the monster
    Arrow,        // the monster's projectile from b up toward the target
    WeaponFlash,  // object a at the weapon point and a fading light (b, 0, 0, 0, c, 10)
    EffectObject, // object b at the monster + a up; a fading light (c, 0, 0, 0, 400, 10) when c
    Sound,        // only the row's sound
};

struct MonsterFxRow {
    int32_t code;
    char key;      // 0: any letter
    uint8_t needs; // FX_*
    uint8_t hit;   // 0: any hit count
    MonsterFxShape shape;
    int32_t a, b, c, d, e;
    const char* script;
    void (*starter)(smUNIT* monster, smUNIT* target);
    int32_t sound, otherSound; // sound a or (when both) one of the two; 0 none
};

// The first row of the table for the monster's code, motion key letter, hit count and subtype;
// nullptr when none fits.
const MonsterFxRow* FindMonsterFxRow(const MonsterFxRow* table, int count, const smUNIT* monster);
extern const MonsterFxRow MonsterCastRows[];
extern const int MonsterCastRowCount;
extern const MonsterFxRow MonsterPlainHitRows[];
extern const int MonsterPlainHitRowCount;
extern const MonsterFxRow MonsterSkillHitRows[];
extern const int MonsterSkillHitRowCount;

// Runs a row's effects for the monster (whether its needs are met is tested here): 1 when it
// ran, 0 when a need stopped it.
int RunMonsterFxRow(const MonsterFxRow& row, smUNIT* monster);

// The seal strike: first kind at the monster, the state aura and kind 70006 on the target and,
// when the target is the own character, its first timed bonus lowered by low..high (only while
// it holds 0) for the next 10 s.
void MonsterSealStrike(smUNIT* monster, smUNIT* target, int firstKind, int low, int high);
// How long the seal strike and the Succubus' curse last on the own character, ms.
constexpr int MONSTER_CURSE_MS = 10000;
// The own character within this many whole units of a castle crystal on x and on z is tinted.
constexpr int CRYSTAL_TINT_REACH = 150;
constexpr int CRYSTAL_TINT_STEPS = 20;
// The kept siege block (sSIEGE_DATA): its message code word, the count of unit ids and the ids.
constexpr int SIEGE_BLOCK_COUNT_AT = offsetof(sSIEGE_DATA, count);
constexpr int SIEGE_BLOCK_IDS_AT = offsetof(sSIEGE_DATA, ids);
constexpr int SIEGE_BLOCK_IDS_MAX = SIEGE_DATA_READ_IDS;
