// The description text of a skill the player points at: two parallel columns of lines (labels and
// values), the line numbers the drawer paints in their own colours, the weapon icon row, and the
// box the skill window places it in.
#pragma once

#include "skills/skill_prices.h"

#include <cstdint>

constexpr int SKILL_INFO_SIZE = 5000;
// A line that would not fit in either column is left out whole.
extern char szInfoLeft[SKILL_INFO_SIZE];
extern char szInfoRight[SKILL_INFO_SIZE];
// The columns of the last full build, which the drawer shows while a raise waits for its answer.
extern char szInfoLeftSaved[SKILL_INFO_SIZE];
extern char szInfoRightSaved[SKILL_INFO_SIZE];
extern int32_t nInfoLines;
// Entry n - 2 holds n when line n (2..7) is a description line, else 0.
constexpr int SKILL_INFO_DESC_MARKS = 6;
extern int32_t nInfoDescLine[SKILL_INFO_DESC_MARKS];
extern int32_t nWeaponLine, nNextLevelLine, nVersusLine, nBonusLine; // 0 none
constexpr int WEAPON_ICON_SLOTS = 12;
extern int32_t nWeaponIconKind[WEAPON_ICON_SLOTS]; // icon numbers 1..12
extern int32_t nWeaponIconCount;
extern int32_t nWeaponIconX, nWeaponIconY; // inside the box
// 1 while the confirmation of a raise is open: builds change nothing.
extern int32_t bInfoFrozen;
// Where SetDescriptionBoxPos placed the box (interface pixels).
extern int32_t nInfoBoxX, nInfoBoxY;

// Item-kind codes whose position is the weapon icon number (0 none).
constexpr int WEAPON_ICON_KINDS = 13;
extern const uint32_t WeaponIconKinds[WEAPON_ICON_KINDS];

constexpr int SKILL_INFO_WRAP_COLUMNS = 30;
constexpr int SKILL_INFO_BOX_WIDTH = 224; // 14 cells of 16 pixels
constexpr int SKILL_INFO_LINE_HEIGHT = 16;

// The display columns of the UTF-8 character at text (2 for a wide one, else 1) and its bytes; a
// sequence cut short counts as its lead byte alone.
int SkillTextCharWidth(const char* text, int* bytes);

// Cuts a description into lines: a line ends after the character that takes it past 30 columns,
// never inside a character. Calls `line` (text, bytes) for each; the last line, possibly empty,
// always comes.
template <class Sink> void WrapSkillDescription(const char* text, Sink&& line) {
    const char* start = text;
    const char* p = text;
    int columns = 0;
    while (*p) {
        int bytes = 1;
        columns += SkillTextCharWidth(p, &bytes);
        p += bytes;
        if (columns > SKILL_INFO_WRAP_COLUMNS) {
            line(start, static_cast<int>(p - start));
            start = p;
            columns = 0;
        }
    }
    line(start, static_cast<int>(p - start));
}
