// The main bar at the bottom of the game screen: its images, its per-step update (hover hints,
// day and night, the restart and trainer menus, the gauges and their texts, the pop-ups) and its
// key and mouse handling.
#include "interface/main_bar.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "d3d9.h"
#include "effects/objects/effect_services.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/job_table.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/quest_services.h"
#include "items/item_services.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"
#include "world/experience.h"
#include "world/field_record.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>

// The small buttons change these three fields in LButtonDown: runFlag flips between 0 and 1,
// cameraMode cycles through 0, 1 and 2, and minimapShown flips. RButtonDown uses cameraMode as an
// index into CameraHints.
int32_t InterfaceMainBar::runFlag = 1;
int32_t InterfaceMainBar::cameraMode = 1;
int32_t InterfaceMainBar::minimapShown = 0;
// A reference, not a copy: flipping the pin writes ChatBoxOpen itself, so code that reads either
// name sees the same value.
int32_t& InterfaceMainBar::chatPinned = ChatBoxOpen;
int32_t InterfaceMainBar::chatLayoutSmall = 0;
// 0 at the start. The trainer menu sets 1 for learning skills, 2 for a class change and 3 for
// leaving. Main ends only mode 1 by itself, once the skill window is no longer open.
int32_t bSkillTrainMode = 0;
sMAIN_BAR_STATE MainBarState = {};
int32_t MainBarImages[BAR_IMG_COUNT];
IDirect3DTexture9* MainBarTextures[BAR_TEX_COUNT];

// The order is the texture index: LoadImages puts entry i into MainBarTextures[i], adding the
// "Image\\DovArada\\" folder and the ".bmp" ending. A new name has to go in at the position of its
// BAR_TEX constant, or the entries after it shift to wrong pictures.
const char* const MainBarTextureNames[BAR_TEX_COUNT] = {
    "Inter\\Bar_Life",
    "Inter\\Bar_Mana",
    "Inter\\Bar_Stamina",
    "Inter\\sinGage\\Bar_Exp",
    "Inter\\sinGage\\Bar_Time",
    "Inter\\sinGage\\Bar_Anger",
    "Inter\\sinGage\\Button_Anger",
    "Inter\\Bar_LifeSpot",
    "Inter\\Bar_StaminaSpot",
    "Inter\\Bar_ManaSpot",
    "Inter\\bStatus",
    "Inter\\bInvenTory",
    "Inter\\bSkill",
    "Inter\\bParty",
    "Inter\\bQuest",
    "Inter\\bSystem",
    "Inter\\bStatus-1",
    "Inter\\bInvenTory-1",
    "Inter\\bSkill-1",
    "Inter\\bParty-1",
    "Inter\\bQuest-1",
    "Inter\\bSystem-1",
    "Inter\\ButtonInfo\\StatusInfo",
    "Inter\\ButtonInfo\\InvenInfo",
    "Inter\\ButtonInfo\\SkillInfo",
    "Inter\\ButtonInfo\\PartyInfo",
    "Inter\\ButtonInfo\\QuestInfo",
    "Inter\\ButtonInfo\\SystemInfo",
    "Inter\\Option",
    "Inter\\Settings",
    "Inter\\Exit",
    "Inter\\Button\\Walk",
    "Inter\\Button\\MapOnImage",
    "Inter\\Button\\AutoCameraImage",
    "Inter\\Button\\PixCameraImage",
    "Inter\\Chat\\ChatDownButton",
    "Inter\\ButtonInfo\\Run",
    "Inter\\ButtonInfo\\Walk",
    "Inter\\ButtonInfo\\Camera_Hand",
    "Inter\\ButtonInfo\\Camera_Fix",
    "Inter\\ButtonInfo\\Camera_Auto",
    "Inter\\ButtonInfo\\MapOn",
    "Inter\\ButtonInfo\\MapOff",
    "Inter\\Flash\\Sun",
    "Inter\\Flash\\Moon",
    "Skill\\P-skill",
    "Skill\\P-skill2",
    "Inter\\ReStart\\ReStartMain",
    "Inter\\ReStart\\ReStart_Field",
    "Inter\\ReStart\\ReStart_Town",
    "Inter\\ReStart\\ReStart_Exit",
    "Inter\\SkillIcon\\G_Select_Skill",
    "Inter\\SkillIcon\\Select_Skill",
    "Inter\\SkillIcon\\G_Select_ChangeJob",
    "Inter\\SkillIcon\\Select_ChangeJob",
    "Inter\\inter_01",
    "Inter\\inter_02",
    "Inter\\inter_03",
};

namespace {

// Full paths, unlike the texture names above. Init registers entry i and keeps the result in
// MainBarImages[i], so the order must follow the image indices.
const char* const RegisteredFiles[BAR_IMG_COUNT] = {
    "Image\\DovArada\\Inter\\Menu-1.tga",
    "Image\\DovArada\\Inter\\Menu-2.tga",
    "Image\\DovArada\\Inter\\Chat\\ChatDefault-1.tga",
    "Image\\DovArada\\Inter\\Chat\\ChatDefault-2.tga",
    "Image\\DovArada\\Inter\\Chat\\ChatSmall-1.tga",
    "Image\\DovArada\\Inter\\Chat\\ChatSmall-2.tga",
    "Image\\DovArada\\Inter\\Chat\\ChatDoc-1.tga",
    "Image\\DovArada\\Inter\\Chat\\ChatDoc-2.tga",
    "Image\\DovArada\\Inter\\ExitMenu.tga",
    "Image\\DovArada\\Inter\\Clock.tga",
    "Image\\DovArada\\Inter\\Compass.tga",
    "Image\\DovArada\\Inter\\ShadowLife.tga",
    "Image\\DovArada\\Inter\\ShadowMana.tga",
    "Image\\DovArada\\Inter\\ShadowStamina.tga",
};

// Indexed by pop-up kind minus one; AddBarPopup checks the kind before it reads here.
const char* const PopupFiles[3] = {
    "Image\\DovArada\\Inter\\defense.tga",
    "Image\\DovArada\\Inter\\block.tga",
    "Image\\DovArada\\Inter\\Evade.tga",
};

// Indexed by the result of MenuButtonAt, where 0 means no button; the empty first entry keeps
// buttons 1 to 6 in line with their hints.
const char* const MenuHints[7] = {"", "*CarStatus", "*InvenTory", "*Skill", "*Party", "*Quest", "*System"};
const char* const CameraHints[3] = {"*Camera_Hand", "*Camera_Auto", "*Camera_Fix"};
// The left edges of the six menu buttons and the right edge of the last.
constexpr int MENU_BUTTON_EDGES[7] = {648, 673, 698, 723, 748, 772, 797};
// These step limits count calls of Main, not milliseconds, so a change of the update rate changes
// how long they last.
constexpr int RESTART_STEPS = 1400;
constexpr int RESTART_COOLDOWN_STEPS = 100;
constexpr int DEAD_MOTION_STEPS = 100;
constexpr int CHAT_RAISE = 170;
constexpr int POPUP_AGE_CAP = 3000;
constexpr int EXP_SCALE_LEVEL = 78; // above it the experience values are taken in millions
// The text has its own limit: the gauge values are scaled from level 79 on, the text values from
// level 80 on.
constexpr int EXP_TEXT_LEVEL = 80;

// The edges themselves are outside: a box from 8 to 21 accepts 9 to 20. Two boxes that share an
// edge therefore leave that pixel to neither.
bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return left < x && x < right && top < y && y < bottom;
}

// Both halves pass through uint32_t so that a low half with its top bit set is not sign-extended
// over the high half. With expHigh 1 and expLow -1 the result is 8589934591.
int64_t PlayerExp() {
    if (!PlayerInfo) return 0;
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(PlayerInfo->expHigh)) << 32 |
                                static_cast<uint32_t>(PlayerInfo->expLow));
}

// Whole-number percentage with the remainder dropped: 250 with 15 percent gives 250 + 37 = 287.
int ShownValue(int current, int percent) {
    return current + current * percent / 100;
}

// The hint keys of the areas the bar hints over, in the order a click looks at them.
const char* AreaHint(int x, int y) {
    // The first matching area wins, so the fixed areas come before the minimap and the chat box.
    // Null means that no area was hit, and callers then say nothing.
    sMAIN_BAR_STATE& s = MainBarState;
    if (Inside(x, y, 366, 590, 434, 595)) return "*DayandNight";
    if (Inside(x, y, 316, 501, 336, 593)) return "*Bar_Life";
    if (Inside(x, y, 464, 499, 482, 594)) return "*Bar_Mana";
    if (Inside(x, y, 301, 514, 312, 594)) return "*Bar_Stamina";
    if (Inside(x, y, 484, 514, 492, 594)) return "*Bar_Exp";
    if (Inside(x, y, 501, 541, 569, 593)) return "*Exp_Num";
    if (InterfaceMainBar::minimapShown && IsMouseOnMiniMap()) return "*Mini_Map";
    if (InterfaceMainBar::chatPinned && !CharStatusWindow::inputFocus) {
        // The chat box has one rectangle for its raised place and one for its normal place;
        // chatRaise, set by Main, tells which one applies.
        const bool over = s.chatRaise ? Inside(x, y, 1, 295, 299, 409) : Inside(x, y, 1, 409, 304, 617);
        if (over) return "*ChatBox";
    }
    return nullptr;
}

// Runs on each step and passes 0 to GuidePet::Say, where a left click passes 1 and a right click
// 2. The gauge hints are left to UpdateGaugeTooltip, which finds the gauge under the mouse anyway.
void UpdateHoverHints(int x, int y) {
    if (InterfaceMainBar::minimapShown && IsMouseOnMiniMap()) GuidePet::Say("*Mini_Map", 0);
    if (InterfaceMainBar::chatPinned && !CharStatusWindow::inputFocus) {
        const bool over =
            MainBarState.chatRaise ? Inside(x, y, 1, 295, 299, 409) : Inside(x, y, 1, 409, 304, 617);
        if (over) GuidePet::Say("*ChatBox", 0);
    }
    if (Inside(x, y, 366, 590, 434, 595)) GuidePet::Say("*DayandNight", 0);
}

void UpdateRestartMenu() {
    sMAIN_BAR_STATE& s = MainBarState;
    // The counter goes up before the comparison, so the cooldown ends on its 101st step.
    if (s.restartCooldown && ++s.restartCooldownCounter > RESTART_COOLDOWN_STEPS) {
        s.restartCooldown = 0;
        s.restartCooldownCounter = 0;
    }
    // The die state alone is not enough: its motion must have run for more than 100 steps, so the
    // menu does not cover the start of the fall.
    const bool dead = PlayerUnit && PlayerUnit->motion && PlayerUnit->motion->stateCode == MOTION_STATE_DIE &&
                      PlayerUnit->motionStepCounter > DEAD_MOTION_STEPS;
    // After a choice the menu waits out its cooldown before it comes back.
    if (dead && !s.restartCooldown) {
        s.restartShown = 1;
        // The penalty check is made once for each showing of the menu. The answer then stays fixed
        // until CloseRestartMenu clears restartEvaluated.
        if (!s.restartEvaluated) {
            s.fieldRestartRefused = CanAffordExpPenalty() ? 0 : 1;
            s.restartEvaluated = 1;
        }
    }
}

// Ends the menu for a click and for the timeout alike. The cooldown matters because the player is
// still dead at this moment: without it UpdateRestartMenu would show the menu again on the next
// step.
void CloseRestartMenu(int choice) {
    sMAIN_BAR_STATE& s = MainBarState;
    s.restartChoice = choice;
    s.restartShown = 0;
    s.restartHover = 0;
    s.restartAutoCounter = 0;
    s.restartEvaluated = 0;
    s.restartCooldown = 1;
    s.restartCooldownCounter = 0;
}

// Both lines are written each time, so an empty second text wipes what an earlier button left
// there. Longer texts are cut to 127 characters plus the terminator.
void SetLines(char (*lines)[128], const char* first, const char* second) {
    std::snprintf(lines[0], sizeof lines[0], "%s", first);
    std::snprintf(lines[1], sizeof lines[1], "%s", second);
}

void UpdateRestartHover() {
    sMAIN_BAR_STATE& s = MainBarState;
    if (!s.restartShown) return;
    // The centred menus are tested against FrameMouseX and FrameMouseY, while the bar itself uses
    // MousePosX and MousePosY.
    const int button = ThreeButtonAt(s.restartX, s.restartY, FrameMouseX, FrameMouseY);
    s.restartHover = button;
    if (button == 1) {
        // When the restart is refused the hover stays 1 so that the reason can be shown;
        // LButtonDown then ignores the click.
        if (s.fieldRestartRefused) {
            SetLines(s.restartLine, " Không đủ XP", " để bắt đầu lại từ chỗ này");
        } else if (GetPlayerFieldType() == FIELD_TYPE_CASTLE) {
            // In a castle field the first button counts as not hovered, so a click cannot choose
            // it.
            s.restartHover = 0;
        } else {
            SetLines(s.restartLine, " Bắt đầu lại từ chỗ này", " Phạt thêm (Gold/XP) 1%");
        }
    } else if (button == 2) {
        SetLines(s.restartLine, " Quay trở về thành", "");
    } else if (button == 3) {
        SetLines(s.restartLine, " Thoát Game", "");
    }
    // The time runs whether or not a button is hovered. On the 1400th step the menu closes with
    // choice 2, as if the return to town had been clicked.
    if (++s.restartAutoCounter >= RESTART_STEPS) CloseRestartMenu(2);
}

void UpdateTrainerHover(int x, int y) {
    sMAIN_BAR_STATE& s = MainBarState;
    if (!s.trainerShown) return;
    static const char* const Captions[4] = {"", "Học Skill", "Change Class", "Thoát Game"};
    // Hover 0 picks the empty caption, which clears the text as soon as the mouse leaves the
    // buttons.
    s.trainerHover = ThreeButtonAt(s.trainerX, s.trainerY, x, y);
    SetLines(s.trainerLine, Captions[s.trainerHover], "");
}

void UpdateGaugeTooltip(int x, int y) {
    sMAIN_BAR_STATE& s = MainBarState;
    // Cleared on each step, so the text vanishes once the mouse is off the gauges or there is no
    // player record.
    s.tooltip[0] = 0;
    if (!PlayerInfo) return;
    const smUNITINFO& p = *PlayerInfo;
    struct Gauge {
        int left, top, right, bottom;
        const char* format;
        int current, maximum, textX, textY;
        const char* hint;
    };
    // The bonus percentages raise only the current value; the maximum is taken from the player
    // record as it stands.
    const Gauge gauges[3] = {
        {316, 501, 336, 593, "H P : %d/%d  ", ShownValue(GetPlayerLife(), SkillWindow::lifePercent),
         p.lifeMax, 343, 500, "*Bar_Life"},
        {464, 499, 482, 594, "M P : %d/%d  ", ShownValue(GetPlayerMana(), SkillWindow::manaPercent),
         p.manaMax, 490, 498, "*Bar_Mana"},
        {301, 514, 312, 594, "STM : %d/%d  ", ShownValue(GetPlayerStamina(), SkillWindow::staminaPercent),
         p.staminaMax, 320, 513, "*Bar_Stamina"},
    };
    for (const Gauge& g : gauges) {
        if (!Inside(x, y, g.left, g.top, g.right, g.bottom)) continue;
        std::snprintf(s.tooltip, sizeof s.tooltip, g.format, g.current, g.maximum);
        s.tooltipX = g.textX;
        s.tooltipY = g.textY;
        GuidePet::Say(g.hint, 0);
        return;
    }
    // The two experience areas give a hint but no tooltip; their numbers come from FormatExpText.
    if (Inside(x, y, 484, 514, 492, 594)) GuidePet::Say("*Bar_Exp", 0);
    if (Inside(x, y, 501, 541, 569, 593)) GuidePet::Say("*Exp_Num", 0);
}

int RegisterBarImage(const char* file) {
    return RegisterImage(file, nullptr, 0, 0, 0, 1);
}

} // namespace

// ---- Shared rules ----

int GaugeFill(int64_t value, int64_t maximum, int height) {
    // An empty maximum (a record not filled yet) shows an empty gauge.
    if (maximum <= 0 || value <= 0) return 0;
    // Working in double keeps value times height from overflowing, and the comparison caps the
    // result before it becomes an int. Value 50 of 200 at height 90 gives 22.5, shown as 22
    // pixels.
    const double fill = static_cast<double>(value) / static_cast<double>(maximum) * height;
    return fill >= height ? height : static_cast<int>(fill);
}

void GetExpProgress(int64_t* progress, int64_t* span) {
    *progress = *span = 0;
    // Both results are already 0 here, which GaugeFill turns into an empty gauge.
    if (!PlayerInfo) return;
    const int level = PlayerInfo->level;
    // Row L - 1 of the level table is where level L starts, row L where the next one does.
    const int64_t start = GetLevelExp(level - 1);
    *progress = PlayerExp() - start;
    *span = GetLevelExp(level) - start;
    // Both numbers are divided, so their ratio stays nearly the same: 7900000 of 250000000 becomes
    // 7 of 250.
    if (level > EXP_SCALE_LEVEL) {
        *progress /= 1000000;
        *span /= 1000000;
    }
}

// Fills life, mana and stamina at once and remembers the values, so UpdateStatBarFills has nothing
// to redo until one of them changes. The experience gauge, index 3, is left to UpdateStatBarFills.
void ResetStatBarFills() {
    sMAIN_BAR_STATE& s = MainBarState;
    const int current[3] = {GetPlayerLife(), GetPlayerMana(), GetPlayerStamina()};
    const int maximum[3] = {PlayerInfo ? PlayerInfo->lifeMax : 0, PlayerInfo ? PlayerInfo->manaMax : 0,
                            PlayerInfo ? PlayerInfo->staminaMax : 0};
    for (int i = 0; i < 3; ++i) {
        s.lastSeen[i] = current[i];
        s.fill[i] = GaugeFill(current[i], maximum[i], BAR_GAUGE_HEIGHT[i]);
    }
    // Main calls this function only while the flag is 0.
    s.gaugesFilled = 1;
}

void UpdateStatBarFills() {
    sMAIN_BAR_STATE& s = MainBarState;
    if (!PlayerInfo) return;
    int64_t value[4] = {GetPlayerLife(), GetPlayerMana(), GetPlayerStamina(), 0};
    int64_t maximum[4] = {PlayerInfo->lifeMax, PlayerInfo->manaMax, PlayerInfo->staminaMax, 0};
    GetExpProgress(&value[3], &maximum[3]);
    for (int i = 0; i < 4; ++i) {
        // A fill is worked out again only when its current value differs from the one last seen.
        if (value[i] == s.lastSeen[i]) continue;
        s.lastSeen[i] = value[i];
        s.fill[i] = GaugeFill(value[i], maximum[i], BAR_GAUGE_HEIGHT[i]);
    }
}

void FormatExpPercent(int64_t progress, int64_t span, int level, char* out, int size) {
    // Scaling both values down also leaves more room in 64 bits for the multiplication by 100000
    // that follows.
    if (level >= EXP_TEXT_LEVEL) {
        progress /= 1000000;
        span /= 1000000;
    }
    // A level without a span shows no progress.
    int64_t scaled = span > 0 ? progress * 100000 / span : 0;
    // Experience below the start of the level is shown as zero.
    if (scaled < 0) scaled = 0;
    // The scaled value is in thousandths of a percent: progress 1234 of 10000 gives 12340, which
    // splits into 12 and 340 and prints as 12.340%.
    int whole = static_cast<int>(scaled / 1000), fraction = static_cast<int>(scaled % 1000);
    // From level 80 on the text stops at 99.999, even when progress equals the span.
    if (level >= EXP_TEXT_LEVEL && whole > 99) {
        whole = 99;
        fraction = 999;
    }
    // The form adds the missing zeros, so fraction 5 prints as .005 and 45 as .045. The percent
    // sign comes in as a string argument and so needs no escaping in the form.
    const char* form = fraction < 10 ? "%d.00%d%s" : (fraction < 100 ? "%d.0%d%s" : "%d.%d%s");
    std::snprintf(out, size, form, whole, fraction, "%  ");
}

void FormatExpText(char* out, int size) {
    if (!PlayerInfo) {
        std::snprintf(out, size, "%s", "");
        return;
    }
    const int level = PlayerInfo->level;
    const int64_t start = GetLevelExp(level - 1);
    // Passes the unscaled values, because FormatExpPercent does its own division. Values from
    // GetExpProgress would be divided twice at high levels.
    FormatExpPercent(PlayerExp() - start, GetLevelExp(level) - start, level, out, size);
}

void UpdateDayNight(int hour) {
    sMAIN_BAR_STATE& s = MainBarState;
    float progress;
    if (hour >= 23 || hour < 4) {
        s.dayPhase = 2;
        progress = static_cast<float>(hour + 1) / 5.0f;
    } else {
        s.dayPhase = 1;
        // The day phase covers hours 4 to 22 over 50 pixels: hour 4 gives 0, hour 8 gives 10 and
        // hour 22 gives 47.
        progress = static_cast<float>(hour - 4) / 19.0f;
    }
    const float pixels = progress * 50.0f;
    s.progress = pixels > 50.0f ? 50 : static_cast<int>(pixels);
    // The flags use a narrower day than dayPhase: at hour 6 the phase is already 1 while nightFlag
    // is still set.
    s.dayFlag = hour >= 8 && hour <= 18;
    s.nightFlag = !s.dayFlag;
}

// The box shows while a chat edit is active, even if it is not pinned.
int IsChatBoxShown() {
    return ActiveChatEdit || InterfaceMainBar::chatPinned ? 1 : 0;
}

// Covers the open system menu and the pin button. The button moves up with the box: with a raise
// of 170 its rectangle runs from 409 to 428 instead of 579 to 598.
int MainBarHoldsPoint(int x, int y) {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (s.systemMenuShown && Inside(x, y, 697, 472, 795, 555)) return 1;
    return IsChatBoxShown() && Inside(x, y, 8, 579 - s.chatRaise, 21, 598 - s.chatRaise) ? 1 : 0;
}

// Returns 1 to 6, or 0 for none. Since edges are outside, x = 673 hits neither neighbour; the
// fifth button is one pixel wider, so x = 772 belongs to it.
int MenuButtonAt(int x, int y) {
    for (int i = 0; i < 6; ++i)
        if (Inside(x, y, MENU_BUTTON_EDGES[i], 560, MENU_BUTTON_EDGES[i + 1] + (i == 4 ? 1 : 0), 587))
            return i + 1;
    return 0;
}

// Three boxes of 26 pixels side by side, numbered 1 to 3: run or walk, camera, minimap.
int SmallButtonAt(int x, int y) {
    for (int i = 0; i < 3; ++i)
        if (Inside(x, y, 569 + 26 * i, 555, 595 + 26 * i, 581)) return i + 1;
    return 0;
}

// Serves both the restart and the trainer menu, which share one button layout relative to their
// corner: 44 pixel squares, 22 below the top. The caller gives the number its meaning.
int ThreeButtonAt(int left, int top, int x, int y) {
    static const int Lefts[3] = {21, 72, 123};
    for (int i = 0; i < 3; ++i)
        if (Inside(x, y, left + Lefts[i], top + 22, left + Lefts[i] + 44, top + 22 + 44)) return i + 1;
    return 0;
}

// A pop-up stands still for 25 steps, until its age reaches 500. From age 520 on it loses 10 alpha
// a step while it drifts up and left and grows; after 26 such steps 255 has fallen below zero and
// the slot is freed.
void UpdateBarPopups() {
    for (sBAR_POPUP& p : MainBarState.popups) {
        if (!p.used) continue;
        p.age += 20;
        if (p.age > POPUP_AGE_CAP) p.age = POPUP_AGE_CAP;
        const int phase = p.age / 255;
        if (phase <= 1) {
            p.alpha = 255;
        } else if (phase <= 6) {
            p.alpha -= 10;
            p.x -= 1;
            p.y -= 1;
            p.width += 3;
            p.height += 3;
        }
        if (p.alpha <= 0) p = sBAR_POPUP{};
    }
}

int AddBarPopup(int kind) {
    if (kind < BAR_POPUP_DEFENCE || kind > BAR_POPUP_EVADE) return 0;
    sMAIN_BAR_STATE& s = MainBarState;
    // Holds the registered number plus one, so 0 can mean "not registered yet" even if the number
    // itself is 0. The use below takes the one off again.
    int32_t& image = s.popupImages[kind - 1];
    if (!image) {
        image = RegisterBarImage(PopupFiles[kind - 1]) + 1;
        LoadPendingTextures();
    }
    for (sBAR_POPUP& p : s.popups) {
        if (p.used) continue;
        p = sBAR_POPUP{1, 0, 354, 488, 128, 64, 255, image - 1};
        return 1;
    }
    // With all slots busy the new pop-up is dropped; the running ones are not replaced.
    return 0;
}

// Places both menus from the window's centre; at 800 by 600 the restart menu starts at 307, 137.
// The texts sit 23 right of and 73 below their menu's corner, so each pair has to be changed
// together. The positions keep their values until this runs again.
void RelayoutMainBar() {
    sMAIN_BAR_STATE& s = MainBarState;
    const int w = WinSizeX, h = WinSizeY;
    s.restartX = w / 2 - 93;
    s.restartY = h / 2 - 163;
    s.restartTextX = w / 2 - 70;
    s.restartTextY = h / 2 - 90;
    s.trainerX = w / 2 - 123;
    s.trainerY = h / 2 - 163;
    s.trainerTextX = w / 2 - 100;
    s.trainerTextY = h / 2 - 90;
}

// Sets the menu to shown instead of flipping it, so a second call leaves it open; the sixth menu
// button is the one that toggles.
int OpenGameMenu() {
    MainBarState.systemMenuShown = 1;
    InterfaceMainBar::OpenWindow(18, 0, 0);
    return 1;
}

// ---- The window methods ----

int InterfaceMainBar::Init() {
    RelayoutMainBar();
    ResetStatBarFills();
    // The image set was made anew for this game: pop-up images register again when first used.
    for (int32_t& image : MainBarState.popupImages)
        image = 0;
    for (int i = 0; i < BAR_IMG_COUNT; ++i)
        MainBarImages[i] = RegisterBarImage(RegisteredFiles[i]);
    // Called once after the whole batch is registered, instead of once for each image.
    LoadPendingTextures();
    return LoadImages();
}

int InterfaceMainBar::LoadImages() {
    // Drops the textures of an earlier load first; overwriting the pointers would lose the only
    // references held here.
    ReleaseImages();
    char file[128];
    for (int i = 0; i < BAR_TEX_COUNT; ++i) {
        std::snprintf(file, sizeof file, "Image\\DovArada\\%s.bmp", MainBarTextureNames[i]);
        MainBarTextures[i] = LoadImageTexture(file);
    }
    return 1;
}

int InterfaceMainBar::ReleaseImages() {
    for (IDirect3DTexture9*& t : MainBarTextures)
        ReleaseObject(&t);
    return 1;
}

int InterfaceMainBar::Close() {
    return ReleaseImages();
}

// One update step. The hover fields set here are what the mouse handlers act on later, so a click
// uses the result of the latest step. UpdateRestartMenu comes before UpdateRestartHover so that a
// menu that has just opened gets its hover in the same step.
int InterfaceMainBar::Main() {
    sMAIN_BAR_STATE& s = MainBarState;
    const int x = MousePosX, y = MousePosY;
    UpdateHoverHints(x, y);
    UpdateDayNight(GameHour);
    UpdateRestartMenu();
    if (!s.gaugesFilled) ResetStatBarFills();

    s.menuHover = MenuButtonAt(x, y);
    if (s.menuHover) GuidePet::Say(MenuHints[s.menuHover], 0);
    s.smallHover = SmallButtonAt(x, y);
    if (s.smallHover == 1) GuidePet::Say("*RunAndWalk", 0);

    if (s.systemMenuShown) {
        if (Inside(x, y, 700, 536, 794, 554))
            s.systemMenuHover = 3;
        else if (Inside(x, y, 699, 475, 794, 493))
            s.systemMenuHover = 2;
        else if (Inside(x, y, 699, 505, 794, 523))
            s.systemMenuHover = 1;
        else
            s.systemMenuHover = 0;
    } else {
        // Cleared while the menu is hidden; otherwise LButtonDown could still act on an entry
        // hovered earlier.
        s.systemMenuHover = 0;
    }

    // Mend: nothing ended the training once its skill panel was shut (its close box, Escape, the
    // S key), so the learning texts stayed drawn over the game for good: it ends with its panel.
    if (bSkillTrainMode == 1 && !SkillWindow::bOpen) CloseTrainerMenu();

    // Any one of these three windows moves the chat box up by CHAT_RAISE. The pin button, its hit
    // test and the hint area follow through chatRaise.
    const bool windowOpen = InventoryWindow::isOpen || CharStatusWindow::isOpen || SkillWindow::bOpen;
    s.chatRaise = windowOpen ? CHAT_RAISE : 0;
    // 0 is hidden, 1 shown in its normal place, 2 shown raised.
    s.chatState = IsChatBoxShown() ? (s.chatRaise ? 2 : 1) : 0;
    chatLayoutSmall = s.chatRaise ? 1 : 0;

    UpdateStatBarFills();
    UpdateGaugeTooltip(x, y);
    FormatExpText(s.expText, sizeof s.expText);
    UpdateRestartHover();
    // The trainer menu stands at the screen's centre like the restart menu, and is drawn there.
    UpdateTrainerHover(FrameMouseX, FrameMouseY);
    UpdateBarPopups();
    return 1;
}

int InterfaceMainBar::KeyDown() {
    // KeyPressedOnce is asked only while Control is held, because the && stops early; a plain
    // Enter does not reach it here.
    if (KeyDownTable[VK_CONTROL] && KeyPressedOnce(VK_RETURN)) chatPinned = !chatPinned;
    return 1;
}

int InterfaceMainBar::LButtonDown(int x, int y) {
    sMAIN_BAR_STATE& s = MainBarState;
    if (const char* hint = AreaHint(x, y)) GuidePet::Say(hint, 1);

    // Mend: the pin button is drawn only while the chat box shows; a press where it is hidden goes
    // to the world (MainBarHoldsPoint) and pinned a box the player could not see as it walked.
    if (IsChatBoxShown() && Inside(x, y, 8, 579 - s.chatRaise, 21, 598 - s.chatRaise))
        chatPinned = !chatPinned;

    // The buttons are taken from the stored hover, not from x and y, which serve only the hint
    // areas and the pin button.
    switch (s.smallHover) {
    case 1:
        runFlag = !runFlag;
        break;
    case 2:
        cameraMode = (cameraMode + 1) % 3;
        break;
    case 3:
        minimapShown = !minimapShown;
        break;
    default:
        break;
    }

    switch (s.systemMenuHover) {
    case 3:
        TryQuitGame();
        break;
    case 2:
        SettingsWindow::Open();
        s.systemMenuShown = 0;
        break;
    case 1:
        HelpBoxWindow::OpenHelp();
        s.systemMenuShown = 0;
        break;
    default:
        break;
    }

    if (s.menuHover) {
        // A press only marks the button and gives its hint; the window is opened or closed in
        // LButtonUp.
        s.menuPressed = 1;
        GuidePet::Say(MenuHints[s.menuHover], 1);
    }

    if (s.restartShown && s.restartHover) {
        if (s.restartHover != 1 || !s.fieldRestartRefused) CloseRestartMenu(s.restartHover);
    }

    if (s.trainerShown) {
        switch (s.trainerHover) {
        case 1:
            if (SkillWindow::allowLearn) {
                // The mode and the open flag are set together, since Main ends mode 1 as soon as
                // it finds the skill window closed.
                bSkillTrainMode = 1;
                SkillWindow::bOpen = 1;
                OpenWindow(3, 0, 0);
                s.trainerShown = 0;
            }
            break;
        case 2:
            if (SkillWindow::allowClassChange && PlayerInfo) {
                // Looks up the same class one tier higher; if there is no such row the confirm box
                // gets an empty name.
                const sJOB_DATA* next = GetJobData(PlayerInfo->classCode, PlayerInfo->classTier + 1);
                MessageBoxWindow::OpenConfirmBox(1, next ? next->displayName : "");
                bSkillTrainMode = 2;
                s.trainerShown = 0;
            }
            break;
        case 3:
            bSkillTrainMode = 3;
            s.trainerShown = 0;
            break;
        default:
            break;
        }
    }
    return 1;
}

int InterfaceMainBar::LButtonUp(int, int) {
    sMAIN_BAR_STATE& s = MainBarState;
    {
        // Both tables are indexed by menu button: 1 status, 2 inventory, 3 skill. Entry 0 only
        // fills the gap, and Ids holds the number OpenWindow takes for each.
        int32_t* flags[4] = {nullptr, &CharStatusWindow::isOpen, &InventoryWindow::isOpen,
                             &SkillWindow::bOpen};
        static const int Ids[4] = {0, 0, 1, 3};
        switch (s.menuHover) {
        case 1:
        case 2:
        case 3: {
            int32_t& flag = *flags[s.menuHover];
            // The flag is flipped before OpenWindow is called, and the sound below plays only when
            // the flip opened the window.
            flag = !flag;
            OpenWindow(Ids[s.menuHover], 0, 0);
            if (flag) {
                // The first opening also starts a screen effect and uses another sound;
                // firstOpenDone then keeps later openings to the plain sound.
                if (s.firstOpenDone) {
                    PlayInterfaceSound(21, 400);
                } else {
                    StartScreenEffect(0, 350);
                    PlayInterfaceSound(0, 400);
                    s.firstOpenDone = 1;
                }
            }
            break;
        }
        case 4:
            TogglePartyTab();
            break;
        case 5:
            ToggleQuestTab();
            break;
        case 6:
            s.systemMenuShown = !s.systemMenuShown;
            OpenWindow(18, 0, 0);
            break;
        default:
            break;
        }
    }
    s.menuPressed = 0;
    return 1;
}

int InterfaceMainBar::RButtonDown(int x, int y) {
    sMAIN_BAR_STATE& s = MainBarState;
    if (s.menuHover) GuidePet::Say(MenuHints[s.menuHover], 2);
    if (s.smallHover == 1) GuidePet::Say("*RunAndWalk", 2);
    // The range check keeps a cameraMode outside 0 to 2 from reading past CameraHints; such a
    // value uses the first hint.
    if (s.smallHover == 2) GuidePet::Say(CameraHints[cameraMode >= 0 && cameraMode < 3 ? cameraMode : 0], 2);
    if (const char* hint = AreaHint(x, y)) GuidePet::Say(hint, 2);
    return 1;
}

int InterfaceMainBar::RButtonUp(int, int) {
    return 1;
}
