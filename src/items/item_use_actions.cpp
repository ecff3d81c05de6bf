// The item uses the right click starts: the force orbs with their tables, the return scrolls and
// the union core, the capsule and the potions under the mouse.
#include "items/force_orb_table.h"
#include "items/item_use.h"

#include "base/shell_state.h"
#include "base/string_utils.h"
#include "clan/clan_record.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/item_requests.h"
#include "skills/running_skills.h"
#include "skills/skill_codes.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "world/consumables.h"
#include "world/field_record.h"
#include "world/world_input.h"

#include <cstdio>
#include <cstring>

// clang-format off
const sFORCE_ORB_ROW ForceOrbTable[FORCE_ORB_LEVELS] = {
    {500, 2},   {500, 4},   {500, 7},   {500, 10},   {700, 15},   {900, 25},
    {1800, 40}, {2400, 60}, {3600, 80}, {3600, 100}, {3600, 120}, {3600, 140},
};
// clang-format on
const int32_t MagicForceOrbSeconds[MAGIC_FORCE_ORB_LEVELS] = {3600, 10800, 86400};

const uint16_t ForceOrbCodes[3][FORCE_ORB_LEVELS] = {
    {0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700, 0x0800, 0x0900, 0x0A00, 0x0B00, 0x0C00},
    {0x1500, 0x1600, 0x1700, 0x1800, 0x1900, 0x2A00, 0x2B00, 0x2C00, 0x2D00, 0x2E00, 0x2F00, 0x3000},
    {0x3300, 0x3400, 0x3500},
};
// The user's level range of orb levels 1..12 of the first two series.
const sFORCE_ORB_RANGE ForceOrbRanges[FORCE_ORB_LEVELS] = {
    {1, 19},   {1, 29},   {1, 39},   {1, 49},   {50, 200}, {50, 200},
    {50, 200}, {50, 200}, {50, 200}, {50, 200}, {50, 200}, {50, 200},
};

namespace {

constexpr int ACT_MESSAGE_BAG_FULL = 0, ACT_MESSAGE_TOO_HEAVY = 1, ACT_MESSAGE_NOT_HERE = 2;
constexpr int ACT_MESSAGE_NO_CLAN = 18, ACT_MESSAGE_CLAN_NOT_READY = 19;
constexpr int ACT_MESSAGE_ORB_LEVEL = 41, ACT_MESSAGE_ORB_RUNS = 42;
constexpr int ACT_SOUND_ORB = 25, ACT_ORB_SOUND_VOLUME = 400;
constexpr int ACT_CONFIRM_UNION_CORE = 8;
constexpr int ACT_CAPSULE_LOCK_STEPS = 140;
constexpr int ACT_ITEM_NAME_SIZE = 32, ACT_SECOND_NAME_MAX = 24;
constexpr uint32_t ACT_RETURN_SCROLL_ROOM = 0x06010100, ACT_UNION_CORE = 0x06010500;
constexpr int ACT_SLOT_MASK_POTION = 8192;

int OrbLevels(int series) {
    return series == 3 ? MAGIC_FORCE_ORB_LEVELS : FORCE_ORB_LEVELS;
}

// The force-orb icons, registered once each and kept until the process ends.
int OrbIcons[40] = {};

int OrbIcon(int number) {
    if (number < 1 || number >= static_cast<int>(std::size(OrbIcons))) return 0;
    if (!OrbIcons[number]) {
        char file[96];
        std::snprintf(file, sizeof file, "image\\Dovarada\\skill\\ForceOrb\\FOS_0%d.tga", number);
        OrbIcons[number] = RegisterImage(file, nullptr, 0, 0, 0, 0);
        LoadPendingTextures();
    }
    return OrbIcons[number];
}

// Adds the running orb record; elapsedSteps for one put back from the character record.
void AddOrbRecord(int series, int level, int elapsedSteps) {
    SkillRecord record = {};
    record.dwCode = SKILL_FORCE_ORB;
    record.nLevel = level;
    record.nDurationSec = ForceOrbSeconds(series, level);
    record.nElapsedSteps = elapsedSteps;
    record.nParam2 = ForceOrbFamilyMarker(series);
    record.hBuffIcon = OrbIcon(ForceOrbIconNumber(series, level));
    AddRunningSkill(&record);
}

// The union core waiting for the player's sign: where it lay and its block.
struct sUNION_CORE_WAIT {
    int32_t x, y;
    sITEMINFO info;
};
sUNION_CORE_WAIT UnionCoreWait = {};

// The second text of a name field: the bytes after the name's end, at most 24 characters.
// Mend: read inside the field only; after a name longer than 7 characters, 24 characters would
// run on into the item's weight and price and send the core to whatever name those bytes make.
int SecondName(const char (&name)[ACT_ITEM_NAME_SIZE], char* out, int size) {
    out[0] = 0;
    const void* end = std::memchr(name, 0, sizeof name);
    if (!end) return 0;
    const int start = static_cast<int>(static_cast<const char*>(end) - name) + 1;
    int n = 0;
    for (int i = start; i < ACT_ITEM_NAME_SIZE && name[i] && n < ACT_SECOND_NAME_MAX && n < size - 1; ++i)
        out[n++] = name[i];
    out[n] = 0;
    return n;
}

} // namespace

int ForceOrbSeries(uint32_t code) {
    if (ItemCodeFamily(code) != FAMILY_FORCE_ORB) return 0;
    const uint32_t low = code & 0xFFFFu;
    if (low >= 0x0100 && low <= 0x0C00) return 1;
    if (low >= 0x1500 && low <= 0x3000) return 2;
    if (low >= 0x3300 && low <= 0x3500) return 3;
    return 0;
}

int ForceOrbLevel(int series, uint32_t code, int playerLevel) {
    if (series < 1 || series > 3) return 0;
    int found = 0;
    for (int i = 0; i < OrbLevels(series); ++i) {
        if (ForceOrbCodes[series - 1][i] != (code & 0xFFFFu)) continue;
        const sFORCE_ORB_RANGE range = series == 3 ? sFORCE_ORB_RANGE{1, 200} : ForceOrbRanges[i];
        if (playerLevel >= range.low && playerLevel <= range.high) found = i + 1;
    }
    return found;
}

int ForceOrbSeconds(int series, int level) {
    if (level < 1 || level > OrbLevels(series)) return 0;
    return series == 3 ? MagicForceOrbSeconds[level - 1] : ForceOrbTable[level - 1].seconds;
}

int ForceOrbFamilyMarker(int series) {
    return series == 2 ? 2000 : series == 3 ? 1000 : 0;
}

int ForceOrbIconNumber(int series, int level) {
    return series == 2 ? level + 20 : series == 3 ? level + 34 : level;
}

int UseForceOrb(sITEM* item, int series) {
    if (!item || !item->inUse) return 0;
    if (GetPlayerFieldType() == FIELD_TYPE_TOWN || InventoryWindowState.useQueued > 0) return 0;
    const int level = ForceOrbLevel(series, item->info.code, PlayerInfo ? PlayerInfo->level : 0);
    if (!level) {
        MessageBoxWindow::ShowMessage(ACT_MESSAGE_ORB_LEVEL);
        return 0;
    }
    if (SkillWindow::GetRunningSkillLevel(SKILL_FORCE_ORB)) {
        MessageBoxWindow::ShowMessage(ACT_MESSAGE_ORB_RUNS);
        return 0;
    }
    // Mend: the orb runs only once its item is gone; started first, a refused throw would leave
    // the player both the orb's effect and the orb.
    if (!ConsumeWithMarker(item, USE_MARKER_PLAIN)) return 0;
    AddOrbRecord(series, level, 0);
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindowState.useQueued = INVENTORY_USE_QUEUED_STEPS;
    PlayInterfaceSound(ACT_SOUND_ORB, ACT_ORB_SOUND_VOLUME);
    return 1;
}

int RestoreForceOrb(int series, uint32_t code, int remainingSeconds) {
    if (series < 1 || series > 3) return 1;
    int level = 0;
    for (int i = 0; i < OrbLevels(series); ++i)
        if (ForceOrbCodes[series - 1][i] == (code & 0xFFFFu)) level = i + 1;
    const int elapsed = ForceOrbSeconds(series, level) - remainingSeconds;
    AddOrbRecord(series, level, elapsed * 70);
    return 1;
}

int UseReturnScroll(sITEM* item) {
    if (!item || !item->inUse || InventoryWindowState.useQueued > 0) return 0;
    const uint32_t code = item->info.code;
    if (code == ACT_RETURN_SCROLL_ROOM && GetPlayerFieldType() == FIELD_TYPE_ROOM) {
        MessageBoxWindow::ShowMessage(ACT_MESSAGE_NOT_HERE);
        return 0;
    }
    if (code != ACT_UNION_CORE) {
        UseConsumableItem(&item->info);
        item->inUse = 0;
        InventoryWindow::RecalcWeight();
    } else {
        if (!PlayerInfo || !PlayerInfo->clanCode) {
            MessageBoxWindow::ShowMessage(ACT_MESSAGE_NO_CLAN);
            return 0;
        }
        if (cldata.stats[0] != '1') {
            MessageBoxWindow::ShowMessage(ACT_MESSAGE_CLAN_NOT_READY);
            return 0;
        }
        char second[ACT_SECOND_NAME_MAX + 1];
        if (SecondName(item->info.name, second, sizeof second)) {
            if (!EqualsIgnoreCaseN(second, PlayerInfo->szName, sizeof PlayerInfo->szName))
                SendItemDrop(&item->info);
        } else {
            UnionCoreWait = {item->x, item->y, item->info};
            MessageBoxWindow::OpenConfirmBox(ACT_CONFIRM_UNION_CORE, "");
        }
    }
    InventoryWindowState.useQueued = INVENTORY_USE_QUEUED_STEPS;
    return 1;
}

int SignUnionCore() {
    if (UnionCoreWait.info.code != ACT_UNION_CORE) return 0;
    const sUNION_CORE_WAIT wait = UnionCoreWait;
    UnionCoreWait = {};
    // The core goes as it was remembered: the server signs it with the holder's name.
    SpawnRingSparkle(wait.x, wait.y, 0);
    return SendItemDrop(&wait.info);
}

int UseCapsule(sITEM* item) {
    if (!item || !item->inUse) return 0;
    int x = 0, y = 0;
    if (!FindFirstFitSpot(InventoryWindow::page1, 44, 44, &x, &y)) {
        MessageBoxWindow::ShowMessage(ACT_MESSAGE_BAG_FULL);
        return 0;
    }
    if (!PlayerInfo || PlayerInfo->weight + 5 >= PlayerInfo->weightLimit) {
        MessageBoxWindow::ShowMessage(ACT_MESSAGE_TOO_HEAVY);
        return 0;
    }
    InventoryWindowState.giftLock = ACT_CAPSULE_LOCK_STEPS;
    QueueItemUse(item);
    return 1;
}

int UseHoveredPotion(int x, int y) {
    for (sITEM& item : InventoryWindow::page1) {
        if (!item.inUse || item.slotMask != ACT_SLOT_MASK_POTION) continue;
        if (!(x > item.x && x < item.x + item.pixelWidth && y > item.y && y < item.y + item.pixelHeight))
            continue;
        const bool onBelt = item.equipPos >= 11 && item.equipPos <= 13;
        if (!onBelt && !InventoryWindow::isOpen) continue;
        return QueueItemUse(&item);
    }
    return 0;
}
