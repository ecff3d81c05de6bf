// The main bar's images and the rules its step and draw share.
#pragma once

#include <cstdint>

struct IDirect3DTexture9;

// Registered interface images of the bar.
enum MainBarImage {
    BAR_IMG_MENU1,
    BAR_IMG_MENU2,
    BAR_IMG_CHAT_DEFAULT1,
    BAR_IMG_CHAT_DEFAULT2,
    BAR_IMG_CHAT_SMALL1,
    BAR_IMG_CHAT_SMALL2,
    BAR_IMG_CHAT_DOC1,
    BAR_IMG_CHAT_DOC2,
    BAR_IMG_EXIT_MENU,
    BAR_IMG_CLOCK,
    BAR_IMG_COMPASS,
    BAR_IMG_SHADOW_LIFE,
    BAR_IMG_SHADOW_MANA,
    BAR_IMG_SHADOW_STAMINA,
    BAR_IMG_COUNT
};
extern int32_t MainBarImages[BAR_IMG_COUNT];

// Textures the bar loads (".bmp" files under "Image\DovArada\").
enum MainBarTexture {
    BAR_TEX_LIFE,
    BAR_TEX_MANA,
    BAR_TEX_STAMINA,
    BAR_TEX_EXP,
    BAR_TEX_TIME,
    BAR_TEX_ANGER,
    BAR_TEX_ANGER_BUTTON,
    BAR_TEX_LIFE_SPOT,
    BAR_TEX_STAMINA_SPOT,
    BAR_TEX_MANA_SPOT,
    BAR_TEX_BUTTON,                            // six menu buttons, 1 status .. 6 system
    BAR_TEX_BUTTON_DOWN = BAR_TEX_BUTTON + 6,  // their pressed images
    BAR_TEX_BUTTON_INFO = BAR_TEX_BUTTON + 12, // their labels
    BAR_TEX_OPTION = BAR_TEX_BUTTON + 18,
    BAR_TEX_SETTINGS,
    BAR_TEX_EXIT,
    BAR_TEX_WALK,
    BAR_TEX_MAP_ON,
    BAR_TEX_AUTO_CAMERA,
    BAR_TEX_FIX_CAMERA,
    BAR_TEX_CHAT_DOWN,
    BAR_TEX_LABEL_RUN,
    BAR_TEX_LABEL_WALK,
    BAR_TEX_LABEL_CAMERA_HAND,
    BAR_TEX_LABEL_CAMERA_FIX,
    BAR_TEX_LABEL_CAMERA_AUTO,
    BAR_TEX_LABEL_MAP_ON,
    BAR_TEX_LABEL_MAP_OFF,
    BAR_TEX_SUN,
    BAR_TEX_MOON,
    BAR_TEX_SKILL_GAUGE_LEFT,
    BAR_TEX_SKILL_GAUGE_RIGHT,
    BAR_TEX_RESTART_MAIN,
    BAR_TEX_RESTART_FIELD,
    BAR_TEX_RESTART_TOWN,
    BAR_TEX_RESTART_EXIT,
    BAR_TEX_GREY_SELECT_SKILL,
    BAR_TEX_SELECT_SKILL,
    BAR_TEX_GREY_SELECT_JOB,
    BAR_TEX_SELECT_JOB,
    BAR_TEX_WIDE_LEFT,
    BAR_TEX_WIDE_TILE,
    BAR_TEX_WIDE_RIGHT,
    BAR_TEX_COUNT
};
extern IDirect3DTexture9* MainBarTextures[BAR_TEX_COUNT];
extern const char* const MainBarTextureNames[BAR_TEX_COUNT];

// Gauge heights in pixels: life, mana, stamina, experience.
constexpr int BAR_GAUGE_HEIGHT[4] = {94, 94, 76, 86};
constexpr int BAR_GAUGE_BOTTOM = 594;

// The fill of a gauge: min(height, value / maximum x height), 0 for an empty or negative one.
int GaugeFill(int64_t value, int64_t maximum, int height);
// Sets the fills of life, mana and stamina now and marks the gauges filled.
void ResetStatBarFills();
// Refills the gauges whose value changed since the last look.
void UpdateStatBarFills();
// The experience progress within the level and the level's span, as the bar shows them.
void GetExpProgress(int64_t* progress, int64_t* span);
// The experience percentage with three decimals and "%  " after it: the player's, or that of a
// progress within a level's span (from level 80 both are taken in millions).
void FormatExpText(char* out, int size);
void FormatExpPercent(int64_t progress, int64_t span, int level, char* out, int size);
// The day/night indicator from the game hour.
void UpdateDayNight(int hour);
// 1 while the chat box shows (chat input active or pinned).
int IsChatBoxShown();
// 1 when a press at the point falls on the shown system menu or the chat box's pin button.
int MainBarHoldsPoint(int x, int y);
// The menu button (1..6) or small button (1..3) under the point, 0 none.
int MenuButtonAt(int x, int y);
int SmallButtonAt(int x, int y);
// The button (1..3) of a 44 x 44 three-button menu with its corner at (left, top) under the point.
int ThreeButtonAt(int left, int top, int x, int y);
void UpdateBarPopups();
// The restart menu after death and its two lines, drawn by the shop window's passes (unshifted:
// its corner is the screen's centre and its buttons are found with the screen mouse).
int DrawRestartMenu();
int DrawRestartMenuText();
