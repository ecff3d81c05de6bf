// The single-target evaluation: a class's skill turned into the main target's damage and hit
// flags, with the side effects some skills have on the target, and the attacker's running timed
// effects added to such an attack.
#include "gamedata/unit_info.h"
#include "protocol/attack_messages.h"
#include "protocol/combat_relays.h"
#include "net/connection_table.h"
#include "server/combat/combat.h"
#include "server/combat/skill_evaluation.h"
#include "server/core/player_info.h"
#include "server/players/server_messages.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/skill_effects.h"
#include "units/unit.h"
#include "world/monster_rules.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

using namespace skill_eval;

namespace single_skill {

// The single-target message's words.
constexpr int AT_TARGET = offsetof(sATTACK, target);
constexpr int AT_POWER = offsetof(sATTACK, attackMin); // int16 A.min, A.max
// int16 M.min, M.max; for a few skills the first is a count or a level
constexpr int AT_FURTHER = offsetof(sATTACK, damage);
constexpr int AT_CRITICAL = offsetof(sATTACK, critical);
constexpr int AT_STAT = offsetof(sATTACK, classStat);
constexpr int AT_SKILL = offsetof(sATTACK, skill);
constexpr int AT_CLOCK = offsetof(sATTACK, clock);
constexpr int AT_HIT_NUMBER = offsetof(sATTACK, skillMode);
constexpr int AT_WEAPON = offsetof(sATTACK, weaponCode);

constexpr int SIGNAL_SIZE = 24;

constexpr uint32_t FLAGS_FIRE = 0x30000;
constexpr uint32_t FLAGS_ICE = 0x40000;
constexpr uint32_t FLAGS_LIGHTNING = 0x50000;
constexpr uint32_t FLAGS_ALL = 0xF0000;

constexpr int RACE_ORDINARY = 0;
constexpr int MOTION_DEAD = 288;
constexpr int OWNER_NAME_AT = 97; // in the unit's information, inside the spare model text
constexpr int GUARDED_SKILL_SPACING_MS = 1000;
constexpr int SIEGE_FIELD = 33;

// Monsters a life cut never touches.
constexpr int32_t LifeCutExempt[] = {0x5010, 0x5020, 0x5021, 0x5022, 0x5023, 0x5030};

// Per-level values by level 1..10 (index 0..9).
constexpr int PikeRaisePercent[LEVELS] = {30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
constexpr int MechSparkPairs[LEVELS][2] = {{30, 40}, {40, 50},  {50, 60},   {60, 70},   {70, 80},
                                           {80, 90}, {90, 100}, {100, 110}, {110, 120}, {120, 130}};
constexpr int MageIcePairs[LEVELS][2] = {{20, 26}, {23, 30}, {26, 34}, {29, 38}, {32, 42},
                                         {35, 46}, {38, 50}, {41, 54}, {44, 58}, {48, 62}};
constexpr int MageFirePairs[LEVELS][2] = {{20, 26}, {22, 29}, {24, 32}, {26, 35}, {28, 38},
                                          {30, 41}, {32, 44}, {34, 47}, {36, 50}, {38, 53}};
constexpr int MageElementSpacing[LEVELS] = {5, 5, 5, 5, 4, 4, 4, 4, 3, 3};
constexpr int ElementSpacingMs = 900;
constexpr int StealthPercent[LEVELS] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
constexpr int FighterRageBonus[LEVELS] = {20, 24, 28, 32, 36, 40, 44, 48, 52, 56};
constexpr int FighterFuryBonus[LEVELS] = {110, 140, 170, 200, 230, 260, 290, 320, 350, 380};
constexpr int AtalantaIcePairs[LEVELS][2] = {{40, 50}, {42, 54}, {44, 58}, {46, 62}, {48, 66},
                                             {50, 70}, {52, 74}, {54, 78}, {56, 82}, {58, 86}};

// The per-level values of the skills whose levels are fixed here, at the level index 0..9 that the
// cast left in its effect entry (0 outside).
// Mend: read as a level 1..10, the index the cast stores gave every running effect the value of
// the level below and nothing at level 1.
int AtLevel(const int (&column)[LEVELS], int index) {
    return index >= 0 && index < LEVELS ? column[index] : 0;
}
int PairAt(const int (&pairs)[LEVELS][2], int index, int end) {
    return index >= 0 && index < LEVELS ? pairs[index][end] : 0;
}
int Seconds91(int index) {
    return 10 + 5 * index;
}
int LifeCut91(int index) {
    return 10 + 5 * index;
}
int AttackCut91(int index) {
    return 10 + 3 * index;
}
int PriestPair77(int index, int end) {
    return (end ? 120 : 80) + 10 * index;
}
int PriestPair92(int index, int end) {
    return (end ? 210 : 170) + 20 * index;
}
int PriestHeal44(int index, int end) {
    return (end ? 50 : 40) + 10 * index;
}
int PriestRange44(int index) {
    return 300 + 10 * index;
}

// The rows whose values stand elsewhere than the first lines of their skill: a damage percent
// behind an attack rating, speed or range line, a duration read as a value, the percent column of
// a boosted pair.
struct RowLines {
    uint8_t classCode, number;
    SkillLinePick pick;
};
constexpr uint8_t T_OF_PAIR_PERCENT = 1 | LINE_COLUMN_C;
constexpr RowLines SingleRowLines[] = {
    {1, 27, {2, 0, 0, 0, 0, 0}},
    {1, 59, {2, 0, 0, 0, 0, 0}},
    {2, 59, {2, 0, 0, 0, 0, 0}},
    {2, 92, {2, 0, 0, 0, 0, 0}},
    {3, 27, {2, 0, 0, 0, 0, 0}},
    {3, 28, {2, 2 | LINE_COLUMN_B, 0, 0, 0, 0}}, // "%d+(LV/%d)": the damage and the level divisor
    {3, 44, {2, 0, 0, 0, 0, 0}},
    {3, 75, {2, 0, 0, 0, 0, 0}},
    {3, 91, {2, 0, 0, 0, 0, 0}},
    {4, 28, {2, 0, 0, 0, 0, 0}},
    {4, 74, {3, 2, 0, 0, 0, 0}}, // the seconds, then the critical it takes off the monster
    {6, 59, {0, 0, 3, 0, 0, 0}}, // the creature's seconds
    {6, 60, {0, 3, 0, 0, 0, 0}}, // the undead damage behind the attack rating
    {7, 92, {T_OF_PAIR_PERCENT, 0, 0, 0, 0, 0}},
    {8, 91, {0, T_OF_PAIR_PERCENT, 0, 0, 0, 0}},
    {10, 92, {T_OF_PAIR_PERCENT, 0, 0, 0, 0, 0}},
};

SkillLinePick LinesOf(int classCode, int number) {
    for (const RowLines& row : SingleRowLines)
        if (row.classCode == classCode && row.number == number) return row.pick;
    return {};
}

// What one evaluation reads and changes.
struct Context {
    rsPLAYINFO* player;
    smUNIT* target;
    TargetAttackRecord* record;
    uint8_t* message;
    int classCode, number, index, level, n;
    SkillLevelValues t;
    int aMin() const { return Get16(message, AT_POWER); }
    int aMax() const { return Get16(message, AT_POWER + 2); }
    int mMin() const { return Get16(message, AT_FURTHER); }
    int mMax() const { return Get16(message, AT_FURTHER + 2); }
    int c() const { return Get16(message, AT_CRITICAL); }
    void SetC(int v) const { Put16(message, AT_CRITICAL, v); }
    int s() const { return Get16(message, AT_STAT); }
    int race() const { return target ? target->smCharInfo.unitSubtype : -1; }
    int& d() const { return record->damage; }
};

int Roll(int a, int b) {
    return SkillRoll(a, b);
}

// A boost of these rows counts only while its end lies after now: one that ends this very tick
// is over and cleared.
void EndBoostAtNow(rsPLAYINFO* player, int entry) {
    const int32_t* e = EffectsOf(player);
    if (e[entry] && static_cast<uint32_t>(e[entry]) == Now()) ClearEntry(player, entry);
}
int Boosted(rsPLAYINFO* player, int x) {
    EndBoostAtNow(player, BOOST_ENTRY_A);
    EndBoostAtNow(player, BOOST_ENTRY_B);
    return Boost(player, x);
}
int SpiritBoosted(rsPLAYINFO* player, int x) {
    EndBoostAtNow(player, BOOST_ENTRY_B);
    return BoostSpirit(player, x);
}

void Raise(int& v, int q) {
    v += v * q / 100;
}

void Element(TargetAttackRecord* r, uint32_t flags, int share = 0) {
    r->hitFlags |= flags;
    if (share) r->hitFlags |= static_cast<uint32_t>(share) << 20;
}

void LowWordTwo(TargetAttackRecord* r) {
    r->hitFlags = (r->hitFlags & 0xFFFF0000u) | 2u;
}

int WeaponKind(const uint8_t* m) {
    return (static_cast<uint32_t>(Get32(m, AT_WEAPON)) >> 16) & 0xFFFF;
}

int SendSignal(rsPLAYINFO* player, uint32_t code, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!player || !player->lpsmSock) return 0;
    const int32_t m[SIGNAL_SIZE / 4] = {SIGNAL_SIZE, static_cast<int32_t>(code), a, b, c, d};
    return player->lpsmSock->Send(m, sizeof m, 1);
}

void SkillOnTarget(const Context& c, int32_t skill) {
    if (!c.target || !c.player->lpsmSock) return;
    const sSKILL_ON_TARGET m = MakeSkillOnTarget(Get32(c.message, AT_TARGET), c.index, c.classCode, skill);
    // The target is one of this server's units: its effect is this server's to apply, here. The
    // copy the client hands its area link is only a notice of it (TakeSkillOnTargetNotice).
    ApplySkillOnTarget(c.target, m);
    RelayToAreaLink(c.player->lpsmSock, &m);
}

// Rows whose +44 carries a count or a level rather than a power.
bool FurtherIsCount(int classCode, int number) {
    return (classCode == 1 && number == 59) || (classCode == 4 && number == 75) ||
           (classCode == 5 && number == 58);
}

// The regular rows: D raised by T[L] %, with the extras a row names.
constexpr int RACE_NONE = -1;
constexpr int BONUS_T2 = -1;
struct RaiseRow {
    uint8_t classCode, number;
    bool lowWordTwo;
    bool criticalPercentT2; // C +T2[L] %
    bool criticalAddT2;     // C += T2[L]
    bool criticalHalf;      // C >> 1
    int16_t race;           // the race that gets a bonus, RACE_NONE
    int16_t raceBonus;      // percent, or BONUS_T2
    uint32_t flags;
    int32_t onTarget; // the skill MSG_SKILL_ON_TARGET names, 0 none
};

constexpr RaiseRow RaiseRows[] = {
    {1, 26, true, false, false, false, RACE_NONE, 0, 0, 0},
    {1, 27, true, false, false, false, RACE_NONE, 0, 0, 0},
    {1, 43, false, true, false, false, UNIT_SUBTYPE_DEMON, 40, 0, 0},
    {1, 45, false, false, false, false, RACE_NONE, 0, FLAGS_FIRE, 0},
    {1, 61, false, false, false, false, UNIT_SUBTYPE_DEMON, BONUS_T2, 0, 0},
    {1, 74, true, false, true, false, UNIT_SUBTYPE_DEMON, 30, 0, 0},
    {1, 90, false, false, false, false, RACE_NONE, 0, 0, 0},
    {1, 91, false, false, false, false, RACE_NONE, 0, 0, 91},
    {2, 59, false, false, false, false, RACE_NONE, 0, 0, 0},
    {2, 92, false, false, false, false, RACE_NONE, 0, 0, 0},
    {3, 27, false, false, false, false, RACE_ORDINARY, 30, 0, 0},
    {3, 91, false, false, false, false, RACE_ORDINARY, 30, 0, 0},
    {3, 44, false, false, false, true, RACE_NONE, 0, 0, 0},
    {3, 75, false, false, false, false, RACE_NONE, 0, 0, 0},
    {3, 90, false, false, false, false, RACE_NONE, 0, 0, 90},
    {4, 28, true, false, false, false, UNIT_SUBTYPE_DEMON, 30, 0, 0},
    {4, 60, false, false, false, false, RACE_NONE, 0, 0, 0},
    {4, 77, false, false, false, false, RACE_NONE, 0, 0, 0},
    {4, 90, false, false, false, false, RACE_NONE, 0, 0, 0},
    {5, 43, false, false, false, false, UNIT_SUBTYPE_DEMON, 30, 0, 0},
    {5, 77, false, false, false, false, RACE_NONE, 0, 0, 0},
    {5, 93, false, true, false, false, RACE_NONE, 0, 0, 0},
    {6, 28, false, false, true, false, RACE_NONE, 0, 0, 0},
    {6, 60, false, false, false, false, UNIT_SUBTYPE_UNDEAD, BONUS_T2, 0, 0},
    {6, 92, false, false, false, false, UNIT_SUBTYPE_UNDEAD, BONUS_T2, 0, 0},
    {6, 77, false, false, false, false, RACE_NONE, 0, 0, 0},
    {6, 90, false, false, false, false, RACE_NONE, 0, 0, 0},
    {9, 27, false, false, false, false, RACE_NONE, 0, 0, 0},
    {9, 42, false, false, false, false, RACE_NONE, 0, 0, 0},
    {9, 58, false, false, false, false, RACE_NONE, 0, 0, 0},
    {9, 74, false, false, false, false, RACE_NONE, 0, 0, 0},
    {9, 77, false, false, false, false, RACE_NONE, 0, 0, 0},
    {9, 91, false, false, false, false, RACE_NONE, 0, 0, 0},
    {9, 92, false, false, false, false, RACE_NONE, 0, 0, 0},
    {9, 93, false, false, false, false, RACE_NONE, 0, 0, 0},
    {11, 28, false, false, false, false, RACE_NONE, 0, 0, 0},
    {11, 29, false, false, false, false, RACE_NONE, 0, 0, 0},
    {11, 59, false, false, false, false, RACE_NONE, 0, 0, 0},
    {11, 74, false, false, false, false, RACE_NONE, 0, 0, 0},
    {11, 77, false, false, false, false, RACE_NONE, 0, 0, 0},
    {11, 91, false, false, false, false, RACE_NONE, 0, 0, 0},
    {11, 92, false, false, false, false, RACE_NONE, 0, 0, 0},
    {11, 43, false, true, false, false, RACE_ORDINARY, 30, 0, 0},
    {11, 61, false, false, false, false, UNIT_SUBTYPE_DEMON, 30, 0, 0},
    {11, 76, false, true, false, false, RACE_NONE, 0, 0, 0},
};

int ApplyRaiseRow(const Context& c, const RaiseRow& row) {
    int& d = c.d();
    Raise(d, c.t.t);
    if (row.race != RACE_NONE && c.race() == row.race)
        Raise(d, row.raceBonus == BONUS_T2 ? c.t.t2 : row.raceBonus);
    if (row.lowWordTwo) LowWordTwo(c.record);
    if (row.criticalPercentT2) {
        int v = c.c();
        Raise(v, c.t.t2);
        c.SetC(v);
    }
    if (row.criticalAddT2) c.SetC(c.c() + c.t.t2);
    if (row.criticalHalf) c.SetC(c.c() >> 1);
    Element(c.record, row.flags);
    if (row.onTarget) SkillOnTarget(c, row.onTarget);
    return 1;
}

// g(m) and h(m) of the Magician's bolts by level band.
int GrowLow(int m, int index) {
    const int band = index <= 2 ? 0 : index <= 5 ? 1 : index <= 8 ? 2 : 3;
    return band == 0 ? m : (band + 1) * (m / 3);
}
int GrowHigh(int m, int index) {
    const int band = index <= 2 ? 0 : index <= 5 ? 1 : index <= 8 ? 2 : 3;
    return band == 0 ? 2 * m : (band + 2) * (m / 3);
}

// Life cut of the Pikeman: a share of the maximum life off a monster above half its life.
void LifeCut(const Context& c) {
    smUNIT* u = c.target;
    if (!u || !u->inUse || !u->smCharInfo.kind) return;
    smUNITINFO& info = u->smCharInfo;
    if (!(info.lifeMax * 50 / 100 < info.life) || info.unitSubtype == UNIT_SUBTYPE_UNDEAD) return;
    for (int32_t code : LifeCutExempt)
        if (info.monsterCode == code) return;
    const int q = combat_rules::Resist(c.t.t2, info.resist[0]);
    u->serverStunSteps = 0;
    int cut = 0;
    if (q >= 1) {
        cut = q * info.lifeMax / 100;
        int life = info.life - cut;
        if (life < 0) cut += life;
        info.life = static_cast<int16_t>(life);
        if (life <= 0) {
            u->SetMotion(MOTION_DEAD);
            u->killerPlayer = c.player;
        }
    }
    if (cut >= 1 && c.player->lpsmSock) {
        const sHELD_NOTICE_MESSAGE m = MakeHeldNotice(cut);
        c.player->lpsmSock->Send(&m, sizeof m, 1);
    }
}

// Taming of the Knight: an undead monster may become the player's creature.
void Tame(const Context& c) {
    smUNIT* u = c.target;
    if (!u || u->smCharInfo.unitSubtype != UNIT_SUBTYPE_UNDEAD) return;
    int r = u->smCharInfo.resist[0];
    r = r < 0 ? 0 : r > 100 ? 100 : r;
    // The percent draw 0..99 goes through the evaluations' one roll, so a test can fix it.
    if (!(Roll(0, 99) < (100 - r) * c.t.t / 100)) return;
    smUNITINFO& info = u->smCharInfo;
    const int seconds = c.t.t3;
    u->summoner = c.player;
    u->monsterRules[4] = 0;
    u->summonMark = static_cast<uint8_t>(u->summonMark + 1);
    // The creature's time is kept as the server-tick expiry every summoned unit here carries, the
    // same seconds as 17 monster steps each; the race it had is not kept, as no rule gives it back.
    u->summonExpiry = Now() + static_cast<uint32_t>(seconds) * 1000u;
    const int life = info.life * c.t.t2 / 100;
    info.life = info.lifeMax = static_cast<int16_t>(life);
    u->summonerSerial = c.player->dwSerial;
    info.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    char* owner = reinterpret_cast<char*>(&info) + OWNER_NAME_AT;
    std::snprintf(owner, sizeof info.headModelFile - 1, "%.*s",
                  static_cast<int>(sizeof c.player->CharInfo.szName), c.player->CharInfo.szName);
    u->targetPlayer = nullptr;
    u->targetUnit = nullptr;
    u->targetWords[0] = u->targetWords[1] = 0;
    SendPositionEffectNear(c.player, MakeEffectAt(EFFECT_AT_UNIT_A, info.serial, seconds, 0, 0));
}

// Element attack of the Magician: ice or fire by the running enchantment, spaced in the client's
// clock stamps.
int ElementAttack(const Context& c) {
    int32_t* e = EffectsOf(c.player);
    if (!EntryActive(c.player, 48)) return 0;
    const int i = static_cast<uint32_t>(e[49]) >> 16;
    const uint32_t stamp = static_cast<uint32_t>(Get32(c.message, AT_CLOCK));
    if (e[50] && static_cast<uint32_t>(e[50]) > stamp + 1000u) return 0;
    // Mend: the level index stored by the enchantment reads a table of ten; a word outside it is
    // refused rather than read past the table.
    if (i < 0 || i >= LEVELS) return 0;
    e[50] = static_cast<int32_t>(MageElementSpacing[i] * ElementSpacingMs + stamp);
    if (c.aMin() < c.mMin() || c.aMax() < c.mMax()) return 0;
    const bool ice = (e[49] & 0xFF) == 0;
    const int(&pairs)[LEVELS][2] = ice ? MageIcePairs : MageFirePairs;
    c.d() = Roll(c.mMin() / 3 + pairs[i][0] + c.s() / 8, c.mMax() / 3 + pairs[i][1] + c.s() / 6);
    Element(c.record, ice ? FLAGS_ICE : FLAGS_FIRE);
    c.SetC(0);
    return 1;
}

// Weakening of the Magician: the monster's life and attack cut for a time.
int Weaken(const Context& c) {
    int32_t* e = EffectsOf(c.player);
    if (EntryActive(c.player, 44)) return 1;
    e[44] = static_cast<int32_t>(Now() + static_cast<uint32_t>(Seconds91(c.index)) * 1000u);
    e[45] = c.index;
    smUNIT* u = c.target;
    if (!u) return 1;
    smUNITINFO& info = u->smCharInfo;
    const int cut = info.lifeMax * LifeCut91(c.index) / 100;
    info.lifeMax = static_cast<int16_t>(info.lifeMax - cut);
    u->timedChangeSaved[0] = cut;
    if (info.life < cut) {
        info.life = 0;
        ClearEntry(c.player, 44);
        return 1;
    }
    info.life = static_cast<int16_t>(info.life - cut);
    u->timedChangeEnd = Now() + static_cast<uint32_t>(Seconds91(c.index)) * 1000u;
    const int share = AttackCut91(c.index);
    const int minCut = info.attackMin * share / 100, maxCut = info.attackMax * share / 100;
    info.attackMin -= minCut;
    info.attackMax -= maxCut;
    u->timedChangeSaved[1] = minCut;
    u->timedChangeSaved[2] = maxCut;
    int16_t* skill = u->monsterInfo.skillAttack;
    if (skill[0]) {
        const int sMin = skill[0] * share / 100, sMax = skill[1] * share / 100;
        skill[0] = static_cast<int16_t>(skill[0] - sMin);
        skill[1] = static_cast<int16_t>(skill[1] - sMax);
        u->timedChangeSaved[3] = sMin;
        u->timedChangeSaved[4] = sMax;
    }
    return 1;
}

// An entry that must run for its row: a passed one is cleared.
bool Needs(const Context& c, int entry, int values = 1) {
    return EntryActive(c.player, entry, values);
}

// The rows whose rules are their own; -1 for a pair outside the table.
int ApplyOwnRow(const Context& c) {
    const int L = c.index;
    const int lv = c.level;
    int& d = c.d();
    int32_t* e = EffectsOf(c.player);
    switch (c.classCode * 256 + c.number) {
    case 1 * 256 + 42:
        Raise(d, c.t.t);
        if (Get16(c.message, AT_HIT_NUMBER) == 2) {
            LowWordTwo(c.record);
            c.SetC(0);
        }
        return 1;
    case 1 * 256 + 59: {
        Raise(d, c.t.t);
        const int w = c.mMin();
        if (w >= 1 && w <= LEVELS) c.SetC(c.c() + ValuesOf(1, 43, w - 1).t2 / 2);
        return 1;
    }
    case 2 * 256 + 61:
        if (!c.target || !Needs(c, 30)) {
            ClearEntry(c.player, 30);
            return 0;
        }
        d = Roll(static_cast<uint32_t>(e[31]) >> 16, e[31] & 0xFFFF);
        if (c.race() == UNIT_SUBTYPE_MECHANIC) Raise(d, 50);
        Element(c.record, FLAGS_LIGHTNING);
        c.SetC(0);
        {
            sSKILL_USE m =
                MakeSkillUse(MSG_SKILL_CAST_B, c.player->dwSerial, 61, c.target->smCharInfo.serial, 0);
            SendToPlayersNear(c.player, &m);
        }
        return 1;
    case 2 * 256 + 74:
        d = Roll(c.t.pairMin, c.t.pairMax);
        if (c.race() == UNIT_SUBTYPE_MECHANIC) Raise(d, 30);
        c.SetC(0);
        return 1;
    case 2 * 256 + 76:
        if (!Needs(c, 55)) return 0;
        d = Roll(PairAt(MechSparkPairs, e[56], 0), PairAt(MechSparkPairs, e[56], 1));
        c.SetC(0);
        Element(c.record, FLAGS_LIGHTNING);
        if (c.race() == UNIT_SUBTYPE_MECHANIC) Raise(d, 30);
        return 1;
    case 3 * 256 + 28:
        d = d + c.t.t + (c.t.t2 ? lv / c.t.t2 : 0);
        if (c.race() == UNIT_SUBTYPE_DEMON) Raise(d, 30);
        return 1;
    case 3 * 256 + 42:
        if (!Needs(c, 32)) return 0;
        d = Roll(e[33] & 0xFFFF, static_cast<uint32_t>(e[33]) >> 16);
        c.SetC(0);
        if (EntryActive(c.player, 63, 0)) d += static_cast<int>(static_cast<uint32_t>(e[64]) >> 16);
        return 1;
    case 3 * 256 + 58:
        if (c.n == 0) {
            c.SetC(0);
            const int v = Roll(c.t.pairMin, c.t.pairMax);
            d += v;
            Element(c.record, FLAGS_FIRE, v);
        }
        return 1;
    case 4 * 256 + 27:
        c.SetC(c.c() + c.t.t);
        return 1;
    case 4 * 256 + 74:
        e[59] = static_cast<int32_t>(Now() + static_cast<uint32_t>(c.t.t) * 1000u);
        e[60] = L;
        if (c.target) {
            c.target->criticalReductions[0][0] =
                static_cast<int32_t>(Now() + static_cast<uint32_t>(c.t.t) * 1000u);
            c.target->criticalReductions[0][1] = c.t.t2;
        }
        return 0;
    case 4 * 256 + 75:
        Raise(d, c.mMin() ? c.t.t : c.t.t2);
        return 1;
    case 4 * 256 + 93:
        Raise(d, c.t.t);
        LifeCut(c);
        return 1;
    case 5 * 256 + 27:
        return 1;
    case 5 * 256 + 28:
        d += Roll(c.t.pairMin, c.t.pairMax);
        d += lv / 2;
        return 1;
    case 5 * 256 + 45: {
        int v = Roll(c.t.pairMin, c.t.pairMax);
        if (c.race() == UNIT_SUBTYPE_MUTANT) v += v * 50 / 100;
        d += v;
        Element(c.record, FLAGS_FIRE, v);
        d += lv / 3;
        return 1;
    }
    case 5 * 256 + 58: {
        const int k = c.mMin();
        if (k > c.t.t) return 0;
        int sum = 0;
        for (int i = 0; i < k; ++i) {
            const int w = Roll(c.aMin(), c.aMax());
            sum += w + w * c.t.t2 / 100;
        }
        d = sum;
        c.SetC(0);
        return 1;
    }
    case 6 * 256 + 59:
        Tame(c);
        return 0;
    case 7 * 256 + 27:
        d = Roll(Boosted(c.player, c.t.pairMin) + GrowLow(c.mMin(), L) + c.s() / 8,
                 Boosted(c.player, c.t.pairMax) + GrowLow(c.mMax(), L) + c.s() / 6);
        Element(c.record, FLAGS_FIRE);
        c.SetC(0);
        return 1;
    case 7 * 256 + 44:
        d = Roll(Boosted(c.player, c.t.pairMin) + GrowLow(c.mMin(), L) + lv / 2 + c.s() / 3,
                 Boosted(c.player, c.t.pairMax) + GrowHigh(c.mMax(), L) + lv / 2 + c.s() / 2);
        Element(c.record, FLAGS_ALL);
        c.SetC(0);
        return 1;
    case 7 * 256 + 61:
        return ElementAttack(c);
    case 7 * 256 + 91:
        return Weaken(c);
    case 7 * 256 + 92: {
        const int b1 = Boosted(c.player, c.t.pairMin), b2 = Boosted(c.player, c.t.pairMax);
        d += Roll(b1 + b1 * c.t.t / 100, b2 + b2 * c.t.t / 100);
        return 1;
    }
    case 8 * 256 + 26: {
        const PlayerAttackValues* server = AttackValuesOf(c.player);
        if (server->attackMin >= c.mMin() && server->attackMax >= c.mMax()) {
            const int amount = Roll(c.t.pairMin + c.s() / 4 + c.mMin(), c.t.pairMax + c.s() / 2 + c.mMax());
            // The healed unit rides where the client's recovery keeps its third value.
            sRECOVERY m =
                MakeRecovery(MSG_RECOVERY_2, 0, amount, Get32(c.message, AT_TARGET), c.player->dwSerial);
            HealUnitOrRelay(&m);
        }
        return 0;
    }
    case 8 * 256 + 27: {
        if (!c.target) return 0;
        const int k = LadderAt(LADDER_HIGH, L);
        d = Roll(SpiritBoosted(c.player, c.t.pairMin) + c.s() / 8 + k * c.mMin(),
                 SpiritBoosted(c.player, c.t.pairMax) + c.s() / 6 + k * c.mMax());
        if (c.race() == UNIT_SUBTYPE_UNDEAD) d = 2 * d;
        c.SetC(0);
        return 1;
    }
    case 8 * 256 + 28: {
        const int k = LadderAt(LADDER_STEP, L);
        // Mend: the client counts the sparks that hit, and the damage took any count it named: no
        // more than the skill throws at its level.
        const int sparks = c.n < c.t.t ? c.n : c.t.t;
        d = sparks * Roll(c.t.pairMin + c.s() / 8 + k * c.mMin(), c.t.pairMax + c.s() / 6 + k * c.mMax());
        c.SetC(0);
        return 1;
    }
    case 8 * 256 + 44: {
        const int amount = Roll(c.mMin() + PriestHeal44(L, 0) + lv / 3 + c.s() / 8,
                                c.mMax() + PriestHeal44(L, 1) + lv / 3 + c.s() / 6);
        const sRECOVERY m = MakeRecovery(MSG_RECOVERY_3, amount, L + 1, PriestRange44(L), c.player->dwSerial);
        ShareWithParty(c.player, &m);
        return 0;
    }
    case 8 * 256 + 58: {
        if (!c.target || !(c.aMin() > c.mMin() && c.aMax() > c.mMax())) return 0;
        d = Roll(
            SpiritBoosted(c.player, c.t.pairMin) + lv / 2 + c.s() / 6 + LadderAt(LADDER_STEP, L) * c.mMin(),
            SpiritBoosted(c.player, c.t.pairMax) + lv / 2 + c.s() / 4 + LadderAt(LADDER_HIGH, L) * c.mMax());
        c.SetC(0);
        return 1;
    }
    case 8 * 256 + 77:
        if (!Needs(c, 78)) return 0;
        d = e[79] >= 0 && e[79] < LEVELS ? Roll(PriestPair77(e[79], 0), PriestPair77(e[79], 1)) : 0;
        c.SetC(0);
        return 1;
    case 8 * 256 + 91: {
        if (!c.target) return 0;
        const int b1 = SpiritBoosted(c.player, c.t.pairMin), b2 = SpiritBoosted(c.player, c.t.pairMax);
        d += Roll(b1 + b1 * c.t.t2 / 100, b2 + b2 * c.t.t2 / 100);
        return 1;
    }
    case 8 * 256 + 92:
        if (!Needs(c, 80)) return 0;
        d = e[81] >= 0 && e[81] < LEVELS ? Roll(PriestPair92(e[81], 0), PriestPair92(e[81], 1)) : 0;
        c.SetC(0);
        return 1;
    case 9 * 256 + 26:
        d += Roll(c.t.pairMin, c.t.pairMax);
        if (!c.target) return 0;
        if (c.race() == RACE_ORDINARY || c.race() == UNIT_SUBTYPE_MUTANT) Raise(d, 30);
        c.record->hitFlags = 0;
        return 1;
    case 10 * 256 + 26: {
        const int k = LadderAt(LADDER_STEP, L);
        d = Roll(SpiritBoosted(c.player, c.t.pairMin) + k * c.mMin() + c.s() / 8,
                 SpiritBoosted(c.player, c.t.pairMax) + k * c.mMax() + c.s() / 6);
        c.SetC(0);
        return 1;
    }
    case 10 * 256 + 43:
        d = 0;
        SkillOnTarget(c, SKILL_CODE_SOUL_MANACLE);
        return 1;
    case 10 * 256 + 60:
        d = Roll(c.t.pairMin, c.t.pairMax);
        SkillOnTarget(c, SKILL_CODE_HAUNT);
        return 1;
    case 10 * 256 + 61: {
        const int k = LadderAt(LADDER_STEP, L);
        d = Roll(SpiritBoosted(c.player, c.t.pairMin) + lv / 2 + c.s() / 3 + k * c.mMin(),
                 SpiritBoosted(c.player, c.t.pairMax) + lv / 2 + c.s() / 2 + k * c.mMax());
        Element(c.record, FLAGS_ALL);
        c.SetC(0);
        return 1;
    }
    case 10 * 256 + 75:
        d = Roll(lv / 2 + c.s() / 3 + LadderAt(LADDER_STEP, L) * c.mMin(),
                 c.t.pairMax + lv / 2 + c.s() / 2 + LadderAt(LADDER_HIGH, L) * c.mMax());
        Element(c.record, FLAGS_ALL);
        c.SetC(0);
        EntryActive(c.player, BOOST_ENTRY_B);
        return 1;
    case 10 * 256 + 92:
        d = Roll(c.mMin() + c.mMin() * c.t.t / 100 + SpiritBoosted(c.player, c.t.pairMin),
                 c.mMax() + c.mMax() * c.t.t / 100 + SpiritBoosted(c.player, c.t.pairMax));
        Element(c.record, FLAGS_ALL);
        c.SetC(0);
        return 1;
    case 11 * 256 + 26:
        d += Roll(c.t.pairMin, c.t.pairMax);
        if (c.race() == UNIT_SUBTYPE_MUTANT || c.race() == UNIT_SUBTYPE_MECHANIC) Raise(d, 30);
        c.record->hitFlags = 0;
        return 1;
    default:
        return -1;
    }
}

// The attacks that are no class skill.
int NoClassSkill(const Context& c) {
    const int lv = c.level;
    int& d = c.d();
    if (c.number == 192) {
        switch (c.index) {
        case 0:
        case 1:
            d = Roll(lv / 2, lv * 95 / 100);
            Element(c.record, c.index == 0 ? FLAGS_FIRE : FLAGS_ICE);
            break;
        case 2:
            d = Roll(lv * 80 / 100 + 1, lv + lv * 80 / 100 + 2);
            break;
        case 3:
            d = Roll(lv / 2, lv + lv * 95 / 100);
            break;
        default:
            d = 0;
        }
    } else {
        int32_t* e = EffectsOf(c.player);
        // The guide pet's attack, at most once a second.
        if (!e[156] ||
            Now() - static_cast<uint32_t>(e[166]) < static_cast<uint32_t>(GUARDED_SKILL_SPACING_MS))
            return 0;
        e[166] = static_cast<int32_t>(Now());
        d = c.index <= 3 ? Roll(lv / 2 + 1, lv + lv / 2 + 1) : 0;
    }
    c.SetC(0);
    return 1;
}

// The party skill of the Mechanician raises the attack power (A.min with A.max when entry 88 is
// set); 1 when it ran.
bool MechanicianParty(rsPLAYINFO* player, uint8_t* m) {
    if (!EntryActive(player, 86, 2)) return false;
    if (player->CharInfo.classCode == 2) {
        const int kind = WeaponKind(m);
        if (kind < 0x0101 || kind > 0x0108 || kind == 0x0104) return false;
    }
    const int32_t* e = EffectsOf(player);
    const int p = e[87];
    int aMin = Get16(m, AT_POWER), aMax = Get16(m, AT_POWER + 2);
    if (e[88]) {
        Raise(aMax, p);
        Raise(aMin, p);
    } else {
        aMax += aMax * p / 200;
    }
    Put16(m, AT_POWER, aMin);
    Put16(m, AT_POWER + 2, aMax);
    return true;
}

// The Pikeman's running raise of the attack power; 1 when it ran.
bool PikemanRaise(rsPLAYINFO* player, uint8_t* m) {
    if (!EntryActive(player, 91)) return false;
    const int q = AtLevel(PikeRaisePercent, EffectsOf(player)[92]);
    int aMin = Get16(m, AT_POWER), aMax = Get16(m, AT_POWER + 2);
    Raise(aMin, q);
    Raise(aMax, q);
    Put16(m, AT_POWER, aMin);
    Put16(m, AT_POWER + 2, aMax);
    return true;
}

void RollPower(TargetAttackRecord* record, const uint8_t* m, int extraMax = 0) {
    record->damage = SkillRoll(Get16(m, AT_POWER), Get16(m, AT_POWER + 2) + extraMax);
}

// Mend: the further powers, the count or level some skills carry instead, and the stat word are the
// client's words, which the damage took unbounded: they are held to what the server's record allows.
void ClampWords(rsPLAYINFO* player, uint8_t* m) {
    const int32_t s = Get32(m, AT_SKILL);
    const int number = s & 0xFF;
    const int classCode = player->CharInfo.classCode;
    if (classCode == 8 && number == 26) {
        // The heal compares the powers it names with the server's and heals nothing beyond them.
    } else if (!FurtherIsCount(classCode, number)) {
        ClampPowerPair(player, m, AT_FURTHER);
    } else {
        if (Get16(m, AT_FURTHER + 2) > AttackValuesOf(player)->attackMax)
            Put16(m, AT_FURTHER + 2, AttackValuesOf(player)->attackMax);
        // The level of the Fighter's critical skill it names is at most the one learned.
        if (classCode == 1 && number == 59 && Get16(m, AT_FURTHER) > HeldLevelOf(player, 43))
            Put16(m, AT_FURTHER, HeldLevelOf(player, 43));
        if (Get16(m, AT_FURTHER) < 0) Put16(m, AT_FURTHER, 0);
    }
    ClampStatWord(player, m, AT_STAT);
}

} // namespace single_skill

int EvaluateSkillAttack(rsPLAYINFO* player, smUNIT* target, TargetAttackRecord* record, uint8_t* message) {
    using namespace single_skill;
    if (!player || !record || !message) return 0;
    const int32_t s = Get32(message, AT_SKILL);
    const int index = ((s >> 8) & 15) - 1;
    const int number = s & 0xFF;
    if (index < 0 || index >= LEVELS) return 0;
    if (PikemanRaise(player, message)) RollPower(record, message);
    if (!HasSkillLevelFor(player, number)) return 0;
    // Mend: the level the message names is the client's word, and the values of any level of a
    // learned skill were taken from it: the character must have learned the skill at least that far.
    if (number < 192 && !HasSkillLearnedAt(player, number, index + 1)) return 0;
    ClampWords(player, message);
    if (MechanicianParty(player, message)) RollPower(record, message);

    const int classCode = player->CharInfo.classCode;
    const Context c{player,         target,
                    record,         message,
                    classCode,      number,
                    index,          player->CharInfo.level,
                    (s >> 12) & 15, ValuesOf(classCode, number, index, LinesOf(classCode, number))};
    if (number == 192 || number == 193) return NoClassSkill(c);
    for (const RaiseRow& row : RaiseRows)
        if (row.classCode == classCode && row.number == number) return ApplyRaiseRow(c, row);
    const int own = ApplyOwnRow(c);
    return own < 0 ? 1 : own;
}

int ApplyAttackerEffects(rsPLAYINFO* player, void* unused, TargetAttackRecord* record, uint8_t* message) {
    using namespace single_skill;
    (void)unused;
    if (!player || !record || !message) return 1;
    int32_t* e = EffectsOf(player);
    const int32_t s = Get32(message, AT_SKILL);
    const bool guarded = player->nAdminLevel != 0 || s == 0;
    int& d = record->damage;
    ClampWords(player, message);
    // An entry found run out is cleared and ends the additions there.
    const auto ranOut = [&](int entry, int values) {
        if (!e[entry]) return false;
        if (EntryActive(player, entry, values)) return false;
        return true;
    };
    const auto active = [&](int entry) { return e[entry] != 0; };

    if (guarded) {
        if (ranOut(14, 1)) return 1;
        if (active(14)) {
            int aMax = Get16(message, AT_POWER + 2);
            const int mMax = Get16(message, AT_FURTHER + 2);
            if (aMax >= mMax && mMax > 0) {
                aMax += e[15] * (aMax - mMax) / 100;
                Put16(message, AT_POWER + 2, aMax);
                RollPower(record, message);
            }
        }
    }
    if (ranOut(86, 2)) return 1;
    if (MechanicianParty(player, message) && guarded) RollPower(record, message);
    if (guarded) {
        if (ranOut(91, 1)) return 1;
        if (PikemanRaise(player, message)) RollPower(record, message);
        if (ranOut(12, 1)) return 1;
        if (active(12) && (WeaponKind(message) == 0x0106 || WeaponKind(message) == 0x0108)) {
            int aMin = Get16(message, AT_POWER), aMax = Get16(message, AT_POWER + 2);
            const int mMin = Get16(message, AT_FURTHER), mMax = Get16(message, AT_FURTHER + 2);
            if (aMax >= mMax && mMax > 0) aMax += e[13] * (aMax - mMax) / 100;
            if (aMin >= mMin && mMin > 0) aMin += (aMin - mMin) * e[13] / 100;
            Put16(message, AT_POWER, aMin);
            Put16(message, AT_POWER + 2, aMax);
            RollPower(record, message);
        }
        if (ranOut(36, 1)) return 1;
        if (active(36)) RollPower(record, message, e[37] & 0xFFFF);
        if (ranOut(71, 0)) return 1;
        if (active(71)) RollPower(record, message, static_cast<uint32_t>(e[72]) >> 16);
    }
    constexpr int STEALTH[2][3] = {{STEALTH_ENTRY_4, STEALTH_SKILL_4, 0},
                                   {STEALTH_ENTRY_9, STEALTH_SKILL_9, 1}};
    for (const auto& st : STEALTH) {
        if (ranOut(st[0], 1)) return 1;
        if (!active(st[0])) continue;
        Raise(d, AtLevel(StealthPercent, e[st[0] + 1]));
        SendSkillDamage(player, 0, st[1], 0, 0);
        ClearEntry(player, st[0]);
    }
    if (ranOut(57, 1)) return 1;
    if (active(57)) d += AtLevel(FighterRageBonus, e[58]);
    if (ranOut(99, 1)) return 1;
    if (active(99)) d += e[100];
    if (ranOut(89, 1)) return 1;
    if (active(89)) d += AtLevel(FighterFuryBonus, e[90]);
    if (ranOut(63, 0)) return 1;
    if (active(63) && (s & 0xFF) != 42) d += e[64] & 0xFFFF;
    if (ranOut(22, 1)) return 1;
    if (active(22)) Raise(d, e[23]);
    if (ranOut(69, 1)) return 1;
    if (active(69)) d += e[70];
    if (guarded) {
        if (ranOut(73, 1)) return 1;
        if (active(73) && WeaponKind(message) == 0x0108) {
            const int v = SkillRoll(PairAt(AtalantaIcePairs, e[74], 0), PairAt(AtalantaIcePairs, e[74], 1));
            Element(record, FLAGS_ICE, v);
            d += v;
        }
    }
    if (e[184] == 161) {
        if (static_cast<int32_t>(Now() - static_cast<uint32_t>(e[185])) >= 0) {
            e[184] = e[185] = 0;
            return 1;
        }
        d = static_cast<int>(static_cast<uint32_t>(d) +
                             static_cast<uint32_t>(d) * static_cast<uint32_t>(e[186]) / 100u);
    }
    PlayerTimedMark& mark = CombatValuesOf(player)->itemProtection;
    if (!mark.end) return 1;
    if (static_cast<int32_t>(mark.end - Now()) < 0) {
        mark.code = 0;
        mark.end = 0;
        return 1;
    }
    // Mend: a mark whose value is 0 would divide the damage by zero; it changes nothing.
    if (mark.value) {
        if (mark.code == 0x080B0500)
            d = static_cast<int>(static_cast<uint32_t>(d) / static_cast<uint32_t>(mark.value));
        if (mark.code == 0x080B0600) Put16(message, AT_CRITICAL, Get16(message, AT_CRITICAL) + mark.value);
        if (player->nField == SIEGE_FIELD) {
            if (mark.code == 0x080A0100) d /= mark.value;
            if (mark.code == 0x080A0200)
                Put16(message, AT_CRITICAL, Get16(message, AT_CRITICAL) + mark.value);
        }
    }
    return 1;
}
