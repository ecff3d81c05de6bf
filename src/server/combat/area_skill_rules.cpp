// The area evaluation: a class's skill turned into the kind, radius and damage of the area record
// and the damage and hit flags of the main target's record.
#include "gamedata/unit_info.h"
#include "protocol/attack_messages.h"
#include "server/combat/combat.h"
#include "server/combat/skill_evaluation.h"
#include "server/core/player_info.h"
#include "server/rules/player_combat_values.h"
#include "units/unit.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

using namespace skill_eval;

namespace area_skill {

// The area-attack message's words.
constexpr int AT_POWER = offsetof(sAREA_ATTACK, attackMin); // int16 minimum, maximum (clamped by the handler)
constexpr int AT_FURTHER = offsetof(sAREA_ATTACK, valueA);  // int16 ×2 (M)
constexpr int AT_CRITICAL = offsetof(sAREA_ATTACK, critical);
constexpr int AT_STAT = offsetof(sAREA_ATTACK, classStat); // int16 (S)
constexpr int AT_SKILL = offsetof(sAREA_ATTACK, attackCode);

constexpr uint32_t FLAGS_FIRE = 0x30000;
constexpr uint32_t FLAGS_LIGHTNING = 0x50000;
constexpr uint32_t FLAGS_POISON = 0x60000;
constexpr uint32_t FLAGS_ALL = 0xF0000;

constexpr int KIND_KEEP = -1;
constexpr int RADIUS_KEEP = -1;       // the handler's radius stays
constexpr int RADIUS_SKILL = -2;      // the skill's area at the level
constexpr int RADIUS_SKILL_WIDE = -3; // the skill's area and ARCHER_RADIUS_EXTRA
constexpr int ARCHER_RADIUS_EXTRA = 340;
constexpr int MAGICIAN_SHARE = 70; // percent of the roll that reaches the area

// How a regular row fills the area record's value.
enum AreaValue : uint8_t {
    AV_NONE,       // left as the record has it
    AV_T,          // T[L]
    AV_POWER,      // A + A × T[L] / 100
    AV_POWER_HALF, // (A + A × T[L] / 100) / 2
    AV_PAIR,       // R(T{min, max})
    AV_PAIR_HALF,  // R(T{min, max}) / 2, the main target's damage the same roll
    AV_PREVIOUS,   // (previous value) + A + A × T[L] / 100
    AV_LEVEL,      // the skill level 1..10
    AV_SHARE,      // A × T[L] / 100
    AV_PAIR_TOP,   // R(T.min, T.max + Lv / div)
};
// How a regular row fills the main target's damage.
enum MainValue : uint8_t {
    MV_NONE,
    MV_POWER, // A + A × T[L] / 100
    MV_A,     // A
    MV_SAME,  // the area value
};
enum Limit : uint8_t {
    LIMIT_NONE,
    LIMIT_COUNT,      // the skill's count line
    LIMIT_COUNT_MAIN, // the count line, plus the main target
    // Mend: Final Spear's limit is its count line, but its skill values have no count line, so
    // that limit reads 0 and refuses every use of the skill. It takes as many targets as the
    // message may list, which is what its client selects around the player.
    LIMIT_LIST,
};

struct AreaRow {
    uint8_t classCode, number;
    int16_t kind;
    int16_t radius; // whole units, RADIUS_KEEP or RADIUS_SKILL
    AreaValue value;
    MainValue main;
    Limit limit;
    uint32_t flags;
    uint8_t levelDivisor; // AV_PAIR_TOP
};

constexpr AreaRow AreaRows[] = {
    {1, 44, 2, RADIUS_SKILL, AV_T, MV_NONE, LIMIT_NONE, 0, 0},
    {1, 45, 100, 70, AV_POWER_HALF, MV_NONE, LIMIT_NONE, FLAGS_FIRE, 0},
    {1, 76, 0, RADIUS_SKILL, AV_PAIR, MV_POWER, LIMIT_COUNT_MAIN, 0, 0},
    {1, 92, 0, RADIUS_SKILL, AV_PAIR, MV_POWER, LIMIT_COUNT_MAIN, 0, 0},
    {2, 27, 0, RADIUS_SKILL, AV_PAIR_HALF, MV_SAME, LIMIT_NONE, 0, 0},
    {2, 74, 101, RADIUS_SKILL, AV_PAIR, MV_NONE, LIMIT_NONE, 0, 0},
    {2, 90, 0, RADIUS_SKILL, AV_PAIR, MV_POWER, LIMIT_COUNT_MAIN, 0, 0},
    {3, 61, 0, RADIUS_SKILL_WIDE, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {3, 75, 0, RADIUS_KEEP, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {3, 92, 0, RADIUS_SKILL, AV_PREVIOUS, MV_NONE, LIMIT_NONE, 0, 0},
    {3, 93, 0, RADIUS_SKILL, AV_PREVIOUS, MV_NONE, LIMIT_NONE, 0, 0},
    {4, 26, 1, RADIUS_SKILL, AV_PAIR, MV_NONE, LIMIT_NONE, 0, 0},
    {4, 42, 3, RADIUS_SKILL, AV_PAIR, MV_NONE, LIMIT_NONE, 0, 0},
    {4, 43, 0, RADIUS_KEEP, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {4, 91, KIND_KEEP, 0, AV_PAIR, MV_A, LIMIT_LIST, 0, 0},
    {5, 26, 5, RADIUS_KEEP, AV_PAIR_TOP, MV_NONE, LIMIT_NONE, 0, 5},
    {5, 44, 4, RADIUS_KEEP, AV_LEVEL, MV_NONE, LIMIT_NONE, 0, 0},
    {5, 61, 0, 340, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {5, 75, 0, RADIUS_SKILL, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {5, 91, 0, RADIUS_SKILL, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {6, 26, 0, RADIUS_KEEP, AV_PAIR_TOP, MV_NONE, LIMIT_NONE, 0, 2},
    {6, 43, 0, RADIUS_SKILL, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {6, 44, 0, RADIUS_KEEP, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {6, 74, 0, RADIUS_SKILL, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {6, 91, 0, RADIUS_SKILL, AV_POWER, MV_NONE, LIMIT_NONE, 0, 0},
    {7, 76, 7, RADIUS_KEEP, AV_NONE, MV_NONE, LIMIT_NONE, 0, 0},
    {8, 60, 6, RADIUS_KEEP, AV_LEVEL, MV_NONE, LIMIT_NONE, 0, 0},
    {9, 44, 8, RADIUS_SKILL, AV_T, MV_NONE, LIMIT_NONE, 0, 0},
    {10, 28, 9, RADIUS_KEEP, AV_NONE, MV_NONE, LIMIT_NONE, 0, 0},
    {10, 44, 10, RADIUS_SKILL, AV_NONE, MV_NONE, LIMIT_NONE, 0, 0},
    {11, 44, 0, RADIUS_KEEP, AV_SHARE, MV_NONE, LIMIT_NONE, 0, 0},
};

// The magic rows: R(b(T.min) + S / sMin + Lv term + k × M.min, b(T.max) + S / sMax + Lv term +
// k × M.max), added to the previous value where marked.
enum BoostKind : uint8_t { BOOST_NONE, BOOST_BOTH, BOOST_SPIRIT };
struct MagicRow {
    uint8_t classCode, number;
    int16_t kind;
    int16_t radius;
    BoostKind boost;
    uint8_t sMin, sMax; // S divisors (1: S whole)
    uint8_t lvDivisor;  // Lv / n on both ends (1: Lv whole)
    Ladder ladder;      // k; LADDER_NONE: no M term
    bool fromPairMin;   // both ends start from the pair's first value
    bool addToPrevious;
    Limit limit;
    bool needsPower; // only when the message's attack power is at least M
};

constexpr MagicRow MagicRows[] = {
    {7, 59, 0, RADIUS_SKILL, BOOST_BOTH, 6, 3, 2, LADDER_STEP, false, false, LIMIT_NONE, true},
    {7, 75, 100, RADIUS_KEEP, BOOST_BOTH, 6, 3, 2, LADDER_STEP, false, false, LIMIT_NONE, false},
    {7, 77, 100, RADIUS_SKILL, BOOST_BOTH, 6, 3, 2, LADDER_STEP, false, false, LIMIT_NONE, false},
    {7, 90, 0, RADIUS_KEEP, BOOST_SPIRIT, 2, 1, 1, LADDER_HIGH, false, true, LIMIT_NONE, false},
    {8, 42, 103, RADIUS_KEEP, BOOST_SPIRIT, 6, 3, 2, LADDER_STEP, false, false, LIMIT_COUNT, false},
    {8, 74, 3, RADIUS_KEEP, BOOST_SPIRIT, 6, 3, 2, LADDER_NONE, false, false, LIMIT_NONE, false},
    {8, 76, 101, RADIUS_SKILL, BOOST_SPIRIT, 2, 1, 2, LADDER_THREE, false, false, LIMIT_COUNT, false},
    {8, 90, 0, RADIUS_SKILL, BOOST_SPIRIT, 2, 1, 2, LADDER_HIGH, false, true, LIMIT_NONE, false},
    {10, 59, 0, RADIUS_SKILL, BOOST_SPIRIT, 6, 3, 2, LADDER_STEP, true, false, LIMIT_NONE, false},
    {10, 77, 0, RADIUS_SKILL, BOOST_SPIRIT, 3, 2, 1, LADDER_STEP, false, false, LIMIT_NONE, false},
    {10, 91, 0, RADIUS_SKILL, BOOST_SPIRIT, 2, 1, 1, LADDER_PAIRS, false, false, LIMIT_NONE, false},
};

// The rows whose values stand elsewhere than the first lines of their skill: the damage percent
// behind an attack rating or a range, the lightning pair behind the fire pair.
struct RowLines {
    uint8_t classCode, number;
    SkillLinePick pick;
};
constexpr RowLines AreaRowLines[] = {
    {2, 42, {2, 0, 0, 0, 0, 0}}, // "Increase maximum damage": T to T + S / 5, behind the rating
    {3, 58, {0, 0, 0, 2, 0, 0}}, // the lightning pair
    {3, 61, {2, 0, 0, 0, 1, 0}}, // the damage percent; the range it shoots farther by
    {3, 75, {2, 0, 0, 0, 0, 0}}, {4, 44, {2, 0, 0, 0, 0, 0}},
    {7, 43, {0, 0, 0, 3, 0, 0}}, // the lightning pair
};

SkillLinePick LinesOf(int classCode, int number) {
    for (const RowLines& row : AreaRowLines)
        if (row.classCode == classCode && row.number == number) return row.pick;
    return {};
}

// What one evaluation reads.
struct Context {
    rsPLAYINFO* player;
    smUNIT* mainTarget;
    TargetAttackRecord* target;
    AreaAttackRecord* area;
    uint8_t* message;
    int classCode, number, index, level;
    SkillLevelValues t;
    int a; // the roll of the attack power
    int mMin, mMax, s;
};

int Roll(int a, int b) {
    return SkillRoll(a, b);
}

int PowerPlus(const Context& c, int a) {
    return a + a * c.t.t / 100;
}

int RadiusOf(const Context& c, int radius) {
    if (radius == RADIUS_KEEP) return c.area->radius;
    if (radius == RADIUS_SKILL) return c.t.area;
    if (radius == RADIUS_SKILL_WIDE) return c.t.area + ARCHER_RADIUS_EXTRA;
    return radius;
}

bool WithinLimit(const Context& c, Limit limit) {
    switch (limit) {
    case LIMIT_COUNT:
        return c.area->count <= c.t.count;
    case LIMIT_COUNT_MAIN:
        return c.area->count <= c.t.count + 1;
    case LIMIT_LIST:
        return c.area->count <= AREA_ATTACK_TARGETS;
    default:
        return true;
    }
}

int BoostOf(const Context& c, BoostKind kind, int x) {
    if (kind == BOOST_BOTH) return Boost(c.player, x);
    if (kind == BOOST_SPIRIT) return BoostSpirit(c.player, x);
    return x;
}

int ApplyRow(Context& c, const AreaRow& row) {
    if (!WithinLimit(c, row.limit)) return 0;
    if (row.kind != KIND_KEEP) c.area->effectKind = row.kind;
    c.area->radius = RadiusOf(c, row.radius);
    const int level = c.index + 1;
    switch (row.value) {
    case AV_NONE:
        break;
    case AV_T:
        c.area->damage = c.t.t;
        break;
    case AV_POWER:
        c.area->damage = PowerPlus(c, c.a);
        break;
    case AV_POWER_HALF:
        c.area->damage = PowerPlus(c, c.a) / 2;
        break;
    case AV_PAIR:
        c.area->damage = Roll(c.t.pairMin, c.t.pairMax);
        break;
    case AV_PAIR_HALF:
        c.area->damage = Roll(c.t.pairMin, c.t.pairMax) / 2;
        break;
    case AV_PREVIOUS:
        c.area->damage += PowerPlus(c, c.a);
        break;
    case AV_LEVEL:
        c.area->damage = level;
        break;
    case AV_SHARE:
        c.area->damage = c.a * c.t.t / 100;
        break;
    case AV_PAIR_TOP:
        c.area->damage = Roll(c.t.pairMin, c.t.pairMax + c.level / row.levelDivisor);
        break;
    }
    switch (row.main) {
    case MV_NONE:
        break;
    case MV_POWER:
        c.target->damage = PowerPlus(c, c.a);
        break;
    case MV_A:
        c.target->damage = c.a;
        break;
    case MV_SAME:
        c.target->damage = c.area->damage;
        break;
    }
    c.target->hitFlags |= row.flags;
    return 1;
}

int ApplyMagicRow(Context& c, const MagicRow& row) {
    if (!WithinLimit(c, row.limit)) return 0;
    const int16_t aMin = Get16(c.message, AT_POWER), aMax = Get16(c.message, AT_POWER + 2);
    if (row.needsPower && (aMin < c.mMin || aMax < c.mMax)) return 0;
    c.area->effectKind = row.kind;
    if (c.classCode == 8 && c.number == 76)
        // The lightning leaps from monster to monster: its reach is one leap's range times the
        // monsters it may strike.
        c.area->radius = c.t.area * c.t.count;
    else
        c.area->radius = RadiusOf(c, row.radius);
    const int k = LadderAt(row.ladder, c.index);
    const int lv = c.level / row.lvDivisor;
    const int low = BoostOf(c, row.boost, c.t.pairMin) + c.s / row.sMin + lv + k * c.mMin;
    const int high =
        BoostOf(c, row.boost, row.fromPairMin ? c.t.pairMin : c.t.pairMax) + c.s / row.sMax + lv + k * c.mMax;
    const int v = Roll(low, high);
    c.area->damage = row.addToPrevious ? c.area->damage + v : v;
    return 1;
}

// The S terms of the ice rows by level band: (S / 5, S / 4), (S / 4, S / 3), (S / 3, S / 2),
// (S / 2, S).
void IceStatTerms(int s, int index, int* low, int* high) {
    constexpr int DIVISORS[4][2] = {{5, 4}, {4, 3}, {3, 2}, {2, 1}};
    const int band = index <= 2 ? 0 : index <= 5 ? 1 : index <= 8 ? 2 : 3;
    *low = s / DIVISORS[band][0];
    *high = s / DIVISORS[band][1];
}

// The fire and shaman ladders add Lv / 2, Lv, 2 Lv or 3 Lv.
int LevelLadder(int level, int index) {
    const int band = index <= 2 ? 0 : index <= 5 ? 1 : index <= 8 ? 2 : 3;
    return band == 0 ? level / 2 : band * level;
}

// The poison cloud of classes 4 and 9: half the further power, limited by the skill's count.
int PoisonCloud(Context& c) {
    if (c.area->count > c.t.count) return 0;
    c.area->effectKind = 106;
    c.area->damage = Roll(c.mMin / 2, c.mMax / 2);
    c.target->hitFlags |= FLAGS_POISON;
    return 1;
}

bool Listed(const AreaAttackRecord* area, int serial) {
    for (int i = 0; i < area->count && i < AREA_ATTACK_TARGETS; ++i)
        if (area->targets[i] == serial) return true;
    return false;
}

// The rows whose rules are their own; -1 for a pair that is not one of them.
int ApplyOwnRow(Context& c) {
    const int race = c.mainTarget ? c.mainTarget->smCharInfo.unitSubtype : -1;
    const int aMin = Get16(c.message, AT_POWER), aMax = Get16(c.message, AT_POWER + 2);
    switch (c.classCode * 256 + c.number) {
    case 2 * 256 + 42: {
        const int v = (c.t.t + Roll(aMin, aMax + c.s / 5)) / 2;
        c.area->effectKind = 0;
        c.area->radius = 70;
        c.area->damage = v;
        c.target->damage = v;
        return 1;
    }
    case 2 * 256 + 45:
        c.area->effectKind = 101;
        c.area->radius = c.t.area;
        c.area->damage = Roll(c.t.pairMin, c.t.pairMax) + c.level / 5;
        return 1;
    case 2 * 256 + 75: {
        c.area->effectKind = 201;
        c.area->radius = c.t.area;
        int32_t* e = EffectsOf(c.player);
        e[53] = static_cast<int32_t>(Now() + static_cast<uint32_t>(c.t.seconds) * 1000u);
        e[54] = c.t.t;
        return 1;
    }
    case 3 * 256 + 43:
        c.area->effectKind = 0;
        c.area->radius = c.t.area;
        c.area->damage = c.a + (c.t.t ? c.level / c.t.t : 0);
        return 1;
    case 3 * 256 + 58:
        // Only with the weapon kind the skill is made for.
        if (((Get32(c.message, AT_SKILL) >> 12) & 15) != 1) return 0;
        c.area->effectKind = 105;
        c.area->radius = 75;
        c.area->damage = Roll(c.t.pairMin, c.t.pairMax);
        c.target->damage = c.a;
        c.target->hitFlags |= FLAGS_LIGHTNING;
        return 1;
    case 3 * 256 + 60:
        c.area->effectKind = 100;
        c.area->damage = Roll(c.t.pairMin, c.t.pairMax);
        if (c.mainTarget) {
            int d = PowerPlus(c, c.a);
            if (race == UNIT_SUBTYPE_DEMON) d += d * c.t.t2 / 100;
            c.target->damage = d;
            c.target->hitFlags = 0;
        }
        return 1;
    case 4 * 256 + 44: {
        const int a1 = PowerPlus(c, c.a);
        c.area->effectKind = 0;
        c.area->radius = 180;
        c.area->damage = a1 + a1 * 5 * (c.index + 1) / 100;
        if (c.mainTarget && Listed(c.area, c.mainTarget->smCharInfo.serial)) c.target->damage = 0;
        return 1;
    }
    case 4 * 256 + 58:
    case 9 * 256 + 76:
        return PoisonCloud(c);
    case 5 * 256 + 60: {
        c.area->effectKind = 101;
        c.area->radius = 100;
        c.area->damage = Roll(c.t.pairMin, c.t.pairMax + c.level / 3);
        int d = Roll(aMin, aMax + c.level / 3);
        if (race == UNIT_SUBTYPE_UNDEAD) d = d * 3 / 2;
        c.target->hitFlags = 0;
        const int critical = Get16(c.message, AT_CRITICAL);
        if (critical && Roll(0, 99) < GetMonsterCriticalChance(c.player, c.mainTarget, critical)) {
            d = d * 170 / 100;
            char line[256];
            std::snprintf(line, sizeof line, ">%s Lightning ( 크리티컬 )",
                          c.mainTarget ? c.mainTarget->smCharInfo.szName : "");
            SendAdminTrace(c.player, line);
        }
        c.target->damage = d;
        return 1;
    }
    case 7 * 256 + 29:
    case 10 * 256 + 27: {
        const int ladder = LevelLadder(c.level, c.index);
        const bool fire = c.classCode == 7;
        const BoostKind boost = fire ? BOOST_BOTH : BOOST_SPIRIT;
        const int d = Roll(BoostOf(c, boost, c.t.pairMin) + ladder + c.s / 6,
                           BoostOf(c, boost, c.t.pairMax) + ladder + c.s / 4);
        c.area->effectKind = fire ? 100 : 0;
        c.area->radius = c.t.area;
        c.area->damage = d * MAGICIAN_SHARE / 100;
        c.target->damage = fire ? d : d * (100 - MAGICIAN_SHARE) / 100;
        if (fire) c.target->hitFlags |= FLAGS_FIRE;
        return 1;
    }
    case 7 * 256 + 42: {
        int low, high;
        IceStatTerms(c.s, c.index, &low, &high);
        const int lv = c.index == 9 ? c.level : c.level / 2;
        const int d = Roll(lv + low, lv + high);
        c.area->effectKind = 104;
        c.area->radius = c.t.area;
        c.area->damage = d * MAGICIAN_SHARE / 100;
        c.target->damage = d;
        c.target->hitFlags |= FLAGS_ALL;
        return 1;
    }
    case 10 * 256 + 42: {
        int low, high;
        IceStatTerms(c.s, c.index, &low, &high);
        c.area->effectKind = 0;
        c.area->radius = c.t.area;
        c.area->damage = Roll(BoostSpirit(c.player, c.t.pairMin) + c.level / 2 + low,
                              BoostSpirit(c.player, c.t.pairMax) + c.level / 2 + high);
        return 1;
    }
    case 7 * 256 + 43:
        // Only while the enchantment it feeds on runs.
        if (!EffectsOf(c.player)[26]) return 0;
        c.area->effectKind = 105;
        c.area->radius = 50;
        c.area->damage = Roll(c.t.pairMin, c.t.pairMax);
        return 1;
    case 9 * 256 + 59: {
        const int a2 = PowerPlus(c, c.a);
        c.area->effectKind = 0;
        c.area->radius = 70;
        c.area->damage = a2 / 2;
        c.target->damage = a2;
        return 1;
    }
    case 9 * 256 + 90:
    case 11 * 256 + 92: {
        if (c.area->count > c.t.count) return 0;
        const int r = Roll(c.t.pairMin, c.t.pairMax);
        c.area->effectKind = 0;
        c.area->radius = c.t.area;
        c.area->damage += (c.classCode == 9 ? r + r * c.t.t / 100 : r * c.t.t / 100) + c.a;
        return 1;
    }
    case 11 * 256 + 60:
        if (c.mainTarget) combat_rules::LayCurse(c.mainTarget, c.index);
        c.area->effectKind = 0;
        c.area->radius = c.t.area;
        c.area->damage = 0;
        c.target->damage = 0;
        return 1;
    default:
        return -1;
    }
}

// Stealth ends with any attack: 1 when the evaluation ends here (a stealth already run out).
bool EndStealth(rsPLAYINFO* player) {
    constexpr int ENTRIES[2][2] = {{STEALTH_ENTRY_4, STEALTH_SKILL_4}, {STEALTH_ENTRY_9, STEALTH_SKILL_9}};
    int32_t* e = EffectsOf(player);
    for (const auto& s : ENTRIES) {
        const uint32_t end = static_cast<uint32_t>(e[s[0]]);
        if (!end) continue;
        ClearEntry(player, s[0]);
        if (static_cast<int32_t>(end - Now()) < 0) return true;
        SendSkillDamage(player, 0, s[1], 0, 0);
    }
    return false;
}

} // namespace area_skill

int HasSkillLevelFor(rsPLAYINFO* player, int skillNumber) {
    if (!player) return 0;
    if (skillNumber >= 192) return 1;
    const int classCode = player->CharInfo.classCode;
    if (classCode != 4 && classCode != 7 && skillNumber != 26 && skillNumber != 43) {
        const int step = skillNumber & 15;
        const int stepBand = step >= 1 && step <= 4    ? 9
                             : step >= 5 && step <= 8  ? 19
                             : step >= 9 && step <= 12 ? 39
                                                       : 59;
        // Mend: the band was read from the number's low four bits alone, which are 10 to 13 for
        // every skill (a skill's number is its tier times 16, plus 9, plus its place in the tier):
        // every skill asked level 39 or 59, and one learned at level 10 struck nothing for 29
        // levels while its mana was paid. The four bands are the tiers' (the trainer teaches them
        // from 10, 20, 40 and 60), so a skill asks its tier's band where that is the lower.
        const int tier = skillNumber >> 4;
        const int tierBand = tier <= 1 ? 9 : tier == 2 ? 19 : tier == 3 ? 39 : 59;
        const int needed = std::min(stepBand, tierBand);
        if (player->CharInfo.level < needed) return 0;
    }
    // Mend: the skill number is the client's word, and the character's level alone would let it use
    // any skill of its class: the skill must also be one it learned.
    return HeldLevelOf(player, skillNumber) >= 1;
}

int EvaluateAreaSkill(rsPLAYINFO* player, smUNIT* mainTarget, TargetAttackRecord* target,
                      AreaAttackRecord* area, uint8_t* message) {
    using namespace area_skill;
    if (!player || !target || !area || !message) return 0;
    const int32_t s = Get32(message, AT_SKILL);
    const int index = ((s >> 8) & 15) - 1;
    const int number = s & 0xFF;
    if (index < 0 || index >= LEVELS) return 0;
    if (EndStealth(player)) return 1;
    if (!HasSkillLevelFor(player, number)) return 0;
    // Mend: the level the skill value names is the client's word, and the values of any level of
    // a learned skill were taken from it: the skill must be learned at least that far.
    if (number < 192 && !HasSkillLearnedAt(player, number, index + 1)) return 0;
    // Mend: the target count comes from the client's message; a count outside what the message
    // can list is refused here, whatever the caller checked, before any row reads the list by it.
    if (area->count < 0 || area->count > AREA_ATTACK_TARGETS) return 0;

    // Mend: the further powers and the stat word are the client's words, which the damage took
    // unbounded: they are held to the server's attack power and the class's stat in its record.
    ClampPowerPair(player, message, AT_FURTHER);
    ClampStatWord(player, message, AT_STAT);
    Context c{player, mainTarget, target,
              area,   message,    player->CharInfo.classCode,
              number, index,      player->CharInfo.level,
              {},     0,          0,
              0,      0};
    c.t = ValuesOf(c.classCode, number, index, LinesOf(c.classCode, number));
    c.a = SkillRoll(Get16(message, AT_POWER), Get16(message, AT_POWER + 2));
    c.mMin = Get16(message, AT_FURTHER);
    c.mMax = Get16(message, AT_FURTHER + 2);
    c.s = Get16(message, AT_STAT);

    for (const AreaRow& row : AreaRows)
        if (row.classCode == c.classCode && row.number == number) return ApplyRow(c, row);
    for (const MagicRow& row : MagicRows)
        if (row.classCode == c.classCode && row.number == number) return ApplyMagicRow(c, row);
    const int own = ApplyOwnRow(c);
    return own < 0 ? 0 : own;
}
