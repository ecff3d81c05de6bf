/*
 * Decides what a killed monster leaves and builds it in the caller's holder; nothing here lays
 * that item on the ground. A kill goes through numbered event rules, then the tower field's drop,
 * a weapon quest drop and at last the monster's own weighted table, and the first source that
 * makes an item ends the search. Each event rule passes its setting, level rule and roll before a
 * code is chosen and turned into an item from its definition. The rolls read the shared
 * DropSettings, and the own table also updates DropCounts and the occurrence counts kept in the
 * item definitions.
 */
#include "server/rules/monster_drops.h"

#include "base/random_range.h"
#include "gamedata/character_files.h"
#include "gamedata/item_definitions.h"
#include "server/core/player_info.h"
#include "server/log/server_logs.h"
#include "server/rules/item_grants.h"
#include "server/rules/quest_commands.h"
#include "server/rules/reward_rolls.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "win32.h"

#include <cstdlib>
#include <cstring>

// Zero until something fills it: the event rules and the event item then give nothing, while the
// own table works and keeps its chance of an empty drop.
sDROP_SETTINGS DropSettings = {};
sDROP_COUNTS DropCounts = {};

namespace {

// LEVEL_ANY must stay first: it is the zero value, which a table entry left without a rule would
// get.
enum LevelRule { LEVEL_ANY, LEVEL_A, LEVEL_B, LEVEL_NEAR, LEVEL_CLOSE, LEVEL_BELOW_120 };

constexpr int BOSS_DROP_EVENT = 100;
constexpr int EVENT_ITEM_RULE = 15;
// The last index of both DropSettings.events and EventLevelRules, so a new rule must raise this,
// DROP_EVENT_COUNT and the table together.
constexpr int LAST_EVENT_RULE = 22;
constexpr int TOWER_FIELD = 39;
constexpr int TOWER_DROP_CHANCE = 150;
constexpr uint32_t TOWER_DROP_CODE = 0x08040200;
constexpr int LEVEL_SPAN = 15, LOW_LEVEL = 20, LOW_SPAN = 8, NEAR_SPAN = 10, CLOSE_SPAN = 10;
constexpr int ITEM_LIMIT_LEVEL = 119;
constexpr int FIELD_LIMIT_SPLIT = 60;
constexpr uint32_t FOREST_BARRED_KIND = 0x0306;
constexpr int EMPTY_DROP_ROLL = 1000;

// The level rule of each event rule, by its number.
constexpr LevelRule EventLevelRules[DROP_EVENT_COUNT] = {
    LEVEL_ANY,  LEVEL_ANY, LEVEL_A,   LEVEL_A,   LEVEL_A,     LEVEL_A, LEVEL_B,         LEVEL_A,
    LEVEL_B,    LEVEL_B,   LEVEL_B,   LEVEL_B,   LEVEL_B,     LEVEL_A, LEVEL_A,         LEVEL_ANY,
    LEVEL_NEAR, LEVEL_A,   LEVEL_ANY, LEVEL_ANY, LEVEL_CLOSE, LEVEL_A, LEVEL_BELOW_120,
};

// One kill's facts, gathered once for all rules; span is the absolute level difference, so it does
// not tell which side is higher.
struct Kill {
    rsPLAYINFO* killer;
    smUNIT* monster;
    int playerLevel, monsterLevel, span;
};

// The low-level monsters get a tighter span under two of the rules. With a monster of level 10 and
// a player of level 19 the span is 9: LEVEL_A refuses it (over 8), while LEVEL_NEAR (up to 10) and
// LEVEL_B (up to 15) let it pass.
bool PassesLevelRule(LevelRule rule, const Kill& k) {
    switch (rule) {
    case LEVEL_A:
        return k.span <= LEVEL_SPAN && (k.monsterLevel >= LOW_LEVEL || k.span <= LOW_SPAN);
    case LEVEL_B:
        return k.span <= LEVEL_SPAN;
    case LEVEL_NEAR:
        return k.span <= LEVEL_SPAN && (k.monsterLevel >= LOW_LEVEL || k.span <= NEAR_SPAN);
    case LEVEL_CLOSE:
        return k.span <= CLOSE_SPAN;
    case LEVEL_BELOW_120:
        return k.playerLevel <= ITEM_LIMIT_LEVEL;
    default:
        return true;
    }
}

// The chance (in 1/10,000) an event rule's setting gives this kill.
int EventChance(int rule, const Kill& k) {
    // Widened: the configuration may set any chance, and a share of a large one must not wrap.
    const int64_t setting = DropSettings.events[rule];
    // Lower player levels get a share of the setting: 500 for a player of level 30 becomes 500 *
    // 60 / 100 = 300.
    if (rule == 16) {
        const int percent = k.playerLevel <= 19   ? 40
                            : k.playerLevel <= 39 ? 60
                            : k.playerLevel <= 59 ? 80
                                                  : 100;
        return static_cast<int>(setting * percent / 100);
    }
    // The level rule has already held the span to 10 or less; a span of exactly 10 gets the full
    // setting, a smaller one 30 percent of it.
    if (rule == 20) return static_cast<int>(k.span == CLOSE_SPAN ? setting : setting * 30 / 100);
    return static_cast<int>(setting);
}

// A field number outside the table counts as limit 0, so rule 11 then gives its lower code.
int FieldLevelLimit(int field) {
    return field >= 0 && field < FIELD_TABLE_SIZE ? FieldTable[field].MinLevel : 0;
}

bool InForest(const rsPLAYINFO* killer) {
    return killer->nField >= 0 && killer->nField < FIELD_TABLE_SIZE &&
           FieldTable[killer->nField].FieldType == FIELD_TYPE_FOREST;
}

// The item code an event rule gives once its chance and level rule passed (0: none); codeOnly
// when the item is the first row of its code whatever the second key.
uint32_t EventRuleCode(int rule, const Kill& k, bool* codeOnly) {
    static constexpr uint32_t Rule7[] = {0x08012B00, 0x08012C00, 0x08012D00, 0x08012E00,
                                         0x08012F00, 0x08013000, 0x08013100};
    // Inclusive upper bounds of a roll from 0 to 99, for the first six codes; 86 to 99 falls to
    // the seventh. A roll of 50 passes 14, 29 and 43, stops at 57 and gives index 3, 0x08012E00.
    static constexpr int Rule7Tops[] = {14, 29, 43, 57, 71, 85};
    static constexpr uint32_t Rule8[] = {0x03090900, 0x03090A00, 0x03090B00, 0x0A020A00};
    static constexpr uint32_t Rule10[] = {0x03090C00, 0x03090D00, 0x03090E00, 0x0A020B00};
    static constexpr uint32_t Rule13[] = {0x08014C00, 0x08014D00, 0x08014E00, 0x08014F00};
    *codeOnly = false;
    switch (rule) {
    case 2:
        return win_rand() % 10 < 7 ? 0x08080100 : 0x08080200;
    case 3:
        return 0x08011000;
    case 4:
        return 0x08010F00;
    case 5:
        return 0x08012A00;
    case 6:
        return 0x08013300;
    case 7: {
        const int r = win_rand() % 100;
        int i = 0;
        while (i < 6 && r > Rule7Tops[i])
            ++i;
        return Rule7[i];
    }
    case 8:
        *codeOnly = true;
        return Rule8[win_rand() % 4];
    case 9:
        return 0x08013400;
    case 10:
        *codeOnly = true;
        return Rule10[win_rand() % 4];
    case 11:
        *codeOnly = true;
        return FieldLevelLimit(k.killer->nField) < FIELD_LIMIT_SPLIT ? 0x08013500 : 0x08013600;
    case 12:
        return 0x08013700;
    case 13:
        return Rule13[(win_rand() % 100) / 25];
    case 14:
        return win_rand() % 10 < 7 ? 0x08080300 : 0x08080400;
    case 16:
        return win_rand() % 2 == 0 ? 0x08040300 : 0x08040400;
    case 17:
        return 0x08013200;
    case 18:
        return 0x08015000;
    case 19:
        return 0x08300100;
    case 20:
        return 0x08040500;
    case 21: {
        const int m = k.monsterLevel;
        if (m < 1) return 0;
        return m <= 19   ? 0x08010A00
               : m <= 39 ? 0x08010900
               : m <= 59 ? 0x08010800
               : m <= 79 ? 0x08010700
               : m <= 99 ? 0x08010600
                         : 0x08010500;
    }
    case 22:
        return 0x08015200;
    default:
        return 0;
    }
}

// The code the rule gives this kill after its setting, chance and level rule, 0 for none.
uint32_t RollEventRule(int rule, const Kill& k, bool* codeOnly) {
    *codeOnly = false;
    // Rule 1 has no level rule, and its setting only switches it on: rolls 0 to 3 give the first
    // code (4 in 100), 4 and 5 the second (2 in 100), the rest nothing.
    if (rule == 1) {
        if (!DropSettings.events[1]) return 0;
        const int r = win_rand() % 100;
        return r <= 3 ? 0x08010100 : r <= 5 ? 0x08010200 : 0;
    }
    if (rule == EVENT_ITEM_RULE) {
        const int chance = DropSettings.eventItemChance;
        if (chance <= 0 || win_rand() % DROP_ROLL >= chance) return 0;
        return PickEventItemForKill(k.killer, k.monster);
    }
    // Setting and level rule come before the roll, so a rule that cannot apply draws no random
    // number.
    if (DropSettings.events[rule] <= 0 || !PassesLevelRule(EventLevelRules[rule], k)) return 0;
    if (win_rand() % DROP_ROLL >= EventChance(rule, k)) return 0;
    return EventRuleCode(rule, k, codeOnly);
}

// False when the code has no definition; the caller then goes on to its next source instead of
// ending the kill with an empty holder.
bool MakeDefined(ItemHolder* out, uint32_t code, bool codeOnly, int job) {
    const sDEF_ITEMINFO* def = codeOnly ? FindItemDefinitionAnyKey(code) : FindItemDefinitionByCode(code);
    if (!def) return false;
    MakeItemFromDefinition(&out->item, def, job);
    StampGivenItem(&out->item);
    return true;
}

void MakeGoldDrop(ItemHolder* out, int amount) {
    MakeGoldItem(&out->item, amount);
    StampItemSerial(&out->item);
}

// Needs a positive dropTotalWeight, since the draw is taken modulo it; RollMonsterDrop checks that
// before calling.
int RollOwnTable(const Kill& k, ItemHolder* out) {
    const sMONSTER_INFO& info = k.monster->monsterInfo;
    // Keeps the walk inside the drops array whatever count the monster carries.
    const int count = info.dropCount > DROP_ENTRIES_MAX ? DROP_ENTRIES_MAX : info.dropCount;
    if (!DropSettings.emptyDropsOff && info.drops[0].itemCode == 0 &&
        win_rand() % EMPTY_DROP_ROLL < EMPTY_DROP_CHANCE)
        return 0;
    // The random number is shifted up seven bits and tick bits fill the gap, which widens the
    // range the weights can be drawn from: 3 with ticks 40 gives 384 | 10 = 394.
    const uint32_t draw = (static_cast<uint32_t>(win_rand()) << 7) | ((GetTickCount() >> 2) & 0x7F);
    const int64_t v = draw % static_cast<uint32_t>(info.dropTotalWeight);
    const sDROP_ENTRY* chosen = nullptr;
    int64_t start = 0;
    // Each entry owns the stretch of its weight after the ones before it. With weights 50, 30 and
    // 20, v = 60 lies in 50 to 79 and picks the second. If v lies past the last entry, nothing is
    // chosen and the kill gives nothing.
    for (int i = 0; i < count && !chosen; ++i) {
        if (v >= start && v < start + info.drops[i].weight) chosen = &info.drops[i];
        start += info.drops[i].weight;
    }
    if (!chosen || chosen->itemCode == 0) return 0;
    const uint32_t code = static_cast<uint32_t>(chosen->itemCode);
    if (code == ITEM_CODE_GOLD) {
        const int amount = RandomRange(chosen->moneyMin, chosen->moneyMax);
        MakeGoldDrop(out, amount);
        WriteBossMonsterLog(&k.monster->smCharInfo, BOSS_DROP_EVENT, out->item.name, k.killer);
        DropCounts.gold += amount;
        return 1;
    }
    sDEF_ITEMINFO* def = FindItemDefinitionByCode(code);
    if (!def) return 0;
    // Tested before the occurrence count, so a drop barred here does not use up one of a limited
    // item's occurrences.
    if (k.monster->smCharInfo.monsterCode == NO_DROP_MONSTER_CODE && (code >> 16) == FOREST_BARRED_KIND &&
        InForest(k.killer))
        return 0;
    // A limit of 0 or less means unlimited. The count lives in the definition, so all monsters
    // share it: with a limit of 3, the fourth draw of that item gives nothing.
    if (def->occurrenceLimit > 0) {
        if (def->occurrenceCount >= def->occurrenceLimit) return 0;
        ++def->occurrenceCount;
    }
    MakeItemFromDefinition(&out->item, def, 0);
    StampGivenItem(&out->item);
    WriteBossMonsterLog(&k.monster->smCharInfo, BOSS_DROP_EVENT, out->item.name, k.killer);
    ++DropCounts.items;
    return 1;
}

} // namespace

// The holder is zeroed before the other checks, so a caller that gets 0 for a missing killer or
// monster still has a blank one. The order of the sources is their priority, and the rules after a
// successful one are not rolled.
int RollMonsterDrop(rsPLAYINFO* killer, smUNIT* monster, ItemHolder* out) {
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    if (!killer || !monster) return 0;
    const sMONSTER_INFO& info = monster->monsterInfo;
    // The weighted draw needs entries and a positive total to draw in.
    if (info.dropCount <= 0 || info.dropTotalWeight <= 0) return 0;
    Kill k{killer, monster, killer->CharInfo.level, monster->smCharInfo.level, 0};
    k.span = std::abs(k.playerLevel - k.monsterLevel);
    for (int rule = 1; rule <= LAST_EVENT_RULE; ++rule) {
        bool codeOnly = false;
        const uint32_t code = RollEventRule(rule, k, &codeOnly);
        if (code && MakeDefined(out, code, codeOnly, 0)) return 1;
    }
    if (killer->nField == TOWER_FIELD && win_rand() % DROP_ROLL < TOWER_DROP_CHANCE &&
        MakeDefined(out, TOWER_DROP_CODE, false, 0))
        return 1;
    if (const uint32_t quest = RollWeaponQuestDrop(killer, monster)) {
        // Unlike the other drops, which are made for job 0, the quest item is made for the
        // killer's class.
        if (MakeDefined(out, quest, false, killer->CharInfo.classCode)) {
            WriteBossMonsterLog(&monster->smCharInfo, BOSS_DROP_EVENT, out->item.name, killer);
            return 1;
        }
    }
    // The kill's own event item goes to the ground beside whatever the table gives; a kill the
    // rules above paid, or a monster without a table, lays none.
    DropEventItemOnKill(monster);
    return RollOwnTable(k, out);
}

// The tick count chooses the kind: bits 4 and 5 are both clear for 16 of every 64 tick values,
// such as 64 to 79, and those give gold; 80 to 127 give an item.
int RollRandomDrop(ItemHolder* out) {
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    if (GetTickCount() & 0x30) {
        if (nItemDefs <= 0) return 0;
        const sDEF_ITEMINFO& def = ItemDefs[win_rand() % nItemDefs];
        // A unique item is not replaced by another draw: the call gives nothing.
        if (def.item.unique) return 0;
        MakeItemFromDefinition(&out->item, &def, 0);
        StampGivenItem(&out->item);
        return 1;
    }
    MakeGoldDrop(out, RandomRange(1, 100));
    return 1;
}
