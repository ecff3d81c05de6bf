// The main bar's draw and text passes.
#include "interface/main_bar.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_dialogs.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/quest_services.h"
#include "messages/chat_input.h"
#include "messages/net_services.h"
#include "skills/skill_services.h"
#include "units/player_input.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int WIDE_TILES = 23;
constexpr int CHAT_TEXT_COLUMNS = 44;
constexpr int CHAT_HISTORY_COLUMNS = 44; // bytes of a history row
constexpr int SKILL_GAUGE_ROWS = 41;
constexpr DWORD WHITE = 0xFFFFFF;
constexpr DWORD BLACK = 0x000000;

// 0x00BBGGRR as the interface fonts take it.
constexpr DWORD Bgr(int r, int g, int b) {
    return static_cast<DWORD>(b << 16 | g << 8 | r);
}

IDirect3DTexture9* Tex(int index) {
    return MainBarTextures[index];
}

// The whole image (w x h) at (x, y), blended.
void Image(int index, int x, int y, int w, int h) {
    DrawClippedImage(x, y, Tex(index), 0, 0, w, h, 1);
}

// The lowest `fill` rows of a gauge image, standing on `bottom`.
void Gauge(int index, int x, int bottom, int width, int height, int fill) {
    if (fill <= 0) return;
    DrawClippedImage(x, bottom - fill, Tex(index), 0, height - fill, width, height, 1);
}

void DrawWideScreenStrip() {
    if (WinSizeX <= 800) return;
    const int y = WinSizeY - 64;
    DrawClippedImage(800, y, Tex(BAR_TEX_WIDE_LEFT), 0, 0, 66, 64, 777);
    int x = 866;
    for (int i = 0; i < WIDE_TILES && x < WinSizeX; ++i, x += 64)
        DrawClippedImage(x, y, Tex(BAR_TEX_WIDE_TILE), 0, 0, 64, 64, 777);
    if (x < WinSizeX) DrawClippedImage(x, y, Tex(BAR_TEX_WIDE_RIGHT), 0, 0, 40, 64, 777);
}

void DrawSystemMenu() {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (!s.systemMenuShown) return;
    DrawIndexedImage(MainBarImages[BAR_IMG_EXIT_MENU], 698, 473, 128, 95, 255, 0);
    switch (s.systemMenuHover) {
    case 1:
        Image(BAR_TEX_OPTION, 698, 504, 96, 19);
        break;
    case 2:
        Image(BAR_TEX_SETTINGS, 698, 473, 96, 19);
        break;
    case 3:
        Image(BAR_TEX_EXIT, 698, 535, 96, 19);
        break;
    default:
        break;
    }
}

void DrawDayNight() {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (s.dayPhase == 2) {
        Image(BAR_TEX_MOON, 426, 589, 13, 13);
        if (s.progress > 0)
            DrawClippedImage(425 - s.progress, 593, Tex(BAR_TEX_TIME), 0, 0, s.progress, 5, 1);
    } else {
        Image(BAR_TEX_SUN, 363, 589, 13, 13);
        if (s.progress > 0) DrawClippedImage(375, 593, Tex(BAR_TEX_TIME), 0, 0, s.progress, 5, 1);
    }
}

void DrawSkillGauges() {
    static const int Xs[2] = {338, 446};
    static const int Images[2] = {BAR_TEX_SKILL_GAUGE_LEFT, BAR_TEX_SKILL_GAUGE_RIGHT};
    for (int i = 0; i < 2; ++i) {
        const sSKILL_BAR_GAUGE& g = SkillWindow::barGauge[i];
        if (!g.inUse) continue;
        int fill = SKILL_GAUGE_ROWS * (g.counter < 0 ? 0 : g.counter) / SKILL_GAUGE_FULL;
        if (fill > SKILL_GAUGE_ROWS) fill = SKILL_GAUGE_ROWS;
        Gauge(Images[i], Xs[i], 583, 16, SKILL_GAUGE_ROWS, fill);
    }
}

void DrawSmallButtons() {
    const sMAIN_BAR_STATE& s = MainBarState;
    const int mode = InterfaceMainBar::cameraMode;
    if (!InterfaceMainBar::runFlag) Image(BAR_TEX_WALK, 575, 565, 24, 25);
    if (mode == 1) Image(BAR_TEX_AUTO_CAMERA, 599, 565, 24, 25);
    if (mode == 2) Image(BAR_TEX_FIX_CAMERA, 599, 565, 24, 25);
    if (InterfaceMainBar::minimapShown) Image(BAR_TEX_MAP_ON, 623, 565, 24, 25);
    switch (s.smallHover) {
    case 1:
        Image(InterfaceMainBar::runFlag ? BAR_TEX_LABEL_RUN : BAR_TEX_LABEL_WALK, 549, 536, 77, 27);
        break;
    case 2:
        if (mode == 1)
            Image(BAR_TEX_LABEL_CAMERA_AUTO, 576, 536, 77, 27);
        else
            Image(mode == 2 ? BAR_TEX_LABEL_CAMERA_FIX : BAR_TEX_LABEL_CAMERA_HAND, 573, 536, 77, 27);
        break;
    case 3:
        Image(InterfaceMainBar::minimapShown ? BAR_TEX_LABEL_MAP_OFF : BAR_TEX_LABEL_MAP_ON, 597, 536, 77,
              27);
        break;
    default:
        break;
    }
}

void DrawMenuButton() {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (s.menuHover < 1 || s.menuHover > 6) return;
    const int i = s.menuHover - 1;
    const int x = 648 + 25 * i;
    if (s.menuPressed) {
        Image(BAR_TEX_BUTTON_DOWN + i, x, 560, 25, 27);
    } else {
        Image(BAR_TEX_BUTTON + i, x, 560, 25, 27);
        Image(BAR_TEX_BUTTON_INFO + i, x - 53, 533, 77, 27);
    }
}

void DrawTrainerMenu() {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (!s.trainerShown) return;
    const int x = s.trainerX, y = s.trainerY;
    Image(BAR_TEX_RESTART_MAIN, x, y, 188, 128);
    Image(BAR_TEX_GREY_SELECT_SKILL, x + 21, y + 22, 44, 44);
    Image(BAR_TEX_GREY_SELECT_JOB, x + 72, y + 22, 44, 44);
    if (s.trainerHover == 1 && SkillWindow::allowLearn) Image(BAR_TEX_SELECT_SKILL, x + 21, y + 22, 44, 44);
    if (s.trainerHover == 2 && SkillWindow::allowClassChange)
        Image(BAR_TEX_SELECT_JOB, x + 72, y + 22, 44, 44);
    if (s.trainerHover == 3) Image(BAR_TEX_RESTART_EXIT, x + 123, y + 22, 44, 44);
}

// The left edges of the three buttons of the restart and trainer menus, from their corner.
constexpr int MENU_BUTTON_LEFTS[3] = {21, 72, 123};
constexpr int MENU_BUTTON_TOP = 22;

void DrawPopups() {
    for (const sBAR_POPUP& p : MainBarState.popups)
        if (p.used) DrawIndexedImage(p.image, p.x, p.y, p.width, p.height, static_cast<DWORD>(p.alpha), 0);
}

void DrawChatLine() {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (!IsChatBoxShown()) return;
    const int raise = s.chatRaise;
    // While the clan creation window has the edit for the clan name, the text is its, not a chat line.
    if (ActiveChatEdit && !ClanMakeWindow.holdsChatEdit) {
        char text[256] = {};
        GetWindowTextA(ActiveChatEdit, text, sizeof text);
        // The last 44 characters: the cut never falls inside a character's bytes.
        const char* tail = text + std::strlen(text);
        for (int characters = 0; tail > text && characters < CHAT_TEXT_COLUMNS;) {
            --tail;
            if ((static_cast<unsigned char>(*tail) & 0xC0) != 0x80) ++characters;
        }
        char line[sizeof text + 2];
        std::snprintf(line, sizeof line, "  %s", tail);
        DrawDefaultFontText(22, 584 - raise, line, BLACK, 0);
        DrawDefaultFontText(21, 583 - raise, line, WHITE, 0);
    }
    if (!InterfaceMainBar::chatPinned) return;
    // The history is the chat window's selected tab, drawn by the channel drawer: its rows go up
    // from the given y, 12 pixels apart, cut at 44 bytes, which is what these places and counts
    // fit (the frame's panes end at these rows). The recent-lines drawer goes down from y, 16
    // apart, and fades with the show counter: from these places most of its rows would fall
    // below the panes and the screen, and a pinned box would empty after ten seconds.
    if (raise) {
        DrawChatLines(TextFont, 16, 565 - raise, CHAT_HISTORY_COLUMNS, 8);
    } else if (ChatMode == 1) {
        // Above the divider the last general lines, below it the selected tab.
        DrawChatChannel(TextFont, 16, 445 - raise, CHAT_HISTORY_COLUMNS, 3, 0);
        DrawChatLines(TextFont, 16, 550 - raise, CHAT_HISTORY_COLUMNS, 8);
    } else {
        DrawChatLines(TextFont, 16, 550 - raise, CHAT_HISTORY_COLUMNS, 12);
    }
}

void DrawPanel(const sSKILL_PANEL& panel) {
    if (!panel.shown) return;
    DrawTooltipBox(panel.x, panel.y, panel.width / 16, panel.height / 16, 255);
}

void DrawLearningPanel() {
    if (bSkillTrainMode != 1) return;
    DrawPanel(SkillWindow::learnPanel);
    if (!SkillWindow::selectedSkill) {
        ID3DXFont* normal = InterfaceFonts[INTERFACE_FONT_NORMAL];
        ID3DXFont* bold = InterfaceFonts[INTERFACE_FONT_BOLD];
        DrawFontText(normal, 100, 145, "    Học Skill/Magic     ", -1, WHITE);
        char line[64];
        if (SkillWindow::freePoints[0] || SkillWindow::freePoints[1]) {
            DrawFontText(normal, 100, 180, "    Lựa chọn một Skill/Magic     ", -1, WHITE);
            DrawFontText(normal, 100, 200, "      Học hoặc luyện tập       ", -1, WHITE);
            std::snprintf(line, sizeof line, "    Skill Points : %d", SkillWindow::freePoints[0]);
            DrawFontText(bold, 100, 230, line, -1, Bgr(247, 243, 193));
            std::snprintf(line, sizeof line, "Elite Skill Points : %d ", SkillWindow::freePoints[1]);
            DrawFontText(bold, 103, 255, line, -1, Bgr(147, 243, 193));
        } else {
            DrawFontText(normal, 100, 180, "  Không có đủ điểm Skill ", -1, Bgr(255, 64, 64));
            DrawFontText(normal, 100, 200, "   để học hay luyện tập", -1, Bgr(255, 64, 64));
        }
        bool offered = false, available = false;
        for (int32_t f : TrainerOfferFlags)
            offered = offered || f;
        for (int32_t f : ClassQuestAvailable)
            available = available || f;
        if (offered) Image(available ? BAR_TEX_SELECT_JOB : BAR_TEX_GREY_SELECT_JOB, 240, 380, 44, 44);
    }
    DrawPanel(SkillWindow::tooltipPanel);
}

void DrawTooltipBackground() {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (!s.tooltip[0]) return;
    const int width = 6 * static_cast<int>(std::strlen(s.tooltip));
    DrawColorBox(D3DCOLOR_ARGB(160, 0, 0, 0), s.tooltipX - 5, s.tooltipY - 1, width, 13);
}

void DrawBlockedLifeBar() {
    if (!IsPlayerMouseBlocked() || !PlayerUnit || !PlayerInfo) return;
    PlayerUnit->DrawHpBar(PlayerUnit->screenX - 30, PlayerUnit->screenRect[1] - 14, GetPlayerLife(),
                          PlayerInfo->lifeMax);
}

// Mend: the trainer menu's buttons are found with the screen mouse and the learning panel's
// class-change icon by the interface's click test at its own place, but the bar's bottom anchor
// drew both lower on a screen taller than 600: they answered where nothing was drawn, and what
// was drawn did not answer. They are drawn unshifted, where they answer.
class Unanchored {
  public:
    Unanchored() { DrawOffsetFlags = 0; }
    ~Unanchored() { DrawOffsetFlags = saved_; }
    Unanchored(const Unanchored&) = delete;
    Unanchored& operator=(const Unanchored&) = delete;

  private:
    int32_t saved_ = DrawOffsetFlags;
};

} // namespace

int DrawRestartMenu() {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (!s.restartShown) return 0;
    const int x = s.restartX, y = s.restartY;
    Image(BAR_TEX_RESTART_MAIN, x, y, 188, 128);
    static const int Lit[3] = {BAR_TEX_RESTART_FIELD, BAR_TEX_RESTART_TOWN, BAR_TEX_RESTART_EXIT};
    const int h = s.restartHover;
    if (h >= 1 && h <= 3) Image(Lit[h - 1], x + MENU_BUTTON_LEFTS[h - 1], y + MENU_BUTTON_TOP, 44, 44);
    return 1;
}

int DrawRestartMenuText() {
    const sMAIN_BAR_STATE& s = MainBarState;
    if (!s.restartShown) return 0;
    ID3DXFont* font = InterfaceFonts[INTERFACE_FONT_NORMAL];
    DrawFontText(font, s.restartTextX, s.restartTextY, s.restartLine[0], -1, WHITE);
    DrawFontText(font, s.restartTextX, s.restartTextY + 16, s.restartLine[1], -1, WHITE);
    return 1;
}

int InterfaceMainBar::Draw() {
    const sMAIN_BAR_STATE& s = MainBarState;
    DrawIndexedImage(MainBarImages[BAR_IMG_MENU1], 288, 472, 256, 128, 255, 0);
    DrawIndexedImage(MainBarImages[BAR_IMG_MENU2], 544, 536, 256, 64, 255, 0);
    DrawWideScreenStrip();
    Gauge(BAR_TEX_LIFE, 319, BAR_GAUGE_BOTTOM, 16, BAR_GAUGE_HEIGHT[0], s.fill[0]);
    Gauge(BAR_TEX_MANA, 465, BAR_GAUGE_BOTTOM, 16, BAR_GAUGE_HEIGHT[1], s.fill[1]);
    Gauge(BAR_TEX_STAMINA, 303, BAR_GAUGE_BOTTOM, 8, BAR_GAUGE_HEIGHT[2], s.fill[2]);
    DrawSystemMenu();
    if (IsChatBoxShown()) Image(BAR_TEX_CHAT_DOWN, 7, 580 - s.chatRaise, 22, 19);
    DrawDayNight();
    DrawSkillGauges();
    Gauge(BAR_TEX_EXP, 485, BAR_GAUGE_BOTTOM, 6, BAR_GAUGE_HEIGHT[3], s.fill[3]);
    DrawSmallButtons();
    DrawMenuButton();
    {
        Unanchored here;
        DrawTrainerMenu();
    }
    if (SkillWindow::barButtonsShown) SkillWindow::DrawBarButtons();
    DrawPopups();
    DrawChatLine();
    {
        Unanchored here;
        DrawLearningPanel();
    }
    DrawTooltipBackground();
    // No quest raises a start or finish mark, so no magic circle is drawn at the player here.
    DrawBlockedLifeBar();
    return 1;
}

int InterfaceMainBar::DrawText() {
    const sMAIN_BAR_STATE& s = MainBarState;
    ID3DXFont* font = InterfaceFonts[INTERFACE_FONT_NORMAL];
    if (s.tooltip[0]) DrawFontText(font, s.tooltipX, s.tooltipY, s.tooltip, -1, WHITE);
    DrawFontText(font, 511, 552, s.expText, -1, Bgr(202, 254, 251));
    if (s.trainerShown) {
        Unanchored here;
        const int y = WinSizeY / 2 - 88;
        DrawFontText(font, s.trainerTextX, y, s.trainerLine[0], -1, WHITE);
        DrawFontText(font, s.trainerTextX, y + 16, s.trainerLine[1], -1, WHITE);
    }
    return 1;
}
