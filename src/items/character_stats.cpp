// The character's derived values: everything the client computes itself from the base stats,
// the worn items, the learned and running skills, the buffs and the boosters, rebuilt from
// scratch in one fixed pass whenever one of them changes. Later steps read earlier results and a
// few terms read what the previous pass left in the record, so the order is part of the result.
#include "items/stat_bonus.h"

#include "base/process_globals.h"
#include "base/shell_state.h"
#include "gamedata/job_table.h"
#include "gamedata/unit_info.h"
#include "items/character_quest_state.h"
#include "items/character_stat_tables.h"
#include "items/character_vitals.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/inventory_pages.h"
#include "items/inventory_stacks.h"
#include "items/premium_item_times.h"
#include "skills/skill_reports.h"
#include "messages/timed_items.h"
#include "skills/player_skills.h"
#include "skills/running_skills.h"
#include "skills/skill_values.h"
#include "skills/timed_boosts.h"
#include "units/player_skill_state.h"
#include "world/item_serial.h"
#include "world/quest_flags.h"
#include "world/play_rules.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Turns worn items, skills, quest rewards and boosters into the values of the player's smUNITINFO
// record. RecalcCharacterStats guards against nesting and runs RecalcPass, which gathers item and
// skill terms into a local StatSums and writes the record from it. CharacterBonus supplies set,
// socket and flag inputs, while StatBonusDisplay collects the bonuses and colours kept apart from
// the record. StatBoosterTerms outlives a pass, because a booster's share must stay fixed between
// level changes. ApplyClassTable sets the class mask and the strength, agility and spirit kinds
// that the attack formulas select on, so it has to run before a pass can pick the right one.
sCHARACTER_BONUS CharacterBonus = {};
sSTAT_BONUS_DISPLAY StatBonusDisplay = {};
sSTAT_BOOSTER_TERMS StatBoosterTerms = {};
smUNITINFO SavedPlayerInfo = {};
char PlayerClassTitle[32] = {};
// While this is set, Reporting() holds back the skill and item effect reports and
// RecalcCharacterStats leaves the belt stacks unsplit; the numbers come out the same way.
bool QuietStatPass = false;
// The three kinds are copied from the class's job row by ApplyClassTable. AttackPower uses them to
// choose a divisor, and a kind of 0 selects no formula.
int32_t InventoryPages::strengthKind = 0;
int32_t InventoryPages::agilityKind = 0;
int32_t InventoryPages::spiritKind = 0;

int CountBonusFlags() {
    // Counts how many of the three bits are set, and Effective adds that count to all five stats.
    // Flags of 0x202 hold two of them, so strength, spirit, talent, health and agility each rise
    // by 2.
    return std::popcount(static_cast<uint32_t>(CharacterBonus.bonusFlags) & (0x2u | 0x200u | 0x400u));
}

namespace {

using namespace character_stats;

constexpr uint32_t FAMILY_SHIELD = 0x02040000;
constexpr int BODY_POSITION = 3;
// Limits the sum of item, mastery and specialisation critical when RecalcPass writes it to the
// record.
constexpr int CRITICAL_CAP = 50;
// Converts a skill's duration in seconds to the unit of nElapsedSteps. A 30 second skill has 2100
// steps, and setting its elapsed count to that makes it count as run out.
constexpr int STEPS_PER_SECOND = 70;
constexpr int RANK_QUEST_NUMBER = 13;

// The quest state value of the life bonus: the rank quest's state while it runs, else 0.
int RankQuestState() {
    return RunningQuestState(RANK_QUEST_NUMBER);
}

// The values the pass builds before it writes the record.
struct StatSums {
    // Worn items.
    int rating, attackMin, attackMax, critical, defence, range, attackSpeed, sight;
    int resist[8];
    float block, move, lifeRegen, manaRegen, staminaRegen, addLife, addMana, addStamina;
    // Fractions are kept while summing; each item's share is first cut to a tenth by TenthsOf, and
    // the total is cut to a whole number when p.absorb is written.
    float absorb;
    // Counts contributions, not items: one item scores once for its own absorption and once more
    // for its specialisation block. Every two contributions give one point of absorption, up to 2.
    int absorbSources;
    int potionCapacity;
    // Specialisation blocks.
    float specAbsorb, specMove, specBlock, specManaRegen, specLifeRegen, specStaminaRegen;
    // The spec fields are kept apart from the plain ones because they come from items made for
    // exactly this class. The high attack share reaches the upper end of the damage alone.
    int specDefence, specAttackSpeed, specCritical, specRange, specMana, specLife, specRating, specAttackHigh;
    int specResist[8];
    // Skill terms.
    int attackSpeedTerm;
    // Mastery damage is assigned, not added, so when two learned masteries fit the weapon the
    // later one in the skill list replaces the earlier.
    int masteryLow, masteryHigh;
    int poisonTerm, fireTerm, frostTerm, zenith;
    int crownWeight;
};

// The right-hand weapon and the body armour as the percentage terms read them.
struct WornHands {
    // Null when the right hand is empty. The family and the numbers are then 0, which makes
    // percentage terms based on the weapon come to 0.
    const sITEM* weapon;
    uint32_t family;
    int low, high, speed, rating;
    // Includes the armour's specialisation defence when bodySpecialised is true; Metal Armor takes
    // its percentage from this and not from the total defence.
    int bodyDefence;
    bool bodySpecialised;
    uint32_t leftFamily;
};

// What the last pass left in the record, for the terms that build on it.
struct PreviousValues {
    // Copied before the pass writes anything, since skills such as Power Enhancement need an
    // attack value long before this pass has computed its own.
    int attackMin, attackMax, defence, lifeMax, manaMax, staminaMax;
};

// The reports some terms send go out each time their term is evaluated; the server's own copy
// of the pass (a quiet pass) sends nothing.
bool Reporting() {
    return !QuietStatPass;
}

// A nested recomputation (a term that ends a skill recomputes) would only redo what the running
// pass is doing.
bool PassRunning = false;

// Toward zero; a value past the int range (an item block's float can hold anything) stops at its
// end, and a NaN counts 0.
int Trunc(float v) {
    // A NaN is the one float that does not equal itself, so this comparison catches it.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31. Converting a float outside the int range is
    // undefined in C++, so both ends are handled before the cast.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(v);
}
// Absorption is kept to one decimal.
float TenthsOf(float v) {
    // The small excess in the factor and the added 0.000001 keep a value stored just under a tenth
    // from dropping to the next lower one. For example 2.37 becomes 23.7, then 23, then 2.3 plus
    // the tiny lift.
    return static_cast<float>(Trunc(v * 10.000001f)) / 10.0f + 0.000001f;
}
int16_t ClampToInt16(int v) {
    // Stops at the 16-bit limits, so an oversized total such as 40000 becomes 32767 and does not
    // wrap to a negative number.
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}
// One common class bit is enough here. AddWornItem asks for equality with the class mask instead,
// so an item for several classes can pass this test and still add no specialisation block to the
// sums.
bool SharesClass(const sITEMINFO& info, int32_t classMask) {
    return (info.specClass & classMask) != 0;
}
// Tests the weapon pointer first, so the family of 0 left by an empty hand cannot match.
bool WeaponIs(const WornHands& hands, uint32_t family) {
    return hands.weapon && hands.family == family;
}
// Families 0x0101, 0x0102, 0x0103, 0x0105, 0x0106, 0x0107, 0x0108.
bool MeleeOrRangedWeapon(const WornHands& hands) {
    if (!hands.weapon) return false;
    // The family constants carry the kind in their upper 16 bits: 0x01060000 becomes 0x0106.
    const uint32_t kind = hands.family >> 16;
    return kind >= 0x0101 && kind <= 0x0108 && kind != 0x0104;
}
// Looks at the first listed weapon kind alone. AnyKindMatches accepts the whole list, so
// exchanging the two changes which weapons a skill works with.
bool FirstKindMatches(const SkillRecord& row, const WornHands& hands) {
    return hands.weapon && row.Def.dwWeaponKinds[0] == hands.family;
}
bool AnyKindMatches(const SkillRecord& row, const WornHands& hands) {
    if (!hands.weapon) return false;
    for (uint32_t kind : row.Def.dwWeaponKinds)
        if (kind == hands.family) return true;
    return false;
}
bool Learned(const SkillRecord& row) {
    return row.nInUse && row.nLevel;
}

// Takes a worn item off: it failed its checksum test.
void TakeOff(sITEM& item) {
    // Gets the 1-based slot number from the item's address, so the item must be an element of
    // page1. Its equipPos must also lie in 1..EQUIP_SLOT_COUNT, which SumWornItems checks before
    // calling.
    const int slot = static_cast<int>(&item - InventoryPages::page1) + 1;
    sEQUIP_SLOT& row = EquipSlotTable[item.equipPos - 1];
    // The table entry is cleared only if it still points at this item; another item registered at
    // the position keeps its entry.
    if (row.itemIndex == slot) row.itemIndex = 0;
    AttachEquipModel(item, 0);
    // A two-handed item also occupies the left-hand entry, table row 1. The page item registered
    // there is released with it, and the range check keeps an empty or stray index from reaching
    // outside page1.
    if (item.slotMask == SLOT_TWO_HANDED) {
        const int left = EquipSlotTable[1].itemIndex;
        if (left >= 1 && left <= INVENTORY_PAGE_SLOTS) InventoryPages::page1[left - 1].inUse = 0;
        EquipSlotTable[1].itemIndex = 0;
    }
    item.inUse = 0;
}

// Adds an item's specialisation block. AddWornItem calls it when the item's class equals the
// character's mask exactly.
void AddSpecialisation(const sITEMINFO& info, int level, StatSums& s) {
    const sITEM_SPEC& sp = info.special;
    s.specAbsorb += TenthsOf(sp.absorb);
    // Tests the uncut value, so an absorption too small to survive TenthsOf still counts as a
    // source.
    if (sp.absorb != 0.0f) ++s.absorbSources;
    s.specDefence += sp.defence;
    s.specMove += sp.moveSpeed;
    s.specBlock += sp.blockRate;
    s.specAttackSpeed += sp.attackSpeed;
    s.specCritical += sp.critical;
    s.specRange += sp.range;
    StatBonusDisplay.magicMastery += sp.magicMastery;
    for (int i = 0; i < 8; ++i)
        s.specResist[i] += sp.resist[i];
    // The stored number is a divisor: how many levels earn one point. At level 50 a manaAdd of 4
    // gives 12 mana. A 0 means no bonus and has to be skipped to avoid dividing by it. Life,
    // rating and high attack follow the same rule.
    if (sp.manaAdd) s.specMana += level / sp.manaAdd;
    if (sp.lifeAdd) s.specLife += level / sp.lifeAdd;
    if (sp.attackRating) s.specRating += level / sp.attackRating;
    if (sp.attack[1]) s.specAttackHigh += level / sp.attack[1];
    // Regeneration from a specialisation block counts at half its stored value, unlike the item's
    // own regeneration, which AddWornItem adds in full.
    if (sp.manaRegen != 0.0f) s.specManaRegen += sp.manaRegen / 2;
    if (sp.lifeRegen != 0.0f) s.specLifeRegen += sp.lifeRegen / 2;
    if (sp.staminaRegen != 0.0f) s.specStaminaRegen += sp.staminaRegen / 2;
}

void AddWornItem(const sITEMINFO& info, const smUNITINFO& p, StatSums& s) {
    s.rating += info.attackRating;
    s.attackMin += info.attackMin;
    s.attackMax += info.attackMax;
    s.critical += info.critical;
    s.defence += info.defence;
    s.range += info.range;
    // Items of special kind 7 lose 2 attack speed while huntItemSlow is set.
    s.attackSpeed += info.attackSpeed - (info.specialKind == 7 && CharacterBonus.huntItemSlow ? 2 : 0);
    s.sight += info.sight;
    for (int i = 0; i < 8; ++i)
        s.resist[i] += info.resist[i];
    s.block += info.blockRate;
    s.move += info.moveSpeed;
    s.lifeRegen += info.lifeRegen;
    s.manaRegen += info.manaRegen;
    s.staminaRegen += info.staminaRegen;
    s.addLife += info.addLife;
    s.addMana += info.addMana;
    s.addStamina += info.addStamina;
    // The amount comes from GetArmorStatBonus, while the source count on the next line looks at
    // the item's plain absorb field.
    s.absorb += TenthsOf(GetArmorStatBonus(&info));
    if (info.absorb != 0.0f) ++s.absorbSources;
    StatBonusDisplay.magicMastery = info.magicMastery;
    // Assigned, so the last counted item with potion storage decides. An expired timed item falls
    // back to 2, the same capacity RecalcPass starts with.
    if (info.potionStorage) s.potionCapacity = IsTimedItemExpired(&info) ? 2 : info.potionStorage;
    if (info.specClass == p.classMask) AddSpecialisation(info, p.level, s);
}

void SumWornItems(const smUNITINFO& p, StatSums& s) {
    // Marks the positions already used, so that two page items claiming one position cannot both
    // add their values. The extra element is there because positions start at 1.
    bool counted[EQUIP_SLOT_COUNT + 1] = {};
    for (sITEM& item : InventoryPages::page1) {
        if (!item.inUse || !item.equipPos) continue;
        // A position outside the table picks no entry and adds nothing.
        if (item.equipPos < 1 || item.equipPos > EQUIP_SLOT_COUNT) continue;
        // Drops items whose code lies above 0x04010000 and items that cannot be used at present.
        // They stay worn and merely add nothing.
        if (item.info.code > 0x04010000u || item.info.cannotUse || !CanUseItemNow(&item)) continue;
        // A two-handed item with a checksum of 0 is passed over before its position is marked, so
        // it neither counts nor gets taken off.
        if (item.slotMask == SLOT_TWO_HANDED && item.info.checksum == 0) continue;
        if (counted[item.equipPos]) continue;
        // The position is marked before the checksum test, so an item that fails it still keeps a
        // second item from counting at the same position in this pass.
        counted[item.equipPos] = true;
        // An item failing its checksum is taken off before its values reach the sums.
        if (!VerifyItemChecksum(&item.info)) {
            TakeOff(item);
            continue;
        }
        AddWornItem(item.info, p, s);
    }
}

void AddSetBonuses(StatSums& s) {
    // Elements 1 to 7 are independent tests, so active sets stack: sets 4 and 5 together give 30
    // absorption, 350 stamina and 40 to each regeneration.
    const int32_t* set = CharacterBonus.setActive;
    auto regen = [&s](float v) {
        s.lifeRegen += v;
        s.manaRegen += v;
        s.staminaRegen += v;
    };
    if (set[1]) s.addStamina += 400;
    if (set[2]) regen(2);
    if (set[3]) {
        // Set absorption goes straight into the total without raising absorbSources, so it earns
        // no share of the pair bonus.
        s.absorb += 2;
        s.block += 2;
    }
    if (set[4]) {
        s.addStamina += 150;
        s.absorb += 10;
        regen(10);
    }
    if (set[5]) {
        s.addStamina += 200;
        s.absorb += 20;
        regen(30);
    }
    if (set[6]) s.addStamina += 500;
    if (set[7]) {
        s.absorb += 3;
        s.block += 3;
    }
}

WornHands ReadHands(int32_t classMask) {
    // Starts from zeros, so an empty position leaves values that later percentage terms can use
    // without a test of their own.
    WornHands h = {};
    if (const sITEM* w = WornItem(1)) {
        h.weapon = w;
        h.family = ItemCodeFamily(w->info.code);
        h.low = w->info.attackMin;
        h.high = w->info.attackMax;
        // The weapon speed that skill percentages build on includes the specialisation speed as
        // soon as one class bit is shared.
        h.speed = w->info.attackSpeed + (SharesClass(w->info, classMask) ? w->info.special.attackSpeed : 0);
        h.rating = w->info.attackRating;
    }
    if (const sITEM* body = WornItem(BODY_POSITION)) {
        h.bodySpecialised = SharesClass(body->info, classMask);
        h.bodyDefence = body->info.defence + (h.bodySpecialised ? body->info.special.defence : 0);
    }
    if (const sITEM* left = WornItem(2)) h.leftFamily = ItemCodeFamily(left->info.code);
    return h;
}

// A booster's share of a maximum: computed when it starts and again at each level change.
int BoosterShare(sBOOSTER_TERM& term, int startValue, int level, int firstBase, int levelBase, int percent) {
    // A start value of 0 means the booster is not running: the stored term is wiped so that the
    // next start computes a fresh share.
    if (!startValue) {
        term = {};
        return 0;
    }
    // The share is worked out once and then held, because the next pass's previous maximum already
    // contains it. With 15 percent of 1000 the share is 150; taking 15 percent of the resulting
    // 1150 would give 172 and keep growing.
    if (!term.computed) {
        term.amount = firstBase * percent / 100;
        term.computed = 1;
        term.level = level;
    } else if (term.level != level) {
        // After a level change the share is taken from levelBase, from which the callers have
        // already removed the old share, so it does not build on itself.
        term.amount = levelBase * percent / 100;
        term.level = level;
    }
    return term.amount;
}

// Follows the same idea as BoosterShare, with the Virtual Life amount added to the base and one
// more case for when that boost is absent.
int LifeBoosterShare(const smUNITINFO& p, const PreviousValues& prev) {
    sBOOSTER_TERM& t = StatBoosterTerms.life;
    const int extra = TimedBoosts[BOOST_VIRTUAL_LIFE].amount;
    if (!TimedBoosts[BOOST_LIFE].amount) {
        t = {};
    } else if (!t.computed) {
        // Fills amount, computed mark and level in that order. The amount is the percentage of the
        // previous life maximum plus the Virtual Life amount.
        t = {(prev.lifeMax + extra) * BOOSTER_PERCENT / 100, 1, p.level};
    } else if (t.level != p.level) {
        t.amount = (prev.lifeMax - t.amount + extra) * BOOSTER_PERCENT / 100;
        t.level = p.level;
    } else if (!extra) {
        // Without Virtual Life the share is refreshed on each later pass. Subtracting the old
        // share first keeps it steady: with 15 percent, a maximum of 1150 less 150 gives 150
        // again.
        t.amount = (prev.lifeMax - t.amount) * BOOSTER_PERCENT / 100;
    }
    return t.amount;
}

// A booster that has ended starts from nothing when it runs again.
void ForgetEndedBoosters() {
    // Has to happen outside the skill loop: once a booster's row has left the running list, the
    // loop no longer reaches its term and an old computed mark would survive into the next start.
    if (!TimedBoosts[BOOST_LIFE].amount) StatBoosterTerms.life = {};
    if (!TimedBoosts[BOOST_MANA].amount) StatBoosterTerms.mana = {};
    if (!TimedBoosts[BOOST_STAMINA].amount) StatBoosterTerms.stamina = {};
    bool crown = false;
    // The crowns have no timed boost amount to test, so their rows are searched for. The range
    // test needs the crown codes to lie next to each other, from gold to bronze.
    for (const SkillRecord& row : RunningSkillList)
        crown = crown || (row.nInUse && row.dwCode >= SK_CROWN_GOLD && row.dwCode <= SK_CROWN_BRONZE);
    if (!crown) StatBoosterTerms.crown = {};
}

// The first pass over the running skills (and the boosters and crowns among them).
void RunningFirstPass(const smUNITINFO& p, const PreviousValues& prev, const WornHands& hands, StatSums& s) {
    sSTAT_BONUS_DISPLAY& d = StatBonusDisplay;
    for (SkillRecord& row : RunningSkillList) {
        if (!row.nInUse) continue;
        // nInUse serves as a number as well as a mark: some terms below divide by it, so a value
        // of 2 halves them. The test above rules out a division by 0.
        const int flag = row.nInUse;
        const int level = row.nLevel;
        switch (row.dwCode) {
        case SK_EXTREME_SHIELD:
            d.blockBonus += row.nEffectValue;
            break;
        case SK_PHYSICAL_ABSORPTION:
            d.absorbBonus += row.nEffectValue;
            break;
        case SK_MAXIMIZE:
            if (Reporting()) ReportSkillCast(0x2B, level, 0, 0);
            // Raises the upper end alone, by a percentage of the weapon's own high damage: 25
            // percent of 50 is 12.5, cut to 12.
            d.attackBonus[1] += Trunc(static_cast<float>(row.nEffectValue) / 100 * hands.high);
            break;
        case SK_AUTOMATION:
            // Both damage ends use the percentage column, while the attack speed gain is the row's
            // own effect value. With another weapon the skill adds nothing and an item effect
            // report goes out instead.
            if (WeaponIs(hands, 0x01060000) || WeaponIs(hands, 0x01080000)) {
                const float t = static_cast<float>(SkillColumnAt(AutomationColumn, level)) / 100;
                d.attackBonus[0] += Trunc(t * hands.low);
                d.attackBonus[1] += Trunc(t * hands.high);
                s.attackSpeedTerm += row.nEffectValue;
                if (Reporting()) ReportSkillCast(0x2C, level, 0, 0);
            } else if (Reporting()) {
                ReportItemEffect(0x2C, level, 0, 0);
            }
            break;
        case SK_METAL_ARMOR:
            if (hands.bodySpecialised) {
                d.colours[COLOUR_DEFENCE] = 3;
                // A percentage of the body armour's defence: 20 percent of 150 adds 30, however
                // high the total defence is.
                s.defence += SkillColumnAt(MetalArmorColumn, level) * hands.bodyDefence / 100;
                const int absorbLevel = GetPlayerSkillLevel(SK_PHYSICAL_ABSORPTION);
                const int a = SkillColumnAt(PhysicalAbsorptionPair[0], absorbLevel);
                const int b = SkillColumnAt(PhysicalAbsorptionPair[1], absorbLevel);
                // Gives the average of the two Physical Absorption values times 1.2, if that skill
                // has a level. Values of 10 and 14 make 14.4, which is cut to 14.
                if (absorbLevel) d.absorbBonus += Trunc(static_cast<float>(a + b) * 1.2f * 0.5f);
            }
            break;
        case SK_SPARK_SHIELD:
            if (hands.leftFamily == FAMILY_SHIELD) s.defence += SkillColumnAt(SparkShieldColumn, level);
            break;
        case SK_COMPLETION:
            d.colours[COLOUR_ABSORB] = 3;
            d.absorbBonus += SkillColumnAt(CompletionColumn, level);
            break;
        case SK_HYPER_SONIC:
            if (MeleeOrRangedWeapon(hands)) {
                s.attackSpeedTerm += SkillColumnAt(HyperSonicColumn, level) * hands.speed / 100;
                if (Reporting()) ReportSkillCast(0x5B, level, 0, 0);
            }
            break;
        case SK_POWER_ENHANCEMENT:
            // Class 2 needs one of the listed weapon families; other classes get the bonus with
            // whatever they hold. When class 2 lacks the weapon, the skill is ended.
            if (p.classCode != 2 || MeleeOrRangedWeapon(hands)) {
                const int t = SkillColumnAt(PowerEnhancementColumn, level);
                // With the flag set, half the percentage applies, and to the upper end alone. The
                // halving comes first and drops a remainder: 25 becomes 12, so a previous maximum
                // of 200 gains 24.
                if (row.nParamFlag) {
                    d.attackBonus[1] += (t / 2) * prev.attackMax / 100;
                } else {
                    d.attackBonus[0] += prev.attackMin * t / 100;
                    d.attackBonus[1] += prev.attackMax * t / 100;
                }
            } else {
                d.colours[COLOUR_ATTACK] = 0;
                if (Reporting()) ReportItemEffect(0x5D, level, 0, 0);
                RemoveRunningSkill(SK_POWER_ENHANCEMENT);
            }
            break;
        case SK_SWIFT_AXE:
            if (FirstKindMatches(row, hands))
                s.attackSpeedTerm += SkillColumnAt(SwiftAxeColumn, level) * hands.speed / 100;
            break;
        case SK_BERSERKER:
            d.colours[COLOUR_ATTACK] = 2;
            d.attackBonus[0] += SkillColumnAt(BerserkerAttack, level);
            d.attackBonus[1] += SkillColumnAt(BerserkerAttack, level);
            d.absorbBonus += SkillColumnAt(BerserkerAbsorb, level);
            break;
        case SK_BLOODY_BERSERKER:
            d.colours[COLOUR_ABSORB] = 1;
            d.attackBonus[0] += SkillColumnAt(BloodyBerserkerAttack, level);
            d.attackBonus[1] += SkillColumnAt(BloodyBerserkerAttack, level);
            d.absorbBonus += SkillColumnAt(BloodyBerserkerAbsorb, level);
            break;
        case SK_GOLDEN_FALCON:
            s.lifeRegen += SkillColumnAt(GoldenFalconColumn, level);
            break;
        case SK_FORCE_OF_NATURAL: {
            d.colours[COLOUR_ATTACK] = 5;
            d.colours[COLOUR_RATING] = 7;
            // Divides by nInUse: a column value of 50 with nInUse at 2 gives 25, which goes to
            // both damage ends and to the attack rating.
            const int t = SkillColumnAt(ForceOfNaturalColumn, level) / flag;
            d.attackBonus[0] += t;
            d.attackBonus[1] += t;
            s.rating += t;
            break;
        }
        case SK_DIVINE_SHIELD:
            d.blockBonus += SkillColumnAt(DivineShieldColumn, level);
            break;
        case SK_GOD_BLESS:
            d.colours[COLOUR_ATTACK] = 5;
            d.attackBonus[0] += SkillColumnAt(GodBlessAttack, level);
            d.attackBonus[1] += SkillColumnAt(GodBlessAttack, level);
            break;
        case SK_WINDY:
            if (WeaponIs(hands, 0x01080000)) {
                d.colours[COLOUR_RATING] = 7;
                // A percentage of the weapon's own rating, not of the rating gathered so far.
                s.rating += SkillColumnAt(WindyColumn, level) * hands.rating / 100;
                s.range += 30;
            } else {
                d.colours[COLOUR_RATING] = 0;
                // Without a 0x01080000 weapon the elapsed count is pushed to the full duration,
                // which makes the skill run out instead of removing its row during the loop.
                row.nElapsedSteps = row.nDurationSec * STEPS_PER_SECOND;
            }
            break;
        case SK_TRIUMPH_OF_VALHALLA:
            d.colours[COLOUR_ATTACK] = 5;
            // A quarter of nParam2 plus the column value, halved when nParamFlag is set. With
            // nParam2 at 100 and a column value of 30 the gain is 55, or 27 when halved.
            d.attackBonus[1] +=
                (row.nParam2 / 4 + SkillColumnAt(TriumphColumn, level)) / (1 + (row.nParamFlag ? 1 : 0));
            break;
        case SK_HELL_OF_VALHALLA:
            // Reads the Triumph column at the level held in nParam, not at the row's own level; an
            // nParam of 0 adds nothing.
            if (row.nParam) {
                d.colours[COLOUR_ATTACK] = 5;
                d.attackBonus[1] += (SkillColumnAt(TriumphColumn, row.nParam) + row.nParam2 / 4) / flag;
            }
            break;
        case SK_FROST_JAVELIN:
            if (WeaponIs(hands, 0x01080000)) {
                d.attackBonus[0] += SkillColumnAt(FrostJavelinPair[0], level);
                d.attackBonus[1] += SkillColumnAt(FrostJavelinPair[1], level);
            } else {
                row.nElapsedSteps = row.nDurationSec * STEPS_PER_SECOND;
                d.colours[COLOUR_RATING] = 0;
                if (Reporting()) ReportItemEffect(0x4C, 0, 0, 0);
            }
            break;
        case SK_TALARIA:
            d.colours[COLOUR_SPEED] = 6;
            s.specMove += SkillColumnAt(TalariaColumn, level);
            break;
        case SK_VIRTUAL_LIFE_CODE:
            // Sets the colour alone. The boost's amount enters the life maximum here through
            // LifeBoosterShare, as part of the booster's base.
            d.colours[COLOUR_LIFE] = 6;
            break;
        case SK_BLESSING_KRISHNA:
            // Uses the previous pass's defence, because p.defence is not written until the skill
            // passes that feed it are done.
            s.defence += SkillColumnAt(KrishnaDefence, level) * prev.defence / 100;
            d.absorbBonus += SkillColumnAt(KrishnaAbsorb, level);
            break;
        case SK_SPIRIT_ELEMENTAL_CODE:
            s.manaRegen += SkillColumnAt(SpiritElementalColumn, level);
            break;
        case SK_RAIN_MAKER_CODE:
            d.absorbBonus += SkillColumnAt(RainMakerColumn, level);
            [[fallthrough]];
        case SK_THIRD_ANIMA_CODE:
            d.colours[COLOUR_MANA] = 1;
            // Lowers the maximum by the boost's amount while it lasts, for both Rain Maker and
            // Third Anima, since the former falls through to here.
            if (TimedBoosts[BOOST_SKILL_MANA].amount) s.addMana -= TimedBoosts[BOOST_SKILL_MANA].amount;
            break;
        case SK_ABSORPTION_OF_GLORY:
            d.absorbBonus += 10;
            d.colours[COLOUR_ABSORB] = 3;
            break;
        case SK_BOOSTER_LIFE:
            d.colours[COLOUR_LIFE] = 6;
            s.addLife += LifeBoosterShare(p, prev);
            break;
        case SK_BOOSTER_MANA: {
            d.colours[COLOUR_MANA] = 6;
            sBOOSTER_TERM& t = StatBoosterTerms.mana;
            // For the level-change base, the crown's share and this booster's own share are both
            // taken out of the previous maximum, so neither percentage is charged on the other.
            s.addMana +=
                BoosterShare(t, TimedBoosts[BOOST_MANA].amount, p.level, prev.manaMax,
                             prev.manaMax - StatBoosterTerms.crown.amount - t.amount, BOOSTER_PERCENT);
            break;
        }
        case SK_BOOSTER_STAMINA: {
            d.colours[COLOUR_STAMINA] = 6;
            sBOOSTER_TERM& t = StatBoosterTerms.stamina;
            s.addStamina += BoosterShare(t, TimedBoosts[BOOST_STAMINA].amount, p.level, prev.staminaMax,
                                         prev.staminaMax - t.amount, BOOSTER_PERCENT);
            break;
        }
        case SK_ATANASIA:
        case SK_ETERNAL_LIFE:
            // Takes half of the previous attack away through the bonus. The record's own attack
            // values are left alone.
            d.attackBonus[0] -= prev.attackMin / 2;
            d.attackBonus[1] -= prev.attackMax / 2;
            d.colours[COLOUR_ATTACK] = 1;
            break;
        case SK_CROWN_GOLD:
        case SK_CROWN_SILVER:
        case SK_CROWN_BRONZE: {
            const int crown = static_cast<int>(row.dwCode - SK_CROWN_GOLD);
            // Assigned by crown type, in the order gold, silver, bronze; the value is added later
            // to the weight limit.
            s.crownWeight = CrownWeight[crown];
            // Mend: the crown keeps a computed mark of its own. Sharing the mana booster's mark
            // would leave whichever of the two rows comes second at an amount of 0 while both run.
            sBOOSTER_TERM& t = StatBoosterTerms.crown;
            d.colours[COLOUR_MANA] = 5;
            // The constant start value of 1 means BoosterShare never sees the crown as ended, so
            // ForgetEndedBoosters is what clears its term.
            s.addMana +=
                BoosterShare(t, 1, p.level, prev.manaMax,
                             prev.manaMax - t.amount - StatBoosterTerms.mana.amount, CrownPercent[crown]);
            break;
        }
        case SK_INPES:
            if (FirstKindMatches(row, hands))
                s.attackSpeedTerm +=
                    Trunc(static_cast<float>(SkillColumnAt(InpesColumn, level)) / 100 * hands.speed);
            break;
        case SK_ADVENT_MIGAL:
            d.colours[COLOUR_ATTACK] = 2;
            d.attackBonus[0] += SkillColumnAt(AdventMigalColumn, level);
            d.attackBonus[1] += SkillColumnAt(AdventMigalColumn, level);
            break;
        case SK_ADVENT_MIDRANDA:
            // No weapon test is needed: with an empty hand the weapon speed is 0 and so is the
            // gain.
            s.attackSpeedTerm += SkillColumnAt(AdventMidrandaColumn, level) * hands.speed / 100;
            break;
        default:
            break;
        }
    }
}

void AttributeAndZenith(StatSums& s) {
    // The learned skills occupy entries 1 to CLASS_SKILL_COUNT; entry 0 is not read.
    for (int i = 1; i <= CLASS_SKILL_COUNT; ++i) {
        const SkillRecord& row = PlayerSkillList[i];
        if (!Learned(row)) continue;
        if (row.dwCode == SK_POISON_ATTRIBUTE)
            s.poisonTerm = SkillColumnAt(PoisonFireAttributeColumn, row.nLevel);
        if (row.dwCode == SK_FIRE_ATTRIBUTE)
            s.fireTerm = SkillColumnAt(PoisonFireAttributeColumn, row.nLevel);
        if (row.dwCode == SK_ICE_ATTRIBUTE) s.frostTerm = SkillColumnAt(IceAttributeColumn, row.nLevel);
    }
    int divisor = 1;
    for (const SkillRecord& row : RunningSkillList) {
        if (!row.nInUse || row.dwCode != SK_ZENITH) continue;
        if (row.nParamFlag) divisor = 2;
        s.zenith += SkillColumnAt(ZenithColumn, row.nLevel) / divisor;
    }
}

void WriteResistances(smUNITINFO& p, const StatSums& s) {
    int r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = s.resist[i] + s.specResist[i];
    // Zenith raises five of the eight resistances. Entries 1, 6 and 7 get no skill term and keep
    // what the items give.
    r[0] += s.zenith;                // organic
    r[2] += s.fireTerm + s.zenith;   // fire
    r[3] += s.frostTerm + s.zenith;  // frost
    r[4] += s.zenith;                // lightning
    r[5] += s.poisonTerm + s.zenith; // poison
    for (int i = 0; i < 8; ++i)
        p.resist[i] = ClampToInt16(r[i]);
}

// Works on the damage of the weapon itself, not on the total of the worn items. At 25 percent a
// weapon of 20 to 42 gives 5 and 10.
void SetMastery(StatSums& s, const WornHands& hands, int percent) {
    const float t = static_cast<float>(percent) / 100;
    s.masteryLow = Trunc(t * hands.low);
    s.masteryHigh = Trunc(t * hands.high);
}

void WeaponMasteries(const smUNITINFO& p, const WornHands& hands, StatSums& s) {
    for (int i = 1; i <= CLASS_SKILL_COUNT; ++i) {
        const SkillRecord& row = PlayerSkillList[i];
        if (!Learned(row)) continue;
        const int level = row.nLevel;
        // Handled before the kind loop because it goes by the weapon's class bits, or by a unique
        // value of 2, and not by the skill's list of weapon kinds.
        if (row.dwCode == SK_MECHANIC_WEAPON_MASTERY) {
            if (hands.weapon &&
                (SharesClass(hands.weapon->info, p.classMask) || hands.weapon->info.unique == 2))
                SetMastery(s, hands, SkillColumnAt(MechanicMasteryColumn, level));
            continue;
        }
        // The terms below apply once per matching entry, so a skill's kinds have to be distinct or
        // its additive bonuses would count twice.
        for (uint32_t kind : row.Def.dwWeaponKinds) {
            if (!hands.weapon || hands.family != kind) continue;
            switch (row.dwCode) {
            case SK_SWORD_MASTERY:
                SetMastery(s, hands, SkillColumnAt(SwordMasteryColumn, level));
                break;
            case SK_CRITICAL_MASTERY:
                s.critical += SkillColumnAt(CriticalMasteryColumn, level);
                break;
            case SK_MELEE_MASTERY:
                SetMastery(s, hands, SkillColumnAt(MeleeMasteryColumn, level));
                break;
            case SK_WEAPON_DEF_MASTERY:
                // The block bonus is withheld while the left hand holds a shield.
                if (hands.leftFamily != FAMILY_SHIELD)
                    s.block += SkillColumnAt(WeaponDefMasteryColumn, level);
                break;
            case SK_SHOOTING_MASTERY:
                SetMastery(s, hands, SkillColumnAt(ShootingMasteryColumn, level));
                break;
            case SK_DIONS_EYE:
                s.rating += SkillColumnAt(DionsEyeColumn, level) * hands.rating / 100;
                break;
            case SK_FATAL_MASTERY:
                // A percentage of the critical gathered so far, including a Critical Mastery that
                // comes earlier in the list, so the order of the skills matters.
                s.critical +=
                    Trunc(static_cast<float>(SkillColumnAt(FatalMasteryColumn, level)) / 100 * s.critical);
                break;
            case SK_THROWING_MASTERY:
                SetMastery(s, hands, SkillColumnAt(ThrowingMasteryColumn, level));
                break;
            case SK_DUALSWORD_MASTERY:
                SetMastery(s, hands, SkillColumnAt(DualSwordMasteryColumn, level));
                break;
            case SK_ATTACK_MASTERY:
                // Works on the running rating total, not on the weapon's rating as Dion's Eye
                // does. Two such skills of 10 percent compound: 200 becomes 220, then 242.
                s.rating += SkillColumnAt(AttackMasteryColumn, level) * s.rating / 100;
                break;
            case SK_STRENGTH_MASTERY:
                SetMastery(s, hands, SkillColumnAt(StrengthMasteryColumn, level));
                break;
            case SK_STAMINA_MASTERY:
                s.rating += SkillColumnAt(StaminaMasteryRating, level) * s.rating / 100;
                break;
            default:
                break;
            }
        }
    }
}

// Gives one point per six levels when the weapon suits the class: level 47 yields 7. AttackPower
// adds it to both damage ends when a weapon is held, and ColourMarks colours the attack value for
// it.
int ClassWeaponBonus(const smUNITINFO& p, const WornHands& hands) {
    if (!hands.weapon) return 0;
    bool fits = false;
    if (p.classCode == 2) {
        fits = SharesClass(hands.weapon->info, p.classMask) || hands.weapon->info.unique == 2;
    } else if (p.classCode >= 1 && p.classCode <= 11) {
        fits = hands.family == ClassWeaponFamily[p.classCode];
    }
    return fits ? p.level / 6 : 0;
}

void ColourMarks(const smUNITINFO& p, const WornHands& hands, int classBonus) {
    bool absorbMark = false, attackMark = false;
    for (const SkillRecord& row : RunningSkillList) {
        if (!row.nInUse) continue;
        switch (row.dwCode) {
        case SK_METAL_ARMOR:
            // Metal Armor marks the absorption under the same condition that lets it take effect
            // in RunningFirstPass.
            absorbMark = absorbMark || hands.bodySpecialised;
            break;
        case SK_PHYSICAL_ABSORPTION:
        case SK_COMPLETION:
        case SK_BLESSING_KRISHNA:
        case SK_ABSORPTION_OF_GLORY:
        case SK_RAIN_MAKER_CODE:
            absorbMark = true;
            break;
        case SK_POWER_SIEGE:
        case SK_ORB:
        case SK_ATANASIA:
            attackMark = true;
            break;
        case SK_MAXIMIZE:
        case SK_AUTOMATION:
        case SK_POWER_ENHANCEMENT:
            attackMark = attackMark || AnyKindMatches(row, hands);
            break;
        default:
            break;
        }
    }
    if (p.stateEndTime != 0 && p.appearanceMode > 1) attackMark = true;
    // Both colours are written outright, so what RunningFirstPass put there does not survive.
    // RunningLastPass runs later and can still change them.
    StatBonusDisplay.colours[COLOUR_ATTACK] = classBonus || attackMark ? 5 : 0;
    StatBonusDisplay.colours[COLOUR_ABSORB] = absorbMark ? 3 : 0;
}

// The quest rewards: the completion bits of the quests whose rewards are lasting bonuses, the word
// the status window reads for the same bits.
void BuffFlagTerms(StatSums& s) {
    const int32_t f = QuestRewardFlags;
    int32_t* bonus = StatBonusDisplay.attackBonus;
    auto attack = [bonus](int v) {
        bonus[0] += v;
        bonus[1] += v;
    };
    // The three attack bits stack: with all of them set, both damage ends of the bonus rise by 70.
    if (f & 0x1) attack(10);
    if (f & 0x4) attack(20);
    if (f & 0x80) attack(40);
    if (f & 0x8) {
        s.lifeRegen += 3;
        s.manaRegen += 3;
        s.staminaRegen += 3;
    }
    if (f & 0x10) s.specAbsorb += 3;
    if (f & 0x20) s.addMana += 300;
    if (f & 0x40) s.addLife += 300;
    if (f & 0x100) s.specMove += 1;
    // Must be stored before Effective runs, because CountBonusFlags reads it there. Bits 0x2,
    // 0x200 and 0x400 have no term above; they act by raising the five stats.
    CharacterBonus.bonusFlags = f;
}

struct EffectiveStats {
    int str, spi, tal, hea, agi;
    int strH, spiH, agiH, agi0;
};

EffectiveStats Effective(const smUNITINFO& p) {
    // The socket order differs from the order used below, so the indices must not be lined up by
    // eye: spirit is element 3 and health is element 1.
    const int32_t* sock = CharacterBonus.socketBonus; // strength, health, talent, spirit, agility
    const int bonus = CountBonusFlags();
    EffectiveStats e = {};
    e.str = p.strength + sock[0] + bonus;
    e.spi = p.spirit + sock[3] + bonus;
    e.tal = p.talent + sock[2] + bonus;
    e.hea = p.health + sock[1] + bonus;
    e.agi = p.agility + sock[4] + bonus;
    // The training adjustment is applied to the finished sum, with sockets and flag points already
    // in it. The unadjusted values are kept as well, since life, mana and weight use those.
    e.strH = HardTrainingStrength(e.str);
    e.spiH = HardTrainingSpirit(e.spi);
    e.agiH = HardTrainingAgility(e.agi);
    // Agility without the flag points. Defence and the life of classes 3 and 5 use it, while the
    // damage formulas take agiH.
    e.agi0 = HardTrainingAgility(p.agility + sock[4]);
    return e;
}

void AttackPower(smUNITINFO& p, const WornHands& hands, const StatSums& s, const EffectiveStats& e,
                 int classBonus) {
    // L and H are the attack totals of all counted items, not the weapon's alone; M and N are the
    // mastery shares and C is the class weapon bonus.
    const int L = s.attackMin, H = s.attackMax, M = s.masteryLow, N = s.masteryHigh, C = classBonus;
    const int V = s.specAttackHigh;
    int low = p.attackMin, high = p.attackMax;
    // The main stat scales the item attack by (stat + d) / d, so a smaller d makes each point
    // worth more. With d 130, stat 130, L 20, H 30, t 5 and the rest 0, low is 1 + 3 + 40 + 5 = 49
    // and high is 3 + 60 + 5 = 68.
    auto formula = [&](int d, int stat, int t) {
        low = M + 1 + (L + H) / 16 + ((stat + d) * L) / d + t + C;
        high = N + 3 + V + ((stat + d) * H) / d + t + C;
    };
    const int strengthKind = InventoryPages::strengthKind;
    const int agilityKind = InventoryPages::agilityKind;
    const int spiritKind = InventoryPages::spiritKind;
    // Bare-handed damage depends on the stats and specAttackHigh; item attack, mastery and class
    // bonus stay out. With strengthKind 1, strength 130 and agility plus talent at 80, low is 2 +
    // 1 + 2 = 5.
    if (!hands.weapon) {
        if (strengthKind == 1) {
            low = (e.strH + 130) / 130 + 1 + (e.agiH + e.tal) / 40;
            high = (e.agiH + e.tal) / 35 + (e.strH + 130) / 130 + V + 2;
        } else if (strengthKind >= 2 && strengthKind <= 4) {
            low = (e.strH + 200) / 200 + 1 + (e.agiH + e.tal) / 50;
            high = (e.agiH + e.tal) / 45 + (e.strH + 200) / 200 + V + 2;
        }
    } else {
        const int kind = hands.weapon->weaponKind;
        // Weapon kind 3 is served by strength here and by spirit further down. If a class has both
        // kinds set, the spirit formula comes last and its result stands.
        if (kind == 1 || kind == 3) {
            if (strengthKind == 1) formula(130, e.strH, (e.agiH + e.tal) / 40);
            if (strengthKind == 2) formula(150, e.strH, (e.agiH + e.tal) / 45);
            if (strengthKind == 3) formula(190, e.strH, (e.agiH + e.tal) / 50);
        }
        if (kind == 2) {
            if (agilityKind == 1) formula(130, e.agiH, (e.strH + e.tal) / 40);
            if (agilityKind == 2) formula(190, e.agiH, (e.strH + e.tal) / 50);
        }
        if (kind == 3) {
            if (spiritKind == 1) formula(150, e.spiH, e.tal / 30);
            if (spiritKind == 2) formula(170, e.spiH, e.tal / 30);
        }
    }
    // One more point goes on each end after the formula, so 49 to 68 is stored as 50 to 69.
    p.attackMin = low + 1;
    p.attackMax = high + 1;
    int32_t* bonus = StatBonusDisplay.attackBonus;
    // A percentage takes precedence over the flat amount; the two are not combined. It is taken
    // from the values just written and kept in the bonus, not in the record.
    if (const int percent = InventoryPages::attackBonusPercent) {
        bonus[0] += p.attackMin * percent / 100;
        bonus[1] += p.attackMax * percent / 100;
    } else if (const int flat = InventoryPages::attackBonusFlat) {
        bonus[0] += flat;
        bonus[1] += flat;
    }
}

// The table's end row is the one whose percent is 0: a threshold of 0 stands inside it.
void HitPercentage(smUNITINFO& p) {
    for (int i = 0; i < HIT_RATE_ROWS && HitRateTable[i + 1].chance != 0; ++i) {
        // The chance comes from the upper row of the pair that encloses the rating: between
        // thresholds of 100 and 200, a rating of 150 takes the chance stored with 200.
        if (HitRateTable[i].threshold < p.attackRating && p.attackRating < HitRateTable[i + 1].threshold) {
            p.hitPercent = HitRateTable[i + 1].chance;
            return;
        }
    }
}

// Maximum life by class; false for a class outside the table (the value stays).
bool BaseLife(const smUNITINFO& p, const EffectiveStats& e, int* life) {
    const float lv = static_cast<float>(p.level);
    switch (p.classCode) {
    case 1:
    case 4:
    case 11:
        *life = Trunc(e.str * 0.8f + e.hea * 2.4f + lv * 2.1f - 10);
        return true;
    // Class 2 with health 100, strength 51 and level 50 gets 220 + 30.6 + 105 - 5 = 350.6, cut to
    // 350. The strength used here is the one without the training adjustment.
    case 2:
        *life = Trunc(e.hea * 2.2f + e.str * 0.6f + lv * 2.1f - 5);
        return true;
    case 3:
    case 5:
        *life = Trunc(e.agi0 * 0.5f + e.hea * 2.4f + lv * 2.1f - 10);
        return true;
    case 6:
    case 9:
        *life = Trunc(e.hea * 2.4f + e.str * 0.7f + lv * 2.1f);
        return true;
    case 7:
    case 8:
    case 10:
        *life = Trunc(e.hea * 2.2f + e.spi * 0.5f + lv * 1.5f - 10);
        return true;
    default:
        return false;
    }
}

void Maxima(smUNITINFO& p, const StatSums& s, const EffectiveStats& e, int* lifeMax, int* manaMax,
            int* staminaMax) {
    // The three socket counters are added to life, mana and stamina, in that order.
    const int32_t* counters = CharacterBonus.socketCounters;
    const float lv = static_cast<float>(p.level);
    int life = 0;
    if (BaseLife(p, e, &life)) {
        // The extras are summed as floats and cut once, so fractions from several items can add up
        // to a whole point.
        life += Trunc(static_cast<float>(s.specLife) + static_cast<float>(counters[0]) + s.addLife);
        // The 15 points need four things together: rank quest state 0, a CountItems(0, 7) result
        // of 0, class tier 2 or higher, and level 40 or higher.
        if (RankQuestState() == 0 && InventoryPages::CountItems(0, 7) == 0 && p.classTier >= 2 &&
            p.level >= 40)
            life += 15;
        if ((QuestRewardFlags2 & 0x20) && p.level >= 90) life += 40;
        *lifeMax = life;
    }
    const float manaAdd = static_cast<float>(counters[1]) + s.addMana;
    const float baseSpirit = static_cast<float>(p.spirit);
    // The second class value, set by ApplyClassTable, picks the mana formula. Kind 1 works from
    // the effective spirit and kinds 2 and 3 from the base spirit. Another value leaves the
    // maximum the caller passed in.
    switch (p.classValues[1]) {
    case 1:
        *manaMax = Trunc(lv * 1.5f + e.spi * 3.8f) + Trunc(manaAdd);
        break;
    case 2:
        *manaMax = Trunc(baseSpirit * 2.7f + lv * 0.9f) + Trunc(static_cast<float>(s.specMana) + manaAdd);
        break;
    case 3:
        *manaMax = Trunc(baseSpirit * 2.2f + lv * 0.6f) + Trunc(static_cast<float>(s.specMana) + manaAdd);
        break;
    default:
        break;
    }
    *staminaMax = Trunc((e.tal + e.str) * 0.5f + e.hea * 1.4f + lv * 2.3f + 80 + e.spi) +
                  Trunc(static_cast<float>(counters[2]) + s.addStamina);
}

int Percent(int value, int percent) {
    return value * percent / 100;
}

// Runs after the maxima are known, because most of its terms are percentages of them. They
// compound in list order: 1000 mana with two skills of 10 percent becomes 1100, then 1210.
void LearnedSecondPass(smUNITINFO& p, int* lifeMax, int* manaMax, int* staminaMax) {
    for (int i = 1; i <= CLASS_SKILL_COUNT; ++i) {
        const SkillRecord& row = PlayerSkillList[i];
        if (!Learned(row)) continue;
        const int level = row.nLevel;
        switch (row.dwCode) {
        case SK_MENTAL_MASTERY:
            *manaMax += Percent(*manaMax, SkillColumnAt(MentalMasteryColumn, level));
            break;
        case SK_FIRE_JAVELIN:
            StatBonusDisplay.fireJavelin[0] += SkillColumnAt(FireJavelinPair[0], level);
            StatBonusDisplay.fireJavelin[1] += SkillColumnAt(FireJavelinPair[1], level);
            break;
        case SK_BOOST_HEALTH:
            *lifeMax += SkillColumnAt(BoostHealthColumn, level);
            break;
        case SK_PHYSICAL_TRAINING:
            *staminaMax += Percent(*staminaMax, SkillColumnAt(PhysicalTrainingColumn, level));
            break;
        case SK_MEDITATION:
            p.manaRegen += SkillColumnAt(MeditationColumn, level);
            break;
        case SK_INNER_PEACE:
            *manaMax += Percent(*manaMax, SkillColumnAt(InnerPeaceColumn, level));
            break;
        // Stamina Mastery works in two places: here without regard to the weapon, and in
        // WeaponMasteries for the rating, where the weapon must match.
        case SK_STAMINA_MASTERY:
            *staminaMax += Percent(*staminaMax, SkillColumnAt(StaminaMasteryStamina, level));
            break;
        case SK_DEFENSE_MASTERY:
            // Raises the defence after p.absorb was derived from it, so this gain does not add
            // absorption.
            p.defence += static_cast<int16_t>(Percent(p.defence, SkillColumnAt(DefenseMasteryColumn, level)));
            break;
        case SK_HIGH_REGENERATION:
            *lifeMax += Percent(*lifeMax, SkillColumnAt(HighRegenerationColumn, level));
            break;
        default:
            break;
        }
    }
}

void RunningLastPass(smUNITINFO& p, const WornHands& hands, int* lifeMax, int* manaMax, int* staminaMax) {
    sSTAT_BONUS_DISPLAY& d = StatBonusDisplay;
    // Drops the defence colour set by RunningFirstPass; the rows below set it again where their
    // skill applies.
    d.colours[COLOUR_DEFENCE] = 0;
    for (const SkillRecord& row : RunningSkillList) {
        if (!row.nInUse) continue;
        const int level = row.nLevel;
        switch (row.dwCode) {
        case SK_GOD_BLESS:
            p.attackRating += SkillColumnAt(GodBlessRating, level);
            d.colours[COLOUR_RATING] = 6;
            break;
        case SK_BLOODY_BERSERKER:
            d.colours[COLOUR_ABSORB] = 8;
            break;
        case SK_CONCENTRATION:
            // Clears the colour before testing the weapon, so with a weapon that does not match it
            // also removes a rating colour set by an earlier row.
            d.colours[COLOUR_RATING] = 0;
            if (AnyKindMatches(row, hands)) {
                p.attackRating += SkillColumnAt(ConcentrationColumn, level);
                d.colours[COLOUR_RATING] = 7;
            }
            break;
        case SK_METAL_ARMOR:
        case SK_SPARK_SHIELD:
            if (hands.bodySpecialised) d.colours[COLOUR_DEFENCE] = 3;
            break;
        case SK_BERSERKER:
            d.colours[COLOUR_ABSORB] = 1;
            break;
        case SK_HOLY_BODY:
            // A percentage of the finished p.absorb, kept in its own field and not added to the
            // general absorption bonus.
            d.undeadAbsorb = Trunc(static_cast<float>(SkillColumnAt(HolyBodyColumn, level)) / 100 * p.absorb);
            break;
        case SK_AMPLIFIED:
            if (WeaponIs(hands, 0x01050000) || WeaponIs(hands, 0x01070000)) {
                const int t = SkillColumnAt(AmplifiedAttack, level);
                d.attackBonus[0] += p.attackMin * t / 100;
                d.attackBonus[1] += p.attackMax * t / 100;
                // Taken from the rating as it stands now, so this, Scout Hawk and the flat gains
                // depend on the order of the running rows.
                p.attackRating += SkillColumnAt(AmplifiedRating, level) * p.attackRating / 100;
                d.absorbBonus += SkillColumnAt(AmplifiedAbsorb, level);
                d.colours[COLOUR_RATING] = 6;
                d.colours[COLOUR_ATTACK] = 5;
                d.colours[COLOUR_ABSORB] = 8;
            } else {
                d.colours[COLOUR_RATING] = d.colours[COLOUR_ATTACK] = d.colours[COLOUR_ABSORB] = 0;
            }
            break;
        case SK_SCOUT_HAWK:
            p.attackRating += SkillColumnAt(ScoutHawkColumn, level) * p.attackRating / 100;
            d.colours[COLOUR_RATING] = 6;
            break;
        case SK_DRASTIC_SPIRIT:
            p.defence +=
                Trunc(static_cast<float>(SkillColumnAt(DrasticSpiritDefence, level)) / 100 * p.defence);
            d.colours[COLOUR_DEFENCE] = 3;
            d.colours[COLOUR_ABSORB] = 3;
            d.absorbBonus += SkillColumnAt(DrasticSpiritAbsorb, level);
            break;
        case SK_ATANASIA:
        case SK_ETERNAL_LIFE:
            d.colours[COLOUR_ATTACK] = 1;
            break;
        case SK_ORB: {
            // Keeps the level inside ForceOrbGlow, which is indexed with level - 1. The break
            // leaves the switch, and the remaining rows are still processed.
            if (level < 1 || level > FORCE_ORB_STAT_LEVELS) break;
            const int low = p.attackMin, high = p.attackMax;
            int add;
            // The orb's family marker is kept where the orb's use stored it (1000 the magic force).
            if (row.nParam2 == 1000) {
                // A fifteenth of the middle damage: with 100 to 160 the middle is 130 and the gain
                // is 8.
                add = ((high - low) / 2 + low) / 15;
            } else {
                add = ForceOrbGlow[level - 1];
                // On top of the table value comes a share of the middle damage, growing with the
                // level. For 100 to 160 that is 13 at levels 7 to 10, 19 at level 11 and 26 at
                // level 12.
                if (level >= 7 && level <= 10) add += ((high - low) / 2 + low) / 10;
                if (level == 11) add += ((high + low) / 2) * 15 / 100;
                if (level == 12) add += ((high + low) / 2) * 20 / 100;
            }
            d.attackBonus[0] += add;
            d.attackBonus[1] += add;
            break;
        }
        case SK_REGENERATION_FIELD_CODE:
            // The mana part is divided by nInUse, the life part is not. The cast to float keeps
            // the fraction that an integer division would drop.
            p.manaRegen += SkillColumnAt(RegenerationFieldMana, level) / static_cast<float>(row.nInUse);
            p.lifeRegen += SkillColumnAt(RegenerationFieldLife, level);
            break;
        case SK_BLESSING_KRISHNA:
            d.colours[COLOUR_DEFENCE] = 3;
            break;
        case SK_POWER_SIEGE:
            // Uses the attack this pass has written to the record; bonuses already collected in
            // the display are not part of the base.
            d.attackBonus[0] += p.attackMin * 15 / 100;
            d.attackBonus[1] += p.attackMax * 15 / 100;
            d.colours[COLOUR_ATTACK] = 5;
            break;
        case SK_STEELERS:
            if (FirstKindMatches(row, hands)) {
                p.defence += SkillColumnAt(SteelersDefence, level) * p.defence / 100;
                d.colours[COLOUR_DEFENCE] = 3;
                d.colours[COLOUR_ABSORB] = 3;
                d.absorbBonus += SkillColumnAt(SteelersAbsorb, level);
            }
            break;
        case SK_INSTANT_BULKUP:
            *lifeMax += SkillColumnAt(InstantBulkupColumn, level);
            d.colours[COLOUR_LIFE] = 7;
            break;
        // One column value serves both maxima, as a percentage of what they have reached by this
        // row.
        case SK_CREED:
            *manaMax += Percent(*manaMax, SkillColumnAt(CreedColumn, level));
            *staminaMax += Percent(*staminaMax, SkillColumnAt(CreedColumn, level));
            d.colours[COLOUR_MANA] = 4;
            d.colours[COLOUR_STAMINA] = 4;
            break;
        default:
            break;
        }
    }
}

// The premium kind of the Mute pet, and the pet word it gives the character.
constexpr int PREMIUM_ATTACK_PET = 11;
constexpr int16_t ATTACK_PET_TYPE = 2;

void LastAdjustments(smUNITINFO& p) {
    int32_t* bonus = StatBonusDisplay.attackBonus;
    // The Mute pet makes the character's pet word 2; while it runs the attack bonuses rise by a
    // tenth.
    if (PremiumState.values[PREMIUM_ATTACK_PET][0] != 0 && p.premiumAttack == ATTACK_PET_TYPE) {
        // Integer division drops the rest: a bonus of 55 gains 5, and one below 10 gains nothing.
        bonus[0] += bonus[0] * 10 / 100;
        bonus[1] += bonus[1] * 10 / 100;
    }
    // With the rank quest state above 1, attack and bonus are cut to 70 percent after everything
    // else, so a bonus of 60 becomes 42. The next pass sees the reduced attack as its previous
    // value.
    if (RunningQuestState(RANK_QUEST_NUMBER) > 1) {
        bonus[0] = bonus[0] * 70 / 100;
        bonus[1] = bonus[1] * 70 / 100;
        p.attackMin = p.attackMin * 70 / 100;
        p.attackMax = p.attackMax * 70 / 100;
    }
}

// Needed because the skill and quest terms add to these fields; without it they would grow with
// each pass. The colours are not touched here, as later steps reset them.
void ResetDisplay() {
    sSTAT_BONUS_DISPLAY& d = StatBonusDisplay;
    std::memset(d.attackBonus, 0, sizeof d.attackBonus);
    d.absorbBonus = d.blockBonus = d.undeadAbsorb = 0;
    d.magicMastery = 0.0f;
    std::memset(d.fireJavelin, 0, sizeof d.fireJavelin);
}

void RecalcPass(smUNITINFO& p) {
    sSTAT_BONUS_DISPLAY& d = StatBonusDisplay;
    // Must stay ahead of the first write to p, since the steps below overwrite these same fields.
    const PreviousValues prev = {p.attackMin, p.attackMax, p.defence, p.lifeMax, p.manaMax, p.staminaMax};

    // 1. Reset.
    ResetDisplay();
    // This call and TallySets stay ahead of the first reads of CharacterBonus, which begin with
    // the item sums and the set bonuses.
    SocketStatBonus();
    TallySets();
    StatSums s = {};
    s.potionCapacity = 2;

    // 2..4. Worn items, sets, hands and body.
    SumWornItems(p, s);
    AddSetBonuses(s);
    const WornHands hands = ReadHands(p.classMask);

    // 5. Defence boost.
    d.absorbBonus = d.blockBonus = 0;
    // Attack and absorption are missing here because ColourMarks writes both outright;
    // RunningLastPass resets the defence colour.
    d.colours[COLOUR_RATING] = d.colours[COLOUR_LIFE] = d.colours[COLOUR_MANA] = d.colours[COLOUR_STAMINA] =
        0;
    if (GameClock < PlayerSkillState.guardEnd) {
        // The 500 defence reaches absorption too: p.absorb takes a hundredth of the defence, so
        // this adds 5 there besides the bonus of 20.
        s.defence += 500;
        d.absorbBonus = 20;
    }

    // 6..11. Skills.
    ForgetEndedBoosters();
    // Follows ForgetEndedBoosters, so a booster that has just restarted does not pick up its old
    // share, and comes before WeaponMasteries, whose rating percentages include the ratings added
    // here.
    RunningFirstPass(p, prev, hands, s);
    AttributeAndZenith(s);
    // Needs the attribute and Zenith terms, so AttributeAndZenith has to come first.
    WriteResistances(p, s);
    WeaponMasteries(p, hands, s);
    const int classBonus = ClassWeaponBonus(p, hands);

    // 12..14. Colours, potion capacity, buff flags.
    ColourMarks(p, hands, classBonus);
    p.potionCapacity = s.potionCapacity;
    // Stays ahead of Effective, which counts the flags this stores.
    BuffFlagTerms(s);

    // 15..16.
    const float lv = static_cast<float>(p.level);
    const int32_t* sock = CharacterBonus.socketBonus;
    // Agility and talent come with sockets but without the flag points. Trained agility 100,
    // talent 81, level 50 and an item rating of 200 give 310 + 121.5 + 95 + 200 = 726.5, cut to
    // 726.
    p.attackRating = Trunc(static_cast<float>(HardTrainingAgility(p.agility + sock[4])) * 3.1f +
                           static_cast<float>(s.rating) + lv * 1.9f +
                           static_cast<float>(p.talent + sock[2]) * 1.5f + static_cast<float>(s.specRating));
    const EffectiveStats e = Effective(p);
    static constexpr int StatusOrder[5] = {0, 3, 2, 4, 1}; // strength, spirit, talent, agility, health
    // The display receives the socket points alone, not the flag points that Effective adds.
    for (int i = 0; i < 5; ++i)
        d.stats[i] = sock[StatusOrder[i]];

    // 17..21.
    AttackPower(p, hands, s, e, classBonus);
    p.critical = std::min(s.critical + s.specCritical, CRITICAL_CAP);
    p.defence =
        Trunc(e.agi0 * 0.5f + e.tal * 0.25f + lv * 1.4f + static_cast<float>(s.defence)) + s.specDefence;
    // Needs p.defence from the statement above. With defence 600, level 50, item absorption 12.3,
    // talent plus strength 200 and 3 sources, the sum is 6 + 5 + 12.3 + 5 = 28.3, cut to 28, plus
    // 1 for the pair and 1 fixed: 30.
    p.absorb = Trunc(static_cast<float>(p.defence) / 100 + lv / 10 + s.absorb + s.specAbsorb +
                     static_cast<float>(e.tal + e.str) / 40) +
               std::min(s.absorbSources / 2, 2) + 1;
    p.attackRange = s.specRange + s.range;
    p.sight = s.sight + 180;
    p.block = Trunc(s.specBlock + s.block);

    // 22..24.
    const int weightBonus = BuffStateValues.weightBonusTime ? BuffStateValues.weightBonus : 0;
    p.weightLimit = ClampToInt16(
        Trunc(e.str * 2.0f + e.hea * 1.5f + lv * 3 + 60 + static_cast<float>(weightBonus + s.crownWeight)));
    // Uses the rating as it stands here. What RunningLastPass adds later does not change the hit
    // percentage.
    HitPercentage(p);
    // The load as a share of the limit just computed, with a limit of 0 counted as no load to
    // avoid the division.
    const float carried = p.weightLimit ? static_cast<float>(p.weight) / p.weightLimit : 0.0f;
    // A full load costs one point before the cut. Talent 100, health 90 and level 50 give 300 /
    // 150 = 2; at half load 1.5 remains, cut to 1, and the final 1 makes it 2.
    p.moveSpeed =
        Trunc(static_cast<float>(e.tal + e.hea + p.level + 60) / 150 - carried + s.move + s.specMove) + 1;

    // 25..28.
    int lifeMax = p.lifeMax, manaMax = p.manaMax, staminaMax = p.staminaMax;
    // The maxima are built in int variables that start with the record's old values, so a class
    // without a formula keeps them and the later percentages are not limited to 16 bits.
    Maxima(p, s, e, &lifeMax, &manaMax, &staminaMax);
    // The regenerations are assigned here, so the skills that add to them have to run afterwards.
    p.lifeRegen = s.lifeRegen + s.specLifeRegen;
    p.manaRegen = s.manaRegen + s.specManaRegen;
    p.staminaRegen = s.staminaRegen + s.specStaminaRegen;
    p.attackSpeed = s.specAttackSpeed + s.attackSpeedTerm + s.attackSpeed;

    // 29..31.
    LearnedSecondPass(p, &lifeMax, &manaMax, &staminaMax);
    // Comes after the learned skills, so Creed's percentages also apply to what those added to
    // mana and stamina.
    RunningLastPass(p, hands, &lifeMax, &manaMax, &staminaMax);
    p.lifeMax = ClampToInt16(lifeMax);
    p.manaMax = ClampToInt16(manaMax);
    p.staminaMax = ClampToInt16(staminaMax);
    LastAdjustments(p);
}

} // namespace

int InventoryPages::RecalcCharacterStats(int) {
    smUNITINFO* p = PlayerInfo;
    // Returns 1 here as well as after a full pass, so the result does not tell the caller whether
    // anything was recomputed.
    if (!p || PassRunning) return 1;
    PassRunning = true;
    RecalcPass(*p);
    PassRunning = false;
    // Runs with PassRunning already cleared, so a recomputation requested from inside it would not
    // be dropped by the guard above.
    CheckAllRequirements();
    if (!QuietStatPass) SplitBeltStacks();
    // Copied last, so the saved record holds the finished values and whatever the two calls before
    // it changed.
    SavedPlayerInfo = *p;
    return 1;
}

int InventoryPages::ApplyClassTable() {
    // Emptied first, so each early return leaves a blank title and not that of the former class.
    PlayerClassTitle[0] = '\0';
    smUNITINFO* p = PlayerInfo;
    if (!p) return 1;
    const sJOB_DATA* row = nullptr;
    // Stops at the first row with this class number. The tier plays no part here; it matters for
    // the title alone.
    for (int i = 0; i < JOB_TABLE_ROWS && !row; ++i)
        if (JobTable[i].classNumber == p->classCode) row = &JobTable[i];
    // For an unknown class the mask, class values and kinds keep what they held before.
    if (!row) return 1;
    // A missing job row leaves the title empty, and a missing name writes an empty one. Names
    // longer than 31 characters are cut to fit the buffer.
    if (const sJOB_DATA* job = GetJobData(p->classCode, p->classTier))
        std::snprintf(PlayerClassTitle, sizeof PlayerClassTitle, "%s",
                      job->displayName ? job->displayName : "");
    p->classMask = row->jobCode;
    // Takes start values 1 to 3 and skips element 0. The middle one, classValues[1], later selects
    // the mana formula in Maxima.
    for (int i = 0; i < 3; ++i)
        p->classValues[i] = row->startValues[i + 1];
    // Takes effect on damage at the next pass; this method does not start one itself.
    strengthKind = row->strengthKind;
    agilityKind = row->agilityKind;
    spiritKind = row->spiritKind;
    return 1;
}
