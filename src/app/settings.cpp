// The settings record and ".\game.ini".
#include "base/settings.h"

#include "app/wnd_proc.h"

#include "base/ini_files.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"
#include "sound/bgm_stream.h"
#include "sound/game_sound.h"
#include "win32.h"

#include <cstring>

namespace {

const char* const GameIniPath = ".\\game.ini";

enum Form { FORM_BOOL, FORM_INT, FORM_RATIO, FORM_NONE };

struct OptionKey {
    int id;
    const char* section;
    const char* key;
    Form form;
    int reset;
};

// Every option in record order with its place in the file and the value Reset gives it.
const OptionKey OptionKeys[SET_COUNT] = {
    {SET_WINDOWED, "Screen", "Windowed", FORM_BOOL, 1},
    {SET_AUTO_ADJUST, "Screen", "AutoAdjust", FORM_BOOL, 1},
    {SET_VSYNC, "Graphics", "VSync", FORM_BOOL, 0},
    {SET_RATIO, "Screen", "Ratio", FORM_RATIO, 0},
    {SET_RESOLUTION, nullptr, nullptr, FORM_NONE, 0},
    {SET_HP_LOW_WARNING, "Screen", "HPLowWarning", FORM_BOOL, 0},
    {SET_TEXTURE_QUALITY, "Graphics", "TextureQuality", FORM_INT, 0},
    {SET_BIT_DEPTH, "Graphics", "BitDepth", FORM_INT, 32},
    {SET_EFFECTS, "Graphics", "Effects", FORM_BOOL, 1},
    {SET_DYNAMIC_LIGHTS, "Graphics", "DynamicLights", FORM_BOOL, 0},
    {SET_DYNAMIC_SHADOWS, "Graphics", "DynamicShadows", FORM_BOOL, 1},
    {SET_ANTI_ALIASING, "Graphics", "AntiAliasing", FORM_BOOL, 0},
    {SET_MUSIC, "Audio", "Music", FORM_BOOL, 0},
    {SET_MUSIC_VOLUME, "Audio", "MusicVolume", FORM_INT, 0},
    {SET_SOUND, "Audio", "Sound", FORM_BOOL, 0},
    {SET_AMBIENT, "Audio", "Ambient", FORM_BOOL, 0},
    {SET_SOUND_VOLUME, "Audio", "SoundVolume", FORM_INT, 0},
    {SET_VIEW_RANGE, "Camera", "View", FORM_INT, 0},
    {SET_ZOOM_RANGE, "Camera", "Range", FORM_INT, 0},
    {SET_CAMERA_SHAKE, "Camera", "Shake", FORM_BOOL, 0},
    {SET_CAMERA_INVERTED, "Camera", "Inverted", FORM_BOOL, 0},
    {SET_LOOT_FILTER, "LootFilter", "Enabled", FORM_BOOL, 1},
    {SET_LOOT_CLASS_FILTER, "LootSpecFilter", "Enabled", FORM_BOOL, 1},
    {SET_LOOT_HP, "LootFilter", "HP", FORM_BOOL, 1},
    {SET_LOOT_MP, "LootFilter", "MP", FORM_BOOL, 1},
    {SET_LOOT_SP, "LootFilter", "SP", FORM_BOOL, 1},
    {SET_LOOT_GOLD, "LootFilter", "Gold", FORM_BOOL, 1},
    {SET_LOOT_AMULETS, "LootFilter", "Amulets", FORM_BOOL, 1},
    {SET_LOOT_RINGS, "LootFilter", "Rings", FORM_BOOL, 1},
    {SET_LOOT_SHELTOMS, "LootFilter", "Sheltoms", FORM_BOOL, 1},
    {SET_LOOT_FORCE, "LootFilter", "Force", FORM_BOOL, 1},
    {SET_LOOT_PREMIUMS, "LootFilter", "Premiums", FORM_BOOL, 1},
    {SET_LOOT_CRYSTAL, "LootFilter", "Crystal", FORM_BOOL, 1},
    {SET_LOOT_DEF_ITEM, "LootFilter", "DefItem", FORM_BOOL, 1},
    {SET_LOOT_OFF_ITEM, "LootFilter", "OffItem", FORM_BOOL, 1},
    {SET_LOOT_ELSE, "LootFilter", "Else", FORM_BOOL, 1},
    {SET_CLASS_MS, "LootSpecFilter", "MS", FORM_BOOL, 1},
    {SET_CLASS_FS, "LootSpecFilter", "FS", FORM_BOOL, 1},
    {SET_CLASS_PS, "LootSpecFilter", "PS", FORM_BOOL, 1},
    {SET_CLASS_AS, "LootSpecFilter", "AS", FORM_BOOL, 1},
    {SET_CLASS_KS, "LootSpecFilter", "KS", FORM_BOOL, 1},
    {SET_CLASS_ATS, "LootSpecFilter", "ATS", FORM_BOOL, 1},
    {SET_CLASS_PRS, "LootSpecFilter", "PRS", FORM_BOOL, 1},
    {SET_CLASS_MGS, "LootSpecFilter", "MGS", FORM_BOOL, 1},
    {SET_CLASS_ASS, "LootSpecFilter", "ASS", FORM_BOOL, 1},
    {SET_CLASS_SAS, "LootSpecFilter", "SAS", FORM_BOOL, 1},
    {SET_CLASS_MTS, "LootSpecFilter", "MTS", FORM_BOOL, 1},
    {SET_CLASS_NAKED, "LootSpecFilter", "Naked", FORM_BOOL, 1},
    {SET_HP_BOT, "AutoBot", "HPBot", FORM_INT, 0},
    {SET_MP_BOT, "AutoBot", "MPBot", FORM_INT, 0},
    {SET_STM_BOT, "AutoBot", "STMBot", FORM_INT, 0},
};

// The order Save writes the keys in; a new file gets its sections in this order.
const int BoolWriteOrder[] = {
    SET_WINDOWED,          SET_AUTO_ADJUST,     SET_MUSIC,         SET_SOUND,         SET_EFFECTS,
    SET_DYNAMIC_LIGHTS,    SET_DYNAMIC_SHADOWS, SET_ANTI_ALIASING, SET_VSYNC,         SET_CAMERA_SHAKE,
    SET_CAMERA_INVERTED,   SET_LOOT_FILTER,     SET_LOOT_HP,       SET_LOOT_MP,       SET_LOOT_SP,
    SET_LOOT_GOLD,         SET_LOOT_AMULETS,    SET_LOOT_RINGS,    SET_LOOT_SHELTOMS, SET_LOOT_FORCE,
    SET_LOOT_PREMIUMS,     SET_LOOT_CRYSTAL,    SET_LOOT_DEF_ITEM, SET_LOOT_OFF_ITEM, SET_LOOT_ELSE,
    SET_LOOT_CLASS_FILTER, SET_CLASS_MS,        SET_CLASS_FS,      SET_CLASS_PS,      SET_CLASS_AS,
    SET_CLASS_KS,          SET_CLASS_ATS,       SET_CLASS_PRS,     SET_CLASS_MGS,     SET_CLASS_ASS,
    SET_CLASS_SAS,         SET_CLASS_MTS,       SET_CLASS_NAKED,
};
// After Screen Width and Height.
const int IntWriteOrder[] = {
    SET_TEXTURE_QUALITY, SET_BIT_DEPTH, SET_MUSIC_VOLUME, SET_SOUND_VOLUME, SET_VIEW_RANGE,
    SET_ZOOM_RANGE,      SET_HP_BOT,    SET_STM_BOT,      SET_MP_BOT,
};

const char* const RatioTexts[4] = {"4:3", "5:4", "16:9", "16:10"};

struct Resolution {
    int ratio;
    int width, height;
};
// Indexed by the resolution choice.
const Resolution Resolutions[13] = {
    {0, 800, 600},  {0, 1024, 768},  {0, 1280, 960},  {0, 1400, 1050}, {1, 1280, 1024},
    {2, 1280, 720}, {2, 1366, 768},  {2, 1600, 900},  {2, 1920, 1080}, {3, 1280, 800},
    {3, 1440, 900}, {3, 1680, 1050}, {3, 1920, 1200},
};

void SetBoth(int id, int value) {
    SettingsWindow::Options[id].edited = value;
    SettingsWindow::Options[id].applied = value;
}

void WriteKeys(IniFiles& ini) {
    for (int id : BoolWriteOrder)
        ini.WriteBool(OptionKeys[id].section, OptionKeys[id].key, SettingsWindow::Options[id].applied);
    // The screen size travels through the engine configuration, not the record.
    ini.WriteInt("Screen", "Width", smConfig.screenWidth);
    ini.WriteInt("Screen", "Height", smConfig.screenHeight);
    for (int id : IntWriteOrder)
        ini.WriteInt(OptionKeys[id].section, OptionKeys[id].key, SettingsWindow::Options[id].applied);
}

} // namespace

void SettingsWindow::LoadGameIni() {
    // No default is put in on reading: a missing file or key is 0 or false in both copies (full
    // screen, every ground item shown, music, sound and potions off, and a 0 x 0 screen that the
    // start-up replaces), and the file is not written until Save.
    IniFiles ini(GameIniPath);

    for (const OptionKey& k : OptionKeys) {
        switch (k.form) {
        case FORM_BOOL:
            SetBoth(k.id, ini.ReadBool(k.section, k.key));
            break;
        case FORM_INT:
            SetBoth(k.id, ini.ReadInt(k.section, k.key));
            break;
        case FORM_RATIO: {
            // Any other text leaves the ratio as it was.
            char* text = ini.ReadString(k.section, k.key);
            for (int r = 0; text && r < 4; ++r)
                if (std::strcmp(text, RatioTexts[r]) == 0) SetBoth(k.id, r);
            delete[] text;
            break;
        }
        case FORM_NONE:
            break;
        }
    }

    smConfig.windowed = Options[SET_WINDOWED].applied;
    smConfig.screenWidth = ini.ReadInt("Screen", "Width");
    smConfig.screenHeight = ini.ReadInt("Screen", "Height");
    // Mend: the resolution choice began at its first entry after every start, so the window of a
    // game started at the 1024 x 768 a Save had written ticked 800x600, and the next Save, made
    // for any other option (the music volume), put the screen back to 800 x 600. It starts at the
    // entry that names the size read. Save writes no ratio, so that entry may belong to another
    // ratio than the one read: then no box of the ratio shown is ticked and a Save keeps the size.
    // A size no entry names (none read) leaves the choice where it was.
    for (int choice = 0; choice < 13; ++choice)
        if (Resolutions[choice].width == smConfig.screenWidth &&
            Resolutions[choice].height == smConfig.screenHeight)
            SetBoth(SET_RESOLUTION, choice);
    smConfig.colorBits = Options[SET_BIT_DEPTH].applied;
    smConfig.textureQuality = Options[SET_TEXTURE_QUALITY].applied;
    CameraInverted = Options[SET_CAMERA_INVERTED].applied;
}

void SettingsWindow::SaveGameIni() {
    for (SettingOption& o : Options)
        o.applied = o.edited;

    // A choice that does not belong to the ratio leaves the size as it is.
    const int choice = Options[SET_RESOLUTION].applied;
    if (choice >= 0 && choice < 13 && Resolutions[choice].ratio == Options[SET_RATIO].applied) {
        smConfig.screenWidth = Resolutions[choice].width;
        smConfig.screenHeight = Resolutions[choice].height;
    }
    IniFiles ini(GameIniPath);
    WriteKeys(ini);

    ApplyScreenMode(Options[SET_WINDOWED].applied, smConfig.screenWidth, smConfig.screenHeight);

    // A changed music volume is heard at once.
    SetBgmVolume(BgmFadeLevel);
    if (!Options[SET_MUSIC].applied) StopBgm();
}

void SettingsWindow::ResetToDefaults() {
    for (const OptionKey& k : OptionKeys)
        Options[k.id].edited = k.reset;
}

void SettingsWindow::ApplyScreenMode(int windowed, int width, int height) {
    if (MainWindow) {
        if (windowed) {
            const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            RECT r = {0, 0, width, height};
            AdjustWindowRect(&r, style, FALSE);
            const int outerW = r.right - r.left;
            const int outerH = r.bottom - r.top;
            SetWindowLongA(MainWindow, GWL_STYLE, (LONG)style);
            const int left = (GetSystemMetrics(SM_CXSCREEN) >> 1) - (outerW >> 1);
            const int top = (GetSystemMetrics(SM_CYSCREEN) >> 1) - (outerH >> 1);
            SetWindowPos(MainWindow, nullptr, left, top, outerW, outerH, SWP_NOZORDER);
            UpdateWindow(MainWindow);
        } else {
            const LONG style = GetWindowLongA(MainWindow, GWL_STYLE) &
                               ~(LONG)(WS_CAPTION | WS_THICKFRAME | WS_MINIMIZE | WS_MAXIMIZE | WS_SYSMENU);
            const LONG exStyle = GetWindowLongA(MainWindow, GWL_EXSTYLE) &
                                 ~(LONG)(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
            SetWindowLongA(MainWindow, GWL_STYLE, style);
            SetWindowLongA(MainWindow, GWL_EXSTYLE, exStyle);
            SetWindowPos(MainWindow, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
            ShowWindow(MainWindow, SW_MAXIMIZE);
            // Mend: a full-screen window gets no resize the layout follows (the size handling
            // takes only windowed sizes), so after a switch to full screen at another size the
            // game drew and took clicks for the old size on a device of the new one. The game
            // takes the new size here; the device reset comes with it.
            ApplyClientSize(windowed, width, height);
            return;
        }
    }
    Reset(windowed, width, height);
}
