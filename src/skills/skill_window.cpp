// The skill window's start and per-step work: the buff icons and the player's list at start; the
// buff bar, the timed boosts, the raise flags, the rank-up quests and the panel's hover every
// step; the reset of all skills; and the timed states the server starts.
#include "skills/skill_window.h"

#include "base/input_state.h"
#include "engine/materials.h"
#include "interface/interface_states.h"
#include "interface/quest_progress.h"
#include "interface/quest_services.h"
#include "skills/running_skills.h"
#include "skills/skill_box_links.h"
#include "skills/skill_info.h"
#include "skills/skill_services.h"
#include "skills/skill_use.h"
#include "skills/timed_boosts.h"
#include "units/unit.h"
#include "base/shell_state.h"
#include "gamedata/unit_info.h"

#include <cstdio>
#include <cstring>

int32_t SkillWindow::bOpen = 0;
int32_t SkillWindow::allowLearn = 0;
int32_t SkillWindow::allowClassChange = 0;
int32_t SkillWindow::selectedSkill = 0;
sSKILL_BAR_GAUGE SkillWindow::barGauge[2] = {};
int32_t SkillWindow::barButtonsShown = 0;
int32_t SkillWindow::lifePercent = 0;
int32_t SkillWindow::manaPercent = 0;
int32_t SkillWindow::staminaPercent = 0;
sSKILL_PANEL SkillWindow::learnPanel = {};
sSKILL_PANEL SkillWindow::tooltipPanel = {};
int32_t SkillWindow::statBonus[3] = {};
// Matches class tier 0 in UpdateRaiseFlags (5 + 4 * 0), so a player of that tier causes no stat
// recomputation on the first step.
int32_t SkillWindow::nShownRows = 5;

int32_t SkillConfirmPending = 0;
sSKILL_WINDOW_STATE SkillWindowState = {};
// A 0 entry is an empty place; OnLowerList refuses code 0 so that it can't match one.
uint32_t SkillLowerCodes[SKILL_LOWER_CODES] = {};

// Rows 17..20 stand on the places of rows 1..4 on the second page.
const sSKILL_ROW_BOX SkillRowBoxes[PLAYER_SKILL_ROWS] = {
    {{142, 537, 191, 583}, {0, 0, 0, 0}},         {{17, 502, 66, 548}, {64, 507, 69, 542}},
    {{57, 546, 106, 592}, {104, 551, 109, 586}},  {{67, 466, 116, 512}, {114, 471, 119, 506}},
    {{127, 476, 176, 522}, {174, 481, 179, 516}}, {{197, 466, 246, 512}, {244, 471, 249, 506}},
    {{217, 516, 266, 562}, {264, 521, 269, 556}}, {{257, 466, 306, 512}, {304, 471, 309, 506}},
    {{332, 466, 381, 512}, {379, 471, 384, 506}}, {{402, 476, 451, 522}, {449, 481, 454, 516}},
    {{472, 456, 521, 502}, {519, 461, 524, 496}}, {{512, 506, 561, 552}, {559, 511, 564, 546}},
    {{532, 456, 581, 502}, {579, 461, 584, 496}}, {{602, 481, 651, 527}, {649, 486, 654, 521}},
    {{662, 511, 711, 557}, {709, 516, 714, 551}}, {{681, 461, 730, 507}, {728, 466, 733, 501}},
    {{722, 511, 771, 557}, {769, 516, 774, 551}}, {{17, 502, 66, 548}, {64, 507, 69, 542}},
    {{57, 546, 106, 592}, {104, 551, 109, 586}},  {{67, 466, 116, 512}, {114, 471, 119, 506}},
    {{127, 476, 176, 522}, {174, 481, 179, 516}},
};
const int32_t SkillLeftSlotBox[4] = {349, 541, 398, 587};
const int32_t SkillRightSlotBox[4] = {403, 541, 450, 587};

namespace {

// The timed states the server's skill-state message starts by index: the code and its seconds.
struct TimedState {
    uint32_t code;
    int seconds;
};
// The position in this table is the index StartTimedState receives, so a new state belongs at the
// end; inserting one earlier would shift the others.
constexpr TimedState TimedStateTable[] = {
    {0x06100001, 120}, // Talaria, which the same message's removal action ends
};

constexpr const char* BUFF_FRAME = "Image\\DovArada\\Skill\\keep\\GA_.tga";
constexpr const char* BUFF_MONSTER_FRAME = "Image\\DovArada\\Skill\\keep\\GA_Mon.tga";
// The slide offset at which the panel stands at its table coordinates; a smaller offset pushes it
// down by the difference.
constexpr int SKILL_PANEL_SLIDE_FULL = 256;
constexpr int SKILL_SLIDE = 3; // the skill window's place among the slides
// Rows 0..12 use freePoints[0], later rows freePoints[1]. Tier 2 shows 5 + 4 * 2 = 13 rows, so the
// second pool first matters at tier 3.
constexpr int FIRST_POOL_LAST_ROW = 12;
constexpr int CLOSE_LEFT = 270, CLOSE_TOP = 572, CLOSE_RIGHT = 286, CLOSE_BOTTOM = 589;
constexpr int ARROW_LEFT_X = 13, ARROW_RIGHT_X = 766, ARROW_SIZE = 18, ARROW_TOP = 483;

// Both edges count as inside, so a box from 142 to 191 is 50 pixels wide.
bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}
bool InsideBox(int x, int y, const int32_t box[4]) {
    return Inside(x, y, box[0], box[1], box[2], box[3]);
}

// Clamped to 0..4, which keeps the row count of UpdateRaiseFlags within 5..21; without player info
// the tier is 0.
int ClassTier() {
    const int tier = PlayerInfo ? PlayerInfo->classTier : 0;
    return tier < 0 ? 0 : tier > 4 ? 4 : tier;
}

// The list rows of the shown page, row 0 first.
int PageRows(int* rows) {
    int n = 0;
    rows[n++] = 0;
    if (SkillWindowState.page == SKILL_PAGE_TIER_5) {
        for (int r = 17; r <= 20; ++r)
            rows[n++] = r;
    } else {
        for (int r = 1; r <= 16; ++r)
            rows[n++] = r;
    }
    return n;
}

// The boosts' percent shares the main bar adds to the shown life, mana and stamina.
void FollowBoosts() {
    // A boost without an amount counts as 0, whatever percent its slot still holds.
    auto share = [](int slot) { return TimedBoosts[slot].amount ? TimedBoosts[slot].percent : 0; };
    SkillWindow::lifePercent = share(BOOST_LIFE);
    SkillWindow::manaPercent = share(BOOST_MANA);
    SkillWindow::staminaPercent = share(BOOST_STAMINA);
}

// Copies the charge of the two selected skills to the bar, left at index 0 and right at 1. An
// empty hand, the list's row 0 or an unlearned skill shows no gauge.
void FollowCharge() {
    SkillRecord* skills[2] = {SelectedLeftSkill, SelectedRightSkill};
    for (int i = 0; i < 2; ++i) {
        const SkillRecord* r = skills[i];
        const bool charged = r && r != &PlayerSkillList[0] && r->nLevel > 0;
        SkillWindow::barGauge[i].inUse = charged ? 1 : 0;
        SkillWindow::barGauge[i].counter = charged ? r->nChargeGauge : 0;
    }
}

bool OnLowerList(uint32_t code) {
    if (!code) return false;
    for (uint32_t c : SkillLowerCodes)
        if (c == code) return true;
    return false;
}

void HoverRows(int x, int y) {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    const int row = SkillRowAt(x, y);
    if (row < 0) return;
    SkillRecord& r = PlayerSkillList[row];
    // Stored one higher than the row, so that 0 can mean no row; LowerSkill takes the 1 off again.
    s.hoverRow = row + 1;
    r.nShownSlot = row + 1;
    int32_t box[4];
    SkillRowScreenBox(row, box);
    SkillWindow::BuildSkillInfo(&r, box, 0);
    s.tooltipKind = SKILL_TOOLTIP_SKILL;
    if (bSkillTrainMode == 1 && !(r.Def.dwFlags & SKILL_FLAG_PASSIVE)) SkillWindow::ShowMasteryLabel(&r, box);
    // The same condition LowerSkill checks, so the buttons appear just for a skill it would
    // accept.
    SkillWindow::barButtonsShown = OnLowerList(r.dwCode) && r.nLevel > 1 ? 1 : 0;
}

// The slots have fixed screen boxes that don't follow the panel's slide, and they are tested with
// the window closed as well. toggleRequest becomes 1 for the left slot and 2 for the right, even
// when the slot holds no skill.
void HoverSlots(int x, int y) {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    const int32_t* boxes[2] = {SkillLeftSlotBox, SkillRightSlotBox};
    SkillRecord* skills[2] = {SelectedLeftSkill, SelectedRightSkill};
    static const char* const Hints[2] = {"*LeftSkill", "*RightSkill"};
    for (int i = 0; i < 2; ++i) {
        if (!InsideBox(x, y, boxes[i])) continue;
        GuidePet::Say(Hints[i], 0);
        s.toggleRequest = i + 1;
        if (skills[i]) {
            SkillWindow::BuildSkillInfo(skills[i], boxes[i], 0);
            s.tooltipKind = SKILL_TOOLTIP_SKILL;
        }
    }
}

} // namespace

int SkillPanelSlide() {
    return WindowSlideOffsets[SKILL_SLIDE].offset;
}

// Moves only the vertical edges. With a slide offset of 200 the shift is 256 - 200 = 56, so row
// 0's top goes from 537 to 593; at offset 256 it stays at 537.
void SkillRowScreenBox(int row, int32_t box[4]) {
    const int32_t* icon = SkillRowBoxes[row].icon;
    const int shift = SKILL_PANEL_SLIDE_FULL - SkillPanelSlide();
    box[0] = icon[0];
    box[1] = icon[1] + shift;
    box[2] = icon[2];
    box[3] = icon[3] + shift;
}

// Gives the list row under the point, or -1. Rows beyond the class tier's count and rows not in
// use are passed over, so they get no hover or tooltip.
int SkillRowAt(int x, int y) {
    int rows[PLAYER_SKILL_ROWS];
    const int n = PageRows(rows);
    for (int i = 0; i < n; ++i) {
        const int row = rows[i];
        if (row >= SkillWindow::nShownRows || !PlayerSkillList[row].nInUse) continue;
        int32_t box[4];
        SkillRowScreenBox(row, box);
        if (InsideBox(x, y, box)) return row;
    }
    return -1;
}

int SkillRowPool(int row) {
    return row <= FIRST_POOL_LAST_ROW ? 0 : 1;
}

// Row 0 can't be raised. The level cap has to be tested here because UpdateRaiseFlags may still
// set bCanRaise for a skill that stands at SKILL_LEVEL_MAX.
bool SkillRowRaisable(int row) {
    if (row < 1 || row >= PLAYER_SKILL_ROWS) return false;
    const SkillRecord& r = PlayerSkillList[row];
    return SkillWindow::freePoints[SkillRowPool(row)] > 0 && r.nInUse && r.bCanRaise &&
           r.nLevel < SKILL_LEVEL_MAX;
}

int SkillWindow::Init() {
    LoadBuffIcons();
    BuffMonsterFrameImage = RegisterImage(BUFF_MONSTER_FRAME, nullptr, 0, 0, 0, 1);
    BuffFrameImage = RegisterImage(BUFF_FRAME, nullptr, 0, 0, 0, 1);
    BuildSkillList(); // loads the images with the class's buttons
    // The player starts with row 0 in the left hand, the entry FollowCharge leaves without a
    // gauge.
    SelectedLeftSkill = &PlayerSkillList[0];
    PlayerSkillList[0].nHotKeyHand = 1;
    PlayerSkillList[0].nShownSlot = 1;
    return 1;
}

// Runs every step and from ResetSkills. It derives the row count from the class tier (tier 0 gives
// 5 rows, tier 2 gives 13, tier 4 gives 21), then marks which rows can take a point.
int SkillWindow::UpdateRaiseFlags() {
    const int rows = 5 + 4 * ClassTier();
    // Stats are recomputed on a change of the count only, since this runs each step.
    if (rows != nShownRows) {
        nShownRows = rows;
        RecalcPlayerStats();
    }
    if (!dwSkillGroup) return 1;
    const int level = PlayerInfo ? PlayerInfo->level : 0;
    for (int row = 0; row < nShownRows; ++row) {
        SkillRecord& r = PlayerSkillList[row];
        // With its pool empty a row can't be raised, but nInUse is left alone so that learned
        // skills stay on the list.
        if (freePoints[SkillRowPool(row)] <= 0) {
            r.bCanRaise = 0;
            continue;
        }
        r.nInUse = 1;
        // Skills open in list order: the row before must have at least level 1, also across the
        // pool border from row 12 to 13. The needed player level grows by 2 per skill level: with
        // nReqLevel 10 and skill level 3 it is 10 + 2 * 3 = 16.
        if (row != 0 && r.nLevel <= SKILL_LEVEL_MAX && PlayerSkillList[row - 1].nLevel > 0)
            r.bCanRaise = level >= r.Def.nReqLevel + 2 * r.nLevel ? 1 : 0;
    }
    return 1;
}

// One step of the window. The order matters: the boosts run before FollowBoosts copies their
// shares, and the quest availability is updated before allowClassChange is gathered from it. The
// hover state is then cleared and rebuilt from the mouse position.
int SkillWindow::Main() {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    UpdateBuffBar();
    RunTimedBoosts();
    UpdateRaiseFlags();
    UpdateClassQuestAvailability();
    FollowCharge();
    FollowBoosts();
    allowLearn = dwSkillGroup ? 1 : 0;
    allowClassChange = 0;
    for (int32_t f : ClassQuestAvailable)
        allowClassChange = allowClassChange || f;
    // While a confirmation is pending, the chosen record and the frozen info must outlive the step
    // so that the answer still finds them; otherwise they are dropped each step.
    if (!SkillConfirmPending) {
        bInfoFrozen = 0;
        s.raiseRecord = nullptr;
        selectedSkill = 0;
    }

    // The buff tooltip is the starting choice; a skill row or slot under the mouse replaces it
    // below.
    s.tooltipKind = BuffBarHover >= 0 ? SKILL_TOOLTIP_BUFF : 0;
    s.hoverRow = 0;
    s.masteryShown = 0;
    s.toggleRequest = 0;
    s.closeHover = 0;
    s.arrowHover[0] = s.arrowHover[1] = 0;
    barButtonsShown = 0;
    const int x = MousePosX, y = MousePosY;
    if (bOpen) {
        HoverRows(x, y);
        // The same shift SkillRowScreenBox applies, so the close button and the arrows slide along
        // with the rows.
        const int shift = SKILL_PANEL_SLIDE_FULL - SkillPanelSlide();
        s.closeHover = Inside(x, y, CLOSE_LEFT, CLOSE_TOP + shift, CLOSE_RIGHT, CLOSE_BOTTOM + shift) ? 1 : 0;
        s.arrowHover[0] = Inside(x, y, ARROW_LEFT_X, ARROW_TOP + shift, ARROW_LEFT_X + ARROW_SIZE,
                                 ARROW_TOP + shift + ARROW_SIZE);
        s.arrowHover[1] = Inside(x, y, ARROW_RIGHT_X, ARROW_TOP + shift, ARROW_RIGHT_X + ARROW_SIZE,
                                 ARROW_TOP + shift + ARROW_SIZE);
    }
    HoverSlots(x, y);
    // HoverSlots may set a skill tooltip while the window is closed; this keeps it hidden then,
    // whereas a buff tooltip shows either way.
    tooltipPanel.shown = s.tooltipKind != 0 && (bOpen || s.tooltipKind == SKILL_TOOLTIP_BUFF) ? 1 : 0;
    return 1;
}

int SkillWindow::ShowMasteryLabel(SkillRecord* record, const int32_t* box) {
    if (!record || !box) return 0;
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    // Whole hundreds only, cut off rather than rounded: a total of 4567 shows 45.
    std::snprintf(s.masteryLabel, sizeof s.masteryLabel, "%d", record->nMasteryTotal / 100);
    // Placed from the icon's lower right corner: for a box ending at (191, 583) the label stands
    // at (174, 554).
    s.masteryX = box[2] - 17;
    s.masteryY = box[3] - 29;
    s.masteryShown = 1;
    return 1;
}

// Returns the points of all shown skills to their pools. Once resetMark is set, a further reset
// needs a nonzero flag or a freeResetGrant; without either it shows message 17, changes nothing
// and returns 0.
int SkillWindow::ResetSkills(int flag) {
    sSKILL_WINDOW_STATE& s = SkillWindowState;
    if (!flag && !s.freeResetGrant && s.resetMark) {
        MessageBoxWindow::ShowMessage(17);
        return 0;
    }
    // A reset that goes through uses up the grant, even when the flag alone would have allowed it.
    s.freeResetGrant = 0;
    // Brings nShownRows up to the current tier first, so the loop below covers every row the class
    // has.
    UpdateRaiseFlags();
    int refund[2] = {};
    // Starts at 1 because row 0 keeps its level and refunds nothing. Row 3 at level 4 and row 14
    // at level 2 give 4 points to the first pool and 2 to the second.
    for (int row = 1; row < nShownRows; ++row) {
        SkillRecord& r = PlayerSkillList[row];
        refund[SkillRowPool(row)] += r.nLevel;
        r.nLevel = 0;
        r.nChargeGauge = r.nChargeTarget = r.nChargePeriod = 0;
        r.nUseCount = r.nMastery = r.nMasteryTotal = r.nMasteryBar = 0;
        // Cleared here because UpdateRaiseFlags leaves the flag as it is for a row whose
        // predecessor has level 0, which is the case for most rows after a reset.
        r.bCanRaise = 0;
    }
    freePoints[0] += refund[0];
    freePoints[1] += refund[1];
    s.resetMark = 1;
    MessageBoxWindow::ShowMessage(15);
    RecalcPlayerStats();
    return 1;
}

// Takes one level off the skill under the mouse, as the last Main step found it. With no row
// hovered hoverRow is 0 and row becomes -1; that and row 0 are both refused. A skill at level 1 is
// refused as well, so lowering never unlearns it.
int SkillWindow::LowerSkill() {
    const int row = SkillWindowState.hoverRow - 1;
    if (row < 1) return 0;
    SkillRecord& r = PlayerSkillList[row];
    if (!OnLowerList(r.dwCode) || r.nLevel <= 1) return 0;
    --r.nLevel;
    r.nChargeGauge = r.nChargeTarget = 0;
    // The mastery progress is lost along with the level and starts again from 0.
    r.nUseCount = r.nMastery = r.nMasteryTotal = r.nMasteryBar = 0;
    ++freePoints[0];
    StartResetEffect(PlayerUnit);
    return 1;
}

int SkillWindow::OnSkillPointsChanged() {
    return 1;
}

int SkillWindow::Close() {
    return 1;
}

int SkillWindow::StartTimedState(int index) {
    // The index comes from a server message, so one outside the table starts nothing and gives 0.
    // Index 0 runs 0x06100001 for 120 seconds.
    if (index < 0 || index >= static_cast<int>(sizeof TimedStateTable / sizeof TimedStateTable[0])) return 0;
    const TimedState& state = TimedStateTable[index];
    return AddRunningSkill(state.seconds, 1, state.code);
}
