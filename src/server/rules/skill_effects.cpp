/*
 * Turns skill casts, party skills and used items into timed effects kept for each player, and
 * sends clients the messages that go with them. An effect is a slot in the player's effects array:
 * an end tick, usually followed by values that IsEffectActive guards for readers. A cast is mapped
 * from class and number to a skill code, capped at the level the character holds, and its
 * per-level numbers are read from the skill tables before a slot is written. Party skills come as
 * a list of ids and are applied and relayed member by member. Item effects go into separate timed
 * marks instead of these slots.
 */
#include "net/message_codes.h"
#include "server/rules/skill_effects.h"

#include "server/rules/skill_training.h"

#include "base/random_range.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "protocol/skill_cast_word.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/players/server_messages.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/server_rules.h"
#include "skills/skill_record.h"
#include "skills/skill_tables.h"
#include "skills/skill_values.h"
#include "units/unit.h"
#include "protocol/world_messages.h"
#include "world/monster_rules.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int LEVELS = 10;
constexpr int CLASS_SKILL_ROWS_HELD = 20;

// Effect entries: an end time, then its values.
enum : int {
    // The number is the index of the end tick, and the distance to the next slot leaves room for
    // its values: 18 and 19 are an end and one value, 86 to 88 an end and two, 77 an end alone.
    // ClearSkillEffect repeats these indexes as plain numbers, so moving a slot means changing it
    // there too.
    E_MECH_44 = 12,
    E_MECH_43 = 14,
    E_MECH_28 = 16,
    E_MECH_26 = 18,
    E_KNIGHT_27 = 20,
    E_KNIGHT_PARTY = 22,
    E_PRIEST_AURA = 24,
    E_MAGE_ENCHANT = 26,
    E_MECH_58 = 28,
    E_MECH_61 = 30,
    // Casts 42 and 59 of class 3 both write this slot, so the later one replaces the earlier.
    E_ARCHER_FALCON = 32,
    E_KNIGHT_58 = 34,
    E_ATALANTA_59 = 36,
    E_PRIEST_61 = 38,
    E_MAGE_58 = 40,
    E_MAGE_60 = 42,
    E_MAGE_93 = 46,
    E_MAGE_61 = 48,
    E_PIKE_59 = 51,
    E_MECH_76 = 55,
    E_FIGHTER_75 = 57,
    E_PIKE_74 = 59,
    E_PIKE_76 = 61,
    E_ARCHER_76 = 63,
    E_KNIGHT_45 = 65,
    E_KNIGHT_75 = 67,
    E_KNIGHT_76 = 69,
    E_ATALANTA_74 = 71,
    E_ATALANTA_76 = 73,
    E_ATALANTA_90 = 75,
    E_PRIEST_75 = 77,
    E_PRIEST_77 = 78,
    E_PRIEST_92 = 80,
    E_PRIEST_93 = 82,
    E_MECH_91 = 84,
    E_MECH_PARTY = 86,
    E_FIGHTER_93 = 89,
    E_PIKE_92 = 91,
    // Written by the single cast 93 of class 6 and also by its party form in ApplyPartySkill.
    E_KNIGHT_93 = 93,
    E_ASSASSIN_PARTY = 95,
    E_ASSASSIN_61 = 97,
    E_SHAMAN_45 = 99,
    E_SHAMAN_58 = 101,
};

// World units, as are the two ranges below. Near compares with "less than", so a height difference
// of exactly 80 is already too much.
constexpr int FIELD_HEIGHT_LIMIT = 80;
constexpr int NEAR_RANGE_ARCHER = 300;
constexpr int NEAR_RANGE_ATALANTA = 350;
constexpr int LEVEL_BONUS_MAX_LEVEL = 150;

// Skill numbers whose code is not the one their tier position gives: the Fighter, Pikeman,
// Archer, Atalanta, Knight, Magician and Priestess count only a tier's active skills, so a passive
// skill shifts the numbers of those after it.
struct NumberException {
    int classCode, number;
    uint32_t code;
};
// GetCastSkillCode searches these rows before it uses its formula. For class 1, number 26 the
// formula would give position 1 of the first tier, while the row gives position 3.
constexpr NumberException NumberExceptions[] = {
    {1, 26, 0x02010003}, {1, 27, 0x02010004}, {3, 27, 0x04010003}, {3, 28, 0x04010004}, {3, 42, 0x04020002},
    {3, 43, 0x04020003}, {3, 44, 0x04020004}, {3, 75, 0x04080003}, {3, 76, 0x04080004}, {4, 27, 0x03010003},
    {4, 28, 0x03010004}, {4, 44, 0x03020004}, {4, 60, 0x03040004}, {5, 28, 0x06010004}, {6, 28, 0x05010004},
    {6, 58, 0x05040002}, {6, 59, 0x05040003}, {6, 60, 0x05040004}, {7, 42, 0x08020002}, {7, 43, 0x08020003},
    {7, 44, 0x08020004}, {8, 42, 0x07020002}, {8, 43, 0x07020003}, {8, 44, 0x07020004},
};

int32_t* Effects(rsPLAYINFO* player) {
    return CombatValuesOf(player)->effects;
}

// The tick counts milliseconds and may wrap, so the sum is made unsigned. Zero seconds gives an
// end that Passed already reports as over, which is how a skill without a duration leaves nothing
// running.
int32_t EndIn(int seconds) {
    return static_cast<int32_t>(dwServerTick + static_cast<uint32_t>(seconds) * 1000u);
}

// The signed difference keeps the order right when the tick wraps: an end of 0x00000010 seen at
// tick 0xFFFFFFF0 is still 32 ms away. This holds for ends less than 2^31 ms ahead, about 24 days.
bool Passed(uint32_t end) {
    return static_cast<int32_t>(end - dwServerTick) <= 0;
}

// A slot of the player table counts as in use only with both a socket and a serial, so loops over
// the table must ask this before they touch a player.
bool Connected(const rsPLAYINFO* p) {
    return p && p->lpsmSock && p->dwSerial;
}

// The length sent is the message's own first word, so each message passed here must begin with its
// size. Gives 0 without sending when the player is not connected.
int Send(rsPLAYINFO* p, const void* message) {
    if (!Connected(p)) return 0;
    int32_t size;
    std::memcpy(&size, message, sizeof size);
    return p->lpsmSock->Send(message, size, 1);
}

// The lucky look for that many seconds, of one of its two modes by chance.
int SendLuck(rsPLAYINFO* p, int32_t seconds) {
    const sAPPEARANCE luck = MakeAppearance(seconds, RandomRange(1, 2), 0);
    return Send(p, &luck);
}

// Reads through memcpy because the offset into a raw message need not be aligned for an int32.
int32_t Word(const void* message, int at) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(message) + at, sizeof v);
    return v;
}

void PutWord(void* message, int at, int32_t v) {
    std::memcpy(static_cast<uint8_t*>(message) + at, &v, sizeof v);
}

// Packs two 16-bit values into one entry: low 5 and high 3 give 0x00030005. The mask on the low
// value keeps a negative one from spilling its sign bits into the high half.
int32_t Halves(int low, int high) {
    return static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFF) | (static_cast<uint32_t>(high) << 16));
}

// Positions carry 8 fraction bits: 25600 is 100 world units.
int Whole(int fixed) {
    return fixed >> 8;
}

// Horizontal distance below range and height difference below the limit, in world units.
bool Near(const rsPLAYINFO& a, const rsPLAYINFO& b, int range) {
    // Squares are compared so that no root is needed, and in 64 bits because the square of a large
    // distance does not fit an int.
    const int64_t dx = Whole(a.x) - Whole(b.x), dz = Whole(a.z) - Whole(b.z);
    const int dy = std::abs(Whole(a.y) - Whole(b.y));
    return dy < FIELD_HEIGHT_LIMIT && dx * dx + dz * dz < static_cast<int64_t>(range) * range;
}

// The arrays of a class's skill number, all zero when it has none.
SkillCastArrays ArraysOf(int classCode, int number) {
    SkillCastArrays a{};
    GetSkillCastArrays(GetCastSkillCode(classCode, number), &a);
    return a;
}

// Takes a level counted from 1, unlike the index L used elsewhere. Levels outside 1 to 10 give 0,
// so a level named by a client can be passed in unchecked.
int AtIndex(const int32_t (&column)[LEVELS], int oneBased) {
    return oneBased >= 1 && oneBased <= LEVELS ? column[oneBased - 1] : 0;
}

// Writes the end and exactly one value, replacing whatever ran there. Callers that must not cut
// short a running effect ask IsEffectActive first, and slots with a second value write that one
// themselves.
void Set(rsPLAYINFO* p, int end, int seconds, int32_t value) {
    int32_t* e = Effects(p);
    e[end] = EndIn(seconds);
    e[end + 1] = value;
}

// Both ends are included. A zero end tick is what marks a slot as not running.
void Clear(rsPLAYINFO* p, int first, int last) {
    int32_t* e = Effects(p);
    for (int i = first; i <= last; ++i)
        e[i] = 0;
}

// Every other connected player of the caster's field near it (in the siege field only its clan).
template <class F> void ForPlayersNear(rsPLAYINFO* caster, int range, F f) {
    if (!PlayerTable) return;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& q = PlayerTable[i];
        if (&q == caster || !Connected(&q) || q.nField != caster->nField) continue;
        // On the siege field a caster without a clan reaches nobody; otherwise two players who
        // both have clan code 0 would count as clan mates.
        if (caster->nField == SIEGE_FIELD_NUMBER && (!caster->nClanCode || q.nClanCode != caster->nClanCode))
            continue;
        if (Near(*caster, q, range)) f(&q);
    }
}

// A player is always in its own party, even without a leader. Otherwise both must point to the
// same leader and b must also stand in that leader's member list, so a leader pointer alone is not
// enough.
bool SameParty(const rsPLAYINFO* a, const rsPLAYINFO* b) {
    if (a == b) return true;
    const rsPLAYINFO* leader = a->pPartyLeader;
    if (!leader || leader != b->pPartyLeader) return false;
    for (const rsPLAYINFO* m : leader->PartyMembers)
        if (m == b) return true;
    return false;
}

// A quarter of the level, rounded down: level 83 gives 20. Levels outside 1 to 150 give no bonus,
// not the largest one.
int LevelBonus(const rsPLAYINFO* p) {
    const int level = p->CharInfo.level;
    return level >= 1 && level <= LEVEL_BONUS_MAX_LEVEL ? level / 4 : 0;
}

// The rows of the casts whose +16 names a target player.
bool NamesTarget(int classCode, int number) {
    // Only for these casts is the word at +16 looked up as a player serial. For others it stays a
    // plain number, often the level of a second skill, so a new cast that aims at a player must be
    // added here.
    switch (classCode) {
    case 5:
        return number == 59 || number == 90;
    case 6:
        return number == 93;
    case 7:
        return number == 43 || number == 93;
    case 8:
        return number == 59 || number == 61;
    default:
        return false;
    }
}

// The skill's plain value lines in the order they stand: value, value2, value3.
void TakeValue(SkillCastArrays* out, int* values, const int32_t* a) {
    // Counts each value line but stores only the first three, so the lines after them cannot write
    // past value3.
    int32_t* into[] = {out->value, out->value2, out->value3};
    if (*values < 3) std::memcpy(into[*values], a, sizeof out->value);
    ++*values;
}

// The casts that carry the level of a second skill of the caster's (the one whose values they
// build on) at +16 or +20.
struct NamedLevel {
    int classCode, number, namedNumber;
    bool atB; // +20 instead of +16
};
// Read as class, cast, second skill: cast 58 of class 2 carries at +16 the level of that class's
// skill 28.
constexpr NamedLevel NamedLevels[] = {
    {2, 58, 28, false}, {2, 61, 45, false}, {3, 59, 42, false}, {5, 74, 59, false}, {7, 93, 60, true},
};

// Mend: the second skill's level was taken as the client sent it, so that a client naming a level
// its character never learned got (and relayed to the party) the effect of that level. It counts
// at most at the level the character holds, and the relays carry the level counted.
void HoldNamedLevel(rsPLAYINFO* player, int classCode, int number, sSKILL_USE* message) {
    for (const NamedLevel& n : NamedLevels) {
        if (n.classCode != classCode || n.number != number) continue;
        int32_t& claimed = n.atB ? message->b : message->a;
        const int held = GetHeldSkillLevel(player, GetCastSkillCode(classCode, n.namedNumber));
        // Only lowers, and writes into the message itself. A second skill that was never learned
        // is held at 0, so the claim becomes 0 and AtIndex then finds no value for it.
        if (claimed > held) claimed = held;
    }
}

} // namespace

// Builds a code from the class's group, one bit for the tier and the position within the tier.
// Gives 0 for an unknown class or a number outside the tiers, and GetHeldSkillLevel turns that 0
// into "not learned".
uint32_t GetCastSkillCode(int classCode, int skillNumber) {
    const uint32_t group = SkillGroupOfClass(classCode);
    if (!group) return 0;
    for (const NumberException& e : NumberExceptions)
        if (e.classCode == classCode && e.number == skillNumber) return e.code;
    // Each tier's numbers are 16 apart: 26..29, 42..45, 58..61, 74..77, 90..93.
    const int tier = (skillNumber - 10) / 16;
    // Number 45: the tier is 35 / 16 = 2 and the position 45 - 32 - 9 = 4, so the code is the
    // group with 0x00020004. Number 30 gives tier 1 and position 5, which the next check refuses.
    const int position = skillNumber - 16 * tier - 9;
    if (skillNumber < 26 || tier < 1 || tier > 5 || position < 1 || position > 4) return 0;
    return group | (1u << (16 + tier - 1)) | static_cast<uint32_t>(position);
}

// Sorts the skill's table lines into columns by role and form, each holding one number per level.
// The output is zeroed first, so a caller that ignores a false result still reads zeros.
bool GetSkillCastArrays(uint32_t code, SkillCastArrays* out) {
    *out = SkillCastArrays{};
    const SkillValueEntry* entry = code ? FindSkillValues(code) : nullptr;
    if (!entry) return false;
    // The skill's own duration line wins over other lines in seconds (Frost Javelin's freezing
    // time stands before its duration).
    bool withDuration = false;
    // A first pass is needed because the second has to know, when it meets a line in seconds,
    // whether a real duration line follows.
    for (const SkillValueLine& line : entry->lines) {
        if (line.form == FORM_END) break;
        withDuration |= line.role == ROLE_DURATION;
    }
    bool duration = false, pair = false, percent = false, range = false;
    int values = 0;
    for (const SkillValueLine& line : entry->lines) {
        if (line.form == FORM_END) break;
        const int32_t* a = line.a.v;
        // The order of these branches matters: duration and area are taken by their role before
        // the form is looked at, so their numbers do not use up one of the three value columns.
        if (!duration && (line.role == ROLE_DURATION || (!withDuration && line.form == FORM_SECONDS))) {
            std::memcpy(out->duration, a, sizeof out->duration);
            duration = true;
        } else if (!range && line.role == ROLE_AREA) {
            out->range = a[0];
            range = true;
        } else if (!pair && line.form == FORM_PAIR) {
            std::memcpy(out->minimum, a, sizeof out->minimum);
            std::memcpy(out->maximum, line.b.v, sizeof out->maximum);
            pair = true;
        } else if (line.form == FORM_FORMAT) {
            // A line with its own format still carries the skill's numbers: its first column is
            // a value (Triumph's bonus, the party boost of Power Enhancement), and with a second
            // column it is the skill's pair (Spark's damage, which Spark Shield scales).
            bool second = false;
            for (int32_t v : line.b.v)
                second |= v != 0;
            if (!pair && second) {
                std::memcpy(out->minimum, a, sizeof out->minimum);
                std::memcpy(out->maximum, line.b.v, sizeof out->maximum);
                pair = true;
            }
            TakeValue(out, &values, a);
        } else if (line.form == FORM_NUMBER || line.form == FORM_PERCENT ||
                   line.form == FORM_PERCENT_AFTER_1) {
            // A percent line fills two columns: the first one found becomes percent, and each one
            // is counted among the values as well.
            if (line.form != FORM_NUMBER && !percent) {
                std::memcpy(out->percent, a, sizeof out->percent);
                percent = true;
            }
            TakeValue(out, &values, a);
        }
    }
    return true;
}

// Gives the skill's place among the class's own skills, counted from 1, or 0 when the code is
// empty, belongs to another class or lies beyond the 20 rows held.
int GetSkillRow(int classCode, uint32_t code) {
    const uint32_t group = SkillGroupOfClass(classCode);
    if (!code || !group || (code & SKILL_GROUP_MASK) != group) return 0;
    // The rows follow the class's skills in table order, not their tier and position (the
    // Mechanician's third and fourth skills stand the other way round).
    int row = 0;
    for (const SkillRecord& tpl : SkillTemplateTable) {
        if ((tpl.dwCode & SKILL_GROUP_MASK) != group) continue;
        if (++row > CLASS_SKILL_ROWS_HELD) return 0;
        if (tpl.dwCode == code) return row;
    }
    return 0;
}

// The level the server itself knows for this character, 0 when the skill is not learned or not of
// its class. It is capped at 10 so that level - 1 stays a valid index into the skill arrays.
int GetHeldSkillLevel(const rsPLAYINFO* player, uint32_t code) {
    const int row = player ? GetSkillRow(player->CharInfo.classCode, code) : 0;
    if (!row) return 0;
    // The client casts at a level as soon as it is learned: the levels paid for at the trainer since
    // the last accepted save count.
    const int level = GetPaidSkillLevel(player, row);
    return level <= LEVELS ? level : LEVELS;
}

// Expiry is lazy: the first question after the end zeroes the end and the given number of values
// behind it. Ask this before reading a value, since a value alone does not show that its time is
// over.
bool IsEffectActive(rsPLAYINFO* player, int endEntry, int values) {
    int32_t* e = Effects(player);
    if (!e[endEntry]) return false;
    if (Passed(static_cast<uint32_t>(e[endEntry]))) {
        for (int i = 0; i <= values; ++i)
            e[endEntry + i] = 0;
        return false;
    }
    return true;
}

// Works in a fixed order: read number and level, cap them by what is held, find the target, then
// write the slot. Gives 0 when the cast is refused as a whole, and 1 otherwise, even when a
// running effect on the target left everything unchanged.
int HandleSkillCast(rsPLAYINFO* player, sSKILL_USE* message) {
    if (!player || !message) return 0;
    const uint32_t word = message->word;
    const int number = SkillCastNumberOf(word);
    int level = SkillCastLevelOf(word);
    if (!level) level = message->selector;
    // From here on the level is an index from 0: level 10 is 9, and a level of 0 becomes -1 and is
    // refused.
    int L = level - 1;
    if (L < 0 || L >= LEVELS) return 0;
    const int classCode = player->CharInfo.classCode;
    // Mend: the cast's skill and level were taken as the client named them, so a client could set
    // the effect of a skill or a level its character never learned. The server holds what the
    // character learned: a skill not learned changes nothing, a level counts at most as held.
    const uint32_t code = GetCastSkillCode(classCode, number);
    const int held = GetHeldSkillLevel(player, code);
    if (!held) return 0;
    if (L > held - 1) L = held - 1;
    // The selector may have supplied the level above, so it can be overwritten only now. Players
    // who are sent this message read the caster's class from it.
    message->selector = classCode;
    // Must run before the next line, which copies the two words: the copies and the relayed
    // message then carry the same capped level.
    HoldNamedLevel(player, classCode, number, message);
    const int32_t value16 = message->a, extra = message->b;

    rsPLAYINFO* target = nullptr;
    // Mend: the target was any player the client named, however far, so a client could set its
    // effects on (and relay the cast to) players the caster cannot reach. The server's copies of
    // both decide: the target must stand in the caster's field within the skill's range.
    if (NamesTarget(classCode, number) && value16) {
        // A serial of 0 skips this block and leaves target null, which the cases below take as a
        // cast on the caster itself.
        target = FindPlayerBySerial(value16);
        const SkillCastArrays own = ArraysOf(classCode, number);
        const int range = own.range > 0 ? own.range : SKILL_CAST_DEFAULT_RANGE;
        if (!Connected(target) || target->nField != player->nField ||
            (target != player && !Near(*player, *target, range)))
            return 0;
    }
    const SkillCastArrays a = ArraysOf(classCode, number);
    const int D = a.duration[L];
    const int V = a.value[L];
    int32_t* e = Effects(player);

    // Class and number form one key: 5074 is skill 74 of class 5, and 10058 is skill 58 of class
    // 10.
    switch (classCode * 1000 + number) {
    case 1075:
        Set(player, E_FIGHTER_75, D, L);
        break;
    case 1093:
        Set(player, E_FIGHTER_93, D, L);
        break;
    case 2026:
        Set(player, E_MECH_26, D, V);
        break;
    case 2028:
        // Rolled once at the cast, so the value stays the same until the effect ends or is cast
        // again.
        Set(player, E_MECH_28, D, RandomRange(a.minimum[L], a.maximum[L]));
        break;
    case 2043:
        Set(player, E_MECH_43, D, V);
        break;
    case 2044:
        Set(player, E_MECH_44, D, V);
        break;
    case 2058: {
        const SkillCastArrays s = ArraysOf(2, 28);
        // Stores the average of skill 28's pair at the level named in the message: 20 and 40 give
        // 30. A level outside 1 to 10 gives 0.
        Set(player, E_MECH_58, D, (AtIndex(s.minimum, value16) + AtIndex(s.maximum, value16)) / 2);
        break;
    }
    case 2061: {
        const SkillCastArrays s = ArraysOf(2, 45);
        // Takes a percentage of skill 45's pair. With 20 to 40 and 50 percent the entry is
        // 0x000A0014: the maximum's 20 in the low half, the minimum's 10 in the high half. The
        // falcon slot is packed the other way round.
        const int32_t v = value16 >= 1 && value16 <= LEVELS
                              ? Halves(AtIndex(s.maximum, value16) * a.percent[L] / 100,
                                       AtIndex(s.minimum, value16) * a.percent[L] / 100)
                              : 0;
        Set(player, E_MECH_61, D, v);
        break;
    }
    case 2076:
        Set(player, E_MECH_76, D, L);
        break;
    case 2091:
        Set(player, E_MECH_91, D, V);
        break;
    case 3042:
        Set(player, E_ARCHER_FALCON, D, Halves(a.minimum[L], a.maximum[L]));
        break;
    case 3059:
        // Without a usable level of skill 42 nothing is written, so a falcon effect already
        // running keeps its time and values.
        if (value16 >= 1 && value16 <= LEVELS) {
            const SkillCastArrays s = ArraysOf(3, 42);
            Set(player, E_ARCHER_FALCON, D,
                Halves(AtIndex(s.minimum, value16) * a.percent[L] / 100,
                       AtIndex(s.maximum, value16) * a.percent[L] / 100));
        }
        break;
    case 3076: {
        // The low half raises the archer's own attacks, the high half the falcon's: the falcon's
        // line stands third, behind the archer's attack rating.
        const int32_t falcon = a.value3[L];
        Set(player, E_ARCHER_76, D, Halves(V, falcon));
        // Others near the archer get half of the first value, rounded down, but the whole falcon
        // value: 15 and 20 are shared as 7 and 20.
        const int32_t shared = Halves(V / 2, falcon);
        ForPlayersNear(player, NEAR_RANGE_ARCHER, [&](rsPLAYINFO* q) {
            Set(q, E_ARCHER_76, D, shared);
            Send(q, message);
        });
        break;
    }
    case 4059:
        Set(player, E_PIKE_59, D, L);
        break;
    case 4074:
        Set(player, E_PIKE_74, D, L);
        break;
    case 4076:
        Set(player, E_PIKE_76, D, L);
        break;
    case 4092:
        Set(player, E_PIKE_92, D, L);
        break;
    case 5059: {
        // With a value of 40 at level 82 the bonus is 20: the caster alone gets 60, a named target
        // 30.
        const int b = LevelBonus(player);
        if (!target) {
            Set(player, E_ATALANTA_59, D, V + b);
            // Slots 59 and 74 exclude each other: each cast clears the other's slot on the caster,
            // and neither is laid on another player while the other runs there.
            Clear(player, E_ATALANTA_74, E_ATALANTA_74 + 1);
        } else if (!IsEffectActive(target, E_ATALANTA_74)) {
            Set(target, E_ATALANTA_59, D, (V + b) / 2);
            // The target is sent the caster's level in this word, so it must be set before the
            // send.
            message->b = player->CharInfo.level;
            Send(target, message);
        }
        break;
    }
    case 5074:
        if (value16 >= 1 && value16 <= LEVELS) {
            const int level = player->CharInfo.level;
            const bool inRange = level >= 1 && level <= LEVEL_BONUS_MAX_LEVEL;
            message->b = inRange ? level : 1;
            const int b = LevelBonus(player);
            // The high half carries what skill 59 would give at the named level, level bonus
            // included, so this one slot stands in for both skills. Players nearby get each half
            // divided by two.
            const int w = AtIndex(ArraysOf(5, 59).value, value16) + b;
            Set(player, E_ATALANTA_74, D, Halves(V, w));
            Clear(player, E_ATALANTA_59, E_ATALANTA_59 + 1);
            const int32_t shared = Halves(V / 2, w / 2);
            ForPlayersNear(player, NEAR_RANGE_ATALANTA, [&](rsPLAYINFO* q) {
                if (IsEffectActive(q, E_ATALANTA_59)) return;
                Set(q, E_ATALANTA_74, D, shared);
                Send(q, message);
            });
        }
        break;
    case 5076:
        Set(player, E_ATALANTA_76, D, L);
        break;
    case 5090: {
        rsPLAYINFO* to = target ? target : player;
        // A target on which this already runs is left alone and told nothing, while the caster's
        // own effect is simply restarted.
        if (target && IsEffectActive(target, E_ATALANTA_90)) break;
        // Stores the level from 1, not the index: EndTimedEffects skips a slot whose value is 0,
        // and level 1 would then never get its end message.
        Set(to, E_ATALANTA_90, D, L + 1);
        const sSKILL_STATE state = MakeSkillState(L + 1, SKILL_STATE_START);
        Send(to, &state);
        break;
    }
    case 6027:
        Set(player, E_KNIGHT_27, D, V);
        break;
    case 6045:
        Set(player, E_KNIGHT_45, D, L);
        break;
    case 6058:
        Set(player, E_KNIGHT_58, D, L);
        break;
    case 6075:
        Set(player, E_KNIGHT_75, D, L);
        break;
    case 6076:
        Set(player, E_KNIGHT_76, D, V);
        break;
    case 6093:
        if (!target) {
            // The caster may renew its own effect at will, but on a named target a running one is
            // not replaced.
            Set(player, E_KNIGHT_93, D, V);
        } else if (!IsEffectActive(target, E_KNIGHT_93)) {
            Set(target, E_KNIGHT_93, D, V);
            Send(target, message);
        }
        break;
    case 7043:
        if (target) {
            // The low byte holds the level from 1 to 10, and the message's second word stands
            // above it. Without a target the cast changes nothing.
            Set(target, E_MAGE_ENCHANT, D, (L + 1) | (extra << 8));
            if (target != player) Send(target, message);
        }
        break;
    case 7058:
        Set(player, E_MAGE_58, D, V);
        break;
    case 7060:
        Set(player, E_MAGE_60, D, V);
        break;
    case 7061:
        Set(player, E_MAGE_61, D, (L << 16) | value16);
        // Set writes only the end and the first value, so a second value left from an earlier cast
        // would otherwise carry over into this one.
        e[E_MAGE_61 + 2] = 0;
        break;
    case 7093: {
        // Mend: the Spirit Elemental level the caster's client names at +20 was read as it came, so
        // a client that named a level it never learned added a strength the server never granted;
        // it counts only up to the level the character holds.
        const int spirit = GetHeldSkillLevel(player, GetCastSkillCode(classCode, 60));
        // A named level of 0 or less adds nothing, because AtIndex answers 0 for it.
        const int32_t v = V + AtIndex(ArraysOf(7, 60).value, extra < spirit ? extra : spirit);
        if (!target) {
            Set(player, E_MAGE_93, D, v);
        } else {
            const int c = target->CharInfo.classCode;
            // A named target must be of class 7, 8 or 10. For another class the cast changes
            // nothing and no message is sent.
            if ((c == 7 || c == 8 || c == 10) && !IsEffectActive(target, E_MAGE_93)) {
                Set(target, E_MAGE_93, D, v);
                Send(target, message);
            }
        }
        break;
    }
    case 8043:
        Set(player, E_PRIEST_AURA, D, V);
        break;
    case 8059:
        if (!target) {
            SendPositionEffectNear(player, MakeEffectAt(EFFECT_AT_UNIT_B, player->dwSerial, 0, 0, 0));
        } else if (target != player && RandomRange(0, 99) < a.percent[L]) {
            Send(target, message);
        }
        break;
    case 8061:
        if (!target) {
            Set(player, E_PRIEST_61, D, V);
        } else if (!IsEffectActive(target, E_PRIEST_61)) {
            Set(target, E_PRIEST_61, D, V);
            Send(target, message);
        }
        break;
    case 8075:
        // This slot has no value entry: index 78 is already the end tick of the next slot, and Set
        // would overwrite it.
        e[E_PRIEST_75] = EndIn(D);
        break;
    case 8077:
        Set(player, E_PRIEST_77, D, L);
        break;
    case 8092:
        Set(player, E_PRIEST_92, D, L);
        break;
    case 8093:
        Set(player, E_PRIEST_93, D, L);
        break;
    case 9061:
        Set(player, E_ASSASSIN_61, D, L);
        break;
    case 10058:
        Set(player, E_SHAMAN_58, D, V);
        break;
    default:
        // The summons (and every other skill) change no entry: the pet summon gives no unit.
        break;
    }
    return 1;
}

// Ends effects by the number at +12 of the message: 0 ends nearly all, others end one slot by
// class. Gives 1 even when nothing matched.
int ClearSkillEffect(rsPLAYINFO* player, const void* message) {
    if (!player || !message) return 0;
    const int32_t number = Word(message, 12);
    struct Range {
        int first, last;
    };
    if (number == 0) {
        // Entries 53, 54, 72, 103, 104 and 106 lie outside these ranges and keep their contents.
        for (const Range r : {Range{12, 52}, Range{55, 71}, Range{73, 102}, Range{105, 105}, Range{107, 107}})
            Clear(player, r.first, r.last);
    } else if (number == 61) {
        // This slot and the one for 93 can be laid on a player by a caster of another class, so
        // they are cleared without asking the player's class. The class table below is still
        // searched afterwards: for class 9, number 61 clears 97 and 98 too.
        Clear(player, 38, 39);
    } else if (number == 93) {
        Clear(player, 46, 47);
    }
    struct ClassClear {
        int classCode;
        int32_t number;
        int first, last;
    };
    // Rows match either a cast number or a whole skill code; both come in the same word. For class
    // 6, 0x05010002 is the code of cast 27, whose slot is 20 and 21.
    static constexpr ClassClear Clears[] = {
        {1, 75, 57, 58},         {1, 93, 89, 90},         {2, 26, 18, 19}, {2, 28, 16, 17},
        {2, 43, 14, 15},         {2, 44, 12, 13},         {2, 93, 86, 88}, {4, 92, 91, 92},
        {5, 76, 73, 74},         {5, 90, 75, 76},         {6, 93, 93, 94}, {6, 0x05010002, 20, 21},
        {6, 0x05020001, 22, 23}, {6, 0x05020004, 65, 66}, {7, 60, 42, 43}, {8, 92, 80, 81},
        {8, 93, 82, 83},         {9, 43, 95, 96},         {9, 61, 97, 98}, {10, 45, 99, 100},
        {10, 58, 101, 102},
    };
    const int classCode = player->CharInfo.classCode;
    for (const ClassClear& c : Clears)
        if (c.classCode == classCode && c.number == number) Clear(player, c.first, c.last);
    // The party skill 45 of class 10 reaches members of other classes, so they must be able to end
    // it as well. Class 10 itself is covered by the table.
    if (classCode != 10 && number == 45) Clear(player, 99, 100);
    return 1;
}

// Here player is the member who receives the skill, and casterClass the class of the one who cast
// it. The result 1 also tells RelayPartySkill to send the message to this member.
int ApplyPartySkill(rsPLAYINFO* player, const sAREA_PLAYERS* message, int casterClass) {
    if (!player || !message) return 0;
    const int level = message->level;
    const int number = message->number;
    if (level < 1 || level > LEVELS) return 0;
    const int L = level - 1;
    // Writes the slot from the skill's arrays unless it still runs. A repeated party cast
    // therefore neither prolongs the effect nor replaces a stronger or weaker one.
    auto take = [&](int end, int skillClass, int skillNumber) {
        if (IsEffectActive(player, end)) return false;
        const SkillCastArrays t = ArraysOf(skillClass, skillNumber);
        Set(player, end, t.duration[L], t.value[L]);
        return true;
    };
    switch (casterClass) {
    case 2:
        if (number != 93 || !take(E_MECH_PARTY, 2, 93)) return 0;
        // The second value marks the caster, whose serial stands first in the list. It is written
        // after take, which fills only the end and the first value.
        Effects(player)[E_MECH_PARTY + 2] = message->ids[0] == player->dwSerial ? 1 : 0;
        return 1;
    case 6:
        if (number == 42 && take(E_KNIGHT_PARTY, 6, 42)) return 1;
        if (number == 42 || number == 93) return take(E_KNIGHT_93, 6, 93) ? 1 : 0;
        return 0;
    case 9:
    case 43:
        return take(E_ASSASSIN_PARTY, 9, number) ? 1 : 0;
    case 10:
        if (number == 45) return take(E_SHAMAN_45, 10, 45) ? 1 : 0;
        // These two skills keep no slot on the server; 1 only lets the message go on to the
        // member.
        return number == 76 || number == 77 ? 1 : 0;
    case 11:
        return number == 93 ? 1 : 0;
    default:
        return 0;
    }
}

// The size is checked before the count is read, so a message too short for even one id is refused
// first. A count of 0 fits here, and RelayPartySkill refuses it on its own.
int PartySkillListFits(const sAREA_PLAYERS* message, int size) {
    if (!message || size < AreaPlayersSize(1) || size > static_cast<int>(sizeof *message)) return 0;
    const int count = message->count;
    return count >= 0 && count <= PARTY_SKILL_MAX_IDS && AreaPlayersSize(count) <= size ? 1 : 0;
}

// The sender is handled as the first member, so it receives its own party skill as well. Gives 1
// once the list is accepted, even if no member took the effect.
int RelayPartySkill(rsPLAYINFO* sender, sAREA_PLAYERS* message, int size) {
    // The list is the client's: it must fit the message, name the sender first and reach only
    // the sender's party.
    if (!sender || !PartySkillListFits(message, size)) return 0;
    const int count = message->count;
    if (count < 1 || message->ids[0] != sender->dwSerial) return 0;
    const int casterClass = sender->CharInfo.classCode;
    for (int i = 0; i < count; ++i) {
        const int32_t id = message->ids[i];
        rsPLAYINFO* member = i == 0 ? sender : FindPlayerBySerial(id);
        // An id that is offline or in another party is passed over without refusing the rest of
        // the list.
        if (!Connected(member) || !SameParty(sender, member)) continue;
        bool seen = false;
        for (int j = 0; j < i; ++j)
            seen |= message->ids[j] == id;
        // A serial listed twice is served once: in 5, 7, 7 the last is skipped. The slot check
        // alone would not stop it, since skills that keep no slot answer 1 each time.
        if (seen || ApplyPartySkill(member, message, casterClass) != 1) continue;
        message->classCode = casterClass;
        member->lpsmSock->Send(message, size, 1);
    }
    return 1;
}

namespace {

// The share of a value left while the player's entry 38 runs (lowered by entry 39 percent).
int32_t Lowered(rsPLAYINFO* player, int32_t value) {
    if (!IsEffectActive(player, E_PRIEST_61)) return value;
    return value - static_cast<int32_t>(static_cast<int64_t>(value) * Effects(player)[E_PRIEST_61 + 1] / 100);
}

constexpr int32_t CASTLE_CRYSTAL = 0x5030;
constexpr int32_t CASTLE_GATE = 0x5010;
constexpr int MESSAGE_COPY_MAX = 256;

} // namespace

// Sends the other connected party members a copy of the message, with the amount at +8 lowered by
// the sender's own effect. Gives the number of members reached, 0 without a party.
int ShareWithParty(rsPLAYINFO* player, const void* message) {
    if (!player || !message || !player->pPartyLeader) return 0;
    const int size = Word(message, 0);
    // 12 bytes is the least that holds the amount at +8, and the upper limit is the size of the
    // local copy.
    if (size < 12 || size > MESSAGE_COPY_MAX) return 0;
    uint8_t copy[MESSAGE_COPY_MAX];
    std::memcpy(copy, message, static_cast<size_t>(size));
    PutWord(copy, 8, Lowered(player, Word(message, 8)));
    int sent = 0;
    for (rsPLAYINFO* m : player->pPartyLeader->PartyMembers)
        if (m && m != player && Connected(m) && m->lpsmSock->Send(copy, size, 1)) ++sent;
    return sent;
}

// The serial at +16 is looked up among the server's units first, then among the players. A unit's
// life is raised here; for a player the server changes no life and only passes the message on, so
// the buffer must be writable.
int HealUnitOrRelay(void* message) {
    if (!message) return 0;
    const int32_t id = Word(message, 16);
    const int32_t amount = Word(message, 12);
    if (smUNIT* unit = FindServerUnitBySerial(id)) {
        smUNITINFO& c = unit->smCharInfo;
        // Refused are dead units, a castle crystal that carries its mark, and the castle gate
        // unless the settings allow it to be healed.
        if (c.life <= 0 || (c.monsterCode == CASTLE_CRYSTAL && unit->castleMark) ||
            (c.monsterCode == CASTLE_GATE && !ServerSettings.gateHeal))
            return 0;
        // The sum is made in int and capped at the maximum before it is stored in 16 bits: 30000 +
        // 10000 would not fit if stored first.
        const int life = c.life + amount;
        c.life = static_cast<int16_t>(life > c.lifeMax ? c.lifeMax : life);
        return 1;
    }
    rsPLAYINFO* player = FindPlayerBySerial(id);
    if (!Connected(player)) return 0;
    // Here the receiver's own effect lowers the amount, whereas ShareWithParty uses the sender's.
    PutWord(message, 12, Lowered(player, amount));
    return Send(player, message);
}

// Announces the end of slot 75, the one effect here whose client is told by the server when it
// stops. The other slots simply run out when they are next asked about.
int EndTimedEffects() {
    if (!PlayerTable) return 0;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!Connected(&p)) continue;
        int32_t* e = Effects(&p);
        // Reads the slot directly, because IsEffectActive answers false both for "just ended" and
        // "never ran" and would clear it without the message.
        if (e[E_ATALANTA_90] && e[E_ATALANTA_90 + 1] && Passed(static_cast<uint32_t>(e[E_ATALANTA_90]))) {
            Clear(&p, E_ATALANTA_90, E_ATALANTA_90 + 1);
            const sSKILL_STATE state = MakeSkillState(0, SKILL_STATE_END);
            Send(&p, &state);
        }
    }
    return 1;
}

int SendItemEffectStart(rsPLAYINFO* player, uint32_t code) {
    if (!player) return 0;
    const sSKILL_USE m =
        MakeSkillUse(MSG_SKILL_CAST, player->dwSerial, ITEM_EFFECT_START_KIND, static_cast<int32_t>(code), 0);
    return Send(player, &m);
}

// The flags are single bits tested on their own: 12 can send both the lucky look and the stat
// bonus. The first also depends on the server's luck event setting.
int SendPlayerFlags(rsPLAYINFO* player) {
    if (!player) return 0;
    const int flags = player->nPremiumFlags;
    if ((flags & 8) && ServerSettings.luckEvent) SendLuck(player, LUCK_EVENT_VALUE);
    if ((flags & 4) && player->lpsmSock) {
        const sSTAT_BONUS m = MakeStatBonus(player->dwSerial, flags, 1);
        player->lpsmSock->Send(&m, sizeof m, 1);
    }
    return 1;
}

namespace {

constexpr int H1 = 3600, H3 = 10800, H24 = 86400;
constexpr int PREMIUM_VALUE = 15;

// The slot is counted from 1, while the premium marks are indexed from 0.
struct PremiumRow {
    uint32_t code;
    int slot; // 1..3
    int seconds;
};
// Items of one slot differ only in how long they last. A second one replaces the running mark, so
// the time left is not added.
constexpr PremiumRow PremiumRows[] = {
    {0x080A1500, 1, H1}, {0x080A1600, 1, H3}, {0x080A1700, 1, H24},
    {0x080A1800, 2, H1}, {0x080A1900, 2, H3}, {0x080A2A00, 2, H24},
    {0x080A2B00, 3, H1}, {0x080A2C00, 3, H3}, {0x080A2D00, 3, H24},
};
// These codes are answered with 1 on any field although nothing is set.
constexpr uint32_t NoEffectItems[] = {0x080B0C00, 0x080B0D00, 0x080B0E00, 0x080B0F00, 0x080B1300,
                                      0x080B1400, 0x080B1500, 0x080B1600, 0x080B5E00, 0x080B6100,
                                      0x080B6200, 0x080B6600, 0x080B6700, 0x080B6800};
struct ScrollRow {
    uint32_t code;
    int kind;
};
constexpr ScrollRow CastleScrolls[] = {
    {0x080A0900, 1}, {0x080A0A00, 2}, {0x080A0B00, 4}, {0x080A0C00, 3}, {0x080A0D00, 6},
    {0x080A0E00, 5}, {0x080A0F00, 7}, {0x080A1000, 8}, {0x080A1200, 9}, {0x080A1300, 10},
};
struct TowerRow {
    uint32_t code;
    int32_t tower;
};
constexpr TowerRow TowerItems[] = {{0x080A0600, 0x5020}, {0x080A0700, 0x5022}, {0x080A0800, 0x5021}};

// Replaces the whole mark whatever time it had left. The code is not always an item: the castle
// scrolls store their kind and the tower items a tower's code.
void SetMark(PlayerTimedMark& mark, int seconds, int32_t code, int32_t value) {
    mark.end = static_cast<uint32_t>(EndIn(seconds));
    mark.code = code;
    mark.value = value;
}

} // namespace

// Tries the items that work anywhere first, then those of the siege field. A code that none of the
// first group knows gives 0 on other fields. The lists must stay apart, since the first match
// decides.
int ApplyPremiumItem(uint32_t code, rsPLAYINFO* player) {
    if (!player) return 0;
    PlayerCombatValues& v = *CombatValuesOf(player);
    const int32_t item = static_cast<int32_t>(code);
    for (const PremiumRow& r : PremiumRows)
        if (r.code == code) {
            SetMark(v.premium[r.slot - 1], r.seconds, item, PREMIUM_VALUE);
            return 1;
        }
    switch (code) {
    // One item fills two slots, the third and the second, for three hours each.
    case 0x080A2E00:
        SetMark(v.premium[2], H3, item, PREMIUM_VALUE);
        SetMark(v.premium[1], H3, item, PREMIUM_VALUE);
        return 1;
    case 0x080A3400:
        // This one keeps only an end tick, with no code or value beside it.
        v.premiumEnd4 = static_cast<uint32_t>(EndIn(H3));
        return 1;
    case 0x080B0500:
        // Several items share this one mark, here and among the castle items, so the last one used
        // sets both the time and the value.
        SetMark(v.itemProtection, 30, item, 2);
        SendItemEffectStart(player, code);
        return 1;
    case 0x080B0600:
    case 0x080B0700:
        SetMark(v.itemProtection, H1, item, PREMIUM_VALUE);
        SendItemEffectStart(player, code);
        return 1;
    case 0x080B0900:
        SendLuck(player, LUCK_ITEM_VALUE);
        return 1;
    default:
        break;
    }
    for (uint32_t c : NoEffectItems)
        if (c == code) return 1;
    if (player->nField != SIEGE_FIELD_NUMBER) return 0;
    // The castle items work only on the siege field.
    switch (code) {
    case 0x080A0100:
    case 0x080A1100:
        SetMark(v.itemProtection, 30, item, 2);
        SendItemEffectStart(player, code);
        return 1;
    case 0x080A0200:
    case 0x080A0300:
        SetMark(v.itemProtection, 30, item, 5);
        SendItemEffectStart(player, code);
        return 1;
    case 0x080A0400:
    case 0x080A0500:
        // These two are refused even on the siege field, with no mark and no message.
        return 0;
    default:
        break;
    }
    for (const TowerRow& t : TowerItems)
        if (t.code == code) {
            // For 60 seconds the mark names the tower it concerns in place of the item used, so
            // using another tower's item moves it to that tower.
            SetMark(v.monsterHalving, 60, t.tower, 50);
            SendItemEffectStart(player, code);
            return 1;
        }
    for (const ScrollRow& s : CastleScrolls)
        if (s.code == code) {
            SetMark(v.castleScroll, 60, s.kind, 20);
            SendItemEffectStart(player, code);
            return 1;
        }
    return 1;
}
