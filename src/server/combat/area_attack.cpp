// The area attack of a player: the message checked against what the server holds of the player,
// the two records filled and evaluated, a running force orb's bonus, the life and mana the timed
// draining effects give back, and the administrators' trace lines.
#include "net/message_codes.h"
#include "server/combat/combat.h"

#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "protocol/world_messages.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/players/unit_streams.h"
#include "units/unit.h"
#include "server/combat/combat_rules.h"
#include "protocol/attack_messages.h"
#include "protocol/chat_messages.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

using namespace combat_rules;

// The message is handled as raw bytes through Get16, Get32 and Put32, so the fields are named by
// their offsets in sAREA_ATTACK and follow any change to that struct.
constexpr int AREA_ATTACKER = offsetof(sAREA_ATTACK, attacker);
constexpr int AREA_X = offsetof(sAREA_ATTACK, x), AREA_Y = offsetof(sAREA_ATTACK, y),
              AREA_Z = offsetof(sAREA_ATTACK, z);
constexpr int AREA_ATTACK_MIN = offsetof(sAREA_ATTACK, attackMin),
              AREA_ATTACK_MAX = offsetof(sAREA_ATTACK, attackMax);
constexpr int AREA_POWER_A = offsetof(sAREA_ATTACK, valueA), AREA_POWER_B = offsetof(sAREA_ATTACK, valueB);
constexpr int AREA_CRITICAL = offsetof(sAREA_ATTACK, critical);
constexpr int AREA_SKILL = offsetof(sAREA_ATTACK, attackCode);
constexpr int AREA_STAMP = offsetof(sAREA_ATTACK, clock);
constexpr int AREA_COUNTER = offsetof(sAREA_ATTACK, serial);
constexpr int AREA_FIELD = offsetof(sAREA_ATTACK, field);
constexpr int AREA_MAIN_TARGET = offsetof(sAREA_ATTACK, primaryTarget);
constexpr int AREA_COUNT = offsetof(sAREA_ATTACK, count);
constexpr int AREA_TARGETS = offsetof(sAREA_ATTACK, targets);

constexpr int MAGICIAN = 7;
constexpr int GUARDED_SKILL = 43;
// The radius an attack keeps when its skill row does not set one of its own (RADIUS_KEEP in the
// area evaluation).
constexpr int DEFAULT_RADIUS = 200;
constexpr int RECORD_RANGE = 4096;
constexpr int TRACE_TEXT_SIZE = 256;

bool Connected(const rsPLAYINFO* player) {
    return player && player->lpsmSock;
}

// A draining heal: the amount where the client's recovery takes its life or mana.
void SendDrainRecovery(rsPLAYINFO* player, uint32_t code, int32_t amount) {
    if (!Connected(player)) return;
    const sRECOVERY m = MakeRecovery(code, 0, amount, 0, player->dwSerial);
    player->lpsmSock->Send(&m, sizeof m, 1);
}

// A trace line to the player's own connection, whatever its administrator level: the text as a
// 256-byte buffer holds it.
int TransmitTrace(rsPLAYINFO* player, const char* text) {
    if (!Connected(player) || !text) return 0;
    char line[TRACE_TEXT_SIZE];
    // The text goes in as an argument and not as the format, so a percent sign in it, from a
    // unit's name for instance, is printed as it is.
    std::snprintf(line, sizeof line, "%s", text);
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, 0, 0, line);
    player->lpsmSock->Transmit(m, size, 1);
    return 1;
}

// The skill numbers that no force orb strengthens, by class (0: any class).
struct OrbExclusion {
    int skill, classCode;
};
constexpr OrbExclusion RangeOrbExclusions[] = {{42, 3}, {58, 3}, {61, 2}, {61, 7}, {77, 8},  {92, 8},
                                               {44, 5}, {44, 4}, {75, 5}, {91, 5}, {192, 0}, {193, 0}};
constexpr OrbExclusion SingleOrbExclusions[] = {{45, 1}, {61, 2},  {61, 7}, {42, 3},
                                                {77, 8}, {192, 0}, {193, 0}};

// The share of the average attack power an orb adds, by orb code. A code that is not in the table
// adds 0 percent, which leaves only the orb's flat bonus.
struct OrbPercent {
    int32_t code;
    int percent;
};
constexpr OrbPercent RangeOrbPercents[] = {{0x03062B00, 10}, {0x03062C00, 10}, {0x03062D00, 10},
                                           {0x03062E00, 10}, {0x03062F00, 15}, {0x03063300, 15},
                                           {0x03063400, 15}, {0x03063500, 15}, {0x03063000, 20}};
constexpr OrbPercent SingleOrbPercents[] = {{0x03060700, 10}, {0x03060800, 10}, {0x03060900, 10},
                                            {0x03060A00, 10}, {0x03060B00, 15}, {0x03060C00, 20}};

template <size_t N> bool Excluded(const OrbExclusion (&rows)[N], int skill, int classCode) {
    for (const OrbExclusion& r : rows)
        if (r.skill == skill && (r.classCode == 0 || r.classCode == classCode)) return true;
    return false;
}

template <size_t N> int PercentOfOrb(const OrbPercent (&rows)[N], int32_t code) {
    for (const OrbPercent& r : rows)
        if (r.code == code) return r.percent;
    return 0;
}

// The orb's bonus for one attack, or -1 when none: the shared part of both orb rules.
template <size_t NE, size_t NP>
int OrbBonus(rsPLAYINFO* player, int skillValue, int attackMin, int attackMax,
             const OrbExclusion (&exclusions)[NE], const OrbPercent (&percents)[NP], bool wholeStepCodes) {
    PlayerAttackValues* a = AttackValuesOf(player);
    // An end of 0 means no orb is running. An orb that has run out is cleared by the first attack
    // that gets this far, not by a timer, so its code and bonus may stand in the record until
    // then.
    if (a->orbEnd == 0) return -1;
    if (TickPassed(a->orbEnd)) {
        a->orbCode = 0;
        a->orbEnd = 0;
        a->orbBonus = 0;
        return -1;
    }
    if (Excluded(exclusions, skillValue & 0xFF, player->CharInfo.classCode)) return -1;
    int b = a->orbBonus;
    // For an attack of 100 to 140 the average is 120, and an orb of 15 percent adds 18 to its flat
    // bonus. From an average of 3000 up only the flat bonus counts.
    const int average = (attackMin + attackMax) / 2;
    if (average >= 1 && average <= 2999) b += average * PercentOfOrb(percents, a->orbCode) / 100;
    // The low four bits of the skill value scale flat bonus and share together: a bonus of 68
    // becomes 54 at step 3, 61 at step 7 and 102 at step 14. Steps 0 and 9 to 12 leave it as it
    // is.
    int step = skillValue & 0xF;
    // These two values end in four zero bits and would go unscaled; as step 15 they get the 150
    // percent. The whole value is compared, so the same low byte with other upper bits does not
    // match.
    if (wholeStepCodes && (skillValue == 0x150 || skillValue == 0x180)) step = 15;
    if (step >= 1 && step <= 4)
        b = b * 80 / 100;
    else if (step >= 5 && step <= 8)
        b = b * 90 / 100;
    else if (step >= 13)
        b = b * 150 / 100;
    return b;
}

// The damage shown already contains the bonus. Without a target the line leaves the name out,
// since an area attack may have no main target.
void TraceOrb(rsPLAYINFO* player, smUNIT* target, const char* kind, int bonus, int damage) {
    if (player->nAdminLevel <= 2) return;
    char text[TRACE_TEXT_SIZE];
    if (target)
        std::snprintf(text, sizeof text, ">%s Attack ( %s + %d ) (%d)", target->smCharInfo.szName, kind,
                      bonus, damage);
    else
        std::snprintf(text, sizeof text, "> Attack ( %s + %d ) (%d)", kind, bonus, damage);
    SendAdminTrace(player, text);
}

// The pairs of skill number and class for which the draining effects give nothing (0: any class).
constexpr OrbExclusion VampiricExclusions[] = {{44, 1},  {44, 10}, {77, 2},  {75, 2},  {60, 8},  {90, 3},
                                               {92, 1},  {92, 5},  {74, 3},  {74, 7},  {74, 10}, {76, 7},
                                               {28, 10}, {27, 10}, {42, 10}, {43, 10}, {192, 0}, {193, 0}};

// One draining effect. The end time is a pointer to a member, so one loop can read and clear the
// end of each effect. The trace text must take seven ints in the order ApplyVampiricEffects passes
// them: amount, stat, hits, power, the two factors and the time left.
struct DrainRule {
    int32_t PlayerAttackValues::*end;
    float hitDivisor, statDivisor;
    bool spirit;
    uint32_t code;
    const char* trace;
};
const DrainRule DrainRules[] = {
    {&PlayerAttackValues::vampiricEnd, 10.0f, 20.0f, false, MSG_RECOVERY_4,
     "VAMPRIC_CUSPID [%d] Stength(%d) HitMonsters(%d) Power(%d) <%d^%d> Time(%d)"},
    {&PlayerAttackValues::vampiricExEnd, 7.0f, 15.0f, false, MSG_RECOVERY_5,
     "VAMPRIC_CUSPID EX [%d] Stength(%d) HitMonsters(%d) Power(%d) <%d^%d> Time(%d)"},
    {&PlayerAttackValues::manaRechargeEnd, 10.0f, 13.0f, true, MSG_RECOVERY_6,
     "MANA RECHARGING [%d] Spirit(%d) HitMonsters(%d) Power(%d) <%d^%d> Time(%d)"},
};

} // namespace

// The tests go by precedence: the switch allows damage in every field, then pvpServer refuses it
// in every field, and only with both clear does the player's field decide. The player must not be
// null.
int IsPlayerDamageAllowed(const rsPLAYINFO* player) {
    if (ServerSettings.pvpSwitch) return 1;
    if (ServerSettings.pvpServer) return 0;
    return player->nField == CASTLE_FIELD || player->nField == ServerSettings.pvpField;
}

// Corrects the message in place as well as filling the records, so it must run before
// EvaluateAreaSkill and before the handler reads the powers and the critical back from the
// message. Returns the main target, or null when the message names none or it is not found in the
// player's field.
smUNIT* FillAreaAttackRecords(rsPLAYINFO* player, uint8_t* message, TargetAttackRecord* target,
                              AreaAttackRecord* area) {
    PlayerAttackValues* server = AttackValuesOf(player);
    // Mend: a message naming another attacker or field struck as that player, or the monsters of an
    // area its player is not in; the attacker and its field are the connection's.
    Put32(message, AREA_ATTACKER, player->dwSerial);
    Put16(message, AREA_FIELD, static_cast<int16_t>(player->nField));
    // One value above the server's replaces all three: against a server record of 50 to 80 with
    // critical 20, a message of 40 to 90 with critical 10 becomes 50 to 80 with critical 20. A
    // message with none above keeps its own lower values.
    if (Get16(message, AREA_ATTACK_MIN) > server->attackMin ||
        Get16(message, AREA_ATTACK_MAX) > server->attackMax ||
        Get16(message, AREA_CRITICAL) > server->critical) {
        Put16(message, AREA_ATTACK_MIN, server->attackMin);
        Put16(message, AREA_ATTACK_MAX, server->attackMax);
        Put16(message, AREA_CRITICAL, server->critical);
    }
    // Mend: the two further power values the skills read went unchecked, so a client claimed any
    // damage through them; they are held to the server's attack power the same way.
    if (Get16(message, AREA_POWER_A) > server->attackMin) Put16(message, AREA_POWER_A, server->attackMin);
    if (Get16(message, AREA_POWER_B) > server->attackMax) Put16(message, AREA_POWER_B, server->attackMax);

    // Both records are cleared before they are filled, because some skill rows add to the damage
    // already in the area record and hit flags are added to those already set.
    const int x = Get32(message, AREA_X), y = Get32(message, AREA_Y), z = Get32(message, AREA_Z);
    *target = {};
    *area = {};
    smUNIT* mainTarget = nullptr;
    if (const int32_t serial = Get32(message, AREA_MAIN_TARGET))
        mainTarget = FindAreaUnitBySerial(serial, player->nField);
    if (mainTarget) {
        target->attackerSerial = player->dwSerial;
        target->x = x;
        target->y = y;
        target->z = z;
        target->range = RECORD_RANGE;
    }
    area->attackerSerial = player->dwSerial;
    area->x = x;
    area->y = y;
    area->z = z;
    area->radius = DEFAULT_RADIUS;
    const int32_t count = Get32(message, AREA_COUNT);
    // A count outside the list's size leaves the area record with no targets, so the copy never
    // reads past the message's list. The attack goes on, as the main target may still be struck.
    if (count >= 1 && count <= AREA_ATTACK_TARGETS) {
        area->count = count;
        std::memcpy(area->targets, message + AREA_TARGETS, sizeof(int32_t) * count);
    }

    return mainTarget;
}

// Returns 1 when the evaluation accepted the attack and 0 when it was refused. The order matters:
// records first, then the skill's damage, the orb's bonus on top, the drain reckoned from the
// result, and last the damage to the units in the area.
int HandleAreaAttack(rsPLAYINFO* player, uint8_t* message) {
    if (!player || !message) return 0;
    PlayerAttackValues* server = AttackValuesOf(player);
    // The low byte is the skill number and the four bits above it the level, which
    // EvaluateAreaSkill takes apart.
    const int skillValue = Get32(message, AREA_SKILL);

    // Both the counter and the stamp must be higher than those of the last accepted message, so a
    // repeated one does nothing: after counter 5, another 5 is dropped whatever its stamp. They
    // are stored before the evaluation, so an attack refused there has used up its counter.
    if (player->CharInfo.classCode == MAGICIAN && (skillValue & 0xFF) == GUARDED_SKILL) {
        const int32_t counter = Get32(message, AREA_COUNTER);
        const uint32_t stamp = static_cast<uint32_t>(Get32(message, AREA_STAMP));
        if (counter <= server->guardedCounter || stamp <= server->guardedStamp) return 0;
        server->guardedCounter = counter;
        server->guardedStamp = stamp;
    }
    TargetAttackRecord target = {};
    AreaAttackRecord area = {};
    smUNIT* mainTarget = FillAreaAttackRecords(player, message, &target, &area);
    if (!EvaluateAreaSkill(player, mainTarget, &target, &area, message)) return 0;
    // The evaluation names at most the list's size.
    if (area.count < 0 || area.count > AREA_ATTACK_TARGETS) area.count = 0;
    // Added before the mean below is taken, so the orb also raises what the drain gives back. Only
    // the area damage gets it, not the main target's.
    AddRangeForceOrbBonus(player, mainTarget, &area, skillValue, Get16(message, AREA_ATTACK_MIN),
                          Get16(message, AREA_ATTACK_MAX));
    // The mean damage per hit: three units at 100 and a main target at 200 make 4 hits and (300 +
    // 200) / 4 = 125. The product is taken in 64 bits so a large damage cannot overflow it, and no
    // hits give 0 rather than a division by zero.
    const int hits = area.count + (mainTarget ? 1 : 0);
    const int power =
        hits ? Clamp32((static_cast<int64_t>(area.count) * area.damage + target.damage) / hits) : 0;
    ApplyVampiricEffects(player, mainTarget, hits, power, skillValue & 0xFF);
    if (area.count > 0) {
        ApplyAreaAttackToMonsters(player, &area, player->nField, skillValue, Get16(message, AREA_CRITICAL));
        if (IsPlayerDamageAllowed(player))
            ApplyAreaAttackToPlayers(player, &area, player->nField, skillValue,
                                     Get16(message, AREA_CRITICAL));
    }
    // The total shown is one area hit plus the main target's hit, not multiplied by the number of
    // units struck.
    if (player->nAdminLevel != 0 && Connected(player)) {
        const sCLIENT_FLAG total = MakeClientFlag(target.damage + area.damage);
        player->lpsmSock->Send(&total, sizeof total, 1);
    }
    return 1;
}

// Orb codes under 0x0306 with a low half below 0x1500 are left to AddForceOrbBonus, which in turn
// refuses a low half above 0x0E00, so no such code strengthens both kinds of attack. Returns 1
// even for a bonus of 0; only a negative result means no orb applied.
int AddRangeForceOrbBonus(rsPLAYINFO* player, smUNIT* target, AreaAttackRecord* area, int skillValue,
                          int attackMin, int attackMax) {
    if (!player || !area) return 0;
    const int32_t code = AttackValuesOf(player)->orbCode;
    if ((code >> 16) == 0x0306 && (code & 0xFFFF) < 0x1500) return 0;
    const int b =
        OrbBonus(player, skillValue, attackMin, attackMax, RangeOrbExclusions, RangeOrbPercents, true);
    if (b < 0) return 0;
    area->damage += b;
    TraceOrb(player, target, "RangeForceOrb", b, area->damage);
    return 1;
}

int AddForceOrbBonus(rsPLAYINFO* player, smUNIT* target, TargetAttackRecord* record, int skillValue,
                     int attackMin, int attackMax) {
    if (!player || !record) return 0;
    // Without an orb the code's low half is 0 and passes here; OrbBonus then finds no end time and
    // returns -1.
    if ((AttackValuesOf(player)->orbCode & 0xFFFF) > 0x0E00) return 0;
    const int b =
        OrbBonus(player, skillValue, attackMin, attackMax, SingleOrbExclusions, SingleOrbPercents, false);
    if (b < 0) return 0;
    record->damage += b;
    TraceOrb(player, target, "ForceOrb", b, record->damage);
    return 1;
}

// Nothing is given back without a main target, even when units in the area were struck. The
// effects run independently, so one attack can pay out several of them.
void ApplyVampiricEffects(rsPLAYINFO* player, smUNIT* target, int hits, int power, int skillNumber) {
    if (!player || !target) return;
    if (Excluded(VampiricExclusions, skillNumber, player->CharInfo.classCode)) return;
    if (player->nField == CASTLE_FIELD || target->smCharInfo.kind == 0 ||
        target->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED)
        return;
    PlayerAttackValues* a = AttackValuesOf(player);
    for (const DrainRule& rule : DrainRules) {
        int32_t& end = a->*rule.end;
        if (!end) continue;
        // An effect that has run out is cleared by the first attack to reach it, and later attacks
        // skip it on its zero end.
        if (dwServerClock >= end) {
            end = 0;
            continue;
        }
        const int stat = rule.spirit ? player->CharInfo.spirit : player->CharInfo.strength;
        // With 4 hits, power 125 and strength 100 the first rule gives factors 1.4 and (12.5 +
        // 100) / 20 = 5.625, so 1.4 × 5.625 × 4 + 1 = 32.5 and the amount is 32. The second rule's
        // smaller divisors make 48 of the same attack.
        const float fa = static_cast<float>(hits) / rule.hitDivisor + 1.0f;
        const float fb = (static_cast<float>(power) / 10.0f + static_cast<float>(stat)) / rule.statDivisor;
        const int amount = static_cast<int>(fa * fb * static_cast<float>(hits) + 1.0f);
        if (amount == 0) continue;
        SendDrainRecovery(player, rule.code, amount);
        if (player->nAdminLevel > 1) {
            char text[TRACE_TEXT_SIZE];
            std::snprintf(text, sizeof text, rule.trace, amount, stat, hits, power, static_cast<int>(fb),
                          static_cast<int>(fa), (end - dwServerClock) / 60);
            // Sent directly, because SendAdminTrace would drop the line for administrator level 2,
            // which this trace includes.
            TransmitTrace(player, text);
        }
    }
}

// The gate for trace lines of administrators above level 2, used by the area evaluation too.
// Returns 1 only when the line was handed to a live connection.
int SendAdminTrace(rsPLAYINFO* player, const char* text) {
    if (!player || player->nAdminLevel <= 2) return 0;
    return TransmitTrace(player, text);
}
