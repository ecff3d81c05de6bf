// Item throws and the effects of used-up items: the notice to the Data server, the waiting throw
// message, the answer that sends it and activates the item, dropped gold and the field change by
// item.
#include "messages/item_throw.h"

#include "protocol/combat_relays.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "effects/master/effect_master.h"
#include "effects/objects/effect_services.h"
#include "effects/starters/fireworks.h"
#include "gamedata/motion_states.h"
#include "interface/interface_states.h"
#include "base/logger.h"
#include "interface/interface_services.h"
#include "items/held_item_search.h"
#include "items/inventory_pages.h"
#include "items/item_record.h"
#include "items/item_services.h"
#include "net/connection_table.h"
#include "messages/game_save.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "net/net_atomic.h"
#include "messages/progress_senders.h"
#include "net/protocol.h"
#include "messages/record_messages.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/progress_messages.h"
#include "messages/unit_finders.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/delayed_events.h"
#include "world/field_warps.h"
#include "world/item_serial.h"
#include "world/play_state.h"
#include "world/warp_links.h"
#include "world/world_events.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

sITEM_THROW_MESSAGE PendingItemThrow = {};
sITEM PendingThrownItem = {};
int32_t ThrownPotionCount = 0;

namespace {

constexpr uint32_t FAMILY_MASK = 0xFFFF0000;
constexpr uint32_t FORCE_ORB_FAMILY = 0x03060000;
constexpr uint32_t BOOSTER_FAMILY = 0x080A0000;
constexpr uint32_t PREMIUM_FAMILY = 0x080B0000;
constexpr uint32_t PREMIUM_SET_FAMILY = 0x080C0000;
constexpr uint32_t RECOVERY_ITEM = 0x080A0400;
constexpr uint32_t NUMBER_DRAW_ITEM = 0x080B1700;
constexpr int USED_MARK = 100;
constexpr int BOOSTER_USED_MARK = 200;

constexpr int RECOVERY_AMOUNT = 3000;
constexpr int ORB_EFFECT_SKILL = 320;
constexpr int NUMBER_DRAW_EFFECT = 352;
constexpr int ORB_START_EFFECT = 6500;
constexpr int ITEM_USE_SOUND = 4096;
constexpr int TELEPORT_EFFECT = 3500;
constexpr int TELEPORT_EFFECT_HEIGHT = 48 * 256;
constexpr int NUMBER_DRAW_RANGE = 8192;
constexpr DWORD NUMBER_DRAW_GAP = 500;
int32_t Word(const void* message, int offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const BYTE*>(message) + offset, 4);
    return value;
}

bool IsPotion(uint32_t code) {
    return (code >> 24) == 0x04;
}

int32_t OwnGold() {
    return PlayerUnit ? PlayerUnit->smCharInfo.money : 0;
}

int SendPendingThrow(smCONNECTION* link) {
    return LinkSend(link, &PendingItemThrow, ITEM_THROW_SIZE, 1);
}

// The pets of the pet timers come out at once.
void ShowTimerPet(const sPREMIUM_TIMER& timer) {
    if (timer.kind == PREMIUM_PHOENIX_KIND) {
        PcBangGuidePet::shown = 1;
        PcBangGuidePet::SpawnPet();
    } else if (timer.kind > PREMIUM_PHOENIX_KIND && timer.kind <= PREMIUM_PHOENIX_KIND + 4) {
        GuidePet::kind = timer.kind - PREMIUM_PHOENIX_KIND;
        GuidePet::shown = 1;
        GuidePet::SpawnPet();
    }
}

// Four firework digits over the player, half a second apart, and the cheer.
void RunNumberDraw() {
    const int number = (std::rand() % NUMBER_DRAW_RANGE) * 2;
    const uint32_t split = SplitBase20Number(number);
    if (PlayerUnit) {
        for (int i = 0; i < 4 && split != BASE20_INVALID; ++i)
            AddDelayedCharEvent(DELAYED_FIREWORK, GameClock + NUMBER_DRAW_GAP * i, Base20Digit(split, i), 0,
                                0, PlayerUnit);
        PlayerUnit->queuedMotionState = MOTION_STATE_CHEER;
    }
    SendEffectAt(NUMBER_DRAW_EFFECT, number, 0, 0);
}

void ActivatePremium(uint32_t code) {
    if (code == NUMBER_DRAW_ITEM) {
        RunNumberDraw();
        return;
    }
    sPREMIUM_TIMER timers[2];
    int seconds = 0;
    const int count = GetPremiumTimers(code, timers, &seconds);
    for (int i = 0; i < count; ++i) {
        PremiumItemWindow::AddTimedItem(timers[i].kind, seconds, 1, timers[i].name, timers[i].value, 0);
        ShowTimerPet(timers[i]);
    }
}

void ActivateForceOrb(uint32_t code) {
    const int index = static_cast<int>((code >> 8) & 0xFF);
    const int seconds = GetForceOrbSeconds(index);
    if (!seconds || !PlayerUnit) return;
    smUNIT* player = PlayerUnit;
    player->orbCode = static_cast<int32_t>(code);
    player->orbEndTime = GameClock + static_cast<DWORD>(seconds) * 1000u;
    StartShelltomWeaponEffect(player, seconds * PLAY_STEPS_PER_SECOND, index - 1);
    SendEffectAt(ORB_EFFECT_SKILL, 0, 0, 0);
    StartSkillEffectObject(player->pX, player->pY, player->pZ, 0, 0, 0, ORB_START_EFFECT, 0);
    PlayEffectSound(ITEM_USE_SOUND, player->pX, player->pY, player->pZ, 0);
}

// The recovery item restores life, mana and stamina through the pending recovery; its throw is
// not sent.
void UseRecoveryItem() {
    const sRECOVERY message = MakeRecovery(MSG_RECOVERY_1, RECOVERY_AMOUNT, RECOVERY_AMOUNT, RECOVERY_AMOUNT,
                                           PlayerUnit ? static_cast<int32_t>(PlayerUnit->serverId) : 0);
    if (lpConnUser) LinkSend(lpConnUser, &message, sizeof message, 1);
    SetPendingRecovery(&message);
}

// Potions are not deleted (they left the bag with the throw); many of them save the game.
void CountThrownPotions(int count) {
    if (GameClock - LastSaveAckTime > ITEM_THROW_SAVE_AFTER && count >= ITEM_THROW_SAVE_STACK) {
        SaveGame();
        ThrownPotionCount = 0;
        return;
    }
    ThrownPotionCount += count;
    if (ThrownPotionCount >= ITEM_THROW_SAVE_POTIONS) {
        ThrownPotionCount = 0;
        SaveGame();
    }
}

// How a waiting throw ended.
enum class ThrowEnd { SENT, KEPT, NOT_SENT };

// Mend: the held item left the cursor when its throw started. A throw that then ends unsent (the
// server refused the notice, or the item may not go down) leaves the item with the server, so the
// client shows it again: back on the cursor it came from, or in the bag when the hand is full.
// Gold the player dropped comes back as money. A used-up item (its count word replaced by the
// use mark) is left to the next record the server gives.
void GiveBackUnthrown(const sITEM& item) {
    const sITEMINFO& info = item.info;
    if (!item.inUse) return;
    if (info.code == ITEM_CODE_GOLD) {
        if (info.specialKind == DROPPED_GOLD_KIND && info.reserved204 > 0) AddMoney(info.reserved204);
        return;
    }
    if (IsUsedByThrow(info)) return;
    sITEM back = item;
    back.inUse = 1;
    if (!HeldItem.inUse) {
        HeldItem = back;
        MouseCursorKind = 0;
        return;
    }
    if (InventoryWindow::AddItem(&back, 0)) {
        InventoryWindow::RecalcWeight();
        return;
    }
    Logger::Instance()->Log(
        LOG_GAME, "item %08X not thrown and no room for it: it returns with the next record", info.code);
}

ThrowEnd FinishThrow(const void* answer) {
    sITEMINFO& info = PendingItemThrow.info;
    if (Word(answer, 8) != info.serial || static_cast<uint32_t>(Word(answer, 12)) != info.code ||
        Word(answer, 16) != info.checksum)
        return ThrowEnd::NOT_SENT;
    if (IsPotion(info.code)) {
        CountThrownPotions(info.count);
    } else {
        InventoryWindow::DeleteItem(info.code, info.serial, info.checksum);
        if (FindItemBySerial(info.code, info.serial, info.checksum)) return ThrowEnd::KEPT;
    }
    const uint32_t family = info.code & FAMILY_MASK;
    if (family == BOOSTER_FAMILY) {
        if (info.count == USED_MARK) info.count = BOOSTER_USED_MARK;
        if (info.code == RECOVERY_ITEM && info.count == BOOSTER_USED_MARK) {
            UseRecoveryItem();
            return ThrowEnd::SENT;
        }
    }
    if (info.originMark != 0) return ThrowEnd::NOT_SENT;
    PendingItemThrow.answer[0] = Word(answer, 28);
    PendingItemThrow.answer[1] = Word(answer, 24);
    PendingItemThrow.answer[2] = Word(answer, 32);
    PendingItemThrow.answer[3] = Word(answer, 36);
    if (!IsUsedByThrow(info)) {
        SendPendingThrow(lpConnMain);
        return ThrowEnd::SENT;
    }
    smCONNECTION* area = GetAreaConnection();
    SendPendingThrow(area ? area : lpConnMain);
    if (family == FORCE_ORB_FAMILY)
        ActivateForceOrb(info.code);
    else if (family == PREMIUM_FAMILY || family == PREMIUM_SET_FAMILY)
        ActivatePremium(info.code);
    return ThrowEnd::SENT;
}

} // namespace

int SendItemThrowNotice(const sITEMINFO* info) {
    if (!info) return 0;
    const int32_t gold = OwnGold();
    const sITEM_THROW_NOTICE m = MakeItemThrowNotice(
        *info, gold, MakeItemThrowCheck(info->count, info->checksum), MoneyCheckWord(gold));
    return LinkSend(lpConnData, &m, sizeof m, 1);
}

int QueueItemThrow(const sITEMINFO* info, int x, int y, int z) {
    if (!info || !lpConnData || !lpConnMain) return 0;
    // The receive thread stamps the link with the tick count.
    if (GetTickCount() - AtomicGet(lpConnMain->lastRecvTime) > ITEM_THROW_MAIN_SILENCE) return 0;
    if (QuitSaveSent || PendingItemThrow.head.code) return 0;
    if (!SendItemThrowNotice(info)) return 0;
    PendingItemThrow.x = x;
    PendingItemThrow.y = y;
    PendingItemThrow.z = z;
    PendingItemThrow.head.size = ITEM_THROW_SIZE;
    PendingItemThrow.head.code = MSG_ITEM_THROW;
    PendingItemThrow.info = *info;
    PendingThrownItem = {};
    return 1;
}

int QueueHeldItemThrow(const sITEM* item, int x, int y, int z) {
    if (!item || !QueueItemThrow(&item->info, x, y, z)) return 0;
    PendingThrownItem = *item;
    return 1;
}

int ConfirmItemThrow(const void* answer) {
    if (PendingItemThrow.head.code && answer && FinishThrow(answer) == ThrowEnd::NOT_SENT)
        GiveBackUnthrown(PendingThrownItem);
    PendingItemThrow.head.code = 0;
    PendingThrownItem = {};
    return 1;
}

int DropGold(int amount) {
    for (const sITEM& row : ItemDefTable) {
        if (row.itemCode != ITEM_CODE_GOLD) continue;
        sITEM gold = row;
        gold.info.code = ITEM_CODE_GOLD;
        gold.info.reserved204 = amount;
        gold.info.specialKind = DROPPED_GOLD_KIND;
        std::snprintf(gold.info.name, sizeof gold.info.name, "%d Gold", amount);
        StampItemSerial(&gold.info);
        if (ThrowMouseItem(&gold) == ITEM_THROW_QUEUED) return 1;
    }
    return 0;
}

int ApplyTeleportItem(const void* answer) {
    if (!answer) return 0;
    const int y = Word(answer, 8);
    const int x = Word(answer, 12);
    const int z = Word(answer, 16);
    const int field = Word(answer, 20);
    const int32_t serial = Word(answer, 24);
    const uint32_t code = static_cast<uint32_t>(Word(answer, 28));
    const int32_t checksum = Word(answer, 32);
    const sITEMINFO* carried = FindItemBySerial(code, serial, checksum);
    if (!carried) return 0;
    const sITEMINFO used = *carried;
    SendItemUsed(&used);
    InventoryWindow::DeleteItem(code, serial, checksum);
    if (FindItemBySerial(code, serial, checksum)) return 0;
    ClearPortrait();
    // The field number is the server's: one this client does not have leaves the player where it
    // is.
    if (!LoadFieldAt(field, x, z)) return 0;
    smUNIT* player = PlayerUnit;
    if (!player) return 0;
    player->SetPosition(x, y, z, 0, 0, 0);
    SettlePlayerAfterWarp();
    StartEffectObject(player->pX, player->pY + TELEPORT_EFFECT_HEIGHT, player->pZ, TELEPORT_EFFECT, 1);
    PlayEffectSound(ITEM_USE_SOUND, player->pX, player->pY, player->pZ, 0);
    AttackLockSteps = TELEPORT_ITEM_PROTECTION;
    return 1;
}

int OnItemThrowAnswer(const MessageReader& message) {
    if (!message.Fits(0, ITEM_THROW_ANSWER_MIN)) return 0;
    return ConfirmItemThrow(message.data());
}

int OnTeleportItemAnswer(const MessageReader& message) {
    if (!message.Fits(0, TELEPORT_ITEM_ANSWER_MIN)) return 0;
    ApplyTeleportItem(message.data());
    return 1;
}
