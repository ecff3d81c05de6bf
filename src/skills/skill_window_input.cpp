// The skill window's keys and buttons: binding F1..F8, choosing the left and right skill,
// opening the panel and its pages, and raising a skill through the confirm box.
#include "skills/skill_window.h"

#include "clan/castle_tax.h"
#include "effects/objects/effect_services.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "messages/trade_requests.h"
#include "skills/skill_box_links.h"
#include "skills/skill_costs.h"
#include "skills/skill_info.h"
#include "skills/skill_services.h"
#include "skills/skill_use_handlers.h"
#include "skills/skill_use.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "win32.h"

#include <algorithm>
#include <cstdint>

namespace {

// Turns keys and mouse buttons into skill choices, key bindings and raises. A button press stores
// the row under the pointer in SkillWindowState, a function key pressed meanwhile binds that row,
// and the release acts on the hovered row and clears the hold. In raise mode the left release just
// opens the confirm box and remembers the record; LearnSelectedSkill later checks it again,
// charges the fee and raises the level. Row numbers in the state are stored plus one, so 0 means
// none.
constexpr int WINDOW_SOUND_VOLUME = 400;
constexpr int SOUND_OPEN = 21;
constexpr int SOUND_FIRST_OPEN = 0;
constexpr int SOUND_RAISE = 18;
constexpr int HOT_KEYS = 8;
constexpr int MAX_CHARACTER_LEVEL = 100;
// Must match the offsets and size used in DrawBarButtons.
constexpr int LOWER_WIDTH = 50, LOWER_HEIGHT = 44, LOWER_LEFT = 57, LOWER_UP = 51;

bool RaiseMode() {
    return bSkillTrainMode == 1;
}
// Both edges count as inside.
bool Inside(int x, int y, const int32_t box[4]) {
    return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

// Whether a row may go on a button: its own hand's flag, or either hand once learned outside
// raise mode.
bool FitsHand(const SkillRecord& r, uint32_t handFlag) {
    // Compares the whole flag word, so a row with any further flag beside its hand's is refused.
    const uint32_t flags = r.Def.dwFlags;
    return flags == handFlag || (flags == SKILL_FLAG_EITHER && r.nLevel > 0 && !RaiseMode());
}

// Keeps a key on one row: binding F3 to row 5 removes F3 from row 2, even if that row used the
// other hand.
void BindHeldRow(int k) {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    const int heldLeft = s.pressedLeft - 1, heldRight = s.pressedRight - 1;
    // With both buttons held, the left one decides row and hand.
    const int held = heldLeft >= 0 ? heldLeft : heldRight;
    if (held < 0 || held >= PLAYER_SKILL_ROWS) return;
    SkillRecord& r = PlayerSkillList[held];
    const int hand = heldLeft >= 0 ? 1 : 2;
    if (FitsHand(r, hand == 1 ? SKILL_FLAG_LEFT : SKILL_FLAG_RIGHT)) {
        r.nHotKey = k;
        r.nHotKeyHand = hand;
        // Without this, letting go of the button after binding would also select the skill.
        s.swallowClick = 1;
    }
    // A row that does not fit keeps its earlier key, if it has one, and continues to the duplicate
    // check.
    if (!r.nHotKey) return;
    for (int row = 0; row < PLAYER_SKILL_ROWS; ++row)
        if (row != held && PlayerSkillList[row].nHotKey == r.nHotKey) PlayerSkillList[row].nHotKey = 0;
}

// A key with no row held picks the rows bound to it. A row whose hand does not match its flags
// (a stored key word can say anything) goes on no button.
void SelectByKey(int k) {
    // Goes through the whole list without stopping, so one key can set both hands if stored data
    // binds two rows to it; for the same hand the later row wins.
    for (int row = 0; row < SkillWindow::nShownRows && row < PLAYER_SKILL_ROWS; ++row) {
        SkillRecord& r = PlayerSkillList[row];
        if (!r.nInUse || r.nLevel <= 0 || r.nHotKey != k) continue;
        if (r.nHotKeyHand == 1 && (r.Def.dwFlags & SKILL_FLAG_LEFT)) SelectedLeftSkill = &r;
        if (r.nHotKeyHand == 2 && (r.Def.dwFlags & SKILL_FLAG_RIGHT)) SelectedRightSkill = &r;
    }
}

void SwitchPage() {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    s.page = s.page == SKILL_PAGE_TIER_5 ? SKILL_PAGE_TIERS_1_TO_4 : SKILL_PAGE_TIER_5;
    if (s.page == SKILL_PAGE_TIER_5) LoadSkillPage2();
}

// The index tells the two callers apart: 1 for a left press, 2 for a right one. An empty slot says
// nothing.
void SlotHelp(int index, int x, int y) {
    if (Inside(x, y, SkillLeftSlotBox) && SelectedLeftSkill) GuidePet::Say("*LeftSkill", index);
    if (Inside(x, y, SkillRightSlotBox) && SelectedRightSkill) GuidePet::Say("*RightSkill", index);
}

// The lowering button stands left of and above the hovered icon.
bool OnLowerButton(int x, int y) {
    const int row = SkillWindowState.hoverRow - 1;
    if (!SkillWindow::barButtonsShown || row < 0) return false;
    int32_t icon[4];
    SkillRowScreenBox(row, icon);
    // For an icon at (100, 450) the box is 43 to 93 across and 399 to 443 down.
    const int32_t box[4] = {icon[0] - LOWER_LEFT, icon[1] - LOWER_UP, icon[0] - LOWER_LEFT + LOWER_WIDTH,
                            icon[1] - LOWER_UP + LOWER_HEIGHT};
    return Inside(x, y, box);
}

// Passive skills that apply themselves when raised, and those the stat recomputation applies.
bool AppliesItself(uint32_t code) {
    static const uint32_t Codes[] = {0x01010004, 0x01020002, 0x02010001, 0x02010002,
                                     0x03010002, 0x03020003, 0x04010002, 0x04020001};
    return std::find(std::begin(Codes), std::end(Codes), code) != std::end(Codes);
}
bool RecomputedByStats(uint32_t code) {
    static const uint32_t Codes[] = {0x01040003, 0x02080004, 0x03040003, 0x04080002, 0x05010003, 0x05040001,
                                     0x06010003, 0x06020004, 0x07020001, 0x08020001, 0x10010003, 0x10020004,
                                     0x10080002, 0x20010002, 0x20020004, 0x20100001, 0x50010004, 0x50100004};
    return std::find(std::begin(Codes), std::end(Codes), code) != std::end(Codes);
}

} // namespace

void ToggleSkillPanel() {
    GuidePet::Say("*Skill", 1);
    SkillWindow::bOpen = !SkillWindow::bOpen;
    InterfaceMainBar::OpenWindow(3, 0, 0);
    // Closing ends here, without sound or effect.
    if (!SkillWindow::bOpen) return;
    // The first opening has its own sound and screen effect; the flag then selects the ordinary
    // sound.
    if (MainBarState.firstOpenDone) {
        PlayInterfaceSound(SOUND_OPEN, WINDOW_SOUND_VOLUME);
    } else {
        StartScreenEffect(0, 350);
        PlayInterfaceSound(SOUND_FIRST_OPEN, WINDOW_SOUND_VOLUME);
        MainBarState.firstOpenDone = 1;
    }
}

int SkillWindow::KeyDown() {
    for (int k = 1; k <= HOT_KEYS; ++k) {
        // VK_F1 to VK_F8 are consecutive, so k = 8 gives VK_F8.
        if (!KeyPressedOnce(VK_F1 + k - 1)) continue;
        if (SkillWindowState.pressedLeft || SkillWindowState.pressedRight)
            BindHeldRow(k);
        else
            SelectByKey(k);
    }
    if (KeyPressedOnce('S')) ToggleSkillPanel();
    if (KeyPressedOnce('P') && bOpen) SwitchPage();
    return 1;
}

int SkillWindow::LButtonDown(int x, int y) {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    SlotHelp(1, x, y);
    // Comes before the row test, so a click that closes the panel cannot also take hold of a row.
    if (s.closeHover) bOpen = 0;
    if (OnLowerButton(x, y)) LowerSkill();
    const int row = bOpen ? SkillRowAt(x, y) : -1;
    if (row >= 0) {
        s.pressedLeft = row + 1;
        const SkillRecord& r = PlayerSkillList[row];
        if (RaiseMode() && freePoints[SkillRowPool(row)] > 0 && r.bCanRaise && r.nLevel < SKILL_LEVEL_MAX)
            s.pressedRaise = row + 1;
    }
    // Runs after the row test: the click that opens the panel holds no row in it.
    if (s.toggleRequest) ToggleSkillPanel();
    if (bOpen && (s.arrowHover[0] || s.arrowHover[1])) SwitchPage();
    return 1;
}

// The row under the pointer at release counts, not the one pressed, so dragging to another row
// picks that one.
int SkillWindow::LButtonUp(int, int) {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    const int row = s.hoverRow - 1;
    if (row >= 0 && !s.swallowClick) {
        SkillRecord& r = PlayerSkillList[row];
        const uint32_t flags = r.Def.dwFlags;
        if (!RaiseMode() && (flags == SKILL_FLAG_LEFT || flags == SKILL_FLAG_EITHER) && r.nLevel > 0)
            SelectedLeftSkill = &r;
        if (RaiseMode() && SkillRowRaisable(row)) {
            MessageBoxWindow::OpenConfirmBox(0, r.Def.szName);
            // No points or gold change yet. The record, the pending flag and the frozen text carry
            // the choice over to the confirmation.
            s.raiseRecord = &r;
            SkillConfirmPending = 1;
            bInfoFrozen = 1;
            selectedSkill = row + 1;
        }
    }
    // Cleared even when the release hits no row, or the next function key would still bind the old
    // one.
    s.pressedLeft = s.pressedRaise = 0;
    s.swallowClick = 0;
    return 1;
}

int SkillWindow::RButtonDown(int x, int y) {
    SlotHelp(2, x, y);
    const int row = bOpen ? SkillRowAt(x, y) : -1;
    if (row >= 0) SkillWindowState.pressedRight = row + 1;
    return 1;
}

// Mirrors the left release for the right hand, but has no part in raising.
int SkillWindow::RButtonUp(int, int) {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    const int row = s.hoverRow - 1;
    if (row >= 0 && !s.swallowClick) {
        SkillRecord& r = PlayerSkillList[row];
        const uint32_t flags = r.Def.dwFlags;
        if (!RaiseMode() && (flags == SKILL_FLAG_RIGHT || flags == SKILL_FLAG_EITHER) && r.nLevel > 0)
            SelectedRightSkill = &r;
    }
    s.pressedRight = 0;
    s.swallowClick = 0;
    return 1;
}

// Returns 1 after a raise and 0 when a check fails, in which case level, points and gold are
// unchanged.
int LearnSelectedSkill() {
    SkillRecord* r = SkillWindowState.raiseRecord;
    if (!r || !PlayerInfo) return 0;
    // The record must point into PlayerSkillList; the pointer difference is its row. Row 0 cannot
    // be raised.
    const int row = static_cast<int>(r - PlayerSkillList);
    if (row < 1 || row >= PLAYER_SKILL_ROWS || r->nLevel >= SKILL_LEVEL_MAX) return 0;
    const int pool = SkillRowPool(row);
    if (SkillWindow::freePoints[pool] <= 0) return 0;
    // Priced by the level before the raise, so this must precede the increment.
    const int price = SkillLevelFee(r->Def.nListIndex, r->nLevel, PlayerInfo->level);
    // The fee the server is told and the gold taken are one amount, the castle's tax included,
    // so a player who can pay the bare price but not the tax learns nothing for free.
    const int64_t taxed = CastleTax::TaxedPrice(price);
    const int withTax = static_cast<int>(taxed);
    if (PlayerInfo->level < MAX_CHARACTER_LEVEL && PlayerInfo->money < taxed) {
        MessageBoxWindow::ShowMessage(3);
        return 0;
    }
    SendServicePayment(withTax, SERVICE_SKILL_FEE);
    SpendMoney(price, 1);
    ++r->nLevel;
    --SkillWindow::freePoints[pool];
    SendMoneyState();
    PlayInterfaceSound(SOUND_RAISE, WINDOW_SOUND_VOLUME);
    // The level is already raised here, so the handler and the stat recomputation work with the
    // new one.
    if (AppliesItself(r->dwCode) && SkillUseHandlerOf(r->Def.nUseShape)) {
        // The handler runs with the raised skill as the current one; the previous skill is put
        // back afterwards.
        SkillRecord* saved = lpCurrentSkill;
        lpCurrentSkill = r;
        RunShapeHandler(*r);
        lpCurrentSkill = saved;
    } else if (RecomputedByStats(r->dwCode)) {
        InventoryWindow::RecalcCharacterStats(0);
    }
    StartResetEffect(PlayerUnit);
    // Integer division, held at 50: talent 0 gives a cap of 10000, 90 gives 7000, and 150 or more
    // gives 5000.
    const int talentCap = (100 - std::min(PlayerInfo->talent / 3, 50)) * 100;
    // Raising costs at least half the mastery: 9000 with talent 90 is first cut to 7000, then
    // halved to 3500.
    r->nMastery = std::min(r->nMastery, talentCap) / 2;
    // Last, so that the save holds the new level, points and mastery.
    SaveGame();
    return 1;
}
