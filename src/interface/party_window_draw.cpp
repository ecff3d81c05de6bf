// The party panel while it slides or shows (members with their life bars on the party tab, the
// name lists on the friends tab, the quest titles on the quest tab) and the invite popup.
#include "interface/party_window.h"

#include "app/wnd_proc.h"
#include "base/process_globals.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"

namespace {

constexpr int PANEL_Y = 155;
constexpr int PANEL_W = 251, PANEL_H = 250;
constexpr int ROW_GAP = 30;
constexpr D3DCOLOR PANEL_COLOUR = D3DCOLOR_ARGB(200, 18, 24, 40);
constexpr D3DCOLOR FRAME_COLOUR = D3DCOLOR_ARGB(255, 90, 110, 150);
constexpr D3DCOLOR NAME_COLOUR = D3DCOLOR_ARGB(255, 0x9A, 0xBE, 0xD1);
constexpr D3DCOLOR NAME_HOT_COLOUR = D3DCOLOR_ARGB(255, 0x00, 0x96, 0xFF);
constexpr D3DCOLOR SECOND_COLOUR = D3DCOLOR_ARGB(255, 0x6B, 0xBE, 0xFF);
constexpr D3DCOLOR LIFE_BACK = D3DCOLOR_ARGB(255, 160, 20, 20);
constexpr D3DCOLOR LIFE_FRONT = D3DCOLOR_ARGB(255, 40, 90, 230);
constexpr const char* TabTitles[4] = {"Quest", "Party", "Friends", "Clan"};
constexpr const char* ListTitles[3] = {"Recent", "Friends", "Deny"};

void Text(int x, int y, const char* text, D3DCOLOR colour) {
    DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, colour);
}

int ClampPercent(int value) {
    return value < 0 ? 0 : value > 100 ? 100 : value;
}

void DrawMembers(int y) {
    const int count = PartyWindow::memberCount < 0                  ? 0
                      : PartyWindow::memberCount > PARTY_MEMBER_MAX ? PARTY_MEMBER_MAX
                                                                    : PartyWindow::memberCount;
    const int baseX = PartyPanel.tabX + 80, baseY = y + 38;
    PartyPanel.hovered = -1;
    for (int i = 0; i < count; ++i) {
        const PartyMember& m = PartyMemberRows[i];
        const int row = baseY + i * ROW_GAP;
        const int mx = MousePosX - baseX, my = MousePosY - row;
        if (mx >= 0 && mx <= 109 && my >= -10 && my <= 17) PartyPanel.hovered = i;
        const bool hot = PartyPanel.hovered == i || PartyPanel.selected == i;
        Text(baseX + 10, row, m.name, hot ? NAME_HOT_COLOUR : NAME_COLOUR);
        if (m.leader) Text(baseX + 110, row + 5, "Leader", SECOND_COLOUR);
        DrawColorBox(LIFE_BACK, baseX + 11, row + 13 + 2, 94, 4);
        const int blue = ClampPercent(m.lifePercent) * 94 / 100;
        if (blue > 0) DrawColorBox(LIFE_FRONT, baseX + 11, row + 13 + 2, blue, 4);
    }
    if (count == 0) Text(baseX + 10, baseY, "No party", NAME_COLOUR);
}

void DrawNameList(int x, int y) {
    const int list = PartyPanel.listShown;
    Text(x + 10, y + 22, ListTitles[list], SECOND_COLOUR);
    const int rows = list == PARTY_LIST_RECENT ? PARTY_RECENT_ROWS : PARTY_LIST_ROWS;
    const int first = list == PARTY_LIST_RECENT ? 0 : PartyPanel.firstRow[list];
    for (int i = 0; i < PARTY_LIST_VISIBLE && first + i < rows; ++i) {
        const char* name = PartyListNames[list][first + i];
        if (!name[0]) continue;
        Text(x + 20, y + 44 + i * 20, name, PartyPanel.listRow == first + i ? NAME_HOT_COLOUR : NAME_COLOUR);
    }
}

void DrawQuestTitles(int x, int y) {
    const sQUEST_LIST& list = PartyTabWindow::page == 7 ? PartyTabWindow::finished : PartyTabWindow::running;
    const int count = list.count < 0 ? 0 : list.count > QUEST_LIST_MAX ? QUEST_LIST_MAX : list.count;
    for (int i = 0; i < 8 && i < count; ++i)
        Text(x + 14, y + 40 + i * 20, list.entries[i].title, NAME_COLOUR);
}

} // namespace

int DrawPartyWindow() {
    if (PartyWindow::slideState == PARTY_SLIDE_HIDDEN) return 0;
    const int x = PartyPanel.x, y = PANEL_Y;
    DrawColorBox(PANEL_COLOUR, x, y, PANEL_W, PANEL_H);
    DrawLineBox(x, y, PANEL_W, PANEL_H, FRAME_COLOUR);
    const int tab = PartyWindow::tab >= 0 && PartyWindow::tab < 4 ? PartyWindow::tab : 1;
    for (int i = 0; i < 4; ++i)
        Text(x + 10 + i * 60, y + 4, TabTitles[i], i == tab ? NAME_HOT_COLOUR : NAME_COLOUR);
    if (tab == 1) DrawMembers(y);
    if (tab == 2) DrawNameList(x, y);
    if (tab == 0) DrawQuestTitles(x, y);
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
    Text(x + 28, y + 38, "yêu cầu Party đã được gửi", SECOND_COLOUR);
    DrawColorBox(D3DCOLOR_ARGB(255, 40, 160, 60), x + 140, y + 11, 23, 23);
    DrawColorBox(D3DCOLOR_ARGB(255, 170, 40, 40), x + 144, y + 37, 15, 15);
    return 1;
}
