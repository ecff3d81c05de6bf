// The premium item window: the table of running timed items (drop and experience boosters,
// absorption, weight and cost reducers, pet companions, skill-delay wings, warehouse pages), its
// refusals of conflicting items, and the ageing and placing of their icons. The icons, gauges and
// tooltip are drawn in premium_items_draw.cpp.
#include "interface/premium_state.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "interface/message_box.h"
#include "interface/progress_services.h"
#include "units/unit.h"
#include "world/play_rules.h"

#include <cstring>

int32_t PremiumItemWindow::manaReduceValue = 0;
int32_t PremiumItemWindow::useLock = 0;
int32_t PremiumTimeLeft[5] = {};

namespace {

constexpr int PREMIUM_WEIGHT_KIND = 5;

constexpr int MESSAGE_SAME_KIND = 57;
constexpr int MESSAGE_NOT_TOGETHER = 68;
constexpr int ICON_STEP_Y = 36;
constexpr int ICON_HOVER_SIZE = 30;

bool HoldsKind(int kind) {
    for (const TimedItemSlot& s : PremiumState.slots)
        if (s.active && s.kind == kind) return true;
    return false;
}

// Kinds 3 and 12 both drain life from the target: only one of them may run while the effect is on.
bool LifeAbsorbBlocks(int kind) {
    if (kind != 3 && kind != 12) return false;
    const bool effectOn = PremiumState.values[3][0] != 0 || PremiumState.values[12][0] != 0;
    bool blocked = false;
    for (TimedItemSlot& s : PremiumState.slots) {
        if (s.kind != 3 && s.kind != 12) continue;
        // A finished cuspid of the newer kind would otherwise hold its slot forever.
        if (s.kind == 12 && !s.active) {
            s = TimedItemSlot{};
            continue;
        }
        if (s.active && effectOn) blocked = true;
    }
    return blocked;
}

// The refusal message a running slot gives under the conflict rule, 0 when it allows the item.
int ConflictMessage(const TimedItemSlot& s, int kind, int conflictKind) {
    switch (conflictKind) {
    case 0:
        return s.kind == kind ? MESSAGE_SAME_KIND : 0;
    case 1:
        return s.kind == 1 || s.kind == 2 ? MESSAGE_SAME_KIND : 0;
    case 2:
        return s.kind == 6 || s.kind == 2 ? MESSAGE_SAME_KIND : 0;
    case 3:
        return GuidePet::on == 1 ? MESSAGE_NOT_TOGETHER : 0;
    default:
        return 0;
    }
}

void CopyPremiumName(char* out, const char* name) {
    std::memset(out, 0, PREMIUM_NAME_SIZE);
    if (name) std::strncpy(out, name, PREMIUM_NAME_SIZE - 1);
}

int ActiveCount() {
    int n = 0;
    for (const TimedItemSlot& s : PremiumState.slots)
        if (s.active) ++n;
    return n;
}

bool EffectOn(int kind) {
    return kind > 0 && kind < PREMIUM_KIND_MAX && PremiumState.values[kind][0] != 0;
}

// Time left per kind for the character code: boosters, wings and warehouse pages. The weight
// bonus goes to the stat recomputation, which adds it to the weight limit while time is left.
void StoreTimeLeft(int kind, int32_t left) {
    if (kind == PREMIUM_WEIGHT_KIND) {
        BuffStateValues.weightBonusTime = left;
        BuffStateValues.weightBonus = left ? PremiumState.values[kind][0] : 0;
        return;
    }
    const bool kept = kind == 1 || kind == 2 || (kind >= 14 && kind <= 21);
    if (!kept) return;
    PremiumState.timeLeft[kind] = left;
    if (kind >= 18) PremiumTimeLeft[kind - 17] = left;
}

// Moves the slot's clock on to now. A paused item (its effect off) keeps its time left.
void Age(TimedItemSlot& s, DWORD now) {
    if (s.time[0] >= s.time[1]) return;
    if (!EffectOn(s.kind) && s.time[0] > 1 && now > s.time[0]) s.time[1] += now - s.time[0];
    s.time[0] = now < s.time[1] ? now : s.time[1];
    if (s.time[0] < 1) s.time[0] = 1;
}

// A pet companion's time is up: its slot frees at once and the pet leaves.
void EndPetItem(TimedItemSlot& s) {
    s = TimedItemSlot{};
    if (PlayerUnit) PlayerUnit->smCharInfo.premiumAttack = 0;
    GuidePet::Hide();
}

} // namespace

int PremiumItemWindow::AddTimedItem(int kind, int seconds, int flag, const char* name, int value,
                                    int conflictKind) {
    if (kind < 1 || kind >= PREMIUM_KIND_MAX) return 0;
    if (LifeAbsorbBlocks(kind)) {
        MessageBoxWindow::ShowMessage(MESSAGE_NOT_TOGETHER);
        return 0;
    }
    TimedItemSlot* free = nullptr;
    for (TimedItemSlot& s : PremiumState.slots) {
        if (!s.active) {
            free = &s;
            break;
        }
        if (const int message = ConflictMessage(s, kind, conflictKind)) {
            MessageBoxWindow::ShowMessage(message);
            return 0;
        }
    }
    // Mend: a full table refuses (0) where it answered 1 with nothing added: the use would then
    // consume the paid item for an effect that never starts.
    if (!free) return 0;
    const DWORD now = GetServerTime();
    const int rank = ActiveCount();
    *free = TimedItemSlot{};
    free->kind = kind;
    free->active = 1;
    free->time[0] = 1;
    free->time[1] = now + static_cast<DWORD>(seconds > 0 ? seconds : 0);
    free->reserved = flag;
    free->value = value;
    free->alpha = 255;
    CopyPremiumName(free->name, name);
    free->iconX = WinSizeX - 38;
    free->iconY = WinSizeY / 4 + ICON_STEP_Y * rank;
    // The effect code reads the amount; items without one keep their length there, so their
    // effect reads as on and the slot ages.
    PremiumState.values[kind][0] = value != 0 ? value : (seconds > 0 ? seconds : 1);
    if (kind == PREMIUM_WEIGHT_KIND) StoreTimeLeft(kind, seconds > 0 ? seconds : 0);
    return 1;
}

int PremiumItemWindow::HasRunningKind(int kind) {
    return HoldsKind(kind) ? 1 : 0;
}

int PremiumItemWindow::Main() {
    const DWORD now = GetServerTime();
    int rank = 0;
    for (TimedItemSlot& s : PremiumState.slots) {
        if (!s.active) continue;
        Age(s, now);
        StoreTimeLeft(s.kind, static_cast<int32_t>(s.time[1] - s.time[0]));
        if (s.time[0] >= s.time[1]) {
            s.active = 0;
            s.hovered = 0;
            StoreTimeLeft(s.kind, 0);
            if (s.kind >= 8 && s.kind <= 11) EndPetItem(s);
            continue;
        }
        s.iconX = WinSizeX - 38;
        const int place = WinSizeY / 4 + ICON_STEP_Y * rank++;
        if (s.iconY > place) --s.iconY;
        if (s.iconY < place) s.iconY = place;
        s.hovered = MousePosX >= s.iconX && MousePosX < s.iconX + ICON_HOVER_SIZE && MousePosY >= s.iconY &&
                            MousePosY < s.iconY + ICON_HOVER_SIZE
                        ? 1
                        : 0;
    }
    if (useLock > 0) --useLock;
    // The field list ends with its help box, whichever way that closed.
    if (PremiumState.subState == PREMIUM_TELEPORT_CHOICE &&
        HelpBoxWindow::FirstOpenType() != HELP_BOX_PREMIUM)
        PremiumState.subState = 0;
    const bool choosing = PremiumState.subState == PREMIUM_TELEPORT_CHOICE;
    for (int side = 0; side < 2; ++side)
        PremiumState.arrowHover[side] = choosing && OnTeleportArrow(MousePosX, MousePosY, side) ? 1 : 0;
    return 1;
}

int PremiumGaugeHeight(int kind, int32_t secondsLeft) {
    const int32_t d = secondsLeft;
    if (d <= 3600) return 32 - d / 112;
    if (d <= 10800) return 32 - d / 337;
    if (d <= 86400) return 32 - d / 2700;
    // The experience potion's gauge knows only the bands up to a day.
    if (kind == 2) return 0;
    if (d <= 604800) return 32 - d / 18900;
    if (d <= 2592000) return 32 - d / 81000;
    return 0;
}
