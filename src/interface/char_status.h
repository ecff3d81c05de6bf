// The character status panel of the older interface: the shown values, the stat points, the
// resets, the level-up rewards, the weight limit and the temporary combat bonuses.
#pragma once

#include "gamedata/starting_stats.h"

#include "interface/interface_states.h"
#include "items/stat_bonus.h"

#include <cstdint>

// One temporary combat bonus; free while endTime is 0 (game clock).
struct sSTAT_BONUS {
    int16_t damageMin, damageMax;
    int16_t damageMinPercent, damageMaxPercent;
    int32_t absorb, attackRating, defence;
    int32_t endTime;
};
static_assert(sizeof(sSTAT_BONUS) == 24);
constexpr int STAT_BONUS_SLOTS = 10;

constexpr int CHAT_TAB_COUNT = 5;

struct sCHAR_STATUS_STATE {
    int32_t history[5]; // stat numbers 1..5 spent, newest last; 0 free
    int32_t buttonHover, infoHover, tabHover, sizeHover;
    int32_t chatTab;     // the chat tab shown, 0..4
    int32_t chatSize;    // the chat's size mode, 0..2
    int32_t areaTabDone; // the arrival in the tab-switching area has switched the tab
    // The chat scroll thumb (screen position) and whether it is being dragged.
    float thumbX, thumbY;
    int32_t thumbDragging;
    int32_t levelRewarded;
    int32_t blink, blinkSteps;
    sSTAT_BONUS bonuses[STAT_BONUS_SLOTS];
    // The sums UpdateBonuses makes.
    int16_t damageMinSum, damageMaxSum;
    int32_t absorbSum, attackRatingSum, defenceSum;
    // Value colour indexes: attack rating, damage, defence, absorption, speed, life, mana, stamina.
    int32_t colours[8];
    int32_t firstOpenDone;
};
extern sCHAR_STATUS_STATE CharStatusState;

// (The values shown beside the stats, StatBonusDisplay, are in items/stat_bonus.h.)

// A rectangle of the panel's layout, {left, top, right, bottom} with the panel fully up.
struct sSTATUS_BOX {
    int left, top, right, bottom;
};
// The point buttons (five stats, then the take-back button) and the resistance info areas.
extern const sSTATUS_BOX StatusPointButtons[6];
extern const sSTATUS_BOX StatusInfoAreas[5];

// The panel's pictures and the chat frame's images; Init runs both.
int LoadCharStatusTextures();
int RegisterCharStatusImages();
// The lines the chat frame's scroll bar counts.
int ChatLinesInShownTab();
// The mouse on the chat tabs and the size button (only with the small chat shown): the hover
// state and the guide pet's hint; 1 when over one. A click selects the tab or cycles the size.
int CharStatusChatHover(int x, int y);
int CharStatusChatClick(int x, int y, int rightButton);
// The same rectangles without the hover state and the hint: 1 when a press there is the chat
// frame's.
int ChatFrameButtonAt(int x, int y);
// The chat scroll thumb: placed from the scroll (or, while dragged, the scroll from the mouse);
// 0 when the shown lines need no scrolling. A press on it starts the drag: 1.
int UpdateChatThumb();
int PressChatThumb(int x, int y);

// The gravity stones carried (each raises the weight limit by 50).
extern int16_t GravityStoneCount;
// The texts DrawText composes, by layout box 0..23 ("" not drawn).
constexpr int STATUS_TEXT_BOXES = 24;
extern char CharStatusTexts[STATUS_TEXT_BOXES][32];
// Composes the texts without drawing (DrawText draws them).
int ComposeCharStatusTexts();

// The clan name drawn under the character's name: null unless the player is a member, the chief
// or the sub-chief of a clan.
const char* StatusClanName();

// The level-up guide pet keys of a level, null none.
const char* const* LevelMessageKeys(int level);
// The experience texts: below level 80 the value, from 80 millions with thousands commas and "M".
int FormatStatusExp(int level, int64_t exp, char* out, int size);
