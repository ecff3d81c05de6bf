// The premium items' instant services: the booster skills, the aging helpers, the hair, the
// skill-tier mastery, the remote shop, the gravity stone and the teleport core with its field list.
// The use numbers that reach them are sorted out in premium_items_use.cpp.
#include "interface/char_status.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "interface/premium_state.h"

#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "items/item_services.h"
#include "items/item_use.h"
#include "items/item_windows.h"
#include "messages/game_save.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "skills/skill_tables.h"
#include "sound/game_sound.h"
#include "world/field_record.h"
#include "world/warp_links.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr int MESSAGE_NOT_USABLE = 2, MESSAGE_LEVEL_TOO_LOW = 20, MESSAGE_BOOSTER_RUNS = 57;
constexpr int MESSAGE_HAIR_REFUSED = 72, MESSAGE_AGING_HELPED = 82, MESSAGE_TIER_MASTERED = 83;
constexpr int MESSAGE_GRAVITY_FULL = 84, MESSAGE_GRAVITY_ADDED = 85;
constexpr int SOUND_USED = 25, SOUND_VOLUME = 400;
constexpr int GRAVITY_STONES_MAX = 5;
constexpr int TIER_SKILLS = 4;
constexpr int WINDOW_SHOP = 2;
constexpr int USE_TELEPORT_CORE = 8;
// The remote-shop ticket: its use goes through confirm box 44, so no premium row names it.
constexpr uint32_t REMOTE_SHOP_TICKET = 0x080B3A00;

struct PremiumBooster {
    uint32_t code;
    int seconds;
};
constexpr PremiumBooster PremiumBoosters[] = {{0x09080001, 30}, {0x09080002, 3600}, {0x09080003, 3600}};

// The maturing steps of each aging helper; 0 ends the list. Helper 1 picks its step by the
// left-hand item, see UseAgingHelper.
constexpr int AgingHelperSteps[6][2] = {{100, 101}, {0, 0}, {104, 0}, {107, 0}, {106, 0}, {105, 0}};

struct TeleportRow {
    int field, minLevel;
};
constexpr TeleportRow TeleportTable[TELEPORT_ROWS] = {
    {20, 0},  {19, 0},  {17, 0},   {0, 0},    {2, 0},    {4, 110},  {5, 0},    {7, 0},    {8, 0},
    {10, 0},  {11, 55}, {12, 55},  {25, 55},  {24, 55},  {26, 65},  {13, 40},  {14, 50},  {15, 60},
    {22, 70}, {23, 75}, {42, 80},  {34, 70},  {27, 80},  {28, 85},  {29, 90},  {31, 90},  {35, 90},
    {36, 90}, {37, 95}, {38, 100}, {40, 100}, {41, 100}, {43, 102}, {44, 110}, {46, 120},
};

constexpr int ARROW_TOP = 366, ARROW_BOTTOM = 384;
constexpr int LEFT_ARROW_X = 101, LEFT_ARROW_RIGHT = 119;
constexpr int RIGHT_ARROW_X = 331, RIGHT_ARROW_RIGHT = 349;

int CoreUserLevel() {
    return PlayerInfo ? PlayerInfo->level : 0;
}

// The first carried bag item that matches; the premium window is told the use number only.
template <typename Match> sITEM* FindCarriedPremium(Match match) {
    for (sITEM& item : InventoryWindow::page1)
        if (item.inUse && match(item.info.code)) return &item;
    return nullptr;
}

const sITEM* WornPremiumTarget(int position) {
    if (position < 1 || position > EQUIP_SLOT_COUNT) return nullptr;
    const int index = EquipSlotTable[position - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return nullptr;
    const sITEM& item = InventoryWindow::page1[index - 1];
    return item.inUse ? &item : nullptr;
}

int OpenTeleportFieldPage() {
    char file[96];
    std::snprintf(file, sizeof file, "image\\Dovarada\\help\\haTeleport_Field[%d].sin",
                  PremiumState.teleportChoice + 1);
    return HelpBoxWindow::OpenBox(HELP_BOX_PREMIUM, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS,
                                  HELP_LAYOUT_ROWS, HELP_BOX_COLOUR, file);
}

} // namespace

int OnTeleportArrow(int x, int y, int side) {
    const int left = side == 0 ? LEFT_ARROW_X : RIGHT_ARROW_X;
    const int right = side == 0 ? LEFT_ARROW_RIGHT : RIGHT_ARROW_RIGHT;
    return x >= left && x <= right && y >= ARROW_TOP && y <= ARROW_BOTTOM ? 1 : 0;
}

int CanUsePremiumNow() {
    const bool busy = TradeWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen ||
                      SmeltingWindow::isOpen || ManufactureWindow::isOpen || ItemResetWindow::isOpen ||
                      SocketWindow::isOpen || CompoundWindow::isOpen || WarehouseWindow::isOpen ||
                      PersonalShopWindow::isOpen || PersonalShopViewWindow::isOpen ||
                      HelpBoxWindow::IsOpen() || MessageBoxWindow::boxOpen;
    return busy ? 0 : 1;
}

int StartPremiumSkill(int n) {
    if (n < 1 || n > static_cast<int>(std::size(PremiumBoosters))) return 0;
    const PremiumBooster& b = PremiumBoosters[n - 1];
    // A full running list would take the item and start nothing.
    if (CheckRunningSkill(b.code) || !FindFreeRunningSlot()) {
        MessageBoxWindow::ShowMessage(MESSAGE_BOOSTER_RUNS);
        return 0;
    }
    SkillRecord record = {};
    if (const SkillRecord* tpl = FindSkillTemplate(b.code)) record = *tpl;
    record.dwCode = b.code;
    record.nDurationSec = b.seconds;
    return AddRunningSkill(&record);
}

int UseAgingHelper(int n) {
    if (n < 0 || n >= static_cast<int>(std::size(AgingHelperSteps))) return 0;
    int steps[2] = {AgingHelperSteps[n][0], AgingHelperSteps[n][1]};
    if (n == 1) {
        // Mend: the shield (0x0204) and the orb (0x0303) are both worn in the left hand, so asking
        // the right hand for them would never match; the left hand is the one the helper serves.
        const sITEM* left = WornPremiumTarget(2);
        const uint32_t category = left ? left->info.code >> 16 : 0;
        steps[0] = category == 0x0204 ? 102 : category == 0x0303 ? 103 : 0;
    }
    if (!steps[0]) return 0;
    for (int step : steps)
        if (step) AddEquippedAgingCount(step, 1);
    MessageBoxWindow::ShowMessage(MESSAGE_AGING_HELPED);
    return 1;
}

int ChangeHair(int style) {
    if (ChangeHeadModel(style)) return 1;
    MessageBoxWindow::ShowMessage(MESSAGE_HAIR_REFUSED);
    return 0;
}

int MasterSkillTier(int tier) {
    if (tier < 1 || tier > 3) return 0;
    int raised = 0;
    for (int row = (tier - 1) * TIER_SKILLS + 1; row <= tier * TIER_SKILLS; ++row) {
        SkillRecord& r = PlayerSkillList[row];
        if (r.nLevel <= 0 || r.nMastery >= SKILL_MASTERY_FULL) continue;
        r.nMastery += SKILL_MASTERY_FULL;
        ++raised;
    }
    // A tier already mastered gains nothing: the item is kept rather than spent for nothing.
    if (!raised) return 0;
    MessageBoxWindow::ShowMessage(MESSAGE_TIER_MASTERED);
    PlayInterfaceSound(SOUND_USED, SOUND_VOLUME);
    SkillWindow::UpdateSkillCharge();
    InventoryWindow::RecalcCharacterStats(0);
    return raised;
}

int ToggleRemoteShop() {
    if (ShopWindow::isOpen) {
        ShopWindow::isOpen = 0;
        PremiumState.remoteShop = 0;
        return 1;
    }
    PremiumState.remoteShop = 1;
    InterfaceMainBar::OpenWindow(WINDOW_SHOP, 0, 0);
    return 1;
}

int UseRemoteShopTicket() {
    sITEM* ticket = FindCarriedPremium([](uint32_t code) { return code == REMOTE_SHOP_TICKET; });
    // Without the ticket nothing was paid for the shop.
    if (!ticket || !ConsumeWithMarker(ticket, USE_MARKER_PREMIUM)) return 0;
    SaveGame();
    return ToggleRemoteShop();
}

int UseGravityStone() {
    if (GravityStoneCount >= GRAVITY_STONES_MAX) {
        MessageBoxWindow::ShowMessage(MESSAGE_GRAVITY_FULL);
        return 0;
    }
    MessageBoxWindow::ShowMessage(MESSAGE_GRAVITY_ADDED);
    ++GravityStoneCount;
    // The status window recomputes the stats first, then lays the stones on the limit.
    CharStatusWindow::RecalcWeightLimit();
    return 1;
}

// ---- The teleport core ----

int TeleportField(int number, int* minLevel) {
    if (number < 1 || number > TELEPORT_ROWS) return 0;
    if (minLevel) *minLevel = TeleportTable[number - 1].minLevel;
    return TeleportTable[number - 1].field;
}

int OpenTeleportChoice() {
    if (!CanUsePremiumNow()) return 0;
    PremiumState.subState = PREMIUM_TELEPORT_CHOICE;
    OpenTeleportFieldPage();
    return 1;
}

int StepTeleportChoice(int step) {
    if (PremiumState.subState != PREMIUM_TELEPORT_CHOICE) return 0;
    int choice = PremiumState.teleportChoice + step;
    if (choice < 0) choice = 0;
    if (choice > TELEPORT_PAGES - 1) choice = TELEPORT_PAGES - 1;
    PremiumState.teleportChoice = static_cast<int16_t>(choice);
    OpenTeleportFieldPage();
    return 1;
}

int ChooseCoreTeleport(int row) {
    const int number = row + 10 * PremiumState.teleportChoice;
    PremiumState.teleportNumber = static_cast<int16_t>(row >= 1 && number <= TELEPORT_ROWS ? number : 0);
    return PremiumState.teleportNumber;
}

int TeleportWithCore() {
    const int number = PremiumState.teleportNumber;
    if (number < 1 || number > TELEPORT_ROWS) return 0;
    int minLevel = 0;
    const int field = TeleportField(number, &minLevel);
    if (GetPlayerFieldType() == FIELD_TYPE_ROOM) {
        MessageBoxWindow::ShowMessage(MESSAGE_NOT_USABLE);
        return 0;
    }
    if (CoreUserLevel() < minLevel) {
        MessageBoxWindow::ShowMessage(MESSAGE_LEVEL_TOO_LOW);
        return 0;
    }
    sITEM* core =
        FindCarriedPremium([](uint32_t code) { return PremiumKindOfCode(code) == USE_TELEPORT_CORE; });
    // The warp is what the core pays for: without a core to spend there is none.
    if (!core) return 0;
    PremiumState.teleportNumber = 0;
    WarpToField(field);
    ConsumeWithMarker(core, USE_MARKER_PREMIUM);
    return 1;
}

const char* CarriedTeleportCoreName() {
    const sITEM* core =
        FindCarriedPremium([](uint32_t code) { return PremiumKindOfCode(code) == USE_TELEPORT_CORE; });
    return core ? core->info.name : "";
}

int ClearPremiumTeleport() {
    PremiumState.subState = 0;
    PremiumState.teleportNumber = 0;
    return 1;
}

int PremiumItemWindow::LButtonDown(int x, int y) {
    if (PremiumState.subState != PREMIUM_TELEPORT_CHOICE) return 1;
    if (OnTeleportArrow(x, y, 0)) StepTeleportChoice(-1);
    if (OnTeleportArrow(x, y, 1)) StepTeleportChoice(1);
    return 1;
}
