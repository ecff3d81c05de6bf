// What an evaluated area attack does to the monsters its client listed: damage after resistance,
// race and absorption with the attacker's class bonuses, or a status (stun, slow, freeze, poison,
// curse, taunt); the push-back and hit motion, the siege scores and the killer of a monster that
// dies.
#include "protocol/party_layouts.h"
#include "net/message_codes.h"
#include "server/combat/combat.h"

#include "server/combat/combat_rules.h"
#include "gamedata/clan_code.h"
#include "gamedata/motion_states.h"
#include "gamedata/model_info.h"
#include "net/connection_table.h"
#include "engine/engine_math.h"
#include "server/core/server_core.h"
#include "server/players/server_messages.h"
#include "server/players/unit_streams.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/monster_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdarg>
#include <cstring>

namespace {

using namespace combat_rules;

constexpr int PUSH_BACK_UNITS = 10;
// Square of 800 whole units, compared with a squared horizontal distance so that the range test
// needs no root.
constexpr int PUSH_AWAY_RANGE2 = 640000;
constexpr int STATE_PUSHED_AWAY = 64;
constexpr int AREA_PLAYERS_MESSAGE_SIZE = AreaPlayersSize(AREA_PLAYERS_MAX_IDS);
constexpr int32_t EXTINCTION_CLASS = 8, EXTINCTION_SKILL = 60;

// Per-level values of the skills and effects these rules read (levels 1..10).
constexpr float SlowSeconds93[10] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f};
constexpr int SlowPercent93[10] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
constexpr int PoisonSeconds[10] = {5, 5, 5, 5, 6, 6, 6, 6, 7, 7};
// Lowest and highest damage, both inclusive; one value is rolled from the pair when the poison is
// laid.
constexpr int PoisonDamage4[10][2] = {{17, 20}, {19, 22}, {21, 24}, {23, 26}, {25, 28},
                                      {27, 30}, {29, 32}, {31, 34}, {33, 36}, {35, 38}};
constexpr int PoisonDamage9[10][2] = {{43, 47}, {46, 51}, {49, 55}, {52, 59}, {55, 63},
                                      {58, 67}, {61, 71}, {64, 75}, {67, 79}, {70, 83}};
constexpr int CurseSeconds = 15;
// Percent of the attack that is left, not the percent taken away: 7 turns an attack of 200 into
// 14.
constexpr int CurseKept[10] = {7, 10, 13, 16, 19, 22, 25, 28, 31, 34};
constexpr int CurseValue[10] = {-3, -4, -5, -6, -7, -8, -9, -10, -11, -12};
// Percent of the maximum life. This table and the two undead tables are indexed by the record's
// damage field minus one, not by the skill level.
constexpr int LifeCutPercent[10] = {10, 13, 16, 19, 22, 25, 28, 31, 34, 37};
constexpr int UndeadCutChance[10] = {60, 64, 68, 72, 76, 80, 84, 88, 92, 96};
// Percent of the life the monster has at that moment, unlike the life cut above.
constexpr int UndeadCutPercent[10] = {20, 25, 30, 34, 38, 41, 44, 47, 50, 52};
constexpr int SlowAPercent[10] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 22};
constexpr int SlowBPercent[10] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr int TauntSeconds[10] = {8, 11, 14, 17, 20, 23, 26, 29, 32, 35};
constexpr int SecondTauntSeconds[10] = {16, 24, 32, 40, 48, 57, 66, 75, 84, 93};

// These monsters cannot be pushed away or taunted, and the status kinds give them no push or hit
// motion. They still take damage.
constexpr int32_t BossCodes[] = {0x1680, 0x1600, 0x1830, 0x18B0, 0x21D0,
                                 0x2260, 0x2307, 0x2347, 0x234F, 0x2357};

bool IsBossCode(const smUNIT* m) {
    for (int32_t c : BossCodes)
        if (m->smCharInfo.monsterCode == c) return true;
    return false;
}

int MotionState(const smUNIT* m) {
    return m->motion ? m->motion->stateCode : 0;
}
// While one of these motions runs, further hits neither push the monster nor restart its hit
// motion.
bool Reacting(const smUNIT* m) {
    const int s = MotionState(m);
    return s == MOTION_STATE_HIT || s == MOTION_STATE_EAT;
}

void Trace(rsPLAYINFO* player, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(rsPLAYINFO* player, const char* format, ...) {
    // Only admin levels above 2 get the text; anything longer than the buffer is cut off by
    // vsnprintf.
    if (player->nAdminLevel <= 2) return;
    char text[TRACE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SendAdminTrace(player, text);
}

// The unit turns away from the player, steps back and turns again as it was.
void PushBack(smUNIT* m, const rsPLAYINFO* player, int units) {
    const int heading = m->angleY;
    // A full turn is 4096, so 2048 is half a turn. Adding two full turns keeps the left side of
    // the modulo positive: a heading of 1000 gives 7144, then 3048, the exact opposite.
    m->angleY = (smHeadingTo(m->pX >> 8, m->pZ >> 8, player->x >> 8, player->z >> 8) - 2048 + 8192) % 4096;
    m->MoveForward(units);
    m->angleY = heading;
}

// The subtraction runs in 64 bits and is clamped to the 16-bit field. Life may end below zero, and
// the callers rely on that: they test for less than 1, and the life cut reads the overshoot.
void TakeLife(smUNIT* m, int64_t damage) {
    SetLife(&m->smCharInfo.life, m->smCharInfo.life - damage);
}

void Score(rsPLAYINFO* player, smUNIT* m, int damage) {
    if (m->siegeScores || m->clanDamageScores) RecordMonsterDamageScore(player, m, damage);
}

// Callers run this after any push or hit motion, so that the death motion is the last one set and
// is not replaced by a flinch.
void DeathCheck(rsPLAYINFO* player, smUNIT* m) {
    if (m->smCharInfo.life >= 1) return;
    m->SetMotion(MOTION_STATE_DIE);
    m->killerPlayer = player;
}

// The value and flag are globals and must be set before the broadcast, which is handed only the
// monster.
void Publish(smUNIT* m, int damage) {
    LastDamageValue = damage;
    LastDamageFlag = 0;
    BroadcastLastDamage(m);
}

// The boss rule of skill 59: the listed bosses never flinch, other bosses by the roll, the rest always.
void BossRule(const smUNIT* m, int skill, int* roll) {
    // Damage flinches when the roll is below the stun rate. A roll of 100 fails for rates up to
    // 100; a roll of 0 passes for any positive rate and also forces the hit motion there. Other
    // bosses keep the roll they had.
    if (skill != 59) return;
    if (IsBossCode(m))
        *roll = 100;
    else if (m->smCharInfo.displayMode != BOSS_RANK)
        *roll = 0;
}

void ClanRule(rsPLAYINFO* player, ScoreRow* table, int damage) {
    // Only a clan member standing on the castle field scores; the damage goes both to his own
    // tally and to his clan's row.
    if (player->nClanCode == 0 || player->nField != CASTLE_FIELD) return;
    PlayerAttackTally* t = AttackTallyOf(player);
    t->siegeScore = static_cast<int16_t>(t->siegeScore + damage);
    AddClanScore(player, table, damage);
}

// The class bonuses of step 5: v after the attacker's class and skill; the roll may change.
void ClassBonus(rsPLAYINFO* player, smUNIT* m, int skill, int level, int critical, int* v, int* roll) {
    const smUNITINFO& c = m->smCharInfo;
    const int race = c.unitSubtype;
    switch (player->CharInfo.classCode) {
    case 1:
        // The skill is tested first, so other skills use up no random number. A critical turns 100
        // into 170.
        if ((skill == 76 || skill == 92) && Roll() < GetMonsterCriticalChance(player, m, critical)) {
            *v = Percent(*v, 170);
            Trace(player, ">%s 범위공격받음 ( Critical )", c.szName);
        }
        break;
    case 2:
        if (skill == 27 && (race == UNIT_SUBTYPE_MUTANT || race == UNIT_SUBTYPE_MECHANIC)) *v += *v / 2;
        if (skill == 45 && race == UNIT_SUBTYPE_MECHANIC) *v += *v / 2;
        if (skill == 74 && race == UNIT_SUBTYPE_MECHANIC) *v += Percent(*v, 30);
        break;
    case 3:
        if (skill == 60 && race == UNIT_SUBTYPE_DEMON) *v += Percent(*v, DemonBonus[level]);
        if (skill == 61 && Roll() < GetMonsterCriticalChance(player, m, critical)) {
            *v = Percent(*v, 170);
            Trace(player, ">%s Range attacks (Critical)", c.szName);
        }
        if (skill == 93) {
            // This slow counts 16 steps a second: 0.5 s gives 8 steps and 5 s gives 80. The
            // division by 100 yields 0 for all these values, so nothing is taken off.
            const int x = static_cast<int>(SlowSeconds93[level] * 16.0f);
            m->slowSteps = x - x / 100;
            // Speed is a share of 240: at level index 0, 10 percent off leaves 216.
            m->slowSpeed = FULL_SPEED - SlowPercent93[level] * FULL_SPEED / 100;
        }
        break;
    case 4:
        if (skill == 44 && race == UNIT_SUBTYPE_MUTANT) *v += Percent(*v, 30);
        if (skill == 58) {
            // Duration in monster steps, 17 a second, so 5 s is 85 steps. A new poison overwrites
            // the time and damage of a running one.
            m->poisonTime = PoisonSeconds[level] * MONSTER_STEPS_PER_SECOND;
            // The +1 makes the upper bound reachable: {17, 20} gives 17 + 0..3.
            m->poisonDamage = PoisonDamage4[level][0] +
                              win_rand() % (PoisonDamage4[level][1] - PoisonDamage4[level][0] + 1);
        }
        break;
    case 5:
        if (skill == 60 && race == UNIT_SUBTYPE_UNDEAD) *v += *v / 2;
        break;
    case 6:
        if (skill == 26 && (race == 0 || race == UNIT_SUBTYPE_MUTANT)) *v += Percent(*v, 30);
        if (skill == 44 && race == UNIT_SUBTYPE_MUTANT) *v += Percent(*v, 30);
        break;
    case 7:
        BossRule(m, skill, roll);
        break;
    case 8:
        // Monsters without boss rank and with lightning resistance of 20 or less get a roll of 0,
        // the one most sure to flinch.
        if ((skill == 76 || skill == 90) && c.displayMode != BOSS_RANK && c.resist[RESIST_LIGHTNING] < 21)
            *roll = 0;
        BossRule(m, skill, roll);
        break;
    case 9:
        if (skill == 76) {
            m->poisonTime = PoisonSeconds[level] * MONSTER_STEPS_PER_SECOND;
            m->poisonDamage = PoisonDamage9[level][0] +
                              win_rand() % (PoisonDamage9[level][1] - PoisonDamage9[level][0] + 1);
        }
        break;
    case 11:
        if (skill == 60) LayCurse(m, level);
        break;
    default:
        break;
    }
}

// The damage kinds: element and push as the record's kind says.
void Damage(rsPLAYINFO* player, const AreaAttackRecord* area, smUNIT* m, int skill, int level, int critical) {
    // A reference to the live record, so c.life read after TakeLife is the reduced life.
    smUNITINFO& c = m->smCharInfo;
    const int base = area->damage;
    bool push = true;
    int e = base;
    switch (area->effectKind) {
    case KIND_FIRE:
        // Class 7's skill 77 applies only half of its damage as fire, halved before the
        // resistance.
        e = Resist(player->CharInfo.classCode == 7 && skill == 77 ? base / 2 : base, c.resist[RESIST_FIRE]);
        break;
    case KIND_LIGHTNING:
        e = Resist(base, c.resist[RESIST_LIGHTNING]);
        break;
    case KIND_LIGHTNING_STILL:
        e = Resist(base, c.resist[RESIST_LIGHTNING]);
        // This kind takes life like plain lightning but leaves the monster where it stands,
        // without a hit motion.
        push = false;
        break;
    case KIND_ICE:
        e = Resist(base, c.resist[RESIST_ICE]);
        break;
    case KIND_POISON:
        e = Resist(base, c.resist[RESIST_POISON]);
        break;
    default:
        break;
    }
    // Drawn before ClassBonus, which may replace it to force or prevent the flinch.
    int roll = Roll();
    int v = e;
    if (area->effectKind == KIND_HOLY) {
        // Holy damage is half again as high on undead, then meets a tenth of the lightning
        // resistance. With damage 100 on an undead of resistance 50: 150, then 5 percent off, 143.
        if (c.unitSubtype == UNIT_SUBTYPE_UNDEAD) v = e + e / 2;
        v = Resist(v, c.resist[RESIST_LIGHTNING] / 10);
    }
    ClassBonus(player, m, skill, level, critical, &v, &roll);
    // Being hit ends a running stun, even if absorption then leaves no damage.
    m->serverStunSteps = 0;
    const int final = Absorb(v, c.absorb);
    if (final > 0) {
        TakeLife(m, final);
        Score(player, m, final);
        if (push && c.life != 0 && roll < m->monsterInfo.stunRate && !Reacting(m)) {
            PushBack(m, player, PUSH_BACK_UNITS);
            // The hit motion needs the record's raw damage, not the final one, to exceed 4 percent
            // of maximum life: more than 40 for a maximum of 1000. A roll of 0 plays it
            // regardless; the push itself does not depend on this.
            if (c.lifeMax * 4 / 100 < area->damage || roll == 0) m->SetMotion(MOTION_STATE_HIT);
        }
        Publish(m, final);
        Trace(player, ">%s Area Damage( %d %d %d %d )", c.szName, base, e, v, final);
    }
    DeathCheck(player, m);
}

void PushAway(rsPLAYINFO* player, const AreaAttackRecord* area, smUNIT* m) {
    smUNITINFO& c = m->smCharInfo;
    // Positions carry 8 fraction bits; the shift gives whole units. The distance here is from the
    // player, while the caller measured from the area's point.
    const int64_t dx = (m->pX >> 8) - (player->x >> 8), dz = (m->pZ >> 8) - (player->z >> 8);
    const int dy = (m->pY >> 8) - (player->y >> 8);
    const int64_t d2 = dx * dx + dz * dz;
    if (std::abs(dy) > 100 || d2 > PUSH_AWAY_RANGE2) return;
    // The nearer the monster, the farther it is thrown: radius 500 at distance 300 gives a push of
    // 200, which brings it to about the radius.
    const int push = area->radius - static_cast<int>(std::sqrt(static_cast<double>(d2)));
    // Listed bosses skip the push and keep their targets, but the damage below still applies to
    // them.
    if (!IsBossCode(m) && c.life != 0) {
        m->walkingToTarget = 0;
        PushBack(m, player, push);
        if (c.life != 0 && !Reacting(m) && c.lifeMax * 4 / 100 < area->damage) m->SetMotion(MOTION_STATE_HIT);
        // The monster forgets whom it was fighting, so it does not go on with its old target after
        // the push.
        m->targetPlayer = nullptr;
        m->targetUnit = nullptr;
        m->stateWord = STATE_PUSHED_AWAY;
    }
    const int final = Absorb(area->damage, c.absorb);
    m->serverStunSteps = 0;
    if (final > 0) TakeLife(m, final);
    DeathCheck(player, m);
}

void Status(rsPLAYINFO* player, const AreaAttackRecord* area, smUNIT* m, int level) {
    smUNITINFO& c = m->smCharInfo;
    // Percent of the stun that organic resistance leaves: 30 keeps 70. A negative resistance
    // counts as 0 and does not lengthen the stun.
    const int keep = 100 - std::clamp<int>(c.resist[RESIST_ORGANIC], 0, 100);
    const int value = area->damage;
    const bool boss = IsBossCode(m);
    switch (area->effectKind) {
    case KIND_STUN:
    case KIND_STUN_B:
        // For these two kinds the record's damage field is the stun length, not damage: 3 with 70
        // kept gives 3 * 16 * 70 / 100 = 33 steps.
        m->serverStunSteps = static_cast<int>(static_cast<int64_t>(value) * 16 * keep / 100);
        break;
    case KIND_STUN_DAMAGE: {
        const int d = Absorb(value, c.absorb);
        if (d > 0) {
            TakeLife(m, d);
            Score(player, m, d);
        }
        // Here the damage field is real damage, so the stun has a fixed base of 160 steps: 70 kept
        // gives 112.
        m->serverStunSteps = keep * 160 / 100;
        Trace(player, ">%s Attack Range Rate ( %d %d )", c.szName, value, d);
        break;
    }
    case KIND_TAUNT:
    case KIND_SECOND_TAUNT:
        if (!boss) {
            const int which = area->effectKind == KIND_TAUNT ? 0 : 1;
            const int seconds = which == 0 ? TauntSeconds[level] : SecondTauntSeconds[level];
            m->targetPlayer = nullptr;
            m->targetUnit = nullptr;
            // Each taunt kind has its own slot, so one does not overwrite the player or end time
            // of the other.
            m->tauntPlayer[which] = player;
            // The end is a tick in milliseconds and may wrap; compare it by signed difference, as
            // TickPassed does.
            m->tauntEnd[which] = dwServerTick + seconds * 1000;
            Trace(player, ">%s Attract attention ( %d 초 )", c.szName, seconds);
        }
        break;
    default:
        break;
    }
    if (c.life != 0) {
        if (!boss) {
            // Unlike the damage kinds, there is no roll and no damage threshold: a monster not
            // already reacting is pushed and plays the hit motion.
            if (!Reacting(m)) {
                PushBack(m, player, PUSH_BACK_UNITS);
                m->SetMotion(MOTION_STATE_HIT);
            }
        }
        if (c.life > 0) return;
    }
    DeathCheck(player, m);
}

// Duration in steps, and the speed while it lasts on the scale where 240 is full speed.
struct FreezeRule {
    int steps, speed;
};

// The level is recovered from the record's radius: 84 is index 2, so 8 s * 17 = 136 steps at speed
// 0. A radius not in the table gets 175 steps.
FreezeRule FreezeOf(const AreaAttackRecord* area, int skill) {
    if (skill == 74) return {136, 200};
    for (int i = 0; i < 10; ++i)
        if (FreezeRadius[i] == area->radius) return {FreezeSeconds[i] * MONSTER_STEPS_PER_SECOND, 0};
    return {175, 0};
}

void Freeze(rsPLAYINFO* player, const AreaAttackRecord* area, smUNIT* m, FreezeRule rule) {
    smUNITINFO& c = m->smCharInfo;
    const int value = area->damage;
    const int ice = c.resist[RESIST_ICE];
    const int v = Resist(value, ice);
    // The freeze replaces a running stun and clears the marks that Slow sets, since both write the
    // same slowSteps and slowSpeed.
    m->serverStunSteps = m->freezeMark = m->secondSlowMark = 0;
    const int final = Absorb(v, c.absorb);
    m->slowSteps = rule.steps;
    m->slowSpeed = rule.speed;
    // Ice resistance shortens the freeze by its percent: 50 turns 102 steps into 51, and 100 or
    // more gives 0. A negative value raises the damage through Resist but does not lengthen the
    // freeze.
    if (ice != 0) m->slowSteps = std::max(0, rule.steps - std::max(ice, 0) * rule.steps / 100);
    if (final > 0) {
        TakeLife(m, final);
        Score(player, m, final);
        if (c.life != 0 && !Reacting(m)) {
            PushBack(m, player, PUSH_BACK_UNITS);
            if (c.lifeMax * 4 / 100 < value) m->SetMotion(MOTION_STATE_HIT);
        }
        Trace(player, ">%s Attack Range Rate ( %d %d %d )", c.szName, value, v, final);
    }
    DeathCheck(player, m);
}

void Slow(rsPLAYINFO* player, const AreaAttackRecord* area, smUNIT* m, int level) {
    smUNITINFO& c = m->smCharInfo;
    const bool a = area->effectKind == KIND_SLOW_A;
    // Level index 0 of kind A gives 4 s * 17 = 68 steps, and 4 percent off 240 leaves a speed of
    // 231.
    const int t = (a ? SlowASeconds[level] : SlowBSeconds[level]) * MONSTER_STEPS_PER_SECOND;
    const int percent = a ? SlowAPercent[level] : SlowBPercent[level];
    m->slowSteps = t;
    m->slowSpeed = FULL_SPEED - percent * FULL_SPEED / 100;
    (a ? m->freezeMark : m->secondSlowMark) = t;
    m->serverStunSteps = 0;
    if (c.life != 0) {
        if (!Reacting(m)) {
            PushBack(m, player, PUSH_BACK_UNITS);
            // No life is taken by a slow; the record's damage only decides whether the hit motion
            // plays.
            if (c.lifeMax * 4 / 100 < area->damage) m->SetMotion(MOTION_STATE_HIT);
        }
        if (c.life > 0) return;
    }
    DeathCheck(player, m);
}

// A hit that may make the monster flinch.
void Flinch(rsPLAYINFO* player, smUNIT* m) {
    // TakeLife comes before this call, so a monster brought to exactly 0 does not flinch.
    if (m->smCharInfo.life != 0 && Roll() < m->monsterInfo.stunRate && !Reacting(m)) {
        PushBack(m, player, PUSH_BACK_UNITS);
        m->SetMotion(MOTION_STATE_HIT);
    }
}

bool Listed(const AreaAttackRecord* area, const smUNIT* m) {
    // The count comes from the record, so it is also bounded by the array size.
    for (int i = 0; i < area->count && i < AREA_ATTACK_TARGETS; ++i)
        if (area->targets[i] == static_cast<int32_t>(m->serverId)) return true;
    return false;
}

} // namespace

// Walks the area's monsters and looks each one up in the record's list, not the reverse. An id
// listed twice therefore hits once, and an id from another area hits nothing.
void ApplyAreaAttackToMonsters(rsPLAYINFO* player, AreaAttackRecord* area, int areaNumber, int skillValue,
                               int critical) {
    if (!player || !area || areaNumber < 0 || areaNumber >= SERVER_AREA_COUNT || !AreaTable) return;
    ServerArea& a = AreaTable[areaNumber];
    if (!a.stage) return;
    // A hidden player attacks only from admin level 4 up.
    if (player->bHidden && player->nAdminLevel < 4) return;
    if (!IsPlayerNearPoint(area->x, area->y, area->z, player)) return;
    // The low byte is the skill and the bits above it the level: 0x33C is skill 60 at level 3,
    // index 2. A level outside 1..10 falls back to index 0.
    const int level = LevelIndex(skillValue);
    const int skill = skillValue & 0xFF;
    // The reach is 60 units beyond the radius: radius 80 gives 140, squared 19600. Squaring in 64
    // bits and capping keeps a huge radius from overflowing the int parameter.
    const int64_t reach = static_cast<int64_t>(area->radius) + 60;
    const int range2 = static_cast<int>(std::min<int64_t>(reach * reach, INT32_MAX));
    // The two cut kinds carry their level 1..10 in the damage field; other values make both kinds
    // do nothing.
    const int cutLevel = area->damage - 1;
    const FreezeRule freeze = FreezeOf(area, skill);
    int cutTotal = 0;
    int32_t noted[UNDEAD_CUT_SERIALS] = {};
    int notedCount = 0;

    for (smUNIT* m : a.monsters) {
        // A dying monster is skipped, so its death motion is not started again and its killer is
        // not replaced.
        if (!m || !m->inUse || m->smCharInfo.kind == 0 || MotionState(m) == MOTION_STATE_DIE ||
            !Listed(area, m))
            continue;
        smUNITINFO& c = m->smCharInfo;
        const bool inRange = IsUnitInRange(area->x, area->y, area->z, m, range2) != 0;
        switch (area->effectKind) {
        case KIND_PLAIN:
        case KIND_FIRE:
        case KIND_LIGHTNING:
        case KIND_HOLY:
        case KIND_ICE:
        case KIND_LIGHTNING_STILL:
        case KIND_POISON:
            // These breaks leave the switch only; the loop goes on with the next monster.
            if (!inRange) break;
            if (!player->pFocus) player->pFocus = m;
            if (c.unitSubtype == UNIT_SUBTYPE_SUMMONED && m->summonMark && m->summoner == player) break;
            Damage(player, area, m, skill, level, critical);
            break;
        case KIND_PUSH_AWAY:
            if (inRange) PushAway(player, area, m);
            break;
        case KIND_STUN:
        case KIND_STUN_B:
        case KIND_STUN_DAMAGE:
        case KIND_TAUNT:
        case KIND_SECOND_TAUNT:
            if (inRange) Status(player, area, m, level);
            break;
        case KIND_FREEZE:
            if (inRange) Freeze(player, area, m, freeze);
            break;
        case KIND_LIFE_CUT: {
            if (cutLevel < 0 || cutLevel > 9 || !inRange) break;
            // Only a monster above half its maximum life is cut, and never an undead: with a
            // maximum of 1000 it needs at least 501.
            if (c.lifeMax * 50 / 100 >= c.life || c.unitSubtype == UNIT_SUBTYPE_UNDEAD) break;
            const int pc = Resist(LifeCutPercent[cutLevel], c.resist[RESIST_ORGANIC]);
            m->serverStunSteps = 0;
            if (pc > 0) {
                const int d = c.lifeMax * pc / 100;
                TakeLife(m, d);
                Score(player, m, d);
                // Only life that was really there counts. At 520 of 1000, a cut of 740 leaves
                // -220, and 740 - 220 = 520 is added.
                cutTotal += c.life < 0 ? d + c.life : d;
                Flinch(player, m);
            }
            DeathCheck(player, m);
            break;
        }
        case KIND_UNDEAD_CUT: {
            if (cutLevel < 0 || cutLevel > 9 || !inRange || c.unitSubtype != UNIT_SUBTYPE_UNDEAD) break;
            // Player level 100 at the first cut level gives 20 + 60 = 80; organic resistance 50
            // halves that to 40.
            const int chance =
                Resist(player->CharInfo.level / 5 + UndeadCutChance[cutLevel], c.resist[RESIST_ORGANIC]);
            m->serverStunSteps = 0;
            if (Roll() < chance) {
                // The list only feeds the message below; monsters beyond its room are still cut.
                if (notedCount < UNDEAD_CUT_SERIALS) noted[notedCount++] = static_cast<int32_t>(m->serverId);
                // At most 52 percent of the current life goes, so this cut alone does not bring a
                // living monster to 0.
                const int d = c.life * UndeadCutPercent[cutLevel] / 100;
                TakeLife(m, d);
                Score(player, m, d);
                Flinch(player, m);
            }
            DeathCheck(player, m);
            break;
        }
        case KIND_SLOW_A:
        case KIND_SLOW_B:
            if (inRange) Slow(player, area, m, level);
            break;
        default:
            // The kind is the same for the whole record, so an unknown one ends the call at the
            // first monster that would be hit.
            return;
        }
    }
    // Only the attacker is told the total, and only while he has a connection.
    if (area->effectKind == KIND_LIFE_CUT && cutTotal > 0 && player->lpsmSock) {
        const sHELD_NOTICE_MESSAGE m = MakeHeldNotice(cutTotal);
        player->lpsmSock->Send(&m, sizeof m, 1);
    }
    if (area->effectKind == KIND_UNDEAD_CUT && notedCount > 0 && player->lpsmSock) {
        // The others see the cut as class 8's skill 60 on the noted monsters; the message always
        // carries the room of all eight ids.
        sAREA_PLAYERS m = MakeAreaPlayers(EXTINCTION_SKILL, 0, 0, 0, 0, EXTINCTION_CLASS, noted, notedCount);
        m.head.size = AREA_PLAYERS_MESSAGE_SIZE;
        SendToPlayersNear(player, &m);
    }
}

// Returns the damage dealt, or 0 when nothing was done. The order is resistance, critical,
// absorption, then life, score, flinch, broadcast and death.
int ApplyHitToMonster(rsPLAYINFO* player, smUNIT* monster, int damage, uint32_t hitFlags, int critical) {
    if (!player || !monster) return 0;
    smUNITINFO& c = monster->smCharInfo;
    // The attacker's own summoned creature is never hit, as in an area attack.
    if (c.unitSubtype == UNIT_SUBTYPE_SUMMONED && monster->summonMark && monster->summoner == player)
        return 0;
    // Bits 16..19 hold the element counted from 1, with 0 for none: 0x30000 is 3 and reads
    // resist[2], the fire resistance. Values above 8 leave the damage unchanged.
    const int element = (hitFlags >> 16) & 0xF;
    int v = damage;
    if (element >= 1 && element <= 8) v = Resist(v, c.resist[element - 1]);
    if (Roll() < GetMonsterCriticalChance(player, monster, critical)) {
        v = Percent(v, 170);
        Trace(player, ">%s Attack ( Critical )", c.szName);
    }
    const int final = Absorb(v, c.absorb);
    // A fully absorbed hit sets no focus, scores nothing and is not broadcast.
    if (final <= 0) return 0;
    if (!player->pFocus) player->pFocus = monster;
    TakeLife(monster, final);
    Score(player, monster, final);
    Flinch(player, monster);
    Publish(monster, final);
    DeathCheck(player, monster);
    return final;
}

int GetMonsterCriticalChance(rsPLAYINFO* player, smUNIT* monster, int critical) {
    if (!player || !monster) return 0;
    // A quarter of a point for each level of difference, truncated toward zero: level 60 against
    // 40 adds 5, and 40 against 60 takes 5 off.
    int chance = critical + (player->CharInfo.level - monster->smCharInfo.level) * 25 / 100;
    // Each entry is an end tick and the points it takes off; an end of 0 marks a free entry.
    // Expired entries are cleared here, so asking for the chance can change the monster.
    if (critical > 0)
        for (auto& r : monster->criticalReductions) {
            if (!r[0]) continue;
            if (static_cast<int32_t>(static_cast<uint32_t>(r[0]) - dwServerTick) > 0)
                chance -= r[1];
            else
                r[0] = r[1] = 0;
        }
    // Capped at 70 but not from below: a negative chance simply never beats a roll of 0..99.
    return std::min(chance, 70);
}

// A clan table takes precedence over the siege table; in the siege table the crystal scores by
// clan and other monsters by player. The result says that the monster keeps scores, not that a row
// was written.
int RecordMonsterDamageScore(rsPLAYINFO* player, smUNIT* monster, int damage) {
    if (!player || !monster) return 0;
    if (monster->clanDamageScores) {
        ClanRule(player, static_cast<ScoreRow*>(monster->clanDamageScores), damage);
        return 1;
    }
    if (!monster->siegeScores) return 0;
    auto* table = static_cast<ScoreRow*>(monster->siegeScores);
    if (monster->smCharInfo.monsterCode == CRYSTAL_CODE) {
        ClanRule(player, table, damage);
        return 1;
    }
    // The whole table is searched for the player's row before a free one is taken, so that he does
    // not get a second row.
    for (int i = 0; i < SCORE_ROWS; ++i)
        if (table[i].key == player->dwSerial) {
            table[i].damage += damage;
            ++table[i].hits;
            return 1;
        }
    for (int i = 0; i < SCORE_ROWS; ++i)
        if (table[i].key == 0) {
            table[i].key = player->dwSerial;
            table[i].damage = damage;
            ++table[i].hits;
            return 1;
        }
    // With all 100 rows taken, a new player's damage is not recorded.
    return 1;
}

// Within 300 units horizontally and 100 in height, both bounds included. The 64-bit differences
// keep the squares from overflowing.
int IsPlayerNearPoint(int x, int y, int z, rsPLAYINFO* player) {
    if (!player) return 0;
    const int64_t dx = (x >> 8) - (player->x >> 8), dz = (z >> 8) - (player->z >> 8);
    const int64_t dy = (y >> 8) - (player->y >> 8);
    return (dy <= 100 && dy >= -100 && dx * dx + dz * dz <= 90000) ? 1 : 0;
}

// The same test for a unit, with the squared range given by the caller; the height limit stays at
// 100 whatever the range.
int IsUnitInRange(int x, int y, int z, smUNIT* unit, int rangeSquared) {
    if (!unit) return 0;
    const int64_t dx = (x >> 8) - (unit->pX >> 8), dz = (z >> 8) - (unit->pZ >> 8);
    const int64_t dy = (y >> 8) - (unit->pY >> 8);
    return (dy <= 100 && dy >= -100 && dx * dx + dz * dz <= rangeSquared) ? 1 : 0;
}

namespace combat_rules {

void AddClanScore(rsPLAYINFO* player, ScoreRow* table, int damage) {
    // Rows hold the raw clan code and are compared in normalized form, so different raw codes of
    // one clan share a row. Key 0 means free and is skipped.
    for (int i = 0; i < SCORE_ROWS; ++i)
        if (table[i].key && NormalizeClanCode(table[i].key) == player->nClanCode) {
            table[i].damage += damage;
            ++table[i].hits;
            return;
        }
    for (int i = 0; i < SCORE_ROWS; ++i)
        if (table[i].key == 0) {
            table[i].key = player->CharInfo.clanCode;
            table[i].damage = damage;
            ++table[i].hits;
            return;
        }
}

void LayCurse(smUNIT* m, int level) {
    // A running curse is neither renewed nor stacked. Cursing again would save the already reduced
    // attack as the original.
    if (m->timedChange2End != 0 && !TickPassed(m->timedChange2End)) return;
    const smUNITINFO& c = m->smCharInfo;
    const int keep = 100 - std::clamp<int>(c.resist[RESIST_ORGANIC], 0, 100);
    // Resistance decides only whether the curse takes hold, not how long it lasts: at 93, 7 * 15 /
    // 100 = 1 passes; at 94, 6 * 15 / 100 = 0 blocks it.
    if (keep * CurseSeconds / 100 <= 0) return;
    m->timedChange2End = dwServerTick + CurseSeconds * 1000;
    // The attack must be saved before it is cut, since c refers to the same fields that are
    // written below.
    m->timedChange2Saved[0] = c.attackMin;
    m->timedChange2Saved[1] = c.attackMax;
    m->smCharInfo.attackMin = Percent(c.attackMin, CurseKept[level]);
    m->smCharInfo.attackMax = Percent(c.attackMax, CurseKept[level]);
    m->curseValues[0] = CurseValue[level];
}

} // namespace combat_rules
