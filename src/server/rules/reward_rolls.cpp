#include "server/rules/reward_rolls.h"

#include "gamedata/character_files.h"
#include "gamedata/item_definitions.h"
#include "server/core/player_info.h"
#include "server/players/ground_items.h"
#include "server/rules/item_grants.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdlib>
#include <cstring>

namespace {

struct RewardEntry {
    int32_t weight;
    uint32_t code;
};

constexpr int BOX_ROLL = 10000;

// The weights add to 10,800: the last two entries lie past every roll.
constexpr RewardEntry BoxAEntries[] = {
    {1000, 0x03060600}, {500, 0x03060600},  {1000, 0x03060700}, {1000, 0x03060800}, {1000, 0x03060900},
    {800, 0x03060A00},  {1000, 0x03061900}, {600, 0x03061900},  {1000, 0x03062A00}, {1000, 0x03062B00},
    {800, 0x03062C00},  {200, 0x03070100},  {400, 0x08021700},  {400, 0x08022E00},  {100, 0x08016600},
};
constexpr int BOX_A_STACK_FIRST = 10, BOX_A_STACK_LAST = 11, BOX_A_STACK = 30;

constexpr int BOX_B_ENTRIES = 8;
constexpr int BOX_B_STACK = 10;
constexpr RewardEntry BoxBRows[][BOX_B_ENTRIES] = {
    {{2000, 0x04010400},
     {2900, 0x080B0800},
     {1000, 0x08021300},
     {1500, 0x03060800},
     {1000, 0x03060800},
     {100, 0x080C0900},
     {50, 0x080B0800},
     {50, 0x080B1300}},
    {{2600, 0x04010400},
     {2620, 0x080B0800},
     {700, 0x08021300},
     {1000, 0x03060800},
     {1500, 0x03060700},
     {80, 0x080C0900},
     {50, 0x080B0800},
     {50, 0x080B1300}},
    {{2750, 0x04010400},
     {2400, 0x080B0800},
     {800, 0x08021200},
     {1500, 0x03060700},
     {1000, 0x03060600},
     {50, 0x080C0900},
     {750, 0x080B1500},
     {750, 0x080B1300}},
    {{2450, 0x04010300},
     {2850, 0x080B0800},
     {500, 0x08021200},
     {1500, 0x03060600},
     {1000, 0x03060500},
     {200, 0x080C0500},
     {750, 0x080B1500},
     {750, 0x080B1300}},
    {{2320, 0x04010300},
     {2000, 0x080B0800},
     {1500, 0x08021100},
     {1500, 0x03060400},
     {1000, 0x03060400},
     {180, 0x080C0500},
     {750, 0x080B1500},
     {750, 0x080B1300}},
    {{2850, 0x04010200},
     {2000, 0x080B0800},
     {1000, 0x08021100},
     {1500, 0x03060400},
     {1000, 0x03060400},
     {150, 0x080C0500},
     {750, 0x080B1500},
     {750, 0x080B1300}},
    {{2850, 0x080C0B00},
     {2000, 0x080B5100},
     {1500, 0x080B0A00},
     {1300, 0x080B5300},
     {400, 0x08111000},
     {300, 0x08111100},
     {200, 0x08113E00},
     {100, 0x08113F00}},
};
// The box codes' low halves that choose rows 1..6; any other chooses row 0.
constexpr uint32_t BoxBRowKeys[] = {0x0600, 0x0700, 0x0800, 0x0900, 0x0A00, 0x6600};

// Event items of a kill on the ground: the first whose figure is above the roll modulo 100.
constexpr RewardEntry KillDropEntries[] = {
    {20, 0x08090100}, {40, 0x08090200}, {60, 0x08090300},  {68, 0x08090400},
    {80, 0x08090500}, {95, 0x08090600}, {100, 0x08090700},
};
constexpr int KILL_DROP_ROLL = 1000, KILL_DROP_CHANCE = 20;

// Event items a kill earns: the first whose figure is above the roll. The fourth lies below the
// third and is never chosen.
constexpr RewardEntry KillPickEntries[] = {
    {1100, 0x08060100}, {1466, 0x08060200}, {2170, 0x08060300}, {1200, 0x08070100}, {3636, 0x08070200},
    {4340, 0x08070300}, {4990, 0x08060400}, {5290, 0x08060500}, {5940, 0x08070400}, {6240, 0x08070500},
    {6590, 0x08060500}, {6940, 0x08060600}, {7290, 0x08070500}, {7640, 0x08070600}, {7940, 0x08060600},
    {8320, 0x08060700}, {8620, 0x08070600}, {9000, 0x08070700}, {9500, 0x08060800}, {10000, 0x08070800},
};
constexpr int KILL_PICK_SPAN = 15, KILL_PICK_LOW_SPAN = 8, KILL_PICK_LOW_LEVEL = 20;

constexpr uint32_t GIFT_KIND_TABLE_2 = 0x6700, GIFT_KIND_TABLE_1 = 0x6900;

// The first entry whose running sum of weights is above the roll; `fallback` when none.
template <size_t N> int RunningSumWinner(const RewardEntry (&entries)[N], int roll, int fallback) {
    int sum = 0;
    for (size_t i = 0; i < N; ++i) {
        sum += entries[i].weight;
        if (sum > roll) return static_cast<int>(i);
    }
    return fallback;
}

template <size_t N> uint32_t FirstAboveFigure(const RewardEntry (&entries)[N], int roll) {
    for (const RewardEntry& e : entries)
        if (e.weight > roll) return e.code;
    return 0;
}

// Makes, stamps and sends the definition, with a stack count when above 0; 0 without one.
int GiveBoxItem(rsPLAYINFO* player, const sDEF_ITEMINFO* def, int stack) {
    if (!def) return 0;
    sITEMINFO item;
    std::memset(&item, 0, sizeof item);
    MakeItemFromDefinition(&item, def, 0);
    if (stack > 0) item.count = stack;
    // Its own identity whatever its family: the serial stamp alone leaves every item but gold and
    // potions with serial and checksum 0, which the client refuses (mend).
    StampGivenItem(&item);
    SendItemToPlayer(player, &item);
    return 1;
}

bool IsRewardBox(uint32_t boxCode) {
    return (boxCode >> 16) == REWARD_BOX_FAMILY;
}

} // namespace

int GiveRandomGiftItem(rsPLAYINFO* player, int32_t kind) {
    const uint32_t key = static_cast<uint32_t>(kind) & 0xFFFF;
    const sDROP_TABLE& table = GiftDropTables[key == GIFT_KIND_TABLE_2   ? 2
                                              : key == GIFT_KIND_TABLE_1 ? 1
                                                                         : 0];
    // Mend: a table whose weights add to nothing divided the draw by zero: it has nothing to choose
    // from and gives nothing.
    if (table.itemCounter <= 0 || table.totalWeight <= 0) return 1;
    const int count = table.count < 0 ? 0 : table.count > DROP_ENTRIES_MAX ? DROP_ENTRIES_MAX : table.count;
    for (int attempt = 0; attempt < table.itemCounter; ++attempt) {
        const uint32_t draw = (static_cast<uint32_t>(win_rand()) << 7) | ((GetTickCount() >> 2) & 0x7F);
        const int64_t r = draw % static_cast<uint32_t>(table.totalWeight);
        int64_t sum = 0;
        for (int i = 0; i < count; ++i) {
            const sDROP_ENTRY& e = table.entries[i];
            if (r >= sum && r < sum + e.weight) {
                const sDEF_ITEMINFO* def =
                    e.itemCode ? FindItemDefinitionByCode(static_cast<uint32_t>(e.itemCode)) : nullptr;
                if (!def) return 0;
                sITEMINFO item;
                std::memset(&item, 0, sizeof item);
                MakeItemFromDefinition(&item, def, 0);
                StampGivenItem(&item); // as a box item (mend)
                SendItemToPlayer(player, &item);
                return 1;
            }
            sum += e.weight;
        }
    }
    return 1;
}

int OpenRewardBoxA(rsPLAYINFO* player, uint32_t boxCode) {
    if (!player || !IsRewardBox(boxCode)) return 0;
    const int entry = RunningSumWinner(BoxAEntries, win_rand() % BOX_ROLL, 0);
    const bool stacked = entry == BOX_A_STACK_FIRST || entry == BOX_A_STACK_LAST;
    // Box A takes the first row of the code whatever its second key.
    return GiveBoxItem(player, FindItemDefinitionAnyKey(BoxAEntries[entry].code), stacked ? BOX_A_STACK : 0);
}

int OpenRewardBoxB(rsPLAYINFO* player, uint32_t boxCode) {
    if (!player || !IsRewardBox(boxCode)) return 0;
    int row = 0;
    for (size_t i = 0; i < sizeof BoxBRowKeys / sizeof BoxBRowKeys[0]; ++i)
        if ((boxCode & 0xFFFF) == BoxBRowKeys[i]) row = static_cast<int>(i) + 1;
    const int entry = RunningSumWinner(BoxBRows[row], win_rand() % BOX_ROLL, 0);
    return GiveBoxItem(player, FindItemDefinitionByCode(BoxBRows[row][entry].code),
                       entry == 0 ? BOX_B_STACK : 0);
}

int DropEventItemOnKill(smUNIT* monster) {
    if (!monster || win_rand() % KILL_DROP_ROLL >= KILL_DROP_CHANCE) return 0;
    const uint32_t code = FirstAboveFigure(KillDropEntries, win_rand() % 100);
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(code);
    if (!def || !monster->serverArea) return 0;
    ItemHolder holder;
    std::memset(&holder, 0, sizeof holder);
    MakeItemFromDefinition(&holder.item, def, 0);
    // The definition's roll leaves an event item without identity: picked up so, the client would
    // refuse it and no list would follow it (mend).
    StampGivenItem(&holder.item);
    holder.state = 1;
    GroundItemSlot* slot =
        AddGroundItem(monster->serverArea, &holder, monster->pX >> 8, monster->pY >> 8, monster->pZ >> 8, 1);
    if (!slot) return 0;
    BroadcastGroundItem(monster->serverArea, slot);
    return 1;
}

uint32_t PickEventItemForKill(const rsPLAYINFO* player, const smUNIT* monster) {
    if (!player || !monster) return 0;
    const int monsterLevel = monster->smCharInfo.level;
    const int d = std::abs(player->CharInfo.level - monsterLevel);
    if (d > KILL_PICK_SPAN || (monsterLevel < KILL_PICK_LOW_LEVEL && d > KILL_PICK_LOW_SPAN)) return 0;
    if (monster->placementKind == EVENT_PLACEMENT_KIND) return 0;
    return FirstAboveFigure(KillPickEntries, win_rand() % BOX_ROLL);
}
