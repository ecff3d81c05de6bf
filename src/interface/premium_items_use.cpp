// What using a premium item does, by the use number of its entry in the item table: most start a
// timed item, some come in pairs; the rest are the instant services of premium_actions.cpp. The inventory
// consumes the item only when the use set the consume flag, so a refused use keeps the item.
#include "interface/message_box.h"
#include "interface/premium_state.h"
#include "items/item_services.h"
#include "skills/skill_services.h"
#include "units/unit.h"

namespace {

// One timed use: the item of a kind and, for a pair, a second item of the pair kind that is added
// only when the first was accepted.
struct TimedUse {
    int use;
    int kind, value, conflict, seconds;
    int pairKind = 0, pairValue = 0; // 0: no pair
    int petType = 0;                 // the player's pet type afterwards, 0 unchanged
};

constexpr int HOUR = 3600, HOURS3 = 10800, DAY = 86400, WEEK = 604800, DAYS30 = 2592000;

// clang-format off
constexpr TimedUse TimedUses[] = {
    {12, 1, 50, 1, DAY}, {14, 1, 50, 1, WEEK}, {121, 1, 50, 1, HOUR},
    {13, 2, 30, 0, DAY}, {15, 2, 30, 0, WEEK}, {123, 2, 50, 0, HOUR},
    {46, 2, 50, 0, DAY}, {47, 2, 50, 0, WEEK},
    {80, 2, 100, 0, DAY}, {81, 2, 100, 0, WEEK}, {87, 2, 100, 0, DAYS30}, {107, 2, 100, 0, HOUR},
    {19, 3, 0, 0, HOURS3}, {20, 3, 0, 0, DAY}, {124, 3, 0, 0, HOUR}, {137, 3, 0, 0, WEEK},
    {21, 4, 0, 0, HOURS3}, {22, 4, 0, 0, DAY}, {125, 4, 0, 0, HOUR}, {136, 4, 0, 0, WEEK},
    {24, 1, 20, 1, HOURS3, 2, 10}, {25, 1, 20, 1, DAY, 2, 10}, {26, 1, 20, 1, WEEK, 2, 10}, {27, 1, 20, 1, DAYS30, 2, 10},
    {28, 1, 30, 1, HOURS3, 2, 20}, {29, 1, 30, 1, DAY, 2, 20}, {30, 1, 30, 1, WEEK, 2, 20}, {31, 1, 30, 1, DAYS30, 2, 20},
    {32, 1, 40, 1, HOURS3, 2, 30}, {33, 1, 40, 1, DAY, 2, 30}, {34, 1, 40, 1, WEEK, 2, 30}, {35, 1, 40, 1, DAYS30, 2, 30},
    {66, 1, 50, 1, HOURS3, 2, 40}, {67, 1, 50, 1, DAY, 2, 40}, {68, 1, 50, 1, WEEK, 2, 40},
    {48, 5, 300, 0, WEEK}, {49, 5, 300, 0, DAYS30}, {64, 5, 500, 0, WEEK}, {65, 5, 500, 0, DAYS30},
    {50, 6, 30, 0, DAY}, {51, 6, 30, 0, WEEK}, {126, 6, 30, 0, HOUR},
    {52, 6, 10, 2, HOURS3, 2, 10}, {53, 6, 10, 2, DAY, 2, 10}, {54, 6, 10, 2, WEEK, 2, 10},
    {55, 6, 20, 2, HOURS3, 2, 20}, {56, 6, 20, 2, DAY, 2, 20}, {57, 6, 20, 2, WEEK, 2, 20},
    {58, 6, 30, 2, HOURS3, 2, 30}, {59, 6, 30, 2, DAY, 2, 30}, {60, 6, 30, 2, WEEK, 2, 30},
    {61, 6, 40, 2, HOURS3, 2, 40}, {62, 6, 40, 2, DAY, 2, 40}, {63, 6, 40, 2, WEEK, 2, 40},
    {69, 7, 30, 0, DAY}, {70, 7, 30, 0, WEEK}, {71, 7, 30, 0, HOURS3}, {88, 7, 30, 0, DAYS30}, {108, 7, 30, 0, HOUR},
    {99, 8, 30, 3, DAYS30, 0, 0, 1}, {103, 8, 30, 3, DAY, 0, 0, 1}, {109, 8, 30, 3, WEEK, 0, 0, 1}, {117, 8, 30, 3, HOUR, 0, 0, 1},
    {100, 9, 30, 3, DAYS30}, {104, 9, 30, 3, DAY}, {110, 9, 30, 3, WEEK}, {118, 9, 30, 3, HOUR},
    {101, 10, 30, 3, DAYS30}, {105, 10, 30, 3, DAY}, {111, 10, 30, 3, WEEK}, {119, 10, 30, 3, HOUR},
    {102, 11, 30, 3, DAYS30, 0, 0, 2}, {106, 11, 30, 3, DAY, 0, 0, 2}, {112, 11, 30, 3, WEEK, 0, 0, 2}, {120, 11, 30, 3, HOUR, 0, 0, 2},
    {127, 12, 0, 0, HOUR}, {128, 12, 0, 0, HOURS3}, {129, 12, 0, 0, DAY},
    {132, 13, 30, 0, DAY}, {133, 13, 30, 0, WEEK},
    {140, 18, 0, 0, WEEK}, {141, 19, 0, 0, WEEK}, {142, 20, 0, 0, WEEK}, {143, 21, 0, 0, WEEK},
    {144, 18, 0, 0, DAYS30}, {145, 19, 0, 0, DAYS30}, {146, 20, 0, 0, DAYS30}, {147, 21, 0, 0, DAYS30},
    {150, 14, 30, 0, HOURS3}, {151, 15, 30, 0, HOURS3}, {152, 16, 30, 0, HOURS3}, {153, 17, 30, 0, HOURS3},
};
// clang-format on

constexpr const char* PremiumNames[PREMIUM_KIND_MAX] = {"",
                                                        "Third Eyes",
                                                        "EXP Increase Potion",
                                                        "Vampiric Cuspid",
                                                        "Mana Recharging Potion",
                                                        "Might of awell",
                                                        "Mana Reduce Potion",
                                                        "Phoenix Pet",
                                                        "Rion (Rion)",
                                                        "Nepushisu (Nepsys)",
                                                        "Io (Io)",
                                                        "Mutu (Mute)",
                                                        "Dracula's Cuspid",
                                                        "Stamina Reduce potion",
                                                        "Wing of Babel ( 1st )",
                                                        "Wing of Babel ( 2st )",
                                                        "Wing of Babel ( 3st )",
                                                        "Wing of Babel ( 4st )",
                                                        "WareHouse Page",
                                                        "WareHouse Page",
                                                        "WareHouse Page",
                                                        "WareHouse Page"};

const TimedUse* FindTimedUse(int use) {
    for (const TimedUse& t : TimedUses)
        if (t.use == use) return &t;
    return nullptr;
}

int UseTimed(const TimedUse& t) {
    if (!PremiumItemWindow::AddTimedItem(t.kind, t.seconds, 0, PremiumNames[t.kind], t.value, t.conflict))
        return 0;
    if (t.pairKind)
        PremiumItemWindow::AddTimedItem(t.pairKind, t.seconds, 0, PremiumNames[t.pairKind], t.pairValue, 0);
    if (t.petType && PlayerUnit) PlayerUnit->smCharInfo.premiumAttack = static_cast<int16_t>(t.petType);
    return 1;
}

// The hair style of a hair use number, -1 for another number.
int HairStyle(int use) {
    if (use >= 16 && use <= 18) return use - 16;
    if (use >= 36 && use <= 45) return use - 33;
    return -1;
}

// The aging helper of a use number (0..5), -1 for another number.
int AgingHelper(int use) {
    if (use >= 73 && use <= 75) return use - 73;
    if (use >= 113 && use <= 115) return use - 110;
    return -1;
}

int ResetWithRecalc(int done) {
    if (done) InventoryWindow::RecalcCharacterStats(0);
    return done ? 1 : 0;
}

// The instant services; 1 when the item is to be consumed.
int UseInstant(int use) {
    if (const int style = HairStyle(use); style >= 0) return ChangeHair(style);
    if (const int helper = AgingHelper(use); helper >= 0) return UseAgingHelper(helper);
    if (use >= 76 && use <= 78) return MasterSkillTier(use - 75) ? 1 : 0;
    if (use >= 82 && use <= 86) return ResetWithRecalc(CharStatusWindow::ResetOneStat(use - 81));
    switch (use) {
    case 1:
        return ResetWithRecalc(CharStatusWindow::ResetStats(1));
    case 2:
        return SkillWindow::ResetSkills(1) ? 1 : 0;
    case 3: {
        const int stats = ResetWithRecalc(CharStatusWindow::ResetStats(1));
        const int skills = SkillWindow::ResetSkills(1);
        return stats || skills ? 1 : 0;
    }
    case 5:
    case 6:
    case 7: {
        const int started = StartPremiumSkill(use - 4);
        if (started && use == 5) InventoryWindow::RecalcCharacterStats(0);
        return started ? 1 : 0;
    }
    case 8:
        // The core is spent by the teleport itself, once a field was chosen.
        OpenTeleportChoice();
        return 0;
    case 9:
    case 23:
        return 1;
    case 79:
        // The ticket is spent here at once: the inventory must not consume it a second time.
        UseRemoteShopTicket();
        return 0;
    case 116:
        return UseGravityStone();
    default:
        return 0;
    }
}

} // namespace

int PremiumItemWindow::UseItem(int useNumber) {
    consumeFlag = 0;
    if (const TimedUse* t = FindTimedUse(useNumber))
        consumeFlag = UseTimed(*t) ? 1 : 0;
    else
        consumeFlag = UseInstant(useNumber);
    // A use that took effect starts the premium use lock, which the window's step counts down.
    if (consumeFlag) useLock = PREMIUM_USE_LOCK_STEPS;
    return consumeFlag;
}
