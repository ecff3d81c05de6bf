// The party panel while it slides or shows (members with their life bars on the party tab, the
// name lists on the friends tab, the quest titles on the quest tab) and the invite popup, drawn
// from the pictures under "image\\party\\".
#include "interface/party_window.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "clan/clan_services.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"

#include <cstdio>
#include <cstring>

// Init fills PartyImages with image list indices, and the draw functions use those indices each
// frame, so it has to run before anything is drawn. DrawPartyWindow lays the tab's buttons out
// afresh, draws them, then hands over to the page of the tab shown, which finds its rows by fixed
// button index in PartyTabPage. DrawPartyWindowTop draws the invite popup apart from the panel, so
// the popup can show while the panel is hidden. Drawing also writes state: the hovered member and
// the popup's frame count.
sPARTY_IMAGES PartyImages;
// The position of a name here is its row in PartyImages.buttons, which Init fills and
// PartyButtonImage searches in the same order. A missing entry would leave a null pointer that
// strcmp then reads.
const char* const PartyButtonImageNames[PARTY_BUTTON_IMAGES] = {
    "bt_quest",      "bt_party",  "bt_friends",   "bt_clan",   "bt_up",     "bt_down",
    "bt_running",    "bt_giveup", "bt_finished",  "bt_close",  "bt_help",   "bt_recent",
    "bt_friendlist", "bt_deny",   "bt_tofriends", "bt_todeny", "bt_delete", "icon_p1",
    "icon_p2",       "icon_p3",   "icon_p4",      "icon_p5",
};

namespace {

constexpr int PANEL_SIZE = 256;
constexpr D3DCOLOR NAME_COLOUR = D3DCOLOR_ARGB(255, 0x9A, 0xBE, 0xD1);
constexpr D3DCOLOR NAME_HOT_COLOUR = D3DCOLOR_ARGB(255, 0x00, 0x96, 0xFF);
constexpr D3DCOLOR SECOND_COLOUR = D3DCOLOR_ARGB(255, 0x6B, 0xBE, 0xFF);
constexpr D3DCOLOR BLINK_COLOUR = 0x5000C8FF;
constexpr int LIFE_BAR_W = 94, LIFE_BAR_H = 4;
constexpr int TIP_W = 80, TIP_H = 20;
constexpr int QUEST_TIP = 5; // the quest help's tooltip among PartyImages.tips

// The folder takes 12 of the 63 usable characters; a name longer than 51 would be cut off.
int Register(const char* name) {
    char file[64];
    std::snprintf(file, sizeof file, "image\\party\\%s", name);
    return RegisterImage(file, nullptr, 0, 0, 0, 1);
}

void Image(int image, int x, int y, int w, int h) {
    DrawIndexedImage(image, x, y, w, h, 255, 0);
}

void Text(int x, int y, const char* text, D3DCOLOR colour) {
    DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, colour);
}

int ClampPercent(int value) {
    return value < 0 ? 0 : value > 100 ? 100 : value;
}

// The right and bottom edges are outside, unlike the inclusive rectangles of sPARTY_BUTTON.
bool Over(int x, int y, int w, int h) {
    return MousePosX >= x && MousePosX < x + w && MousePosY >= y && MousePosY < y + h;
}

void DrawButtons() {
    const sPARTY_TAB_PAGE& t = PartyTabPage;
    for (int i = 0; i < t.buttonCount && i < PARTY_TAB_BUTTONS; ++i) {
        const sPARTY_BUTTON& b = t.buttons[i];
        // An unused index has an empty rectangle, and a row without a picture is drawn by its
        // page.
        if (b.right < b.left || !b.image) continue;
        // Button indices are reused between tabs, so those above 2 are tested together with the
        // tab: 17 is a sub-list button on the friends tab but has the help tooltip on the quest
        // tab. With the friends list shown (1), button 18 stays lit.
        const bool current = (i == PartyWindow::tab && i <= 2) ||
                             (i == 17 + PartyPanel.listShown && PartyWindow::tab == 2) ||
                             (i == PARTY_WHISPER_BUTTON && PartyWindow::tab == 1 && PartyPanel.whisperMode);
        const bool lit = t.hoveredButton == i || current;
        // Both edges belong to the rectangle, hence the + 1: left 10 and right 29 give a width of
        // 20.
        Image(PartyButtonImage(b, lit), b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1);
    }
}

void DrawMembers() {
    // The count is held to the array's size before it is used to index PartyMemberRows.
    const int count = PartyWindow::memberCount < 0                  ? 0
                      : PartyWindow::memberCount > PARTY_MEMBER_MAX ? PARTY_MEMBER_MAX
                                                                    : PartyWindow::memberCount;
    const int baseX = PartyPanel.tabX + 80, baseY = PARTY_TAB_Y + 38;
    // Found again on each draw, so the highlight follows the mouse even when the rows move under
    // it.
    PartyPanel.hovered = GetPartyMemberAt(MousePosX, MousePosY);
    const sPARTY_IMAGES& im = PartyImages;
    for (int i = 0; i < count; ++i) {
        const PartyMember& m = PartyMemberRows[i];
        const int row = baseY + i * PARTY_MEMBER_ROW_GAP;
        const bool hot = PartyPanel.hovered == i || PartyPanel.selected == i;
        Image(m.leader ? im.leader : im.member, baseX - 8, row - 2, 13, 17);
        Text(baseX + 10, row, m.name, hot ? NAME_HOT_COLOUR : NAME_COLOUR);
        if (m.leader) Text(baseX + 110, row + 5, "Leader", SECOND_COLOUR);
        Image(im.lifeBar[0], baseX + 11, row + 13, LIFE_BAR_W, LIFE_BAR_H);
        // Multiplying first keeps the integer division useful: 50 percent gives 47 pixels, while 1
        // percent gives 0 and draws no blue at all.
        const int blue = ClampPercent(m.lifePercent) * LIFE_BAR_W / 100;
        if (blue > 0) Image(im.lifeBar[1], baseX + 11, row + 13, blue, LIFE_BAR_H);
    }
    const int tip = PartyTabPage.tooltip;
    // Buttons 3 to 7 map to tips 0 to 4, so the whisper button (6) shows tips[3].
    if (tip >= 3 && tip <= 7) Image(im.tips[tip - 3], PartyPanel.tabX + 62, PARTY_TAB_Y + 202, TIP_W, TIP_H);
}

void DrawNameList() {
    const int list = PartyPanel.listShown;
    const int rows = list == PARTY_LIST_RECENT ? PARTY_RECENT_ROWS : PARTY_LIST_ROWS;
    // The recent list fits the page whole and ignores firstRow; the other two start at their
    // scroll position.
    const int first = list == PARTY_LIST_RECENT ? 0 : PartyPanel.firstRow[list];
    for (int i = 0; i < PARTY_LIST_VISIBLE && first + i < rows; ++i) {
        const char* name = PartyListNames[list][first + i];
        // An empty name leaves a gap; the names after it keep their places.
        if (!name[0]) continue;
        // Buttons 3 to 9 are the mark boxes of the seven visible rows. markedRow and listRow hold
        // list indices instead, so they are compared with first + i.
        const sPARTY_BUTTON& mark = PartyTabPage.buttons[3 + i];
        Image(PartyImages.mark[PartyTabPage.markedRow == first + i ? 1 : 0], mark.left, mark.top, 14, 14);
        Text(mark.left + 20, mark.top, name, PartyPanel.listRow == first + i ? NAME_HOT_COLOUR : NAME_COLOUR);
    }
}

void DrawQuestPage() {
    const sQUEST_LIST& list = PartyTabWindow::page == 7 ? PartyTabWindow::finished : PartyTabWindow::running;
    const int count = list.count < 0 ? 0 : list.count > QUEST_LIST_MAX ? QUEST_LIST_MAX : list.count;
    const int first = PartyTabPage.questScroll[PartyTabWindow::page == 7 ? 1 : 0];
    for (int k = 0; k < PARTY_QUEST_ROWS && first + k < count; ++k) {
        const sPARTY_BUTTON& row = PartyTabPage.buttons[9 + k];
        // questSelected is an index into the list, hoveredButton one into the buttons, where the
        // four rows are 9 to 12.
        const bool hot = PartyTabPage.questSelected == first + k || PartyTabPage.hoveredButton == 9 + k;
        Text(row.left, row.top, list.entries[first + k].title, hot ? NAME_HOT_COLOUR : NAME_COLOUR);
    }
    const int x = PartyPanel.tabX + 14, y = PARTY_TAB_Y + 134;
    const sPARTY_QUEST_TEXT& text = PartyQuestText;
    for (int k = 0; k < PARTY_QUEST_TEXT_ROWS && text.scroll + k < text.count; ++k)
        if (text.scroll + k >= 0) Text(x, y + 10 * k, text.lines[text.scroll + k], SECOND_COLOUR);
    if (PartyTabPage.tooltip == 17)
        Image(PartyImages.tips[QUEST_TIP], PartyPanel.tabX + 82, PARTY_TAB_Y + 230, TIP_W, TIP_H);
}

} // namespace

int PartyWindow::Init() {
    sPARTY_IMAGES& im = PartyImages;
    im.back = Register("party_win.tga");
    im.popup = Register("party_msg.tga");
    im.ok[0] = Register("ok1.bmp");
    im.ok[1] = Register("ok2.bmp");
    im.cancel[0] = Register("cancel1.bmp");
    im.cancel[1] = Register("cancel2.bmp");
    im.lifeBar[0] = Register("bar_red.bmp");
    im.lifeBar[1] = Register("bar_blue.bmp");
    im.mark[0] = Register("check_.bmp");
    im.mark[1] = Register("check.bmp");
    im.leader = Register("party_man_jang.bmp");
    im.member = Register("party_man_0.bmp");
    char name[32];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "tip_p%d.bmp", i + 1);
        im.tips[i] = Register(name);
    }
    im.tips[QUEST_TIP] = Register("tip_quest.bmp");
    for (int i = 0; i < PARTY_BUTTON_IMAGES; ++i) {
        // The trailing underscore marks the plain picture: "bt_quest_.bmp" goes to [0], and
        // "bt_quest.bmp", the lit one, to [1].
        std::snprintf(name, sizeof name, "%s_.bmp", PartyButtonImageNames[i]);
        im.buttons[i][0] = Register(name);
        std::snprintf(name, sizeof name, "%s.bmp", PartyButtonImageNames[i]);
        im.buttons[i][1] = Register(name);
    }
    // Comes after the last Register, so that one call covers all the pictures.
    LoadPendingTextures();
    return 1;
}

int PartyButtonImage(const sPARTY_BUTTON& button, bool lit) {
    if (!button.image) return -1;
    // Names are compared by their text, so the layout need not use the pointers of this table.
    for (int i = 0; i < PARTY_BUTTON_IMAGES; ++i)
        if (std::strcmp(PartyButtonImageNames[i], button.image) == 0)
            return PartyImages.buttons[i][lit ? 1 : 0];
    return -1;
}

int DrawPartyWindow() {
    if (PartyWindow::slideState == PARTY_SLIDE_HIDDEN) return 0;
    const int x = PartyPanel.tabX, y = PARTY_TAB_Y;
    Image(PartyImages.back, x, y, PANEL_SIZE, PANEL_SIZE);
    // The clan tab draws its own content on the shared background and leaves before the button
    // layout.
    if (PartyWindow::tab == 3) return DrawClanChatList();
    // Must come before the buttons and pages, which read these rectangles; tabX changes while the
    // panel slides.
    LayoutPartyTab();
    DrawButtons();
    if (PartyWindow::tab == 1) DrawMembers();
    if (PartyWindow::tab == 2) DrawNameList();
    if (PartyWindow::tab == 0) DrawQuestPage();
    return 1;
}

int DrawPartyWindowTop() {
    if (!PartyWindow::inviteShown) {
        // Restarting the count while hidden makes each new popup begin with the plain half of its
        // blink.
        PartyPanel.inviteFrames = 0;
        return 0;
    }
    const int x = PARTY_INVITE_X, y = PARTY_INVITE_Y;
    const sPARTY_IMAGES& im = PartyImages;
    Image(im.popup, x, y, 170, 63);
    // The blink goes by the frames drawn, not by the steps that close the popup.
    const int blink = PartyPanel.inviteFrames++ & 31;
    // The count runs through 0 to 31: sixteen frames plain, sixteen with the box, then plain again
    // at frame 32.
    if (blink >= 16) DrawColorBox(BLINK_COLOUR, x + 5, y + 5, 160, 53);
    Text(x + 36, y + 16, PartyWindow::inviteName, NAME_COLOUR);
    Text(x + 28, y + 38, "yêu cầu Party đã được gửi", SECOND_COLOUR);
    // This only lights the button under the mouse; ClickPartyInvite handles the press.
    Image(im.ok[Over(x + 140, y + 11, 23, 23) ? 1 : 0], x + 140, y + 11, 23, 23);
    Image(im.cancel[Over(x + 144, y + 37, 15, 15) ? 1 : 0], x + 144, y + 37, 15, 15);
    return 1;
}
