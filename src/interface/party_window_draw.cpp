// The party panel while it slides or shows (members with their life bars on the party tab, the
// name lists on the friends tab, the quest titles on the quest tab) and the invite popup.
#include "interface/party_window.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "clan/clan_services.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"

namespace {

constexpr int PANEL_W = 261, PANEL_H = 250;
constexpr D3DCOLOR PANEL_COLOUR = D3DCOLOR_ARGB(200, 18, 24, 40);
constexpr D3DCOLOR FRAME_COLOUR = D3DCOLOR_ARGB(255, 90, 110, 150);
constexpr D3DCOLOR NAME_COLOUR = D3DCOLOR_ARGB(255, 0x9A, 0xBE, 0xD1);
constexpr D3DCOLOR NAME_HOT_COLOUR = D3DCOLOR_ARGB(255, 0x00, 0x96, 0xFF);
constexpr D3DCOLOR SECOND_COLOUR = D3DCOLOR_ARGB(255, 0x6B, 0xBE, 0xFF);
constexpr D3DCOLOR LIFE_BACK = D3DCOLOR_ARGB(255, 160, 20, 20);
constexpr D3DCOLOR LIFE_FRONT = D3DCOLOR_ARGB(255, 40, 90, 230);
constexpr D3DCOLOR BUTTON_COLOUR = D3DCOLOR_ARGB(255, 40, 52, 80);
constexpr D3DCOLOR BUTTON_HOT = D3DCOLOR_ARGB(255, 70, 92, 140);
constexpr const char* MemberTips[5] = {"Party chat", "Invite", "Leave party", "Whisper", "Close"};

void Text(int x, int y, const char* text, D3DCOLOR colour) {
    DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, colour);
}

int ClampPercent(int value) {
    return value < 0 ? 0 : value > 100 ? 100 : value;
}

void DrawButtons() {
    const sPARTY_TAB_PAGE& t = PartyTabPage;
    for (int i = 0; i < t.buttonCount && i < PARTY_TAB_BUTTONS; ++i) {
        const sPARTY_BUTTON& b = t.buttons[i];
        if (b.right < b.left || !b.label) continue;
        const bool current =
            (i == PartyWindow::tab && i <= 2) || (i == 17 + PartyPanel.listShown && PartyWindow::tab == 2);
        const bool hot = t.hoveredButton == i || current;
        DrawColorBox(hot ? BUTTON_HOT : BUTTON_COLOUR, b.left, b.top, b.right - b.left + 1,
                     b.bottom - b.top + 1);
        Text(b.left + 3, b.top + 1, b.label, hot ? NAME_HOT_COLOUR : NAME_COLOUR);
    }
}

void DrawMembers() {
    const int count = PartyWindow::memberCount < 0                  ? 0
                      : PartyWindow::memberCount > PARTY_MEMBER_MAX ? PARTY_MEMBER_MAX
                                                                    : PartyWindow::memberCount;
    const int baseX = PartyPanel.tabX + 80, baseY = PARTY_TAB_Y + 38;
    PartyPanel.hovered = GetPartyMemberAt(MousePosX, MousePosY);
    for (int i = 0; i < count; ++i) {
        const PartyMember& m = PartyMemberRows[i];
        const int row = baseY + i * PARTY_MEMBER_ROW_GAP;
        const bool hot = PartyPanel.hovered == i || PartyPanel.selected == i;
        Text(baseX + 10, row, m.name, hot ? NAME_HOT_COLOUR : NAME_COLOUR);
        if (m.leader) Text(baseX + 110, row + 5, "Leader", SECOND_COLOUR);
        DrawColorBox(LIFE_BACK, baseX + 11, row + 13, 94, 4);
        const int blue = ClampPercent(m.lifePercent) * 94 / 100;
        if (blue > 0) DrawColorBox(LIFE_FRONT, baseX + 11, row + 13, blue, 4);
    }
    if (count == 0) Text(baseX + 10, baseY, "No party", NAME_COLOUR);
    const int tip = PartyTabPage.tooltip;
    if (tip >= 3 && tip <= 7)
        Text(PartyPanel.tabX + 10, PARTY_TAB_Y + 206, MemberTips[tip - 3], SECOND_COLOUR);
}

void DrawNameList() {
    const int list = PartyPanel.listShown;
    const int rows = list == PARTY_LIST_RECENT ? PARTY_RECENT_ROWS : PARTY_LIST_ROWS;
    const int first = list == PARTY_LIST_RECENT ? 0 : PartyPanel.firstRow[list];
    for (int i = 0; i < PARTY_LIST_VISIBLE && first + i < rows; ++i) {
        const char* name = PartyListNames[list][first + i];
        if (!name[0]) continue;
        const sPARTY_BUTTON& mark = PartyTabPage.buttons[3 + i];
        DrawLineBox(mark.left, mark.top, 14, 14, FRAME_COLOUR);
        if (PartyTabPage.markedRow == first + i)
            DrawColorBox(NAME_HOT_COLOUR, mark.left + 3, mark.top + 3, 8, 8);
        Text(mark.left + 20, mark.top, name, PartyPanel.listRow == first + i ? NAME_HOT_COLOUR : NAME_COLOUR);
    }
}

void DrawQuestPage() {
    const sQUEST_LIST& list = PartyTabWindow::page == 7 ? PartyTabWindow::finished : PartyTabWindow::running;
    const int count = list.count < 0 ? 0 : list.count > QUEST_LIST_MAX ? QUEST_LIST_MAX : list.count;
    const int first = PartyTabPage.questScroll[PartyTabWindow::page == 7 ? 1 : 0];
    for (int k = 0; k < PARTY_QUEST_ROWS && first + k < count; ++k) {
        const sPARTY_BUTTON& row = PartyTabPage.buttons[9 + k];
        const bool hot = PartyTabPage.questSelected == first + k || PartyTabPage.hoveredButton == 9 + k;
        Text(row.left, row.top, list.entries[first + k].title, hot ? NAME_HOT_COLOUR : NAME_COLOUR);
    }
    const int x = PartyPanel.tabX + 14, y = PARTY_TAB_Y + 134;
    const sPARTY_QUEST_TEXT& text = PartyQuestText;
    for (int k = 0; k < PARTY_QUEST_TEXT_ROWS && text.scroll + k < text.count; ++k)
        if (text.scroll + k >= 0) Text(x, y + 10 * k, text.lines[text.scroll + k], SECOND_COLOUR);
    if (PartyTabPage.tooltip == 17) Text(x + 20, PARTY_TAB_Y + 233, "Quest texts", SECOND_COLOUR);
}

} // namespace

int DrawPartyWindow() {
    if (PartyWindow::slideState == PARTY_SLIDE_HIDDEN) return 0;
    const int x = PartyPanel.tabX, y = PARTY_TAB_Y;
    DrawColorBox(PANEL_COLOUR, x, y, PANEL_W, PANEL_H);
    DrawLineBox(x, y, PANEL_W, PANEL_H, FRAME_COLOUR);
    if (PartyWindow::tab == 3) return DrawClanChatList();
    LayoutPartyTab();
    DrawButtons();
    if (PartyWindow::tab == 1) DrawMembers();
    if (PartyWindow::tab == 2) DrawNameList();
    if (PartyWindow::tab == 0) DrawQuestPage();
    return 1;
}

int DrawPartyWindowTop() {
    if (!PartyWindow::inviteShown) return 0;
    const int x = PARTY_INVITE_X, y = PARTY_INVITE_Y;
    DrawColorBox(PANEL_COLOUR, x, y, 170, 63);
    DrawLineBox(x, y, 170, 63, FRAME_COLOUR);
    const int blink = PartyPanel.inviteSteps & 31;
    if (blink >= 16) DrawColorBox(0x5000C8FF, x + 5, y + 5, 160, 53);
    Text(x + 36, y + 16, PartyWindow::inviteName, NAME_COLOUR);
    Text(x + 28, y + 38, "yêu cầu Party đã được gửi", SECOND_COLOUR);
    DrawColorBox(D3DCOLOR_ARGB(255, 40, 160, 60), x + 140, y + 11, 23, 23);
    DrawColorBox(D3DCOLOR_ARGB(255, 170, 40, 40), x + 144, y + 37, 15, 15);
    return 1;
}
