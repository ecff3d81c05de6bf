// The player-state helpers every part of the client uses: life, mana and stamina, gold, the hit,
// block and monster-hit chances, the one-shot key and button latches, and the timed work of each
// interface step (regeneration, the running drain) with the step function that runs it.
#include "interface/player_state.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/clan_windows.h"
#include "gamedata/motion_states.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/inventory_reports.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/chat_input.h"
#include "net/connection_table.h"
#include "messages/net_services.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/player_input.h"
#include "gamedata/unit_info.h"

#include <cstdlib>
#include <cstring>

sREGEN_STATE RegenState = {};

namespace {

constexpr int KEY_LATCHES = 255;
uint8_t KeyLatch[KEY_LATCHES];
uint8_t ButtonLatch[2];
// What the last hit-chance call gave; a difference no table row covers gives it again.
int PreviousHitRate = 0;

constexpr uint32_t CRYSTAL_CODE = 0x03050100;
constexpr int REPORTED_SLOTS[2] = {1, 8};
constexpr int STEPS_PER_SECOND = 70;
constexpr float TICKS_PER_SECOND = 17.0f;

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The chance of the first row whose span holds d (edges included or not), -1 when none.
int ScanHitTable(int d, bool inclusive) {
    for (int i = 0; HitRateTable[i].chance != 0; ++i) {
        const int lo = HitRateTable[i].threshold, hi = HitRateTable[i + 1].threshold;
        if (HitRateTable[i + 1].chance == 0) break;
        if (inclusive ? (lo <= d && d <= hi) : (lo < d && d < hi)) return HitRateTable[i + 1].chance;
    }
    return -1;
}

void ReportGold() {
    SendMoneyState();
}

// The Data link report of the regeneration values, every sixth evaluation.
void SendRegenRates() {
    if (!lpConnData || !PlayerInfo) return;
    const sREGEN_RATES m = BuildRegenRatesMessage();
    lpConnData->Send(&m, sizeof m, 1);
}

int StaminaConstantTimesTen(int type) {
    return type == 2 ? 33 : (type == 3 ? 29 : 38);
}

// One regeneration accumulator: adds a tick's share and gives the whole points it gathered.
// Mend: the points given leave the accumulator whole, so it keeps [0, 1). Keeping an exact 1 (or
// taking only 1 off a drain of 2 or more) paid the same share out twice: half a point a tick
// raised the value every tick instead of every second one.
int Gather(float& accumulator, float rate) {
    accumulator += rate / TICKS_PER_SECOND;
    if (accumulator < 1.0f) return 0;
    const int whole = static_cast<int>(accumulator);
    accumulator -= static_cast<float>(whole);
    return whole;
}

} // namespace

// ---- Gold ----

int SpendMoney(int amount, int withTax) {
    if (amount < 0 || !PlayerInfo) return 0;
    const int64_t cost = withTax ? CastleTax::TaxedPrice(amount) : amount;
    // Mend: a cost the gold does not cover changes nothing. Taken first, it left the gold negative
    // on every refusal: the NPC fees, the travel fee, the trade and warehouse gold and the
    // personal-shop purchase use the 0 to refuse the player's request (the server charged
    // nothing), and the next gain and its report carried that debt.
    if (cost > PlayerInfo->money) return 0;
    PlayerInfo->money -= static_cast<int32_t>(cost);
    ReportGold();
    return 1;
}

int TakeMoney(int amount) {
    if (!PlayerInfo) return 0;
    PlayerInfo->money -= amount < 0 ? -amount : amount;
    ReportGold();
    return 1;
}

int AddMoney(int amount) {
    if (!PlayerInfo) return 0;
    PlayerInfo->money += amount;
    ReportGold();
    return 1;
}

int AddMoneyBox(int amount) {
    return AddMoney(amount);
}

// ---- Hit, block and monster-hit chances ----

int CalcUnitHitRate(int attackerLevel, int attackRating, int targetLevel, int targetDefence) {
    const int d = static_cast<int>(static_cast<float>(attackRating - targetDefence) * 1.4f);
    int chance;
    if (d < -190) {
        chance = 50;
    } else if (d > 2100) {
        chance = 95;
    } else {
        chance = ScanHitTable(d, true);
        if (chance < 0) return PreviousHitRate;
    }
    const float levelTerm = static_cast<float>(targetLevel - attackerLevel) / 100.0f * 28.0f;
    PreviousHitRate = Clamp(static_cast<int>(static_cast<float>(chance) - levelTerm), 30, 95);
    return PreviousHitRate;
}

int CalcHitRate(int targetLevel, int targetDefence) {
    if (!PlayerInfo) return 0;
    return CalcUnitHitRate(PlayerInfo->level, PlayerInfo->attackRating, targetLevel, targetDefence);
}

int CalcMonsterHitRate(int attackerLevel, int attackRating) {
    if (!PlayerInfo) return 0;
    const int d = (attackRating - PlayerInfo->defence) * 2;
    const int chance = ScanHitTable(d, false);
    if (chance < 0) return PreviousHitRate;
    const float levelTerm = static_cast<float>(PlayerInfo->level - attackerLevel) / 100.0f * 50.0f;
    PreviousHitRate = Clamp(static_cast<int>(static_cast<float>(chance) - levelTerm), 30, 95);
    return PreviousHitRate;
}

int CalcBlockRate(int attackerLevel) {
    if (!PlayerInfo) return 0;
    return static_cast<int>(static_cast<float>(PlayerInfo->level - attackerLevel) / 100.0f * 25.0f +
                            static_cast<float>(PlayerInfo->block));
}

void ResetPreviousHitRate() {
    PreviousHitRate = 0;
}

// ---- Latches ----

int KeyPressedOnce(int vk) {
    if (vk < 0 || vk >= KEY_LATCHES) return 0;
    if (!KeyDownTable[vk] || KeyLatch[vk]) return 0;
    KeyLatch[vk] = 1;
    return 1;
}

int MouseButtonPressedOnce(int button) {
    if (button < 0 || button > 1) return 0;
    const int down = button == 0 ? LeftButtonHeld : RightButtonHeld;
    if (!down || ButtonLatch[button]) return 0;
    ButtonLatch[button] = 1;
    return 1;
}

void RefreshKeyLatches() {
    for (int vk = 0; vk < KEY_LATCHES; ++vk)
        if (!KeyDownTable[vk]) KeyLatch[vk] = 0;
}

void RefreshButtonLatches() {
    if (!LeftButtonHeld) ButtonLatch[0] = 0;
    if (!RightButtonHeld) ButtonLatch[1] = 0;
}

void ClearInputLatches() {
    std::memset(KeyLatch, 0, sizeof KeyLatch);
    ButtonLatch[0] = ButtonLatch[1] = 0;
}

void QueueLeftButtonUp() {
    PendingButtonUp = INPUT_LEFT_UP;
}

void QueueRightButtonUp() {
    PendingButtonUp = INPUT_RIGHT_UP;
}

// ---- Regeneration ----

sREGEN_RATES BuildRegenRatesMessage() {
    const smUNITINFO* info = PlayerInfo;
    return MakeRegenRates(
        info ? static_cast<int32_t>(info->lifeRegen) : 0, info ? static_cast<int32_t>(info->staminaRegen) : 0,
        info ? static_cast<int32_t>(info->manaRegen) : 0, static_cast<int32_t>(RegenState.life),
        static_cast<int32_t>(RegenState.stamina), static_cast<int32_t>(RegenState.mana));
}

void UpdateRegenRates() {
    sREGEN_STATE& r = RegenState;
    r.life = r.mana = r.stamina = r.drain = 0.0f;
    if (!PlayerInfo) return;
    const smUNITINFO& p = *PlayerInfo;
    const int motion = GetPlayerMotionState();
    const int b1 = SkillWindow::statBonus[0], b2 = SkillWindow::statBonus[1], b3 = SkillWindow::statBonus[2];

    const float k = static_cast<float>(StaminaConstantTimesTen(p.classValues[1])) / 10.0f;
    const float stand = static_cast<float>(p.level / 7) + k + p.staminaRegen;
    if (motion == MOTION_STATE_STAND)
        r.stamina = stand;
    else if (motion == MOTION_STATE_WALK)
        r.stamina = stand * 0.6f;

    if (motion != MOTION_STATE_DIE) {
        r.life = (p.lifeRegen +
                  (static_cast<float>(p.strength + b1) * 0.5f + static_cast<float>(p.level + p.health + b2)) /
                      180.0f) /
                 1.5f;
        r.mana = p.manaRegen + (static_cast<float>(p.spirit + b3) * 1.2f + static_cast<float>(p.level) +
                                static_cast<float>(p.health + b2) * 0.5f) /
                                   115.0f;
    }

    if (motion == MOTION_STATE_RUN) {
        const int carry = p.weightLimit + p.strength / 2 + 500;
        // Mend: a carrying limit that sums to nothing (a record not filled yet) divided by zero.
        r.drain = static_cast<float>(carry ? (p.weight + 1000) / carry : 0) + 0.4f;
    }

    if (++r.evaluations % 6 == 0) SendRegenRates();
}

void ApplyRegeneration() {
    sREGEN_STATE& r = RegenState;
    if (!PlayerInfo) return;
    if (r.drain != 0.0f) {
        const int n = Gather(r.drainAccumulator, r.drain);
        if (n) SetPlayerStamina(GetPlayerStamina() - n);
    }
    if (r.stamina != 0.0f) {
        const int n = Gather(r.staminaAccumulator, r.stamina);
        if (n) SetPlayerStamina(GetPlayerStamina() + n);
    }
    if (r.life != 0.0f) {
        const int n = Gather(r.lifeAccumulator, r.life);
        if (n) SetPlayerLife(GetPlayerLife() + n);
    }
    if (r.mana != 0.0f) {
        const int n = Gather(r.manaAccumulator, r.mana);
        if (n) SetPlayerMana(GetPlayerMana() + n);
    }
}

void ResetRegeneration() {
    RegenState = {};
}

int RunInterfaceFrame() {
    InterfaceInput(INPUT_KEYS);
    sREGEN_STATE& r = RegenState;
    ++r.freeSteps;
    if (++r.secondSteps > STEPS_PER_SECOND - 1) {
        UpdateRegenRates();
        r.secondSteps = 0;
    }
    if (r.freeSteps % 4 == 0) ApplyRegeneration();
    if (r.freeSteps % STEPS_PER_SECOND == 0)
        for (int slot : REPORTED_SLOTS)
            SendEquippedItem(slot, CRYSTAL_CODE);
    SkillWindow::UpdateSkillCharge();
    UpdateRunningSkills();
    return 1;
}

// ---- Potions ----

int RollPotion(int minimum, int maximum) {
    // Mend: an item whose range is a single value (or upside down) recovers its minimum; the roll
    // took the random number modulo zero (or a negative span) and stopped the client.
    if (maximum <= minimum) return minimum;
    return minimum + win_rand() % (maximum - minimum);
}

int UsePotion() {
    sUSING_ITEM* item = PlayerUsingItem;
    if (!item || !item->inUse || item->onMouse) return 0;
    const uint32_t family = item->code & 0xFFFF0000u;
    const uint32_t low = item->code & 0xFFFFu;
    int result = 0;
    if (family == 0x04020000u) {
        SetPlayerLife(GetPlayerLife() + RollPotion(item->lifeRange[0], item->lifeRange[1]));
        result = 1;
    } else if (family == 0x04010000u) {
        SetPlayerMana(GetPlayerMana() + RollPotion(item->manaRange[0], item->manaRange[1]));
        result = 2;
    } else if (family == 0x04030000u) {
        SetPlayerStamina(GetPlayerStamina() + RollPotion(item->staminaRange[0], item->staminaRange[1]));
        result = 3;
    } else if (family == 0x08010000u) {
        switch (low) {
        case 0x0100:
        case 0x0200:
        case 0x0300:
        case 0x0F00:
        case 0x3300:
        case 0x3400:
        case 0x3A00:
            item->count = 0;
            result = EatFoodItem(item) ? 4 : 5;
            break;
        case 0x3200:
            result = 7;
            break;
        default:
            if ((low >= 0x0500 && low <= 0x0900) || low == 0x5200 || (low >= 0x6600 && low <= 0x6A00))
                result = 6;
            break;
        }
    }
    if (!result) return 0;
    if (item->count < 2) {
        item->inUse = 0;
        ClearUsedItemSource(item);
        if (result != 5) PlayInterfaceSound(20, 400);
    } else {
        item->count--;
        PlayInterfaceSound(20, 400);
    }
    PlayerUsingItem = nullptr;
    InventoryWindow::RecalcWeight();
    return result;
}

namespace {

// The inventory's repairs pay their gold through this.
[[maybe_unused]] const bool GoldHookSet = [] {
    InventoryReportHooks.spendMoney = SpendMoney;
    return true;
}();

} // namespace
