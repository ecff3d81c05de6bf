/*
 * Starts the use of a consumable and decides which items on the ground are shown. A use begins or
 * queues the player's use motion and leaves the item's code in UsedItemCode for the later step
 * that applies it. The display filter maps an item code to one loot option and, when the class
 * filter is on, also checks the item's class mask. Both halves read the item's type from the upper
 * bits of its code.
 */
#include "world/consumables.h"

#include "base/settings.h"
#include "effects/objects/effect_services.h"
#include "items/item_windows.h"
#include "gamedata/model_info.h"
#include "gamedata/item_info.h"
#include "messages/progress_senders.h"
#include "sound/game_sound.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"
#include "world/play_state.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>

uint32_t UsedItemCode = 0;

namespace {

constexpr int MOTION_USE = 320;
constexpr uint32_t GOLD_ITEM_CODE = 0x05010100;

uint32_t ItemCategory(uint32_t code) {
    return code >> 24;
}
// Keeps the category byte in the result: 0x05010100 has category 0x05 and kind 0x0501.
uint32_t ItemKind(uint32_t code) {
    return code >> 16;
}

// The loot option that decides whether an item of this code is drawn; -1 never while the filter
// is on.
int LootOptionOf(uint32_t code) {
    // Exact kinds are tested before whole categories, so 0x0235 follows the sheltom option and not
    // the defence option that the rest of category 0x02 gets.
    switch (ItemKind(code)) {
    case 0x0402:
        return SET_LOOT_HP;
    case 0x0401:
        return SET_LOOT_MP;
    case 0x0403:
        return SET_LOOT_SP;
    case 0x0301:
        return SET_LOOT_AMULETS;
    case 0x0304:
    case 0x0305:
        return SET_LOOT_RINGS;
    case 0x0235:
        return SET_LOOT_SHELTOMS;
    case 0x0306:
        return SET_LOOT_FORCE;
    case 0x080B:
    case 0x080C:
        return SET_LOOT_PREMIUMS;
    case 0x0802:
        return SET_LOOT_CRYSTAL;
    case 0x0303:
        return SET_LOOT_DEF_ITEM;
    case 0x0302:
        return SET_LOOT_OFF_ITEM;
    default:
        break;
    }
    if (ItemCategory(code) == 0x04) return -1;
    if (code == GOLD_ITEM_CODE) return SET_LOOT_GOLD;
    if (ItemCategory(code) == 0x02) return SET_LOOT_DEF_ITEM;
    if (ItemCategory(code) == 0x01) return SET_LOOT_OFF_ITEM;
    return SET_LOOT_ELSE;
}

// Class numbers 1..11 to their filter options.
constexpr int ClassOptionTable[12] = {SET_CLASS_NAKED, SET_CLASS_FS,  SET_CLASS_MS,  SET_CLASS_AS,
                                      SET_CLASS_PS,    SET_CLASS_ATS, SET_CLASS_KS,  SET_CLASS_MGS,
                                      SET_CLASS_PRS,   SET_CLASS_ASS, SET_CLASS_SAS, SET_CLASS_MTS};

} // namespace

// The order of the checks sets the answer: in a room or during the revive countdown the call
// counts as handled and uses nothing, even with no life left, while a dead or dying player gets 0.
int UseConsumableItem(const sITEMINFO* item) {
    smUNIT* player = PlayerUnit;
    if (!player || !item) return 0;
    if (GetPlayerFieldType() == FIELD_TYPE_ROOM || player->smCharInfo.reviveCountdown) return 1;
    const int motion = player->motion ? player->motion->stateCode : 0;
    if (player->smCharInfo.life <= 0 || motion == MOTION_DYING) return 0;
    if (motion == MOTION_ATTACK || motion == MOTION_SKILL) {
        // A running attack or skill is not cut off; the use motion waits behind it, and the effect
        // and sound below are not started here.
        player->queuedMotionState = MOTION_USE;
    } else {
        player->SetMotion(MOTION_USE);
        StartEffectObject(player->pX, player->pY + 48 * 256, player->pZ, 3500, 1);
        PlayEffectSound(4096, player->pX, player->pY, player->pZ, 0);
    }
    UsedItemCode = item->code;
    if (ItemKind(item->code) == 0x0601) SendItemUsed(item);
    return 1;
}

// With the loot filter off everything is shown. With it on, the item's own option must be on, and
// the class filter can then still hide it.
bool IsGroundItemShown(DropItem* item) {
    if (!SettingsWindow::Applied(SET_LOOT_FILTER)) return true;
    const int option = LootOptionOf(item->itemCode);
    if (option < 0 || !SettingsWindow::Applied(option)) return false;
    if (SettingsWindow::Applied(SET_LOOT_CLASS_FILTER)) return IsItemSpecShown(item) != 0;
    return true;
}

int IsItemSpecShown(const DropItem* item) {
    const uint32_t code = item->itemCode;
    // These kinds skip the class check and are shown whatever class options are set.
    if (ItemCategory(code) == 0x04 || ItemKind(code) == 0x0802 || ItemKind(code) == 0x0501) return 1;
    // The announcement's first value word carries the item's class mask.
    const int option = ClassOptionTable[ItemInfoWindow::ClassOfMask(item->value1)];
    return SettingsWindow::Applied(option) ? 1 : 0;
}
