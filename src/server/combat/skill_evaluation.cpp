/*
 * Supplies the numbers for evaluating a player's skills on the server and caps the figures held in
 * a byte buffer by the server's own. Skill values start from a class code and skill number, which
 * resolve to a skill code, then to a table entry whose lines are sorted into one result for the
 * level. Timed boosts live in the player's shared effects array, where an end tick is followed by
 * its values. Checking an entry can also clear it, so even a read through the boost helpers may
 * change player state.
 */
#include "server/combat/skill_evaluation.h"

#include "base/random_range.h"
#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/skill_effects.h"
#include "skills/skill_values.h"
#include "world/monster_rules.h"

#include <cstring>

// Mutable pointer, so the roll source can be replaced at run time; it starts as RandomRange.
SkillRollFn SkillRoll = RandomRange;

namespace skill_eval {

// Caps two adjacent 16-bit words, minimum at the offset and maximum two bytes later. Each is only
// ever lowered, so a smaller value stays as it is.
void ClampPowerPair(rsPLAYINFO* player, uint8_t* m, int at) {
    const PlayerAttackValues* server = AttackValuesOf(player);
    if (Get16(m, at) > server->attackMin) Put16(m, at, server->attackMin);
    if (Get16(m, at + 2) > server->attackMax) Put16(m, at + 2, server->attackMax);
}

int ServerClassStat(const rsPLAYINFO* player) {
    const smUNITINFO& info = player->CharInfo;
    switch (info.classCode) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 11:
        return info.strength;
    case 7:
    case 8:
    case 10:
        return info.spirit;
    case 3:
    case 5:
    case 9:
        return info.agility;
    // An unlisted class yields 0, which makes ClampStatWord reduce any positive word to 0.
    default:
        return 0;
    }
}

void ClampStatWord(rsPLAYINFO* player, uint8_t* m, int at) {
    const int stat = ServerClassStat(player);
    if (Get16(m, at) > stat) Put16(m, at, stat);
}

int HeldLevelOf(const rsPLAYINFO* player, int skillNumber) {
    if (!player) return 0;
    return GetHeldSkillLevel(player, GetCastSkillCode(player->CharInfo.classCode, skillNumber));
}

// The lower bound on level matters: without it, level 0 would pass for an unlearned skill or a
// null player, since both report 0.
bool HasSkillLearnedAt(const rsPLAYINFO* player, int skillNumber, int level) {
    return level >= 1 && HeldLevelOf(player, skillNumber) >= level;
}

namespace {

// The magic damage lines show their pair with the caster's bonuses; the pair itself is the skill's.
bool IsMagicPair(SkillValueForm form) {
    return form == FORM_MAGIC || form == FORM_MAGIC_TILDE || form == FORM_BOOST;
}

} // namespace

// Sorts the entry's lines by role and form. The first area, duration and pair line each win, while
// plain values fill t, t2 and t3 in table order. The level index is zero-based but the columns are
// read from level 1, and an unknown skill or out-of-range index returns the default result.
SkillLevelValues ValuesOf(int classCode, int skillNumber, int levelIndex) {
    SkillLevelValues out;
    const uint32_t code = GetCastSkillCode(classCode, skillNumber);
    const SkillValueEntry* entry = code ? FindSkillValues(code) : nullptr;
    if (!entry || levelIndex < 0 || levelIndex >= LEVELS) return out;
    const int level = levelIndex + 1;
    int values = 0;
    bool pair = false, seconds = false, area = false, count = false;
    for (const SkillValueLine& line : entry->lines) {
        if (line.form == FORM_END) break;
        const int a = SkillColumnAt(line.a, level), b = SkillColumnAt(line.b, level);
        if (line.role == ROLE_AREA) {
            if (!area) out.area = a;
            area = true;
        } else if (line.role == ROLE_DURATION || line.form == FORM_SECONDS) {
            if (!seconds) out.seconds = a;
            seconds = true;
        } else if (line.form == FORM_PAIR || (line.form == FORM_FORMAT && b) || IsMagicPair(line.form)) {
            // A FORM_FORMAT line counts as a pair only if its second column is non-zero at this
            // level; otherwise it is handled as a plain value below.
            if (!pair) out.pairMin = a, out.pairMax = b;
            pair = true;
        } else if (line.form != FORM_EMPTY && line.form != FORM_LABEL) {
            if (values < 3) (values == 0 ? out.t : values == 1 ? out.t2 : out.t3) = a;
            ++values;
            if (!count && (line.form == FORM_NUMBER || line.form == FORM_FORMAT)) out.count = a;
            count |= line.form == FORM_NUMBER || line.form == FORM_FORMAT;
        }
    }
    // These fallbacks depend on their order: an entry with only a duration of 8 gets t = 8 first,
    // and then area = 8 from it.
    if (!values) out.t = out.seconds;
    if (!area) out.area = out.t;
    return out;
}

namespace {

// One column of a named line at a level (1..10); 0 for no such line.
int PickedValue(const SkillValueEntry* entry, uint8_t pick, int level, int* second = nullptr) {
    // The low four bits hold a line number counted from 1, so 0 means no line; the column flags
    // sit beside it.
    const int line = pick & 0x0F;
    if (!entry || line < 1 || line > SKILL_VALUE_LINES) return 0;
    const SkillValueLine& l = entry->lines[line - 1];
    // Slots from the end marker onward are not part of the entry, so a pick that reaches them
    // yields 0.
    for (int i = 0; i < line; ++i)
        if (entry->lines[i].form == FORM_END) return 0;
    if (second) *second = SkillColumnAt(l.b, level);
    if (pick & LINE_COLUMN_C) return SkillColumnAt(l.c, level);
    if (pick & LINE_COLUMN_B) return SkillColumnAt(l.b, level);
    return SkillColumnAt(l.a, level);
}

} // namespace

// A zero pick keeps the value found by the automatic sorting. Area is not derived again after t is
// replaced, so without its own pick it keeps what the first pass gave it.
SkillLevelValues ValuesOf(int classCode, int skillNumber, int levelIndex, const SkillLinePick& pick) {
    SkillLevelValues out = ValuesOf(classCode, skillNumber, levelIndex);
    const uint32_t code = GetCastSkillCode(classCode, skillNumber);
    const SkillValueEntry* entry = code ? FindSkillValues(code) : nullptr;
    if (!entry || levelIndex < 0 || levelIndex >= LEVELS) return out;
    const int level = levelIndex + 1;
    if (pick.t) out.t = PickedValue(entry, pick.t, level);
    if (pick.t2) out.t2 = PickedValue(entry, pick.t2, level);
    if (pick.t3) out.t3 = PickedValue(entry, pick.t3, level);
    if (pick.pair) out.pairMin = PickedValue(entry, pick.pair, level, &out.pairMax);
    if (pick.area) out.area = PickedValue(entry, pick.area, level);
    if (pick.count) out.count = PickedValue(entry, pick.count, level);
    return out;
}

int32_t* EffectsOf(rsPLAYINFO* player) {
    return CombatValuesOf(player)->effects;
}

uint32_t Now() {
    return dwServerTick;
}

bool EntryActive(rsPLAYINFO* player, int endEntry, int values) {
    const int32_t* e = EffectsOf(player);
    if (!e[endEntry]) return false;
    // The signed difference keeps the comparison right when the tick counter wraps: an end of 5 at
    // tick 0xFFFFFFFB leaves 10 ticks, so it is still active. An entry also counts as active on
    // its exact end tick.
    if (static_cast<int32_t>(static_cast<uint32_t>(e[endEntry]) - Now()) < 0) {
        ClearEntry(player, endEntry, values);
        return false;
    }
    return true;
}

void ClearEntry(rsPLAYINFO* player, int endEntry, int values) {
    int32_t* e = EffectsOf(player);
    // Clears the end tick plus the given number of values after it, so 1 wipes two slots, and
    // stops at the end of the array.
    for (int i = 0; i <= values && endEntry + i < PLAYER_EFFECT_ENTRIES; ++i)
        e[endEntry + i] = 0;
}

namespace {

int RaiseBy(rsPLAYINFO* player, int entry, int x) {
    if (!EntryActive(player, entry)) return x;
    const uint32_t p = static_cast<uint32_t>(EffectsOf(player)[entry + 1]);
    // Multiplying before dividing keeps the percentage of small values, with the fraction dropped:
    // 55 raised by 15 gives 825 / 100 = 8, so 63.
    return static_cast<int>(static_cast<uint32_t>(x) + static_cast<uint32_t>(x) * p / 100u);
}

} // namespace

// The two raises compound, A first and then B on the result: 100 with 10 and 20 percent becomes
// 110, then 132.
int Boost(rsPLAYINFO* player, int x) {
    return RaiseBy(player, BOOST_ENTRY_B, RaiseBy(player, BOOST_ENTRY_A, x));
}

int BoostSpirit(rsPLAYINFO* player, int x) {
    return RaiseBy(player, BOOST_ENTRY_B, x);
}

int LadderAt(Ladder ladder, int levelIndex) {
    // Level indexes 0-2, 3-5 and 6-8 form bands 0 to 2, and anything higher is band 3.
    const int band = levelIndex <= 2 ? 0 : levelIndex <= 5 ? 1 : levelIndex <= 8 ? 2 : 3;
    switch (ladder) {
    case LADDER_STEP:
        return band + 1;
    case LADDER_HIGH:
        return band + 2;
    case LADDER_THREE:
        // The top two bands share the value 3.
        return band < 2 ? band + 1 : 3;
    case LADDER_PAIRS:
        // Ignores the bands and grows every second level: indexes 0 and 1 give 2, index 9 gives 6.
        return levelIndex / 2 + 2;
    default:
        return 0;
    }
}

int SendSkillDamage(rsPLAYINFO* player, int32_t a, int32_t b, int32_t c, int32_t d) {
    // Without a player or an open socket pointer nothing is sent and the result is 0; otherwise
    // the caller gets the result of Send.
    if (!player || !player->lpsmSock) return 0;
    const sSKILL_USE m = MakeSkillUse(MSG_SKILL_CAST_B, a, static_cast<uint32_t>(b), c, d);
    return player->lpsmSock->Send(&m, sizeof m, 1);
}

} // namespace skill_eval
