// The skill panel's own state: the place of every list row, the hover and press state, the
// tooltip, the reset mark, and the images it draws.
#pragma once

#include "skills/skill_record.h"

#include <cstdint>

struct IDirect3DTexture9;

// A row's 49 x 46 icon box and its 5 x 35 gauge box (left, top, right, bottom) in design
// coordinates of the fully slid panel (y drawn at y - slide + 256).
struct sSKILL_ROW_BOX {
    int32_t icon[4];
    int32_t gauge[4]; // all 0: none
};
extern const sSKILL_ROW_BOX SkillRowBoxes[PLAYER_SKILL_ROWS];
// The left and right skill's slots on the main bar, never slid.
extern const int32_t SkillLeftSlotBox[4];
extern const int32_t SkillRightSlotBox[4];

constexpr int SKILL_PAGE_TIERS_1_TO_4 = 0;
constexpr int SKILL_PAGE_TIER_5 = 1;
constexpr int SKILL_TOOLTIP_SKILL = 1;
constexpr int SKILL_TOOLTIP_BUFF = 2;
constexpr int SKILL_LOWER_CODES = 10;

struct sSKILL_WINDOW_STATE {
    int32_t page;          // SKILL_PAGE_*
    int32_t hoverRow;      // list row + 1, 0 none
    int32_t pressedLeft;   // list row + 1 held with the left button
    int32_t pressedRight;  // ... with the right button
    int32_t pressedRaise;  // ... for raising
    int32_t swallowClick;  // a hot key was bound while a row was held: the release does nothing
    int32_t arrowHover[2]; // left, right page arrow
    int32_t closeHover;
    int32_t toggleRequest; // 1 the left slot, 2 the right slot is hovered
    int32_t tooltipKind;   // 0 none, SKILL_TOOLTIP_*
    char masteryLabel[16];
    int32_t masteryX, masteryY, masteryShown;
    SkillRecord* raiseRecord; // the record the open raise confirmation is about
    int32_t resetMark;        // the one reset without a grant was made
    int32_t freeResetGrant;   // a reset that does not count against the mark is granted
    int32_t page2Loaded;
};
extern sSKILL_WINDOW_STATE SkillWindowState;
// The skills the lowering button may lower; the client is shipped with none.
extern uint32_t SkillLowerCodes[SKILL_LOWER_CODES];

// The window's textures.
enum SkillWindowTexture {
    SKILL_TEX_PAGE1,
    SKILL_TEX_PAGE2,
    SKILL_TEX_LEFT_ARROW,
    SKILL_TEX_RIGHT_ARROW,
    SKILL_TEX_CHARGE,
    SKILL_TEX_CHARGE_CAP,
    SKILL_TEX_MASTERY,
    SKILL_TEX_MASTERY_CAP,
    SKILL_TEX_GAUGE_FRAME,
    SKILL_TEX_PASSIVE_FRAME,
    SKILL_TEX_FULL_MASTERY,
    SKILL_TEX_MASTERY_INFO,
    SKILL_TEX_SELECT,
    SKILL_TEX_EMPTY_SLOT,
    SKILL_TEX_LOWER,
    SKILL_TEX_NORMAL_LIT,
    SKILL_TEX_NORMAL_DARK,
    SKILL_TEX_KEY_FIRST,                               // F1..F8
    SKILL_TEX_WEAPON_FIRST = SKILL_TEX_KEY_FIRST + 8,  // weapon icons 1..13
    SKILL_TEX_JOB_FIRST = SKILL_TEX_WEAPON_FIRST + 13, // the class's job titles 1..5
    SKILL_TEX_COUNT = SKILL_TEX_JOB_FIRST + 5,
};
extern IDirect3DTexture9* SkillWindowTextures[SKILL_TEX_COUNT];
// Each list row's lit and dark button.
extern IDirect3DTexture9* SkillButtonTextures[PLAYER_SKILL_ROWS][2];
// The buff frames (registered images, -1 none).
extern int32_t BuffFrameImage, BuffMonsterFrameImage;

// The buff's timer pie: segments of elapsed 1/72 parts of its duration (0..72).
int BuffTimerSegments(const SkillRecord& record);
// The pie around (x, y) with the buff's alpha, straight through the device; 1 when drawn.
int DrawBuffTimer(const SkillRecord& record, int x, int y);

// The slide of the panel (0 closed .. 256 fully in).
int SkillPanelSlide();
// The row's icon box as drawn now (y slid); the row's own box for row 0 and the slots.
void SkillRowScreenBox(int row, int32_t box[4]);
// The list row under an interface point among the shown rows of the page, -1 none.
int SkillRowAt(int x, int y);
// Whether the row may be raised now: not row 0, its pool has points, in use, raise flag, below 10.
bool SkillRowRaisable(int row);
// The pool (0 or 1) a list row spends from and is refunded to.
int SkillRowPool(int row);
// Toggles the panel as the 'S' key does.
void ToggleSkillPanel();
// Loads the second page's background the first time it is shown.
void LoadSkillPage2();
