// The nine shapes of use handlers with the tables of the members whose handling differs: timed
// skills, summons, duration-only skills and the self-testing skills of the first four classes.
#include "skills/skill_use_handlers.h"

#include "base/random_range.h"
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "messages/skill_requests.h"
#include "skills/running_skills.h"
#include "skills/skill_codes.h"
#include "skills/skill_costs.h"
#include "skills/skill_services.h"
#include "skills/skill_use.h"
#include "skills/skill_values.h"
#include "gamedata/unit_info.h"

#include <cstddef>

// Set to 1 when Triumph of Valhalla is used with target id 0; a use with another target id leaves
// the value as it was.
int32_t TriumphSelfCast = 0;

namespace {

// Summons take this fixed duration at every level instead of reading the duration column.
constexpr int SUMMON_SECONDS = 360;
constexpr uint32_t ITEM_KIND_MASK = 0xFFFF0000;
constexpr int EQUIP_WEAPON_HAND = 1, EQUIP_SHIELD_HAND = 2;

// What a timed skill does to other running entries: stop the conflicting ones, replace its twin,
// or neither. A row holds one choice, so no timed skill does both through the table.
enum Also : uint8_t { ALSO_NONE, ALSO_STOP, ALSO_TWIN };

// One row for each skill UseTimedSkill accepts; a code without a row is refused with 0 before
// anything is paid.
struct TimedMember {
    uint32_t code;
    Also also;
    bool recompute;
};
// Spirit elemental replaces its twin before anything else; Summon Muspell pays before it adds.
constexpr uint32_t TWIN_FIRST_CODE = SKILL_SPIRIT_ELEMENTAL;
constexpr uint32_t PAYS_FIRST_CODE = 0x07080004;

// clang-format off
constexpr TimedMember TimedMembers[] = {
    {0x01040001, ALSO_STOP, true},  {0x01040004, ALSO_STOP, true},  {0x01080002, ALSO_NONE, true},
    {0x01080003, ALSO_NONE, true},  {0x01100002, ALSO_NONE, true},  {0x01100004, ALSO_NONE, true},
    {0x02040001, ALSO_STOP, true},  {0x02040003, ALSO_STOP, true},  {0x02080002, ALSO_TWIN, true},
    {0x02100004, ALSO_TWIN, true},  {0x03040002, ALSO_NONE, false}, {0x03080003, ALSO_NONE, true},
    {0x03100003, ALSO_NONE, true},  {0x04040002, ALSO_STOP, true},  {0x05010002, ALSO_TWIN, false},
    {0x05020001, ALSO_TWIN, false}, {0x05020004, ALSO_TWIN, true},  {0x05040002, ALSO_STOP, true},
    {0x05080002, ALSO_STOP, false}, {0x05080003, ALSO_NONE, true},  {0x06020001, ALSO_NONE, true},
    {0x06080003, ALSO_NONE, true},  {0x07020003, ALSO_NONE, false}, {0x07080004, ALSO_NONE, false},
    {0x08010003, ALSO_NONE, true},  {0x08040001, ALSO_NONE, false}, {0x08040003, ALSO_TWIN, true},
    {0x08040004, ALSO_NONE, true},  {0x10020002, ALSO_NONE, false}, {0x10040003, ALSO_NONE, false},
    {0x10040004, ALSO_NONE, false}, {0x20020001, ALSO_NONE, false}, {0x20040001, ALSO_NONE, true},
    {0x20080002, ALSO_NONE, true},  {0x20100004, ALSO_NONE, true},  {0x50020004, ALSO_NONE, true},
    {0x50080003, ALSO_NONE, true},
};
// clang-format on

struct SummonMember {
    // The modes 0..4 each stand once in the table, so a summon resets its own attack mode and
    // leaves those of the others alone.
    uint32_t code;
    int mode; // its entry of SummonAttackMode
    bool recompute;
};
constexpr SummonMember SummonMembers[] = {
    {0x01080004, 0, true}, {0x08080001, 1, false}, {0x04080001, 2, true},
    {0x06100003, 3, true}, {0x50080001, 4, true},
};

// These skills store a duration and pay, but their handler adds no running entry.
struct DurationMember {
    uint32_t code;
    bool twinFirst;
    bool recompute;
};
constexpr DurationMember DurationMembers[] = {
    {0x05100004, false, false}, {0x07100003, false, false},       {0x07100004, false, false},
    {0x06100001, false, true},  {SKILL_THIRD_ANIMA, true, false}, {0x08080003, false, false},
    {0x50010003, false, false}, {0x50020002, false, false},
};

// Which hand must hold one of the skill's weapon kinds. WEAPON_ANY skips the test altogether, so
// even empty hands pass.
enum WeaponRule : uint8_t { WEAPON_ANY, WEAPON_HAND, SHIELD_HAND };
// The running entry: none; a copy through AddRunningCopy carrying an effect value from the effect
// column (or Physical Absorption's random pick of its pair); or nDurationSec and AddRunningSkill.
enum Entry : uint8_t { ENTRY_NONE, ENTRY_EFFECT, ENTRY_ABSORB, ENTRY_COPY };

// What differs between the skills that test their own conditions: the hand tested, the kind of
// running entry and the status colour. The common steps stand in UseSelfTestingSkill.
struct SelfTestingMember {
    uint32_t code;
    WeaponRule weapon;
    Entry entry;
    int colourLine; // the StatusValueColour entry the use sets, -1 none
    int colour;
};
constexpr uint32_t RAVING_CODE = 0x02010003;
constexpr uint32_t SCOUT_HAWK_CODE = 0x04010001;
constexpr uint32_t FALCON_CODE = 0x04020002;
constexpr uint32_t EXTREME_SHIELD_CODE = 0x01010001;
constexpr int EXTREME_SHIELD_EVENT = 26;

// clang-format off
constexpr SelfTestingMember SelfTestingMembers[] = {
    {EXTREME_SHIELD_CODE, SHIELD_HAND, ENTRY_EFFECT, -1, 0},
    {0x01010002, WEAPON_ANY, ENTRY_NONE, -1, 0},
    {0x01010003, WEAPON_ANY, ENTRY_ABSORB, STATUS_COLOUR_ABSORPTION, 3},
    {0x01020001, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x01020002, WEAPON_ANY, ENTRY_EFFECT, STATUS_COLOUR_DAMAGE, 2},
    {0x01020003, WEAPON_HAND, ENTRY_EFFECT, STATUS_COLOUR_DAMAGE, 2},
    {0x01020004, WEAPON_ANY, ENTRY_NONE, -1, 0},
    {RAVING_CODE, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x02010004, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x02020001, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x02020002, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x02020003, WEAPON_ANY, ENTRY_NONE, -1, 0},
    {0x02020004, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x03010001, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x03010003, WEAPON_ANY, ENTRY_NONE, -1, 0},
    {0x03010004, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x03020001, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x03020002, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x03020004, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {SCOUT_HAWK_CODE, WEAPON_ANY, ENTRY_COPY, -1, 0},
    {0x04010003, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x04010004, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {FALCON_CODE, WEAPON_ANY, ENTRY_COPY, -1, 0},
    {0x04020003, WEAPON_HAND, ENTRY_NONE, -1, 0},
    {0x04020004, WEAPON_HAND, ENTRY_NONE, -1, 0},
};
// clang-format on

template <class Row, size_t N> const Row* FindMember(const Row (&rows)[N], const SkillRecord* record) {
    // A null record gives null just as an unlisted code does, so a handler's single test of the
    // member also covers having no current skill.
    if (!record) return nullptr;
    for (const Row& row : rows)
        if (row.code == record->dwCode) return &row;
    return nullptr;
}

int DurationOf(const SkillRecord* record) {
    return GetSkillValue(record->dwCode, ROLE_DURATION, record->nLevel);
}

// The kind of the item worn at an equipment position (low 16 bits cleared), 0 for an empty hand.
uint32_t WornItemKind(int position) {
    // Both the position and the item index count from 1: position 1 reads EquipSlotTable[0], and
    // item index 1 reads page1[0]. An index outside the page counts as an empty hand.
    const int index = EquipSlotTable[position - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return 0;
    const sITEM& item = InventoryWindow::page1[index - 1];
    return item.inUse ? item.itemCode & ITEM_KIND_MASK : 0;
}

// An empty hand fails every rule but WEAPON_ANY. The zero entries that end the kind list are
// skipped, so they cannot match.
bool WeaponRuleHolds(const SkillRecord* record, WeaponRule rule) {
    if (rule == WEAPON_ANY) return true;
    const uint32_t worn = WornItemKind(rule == SHIELD_HAND ? EQUIP_SHIELD_HAND : EQUIP_WEAPON_HAND);
    if (!worn) return false;
    for (uint32_t kind : record->Def.dwWeaponKinds)
        if (kind && kind == worn) return true;
    return false;
}

// The effect value a running copy carries.
int EntryEffectValue(const SkillRecord* record, Entry entry) {
    // Absorption draws a new value from its level's pair at each use, so two uses at one level can
    // differ; the other copies read a fixed value from the effect column.
    if (entry == ENTRY_ABSORB) {
        int minimum = 0, maximum = 0;
        GetSkillValuePair(record->dwCode, ROLE_ABSORB, record->nLevel, &minimum, &maximum);
        return RandomRange(minimum, maximum);
    }
    return GetSkillValue(record->dwCode, ROLE_EFFECT, record->nLevel);
}

// The duration goes into the player's own record first, because AddRunningSkill is given only the
// record.
void AddCopyEntry(SkillRecord* record) {
    record->nDurationSec = DurationOf(record);
    AddRunningSkill(record);
}

} // namespace

int RavingDrainPerMille(int level) {
    const float column = GetSkillFloatValue(RAVING_CODE, ROLE_LIFE_COST, level);
    // The product is kept in single precision: 10 x 1.3f truncates to 13, not 12.
    const float product = 10.0f * column;
    return static_cast<int>(product);
}

// Multiplying before dividing keeps small rates alive: at 13 per mille and 500 maximum life, 6500
// / 1000 gives 6, while 13 / 1000 taken first would give 0.
int RavingLifeCost(int level, int lifeMax) {
    if (lifeMax <= 0) return 0;
    return lifeMax * RavingDrainPerMille(level) / 1000;
}

int UsePlainSkill() {
    return PaySkillCost(lpCurrentSkill);
}

// Passive skills cost nothing here; this shape only brings the character's values up to date.
int UsePassiveRecalcSkill() {
    RecalcPlayerStats();
    return 1;
}

int UsePassiveSkill() {
    return 1;
}

// Works on lpCurrentSkill: stores the duration, adds the running entry and pays, then clears
// conflicting or twin entries. The recomputation comes last so that it follows all changes to the
// running list.
int UseTimedSkill() {
    SkillRecord* record = lpCurrentSkill;
    const TimedMember* member = FindMember(TimedMembers, record);
    if (!member) return 0;
    if (record->dwCode == TWIN_FIRST_CODE) ReplaceTwinSkill(record);
    record->nDurationSec = DurationOf(record);
    if (record->dwCode == PAYS_FIRST_CODE) {
        PaySkillCost(record);
        AddRunningSkill(record);
    } else {
        AddRunningSkill(record);
        PaySkillCost(record);
    }
    if (member->also == ALSO_STOP) StopConflictingSkills(record);
    // The twin-first skill had its replacement before its entry was added, so it is left out here.
    if (member->also == ALSO_TWIN && record->dwCode != TWIN_FIRST_CODE) ReplaceTwinSkill(record);
    if (member->recompute) RecalcPlayerStats();
    return 1;
}

// Follows the timed skills' order of duration, entry, payment and recomputation, then puts the
// summon's attack mode back to 0.
int UseSummonSkill() {
    SkillRecord* record = lpCurrentSkill;
    const SummonMember* member = FindMember(SummonMembers, record);
    if (!member) return 0;
    record->nDurationSec = SUMMON_SECONDS;
    AddRunningSkill(record);
    PaySkillCost(record);
    if (member->recompute) RecalcPlayerStats();
    SummonAttackMode[member->mode] = 0;
    return 1;
}

int UseDurationSkill() {
    SkillRecord* record = lpCurrentSkill;
    const DurationMember* member = FindMember(DurationMembers, record);
    if (!member) return 0;
    // Only Third Anima replaces its twin, and does so before its duration is stored and its cost
    // paid.
    if (member->twinFirst) ReplaceTwinSkill(record);
    record->nDurationSec = DurationOf(record);
    PaySkillCost(record);
    if (member->recompute) RecalcPlayerStats();
    return 1;
}

// Runs every test before it stops, adds or pays anything, so a refusal returns 0 with the running
// list, life, mana and stamina as they were. After the tests nothing refuses the use any more, and
// the order of the steps differs by entry kind.
int UseSelfTestingSkill() {
    SkillRecord* record = lpCurrentSkill;
    const SelfTestingMember* member = FindMember(SelfTestingMembers, record);
    if (!member) return 0;
    // Must come before the tests, since nSkillManaCost is what CanPaySkillCost is given and what
    // is deducted below.
    ComputeSkillManaCost(record);
    const bool copies = member->entry == ENTRY_EFFECT || member->entry == ENTRY_ABSORB;
    // A skill that carries an effect value is refused while it is still running, so a second use
    // neither stacks nor renews it.
    if (copies && !IsSkillNotRunning(record)) return 0;
    if (!CanPaySkillCost(nSkillManaCost)) return 0;
    const bool raving = record->dwCode == RAVING_CODE;
    // The life cost is 0 for every skill but Raving, and also when there is no PlayerInfo to read
    // the maximum from.
    const int lifeCost = raving ? RavingLifeCost(record->nLevel, PlayerInfo ? PlayerInfo->lifeMax : 0) : 0;
    // A cost equal to the life left passes: with a cost of 6, a character at 6 life may use the
    // skill and one at 5 may not.
    if (lifeCost > GetPlayerLife()) return 0;
    if (!WeaponRuleHolds(record, member->weapon)) return 0;

    if (copies) {
        StopConflictingSkills(record);
        // A full list leaves no slot: the use still goes ahead and is paid, without a copy.
        const int slot = AddRunningCopy(record, DurationOf(record));
        // The slot counts from 1 and 0 means none, hence the - 1. The effect value is written to
        // the running copy, not to the player's record, and before the recomputation below.
        if (slot) RunningSkillList[slot - 1].nEffectValue = EntryEffectValue(record, member->entry);
    } else if (member->entry == ENTRY_COPY && record->dwCode == SCOUT_HAWK_CODE) {
        // Scout Hawk adds its entry before conflicting skills are stopped; Falcon stops them here
        // and adds its own only after paying.
        AddCopyEntry(record);
        StopConflictingSkills(record);
    } else if (member->entry == ENTRY_COPY) {
        StopConflictingSkills(record);
    }
    // Mana and stamina are deducted directly rather than through PaySkillCost, as the costs were
    // already computed and tested above.
    SetPlayerMana(GetPlayerMana() - nSkillManaCost);
    SetPlayerStamina(GetPlayerStamina() - nSkillStaminaCost);
    // Mend: a cost equal to the life left would leave the character standing at 0 life without
    // dying, every running skill ending each step as at a death and the next login waking in the
    // home town; like each of Raving's hits, the cost leaves the last point.
    if (lifeCost > 0) DrainPlayerLife(lifeCost);
    record->nChargePeriod = 0;
    // Comes after the charge reset, so Falcon's record is handed over with nChargePeriod at 0.
    if (record->dwCode == FALCON_CODE) AddCopyEntry(record);
    if (copies) RecalcPlayerStats();
    if (member->colourLine >= 0) StatusValueColour[member->colourLine] = member->colour;
    AdvanceSkillMastery(record);
    // Extreme Shield alone reports its cast from here, with its level, and only once the use has
    // gone through.
    if (record->dwCode == EXTREME_SHIELD_CODE) SendSkillCast(EXTREME_SHIELD_EVENT, record->nLevel, 0, 0);
    return 1;
}

// Trades a percentage of maximum life for the same percentage of maximum mana. At 10 percent, with
// maxima of 500 life and 300 mana, it takes 50 life and gives 30 mana.
int UseAgony() {
    SkillRecord* record = lpCurrentSkill;
    PaySkillCost(record);
    if (!record || !PlayerInfo) return 1;
    const float percent = static_cast<float>(GetSkillValue(record->dwCode, ROLE_CONVERSION, record->nLevel));
    const int16_t lifeLoss = static_cast<int16_t>(static_cast<float>(PlayerInfo->lifeMax) / 100.0f * percent);
    const int16_t manaGain = static_cast<int16_t>(static_cast<float>(PlayerInfo->manaMax) / 100.0f * percent);
    const int life = GetPlayerLife();
    // The trade happens whole or not at all: if the loss would leave 0 life or less, no mana is
    // given either, yet the use still counts and returns 1.
    if (life - lifeLoss > 0) {
        SetPlayerLife(life - lifeLoss);
        SetPlayerMana(GetPlayerMana() + manaGain);
    }
    return 1;
}

int UseTriumphOfValhalla() {
    PaySkillCost(lpCurrentSkill);
    // Target id 0 stands for a cast on the player; the flag is raised after the cost is paid.
    if (lpCurrentSkill && lpCurrentSkill->dwTargetId == 0) TriumphSelfCast = 1;
    return 1;
}

// The table is indexed by the enum's value, so a new shape needs its handler at the same position.
// SKILL_USE_NONE and values outside the range give null.
SkillUseHandler SkillUseHandlerOf(SkillUseShape shape) {
    // In the order of the shapes.
    static constexpr SkillUseHandler Handlers[SKILL_USE_SHAPES] = {
        nullptr,        UsePlainSkill,    UsePassiveRecalcSkill, UsePassiveSkill, UseTimedSkill,
        UseSummonSkill, UseDurationSkill, UseSelfTestingSkill,   UseAgony,        UseTriumphOfValhalla};
    const int index = static_cast<int>(shape);
    return index >= 0 && index < SKILL_USE_SHAPES ? Handlers[index] : nullptr;
}

// The record only selects the handler; the handlers themselves read lpCurrentSkill, so that must
// already point to the skill being used. A result of 0 can mean either no handler or a refused
// use.
int RunShapeHandler(const SkillRecord& record) {
    const SkillUseHandler handler = SkillUseHandlerOf(record.Def.nUseShape);
    return handler ? handler() : 0;
}
