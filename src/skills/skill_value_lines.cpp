// The label and value lines a skill shows for one level: the catalogue's lines of the class
// skills with the magic damage lines, and the running item rows (force orbs and quests).
#include "skills/skill_codes.h"
#include "skills/skill_values.h"

#include "base/shell_state.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/force_orb_table.h"
#include "items/item_services.h"
#include "skills/skill_services.h"
#include "units/player_skill_state.h"
#include "gamedata/unit_info.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Compared with the record's nParam2 to tell this family of orbs from the ordinary ones, which use
// another table.
constexpr int MAGIC_FORCE_FAMILY = 1000;
// The quest number that maps to row 0 of the daily quest names.
constexpr int REPEAT_QUEST_FIRST = 60;

// Collects lines up to the caller's capacity.
class LineSink {
  public:
    // The sink writes straight into the caller's array and owns nothing. A null array is allowed:
    // every Add then returns null and the count stays 0.
    LineSink(SkillInfoLine* lines, int capacity) : lines_(lines), capacity_(capacity) {}
    SkillInfoLine* Add() {
        if (!lines_ || count_ >= capacity_) return nullptr;
        SkillInfoLine* line = &lines_[count_++];
        // Both texts are emptied when the line is handed out, so a line that sets just one of them
        // does not show what the caller's buffer held before.
        line->label[0] = line->value[0] = 0;
        return line;
    }
    int Count() const { return count_; }

  private:
    SkillInfoLine* lines_;
    int capacity_;
    int count_ = 0;
};

// ---- The magic damage lines ----

enum LevelTerm : uint8_t {
    LEVEL_NONE,
    LEVEL_HALF,    // L / 2
    LEVEL_THIRD,   // L / 3
    LEVEL_FULL,    // L
    LEVEL_BY_BAND, // L / 2, L, 2 x L, 3 x L by band, only with a usable weapon
    LEVEL_HALF_10, // L / 2, at level 10 L
};
enum WeaponTerm : uint8_t {
    WEAPON_NONE,
    WEAPON_ALWAYS,      // the hand's attack whatever its lock mark
    WEAPON_ALWAYS_BAND, // the same, plus the band term when the weapon is usable
    WEAPON_BAND,        // the band term when the weapon is usable
    WEAPON_BY_PAIRS,    // 2, 3, 4, 5, 6 x the attack for the level pairs 1-2 .. 9-10
    WEAPON_THIRD,       // a third of the hand's attack, whatever its lock mark
};
enum Usable : uint8_t {
    USABLE_ANY,
    USABLE_SPIRIT, // the spirit terms count only with a usable weapon
    USABLE_ALL,    // every term counts only with a usable weapon
};
enum MagicBoost : uint8_t { BOOST_NONE, BOOST_THIRD_ANIMA, BOOST_MAGICIAN };

// A row describes the bonus printed in brackets as a sum of a level term, a spirit term and a
// weapon term, followed by the kind of boost. Arrays with four entries are indexed by level band.
// A skill without a row gets a bonus of 0 and no boost.
struct MagicRule {
    uint32_t code;
    LevelTerm level;
    // Spirit divisors of the minimum and maximum bonus, by band 1..4 (0: no spirit term).
    uint8_t spiritMin[4], spiritMax[4];
    WeaponTerm weapon;
    // Factors of the weapon's attack by band, read for WEAPON_BAND and WEAPON_ALWAYS_BAND. With
    // the other weapon terms they are left empty and ignored.
    uint8_t kMin[4], kMax[4];
    Usable usable;
    MagicBoost boost;
};

// clang-format off
constexpr MagicRule MagicRules[] = {
    {0x07010001, LEVEL_NONE,    {4, 4, 4, 4}, {2, 2, 2, 2}, WEAPON_ALWAYS,      {},           {},           USABLE_ANY,    BOOST_NONE},
    {0x07010002, LEVEL_NONE,    {8, 8, 8, 8}, {6, 6, 6, 6}, WEAPON_ALWAYS_BAND, {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x07010003, LEVEL_NONE,    {8, 8, 8, 8}, {6, 6, 6, 6}, WEAPON_ALWAYS_BAND, {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_NONE},
    {0x07020002, LEVEL_HALF,    {6, 6, 6, 6}, {3, 3, 3, 3}, WEAPON_ALWAYS_BAND, {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x07020004, LEVEL_THIRD,   {8, 8, 8, 8}, {6, 6, 6, 6}, WEAPON_ALWAYS,      {},           {},           USABLE_ANY,    BOOST_NONE},
    {0x07040001, LEVEL_HALF,    {},           {},           WEAPON_BAND,        {1, 2, 3, 4}, {2, 3, 4, 5}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x07080001, LEVEL_HALF,    {6, 6, 6, 6}, {3, 3, 3, 3}, WEAPON_NONE,        {},           {},           USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x07080003, LEVEL_HALF,    {2, 2, 2, 2}, {1, 1, 1, 1}, WEAPON_BAND,        {1, 2, 3, 3}, {1, 2, 3, 3}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x07100001, LEVEL_HALF,    {2, 2, 2, 2}, {1, 1, 1, 1}, WEAPON_BAND,        {2, 3, 4, 5}, {2, 3, 4, 5}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x08010002, LEVEL_NONE,    {8, 8, 8, 8}, {6, 6, 6, 6}, WEAPON_BAND,        {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_MAGICIAN},
    {0x08010004, LEVEL_BY_BAND, {6, 6, 6, 6}, {4, 4, 4, 4}, WEAPON_NONE,        {},           {},           USABLE_ANY,    BOOST_MAGICIAN},
    {0x08020002, LEVEL_HALF_10, {5, 4, 3, 2}, {4, 3, 2, 1}, WEAPON_NONE,        {},           {},           USABLE_SPIRIT, BOOST_MAGICIAN},
    {0x08020004, LEVEL_HALF,    {3, 3, 3, 3}, {2, 2, 2, 2}, WEAPON_BAND,        {1, 2, 3, 4}, {2, 3, 4, 5}, USABLE_ANY,    BOOST_MAGICIAN},
    {0x08040002, LEVEL_HALF,    {6, 6, 6, 6}, {3, 3, 3, 3}, WEAPON_BAND,        {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_MAGICIAN},
    {0x08040004, LEVEL_NONE,    {4, 4, 4, 4}, {3, 3, 3, 3}, WEAPON_THIRD,       {},           {},           USABLE_ANY,    BOOST_NONE},
    {0x08080002, LEVEL_HALF,    {6, 6, 6, 6}, {3, 3, 3, 3}, WEAPON_BAND,        {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_MAGICIAN},
    {0x08080004, LEVEL_HALF,    {6, 6, 6, 6}, {3, 3, 3, 3}, WEAPON_BAND,        {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_MAGICIAN},
    {0x08100001, LEVEL_FULL,    {2, 2, 2, 2}, {1, 1, 1, 1}, WEAPON_BAND,        {2, 3, 4, 5}, {2, 3, 4, 5}, USABLE_ANY,    BOOST_MAGICIAN},
    {0x08100003, LEVEL_NONE,    {},           {},           WEAPON_NONE,        {},           {},           USABLE_ANY,    BOOST_MAGICIAN},
    {0x07100002, LEVEL_NONE,    {},           {},           WEAPON_NONE,        {},           {},           USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x50010001, LEVEL_NONE,    {8, 8, 8, 8}, {6, 6, 6, 6}, WEAPON_BAND,        {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x50010002, LEVEL_BY_BAND, {6, 6, 6, 6}, {4, 4, 4, 4}, WEAPON_NONE,        {},           {},           USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x50020001, LEVEL_HALF,    {5, 4, 3, 2}, {4, 3, 2, 1}, WEAPON_NONE,        {},           {},           USABLE_ALL,    BOOST_THIRD_ANIMA},
    {0x50040002, LEVEL_HALF,    {6, 6, 6, 6}, {3, 3, 3, 3}, WEAPON_BAND,        {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x50040004, LEVEL_HALF,    {6, 6, 6, 6}, {3, 3, 3, 3}, WEAPON_BAND,        {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x50080002, LEVEL_HALF,    {3, 3, 3, 3}, {2, 2, 2, 2}, WEAPON_BAND,        {1, 2, 3, 4}, {2, 3, 4, 5}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x50080004, LEVEL_FULL,    {3, 3, 3, 3}, {2, 2, 2, 2}, WEAPON_BAND,        {1, 2, 3, 4}, {1, 2, 3, 4}, USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x50100002, LEVEL_FULL,    {2, 2, 2, 2}, {1, 1, 1, 1}, WEAPON_BY_PAIRS,    {},           {},           USABLE_ANY,    BOOST_THIRD_ANIMA},
    {0x50100003, LEVEL_NONE,    {},           {},           WEAPON_NONE,        {},           {},           USABLE_ANY,    BOOST_THIRD_ANIMA},
};
// clang-format on

const MagicRule* FindMagicRule(uint32_t code) {
    for (const MagicRule& rule : MagicRules)
        if (rule.code == code) return &rule;
    return nullptr;
}

// Band 1 = levels 1..3, 2 = 4..6, 3 = 7..9, 4 = level 10; as an index 0..3.
int BandIndex(int level) {
    // A level below 1 also falls in the first band, so the result is always a valid index into the
    // arrays of four.
    if (level <= 3) return 0;
    if (level <= 6) return 1;
    if (level <= 9) return 2;
    return 3;
}

// What the character brings to the magic lines.
struct Caster {
    int level = 0;
    int spirit = 0; // with the spirit bonus
    int strength = 0, agility = 0;
    int weaponMin = 0, weaponMax = 0; // the weapon hand's attack, 0 with an empty hand
    bool usableWeapon = false;        // the hand holds an item whose lock mark is 0
};

// Without player data or a weapon the fields stay 0, so the lines can still be built and show a
// bonus of 0.
Caster CurrentCaster() {
    Caster c;
    if (PlayerInfo) {
        c.level = PlayerInfo->level;
        c.spirit = PlayerInfo->spirit + nBonusSpirit;
        c.strength = PlayerInfo->strength;
        c.agility = PlayerInfo->agility;
    }
    // The slot holds an item index counted from 1, with 0 for an empty hand. The range test
    // therefore has to come before the subtraction is used as an array index.
    const int index = EquipSlotTable[0].itemIndex;
    if (index >= 1 && index <= INVENTORY_PAGE_SLOTS) {
        const sITEM& item = InventoryWindow::page1[index - 1];
        if (item.inUse) {
            c.weaponMin = item.info.attackMin;
            c.weaponMax = item.info.attackMax;
            // A locked item still supplies its attack values and only loses the usable mark. That
            // is what separates the terms that count whatever the lock from those that need a
            // usable weapon.
            c.usableWeapon = item.info.cannotUse == 0;
        }
    }
    return c;
}

int SpiritTerm(int spirit, uint8_t divisor) {
    // A divisor of 0 in the table means that there is no spirit term, and this test also keeps the
    // division from being by zero.
    return divisor ? spirit / divisor : 0;
}

// The two bonuses of the magic line at the shown level.
void MagicBonuses(const MagicRule& rule, const Caster& c, int level, int* bonusMin, int* bonusMax) {
    // Example for 0x08010002 at level 5 with 120 spirit and a usable weapon of 20-30: the band
    // index is 1, the spirit gives 120 / 8 = 15 and 120 / 6 = 20, the weapon twice its attack, 40
    // and 60. The bonuses are 55 and 80.
    const int band = BandIndex(level);
    int levelTerm = 0;
    switch (rule.level) {
    case LEVEL_HALF:
        levelTerm = c.level / 2;
        break;
    case LEVEL_THIRD:
        levelTerm = c.level / 3;
        break;
    case LEVEL_FULL:
        levelTerm = c.level;
        break;
    case LEVEL_BY_BAND: {
        static constexpr int Halves[4] = {1, 2, 4, 6}; // L / 2, L, 2 x L, 3 x L in halves of L
        // Counting in halves keeps the table whole. The product is made before the division, so
        // character level 81 gives 40 in the first band and 81 x 4 / 2 = 162 in the third.
        levelTerm = c.usableWeapon ? c.level * Halves[band] / 2 : 0;
        break;
    }
    case LEVEL_HALF_10:
        // The test is on the skill level being shown, while the term itself is the character's
        // level.
        levelTerm = level == SKILL_LEVEL_MAX ? c.level : c.level / 2;
        break;
    case LEVEL_NONE:
        break;
    }
    const bool spiritCounts = rule.usable == USABLE_ANY || c.usableWeapon;
    int minimum = levelTerm + (spiritCounts ? SpiritTerm(c.spirit, rule.spiritMin[band]) : 0);
    int maximum = levelTerm + (spiritCounts ? SpiritTerm(c.spirit, rule.spiritMax[band]) : 0);
    // This also drops the level term, which the spirit test above leaves alone. It stands before
    // the weapon switch, so a weapon term would still be added afterwards; the one rule with
    // USABLE_ALL has none.
    if (rule.usable == USABLE_ALL && !c.usableWeapon) minimum = maximum = 0;

    switch (rule.weapon) {
    case WEAPON_ALWAYS:
        minimum += c.weaponMin;
        maximum += c.weaponMax;
        break;
    // The plain attack is added first and the band term on top through the fall-through. A usable
    // weapon thus counts 1 + 1 = 2 times in the first band and 1 + 4 = 5 times at level 10, a
    // locked one just once.
    case WEAPON_ALWAYS_BAND:
        minimum += c.weaponMin;
        maximum += c.weaponMax;
        [[fallthrough]];
    case WEAPON_BAND:
        if (c.usableWeapon) {
            minimum += rule.kMin[band] * c.weaponMin;
            maximum += rule.kMax[band] * c.weaponMax;
        }
        break;
    case WEAPON_BY_PAIRS:
        if (c.usableWeapon) {
            // Whole-number division puts two levels on each factor: levels 1 and 2 give 2, levels
            // 3 and 4 give 3, and level 10 gives 2 + 9 / 2 = 6.
            const int k = 2 + (level - 1) / 2;
            minimum += k * c.weaponMin;
            maximum += k * c.weaponMax;
        }
        break;
    case WEAPON_THIRD:
        minimum += c.weaponMin / 3;
        maximum += c.weaponMax / 3;
        break;
    case WEAPON_NONE:
        break;
    }
    *bonusMin = minimum;
    *bonusMax = maximum;
}

// "IncreMagicDamage:" of Spirit elemental or Third Anima at a level; 0 at level 0.
int MagicBoostPercent(uint32_t code, int level) {
    return GetSkillValue(code, ROLE_MAGIC_BOOST, level);
}

// Third Anima's boost of the base pair: while it runs at level t, base x (a + b) / 100 with b its
// own value and a Spirit elemental's value at the level that came with the received Third Anima.
int ThirdAnimaPercent() {
    // A running level of 0 means that the effect is not active. The Spirit elemental part then
    // must not be added either, which is why the function returns early.
    const int t = SkillWindow::GetRunningSkillLevel(SKILL_THIRD_ANIMA);
    if (!t) return 0;
    return MagicBoostPercent(SKILL_SPIRIT_ELEMENTAL, PlayerSkillState.animaValue) +
           MagicBoostPercent(SKILL_THIRD_ANIMA, t);
}

// The Magician's boost of the bonuses, as two percents that each take their own share of the
// pair: Spirit elemental running at level e gives a(e); Third Anima running at level t gives
// a(s) + b(t) with s the learned Spirit elemental level.
struct MagicianBoost {
    // The two percentages stay apart because each share is cut to a whole number before the sum. A
    // base of 90 with 12 and 13 percent gives 10 + 11 = 21, where a single 25 percent would give
    // 22.
    int spiritElemental = 0;
    int thirdAnima = 0;
    // The share of a base value, each term truncated on its own.
    int Of(int base) const { return base * spiritElemental / 100 + base * thirdAnima / 100; }
};

// Both effects can run at once and their shares then add up. Spirit elemental's value enters both
// parts in that case, once at its running level and once at the learned level inside the Third
// Anima part.
MagicianBoost CurrentMagicianBoost() {
    MagicianBoost boost;
    if (const int e = SkillWindow::GetRunningSkillLevel(SKILL_SPIRIT_ELEMENTAL))
        boost.spiritElemental = MagicBoostPercent(SKILL_SPIRIT_ELEMENTAL, e);
    if (const int t = SkillWindow::GetRunningSkillLevel(SKILL_THIRD_ANIMA))
        boost.thirdAnima =
            MagicBoostPercent(SKILL_SPIRIT_ELEMENTAL, SkillWindow::GetSkillLevel(SKILL_SPIRIT_ELEMENTAL)) +
            MagicBoostPercent(SKILL_THIRD_ANIMA, t);
    return boost;
}

void MagicLine(const SkillRecord& record, const SkillValueLine& line, int level, SkillInfoLine* out) {
    const MagicRule* rule = FindMagicRule(record.dwCode);
    // The base pair comes from the catalogue for the shown level, while the boost of the Magician
    // further down starts from the learned level.
    int baseMin = SkillColumnAt(line.a, level), baseMax = SkillColumnAt(line.b, level);
    int bonusMin = 0, bonusMax = 0;
    if (rule) MagicBonuses(*rule, CurrentCaster(), level, &bonusMin, &bonusMax);
    // This boost raises the base pair and leaves the bracketed bonus alone. With 25 percent a base
    // of 45 gains 11 and shows as 56.
    if (rule && rule->boost == BOOST_THIRD_ANIMA) {
        const int percent = ThirdAnimaPercent();
        baseMin += baseMin * percent / 100;
        baseMax += baseMax * percent / 100;
    } else if (rule && rule->boost == BOOST_MAGICIAN) {
        const MagicianBoost boost = CurrentMagicianBoost();
        if (boost.spiritElemental || boost.thirdAnima) {
            // The boost follows the pair of the learned level, also in the next-level block.
            int pairMin = SkillColumnAt(line.a, record.nLevel),
                pairMax = SkillColumnAt(line.b, record.nLevel);
            if (record.dwCode == SKILL_METEOR) {
                // 0.5 + 0.1 x the shown level, in tenths: a float product falls one short of the
                // exact value for some pairs (90 x 1.3 gives 116).
                pairMin = pairMin * (5 + level) / 10;
                pairMax = pairMax * (5 + level) / 10;
            }
            // By now the pair holds the learned level's values, scaled for Meteor: at shown level
            // 8 a 90 becomes 90 x 13 / 10 = 117.
            const int addMin = boost.Of(pairMin), addMax = boost.Of(pairMax);
            // A boost line prints a percentage in its brackets and not the bonuses, so the extra
            // damage has to go into the base pair to be seen. On the other forms it goes into the
            // bracketed bonus.
            if (line.form == FORM_BOOST) {
                baseMin += addMin;
                baseMax += addMax;
            } else {
                bonusMin += addMin;
                bonusMax += addMax;
            }
        }
    }
    // The bonuses worked out above are not part of this text; just the base pair and the
    // percentage of column c are printed.
    if (line.form == FORM_BOOST) {
        const int percent = SkillColumnAt(line.c, level);
        std::snprintf(out->value, sizeof out->value, "%d(+%d%s)~%d(+%d%s)", baseMin, percent, "%", baseMax,
                      percent, "%");
        return;
    }
    std::snprintf(out->value, sizeof out->value,
                  line.form == FORM_MAGIC_TILDE ? "%d(+%d)~%d(+%d)" : "%d(+%d)-%d(+%d)", baseMin, bonusMin,
                  baseMax, bonusMax);
}

// ---- The catalogue lines ----

// "%d.%d" of a one-decimal value.
void Tenths(char* out, int size, float value, const char* unit) {
    // Rounding is needed because a float seldom holds a tenth exactly: 2.3 times 10 comes out just
    // below 23, and plain truncation would print 2.2.
    const int tenths = static_cast<int>(std::lround(static_cast<double>(value) * 10.0));
    // The remainder of a negative number is negative too, so abs keeps a second minus sign off the
    // decimal: -2.5 gives -25 tenths and prints as -2.5.
    std::snprintf(out, size, "%d.%d%s", tenths / 10, std::abs(tenths % 10), unit);
}

// A code that is not in the summon list gets mode 0, which the caller shows as Manual.
int SummonMode(uint32_t code) {
    for (int i = 0; i < SUMMON_KINDS; ++i)
        if (SummonCodes[i] == code) return SummonAttackMode[i];
    return 0;
}

int CatalogueLines(const SkillRecord& record, const SkillValueEntry& entry, int level, LineSink& sink) {
    bool leadingSpace = false; // the "Auto" mode's stored text runs into the next value
    for (const SkillValueLine& line : entry.lines) {
        // The end mark closes the list before the array is used up, and nothing is taken from the
        // sink for it.
        if (line.form == FORM_END) break;
        // The line is taken before its form is looked at, so empty and label lines also use up a
        // place and keep a blank value.
        SkillInfoLine* out = sink.Add();
        if (!out) break;
        if (line.label) std::snprintf(out->label, sizeof out->label, "%s", line.label);
        char* value = out->value;
        const int size = static_cast<int>(sizeof out->value);
        // Both columns are read for every form, including those that do not use them. Forms with a
        // float column read it in their own case.
        const int a = SkillColumnAt(line.a, level), b = SkillColumnAt(line.b, level);
        const Caster c = CurrentCaster();
        switch (line.form) {
        case FORM_NUMBER:
            std::snprintf(value, size, "%d", a);
            break;
        case FORM_PERCENT:
            std::snprintf(value, size, "%d%s", a, "%");
            break;
        case FORM_SECONDS:
            std::snprintf(value, size, "%d%s", a, "giây");
            break;
        case FORM_PAIR:
            std::snprintf(value, size, "%d-%d", a, b);
            break;
        case FORM_TENTHS:
            Tenths(value, size, SkillColumnAt(line.f, level), "");
            break;
        case FORM_TENTHS_PERCENT:
            Tenths(value, size, SkillColumnAt(line.f, level), "%");
            break;
        case FORM_TENTHS_SECONDS:
            Tenths(value, size, SkillColumnAt(line.f, level), "giây");
            break;
        case FORM_FLOAT_SECONDS:
            std::snprintf(value, size, "%.1f%s", static_cast<double>(SkillColumnAt(line.f, level)), "giây");
            break;
        case FORM_FORMAT:
            std::snprintf(value, size, line.format, a, b);
            break;
        case FORM_CONSTANT:
            std::snprintf(value, size, "%d", line.constant);
            break;
        case FORM_CONSTANT_SECONDS:
            std::snprintf(value, size, "%d%s", line.constant, "giây");
            break;
        case FORM_MODE:
            if (SummonMode(record.dwCode) == 0) {
                std::snprintf(value, size, "%s", "Manual");
            } else {
                std::snprintf(value, size, "%s", "Auto");
                leadingSpace = true;
                // This goes on with the next line of the loop and skips the shifting at the end of
                // the body, so the flag survives and the space lands on the following value
                // instead of on Auto itself.
                continue;
            }
            break;
        case FORM_PLUS_STRENGTH:
            std::snprintf(value, size, "%d+(%d)", a, 2 * c.strength);
            break;
        case FORM_PLUS_AGILITY:
            std::snprintf(value, size, "%d+(%d)", a, 2 * c.agility);
            break;
        case FORM_STRENGTH_PAIR:
            // The upper end is the column's value plus a fifth of the strength: a value of 10 with
            // 100 strength prints 10-30.
            std::snprintf(value, size, "%d-%d", a, a + c.strength / 5);
            break;
        case FORM_PERCENT_AFTER_1:
            // The first level shows 0 percent whatever its column holds.
            std::snprintf(value, size, "%d%s", level == 1 ? 0 : a, "%");
            break;
        case FORM_SPARK_COUNT:
            // These are the same limits Multi Spark rolls between when it is used on a target: a
            // most of 3 shows 2-3. A change to one has to be made in the other as well.
            std::snprintf(value, size, "%d-%d%s", a / 2 + 1, a, "quantity");
            break;
        case FORM_MAGIC:
        case FORM_MAGIC_TILDE:
        case FORM_BOOST:
            MagicLine(record, line, level, out);
            break;
        case FORM_EMPTY:
        case FORM_LABEL:
        case FORM_END:
            break;
        }
        if (leadingSpace) {
            // The text goes through a second buffer because snprintf may not read from the buffer
            // it is writing. The copy takes the whole buffer, terminator included, and a text that
            // fills it loses its last character.
            char shifted[SKILL_INFO_VALUE];
            std::snprintf(shifted, sizeof shifted, " %s", out->value);
            std::memcpy(out->value, shifted, sizeof shifted);
            leadingSpace = false;
        }
    }
    return sink.Count();
}

// ---- The running item rows ----

void SetLine(LineSink& sink, const char* label, const char* value) {
    SkillInfoLine* out = sink.Add();
    // A full sink drops the line without a sign to the caller, so the lines added first are the
    // ones that remain.
    if (!out) return;
    std::snprintf(out->label, sizeof out->label, "%s", label);
    std::snprintf(out->value, sizeof out->value, "%s", value);
}

void SecondsLine(LineSink& sink, const char* label, int seconds) {
    char value[SKILL_INFO_VALUE];
    std::snprintf(value, sizeof value, "%d%s", seconds, "giây");
    SetLine(sink, label, value);
}

void CountLine(LineSink& sink, const char* name, int done, int needed) {
    char label[SKILL_INFO_LABEL], value[SKILL_INFO_VALUE];
    std::snprintf(label, sizeof label, "%s: ", name);
    std::snprintf(value, sizeof value, "(%d/%d)", done, needed);
    SetLine(sink, label, value);
}

void ForceOrbLines(const SkillRecord& record, LineSink& sink) {
    // The record's level is the orb's level here and picks the table row. The shown level is not
    // passed in, so a next-level view would give the same lines.
    const int orbLevel = record.nLevel;
    char value[SKILL_INFO_VALUE];
    if (record.nParam2 == MAGIC_FORCE_FAMILY) {
        SetLine(sink, "Tăng sức sát thương:", "15%");
        // A level outside the table shows 0 seconds instead of reading past its end.
        const int seconds =
            orbLevel >= 1 && orbLevel <= MAGIC_FORCE_ORB_LEVELS ? MagicForceOrbSeconds[orbLevel - 1] : 0;
        SecondsLine(sink, "Thời gian:", seconds);
        return;
    }
    // One test guards both table reads below, for the damage and for the time.
    const bool known = orbLevel >= 1 && orbLevel <= FORCE_ORB_LEVELS;
    std::snprintf(value, sizeof value, "%d", known ? ForceOrbTable[orbLevel - 1].damage : 0);
    SetLine(sink, "added damage:", value);
    // Levels 1 to 6 get no percentage line at all, so the time moves up one place for them.
    if (orbLevel >= 7 && orbLevel <= 10) SetLine(sink, "Tăng sức sát thương:", "10%");
    if (orbLevel == 11) SetLine(sink, "Tăng sức sát thương:", "15%");
    if (orbLevel == 12) SetLine(sink, "Tăng sức sát thương:", "20%");
    SecondsLine(sink, "Thời gian:", known ? ForceOrbTable[orbLevel - 1].seconds : 0);
}

// The hunting quest whose timer is 0x09010003: the level-40 group, or quest 40 or 256..261.
const QuestStateRecord* HuntingQuest() {
    // The order decides when more than one record is set: the level-40 group wins, then quest 40,
    // then the last record. A null result is shown by the caller as (0/0).
    if (const QuestStateRecord* r = RunningLevel40Record()) return r;
    if (QuestWindow::quest40.id) return &QuestWindow::quest40;
    if (QuestWindow::quest106.id) return &QuestWindow::quest106;
    return nullptr;
}

void QuestLines(uint32_t code, LineSink& sink) {
    if (code == SKILL_TIMED_QUEST) {
        char value[SKILL_INFO_VALUE];
        // The limit is a fixed text of 70 minutes and does not count down.
        std::snprintf(value, sizeof value, "%d%s", 70, "phút");
        SetLine(sink, "Thời gian giới hạn: ", value);
        CountLine(sink, QuestTargetName, QuestChangeJob4.kills, QuestChangeJob4.killsNeeded);
    } else if (code == SKILL_HUNTING_QUEST) {
        const QuestStateRecord* r = HuntingQuest();
        CountLine(sink, QuestTargetName, r ? r->kills : 0, r ? r->killsNeeded : 0);
    } else if (code == SKILL_DAILY_QUEST) {
        const sREPEAT_QUEST_RECORD& r = RepeatQuestData.record;
        // Quest 62, for example, reads row 2 of the names. A quest number outside the table makes
        // the row negative or too large; the test below then leaves the name blank but keeps the
        // count.
        const int row = r.quest - REPEAT_QUEST_FIRST;
        for (int i = 0; i < 3; ++i) {
            // A target with nothing to collect is skipped, so a quest can show fewer than three
            // lines.
            if (!r.targets[i].need) continue;
            const char* name = row >= 0 && row < REPEAT_NAME_ROWS ? RepeatQuestData.names[row][i] : "";
            CountLine(sink, name, r.targets[i].count, r.targets[i].need);
        }
    }
}

} // namespace

// The shown level can differ from the record's own level, as in a next-level block, and reaches
// the catalogue lines alone. The result is the number of lines written, 0 for a null record or a
// code without values.
int BuildSkillValueLines(const SkillRecord* record, int shownLevel, SkillInfoLine* lines, int capacity) {
    if (!record) return 0;
    LineSink sink(lines, capacity);
    // The orb and quest codes are tested before the catalogue lookup, so an entry under one of
    // these codes would not be used.
    if (record->dwCode == SKILL_FORCE_ORB) {
        ForceOrbLines(*record, sink);
    } else if (record->dwCode == SKILL_TIMED_QUEST || record->dwCode == SKILL_HUNTING_QUEST ||
               record->dwCode == SKILL_DAILY_QUEST) {
        QuestLines(record->dwCode, sink);
    } else if (const SkillValueEntry* entry = FindSkillValues(record->dwCode)) {
        CatalogueLines(*record, *entry, shownLevel, sink);
    }
    return sink.Count();
}
