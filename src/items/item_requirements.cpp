// Whether the player may use an item: its time, level and stat requirements with the socket and
// relic bonuses, the class rules of costumes, armour and robes, and the force orbs' level ranges.
#include "base/shell_state.h"
#include "items/inventory.h"
#include "items/stat_bonus.h"
#include "items/inventory_pages.h"
#include "items/timed_item_list.h"
#include "messages/timed_items.h"
#include "gamedata/unit_info.h"
#include "items/relic_mask.h"

#include <bit>

int32_t RelicMask = 0;

namespace {

constexpr uint32_t RING_LEVEL_LIMITED = 0x03053000;
constexpr int RING_LEVEL_MAX = 120;

// The costume item numbers that one sex of classes may not wear, in these kind families.
constexpr uint32_t CostumeFamilies[] = {0x02010000, 0x02050000, 0x02060000,
                                        0x02070000, 0x02100000, 0x02110000};
constexpr uint32_t MaleCostumeNumbers[] = {0x2F00, 0x3000, 0x3300, 0x3400, 0x3700, 0x3800, 0x3B00,
                                           0x3C00, 0x4300, 0x4600, 0x5200, 0x5300, 0x5C00, 0x6500,
                                           0x6600, 0x6900, 0x6A00, 0x6D00, 0x6E00};
constexpr uint32_t FemaleCostumeNumbers[] = {0x3100, 0x3200, 0x3500, 0x3600, 0x3900, 0x3A00, 0x3D00,
                                             0x3E00, 0x4400, 0x4700, 0x5400, 0x5500, 0x5D00, 0x6700,
                                             0x6800, 0x6B00, 0x6C00, 0x6F00, 0x7000};

// Force orbs' level ranges: the orb's number in one of two lists picks a row.
struct LevelRange {
    int minimum, maximum;
};
// Both ends of a range are allowed. OrbNumbersLow reaches rows 0 to 13 and OrbNumbersHigh rows 12
// to 25, so a change to row 12 or 13 touches orbs of both lists.
constexpr LevelRange OrbLevelRanges[26] = {
    {1, 19},   {1, 29},   {1, 39},   {1, 49},   {50, 200}, {50, 200}, {50, 200}, {50, 200}, {50, 200},
    {50, 200}, {50, 200}, {50, 200}, {1, 19},   {1, 29},   {1, 39},   {1, 49},   {50, 200}, {50, 200},
    {60, 200}, {70, 200}, {80, 200}, {80, 200}, {90, 200}, {90, 200}, {1, 200},  {1, 200},
};
constexpr uint32_t OrbNumbersLow[14] = {0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700,
                                        0x0800, 0x0900, 0x0A00, 0x0B00, 0x0C00, 0x0D00, 0x0E00};
constexpr uint32_t OrbNumbersHigh[14] = {0x1500, 0x1600, 0x1700, 0x1800, 0x1900, 0x2A00, 0x2B00,
                                         0x2C00, 0x2D00, 0x2E00, 0x2F00, 0x3000, 0x3100, 0x3200};

template <size_t N> bool Listed(const uint32_t (&list)[N], uint32_t value) {
    for (uint32_t v : list)
        if (v == value) return true;
    return false;
}

bool FemaleClass(int classCode) {
    return classCode == 3 || classCode == 5 || classCode == 8 || classCode == 9 || classCode == 11;
}
bool MaleClass(int classCode) {
    return classCode == 1 || classCode == 2 || classCode == 4 || classCode == 6 || classCode == 7 ||
           classCode == 10;
}
bool RobeClass(int classCode) {
    return classCode == 7 || classCode == 8 || classCode == 10;
}

// The level range of a force orb, null for any other item or an orb of no listed number.
const LevelRange* OrbRange(uint32_t code) {
    if (ItemCodeFamily(code) != FAMILY_FORCE_ORB) return nullptr;
    const uint32_t number = code & 0xFFFF;
    // Number 0x0500 is entry 4 of the low list and gets row 4, levels 50 to 200; 0x1500 is entry 0
    // of the high list and gets row 12, levels 1 to 19. The last high entry, 13, lands on row 25,
    // the end of the table.
    const uint32_t* list = number <= 0x14FF ? OrbNumbersLow : OrbNumbersHigh;
    for (int i = 0; i < 14; ++i)
        if (list[i] == number) return &OrbLevelRanges[number <= 0x14FF ? i : i + 12];
    return nullptr;
}

// True when the class, or for one ring the level, rules the item out, whatever the player's stats
// are.
bool ClassForbids(const smUNITINFO& player, uint32_t code) {
    const int classCode = player.classCode;
    if (code == RING_LEVEL_LIMITED && (player.level < 1 || player.level > RING_LEVEL_MAX)) return true;
    const int32_t signedCode = static_cast<int32_t>(code);
    const bool costumeFamily = Listed(CostumeFamilies, ItemCodeFamily(code));
    // The lists hold whole low halves ending in 00, so a code with a nonzero low byte matches none
    // of them.
    const uint32_t number = code & 0xFFFF;
    // The lists are named for the sex that may wear them, so the female classes are checked
    // against the male one.
    if (FemaleClass(classCode) &&
        ((costumeFamily && Listed(MaleCostumeNumbers, number)) || IsTimedItemOfGender(signedCode, 0)))
        return true;
    if (MaleClass(classCode) &&
        ((costumeFamily && Listed(FemaleCostumeNumbers, number)) || IsTimedItemOfGender(signedCode, 1)))
        return true;
    const uint32_t family = ItemCodeFamily(code);
    // The two class groups are refused different families: 0x02010000 stops classes 7, 8 and 10,
    // while 0x02050000 stops the rest, including a class code in neither sex's list.
    if (RobeClass(classCode))
        return family == 0x02010000 || family == 0x02060000 || IsTimedItemOfKind(signedCode, 0);
    return family == 0x02050000 || family == 0x02070000 || family == 0x03030000 ||
           IsTimedItemOfKind(signedCode, 1);
}

// The stats with the sockets' and the relics' bonuses fall short of a requirement.
bool RequirementFails(const smUNITINFO& player, const sITEMINFO& info) {
    if (IsTimedItemExpired(&info)) return true;
    // The level is compared bare; sockets and relics raise only the five stats below.
    if (player.level < info.reqLevel) return true;
    // Each of the three bits adds one point to each stat: a RelicMask of 0x203 has 0x2 and 0x200
    // set and gives 2, while its bit 0x1 does not count.
    const int relic = std::popcount(static_cast<uint32_t>(RelicMask) & (0x2u | 0x200u | 0x400u));
    const int32_t* bonus = CharacterBonus.socketBonus; // strength, health, talent, spirit, agility
    // Strength 60 with 3 from sockets and 2 from relics meets a requirement of 65 and fails one of
    // 66.
    return player.strength + bonus[0] + relic < info.reqStrength ||
           player.spirit + bonus[3] + relic < info.reqSpirit ||
           player.talent + bonus[2] + relic < info.reqTalent ||
           player.agility + bonus[4] + relic < info.reqAgility ||
           player.health + bonus[1] + relic < info.reqHealth;
}

} // namespace

// The verdict goes into cannotUse; the return value only says that there was an item. Without a
// player the flag keeps its earlier value.
int InventoryPages::CheckItemRequirements(sITEM* item) {
    if (!item) return 0;
    const smUNITINFO* player = PlayerInfo;
    if (!player) return 1;
    item->info.cannotUse =
        RequirementFails(*player, item->info) || ClassForbids(*player, item->info.code) ? 1 : 0;
    return 1;
}

int CheckAllRequirements() {
    const smUNITINFO* player = PlayerInfo;
    for (sITEM& item : InventoryPages::page1) {
        if (!item.inUse) continue;
        InventoryPages::CheckItemRequirements(&item);
        const LevelRange* range = player ? OrbRange(item.info.code) : nullptr;
        // Has to follow CheckItemRequirements, which rewrites cannotUse without looking at orb
        // ranges; in the other order this mark would be lost.
        if (range && (player->level < range->minimum || player->level > range->maximum))
            item.info.cannotUse = 1;
    }
    return 1;
}

// Works the answer out afresh without reading or changing cannotUse, and says yes when there is no
// player to measure against.
int CanUseItemNow(const sITEM* item) {
    if (!item) return 0;
    const smUNITINFO* player = PlayerInfo;
    if (!player) return 1;
    // For an orb with a listed number the level range alone decides; the stat and class tests
    // below are not reached.
    if (const LevelRange* range = OrbRange(item->info.code))
        return player->level >= range->minimum && player->level <= range->maximum;
    return !RequirementFails(*player, item->info) && !ClassForbids(*player, item->info.code);
}
