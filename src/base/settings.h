// The player's options: one edited and one applied copy of each. The settings window changes
// the edited copies; Save applies them and writes ".\game.ini". Everything else reads the
// applied values (SettingsWindow::Applied). The shell reads and writes the file and draws the
// window (app/settings.cpp, app/settings_window.cpp).
#pragma once

#include <cstdint>

struct SettingOption {
    int32_t edited;
    int32_t applied;
};

// Option indices, in record order.
enum SettingId {
    SET_WINDOWED,    // 1 windowed, 0 full screen
    SET_AUTO_ADJUST, // a maximised window takes its client size as the screen size
    SET_VSYNC,
    SET_RATIO,           // 0 "4:3", 1 "5:4", 2 "16:9", 3 "16:10"
    SET_RESOLUTION,      // 0..12, not stored in the file: loaded as the entry naming the size
    SET_HP_LOW_WARNING,  // the low-HP screen overlay
    SET_TEXTURE_QUALITY, // 0 High .. 3 Very Low
    SET_BIT_DEPTH,       // 32 or 16
    SET_EFFECTS,
    SET_DYNAMIC_LIGHTS,
    SET_DYNAMIC_SHADOWS,
    SET_ANTI_ALIASING,
    SET_MUSIC,
    SET_MUSIC_VOLUME, // level 0..8
    SET_SOUND,
    SET_AMBIENT,
    SET_SOUND_VOLUME, // level 0..8
    SET_VIEW_RANGE,   // 0 Short, 1 Far, 2 Full
    SET_ZOOM_RANGE,   // 0 Short .. 3 Extra Far
    SET_CAMERA_SHAKE,
    SET_CAMERA_INVERTED,
    SET_LOOT_FILTER,       // 0: every ground item is shown
    SET_LOOT_CLASS_FILTER, // the class filter
    // Item kinds shown.
    SET_LOOT_HP,
    SET_LOOT_MP,
    SET_LOOT_SP,
    SET_LOOT_GOLD,
    SET_LOOT_AMULETS,
    SET_LOOT_RINGS,
    SET_LOOT_SHELTOMS,
    SET_LOOT_FORCE,
    SET_LOOT_PREMIUMS,
    SET_LOOT_CRYSTAL,
    SET_LOOT_DEF_ITEM,
    SET_LOOT_OFF_ITEM,
    SET_LOOT_ELSE,
    // Item classes shown.
    SET_CLASS_MS,
    SET_CLASS_FS,
    SET_CLASS_PS,
    SET_CLASS_AS,
    SET_CLASS_KS,
    SET_CLASS_ATS,
    SET_CLASS_PRS,
    SET_CLASS_MGS,
    SET_CLASS_ASS,
    SET_CLASS_SAS,
    SET_CLASS_MTS,
    SET_CLASS_NAKED,
    // Automatic potions: 0 off, else a percentage.
    SET_HP_BOT,
    SET_MP_BOT,
    SET_STM_BOT,
    SET_COUNT
};
static_assert(SET_COUNT == 51);

constexpr int SETTINGS_IMAGE_COUNT = 46;

// One object for the life of the process; all of it is zero until LoadGameIni.
class SettingsWindow {
  public:
    static int32_t Images[SETTINGS_IMAGE_COUNT];
    static SettingOption Options[SET_COUNT];
    static bool IsOpen;
    static int32_t CurrentTab; // 0..3

    static int Applied(int id) { return Options[id].applied; }
    static int Edited(int id) { return Options[id].edited; }

    // Reads ".\game.ini" into both copies and into the engine configuration. A missing file or
    // key reads as 0 or false; the file is not written.
    static void LoadGameIni();
    // Applies the edited copies, writes the file and switches the screen mode.
    static void SaveGameIni();
    // Defaults into the edited copies; nothing takes effect until Save.
    static void ResetToDefaults();
    static void ApplyScreenMode(int windowed, int width, int height);
    static void Open() { IsOpen = true; }
    static void Close() { IsOpen = false; }

    // The window: a fixed panel in the middle of the screen, drawn and clicked only while open.
    // Registers its images in the interface image set.
    static void LoadImages();
    // Draws it, and moves a volume slider while the left button is held over it.
    static void Draw();
    // A left-button press at the mouse: tabs, the current tab's controls, Reset, Save, Cancel.
    static void LButtonDown();
    // The pointer (game-view pixels, as the window procedure took it) lies strictly inside the box.
    static bool IsMouseIn(int x, int y, int width, int height);
};

// The drop-down lists of the window; each remembers whether it is open across tabs and closing.
enum SettingsList {
    LIST_TEXTURE_QUALITY,
    LIST_VIEW_RANGE,
    LIST_ZOOM_RANGE,
    LIST_HP_BOT,
    LIST_MP_BOT,
    LIST_STM_BOT,
    SETTINGS_LIST_COUNT
};
extern uint8_t SettingsListOpen[SETTINGS_LIST_COUNT];

// The game camera's arrow-key reversal; only LoadGameIni sets it, so a changed option takes
// effect at the next start.
extern int CameraInverted;
