// The item tooltip's rows from one item record: the name, the kind's special lines, every non-zero
// attribute with its value, the requirements coloured against the player, the specialisation, the
// set, the time left, prices, marks and the socket panels.
#include "widgets/item_info_box.h"

#include "base/shell_state.h"
#include "base/string_utils.h"
#include "gamedata/job_table.h"
#include "items/item_services.h"
#include "items/item_stat_labels.h"
#include "items/stat_bonus.h"
#include "items/item_windows.h"
#include "skills/skill_services.h"
#include "gamedata/unit_info.h"
#include "widgets/text.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace UI {

namespace {

// MET and NOT_MET colour the requirement rows. NOT_MET is also reused for a slowed attack speed
// and for the item marks, so changing it changes all of those.
constexpr uint32_t LABEL = 0xFFF5F0DA, VALUE = 0xFFF0D796, BONUS_VALUE = 0xFF6EA5FA, AGED_VALUE = 0xFF77C8FE,
                   MET = 0xFFFFB464, NOT_MET = 0xFFFF0000, SPEC_ROW = 0xFFA4C729, HEADER = 0xFFFFDC00,
                   HUNT = 0xFF7DB4AF;

// Keeps the upper 16 bits, so 0x01020300 gives 0x01020000 and items differing only in the low half
// compare equal.
uint32_t Family(uint32_t code) {
    return code & 0xFFFF0000u;
}

// The short form of a family (0x0101 for 0x01010000).
uint32_t ShortFamily(uint32_t code) {
    return code >> 16;
}

// Drops the decimal when the value is whole: 5.0 gives "5%" and 7.5 gives "7.5%".
std::string Percent(double value) {
    return value == std::floor(value) ? FormatRow("%.0f%%", value) : FormatRow("%.1f%%", value);
}

// Indexed directly by the record's maturingState, so the order is part of the data format. SetItem
// joins the name to a colon and the progress line.
const char* const HuntMonsterNames[] = {
    "Thạch nhân ",
    "Tàn binh cốt ",
    "Trảm thủ quái ",
    "Bọ giáp ",
    "Cốt xạ thủ ",
    "Thạch tinh ",
    "Quái vật tại Vùng đất bị lãng quên ",
    "Quái vật tại Ốc đảo ",
    "Quái vật tại Nhà ngục cổ, tầng 1  ",
};
// Derived from the table, so the bounds check in SetItem follows when a name is added.
constexpr int HUNT_MONSTERS = static_cast<int>(sizeof HuntMonsterNames / sizeof HuntMonsterNames[0]);

// The families whose aged values are shown in the aging colour, per attribute (0x01 alone: the
// whole category).
const uint32_t AgedAttack[] = {0x01};
// Entries are upper halves of item codes, as ShortFamily returns them, and their order does not
// matter because Holds scans the whole list.
const uint32_t AgedCritical[] = {0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x010A,
                                 0x0109, 0x0108, 0x0201, 0x0205, 0x0212, 0x0213, 0x0204, 0x010B};
const uint32_t AgedDefence[] = {0x0303, 0x0201, 0x0205, 0x0212, 0x0213, 0x0202, 0x0203, 0x0302};
const uint32_t AgedRating[] = {0x0101, 0x0102, 0x0104, 0x0103, 0x0105,
                               0x0107, 0x010A, 0x0109, 0x010B, 0x0302};
const uint32_t AgedAbsorb[] = {0x0303, 0x0201, 0x0212, 0x0213, 0x0204, 0x0205, 0x0202, 0x0203};
const uint32_t AgedBlock[] = {0x0204};
const uint32_t AgedDurability[] = {0x0101, 0x0103, 0x0106, 0x0204, 0x0303, 0x0201,
                                   0x0205, 0x0212, 0x0213, 0x0202, 0x0203, 0x0302};
const uint32_t AgedAdded[] = {0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108,
                              0x0201, 0x0205, 0x0212, 0x0213, 0x0204, 0x0109, 0x010A, 0x010B};

// A view over one of the constant family lists. The constructor is implicit so that a list can be
// passed straight to the row helper in AddAttributeRows. It stores only a pointer, so the array
// must outlive it; a default-made list is empty and holds no code.
struct AgingList {
    const uint32_t* families = nullptr;
    size_t count = 0;
    template <size_t N> AgingList(const uint32_t (&list)[N]) : families(list), count(N) {}
    AgingList() = default;
    bool Holds(uint32_t code) const {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t f = families[i];
            // An entry up to 0xFF is matched against the top byte of the code, a larger one
            // against the upper 16 bits. So 0x01 accepts 0x01020300 and 0x01060000, while 0x0303
            // accepts only codes of the form 0x0303xxxx.
            if (f <= 0xFF ? (code >> 24) == f : ShortFamily(code) == f) return true;
        }
        return false;
    }
};

// A set has at most five effect lines. Entries not given are null, and AddSetRows stops at the
// first null, so the lines must be filled from the front without gaps.
struct SetInfo {
    const char* name;
    const char* effects[5];
};
// Set ids count from 1, so set n is entry n - 1. The range check in AddSetRows has the size 7
// written out and must change along with this table.
const SetInfo Sets[7] = {
    {"Force of ancients", {"STM + 400\r"}},
    {"Soul of ancients", {"HP Regen + 2\r", "MP Regen + 2\r", "STM Regen + 2\r"}},
    {"Wisdom of ancients", {"Absorbtion + 2\r", "BlockRate + 2\r"}},
    {"Honk", {"HP + 150\r", "HP Regen + 10\r", "MP Regen + 10\r", "STM Regen + 10\r", "Absorbtion + 10\r"}},
    {"Happy birthday",
     {"HP + 200\r", "HP Regen + 30\r", "MP Regen + 30\r", "STM Regen + 30\r", "Absorbtion + 20\r"}},
    {"Blood of Fire", {"HP + 500\r"}},
    {"Firelessness", {"Absorbtion + 3\r", "BlockRate + 3\r"}},
};

// Both ends are shown only for the first four orb positions; later ones are printed as "low+", so
// their high value never reaches the tooltip.
struct LevelRange {
    int low, high;
};
// Indexed by the position ForceOrbPosition returns. The low values here also feed the colour test
// of the level row.
const LevelRange FirstOrbLevels[12] = {{1, 19},   {1, 29},   {1, 39},   {1, 49},   {50, 200}, {50, 200},
                                       {50, 200}, {50, 200}, {50, 200}, {50, 200}, {50, 200}, {50, 200}};
const LevelRange SecondOrbLevels[12] = {{1, 19},   {1, 29},   {1, 39},   {1, 49},   {50, 200}, {50, 200},
                                        {60, 200}, {70, 200}, {80, 200}, {80, 200}, {90, 200}, {90, 200}};
// One range serves all three positions of the third orb table, which therefore show "1+".
const LevelRange ThirdOrbLevel = {1, 200};

// The socket types 1001..1005 in order.
const char* const SocketTitles[5] = {"Red Socket", "Yellow Socket", "Green Socket", "Blue Socket",
                                     "Purple Socket"};
// Same order as SocketTitles, since one index reads both. The leading space is needed because the
// suffix is appended directly behind the grade, as in "+10 of Spirit".
const char* const SocketSuffixes[5] = {" of Strenght", " of Spirit", " of Health", " of Agility",
                                       " of Talent"};

// Without player data the level counts as 0, so any positive level requirement is shown as not
// met.
int PlayerLevel() {
    return PlayerInfo ? PlayerInfo->level : 0;
}

} // namespace

// Formats into a fixed buffer, and vsnprintf cuts anything beyond 511 characters. The arguments
// are variadic and unchecked, so they must match the format exactly; a std::string has to be
// passed as c_str().
std::string FormatRow(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Position i here pairs with position i of the first table, whose indexes are 0x0100 to 0x0C00.
// The step changes after 0x1900, which is why these values are listed and not computed.
const uint32_t ForceOrbSecondTable[12] = {0x1500, 0x1600, 0x1700, 0x1800, 0x1900, 0x2A00,
                                          0x2B00, 0x2C00, 0x2D00, 0x2E00, 0x2F00, 0x3000};

// Looks up the low 16 bits of an orb's item code and yields its position, with the table number in
// *table. For example 0x0300 gives position 2 in table 0, 0x1700 position 2 in table 1, and 0x3400
// position 1 in table 2. For an unknown index it returns -1 and leaves *table unwritten, so test
// the result first.
int ForceOrbPosition(uint32_t index, int* table) {
    for (int i = 0; i < 12; ++i) {
        if (index == static_cast<uint32_t>(0x0100 * (i + 1))) {
            *table = 0;
            return i;
        }
        if (index == ForceOrbSecondTable[i]) {
            *table = 1;
            return i;
        }
        // The third table has only three entries, 0x3300, 0x3400 and 0x3500, hence the limit on i.
        if (i < 3 && index == static_cast<uint32_t>(0x3300 + 0x100 * i)) {
            *table = 2;
            return i;
        }
    }
    return -1;
}

// Rebuilds the whole tooltip for one item. The Add... calls append rows, so their order is the
// order on screen. They read the member copy `item`, while the requirement and price steps also
// need the caller's own record. A null caller leaves the rows empty; the result is 1 either way.
int ItemInfoBox::SetItem(sITEM* caller, int mode, int slotIndex) {
    // The box is reused between items, so rows, icon and socket count from the previous item must
    // go before anything is appended, and before the early return for a null caller.
    leftRows.clear();
    rightRows.clear();
    weaponKindIcon = 0;
    socketCount = 0;
    // Mend: the gem pictures' indexes were left from the item shown before, so a socket of an
    // unknown colour showed that item's gem, and a grade added to a left-over 19 pointed past the
    // twenty pictures; each item starts without a gem picture.
    gemImageIndex[0] = gemImageIndex[1] = -1;
    gradientTop = 0xEB2D271B;
    gradientBottom = 0xF5091716;
    if (!caller) return 1;

    // A two-hand weapon's ghost in the second hand shows the weapon in the first.
    const int firstHand = EquipSlotTable[0].itemIndex;
    // Item indexes count from 1, so index 1 is page1[0], and 0 fails the range test. When the test
    // fails, the caller's own record is shown.
    if (caller->slotMask == 6 && caller->equipPos != 0 && firstHand >= 1 &&
        firstHand <= INVENTORY_PAGE_SLOTS) {
        item = InventoryWindow::page1[firstHand - 1];
        // The usable state belongs to the slot being shown, so it is the one field kept from the
        // caller.
        item.inUse = caller->inUse;
    } else {
        item = *caller;
    }
    // Taken before the rows are built. AddSetRows later changes the set fields in both records so
    // that they stay equal.
    ItemInfoWindow::tooltipInfo = item.info;
    sITEMINFO& a = item.info;
    const uint32_t code = a.code, family = Family(code);

    // The slot mask gives a first choice, and the family tests below replace it where they match,
    // so they have to come after it.
    if (item.slotMask == 4) weaponKindIcon = 1;
    if (item.slotMask == 6) weaponKindIcon = 2;
    if (family == 0x02010000 || family == 0x02120000 || family == 0x02060000 || family == 0x02070000)
        weaponKindIcon = 3;
    if (family == 0x02050000 || family == 0x02130000 || family == 0x02070000 || family == 0x02110000)
        weaponKindIcon = 4;
    if (family == 0x03030000) weaponKindIcon = 4;

    // The special kinds are tested after the unique flag and override its colour.
    uint32_t nameColour = a.unique ? 0xFF80FF80 : 0xFFDEE7FF;
    if (a.specialKind == 1) nameColour = 0xFF96FFFF;
    if (a.specialKind == 2) nameColour = 0xFFFFFA00;
    if (a.specialKind == 7) nameColour = 0xFF8432FE;
    // strnlen stops at the end of the array, so a name that fills it without a terminator is still
    // read within bounds.
    AddText(0, std::string(a.name, strnlen(a.name, sizeof a.name)), nameColour, 1);
    AddText(1, "", nameColour, 0);

    AddHeaderLines(&item);

    if (a.specialKind == 2) AddRow("\n ", WHITE, "\n ", WHITE);

    if (a.specialKind == 7 && a.agingLevel < 4 && family != 0x03050000) {
        AddBlankRow();
        // Mend: the monster index comes from the item record; one outside the name table would
        // read past it, and names no monster instead.
        const int monster = a.maturingState;
        // An index outside the table gives an empty name, and the progress line is still shown.
        const char* name = monster >= 0 && monster < HUNT_MONSTERS ? HuntMonsterNames[monster] : "";
        // Shows what is left, not what is done: with a count of 12 and a maximum of 50 the line
        // reads 38/50.
        AddRow(FormatRow("%s:\n%d/%d", name, a.maturingMax - a.maturingCount, a.maturingMax), HUNT, "\n ",
               WHITE);
        AddBlankRow();
        AddBlankRow();
    }

    AddAttributeRows(a);
    AddSetRows(a);
    AddTimeLines(&item);
    // The orb lookup works on the caller's item code, which is passed on its own because the
    // displayed record may come from another slot.
    AddRequirementRows(a, caller->itemCode);
    AddSpecialisationRows(a);
    AddPriceRows(caller, mode, slotIndex);
    AddSocketRows(a);

    // With fewer than three rows on the left, the second row of each column is taken out. The
    // columns are tested separately because either may be shorter than two.
    if (leftRows.size() < 3) {
        if (leftRows.size() > 1) leftRows.erase(leftRows.begin() + 1);
        if (rightRows.size() > 1) rightRows.erase(rightRows.begin() + 1);
    }
    return 1;
}

// Adds one row for each attribute that is not zero, so a zero in the record means that the item
// lacks it. The record is only read; display adjustments are made on the printed number.
void ItemInfoBox::AddAttributeRows(const sITEMINFO& a) {
    const uint32_t family = Family(a.code);
    // Aging colours need both the aged kind and a non-zero level; items of other kinds use
    // agingLevel without getting them.
    const bool aged = a.agingLevel != 0 && a.specialKind == 2;
    // Shared by all attribute rows. bonusBits are the mixMask bits belonging to the attribute; any
    // one of them is enough, and 0 means the row never takes the bonus colour.
    auto row = [&](ITEM_STAT_LABEL label, const std::string& value, int32_t bonusBits, AgingList aging = {},
                   uint32_t valueColour = VALUE) {
        AddRow(ItemStatLabels[label], LABEL, value, valueColour);
        if (a.mixMask & bonusBits) SetLineColour(BONUS_VALUE, 1, -1);
        // Set after the bonus colour, so a value that is both mixed and aged ends up in the aging
        // colour.
        if (aged && aging.Holds(a.code)) SetLineColour(AGED_VALUE, 1, -1);
    };
    if (a.attackMin || a.attackMax)
        row(STAT_LABEL_ATTACK, FormatRow("%d-%d", a.attackMin, a.attackMax), 0x80 | 0x100, AgedAttack);
    if (a.attackSpeed) {
        // While huntItemSlow is active, hunt items show their speed reduced by 2 in the NOT_MET
        // colour, so 8 is shown as 6.
        if (CharacterBonus.huntItemSlow && a.specialKind == 7)
            row(STAT_LABEL_ATTACK_SPEED, FormatRow("%d", a.attackSpeed - 2), 0x200, {}, NOT_MET);
        else
            row(STAT_LABEL_ATTACK_SPEED, FormatRow("%d", a.attackSpeed), 0x200);
    }
    if (a.range) row(STAT_LABEL_RANGE, FormatRow("%d", a.range), 0);
    if (a.critical) row(STAT_LABEL_CRITICAL, FormatRow("%d%%", a.critical), 0x20, AgedCritical);
    if (a.defence) row(STAT_LABEL_DEFENCE, FormatRow("%d", a.defence), 0x800, AgedDefence);
    if (a.attackRating) row(STAT_LABEL_ATTACK_RATING, FormatRow("%d", a.attackRating), 0x40, AgedRating);
    if (a.absorb != 0.0f) row(STAT_LABEL_ABSORB, FormatRow("%.1f", double(a.absorb)), 0x400, AgedAbsorb);
    if (a.blockRate != 0.0f) row(STAT_LABEL_BLOCK, Percent(a.blockRate), 0x1000, AgedBlock);
    if (a.moveSpeed != 0.0f) row(STAT_LABEL_MOVE_SPEED, FormatRow("%.1f", double(a.moveSpeed)), 0x2000);
    if (a.durability || a.maxDurability)
        row(STAT_LABEL_DURABILITY, FormatRow("%d/%d", a.durability, a.maxDurability), 0, AgedDurability);
    if (a.manaGain[0] || a.manaGain[1])
        row(STAT_LABEL_MP_RECOVERY, FormatRow("%d-%d", a.manaGain[0], a.manaGain[1]), 0);
    if (a.lifeGain[0] || a.lifeGain[1])
        row(STAT_LABEL_HP_RECOVERY, FormatRow("%d-%d", a.lifeGain[0], a.lifeGain[1]), 0);
    if (a.staminaGain[0] || a.staminaGain[1])
        row(STAT_LABEL_STM_RECOVERY, FormatRow("%d-%d", a.staminaGain[0], a.staminaGain[1]), 0);
    // One mixMask bit per resistance, in the order of a.resist. The zero entries at 1, 6 and 7
    // have no bit and keep the normal value colour.
    const int32_t resistBits[8] = {0x10, 0, 0x01, 0x02, 0x04, 0x08, 0, 0};
    // The label is computed from the index, so the eight labels from STAT_LABEL_ORGANIC on must
    // stay consecutive and in the order of a.resist.
    for (int r = 0; r < 8; ++r)
        if (a.resist[r])
            row(static_cast<ITEM_STAT_LABEL>(STAT_LABEL_ORGANIC + r), FormatRow("%d", a.resist[r]),
                resistBits[r]);
    // Orbs show no regeneration rows, here or among the specialisation rows.
    if (family != 0x03060000) {
        if (a.lifeRegen != 0.0f) row(STAT_LABEL_HP_REGEN, FormatRow("%.1f", double(a.lifeRegen)), 0x20000);
        if (a.manaRegen != 0.0f) row(STAT_LABEL_MP_REGEN, FormatRow("%.1f", double(a.manaRegen)), 0x40000);
        if (a.staminaRegen != 0.0f)
            row(STAT_LABEL_STM_REGEN, FormatRow("%.1f", double(a.staminaRegen)), 0x40000);
    }
    if (a.addLife != 0.0f) row(STAT_LABEL_ADDED_HP, FormatRow("%.0f", double(a.addLife)), 0x4000, AgedAdded);
    if (a.addMana != 0.0f) row(STAT_LABEL_ADDED_MP, FormatRow("%.0f", double(a.addMana)), 0x8000, AgedAdded);
    if (a.addStamina != 0.0f) row(STAT_LABEL_ADDED_STM, FormatRow("%.0f", double(a.addStamina)), 0x8000);
    if (a.potionStorage) row(STAT_LABEL_POTION_CAPACITY, FormatRow("%d", a.potionStorage), 0);
}

// Takes the record by non-const reference because it may rewrite the set fields. That touches the
// box's copy and tooltipInfo, not the caller's item.
void ItemInfoBox::AddSetRows(sITEMINFO& a) {
    if (!a.setId) return;
    for (int32_t& value : ItemInfoWindow::setLines)
        value = 0;
    AddBlankRow();
    // Ids from 256 up carry the set number in the high byte: 768 becomes 3, and 773 also becomes
    // 3. Since SetItem copies the record afresh each time, the division is applied once per
    // display and does not accumulate.
    if (a.setId >= 256) {
        a.setId = static_cast<int16_t>(a.setId / 256);
        a.setPieces = static_cast<int16_t>(a.setPieces / 256);
        ItemInfoWindow::tooltipInfo.setId = a.setId;
        ItemInfoWindow::tooltipInfo.setPieces = a.setPieces;
    }
    const int set = a.setId;
    // Must come before setActive and Sets are indexed. An unknown set adds only blank rows and
    // leaves setLines at zero.
    if (set < 1 || set > 7) {
        AddBlankRow();
        AddBlankRow();
        return;
    }
    // The same rows are shown whether or not the set is active; only the colour and setLines[2]
    // differ.
    const bool worn = CharacterBonus.setActive[set] != 0;
    if (worn) ItemInfoWindow::setLines[2] = 1;
    const uint32_t colour = worn ? 0xFF77CEFD : 0xFF808080;
    const SetInfo& info = Sets[set - 1];
    AddRow("SetItem:", colour, FormatRow("[%s]", info.name), colour);
    int effects = 0;
    for (const char* effect : info.effects) {
        if (!effect) break;
        // The caption stands beside the first effect only; later effects get an empty left cell.
        if (effects == 0)
            AddRow("SetEffect: \r", colour, effect, colour);
        else
            AddRow("", WHITE, effect, colour);
        ++effects;
    }
    // Records how many effect rows were added, for example 3 for set 2. Set 1 leaves the entry at
    // 0.
    if (set >= 2) ItemInfoWindow::setLines[1] = effects;
    AddBlankRow();
}

// Shows the requirements that are not zero and colours each against the player. The stats compared
// include socket bonuses and flag bonuses, not just the base values.
void ItemInfoBox::AddRequirementRows(const sITEMINFO& a, uint32_t callerCode) {
    const int level = PlayerLevel();
    if (a.reqLevel) {
        int lowBound = FirstOrbLevels[0].low;
        std::string value;
        bool shown = true;
        // Orbs show a level range taken from the tables instead of reqLevel. An orb code found in
        // none of the tables gets no level row.
        if (Family(a.code) == 0x03060000) {
            int table = 0;
            const int position = ForceOrbPosition(callerCode & 0xFFFF, &table);
            if (position < 0) {
                shown = false;
            } else if (table == 2) {
                value = FormatRow("%d+", ThirdOrbLevel.low);
                lowBound = FirstOrbLevels[position].low;
            } else {
                const LevelRange& r = (table == 0 ? FirstOrbLevels : SecondOrbLevels)[position];
                // Position 2 gives "1-39" and position 4 gives "50+", since from there on only the
                // lower end matters to the reader.
                value = position < 4 ? FormatRow("%d-%d", r.low, r.high) : FormatRow("%d+", r.low);
                lowBound = FirstOrbLevels[position].low;
            }
        } else {
            value = FormatRow("%d", a.reqLevel);
        }
        if (shown) {
            AddRow("Cần Level:  \r", WHITE, value, WHITE);
            // Both limits must be reached. For items other than orbs lowBound stays 1, so reqLevel
            // decides.
            SetLineColour(level >= a.reqLevel && level >= lowBound ? MET : NOT_MET, -1, -1);
        }
    }
    // Each of the three flags adds one point to all five stats, so popcount is the bonus itself:
    // flags 0x202 give 2.
    const int extra =
        std::popcount(static_cast<uint32_t>(CharacterBonus.bonusFlags) & (0x2u | 0x200u | 0x400u));
    const int32_t* bonus = CharacterBonus.socketBonus; // strength, health, talent, spirit, agility
    const smUNITINFO* p = PlayerInfo;
    // Pairs a requirement with the player's stat after bonuses. The rows run in a different order
    // from socketBonus, so the bonus indexes jump. The bonuses are summed first, and that total is
    // what the HardTraining functions receive. Without player data the base stat counts as 0.
    struct Requirement {
        const char* label;
        int32_t required;
        int effective;
    } requirements[5] = {
        {"Cần Strength:  \r", a.reqStrength, HardTrainingStrength((p ? p->strength : 0) + bonus[0] + extra)},
        {"Cần Spirit:  \r", a.reqSpirit, HardTrainingSpirit((p ? p->spirit : 0) + bonus[3] + extra)},
        {"Cần Talent:  \r", a.reqTalent, (p ? p->talent : 0) + bonus[2] + extra},
        {"Cần Agility:  \r", a.reqAgility, HardTrainingAgility((p ? p->agility : 0) + bonus[4] + extra)},
        {"Cần Health:  \r ", a.reqHealth, (p ? p->health : 0) + bonus[1] + extra},
    };
    for (const Requirement& r : requirements) {
        if (!r.required) continue;
        AddRow(r.label, WHITE, FormatRow("%d", r.required), WHITE);
        SetLineColour(r.effective < r.required ? NOT_MET : MET, -1, -1);
    }
}

void ItemInfoBox::AddSpecialisationRows(const sITEMINFO& a) {
    const bool orb = Family(a.code) == 0x03060000;
    if (a.specClass && !orb) {
        // The table ends with a job code of 0. specClass must equal a job code exactly; if no job
        // matches, the heading is left out but the rows below still appear.
        for (const sJOB_DATA* job = JobTable; job->jobCode != 0; ++job) {
            if (job->jobCode != a.specClass) continue;
            AddRow(FormatRow("\n%s Spec.", job->displayName), WHITE, "\n", WHITE);
            SetLineColour(HEADER, -1, -1);
            break;
        }
    }
    const sITEM_SPEC& s = a.special;
    auto row = [&](const char* label, const std::string& value) { AddRow(label, SPEC_ROW, value, SPEC_ROW); };
    if (s.attackSpeed) row("Spec. ATK SPD:  \r", FormatRow("%d", s.attackSpeed));
    if (s.critical) row("Spec. CRIT:  \r", FormatRow("%d", s.critical));
    if (s.defence) row("Spec. DEF RTG:  \r", FormatRow("%d", s.defence));
    if (s.absorb != 0.0f) row("Spec. ABS RTG:  \r", FormatRow("%.1f", double(s.absorb)));
    if (s.blockRate != 0.0f) row("Spec. BLK RTG:  \r", Percent(s.blockRate));
    if (s.magicMastery != 0.0f) row("Magic APT:  \r", FormatRow("%.0f", double(s.magicMastery)));
    if (s.moveSpeed != 0.0f) row("Spec. SPD:  \r", FormatRow("%.1f", double(s.moveSpeed)));
    // In the order of s.resist; the attack labels further down follow s.resistPerLevel in the same
    // way.
    const char* const resists[8] = {"Spec. Organic:  \r", "Spec. Nature:  \r",    "Spec. Flame:  \r",
                                    "Spec. Frost:  \r",   "Spec. Lightning:  \r", "Spec. Poison:  \r",
                                    "Spec. Water:  \r",   "Spec. Wind:  \r"};
    for (int r = 0; r < 8; ++r)
        if (s.resist[r]) row(resists[r], FormatRow("%d", s.resist[r]));
    // "LV/" marks a value that depends on level. The stored number is printed unchanged, so 4
    // reads "LV/4", and the player's level is not worked in.
    if (s.attack[1]) row("Spec. ATK POW:  \r", FormatRow("LV/%d", s.attack[1]));
    if (s.attackRating) row("Spec. ATK RTG:  \r", FormatRow("LV/%d", s.attackRating));
    if (s.range) row("Spec. RNG:  \r", FormatRow("%d", s.range));
    const char* const attacks[8] = {
        "Spec. Organic ATK:  \r",   "Spec. Nature ATK:  \r", "Spec. Flame ATK:  \r", "Spec. Frost ATK:  \r",
        "Spec. Lightning ATK:  \r", "Spec. Poison ATK:  \r", "Spec. Water ATK:  \r", "Spec. Wind ATK:  \r"};
    for (int r = 0; r < 8; ++r)
        if (s.resistPerLevel[r]) row(attacks[r], FormatRow("LV/%d", s.resistPerLevel[r]));
    if (s.lifeAdd) row("Max HP Boost:  \r", FormatRow("LV/%d", s.lifeAdd));
    if (s.manaAdd) row("Max MP Boost:  \r", FormatRow("LV/%d", s.manaAdd));
    if (!orb) {
        if (s.lifeRegen != 0.0f) row("Phục hồi HP:  \r", FormatRow("%.1f", double(s.lifeRegen)));
        if (s.manaRegen != 0.0f) row("Phục hồi MP:  \r", FormatRow("%.1f", double(s.manaRegen)));
        if (s.staminaRegen != 0.0f) row("Phục hồi STM:  \r", FormatRow("%.1f", double(s.staminaRegen)));
    }
}

// Adds the price rows for the window that is open, then the marks. The mode selects the kind of
// price: 1 for buying, 2 for selling, 3 for a personal shop.
void ItemInfoBox::AddPriceRows(sITEM* caller, int mode, int slotIndex) {
    const sITEMINFO& a = item.info;
    // A price of zero or below reads "Free".
    auto gold = [](int64_t price) {
        return price > 0 ? FormatRow("%s Gold", FormatNumberCommas(price)) : std::string("Free");
    };
    if (ShopWindow::isOpen) {
        AddBlankRow();
        if (a.price && caller->itemCode != 0x08040100 && caller->itemCode != 0x08040200) {
            if (mode == 2) {
                // The sale price is calculated from the caller's record and stored back into it,
                // so showing the tooltip in this mode changes the caller's item.
                CalcItemPrice(caller, ItemInfoWindow::priceValues);
                caller->salePrice = ItemInfoWindow::priceValues[1];
                AddRow("Giá bán  \r", WHITE, gold(caller->salePrice), WHITE);
            } else if (mode == 1) {
                AddRow("Giá:  \r ", WHITE, gold(ShopWindow::PriceWithTax(a.price)), WHITE);
            }
        }
    }
    if (mode == 3 && (PersonalShopWindow::isOpen || PersonalShopViewWindow::isOpen)) {
        AddBlankRow();
        // This price comes from the shop window's hovered entry, not from the item record.
        AddRow("The Price: \r", WHITE, gold(PersonalShopViewWindow::hoveredPrice), WHITE);
    }
    // This code is left out of the shop prices above; its price field is shown as an amount of
    // gold whether or not a shop is open.
    if (caller->itemCode == 0x08040100) {
        AddBlankRow();
        AddRow(FormatRow("%d Gold", a.price), WHITE, "", WHITE);
    }
    auto mark = [this](const char* text) {
        AddBlankRow();
        AddPlainRow(text, WHITE);
        SetLineColour(NOT_MET, 0, -1);
    };
    if (a.originMark == 1) mark("Copied Item\r");
    if (a.originMark == 2) mark("Gift Item\r");
    // Counted from the array itself, so the bounds test below follows its declared size.
    const int slots =
        static_cast<int>(sizeof PersonalShopWindow::prices / sizeof PersonalShopWindow::prices[0]);
    // Mend: the slot index is the caller's; one outside the price slots would read past them.
    if (mode == 2 && slotIndex >= 0 && slotIndex < slots && PersonalShopWindow::prices[slotIndex])
        mark("Đang bán\r");
}

// Fills the socket texts and picks the gem pictures. Each socket owns three consecutive texts:
// title, grade and bonus, so the second socket uses 3, 4 and 5. SetItem must have reset
// socketCount and gemImageIndex beforehand.
void ItemInfoBox::AddSocketRows(const sITEMINFO& a) {
    if (a.socketState[0]) AddRow("\n\n ", WHITE, "\n\n ", WHITE);
    // The text objects outlive the item, so all are emptied first; a socket that is missing or has
    // no gem would otherwise keep old words.
    for (const std::shared_ptr<Text>& text : socketTexts)
        if (text) text->SetText(std::string());
    for (int k = 0; k < 2; ++k) {
        if (!a.socketState[k]) continue;
        ++socketCount;
        const int type = a.socketStat[k] - 1001; // 0..4 for the five socket colours
        const bool knownType = type >= 0 && type < 5;
        // Pictures 0 to 14 are three grades for each of five colours, so a colour starts at three
        // times its type: type 1002 starts at 3.
        if (knownType) gemImageIndex[k] = 3 * type;
        const uint32_t gem = a.socketStone[k];
        const char* grade = nullptr;
        // Only the twenty gem codes of the table change the grade and the picture.
        if (Family(gem) == 0x03130000 && (gem & 0xFF) == 0) {
            const int index = static_cast<int>((gem >> 8) & 0xFF); // 0x01..0x14
            if (index >= 0x01 && index <= 0x0F) {
                // Codes run in groups of three per colour. Gem 0x03130500 has index 5, so step is
                // 1 and the grade "+10"; in a 1002 socket the picture becomes 3 + 1 = 4.
                const int step = (index - 1) % 3; // +5, +10, +15
                const char* const grades[3] = {"+5", "+10", "+15"};
                grade = grades[step];
                // Without a known socket colour there is no starting picture, so the index stays
                // at -1.
                if (gemImageIndex[k] >= 0) gemImageIndex[k] += step;
            } else if (index >= 0x10 && index <= 0x14) {
                grade = "+25";
                // The top grade has its own pictures, 15 to 19, chosen by the gem alone: index
                // 0x14 gives 19. This replaces the picture set from the socket type.
                gemImageIndex[k] = 15 + (index - 0x10);
            }
        }
        Text* title = socketTexts[3 * k].get();
        Text* gradeText = socketTexts[3 * k + 1].get();
        Text* bonusText = socketTexts[3 * k + 2].get();
        // Set before the type check, so a gem in a socket of unknown type still shows its grade,
        // and before the suffix is appended, because SetText replaces the text.
        if (gradeText && grade) gradeText->SetText(std::string(grade));
        if (!knownType) continue;
        if (title) {
            title->colour = HEADER;
            title->SetText(std::string(SocketTitles[type]));
        }
        // An empty socket shows only its title.
        if (!gem) continue;
        if (gradeText) gradeText->AppendText(SocketSuffixes[type]);
        if (!bonusText) continue;
        // The three bonuses share one text and each SetText replaces the last, so the final
        // non-zero one in the order HP, MP, STM is what remains.
        if (a.socketExtra[k][0]) bonusText->SetText(FormatRow("Increase HP %d", a.socketExtra[k][0]));
        if (a.socketExtra[k][1]) bonusText->SetText(FormatRow("Increase MP %d", a.socketExtra[k][1]));
        if (a.socketExtra[k][2]) bonusText->SetText(FormatRow("Increase STM %d", a.socketExtra[k][2]));
    }
}

} // namespace UI
