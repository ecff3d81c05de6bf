// Attacks of one player on others: the area record turned into hits for the listed players, the
// one place a hit on a player is decided (where the two may fight, the attacker's damage stone,
// the target's protections, reductions and evasions), the siege points of such hits, and the
// relay and count of records evaluated elsewhere.
#include "server/combat/combat.h"

#include "server/combat/combat_rules.h"

#include "gamedata/clan_code.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_checks.h"
#include "protocol/unit_hit_messages.h"
#include "server/core/server_core.h"
#include "server/players/server_messages.h"
#include "server/players/unit_streams.h"
#include "server/rules/castle_siege.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/field_record.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace combat_rules;

// Decides and delivers the hits of one player on another. Area and single-target records are first
// turned into a damage value, with the resistance of the record's element and the class rules
// applied, and then go through ApplyPlayerDamage, which tests permission, protections and running
// effects in a fixed order. The result is a hit message to the target's own connection; no life is
// taken from the target here. Hits sent also feed the target's counters, and those from
// ApplyPlayerDamage the siege score. Records evaluated elsewhere skip these steps and are relayed
// with their damage as it stands.
constexpr uint32_t HIT_FLAGS = 0x80;
constexpr int32_t HIT_RANGE_WORD = 8192;
// This is -24043 whole units (-24043 * 256). MayFight compares it with the raw z, so neither side
// is shifted.
constexpr int CASTLE_LINE_Z = -6155008; // 1/256 units
constexpr int RELAY_LEVEL = 21;
// The stun statuses travel as a negative skill number in the hit's skill field, as -skill does for
// freezing and slowing.
constexpr int STUN_STATUS = -44;
constexpr int STUN_DAMAGE_STATUS = -26;

// These codes drop a hit entirely; the castle one counts only while the target is in CASTLE_FIELD.
constexpr int32_t FULL_PROTECTION = 0x080B0500, CASTLE_FULL_PROTECTION = 0x080A0100;
// These codes give a chance to evade, taken from the mark's value, and are themselves sent as the
// kind of the evasion.
constexpr int32_t EVADE_PROTECTION = 0x080B0700, CASTLE_EVADE_PROTECTION = 0x080A0300;

void TraceTo(rsPLAYINFO* player, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TraceTo(rsPLAYINFO* player, const char* format, ...) {
    // Players of admin level 2 or lower get no trace, and the text is not even formatted for them.
    if (!player || player->nAdminLevel <= 2) return;
    char text[TRACE_SIZE];
    va_list args;
    va_start(args, format);
    // A text longer than the buffer is cut and still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SendAdminTrace(player, text);
}

bool InCastleField(const rsPLAYINFO* p) {
    // The field number is tested before it indexes FieldTable, so a player outside the table's
    // range counts as not in a castle.
    return p->nField >= 0 && p->nField < FIELD_TABLE_SIZE &&
           FieldTable[p->nField].FieldType == FIELD_TYPE_CASTLE;
}

// The two may fight where they stand.
bool MayFight(const rsPLAYINFO* a, const rsPLAYINFO* t) {
    // From admin level 3 on, neither the place nor the settings matter.
    if (a->nAdminLevel >= 3) return true;
    const sSERVER_SETTINGS& s = ServerSettings;
    // On a PvP server the place is not looked at: the switch must be on, and event mode 2 bars
    // attackers of admin level 0.
    if (s.pvpServer) return s.pvpSwitch && !(s.pvpEventMode == 2 && a->nAdminLevel == 0);
    // With the switch off, the part of a castle field beyond the line is closed to attackers. A z
    // of exactly -6155008 still passes, -6155007 does not.
    if (!s.pvpSwitch && InCastleField(a) && a->z > CASTLE_LINE_Z) return false;
    // The same line guards the target, except from an attacker who stands in pvpField.
    if (!s.pvpSwitch && InCastleField(t) && t->z > CASTLE_LINE_Z && a->nField != s.pvpField) return false;
    if (s.pvpEventMode == 2 && a->nAdminLevel == 0 && a->nField != s.pvpField) return false;
    return true;
}

// An effect entry of the player that runs now; one whose end has passed is cleared.
bool Runs(PlayerCombatValues& v, int entry) {
    // An entry is a pair of words: the end tick here, 0 when idle, and the value in the next word.
    // The reference lets the expiry below write back into the player's record.
    int32_t& end = v.effects[entry];
    if (!end) return false;
    if (TickPassed(static_cast<uint32_t>(end))) {
        end = 0;
        v.effects[entry + 1] = 0;
        return false;
    }
    return true;
}

// A per-level table read with the level index 0..9 that the cast left in the entry; 0 for any
// other value.
int LevelValue(const int (&table)[10], int level) {
    return level >= 0 && level <= 9 ? table[level] : 0;
}

constexpr int TableA[10] = {2, 2, 2, 5, 5, 5, 8, 8, 8, 10};
// Negative on purpose of the arithmetic: a REDUCE step subtracts the amount, so -2 turns a damage
// of 100 into 102. The same holds for TableC.
constexpr int TableB[10] = {-2, -4, -6, -8, -10, -12, -14, -16, -18, -20};
constexpr int TableC[10] = {-5, -7, -9, -11, -13, -15, -17, -19, -21, -23};
constexpr int TableD[10] = {6, 8, 10, 12, 14, 17, 20, 23, 26, 29};
constexpr int TableE[10] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
constexpr int TableF[10] = {2, 3, 4, 5, 6, 8, 10, 12, 14, 16};
constexpr int TableG[10] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
// Percent of FULL_SPEED taken off by the third chilling effect in ApplySinglePlayerDamage; the
// other tables serve EffectRows.
constexpr int TableH[10] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// REDUCE subtracts points and PERCENT a share of the damage. REFLECT also subtracts a share but
// reports it in the upper half of the hit flags, where FLAGS puts its value unchanged. RESIST
// passes the damage through Resist, and EVADE may end the hit.
enum Step { REDUCE, FLAGS, PERCENT, REFLECT, RESIST, EVADE };
// One step of the target's defence. The entry must be the first word of an end and value pair,
// since the value is read from entry + 1. The kind and the trace are used by EVADE rows alone.
struct EffectRow {
    int entry;
    Step step;
    const int (*table)[10]; // none: the value itself
    int evadeKind;
    // Used as a format with the attacker's name and the chance, so it must hold one %s followed by
    // one %d.
    const char* trace;
};
// The target's effects in the order they act.
const EffectRow EffectRows[] = {
    {16, REDUCE, nullptr, 0, nullptr},
    {18, FLAGS, nullptr, 0, nullptr},
    {28, REDUCE, nullptr, 0, nullptr},
    {82, REDUCE, &TableA, 0, nullptr},
    {38, PERCENT, nullptr, 0, nullptr},
    {40, REFLECT, nullptr, 0, nullptr},
    {53, REDUCE, nullptr, 0, nullptr},
    {57, REDUCE, &TableB, 0, nullptr},
    {89, REDUCE, &TableC, 0, nullptr},
    {91, REDUCE, &TableC, 0, nullptr},
    {61, EVADE, &TableD, 76, ">%s Additional avoid attacks ( Vague[%d] )"},
    {67, RESIST, &TableE, 0, nullptr},
    {65, REDUCE, &TableF, 0, nullptr},
    {95, EVADE, nullptr, 76, ">%s Additional avoid attacks ( Alas[%d] )"},
    {101, REDUCE, nullptr, 0, nullptr},
    {71, EVADE, nullptr, 74, ">%s 공격 추가회피 ( Hall of Valhalla [%d] )"},
    {78, EVADE, &TableG, 77, ">%s Additional evade attacks ( Summon Muspell [%d] )"},
    {80, EVADE, &TableG, 92, ">%s Additional evade attacks ( Summon Ramiel [%d] )"},
};

// Tells the target of the evasion, naming the attacker by serial. The result is 0 in either case,
// so callers can return it directly as "no hit sent".
int SendEvaded(rsPLAYINFO* attacker, rsPLAYINFO* target, int32_t kind) {
    if (target->lpsmSock) {
        const sDELAYED_EVENT_MESSAGE m = MakeDelayedEvent(kind, 0, attacker->dwSerial);
        target->lpsmSock->Transmit(&m, SKILL_USE_SIZE, 1);
    }
    return 0;
}

// The target stands within the reach of the attack's centre, measured as for monsters: in whole
// units, 100 up or down and the squared reach across.
bool InReach(const AreaAttackRecord* area, const rsPLAYINFO* t, int64_t reach2) {
    // Each coordinate is brought to whole units before subtracting: raw values 255 and 256 become
    // 0 and 1 and count as one unit apart. The 64-bit type keeps the squares from overflowing.
    const int64_t dx = (area->x >> 8) - (t->x >> 8), dz = (area->z >> 8) - (t->z >> 8);
    const int64_t dy = (area->y >> 8) - (t->y >> 8);
    return dy <= 100 && dy >= -100 && dx * dx + dz * dz <= reach2;
}

// Both limits are needed: the record's count may exceed the array, and entries past the count are
// not targets.
bool Listed(const AreaAttackRecord* area, int32_t serial) {
    for (int i = 0; i < area->count && i < AREA_ATTACK_TARGETS; ++i)
        if (area->targets[i] == serial) return true;
    return false;
}

// The damage bonuses of the attacker's class on a player of a race (classes 1 to 6).
int ClassBonus(rsPLAYINFO* a, rsPLAYINFO* t, int skill, int level, int critical, int v) {
    // The damage comes in after resistance and before the division by 5. The level must be a
    // zero-based index, as it reads DemonBonus directly.
    const int race = t->CharInfo.unitSubtype;
    switch (a->CharInfo.classCode) {
    case 1:
        // The skill is tested first, so a roll is drawn only for the skills that can be critical
        // here.
        if ((skill == 76 || skill == 92) && Roll() < GetPlayerCriticalChance(a, t, critical)) {
            v = Percent(v, 170);
            TraceTo(a, ">%s 범위공격받음 ( Critical )", t->szName);
        }
        break;
    case 2:
        if (skill == 27 && (race == UNIT_SUBTYPE_MUTANT || race == UNIT_SUBTYPE_MECHANIC)) v += v / 2;
        if (skill == 45 && race == UNIT_SUBTYPE_MECHANIC) v += v / 2;
        if (skill == 74 && race == UNIT_SUBTYPE_MECHANIC) v += Percent(v, 30);
        break;
    case 3:
        if (skill == 60 && race == UNIT_SUBTYPE_DEMON) v += Percent(v, DemonBonus[level]);
        if (skill == 61 && Roll() < GetPlayerCriticalChance(a, t, critical)) {
            v = Percent(v, 170);
            TraceTo(a, ">%s 범위공격받음 ( Critical )", t->szName);
        }
        break;
    case 4:
        if (skill == 44 && race == UNIT_SUBTYPE_MUTANT) v += Percent(v, 30);
        break;
    case 5:
        if (skill == 60 && race == UNIT_SUBTYPE_UNDEAD) v += v / 2;
        break;
    case 6:
        if (skill == 26 && (race == 0 || race == UNIT_SUBTYPE_MUTANT)) v += Percent(v, 30);
        if (skill == 44 && race == UNIT_SUBTYPE_MUTANT) v += Percent(v, 30);
        break;
    default:
        break;
    }
    return v;
}

// The siege's score table: the state's while no crystal holds it, else the standing crystal's.
ScoreRow* SiegeScores() {
    // Only the equal size is checked at compile time; the cast below also relies on both types
    // having the same field layout.
    static_assert(sizeof(SiegeScoreEntry) == sizeof(ScoreRow));
    if (SiegeScoreEntry* own = SiegeScoreTable(CastleSiege.scoreTable))
        return reinterpret_cast<ScoreRow*>(own);
    // The first living crystal in slot order that carries a table is used. Without unit slots the
    // loop does not run.
    for (int i = 0; ServerUnits && i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (u.inUse && u.smCharInfo.monsterCode == CRYSTAL_CODE && u.smCharInfo.life > 0 && u.siegeScores)
            return static_cast<ScoreRow*>(u.siegeScores);
    }
    // Null means there is nowhere to score, and RecordPlayerDamageScore then records nothing.
    return nullptr;
}

} // namespace

// Turns one area record into a separate hit for each listed player in reach. The result is 1 once
// the loop is entered, even if nobody was hit, and 0 when the attack is refused beforehand.
int ApplyAreaAttackToPlayers(rsPLAYINFO* attacker, AreaAttackRecord* area, int areaNumber, int skillValue,
                             int critical) {
    if (!attacker || !area || areaNumber < 0 || areaNumber >= SERVER_AREA_COUNT || !AreaTable) return 0;
    if (!AreaTable[areaNumber].stage) return 0;
    if (attacker->bHidden && attacker->nAdminLevel < 4) return 0;
    // The attacker must be near the centre the record names, apart from the reach test each target
    // gets below.
    if (!IsPlayerNearPoint(area->x, area->y, area->z, attacker)) return 0;
    const int level = LevelIndex(skillValue);
    // The low byte is the skill number: 0x044C gives 0x4C, which is 76.
    const int skill = skillValue & 0xFF;
    // A radius of 120 gives a reach of 180, compared as 32400 in InReach. The widening comes
    // before the squaring.
    const int64_t reach = static_cast<int64_t>(area->radius) + 60;
    // Mend: the candidates were the first 64 slots, the table's size where these rules were made; a
    // player in any slot past them was never hit. Every slot of the table is a candidate.
    const int slots = PlayerTable ? PlayerCapacity : 0;
    for (int i = 0; i < slots; ++i) {
        rsPLAYINFO* t = &PlayerTable[i];
        // Mend: the listed serials are the client's word and nothing checked the target's reach, so
        // a client could hit any player it named wherever he stood. A player of another area, or
        // beyond the reach the monsters of the attack are held to (the record's radius and 60
        // units from its centre), is no target; nor is one without a serial, whom a listed 0
        // would name.
        if (!t->lpsmSock || t->CharInfo.kind == 0 || !t->dwSerial || t->nField != areaNumber ||
            !Listed(area, t->dwSerial) || !InReach(area, t, reach * reach))
            continue;
        const smUNITINFO& c = t->CharInfo;
        // Taken from the record anew for each target, so the resistance of one does not affect the
        // next.
        const int damage = area->damage;
        switch (area->effectKind) {
        case KIND_PLAIN:
        case KIND_FIRE:
        case KIND_LIGHTNING:
        case KIND_HOLY:
        case KIND_ICE:
        case KIND_LIGHTNING_STILL:
        case KIND_POISON: {
            // Here e is the damage after the element's resistance, and v adds the holy and class
            // rules. Plain and holy attacks leave e at the full damage.
            int e = damage;
            if (area->effectKind == KIND_FIRE)
                e = Resist(attacker->CharInfo.classCode == 7 && skill == 77 ? damage / 2 : damage,
                           c.resist[RESIST_FIRE]);
            else if (area->effectKind == KIND_LIGHTNING || area->effectKind == KIND_LIGHTNING_STILL)
                e = Resist(damage, c.resist[RESIST_LIGHTNING]);
            else if (area->effectKind == KIND_ICE)
                e = Resist(damage, c.resist[RESIST_ICE]);
            else if (area->effectKind == KIND_POISON)
                e = Resist(damage, c.resist[RESIST_POISON]);
            int v = e;
            // The undead bonus is added before the resistance, which is a tenth of the lightning
            // value: 55 counts as 5.
            if (area->effectKind == KIND_HOLY) {
                if (c.unitSubtype == UNIT_SUBTYPE_UNDEAD) v += v / 2;
                v = Resist(v, c.resist[RESIST_LIGHTNING] / 10);
            }
            v = ClassBonus(attacker, t, skill, level, critical, v);
            // A result of 0 or less sends nothing, but 1 to 4 still goes on as a hit of 0, which
            // can be delivered.
            if (v > 0) {
                ApplyPlayerDamage(attacker, t, v / 5, HIT_FLAGS, 0, 0);
                TraceTo(attacker, ">%s Rated range attack ( %d %d %d %d )", t->szName, damage, e, v, v);
            }
            break;
        }
        case KIND_FREEZE: {
            // 10 stays when the radius matches no row. Otherwise the freeze strength is found
            // through the radius, not the level, and the last matching row wins; skill 74 has a
            // fixed strength.
            int strength = 10;
            if (skill == 74)
                strength = 8;
            else
                for (int l = 0; l < 10; ++l)
                    if (FreezeRadius[l] == area->radius) strength = FreezeSeconds[l];
            const int v = Resist(damage, c.resist[RESIST_ICE]);
            if (v > 0) {
                ApplyPlayerDamage(attacker, t, v / 5, HIT_FLAGS, -skill, strength);
                TraceTo(attacker, ">%s 범위공격받음 ( %d %d )", t->szName, damage, v);
            }
            break;
        }
        case KIND_SLOW_A:
        case KIND_SLOW_B:
            // The hit is only a carrier for the status, so its damage is 1. A target's effect that
            // brings it below 0 drops the slowing with it.
            ApplyPlayerDamage(attacker, t, 1, HIT_FLAGS, -skill,
                              area->effectKind == KIND_SLOW_A ? SlowASeconds[level] : SlowBSeconds[level]);
            break;
        case KIND_STUN:
        case KIND_STUN_B:
        case KIND_STUN_DAMAGE: {
            // The share of the stun left by organic resistance: 35 leaves 65. The clamp keeps a
            // negative resistance from lengthening the stun.
            const int keep = 100 - std::clamp<int>(c.resist[RESIST_ORGANIC], 0, 100);
            if (area->effectKind == KIND_STUN_DAMAGE) {
                // This kind does real damage, and its stun strength is a tenth of the share kept:
                // 65 gives 6.
                ApplyPlayerDamage(attacker, t, damage / 5, HIT_FLAGS, STUN_DAMAGE_STATUS, keep * 10 / 100);
                TraceTo(attacker, ">%s Rated range attack ( %d %d )", t->szName, damage, skill);
            } else {
                // For these kinds the record's damage is the stun's strength, not points, so it
                // goes into the status and the hit itself carries 1.
                ApplyPlayerDamage(attacker, t, 1, HIT_FLAGS, STUN_STATUS, Percent(damage, keep));
            }
            break;
        }
        default:
            // The kind belongs to the record, so an unknown one is unknown for every target and
            // the loop can end.
            return 1;
        }
    }
    return 1;
}

// Expects damage already scaled for players. A hit that is forbidden, absorbed or evaded returns 0
// before anything is counted; otherwise the result is that of sending the message.
int ApplyPlayerDamage(rsPLAYINFO* attacker, rsPLAYINFO* target, int damage, uint32_t hitFlags,
                      int statusSkill, int statusStrength) {
    if (!attacker || !target || !MayFight(attacker, target)) return 0;
    PlayerCombatValues& tv = *CombatValuesOf(target);
    PlayerTimedMark& guard = tv.itemProtection;
    // An expired mark is reset whole, so its old code cannot match later.
    if (guard.end && TickPassed(guard.end)) guard = {};
    if (guard.end) {
        const bool castle = target->nField == CASTLE_FIELD;
        if (guard.code == FULL_PROTECTION || (castle && guard.code == CASTLE_FULL_PROTECTION)) return 0;
        if ((guard.code == EVADE_PROTECTION || (castle && guard.code == CASTLE_EVADE_PROTECTION)) &&
            Roll() < guard.value) {
            TraceTo(target, ">%s Additional avoid attacks ( Evade Scrorll[%d] )", attacker->szName,
                    guard.value);
            return SendEvaded(attacker, target, guard.code);
        }
    }
    PlayerTimedMark& stone = CombatValuesOf(attacker)->castleScroll;
    if (stone.end && TickPassed(stone.end)) stone = {};
    // The stone's code names the class it works against. A value of 15 raises 200 to 230, before
    // the target's effects act.
    if (stone.end && stone.code == target->CharInfo.classCode) {
        damage += static_cast<int>(static_cast<uint32_t>(damage) * static_cast<uint32_t>(stone.value) / 100u);
        TraceTo(attacker, ">%s Damage Upgrade Stone (pro:%d) (%d)", target->szName, stone.code, damage);
    }
    // Each row works on what the earlier ones left, so the table's order changes results: from
    // 200, taking 20 points and then 10 percent gives 162, the other way round 160.
    for (const EffectRow& row : EffectRows) {
        if (!Runs(tv, row.entry)) continue;
        // Must be read after Runs, which clears this word when the entry has expired.
        const int value = tv.effects[row.entry + 1];
        const int amount = row.table ? LevelValue(*row.table, value) : value;
        switch (row.step) {
        case REDUCE:
            damage -= amount;
            break;
        case FLAGS:
            hitFlags |= static_cast<uint32_t>(value) << 16;
            break;
        case PERCENT:
            damage -= static_cast<int>(static_cast<uint32_t>(damage) * static_cast<uint32_t>(value) / 100u);
            break;
        case REFLECT: {
            // With 500 damage and a value of 20, r is 100: the damage falls to 400 and the flags
            // carry 100 in their upper half.
            const uint32_t r = static_cast<uint32_t>(damage) * static_cast<uint32_t>(value) / 100u;
            damage -= static_cast<int>(r);
            hitFlags |= r << 16;
            break;
        }
        case RESIST:
            damage = Resist(damage, amount);
            break;
        case EVADE: {
            // The word of entry 71 holds two values. The chance is its signed low half;
            // ApplyAttackerEffects reads the high half as extra maximum power.
            const int chance = row.table ? amount : (row.entry == 71 ? static_cast<int16_t>(value) : value);
            if (Roll() < chance) {
                TraceTo(target, row.trace, attacker->szName, chance);
                return SendEvaded(attacker, target, row.evadeKind);
            }
            break;
        }
        }
        // Tested after every step, so a later row that adds damage cannot revive a hit already
        // below 0. Exactly 0 goes on and is sent.
        if (damage < 0) return 0;
    }
    sUNIT_HIT m = MakeUnitHit(attacker->dwSerial, target->dwSerial, target->x, target->y, target->z, hitFlags,
                              HIT_RANGE_WORD, damage);
    // Computed from the same damage and position as the message, so a change to either must be
    // made before both.
    m.hitCheck = MakeUnitHitCheck(damage, target->x, target->y, target->z);
    // The status skill in the low half, its strength in the high.
    m.skill = static_cast<int16_t>(statusSkill);
    m.skillLevel = static_cast<int16_t>(statusStrength);
    // Stands ahead of the counters, so a target without a connection is neither counted nor
    // scored.
    if (!target->lpsmSock) return 0;
    ++tv.hitCount;
    tv.damageSum += damage;
    RecordPlayerDamageScore(attacker, target, damage);
    // The signed difference keeps the time test right when the tick counter wraps around.
    if (bAttackResultMode && tv.attackResultMark &&
        static_cast<int32_t>(dwServerTick - tv.attackResultTime) >= 0) {
        m.head.code = MSG_ATTACK_RESULT;
        PassAttackResult(target, &m);
    }
    // Comes last because it is taken from the message itself, including the code that may have
    // been replaced just above.
    m.check = MakeAttackResultCheck(&m);
    return target->lpsmSock->Send(&m, sizeof m, 1);
}

// Resists the element share, scales the damage for players and works out a chill before handing on
// to ApplyPlayerDamage. It writes the resisted damage back into the record.
int ApplySinglePlayerDamage(rsPLAYINFO* attacker, rsPLAYINFO* target, TargetAttackRecord* record) {
    if (!attacker || !target || !record) return 0;
    const sSERVER_SETTINGS& s = ServerSettings;
    if (attacker->nAdminLevel == 0) {
        // An early gate for ordinary players only; MayFight still tests the place and event mode
        // afterwards.
        if (s.pvpServer ? !s.pvpSwitch
                        : !(s.pvpSwitch || InCastleField(attacker) || attacker->nField == s.pvpField))
            return 0;
    }
    int status = 0, strength = 0;
    // The flags carry the element in bits 16 to 19 and its share of the damage above them:
    // 0x06440000 means element 4 with 100 points. Element in the skill evaluation writes this
    // layout.
    const int k = (record->hitFlags >> 16) & 0xF;
    // 0 is no element, and 15, which the evaluation sets as FLAGS_ALL, is left unresisted.
    if (k >= 1 && k <= 14) {
        // Without a share, the whole damage counts as elemental.
        const int base = static_cast<int>(record->hitFlags >> 20) ? static_cast<int>(record->hitFlags >> 20)
                                                                  : record->damage;
        // Elements 1 to 8 read resist[0] to resist[7]; the higher ones have no resistance.
        const int resist = k <= 8 ? target->CharInfo.resist[k - 1] : 0;
        // Only the resisted part of the share comes off: with 300 damage and a share of 100 that
        // Resist lowers to 60, 260 remain.
        record->damage = std::max(0, record->damage - (base - Resist(base, resist)));
        // Element 4 is ice. The first of the three attacker's effects that qualifies sets the
        // chill, so they never add up.
        if (k == 4) {
            PlayerCombatValues& av = *CombatValuesOf(attacker);
            if (Runs(av, 26) && av.effects[27] < 256) {
                status = -43;
                strength = (23 - av.effects[27]) * 10;
            } else if (Runs(av, 48) && (av.effects[49] & 0xFF) == 0) {
                // This effect chills only with a low byte of 0, the same test by which
                // ElementAttack picks ice over fire. Its level is in the high half.
                status = -61;
                strength = (23 - (av.effects[49] >> 16)) * 10;
            } else if (Runs(av, 73)) {
                status = -76;
                strength = FULL_SPEED - LevelValue(TableH, av.effects[74]) * FULL_SPEED / 100;
            }
        }
    }
    const bool otherKind = (attacker->CharInfo.classCode == 2 && target->CharInfo.classCode != 2) ||
                           (attacker->CharInfo.classCode == 5 && target->CharInfo.classCode != 5);
    // A divisor below 1 never reaches here from the settings; one set otherwise counts as the default.
    const int divisor = otherKind && s.pvpClassDivisor >= 1 ? s.pvpClassDivisor : 5;
    int d = record->damage / divisor;
    // Only a lower-level attacker is affected: at level 50 against 60, 200 becomes 180.
    if (attacker->CharInfo.level < target->CharInfo.level)
        d -= Percent(d, target->CharInfo.level - attacker->CharInfo.level);
    TraceTo(attacker, ">%s Damaged ( %d -> %d )", target->szName, record->damage, d);
    // The record's own flags are not passed on, as the element has already been settled above.
    return ApplyPlayerDamage(attacker, target, d, HIT_FLAGS, status, strength);
}

int GetPlayerCriticalChance(rsPLAYINFO* attacker, rsPLAYINFO* target, int critical) {
    if (!attacker || !target) return 0;
    // A quarter of the level difference, truncated toward zero, is added: 10 levels up or down
    // change the chance by 2. Only the upper end is bounded.
    return std::min(critical + (attacker->CharInfo.level - target->CharInfo.level) * 25 / 100, 70);
}

int RecordPlayerDamageScore(rsPLAYINFO* attacker, rsPLAYINFO* target, int damage) {
    if (!attacker || !target) return 0;
    const int owner = GetCastleOwnerClan();
    const int tc = target->nClanCode, ac = attacker->nClanCode;
    // Mend: with no owner (0) a clanless target would match the owner's "clan" and score.
    const bool ownerInvolved = owner != 0 && (tc == owner || ac == owner);
    // Hits on a clanless player or on one's own clan score only when the castle owner's clan is on
    // either side.
    if ((tc == 0 || tc == ac) && !ownerInvolved) return 0;
    ScoreRow* table = SiegeScores();
    if (!table) return 0;
    const int points = std::max(1, (damage - attacker->CharInfo.absorb) / 10);
    PlayerAttackTally* tally = AttackTallyOf(attacker);
    tally->siegeScore = static_cast<int16_t>(tally->siegeScore + points);
    // The attacker's own tally grows wherever he stands; the clan's score needs a clan and the
    // castle field.
    if (ac != 0 && attacker->nField == CASTLE_FIELD) AddClanScore(attacker, table, points);
    return 1;
}

// Passes the record's damage on unchanged: MayFight, protections and effects are not consulted
// here.
int RelayAttackRecordToPlayers(rsPLAYINFO* attacker, AreaAttackRecord* area) {
    if (!attacker || !area) return 0;
    if (attacker->nAdminLevel == 0 && (!ServerSettings.pvpSwitch || attacker->CharInfo.level < RELAY_LEVEL))
        return 0;
    // The damage of this kind is a stun strength, as ApplyAreaAttackToPlayers reads it, and would
    // be wrong as points.
    if (area->effectKind == KIND_STUN) return 0;
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO* t = &PlayerTable[i];
        if (!t->lpsmSock || !t->dwSerial || t->CharInfo.level < RELAY_LEVEL || !Listed(area, t->dwSerial))
            continue;
        sUNIT_HIT m =
            MakeUnitHit(attacker->dwSerial, t->dwSerial, t->x, t->y, t->z, 1, HIT_RANGE_WORD, area->damage);
        m.hitCheck = MakeUnitHitCheck(area->damage, t->x, t->y, t->z);
        t->lpsmSock->Send(&m, sizeof m, 1);
        PlayerCombatValues& v = *CombatValuesOf(t);
        // The same counters ApplyPlayerDamage keeps, so relayed hits are part of the target's
        // totals.
        ++v.hitCount;
        v.damageSum += area->damage;
    }
    return 1;
}

int CountAttackRecord(rsPLAYINFO* attacker, AreaAttackRecord* area) {
    if (!attacker || !area) return 0;
    PlayerAttackTally* t = AttackTallyOf(attacker);
    ++t->attackCount;
    t->attackDamage += area->damage;
    // A hidden attacker below admin level 4 has already been counted above; the 0 only tells the
    // caller not to go on with the attack.
    return attacker->bHidden && attacker->nAdminLevel < 4 ? 0 : 1;
}

// The relay's outcome is ignored, so the result says only what counting decided. Both calls handle
// null themselves.
int CountAndRelayAttackRecord(rsPLAYINFO* attacker, AreaAttackRecord* area) {
    const int counted = CountAttackRecord(attacker, area);
    RelayAttackRecordToPlayers(attacker, area);
    return counted;
}

// While this is 0, hits from ApplyPlayerDamage keep their ordinary message code whatever the
// target's attack result mark says.
int bAttackResultMode = 0;

// No rule of the attack handlers looks at an attack result on its way: it goes out as it is.
int PassAttackResult(rsPLAYINFO*, void*) {
    return 1;
}
