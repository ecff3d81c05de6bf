// The in-game settings window: four tabs of check boxes, radio choices, drop-down lists and
// volume sliders over the edited options, and Reset, Save and Cancel.
#include "base/settings.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "screens/start_screens.h"
#include "win32.h"

#include <cstring>

namespace {

// Indices into SettingsWindow::Images, in registration order.
enum Image {
    IMG_SETTING,
    IMG_WINDOW,
    IMG_DIVIDERS,
    IMG_HEADER,
    IMG_HEADER2,
    IMG_GRAPHICS,
    IMG_SCREEN,
    IMG_GENERAL_UNUSED,
    IMG_GENERAL_UNUSED_,
    IMG_CANCEL_UNUSED,
    IMG_CANCEL_UNUSED_,
    IMG_SAVE_UNUSED,
    IMG_SAVE_UNUSED_,
    IMG_RESET_UNUSED,
    IMG_RESET_UNUSED_,
    IMG_CHECKBOX,
    IMG_CHECKBOX_ON,
    IMG_LARGEGEAR,
    IMG_COMBO_BOX,
    IMG_SAVE,
    IMG_SAVE_,
    IMG_RESET,
    IMG_RESET_,
    IMG_CANCEL,
    IMG_CANCEL_,
    IMG_VIDEO,
    IMG_VIDEO_,
    IMG_AUDIO,
    IMG_AUDIO_,
    IMG_GENERAL,
    IMG_GENERAL_,
    IMG_COMBO_BOX_ON,
    IMG_COMBO_DOWN1,
    IMG_COMBO_DOWN2,
    IMG_COMBO_DOWN3,
    IMG_COMBO_SELECT_BOTTOM,
    IMG_COMBO_SELECT,
    IMG_BACKGROUND_MUSIC,
    IMG_VOLUME_BAR,
    IMG_SELECTOR,
    IMG_SOUND_EFFECTS,
    IMG_CAMERA,
    IMG_LOOT_FILTER,
    IMG_AUTO,
    IMG_AUTO_,
    IMG_POTION_SPOT,
};
// Only the count is checked here. Image and ImageFiles pair by position, so a picture added to one
// must go at the same place in the other, or the later pictures all shift by one.
static_assert(IMG_POTION_SPOT + 1 == SETTINGS_IMAGE_COUNT);

const char* const ImageFiles[SETTINGS_IMAGE_COUNT] = {
    "setting.tga",
    "window.tga",
    "dividers.tga",
    "header.tga",
    "header2.tga",
    "graphics.tga",
    "screen.tga",
    "general.tga",
    "general_.tga",
    "cancel.tga",
    "cancel_.tga",
    "save.tga",
    "save_.tga",
    "reset.tga",
    "reset_.tga",
    "checkbox.tga",
    "checkbox_.tga",
    "largegear.png",
    "combo_box.tga",
    "save.tga",
    "save_.tga",
    "reset.tga",
    "reset_.tga",
    "cancel.tga",
    "cancel_.tga",
    "video.tga",
    "video_.tga",
    "audio.tga",
    "audio_.tga",
    "general.tga",
    "general_.tga",
    "combo_box_on.tga",
    "combo_box_down1.tga",
    "combo_box_down2.tga",
    "combo_box_down3.tga",
    "combo_box_down_select_bottom.tga",
    "combo_box_down_select.tga",
    "backgroundmusic.tga",
    "volumebar.tga",
    "selector.tga",
    "soundeffects.tga",
    "camera.tga",
    "lootfilter.tga",
    "auto.tga",
    "auto_.tga",
    "potionspot.tga",
};

constexpr int PANEL_W = 561, PANEL_H = 438; // the window picture, at the panel origin
constexpr int TAB_COUNT = 4;
constexpr int BOX = 15;    // check boxes and radio choices
constexpr int LIST_W = 86; // drop-down box and rows
constexpr int LIST_H = 26;
constexpr int ROW_H = 24;        // rows below the box; the last is one pixel taller
// One level per 21 pixels of slider: the knob's left edge runs from 148 at level 0 to 148 + 21 * 8
// = 316 at level 8.
constexpr int VOLUME_LEVELS = 9; // 0..8
constexpr int MUSIC_KNOB_Y = 137;
constexpr int SOUND_KNOB_Y = 293;

// The value is what goes into the option and need not be the row number, so a stored value is
// turned back into its text by a search (ChoiceText).
struct Choice {
    const char* text;
    int value;
};
struct ListDef {
    const Choice* choices;
    int count;
};
const Choice TextureChoices[] = {{"High", 0}, {"Medium", 1}, {"Low", 2}, {"Very Low", 3}};
const Choice ViewChoices[] = {{"Short", 0}, {"Far", 1}, {"Full", 2}};
const Choice ZoomChoices[] = {{"Short", 0}, {"Regular", 1}, {"Far", 2}, {"Extra Far", 3}};
// Row 1, "Low", stores 70 and row 3, "High", stores 30; these numbers are what Save writes to the
// file.
const Choice PotionChoices[] = {{"None", 0}, {"Low", 70}, {"Medium", 50}, {"High", 30}};
// Indexed by the LIST_ constants, which also index SettingsListOpen. The three potion lists share
// one set of choices, but each has its own open flag and its own option.
const ListDef Lists[SETTINGS_LIST_COUNT] = {
    {TextureChoices, 4}, {ViewChoices, 3},   {ZoomChoices, 4},
    {PotionChoices, 4},  {PotionChoices, 4}, {PotionChoices, 4},
};

enum Kind { RADIO, CHECK, LIST, RESOLUTIONS };
// One row serves both DrawControl and ClickControl, so moving a control here moves its picture and
// its click zone together.
struct Control {
    Kind kind;
    int option;
    // CHECK and RESOLUTIONS ignore it; their rows carry 0.
    int value;         // RADIO: the value set; LIST: the list
    int x, y;          // of the box, from the panel origin
    // Null draws no label. The label is no part of the click zone, and it is drawn for RADIO and
    // CHECK only.
    const char* text;  // right of the box
    const char* title; // above the box
};

// Each tab's controls in the order a click tests them.
const Control VideoControls[] = {
    {RADIO, SET_WINDOWED, 0, 150, 100, "Fullscreen", "Display:"},
    {RADIO, SET_WINDOWED, 1, 239, 100, "Windowed", nullptr},
    {CHECK, SET_AUTO_ADJUST, 0, 379, 100, "Auto Adjust", nullptr},
    {RADIO, SET_RATIO, 0, 150, 151, "4:3", "Ratio:"},
    {RADIO, SET_RATIO, 1, 150, 171, "5:4", nullptr},
    {RADIO, SET_RATIO, 2, 150, 191, "16:9 (widescreen)", nullptr},
    {RADIO, SET_RATIO, 3, 150, 211, "16:10 (widescreen)", nullptr},
    {CHECK, SET_HP_LOW_WARNING, 0, 421, 151, nullptr, "HP Low Warning:"},
    {RESOLUTIONS, SET_RESOLUTION, 0, 303, 151, nullptr, "Resolution:"},
    {RADIO, SET_BIT_DEPTH, 32, 363, 287, "32 bit", "Bit Depth:"},
    {RADIO, SET_BIT_DEPTH, 16, 443, 287, "16 bit", nullptr},
    {RADIO, SET_EFFECTS, 1, 150, 347, "ON", "Effects:"},
    {RADIO, SET_EFFECTS, 0, 230, 347, "OFF", nullptr},
    {RADIO, SET_DYNAMIC_LIGHTS, 1, 363, 347, "ON", "Dynamic Lights:"},
    {RADIO, SET_DYNAMIC_LIGHTS, 0, 443, 347, "OFF", nullptr},
    {CHECK, SET_ANTI_ALIASING, 0, 363, 387, nullptr, "Anti Aliasing:"},
    {CHECK, SET_VSYNC, 0, 443, 387, nullptr, "Vsync:"},
    {RADIO, SET_DYNAMIC_SHADOWS, 1, 150, 387, "ON", "Dynamic Shadows:"},
    {RADIO, SET_DYNAMIC_SHADOWS, 0, 230, 387, "OFF", nullptr},
    {LIST, SET_TEXTURE_QUALITY, LIST_TEXTURE_QUALITY, 150, 287, nullptr, "Texture Quality:"},
};
// The two volume sliders have no rows here: Draw and DragSliders handle them directly when tab 1
// is shown.
const Control AudioControls[] = {
    {CHECK, SET_MUSIC, 0, 150, 80, "Master Music", nullptr},
    {CHECK, SET_SOUND, 0, 150, 236, "Master Sound", nullptr},
    {CHECK, SET_AMBIENT, 0, 363, 236, "Ambient Sounds", nullptr},
};
// The open view range list covers controls below it: its "Far" row starts at 100 + 26 + 24 = 150,
// just where the Camera Shake "ON" box lies. LButtonDown keeps such a click from reaching both.
const Control GeneralControls[] = {
    {LIST, SET_VIEW_RANGE, LIST_VIEW_RANGE, 150, 100, nullptr, "Camera View Range:"},
    {LIST, SET_ZOOM_RANGE, LIST_ZOOM_RANGE, 363, 100, nullptr, "Camera Zoom Range:"},
    {RADIO, SET_CAMERA_SHAKE, 1, 150, 150, "ON", "Camera Shake:"},
    {RADIO, SET_CAMERA_SHAKE, 0, 230, 150, "OFF", nullptr},
    {RADIO, SET_CAMERA_INVERTED, 1, 363, 150, "ON", "Inverted Camera:"},
    {RADIO, SET_CAMERA_INVERTED, 0, 443, 150, "OFF", nullptr},
    {CHECK, SET_LOOT_FILTER, 0, 150, 202, "Enable Filter:", nullptr},
    {CHECK, SET_LOOT_HP, 0, 150, 222, "HP Potions", nullptr},
    {CHECK, SET_LOOT_MP, 0, 150, 242, "MP Potions", nullptr},
    {CHECK, SET_LOOT_SP, 0, 150, 262, "SP Potions", nullptr},
    {CHECK, SET_LOOT_GOLD, 0, 150, 282, "Gold", nullptr},
    {CHECK, SET_LOOT_AMULETS, 0, 150, 302, "Amulets", nullptr},
    {CHECK, SET_LOOT_RINGS, 0, 150, 322, "Rings", nullptr},
    {CHECK, SET_LOOT_SHELTOMS, 0, 150, 342, "Sheltoms", nullptr},
    {CHECK, SET_LOOT_FORCE, 0, 150, 362, "Force Orbs", nullptr},
    {CHECK, SET_LOOT_PREMIUMS, 0, 150, 382, "Premiums", nullptr},
    {CHECK, SET_LOOT_CRYSTAL, 0, 150, 402, "Monster Crystals", nullptr},
    {CHECK, SET_LOOT_DEF_ITEM, 0, 240, 222, "Defense Items", nullptr},
    {CHECK, SET_LOOT_OFF_ITEM, 0, 240, 242, "Offense Items", nullptr},
    {CHECK, SET_LOOT_ELSE, 0, 240, 262, "Everything Else", nullptr},
    {CHECK, SET_LOOT_CLASS_FILTER, 0, 363, 202, "Enable Spec Filter:", nullptr},
    {CHECK, SET_CLASS_MS, 0, 363, 222, "MS", nullptr},
    {CHECK, SET_CLASS_FS, 0, 363, 242, "FS", nullptr},
    {CHECK, SET_CLASS_PS, 0, 363, 262, "PS", nullptr},
    {CHECK, SET_CLASS_ASS, 0, 453, 222, "Assassin", nullptr},
    {CHECK, SET_CLASS_SAS, 0, 453, 242, "Shaman", nullptr},
    {CHECK, SET_CLASS_MTS, 0, 453, 262, "Martial", nullptr},
    {CHECK, SET_CLASS_AS, 0, 363, 282, "AS", nullptr},
    {CHECK, SET_CLASS_KS, 0, 363, 302, "KS", nullptr},
    {CHECK, SET_CLASS_ATS, 0, 363, 322, "ATS", nullptr},
    {CHECK, SET_CLASS_PRS, 0, 363, 342, "PRS", nullptr},
    {CHECK, SET_CLASS_MGS, 0, 363, 362, "MGS", nullptr},
    {CHECK, SET_CLASS_NAKED, 0, 363, 382, "Naked", nullptr},
};
const Control PotionControls[] = {
    {LIST, SET_HP_BOT, LIST_HP_BOT, 150, 100, nullptr, "HP Potion ( Ô thứ 1 )"},
    {LIST, SET_STM_BOT, LIST_STM_BOT, 280, 100, nullptr, "STM Potion ( Ô thứ 2 )"},
    {LIST, SET_MP_BOT, LIST_MP_BOT, 420, 100, nullptr, "MP Potion ( Ô thứ 3 )"},
};

struct TabDef {
    const Control* controls;
    int count;
    int image, hoverImage;
};
// The position is the tab number held in CurrentTab. Sections names its tabs by the same numbers
// and Draw tests for 1 to show the sliders, so a change of order must be carried through to both.
const TabDef Tabs[TAB_COUNT] = {
    {VideoControls, int(sizeof(VideoControls) / sizeof(Control)), IMG_VIDEO, IMG_VIDEO_},
    {AudioControls, int(sizeof(AudioControls) / sizeof(Control)), IMG_AUDIO, IMG_AUDIO_},
    {GeneralControls, int(sizeof(GeneralControls) / sizeof(Control)), IMG_GENERAL, IMG_GENERAL_},
    {PotionControls, int(sizeof(PotionControls) / sizeof(Control)), IMG_AUTO, IMG_AUTO_},
};

// A section bar and its title image.
struct Section {
    int tab;
    int y;
    int title, titleX, titleY;
};
// Each title sits 9 pixels below the top of its bar, as 55 under 46 and 242 under 233; keep that
// offset when a bar moves.
const Section Sections[] = {
    {0, 46, IMG_SCREEN, 250, 55},           {0, 233, IMG_GRAPHICS, 245, 242},
    {1, 46, IMG_BACKGROUND_MUSIC, 255, 55}, {1, 197, IMG_SOUND_EFFECTS, 255, 206},
    {2, 46, IMG_CAMERA, 255, 55},           {2, 173, IMG_LOOT_FILTER, 245, 182},
    {3, 46, IMG_POTION_SPOT, 250, 55},
};

// The resolutions each ratio offers, as indices of the resolution choice.
struct RatioResolutions {
    int first, count;
};
// Indexed by the ratio option. The ranges must follow the ratio column of Resolutions in
// settings.cpp: ratio 2 takes entries 5 to 8 there. If they disagree, SaveGameIni finds a choice
// of another ratio and leaves the screen size as it is.
const RatioResolutions RatioRes[4] = {{0, 4}, {4, 1}, {5, 4}, {9, 4}};
// In the order of Resolutions in settings.cpp. Only the index ties a text to the size that Save
// applies, so both tables must change together.
const char* const ResolutionTexts[13] = {
    "800x600",  "1024x768",  "1280x960", "1400x1050", "1280x1024", "1280x720",  "1366x768",
    "1600x900", "1920x1080", "1280x800", "1440x900",  "1680x1050", "1920x1200",
};

struct Button {
    int y;
    int image, hoverImage;
};
// LButtonDown picks these by index: 0 resets, 1 saves, 2 cancels.
const Button Buttons[3] = {
    {350, IMG_RESET, IMG_RESET_}, {376, IMG_SAVE, IMG_SAVE_}, {402, IMG_CANCEL, IMG_CANCEL_}};

// Half the view less about half of PANEL_W: 120 in a view 800 wide, 232 in one 1024 wide. It is
// worked out anew at each call, so drawing and mouse tests follow a change of view size together.
int OriginX() {
    return WinSizeX / 2 - 280;
}
// The panel starts 50 pixels down a band 600 high that is centred in the view: 50 at a height of
// 600, 84 + 50 = 134 at 768.
int OriginY() {
    return (WinSizeY - 600) / 2 + 50;
}

// Gives the record itself, so clicks change it in place. This window reads and writes only the
// edited copy; SaveGameIni carries it over to the applied one. The id is not checked.
SettingOption& Opt(int id) {
    return SettingsWindow::Options[id];
}

void Image(int image, int x, int y, int w, int h) {
    DrawIndexedImage(SettingsWindow::Images[image], OriginX() + x, OriginY() + y, w, h, 255, 0);
}
// Passes the size twice, for the place on screen and for the part of the picture taken from its
// top left corner, so the part keeps its size.
void Region(int image, int x, int y, int w, int h) {
    DrawImagePart(SettingsWindow::Images[image], float(OriginX() + x), float(OriginY() + y), float(w),
                  float(h), 0, 0, float(w), float(h), 255);
}
// The length passed counts the closing zero, so "MS" gives 3. The text must not be null; callers
// with an optional text test it first.
void Text(int x, int y, const char* text) {
    DrawWhiteText(OriginX() + x, OriginY() + y, text, int(std::strlen(text)) + 1);
}
bool MouseIn(int x, int y, int w, int h) {
    return SettingsWindow::IsMouseIn(OriginX() + x, OriginY() + y, w, h);
}

// The edited ratio's resolutions (none for a ratio outside the table).
RatioResolutions EditedRatioResolutions() {
    const int ratio = Opt(SET_RATIO).edited;
    return ratio >= 0 && ratio < 4 ? RatioRes[ratio] : RatioResolutions{0, 0};
}

int RowHeight(int row, int count) {
    return row == count - 1 ? ROW_H + 1 : ROW_H;
}
// Rows start right under the box. For the texture list at y 287, row 3 starts at 287 + 26 + 72 =
// 385.
int RowTop(const Control& c, int row) {
    return c.y + LIST_H + ROW_H * row;
}
// The box and all its rows, with the extra pixel of the last one. Four rows give 26 + 96 + 1 =
// 123, which is where the 25 pixel row 3 ends (98 + 25).
int DroppedHeight(int count) {
    return LIST_H + ROW_H * count + 1;
}
// Null when no row has the value, as with a number from the file that the list does not offer;
// DrawList then leaves the box without text until a row is picked.
const char* ChoiceText(const ListDef& list, int value) {
    for (int i = 0; i < list.count; ++i)
        if (list.choices[i].value == value) return list.choices[i].text;
    return nullptr;
}

// --- Drawing ---

void DrawBox(int x, int y, bool on) {
    Image(on ? IMG_CHECKBOX_ON : IMG_CHECKBOX, x, y, BOX, BOX);
}

void DrawControl(const Control& c) {
    // Done before the switch so that lists and the resolution group get their titles too, though
    // they leave the function early.
    if (c.title) Text(c.x, c.y - 20, c.title);
    switch (c.kind) {
    case RADIO:
        // The boxes of a group are linked only by naming the same option. If its value matches
        // none of them, the whole group shows unticked.
        DrawBox(c.x, c.y, Opt(c.option).edited == c.value);
        break;
    case CHECK:
        DrawBox(c.x, c.y, Opt(c.option).edited != 0);
        break;
    case RESOLUTIONS: {
        // A choice of another ratio stays chosen but shows no mark here.
        const RatioResolutions r = EditedRatioResolutions();
        // With ratio 2 (first 5, count 4) this lists 1280x720 to 1920x1080 at 20 pixel steps. The
        // mark compares positions in the whole table, not rows of this group.
        for (int k = 0; k < r.count; ++k) {
            DrawBox(c.x, c.y + 20 * k, Opt(SET_RESOLUTION).edited == r.first + k);
            Text(c.x + 20, c.y + 20 * k, ResolutionTexts[r.first + k]);
        }
        return;
    }
    case LIST:
        return; // after every other control, so that an open list lies on top
    }
    if (c.text) Text(c.x + 20, c.y, c.text);
}

void DrawList(const Control& c) {
    const ListDef& list = Lists[c.value];
    Region(MouseIn(c.x, c.y, LIST_W, LIST_H) ? IMG_COMBO_BOX_ON : IMG_COMBO_BOX, c.x, c.y, LIST_W, LIST_H);
    if (const char* text = ChoiceText(list, Opt(c.option).edited)) Text(c.x + 8, c.y + 6, text);
    // Closed, only the box and the current text are drawn; the rows below are neither shown nor,
    // in ClickList, tested.
    if (!SettingsListOpen[c.value]) return;
    Region(IMG_COMBO_DOWN1, c.x, c.y, LIST_W, LIST_H);
    for (int k = 0; k < list.count; ++k) {
        const bool last = k == list.count - 1;
        const int top = RowTop(c, k), h = RowHeight(k, list.count);
        // The last row has pictures of its own because it closes the frame and is one pixel
        // taller.
        int image = last ? IMG_COMBO_DOWN3 : IMG_COMBO_DOWN2;
        if (MouseIn(c.x, top, LIST_W, h)) image = last ? IMG_COMBO_SELECT_BOTTOM : IMG_COMBO_SELECT;
        Region(image, c.x, top, LIST_W, h);
        Text(c.x + 8, top + 5, list.choices[k].text);
    }
}

void DrawSlider(int barY, int knobY, int level) {
    Region(IMG_VOLUME_BAR, 150, barY, 187, 34);
    // A level read from the file outside 0..8 shows no knob until the player drags it.
    if (level >= 0 && level < VOLUME_LEVELS) Region(IMG_SELECTOR, 148 + 21 * level, knobY, 23, 52);
}

// While the left button is held, the mouse over a slider zone sets its level; the press need not
// have started on the slider.
void DragSliders() {
    // The high bit tells that the button is down at this moment. It is polled because LButtonDown
    // handles the press alone, while a drag must be followed from frame to frame.
    if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return;
    for (int i = 0; i < VOLUME_LEVELS; ++i) {
        // Zones are 21 wide, the knob's step, though the knob is 23 wide, so neighbours do not
        // overlap. Level 3 takes panel x 212 to 231; on the border pixel 232 neither zone matches
        // and the level stays. Only the edited copy changes, so the new volume is not applied
        // before Save.
        if (MouseIn(148 + 21 * i, MUSIC_KNOB_Y, 21, 52)) Opt(SET_MUSIC_VOLUME).edited = i;
        if (MouseIn(148 + 21 * i, SOUND_KNOB_Y, 21, 52)) Opt(SET_SOUND_VOLUME).edited = i;
    }
}

// --- Clicks ---

// The click lies on the open list of a control (its box or its rows).
bool OnOpenList(const Control& c) {
    return c.kind == LIST && SettingsListOpen[c.value] &&
           MouseIn(c.x, c.y, LIST_W, DroppedHeight(Lists[c.value].count));
}

// A closed list opens on a click in its box. An open one closes on whatever click reaches it, and
// takes a new value only if that click was on a row.
void ClickList(const Control& c) {
    const ListDef& list = Lists[c.value];
    uint8_t& open = SettingsListOpen[c.value];
    if (!open) {
        if (MouseIn(c.x, c.y, LIST_W, LIST_H)) open = 1;
        return;
    }
    // Closed before the rows are tested, so a click on the box or elsewhere also shuts the list
    // and leaves the option alone. In a potion list at y 100, a click at y 160 falls in row 1 (150
    // to 174) and stores 70.
    open = 0;
    for (int k = 0; k < list.count; ++k)
        if (MouseIn(c.x, RowTop(c, k), LIST_W, RowHeight(k, list.count)))
            Opt(c.option).edited = list.choices[k].value;
}

void ClickControl(const Control& c) {
    switch (c.kind) {
    case RADIO:
        if (MouseIn(c.x, c.y, BOX, BOX)) Opt(c.option).edited = c.value;
        break;
    case CHECK:
        // Whatever is not zero counts as ticked and goes to 0, so a click leaves exactly 0 or 1.
        if (MouseIn(c.x, c.y, BOX, BOX)) Opt(c.option).edited = Opt(c.option).edited ? 0 : 1;
        break;
    case RESOLUTIONS: {
        const RatioResolutions r = EditedRatioResolutions();
        // Stores the position in the whole table: the second row under 16:10 gives 9 + 1 = 10,
        // 1440x900. Picking another ratio does not touch this choice, so Save changes the size
        // only once a resolution of the new ratio is picked as well.
        for (int k = 0; k < r.count; ++k)
            if (MouseIn(c.x, c.y + 20 * k, BOX, BOX)) Opt(SET_RESOLUTION).edited = r.first + k;
        break;
    }
    case LIST:
        ClickList(c);
        break;
    }
}

} // namespace

void SettingsWindow::LoadImages() {
    // The folder takes 15 characters and the closing zero one, which leaves 48 for a name in
    // ImageFiles. The copies below do not check the length, so a longer name needs a larger
    // buffer.
    char path[64];
    for (int i = 0; i < SETTINGS_IMAGE_COUNT; ++i) {
        std::strcpy(path, "image\\settings\\");
        std::strcat(path, ImageFiles[i]);
        Images[i] = RegisterImage(path, nullptr, 0, 0, 0, 1);
    }
    // Once, after the loop has registered all the pictures.
    LoadPendingTextures();
}

// The panel lies in the middle of the screen at every size, not in the 800 x 600 layout the
// interface's step moves the mouse into for the older windows: its boxes are tested at the pointer
// as the window procedure took it, as they are drawn.
bool SettingsWindow::IsMouseIn(int x, int y, int width, int height) {
    // Takes view coordinates, with the panel origin already added. Both edges are left out: a 15
    // pixel box reacts on the 14 pixels inside its left edge, and a pixel shared by two touching
    // rows belongs to neither.
    return x < MouseViewX && MouseViewX < x + width && y < MouseViewY && MouseViewY < y + height;
}

void SettingsWindow::Draw() {
    if (!IsOpen) return;
    const int tab = CurrentTab;
    // Before the drawing, so the knob appears at its new level in the same frame, and only on the
    // audio tab, so that holding the button on another tab cannot change a volume.
    if (tab == 1) DragSliders();

    Image(IMG_WINDOW, 0, 0, PANEL_W, PANEL_H);
    Image(IMG_DIVIDERS, 8, 16, 542, 414);
    Image(IMG_HEADER, 0, 6, 545, 33);
    for (int t = 0; t < TAB_COUNT; ++t) {
        const int y = 45 + 33 * t;
        // The current tab keeps its hover picture wherever the mouse is, which marks it as chosen.
        Image(t == tab || MouseIn(9, y, 120, 32) ? Tabs[t].hoverImage : Tabs[t].image, 9, y, 120, 32);
    }
    for (const Button& b : Buttons)
        Image(MouseIn(27, b.y, 79, 20) ? b.hoverImage : b.image, 27, b.y, 79, 20);
    // Guards the Tabs lookup below: with a tab number out of range the frame, tabs and buttons are
    // still drawn, but no contents.
    if (tab < 0 || tab >= TAB_COUNT) return;

    for (const Section& s : Sections) {
        if (s.tab != tab) continue;
        Image(IMG_HEADER2, 131, s.y, 410, 29);
        Image(s.title, s.titleX, s.titleY, 149, 11);
    }
    if (tab == 1) {
        Text(150, 110, "Music Volume:");
        DrawSlider(140, MUSIC_KNOB_Y, Opt(SET_MUSIC_VOLUME).edited);
        Text(150, 266, "Sound Volume:");
        DrawSlider(296, SOUND_KNOB_Y, Opt(SET_SOUND_VOLUME).edited);
    }
    const TabDef& def = Tabs[tab];
    for (int i = 0; i < def.count; ++i)
        DrawControl(def.controls[i]);
    // A second pass, because an open list hangs over controls that may come later in the table;
    // drawn in the first pass, it would be covered by them.
    for (int i = 0; i < def.count; ++i)
        if (def.controls[i].kind == LIST) DrawList(def.controls[i]);
}

void SettingsWindow::LButtonDown() {
    if (!IsOpen) return;
    // Tabs come first, so the controls tested below are those of the tab just chosen. The same
    // click cannot hit one of them, since tabs end at x 129 and controls begin at 150.
    for (int t = 0; t < TAB_COUNT; ++t)
        if (MouseIn(9, 45 + 33 * t, 120, 32)) CurrentTab = t;

    if (CurrentTab >= 0 && CurrentTab < TAB_COUNT) {
        const TabDef& def = Tabs[CurrentTab];
        // Mend: with every control acting, a row taken in an open list also set the choice hidden
        // under it (a texture row switched Effects on unseen); an open list takes the click alone.
        bool onList = false;
        // This needs a full pass before the first click is handled: ClickList clears the open
        // flag, and a covered control may stand before its list in the table, as the Effects
        // radios do before the texture list.
        for (int i = 0; i < def.count; ++i)
            onList = onList || OnOpenList(def.controls[i]);
        // Every list of the tab still gets the click, so another list that was open closes when a
        // row is taken in this one.
        for (int i = 0; i < def.count; ++i)
            if (!onList || def.controls[i].kind == LIST) ClickControl(def.controls[i]);
    }

    // Reset fills only the edited copies; nothing takes effect or reaches the file until Save is
    // clicked.
    if (MouseIn(27, Buttons[0].y, 79, 20)) ResetToDefaults();
    if (MouseIn(27, Buttons[1].y, 79, 20)) SaveGameIni();
    if (MouseIn(27, Buttons[2].y, 79, 20)) Close();
}
