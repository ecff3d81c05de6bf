// The usability test of a skill, the cost of one use with the premium discounts, and the mastery
// step after a paid use.
#include "skills/skill_codes.h"
#include "skills/skill_costs.h"

#include "base/shell_state.h"
#include "items/premium_item_times.h"
#include "items/character_vitals.h"
#include "items/inventory_pages.h"
#include "skills/running_skills.h"
#include "skills/skill_tables.h"
#include "skills/skill_values.h"
#include "gamedata/unit_info.h"
#include "items/item_info_rules.h"

// Decides whether a skill may be used, prices one use and books its payment. The discounts are
// read from the premium state at each query and taken off the base cost of the record's level, so
// a test and a later payment can differ when an item ends between them. CanUseSkill judges the
// record it is given, while CanPaySkillCost works on lpCurrentSkill, which has to be set first. A
// payment ends in AdvanceSkillMastery, whose zeroed period makes the gauge start over.
SkillRecord* lpCurrentSkill = nullptr;
int32_t nSkillManaCost = 0;
int32_t nSkillStaminaCost = 0;
// Indexed by the skill's list position, four entries to a tier; the level adds up to 3 more uses.
const int32_t MasteryUseBase[MASTERY_USE_POSITIONS] = {5, 5, 5, 5, 7, 7, 7, 7, 9, 9, 9, 9, 14, 15, 16, 17};

namespace {

// The premium items' kinds in the premium window's state.
constexpr int PREMIUM_MANA_COST = 6;
constexpr int PREMIUM_COMPANION = 8; // the pet companion whose kind on the character is 1
constexpr int PREMIUM_STAMINA_COST = 13;
constexpr int PREMIUM_CHARGE_FIRST = 14; // four kinds, rows 1-4, 5-8, 9-12, 13-16
constexpr int COMPANION_KIND = 1;
constexpr int COMPANION_PERCENT = 20;

constexpr int EQUIP_WEAPON_HAND = 1, EQUIP_SHIELD_HAND = 2, EQUIP_BODY_ARMOUR = 3;
// Keeps the upper half of an item code, the part the weapon lists of the skill definitions hold.
constexpr uint32_t KIND_MASK = 0xFFFF0000;

// Skills whose listed kind is looked for in the shield hand when the weapon hand does not match.
constexpr uint32_t ShieldSkills[] = {0x06010001, 0x01010001, 0x05040002, 0x01040004, 0x05080002};

const sITEM* WornItem(int position) {
    // Positions and item indexes both count from 1, and an index below 1 means nothing is worn
    // there.
    const int index = EquipSlotTable[position - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return nullptr;
    const sITEM& item = InventoryPages::page1[index - 1];
    return item.inUse ? &item : nullptr;
}

// An empty position gives 0, which matches no listed kind because CanUseSkill skips the zero
// entries.
uint32_t WornKind(int position) {
    const sITEM* item = WornItem(position);
    return item ? item->itemCode & KIND_MASK : 0;
}

// The player's own cast of a party buff runs (a received one holds 2).
bool OwnCastRuns(uint32_t code) {
    // Tests for exactly 1, so a buff received from a party member does not keep the player from
    // casting their own.
    for (const SkillRecord& r : RunningSkillList)
        if (r.nInUse == 1 && r.dwCode == code) return true;
    return false;
}

bool OwnPartyBuffBlocks(uint32_t code) {
    if (code == SKILL_FORCE_OF_NATURAL || code == SKILL_HELL_OF_VAHALLA) return OwnCastRuns(code);
    // These two shut each other out: neither can be cast while the player's own cast of the other
    // runs.
    if (code == SKILL_SPIRIT_ELEMENTAL) return OwnCastRuns(SKILL_THIRD_ANIMA);
    if (code == SKILL_THIRD_ANIMA) return OwnCastRuns(SKILL_SPIRIT_ELEMENTAL);
    return false;
}

bool IsShieldSkill(uint32_t code) {
    for (uint32_t c : ShieldSkills)
        if (c == code) return true;
    return false;
}

// Metal Armor's body armour is specialised for the player's class.
bool ArmourFitsClass() {
    const sITEM* armour = WornItem(EQUIP_BODY_ARMOUR);
    return armour && PlayerInfo && armour->info.specClass &&
           ItemInfoRules::ClassOfMask(armour->info.specClass) == PlayerInfo->classCode;
}

} // namespace

SkillCostDiscounts CurrentSkillDiscounts() {
    SkillCostDiscounts d = {};
    d.manaPercent = PremiumState.values[PREMIUM_MANA_COST][0];
    // The item alone is not enough; the character must also carry companion kind 1.
    d.companion = PremiumState.values[PREMIUM_COMPANION][0] != 0 && PlayerInfo &&
                  PlayerInfo->premiumAttack == COMPANION_KIND;
    d.staminaPercent = PremiumState.values[PREMIUM_STAMINA_COST][0];
    return d;
}

int DiscountedManaCost(int mana, const SkillCostDiscounts& discounts) {
    int cost = mana;
    // Both terms are taken from the full cost and cut separately. Cost 29 with 15 percent and the
    // companion loses 4 and 5 and ends at 20, where one cut of 35 percent would give 19.
    if (discounts.manaPercent) cost -= mana * discounts.manaPercent / 100;
    if (discounts.companion) cost -= mana * COMPANION_PERCENT / 100;
    return cost;
}

int DiscountedStaminaCost(int stamina, const SkillCostDiscounts& discounts) {
    return discounts.staminaPercent ? stamina - stamina * discounts.staminaPercent / 100 : stamina;
}

int SkillManaCost(const SkillRecord* record) {
    return record ? SkillColumnAt(record->Def.lpManaTable, record->nLevel) : 0;
}

int SkillStaminaCost(const SkillRecord* record) {
    if (!record || record->nLevel < 1 || record->nLevel > SKILL_LEVEL_MAX) return 0;
    // Level 1 pays the base alone; base 34 with 2 per level costs 42 at level 5.
    return record->Def.nStaminaBase + (record->nLevel - 1) * record->Def.nStaminaPerLevel;
}

int IsChargeItemActive(int listRow) {
    if (listRow < 1 || listRow > 16) return 0;
    // Row 5 gives (5 - 1) / 4 = 1 and so reads kind 15, the second of the four.
    return PremiumState.values[PREMIUM_CHARGE_FIRST + (listRow - 1) / 4][0] != 0 ? 1 : 0;
}

int CanUseSkill(const SkillRecord* record) {
    if (!record) return 0;
    const uint32_t code = record->dwCode;
    const int playerClass = PlayerInfo ? PlayerInfo->classCode : 0;
    // Without player info the class is 0 and the group test is skipped.
    if (playerClass >= 1 && playerClass <= SKILL_CLASS_COUNT &&
        (code & SKILL_GROUP_MASK) != SkillGroupOfClass(playerClass))
        return 0;
    // A level outside 1..10 has no cost entry: refused before any cost is read.
    if (record->nLevel < 1 || record->nLevel > SKILL_LEVEL_MAX) return 0;
    // Stamina is not compared here; it enters through bUsable, which the charge update sets from
    // both costs.
    if (GetPlayerMana() < DiscountedManaCost(SkillManaCost(record), CurrentSkillDiscounts())) return 0;
    if (OwnPartyBuffBlocks(code)) return 0;
    if (IsExclusiveSkillBlocked(code)) return 0;

    const uint32_t* kinds = record->Def.dwWeaponKinds;
    // An empty first entry means the skill asks for no weapon.
    bool weaponMet = kinds[0] == 0;
    if (!weaponMet) {
        const uint32_t hand = WornKind(EQUIP_WEAPON_HAND);
        for (int i = 0; i < SKILL_WEAPON_KINDS && !weaponMet; ++i)
            weaponMet = kinds[i] && kinds[i] == hand;
    }
    // Metal Armor is settled here by the worn body armour, so its weapon list never decides.
    if (code == SKILL_METAL_ARMOR) return ArmourFitsClass() && record->bUsable ? 1 : 0;
    if (weaponMet && record->bUsable) return 1;

    // Reached when the weapon hand failed or the charge is missing, so bUsable is tested again.
    if (IsShieldSkill(code)) return record->bUsable && WornKind(EQUIP_SHIELD_HAND) == kinds[0] ? 1 : 0;
    if (code == SKILL_SOUL_SUCKER) {
        const sITEM* left = WornItem(EQUIP_SHIELD_HAND);
        // Soul Sucker needs more than the right kind in the shield hand: the item must also be of
        // special kind 1 or 2.
        const int special = left ? left->info.specialKind : 0;
        return (special == 1 || special == 2) && left && (left->itemCode & KIND_MASK) == kinds[0] &&
                       record->bUsable
                   ? 1
                   : 0;
    }
    return 0;
}

void AdvanceSkillMastery(SkillRecord* record) {
    if (!record) return;
    // The 0 makes the next charge update empty the gauge; the real period is computed again there.
    record->nChargePeriod = 0;
    record->nUseCount += 1;
    const int position = record->Def.nListIndex;
    // Tier 5 (positions 16..19) has full mastery and no threshold.
    if (position < 0 || position >= MASTERY_USE_POSITIONS) return;
    // At position 0 a level 4 skill needs 3 / 3 + 5 = 6 uses for a step; at position 15 and level
    // 10 it needs 3 + 17 = 20.
    if (record->nUseCount >= (record->nLevel - 1) / 3 + MasteryUseBase[position]) {
        // One step is 100, which shortens the charge period by 1.
        record->nMastery += 100;
        record->nUseCount = 0;
    }
}

int PaySkillCost(SkillRecord* record) {
    if (!record) return 1;
    const SkillCostDiscounts d = CurrentSkillDiscounts();
    SetPlayerMana(static_cast<int16_t>(GetPlayerMana() - DiscountedManaCost(SkillManaCost(record), d)));
    // A base of 0 means the skill takes no stamina, whatever its growth per level.
    if (record->Def.nStaminaBase)
        SetPlayerStamina(
            static_cast<int16_t>(GetPlayerStamina() - DiscountedStaminaCost(SkillStaminaCost(record), d)));
    AdvanceSkillMastery(record);
    return 1;
}

int ComputeSkillManaCost(const SkillRecord* record) {
    // Keeps the result for the use handler, so it must run again whenever the level or a discount
    // changes.
    nSkillManaCost = DiscountedManaCost(SkillManaCost(record), CurrentSkillDiscounts());
    return nSkillManaCost;
}

int CanPaySkillCost(int manaCost) {
    if (!lpCurrentSkill) return 0;
    // Stored before the verdict, so the cost is up to date even when the use is refused.
    nSkillStaminaCost = DiscountedStaminaCost(SkillStaminaCost(lpCurrentSkill), CurrentSkillDiscounts());
    // A cost equal to what is left is still payable; the use may bring mana or stamina to exactly
    // 0.
    return GetPlayerMana() - manaCost >= 0 && GetPlayerStamina() - nSkillStaminaCost >= 0 &&
                   lpCurrentSkill->bUsable
               ? 1
               : 0;
}
