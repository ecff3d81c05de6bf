// The inventory's right click: which window an item goes to, which item uses come first and
// which message refuses them; the premium items' kinds with their guards, the gift boxes'
// counters, the summons and the food.
#include "items/item_use.h"

#include "protocol/combat_relays.h"
#include "base/shell_state.h"
#include "clan/castle/siege_window.h"
#include "clan/clan_record.h"
#include "gamedata/motion_states.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/inventory_window.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "messages/game_save.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/progress_messages.h"
#include "interface/player_state.h"
#include "skills/skill_services.h"
#include "skills/skill_use_steps.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "widgets/grand_fury.h"
#include "world/play_rules.h"
#include "world/warp_links.h"
#include "world/world_input.h"
#include "world/world_services.h"
#include "world/field_record.h"

#include <cstring>

int32_t GiftUseCounts[GIFT_COUNTERS] = {};
const int32_t GiftUseLimits[GIFT_COUNTERS] = {1000, 500, 1000};
int32_t SummonActive = 0;

namespace {

constexpr int RC_MESSAGE_NO_ROOM = 0, RC_MESSAGE_OVERWEIGHT = 1, RC_MESSAGE_NOT_USABLE = 2,
              RC_MESSAGE_NO_GOLD = 3;
constexpr int RC_MESSAGE_CLAN_FLAG = 19, RC_MESSAGE_BELOW_20 = 20;
constexpr int RC_MESSAGE_MALE_ONLY = 35, RC_MESSAGE_FEMALE_ONLY = 36;
constexpr int RC_MESSAGE_SAME_KIND_RUNS = 57;
constexpr int RC_MESSAGE_NOT_TOGETHER = 68, RC_MESSAGE_SUMMON_ACTIVE = 69;
constexpr int RC_MESSAGE_BELOW_10 = 79, RC_MESSAGE_NOT_MATURING = 80, RC_MESSAGE_NO_MATURED_SKILL = 81;
constexpr int RC_SOUND_USED = 25, RC_SOUND_VOLUME = 400;
constexpr int RC_CONFIRM_REMOTE_SHOP = 44;
constexpr int RC_PREMIUM_KIND_REMOTE_SHOP = 79;
constexpr int RC_CASTLE_FIELD = 33, RC_ARENA_FIELD_KIND = 23;
constexpr int RC_SUMMON_LOCK_STEPS = 70;
constexpr uint32_t RC_GIFT_VOUCHER = 0x08040100;

uint32_t Family16(uint32_t code) {
    return code >> 16;
}
uint32_t Low16(uint32_t code) {
    return code & 0xFFFFu;
}
int PlayerLevel() {
    return PlayerInfo ? PlayerInfo->level : 0;
}
bool InTown() {
    return GetPlayerFieldType() == FIELD_TYPE_TOWN;
}
bool Running(uint32_t skill) {
    return SkillWindow::IsSkillRunning(skill) != 0;
}
bool UsePending() {
    return InventoryWindowState.holdLock > 0;
}
void Refuse(int row) {
    MessageBoxWindow::ShowMessage(row);
}
int PlayerMotionState() {
    return PlayerUnit ? skill_use::MotionState(PlayerUnit) : 0;
}
// The clan's status as the clan service gave it: "1" for a clan whose members may use its items.
bool ClanStatusReady() {
    return cldata.stats[0] == '1';
}
bool SiegeRunning() {
    return SiegeWindow::castle.state == CASTLE_SIEGE_ON;
}

// ---- The premium code table ----

enum PremiumCheck {
    CHECK_NONE,
    CHECK_GUARD,         // refused while a premium kind of the guard runs
    CHECK_SKILL_RUNS,    // refused with message 2 while the row's skill runs
    CHECK_WORN_MATURING, // refused with message 80 unless the worn item at the position matures
    CHECK_MATURED_SKILL, // refused with message 81 unless a skill of the group is still maturing
    CHECK_LEVEL,         // refused below the level with the row's message
};

// The running premium kinds a guard stands for; the last guard covers four kinds.
struct PremiumGuard {
    int kinds[4];
};
constexpr PremiumGuard PremiumGuards[] = {
    {{1}}, {{2}}, {{3}}, {{4}}, {{6}}, {{12}}, {{13}}, {{14}}, {{15}}, {{16}}, {{17}}, {{18, 19, 20, 21}},
};

struct PremiumRow {
    uint32_t first, last; // codes, in steps of 0x100
    int firstKind;        // the kind of `first`; the next codes take the next kinds
    PremiumCheck check;
    int value;   // the guard (1..12), the skill, the first worn position, the skill group or the level
    int message; // for CHECK_LEVEL
    int silent;  // a refusal that shows nothing
};
// clang-format off
constexpr PremiumRow PremiumRows[] = {
    {0x080B0100, 0x080B0300, 1, CHECK_NONE, 0, 0, 0},
    {0x080B0500, 0x080B0500, 5, CHECK_NONE, 0, 0, 0},
    {0x080B0600, 0x080B0600, 6, CHECK_SKILL_RUNS, 0x09080003, 0, 0},
    {0x080B0700, 0x080B0700, 7, CHECK_SKILL_RUNS, 0x09080002, 0, 0},
    {0x080B0800, 0x080B0B00, 8, CHECK_NONE, 0, 0, 0},
    {0x080B0C00, 0x080B0C00, 12, CHECK_GUARD, 1, 0, 0},
    {0x080B0E00, 0x080B0E00, 14, CHECK_GUARD, 1, 0, 0},
    {0x080B5E00, 0x080B5E00, 121, CHECK_GUARD, 1, 0, 0},
    {0x080B0D00, 0x080B0D00, 13, CHECK_GUARD, 2, 0, 0},
    {0x080B0F00, 0x080B0F00, 15, CHECK_GUARD, 2, 0, 0},
    {0x080B3B00, 0x080B3B00, 80, CHECK_GUARD, 2, 0, 0},
    {0x080B3C00, 0x080B3C00, 81, CHECK_GUARD, 2, 0, 0},
    {0x080B4200, 0x080B4200, 87, CHECK_GUARD, 2, 0, 0},
    {0x080B5F00, 0x080B5F00, 123, CHECK_GUARD, 2, 0, 0},
    {0x080B6000, 0x080B6000, 107, CHECK_GUARD, 2, 0, 0},
    {0x080B1000, 0x080B1200, 16, CHECK_NONE, 0, 0, 0},
    {0x080B1300, 0x080B1400, 19, CHECK_GUARD, 3, 0, 0},
    {0x080F0700, 0x080F0700, 137, CHECK_GUARD, 3, 0, 0},
    {0x080B6100, 0x080B6100, 124, CHECK_GUARD, 3, 0, 0},
    {0x080B1500, 0x080B1600, 21, CHECK_GUARD, 4, 0, 0},
    {0x080F0600, 0x080F0600, 136, CHECK_GUARD, 4, 0, 0},
    {0x080B6200, 0x080B6200, 125, CHECK_GUARD, 4, 0, 0},
    {0x080B1700, 0x080B1700, 23, CHECK_NONE, 0, 0, 0},
    {0x080C0100, 0x080C1600, 24, CHECK_NONE, 0, 0, 0},
    {0x080B1800, 0x080B1900, 46, CHECK_NONE, 0, 0, 0},
    {0x080B2A00, 0x080B2B00, 48, CHECK_NONE, 0, 0, 0},
    {0x080B2C00, 0x080B2C00, 50, CHECK_GUARD, 5, 0, 1},
    {0x080B2D00, 0x080B2D00, 51, CHECK_GUARD, 5, 0, 0},
    {0x080B6300, 0x080B6300, 126, CHECK_GUARD, 5, 0, 0},
    {0x080C2A00, 0x080C3500, 52, CHECK_NONE, 0, 0, 0},
    {0x080B2E00, 0x080B2F00, 64, CHECK_NONE, 0, 0, 0},
    {0x080C1700, 0x080C1900, 66, CHECK_NONE, 0, 0, 0},
    {0x080B3000, 0x080B3200, 69, CHECK_NONE, 0, 0, 0},
    {0x080B3400, 0x080B3600, 73, CHECK_WORN_MATURING, 1, 0, 0},
    {0x080B3700, 0x080B3900, 76, CHECK_MATURED_SKILL, 1, 0, 0},
    {0x080B3D00, 0x080B4100, 82, CHECK_NONE, 0, 0, 0},
    {0x080B4300, 0x080B4300, 88, CHECK_NONE, 0, 0, 0},
    {0x080B4400, 0x080B4700, 99, CHECK_LEVEL, 10, RC_MESSAGE_BELOW_10, 0},
    {0x080B5100, 0x080B5400, 109, CHECK_LEVEL, 10, RC_MESSAGE_BELOW_10, 0},
    {0x080B5500, 0x080B5800, 103, CHECK_LEVEL, 10, RC_MESSAGE_BELOW_10, 0},
    {0x080B5900, 0x080B5C00, 117, CHECK_LEVEL, 10, RC_MESSAGE_BELOW_10, 0},
    {0x080B4C00, 0x080B4D00, 97, CHECK_NONE, 0, 0, 0},
    {0x080B4E00, 0x080B5000, 113, CHECK_WORN_MATURING, 8, 0, 0},
    {0x080B5D00, 0x080B5D00, 108, CHECK_NONE, 0, 0, 0},
    {0x080B6400, 0x080B6400, 116, CHECK_NONE, 0, 0, 0},
    {0x080B6500, 0x080B6500, 122, CHECK_NONE, 0, 0, 0},
    {0x080B6600, 0x080B6800, 127, CHECK_GUARD, 6, 0, 0},
    {0x080B6900, 0x080B6A00, 130, CHECK_NONE, 0, 0, 0},
    {0x080B6B00, 0x080B6C00, 132, CHECK_GUARD, 7, 0, 0},
    {0x080B6D00, 0x080B6E00, 134, CHECK_LEVEL, 20, RC_MESSAGE_BELOW_20, 0},
    {0x080C3900, 0x080C3900, 150, CHECK_GUARD, 8, 0, 0},
    {0x080C3A00, 0x080C3A00, 151, CHECK_GUARD, 9, 0, 0},
    {0x080C3B00, 0x080C3B00, 152, CHECK_GUARD, 10, 0, 0},
    {0x080C3C00, 0x080C3C00, 153, CHECK_GUARD, 11, 0, 0},
    {0x080C4000, 0x080C4700, 140, CHECK_GUARD, 12, 0, 0},
};
// clang-format on
// The remote-shop ticket asks first; it is refused in these fields.
constexpr uint32_t RC_REMOTE_SHOP_TICKET = 0x080B3A00;
constexpr int RemoteShopRefusedKinds[] = {3, 21, 29, 30, 33};
constexpr int RC_FIELD_TYPE_REMOTE_REFUSED = FIELD_TYPE_ROOM;

const PremiumRow* FindPremiumRow(uint32_t code) {
    for (const PremiumRow& row : PremiumRows)
        if (code >= row.first && code <= row.last && Low16(code - row.first) % 0x100 == 0) return &row;
    return nullptr;
}

bool GuardRuns(int guard) {
    if (guard < 1 || guard > static_cast<int>(std::size(PremiumGuards))) return false;
    for (int kind : PremiumGuards[guard - 1].kinds)
        if (kind && PremiumItemWindow::HasRunningKind(kind)) return true;
    return false;
}

// ---- Items of one group exclude each other ----

struct ExclusiveItem {
    uint32_t skill, item;
    int group;
};
constexpr ExclusiveItem ExclusiveItems[] = {
    {0x09020001, 0x080A0100, 1}, {0x09020002, 0x080A0200, 2}, {0x09020003, 0x080A0300, 3},
    {0x09080001, 0x080B0500, 1}, {0x09080002, 0x080B0600, 2}, {0x09080003, 0x080B0700, 3},
};

// 1 when another listed item of the same group runs.
bool ExcludedByRunningItem(uint32_t code) {
    for (const ExclusiveItem& used : ExclusiveItems) {
        if (used.item != code) continue;
        for (const ExclusiveItem& running : ExclusiveItems)
            if (running.group == used.group && running.item != code && Running(running.skill)) return true;
    }
    return false;
}

// ---- The gift boxes ----

bool IsGiftBox(uint32_t code) {
    return (code >= 0x08010500 && code <= 0x08010A00) || code == 0x08015200 ||
           (code >= 0x08016600 && code <= 0x08016A00);
}
int GiftCounter(uint32_t code) {
    switch (code) {
    case 0x08016800:
        return 0;
    case 0x08016900:
        return 1;
    case 0x08016A00:
        return 2;
    default:
        return -1;
    }
}
bool IsLetterItem(uint32_t code) {
    return (code >= 0x08012B00 && code <= 0x08013100) || code == 0x08012A00 || code == 0x08011000 ||
           (code >= 0x08013500 && code <= 0x08013700);
}

// ---- Step 5: the items used by code ----

void UseByCode(sITEM& item) {
    const uint32_t code = item.info.code;
    const uint32_t family = Family16(code);
    const uint32_t low = Low16(code);
    if ((family == 0x0806 || family == 0x0807) && item.info.count <= 1) {
        if (!PlayerInfo || PlayerInfo->money < 1000) {
            Refuse(RC_MESSAGE_NO_GOLD);
            return;
        }
        RevealPuzzlePiece(&item);
        return;
    }
    if (const int series = ForceOrbSeries(code)) {
        UseForceOrb(&item, series);
        return;
    }
    if (family == 0x0601) {
        // Mend: the arena lies in field 23; no field is of type 23 (the types are multiples of
        // 256), so the type's test never refused a scroll inside the arena.
        if (GetPlayerFieldNumber() == RC_ARENA_FIELD_KIND) {
            if (PlayerUnit && CGrandFury::IsInArena(PlayerUnit->pX, PlayerUnit->pZ))
                MessageBoxWindow::ShowText("Không thể sử dụng Ether Core trong đấu trường!");
            return;
        }
        UseReturnScroll(&item);
        return;
    }
    if (family != 0x0801) return;
    if (IsGiftBox(code)) {
        if (CheckGiftBoxUse(&item)) QueueItemUse(&item);
        return;
    }
    if (IsLetterItem(code)) return;
    if (code == 0x08013200) {
        UseCapsule(&item);
        return;
    }
    if (code == 0x08013800) {
        // The state that forbids it is read as the eat motion under way: a second use would
        // start while the first one's motion has not ended.
        if (!PlayerUnit || PlayerMotionState() == MOTION_STATE_EAT) {
            Refuse(RC_MESSAGE_NOT_TOGETHER);
            return;
        }
        ConsumeItem(&item);
        return;
    }
    (void)low;
    QueueItemUse(&item);
}

// ---- Step 6: the checks every item passes ----

// Summon crystals and soul stones; the remote use of a clan summon waits a second.
void UseSummon(sITEM& item) {
    const uint32_t code = item.info.code;
    const bool crystal = Family16(code) == 0x0802;
    if (code == 0x08020900) {
        if (PlayerLevel() >= 100) {
            MessageBoxWindow::ShowText("Cấp độ dưới 100 chỉ xài được ngọc này");
            return;
        }
        if (GetPlayerFieldNumber() == RC_CASTLE_FIELD) {
            MessageBoxWindow::ShowText("Không sử dụng được trong Rirar Oziduv");
            return;
        }
    }
    if ((!crystal || (code >= 0x08021100 && code <= 0x08021400)) && SummonActive) {
        Refuse(RC_MESSAGE_SUMMON_ACTIVE);
        return;
    }
    if (PlayerLevel() < item.info.reqLevel) return;
    if (crystal && (code == 0x08020A00 || code == 0x08021600)) {
        if (!PlayerInfo || !PlayerInfo->clanCode || !ClanStatusReady()) {
            Refuse(RC_MESSAGE_CLAN_FLAG);
            return;
        }
        if (InventoryWindowState.summonLock > 0) return;
        InventoryWindowState.summonLock = RC_SUMMON_LOCK_STEPS;
    }
    if (UsePending()) return;
    if (ConsumeWithMarker(&item, USE_MARKER_PLAIN)) SummonActive = 1;
}

void UseChocolate(sITEM& item) {
    if (InTown() || Running(0x07040004)) return;
    const uint32_t low = Low16(item.info.code);
    const int cls = PlayerInfo ? PlayerInfo->classCode : 0;
    const bool female = cls == 3 || cls == 5 || cls == 8 || cls == 9 || cls == 11;
    if ((low == 0x0100 || low == 0x0200) && female) {
        Refuse(RC_MESSAGE_FEMALE_ONLY);
        return;
    }
    if ((low == 0x0300 || low == 0x0400) && !female) {
        Refuse(RC_MESSAGE_MALE_ONLY);
        return;
    }
    ConsumeWithMarker(&item, USE_MARKER_PLAIN);
}

// Siege scrolls start in the siege window, the boosters among them in the skill window; either
// sets the consume flag when the use took effect.
void UseSiegeScroll(sITEM& item) {
    const uint32_t code = item.info.code;
    const uint32_t low = Low16(code);
    if (GetPlayerFieldNumber() != RC_CASTLE_FIELD && low < 0x1301) return;
    if (code == 0x080A0500) return;
    PremiumItemWindow::consumeFlag = 0;
    if (low >= 0x0100 && low <= 0x1400) {
        SiegeWindow::UseCastleItem(static_cast<int>(low >> 8));
        PremiumItemWindow::consumeFlag = castleItemUsed;
        InventoryWindow::RecalcCharacterStats(0);
    } else if ((low >= 0x1500 && low <= 0x2D00) || low > 0x2DFF) {
        SkillWindow::UseBooster(code);
    }
    if (PremiumItemWindow::consumeFlag == 1 && !UsePending()) ConsumeWithMarker(&item, USE_MARKER_SCROLL);
}

void UseForEveryItem(sITEM& item) {
    const uint32_t code = item.info.code;
    const uint32_t family = Family16(code);
    if (code == 0x080B3B00 && PlayerLevel() >= 100) {
        MessageBoxWindow::ShowText("Cấp đô?dươ? 100 chi?xa? được potion na?");
        return;
    }
    if (code == 0x080A0100 && GetPlayerFieldNumber() == RC_CASTLE_FIELD && SiegeRunning()) {
        MessageBoxWindow::ShowText("Không sử dụng được khi bắt đầu thời gian Rirar Oziduv");
        return;
    }
    if (family == 0x0802 || family == 0x080D) {
        UseSummon(item);
        return;
    }
    if (ExcludedByRunningItem(code)) {
        Refuse(RC_MESSAGE_NOT_TOGETHER);
        return;
    }
    if (family == 0x080A) {
        UseSiegeScroll(item);
        return;
    }
    if (family == 0x080B || family == 0x080C || family == 0x080F) {
        if (InTown() && (code == 0x080B0500 || code == 0x080B0600 || code == 0x080B0700)) return;
        if (code == 0x080B0400) return;
        UsePremiumItemAt(&item);
        return;
    }
    if (family == 0x0808) UseChocolate(item);
}

// Step 2: a sheltom goes to the open aging or craft window's grid; then the open smelting,
// manufacture and socket windows are offered the bag item under the mouse in that order; one that takes it
// empties its slot. Worn items stay where they are: their equipment marks would point at an emptied slot.
void OfferToOpenWindows(int x, int y) {
    const int slot = InventorySlotAt(x, y);
    if (slot < 0) return;
    sITEM& item = InventoryWindow::page1[slot];
    if (!item.inUse || item.equipPos) return;
    if (AgingWindow::isOpen || CraftWindow::isOpen) RouteSheltom(&item);
    if (item.inUse && SmeltingWindow::isOpen) OfferToSmeltingWindow(&item);
    if (item.inUse && ManufactureWindow::isOpen) ManufactureWindow::OfferItem(&item);
    if (item.inUse && SocketWindow::isOpen && PutItemInSocketWindow(&item)) {
        item = sITEM{};
        InventoryWindow::RecalcCharacterStats(0);
        InventoryWindow::RecalcWeight();
    }
}

} // namespace

// ---- Consumption ----

int ConsumeWithMarker(sITEM* item, int marker) {
    if (!item || !item->inUse) return 0;
    const int32_t count = item->info.count;
    item->info.count = marker;
    // Mend: the throw empties the record when it went out; a refused throw leaves the item with
    // us, counted as before, where emptying it anyway would lose an item the server still holds.
    if (ThrowMouseItem(item) != ITEM_THROW_QUEUED) {
        item->info.count = count;
        return 0;
    }
    item->inUse = 0;
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcWeight();
    return 1;
}

int ConsumeItem(sITEM* item) {
    if (!ConsumeWithMarker(item, USE_MARKER_PLAIN)) return 0;
    InventoryWindowState.useQueued = INVENTORY_USE_QUEUED_STEPS;
    PlayInterfaceSound(RC_SOUND_USED, RC_SOUND_VOLUME);
    return 1;
}

// ---- Premium items ----

int PremiumKindOfCode(uint32_t code) {
    const PremiumRow* row = FindPremiumRow(code);
    return row ? row->firstKind + static_cast<int>((code - row->first) >> 8) : 0;
}

int PremiumGuardAllows(uint32_t code) {
    if (code == RC_REMOTE_SHOP_TICKET) {
        const int kind = GetPlayerFieldNumber();
        bool refused = GetPlayerFieldType() == RC_FIELD_TYPE_REMOTE_REFUSED;
        for (int k : RemoteShopRefusedKinds)
            refused = refused || kind == k;
        if (refused) Refuse(RC_MESSAGE_NOT_USABLE);
        return !refused;
    }
    const PremiumRow* row = FindPremiumRow(code);
    if (!row) return 0;
    const int index = static_cast<int>((code - row->first) >> 8);
    switch (row->check) {
    case CHECK_NONE:
        return 1;
    case CHECK_GUARD:
        if (!GuardRuns(row->value)) return 1;
        if (!row->silent) Refuse(RC_MESSAGE_SAME_KIND_RUNS);
        return 0;
    case CHECK_SKILL_RUNS:
        if (!Running(static_cast<uint32_t>(row->value))) return 1;
        Refuse(RC_MESSAGE_NOT_USABLE);
        return 0;
    case CHECK_WORN_MATURING: {
        const sITEM* worn = WornItem(row->value + index);
        if (worn && worn->info.maturingState) return 1;
        Refuse(RC_MESSAGE_NOT_MATURING);
        return 0;
    }
    case CHECK_MATURED_SKILL:
        // The item masters the learned skills of its tier that are still maturing: with none of
        // them left it would be spent for nothing.
        if (SkillWindow::CanRaiseTierMastery(row->value + index)) return 1;
        Refuse(RC_MESSAGE_NO_MATURED_SKILL);
        return 0;
    case CHECK_LEVEL:
        if (PlayerLevel() >= row->value) return 1;
        Refuse(row->message);
        return 0;
    }
    return 0;
}

int UsePremiumItemAt(sITEM* item) {
    if (!item || !item->inUse) return 0;
    const uint32_t code = item->info.code;
    if (code == RC_REMOTE_SHOP_TICKET) {
        if (!PremiumGuardAllows(code)) return 0;
        InventoryWindow::premiumKind = RC_PREMIUM_KIND_REMOTE_SHOP;
        MessageBoxWindow::OpenConfirmBox(RC_CONFIRM_REMOTE_SHOP, item->info.name);
        return 0;
    }
    const int kind = PremiumKindOfCode(code);
    if (!kind || !PremiumGuardAllows(code)) return 0;
    InventoryWindow::premiumKind = kind;
    PremiumItemWindow::UseItem(kind);
    if (PremiumItemWindow::consumeFlag != 1 || UsePending()) return 0;
    if (!ConsumeWithMarker(item, USE_MARKER_PREMIUM)) return 0;
    SaveGame();
    return 1;
}

// ---- Gift boxes ----

int CheckGiftBoxUse(sITEM* item) {
    if (!item) return 0;
    const uint32_t code = item->info.code;
    const int counter = GiftCounter(code);
    if (code == 0x08015200 && PlayerLevel() >= 120) {
        MessageBoxWindow::ShowText("Không sử dụng được khi cấp độ trên 119");
        return 0;
    }
    // This box's bound and its text disagree; the bound is the one its users met, the text is
    // kept as it stands.
    if (code == 0x08016600 && PlayerLevel() >= 140) {
        MessageBoxWindow::ShowText("Không sử dụng được khi cấp độ trên 124");
        return 0;
    }
    if ((code == 0x08016800 || code == 0x08016A00) && PlayerLevel() > 119) {
        MessageBoxWindow::ShowText("Không sử dụng được khi cấp độ trên 119");
        return 0;
    }
    if (counter >= 0 && GiftUseCounts[counter] >= GiftUseLimits[counter]) {
        MessageBoxWindow::ShowText(GiftUseLimits[counter] == 500 ? "Số lượng sử dụng tối đa là 500"
                                                                 : "Số lượng sử dụng tối đa là 1000");
        return 0;
    }
    if (!InventoryWindow::CheckRoomForItem(item)) {
        Refuse(RC_MESSAGE_NO_ROOM);
        return 0;
    }
    if (!PlayerInfo || PlayerInfo->weight + 10 >= PlayerInfo->weightLimit) {
        Refuse(RC_MESSAGE_OVERWEIGHT);
        return 0;
    }
    if (counter >= 0) MessageBoxWindow::ShowUseCount(++GiftUseCounts[counter]);
    return 1;
}

int SumGiftVouchers() {
    int n = 0;
    for (const sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            n += page[i].inUse && page[i].info.code == RC_GIFT_VOUCHER;
    return n;
}

int ClearGiftVouchers() {
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse && page[i].info.code == RC_GIFT_VOUCHER) FreeCarriedItem(&page[i]);
    InventoryWindow::RecalcWeight();
    return 1;
}

// ---- The right click ----

int InventoryWindow::RButtonDown(int x, int y) {
    sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    if (HeldItem.inUse || s.holdLock > 0) return 1;
    for (int pos = 11; pos <= 13; ++pos) {
        const int32_t* r = EquipSlotTable[pos - 1].rect;
        if (x > r[0] && x < r[2] && y > r[1] && y < r[3]) GuidePet::Say("*Potion_ShortKey", 1);
    }
    if (HelpBoxWindow::FirstOpenType() == HELP_BOX_PREMIUM) return 1;
    if (!IsItemJobRunning()) OfferToOpenWindows(x, y);
    if (WarehouseWindow::isOpen || TradeWindow::isOpen || CraftWindow::isOpen || ShopWindow::isOpen ||
        ItemResetWindow::isOpen || PersonalShopWindow::isOpen || PersonalShopViewWindow::isOpen ||
        SmeltingWindow::isOpen || ManufactureWindow::isOpen)
        return 1;
    if (UseHoveredPotion(x, y)) return 1;
    const int slot = InventorySlotAt(x, y);
    if (slot < 0) return 1;
    sITEM& item = page1[slot];
    const bool onBelt = item.equipPos >= 11 && item.equipPos <= 13;
    if (!isOpen && !onBelt) return 1;
    if (IsPotionItemCode(item.info.code)) return 1;
    GuidePet::Say("*InvenTory_Item", 1);
    const uint32_t code = item.info.code;
    UseByCode(item);
    // The items of step 5 were handled by code; the rest passes the checks of every item.
    if (!item.inUse || item.info.code != code) return 1;
    const uint32_t family = Family16(code);
    if (family == 0x0806 || family == 0x0807 || family == 0x0306 || family == 0x0601 || family == 0x0801)
        return 1;
    UseForEveryItem(item);
    return 1;
}

// ---- Food ----

int EatFoodItem(sUSING_ITEM* item) {
    if (!item) return 0;
    const uint32_t low = Low16(item->code);
    if (low >= 0x0500 && low <= 0x0A00) return 0;
    const int life = RollPotion(item->lifeRange[0], item->lifeRange[1]);
    const int mana = RollPotion(item->manaRange[0], item->manaRange[1]);
    const int stamina = RollPotion(item->staminaRange[0], item->staminaRange[1]);
    SetPlayerLife(GetPlayerLife() + life);
    SetPlayerMana(GetPlayerMana() + mana);
    SetPlayerStamina(GetPlayerStamina() + stamina);
    const sRECOVERY message = MakeRecovery(MSG_RECOVERY_1, GetPlayerLife() + mana, life, stamina,
                                           PlayerUnit ? static_cast<int32_t>(PlayerUnit->serverId) : 0);
    LinkSend(lpConnUser, &message, sizeof message, 1);
    InventoryWindowState.useQueued = INVENTORY_USE_QUEUED_STEPS;
    return 1;
}
