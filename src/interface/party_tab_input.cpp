// The party window's tab page input: the buttons of each tab laid out from the page's position,
// the quest lists with their texts, the member rows with the portrait and the whisper, the recent,
// friend and deny lists with their file, and the clan page's answers.
#include "interface/party_window.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "interface/interface_states.h"
#include "gamedata/unit_info.h"
#include "messages/unit_finders.h"
#include "protocol/party_requests.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstring>

sPARTY_TAB_PAGE PartyTabPage;
// Screen position as x, then y; UpdateChatLayout recomputes both from the screen size.
int32_t PartyChatLayout[2] = {};

namespace {

constexpr int TAB_W = 261;
constexpr int CLOSE_X = TAB_W - 25;
// The buttons start where the interface's click test keeps clicks from the world (x 600 on).
constexpr int LEFT = 62;
constexpr int LIST_ROW_Y = 44, LIST_ROW_GAP = 20;
constexpr int QUEST_ROW_Y = 46, QUEST_ROW_GAP = 20;
constexpr int CONFIRM_GIVE_UP_QUEST = 71;
constexpr int PAGE_RUNNING = 5, PAGE_FINISHED = 7;
// The party tab's button whose tip reads "Leave party".
constexpr int PARTY_LEAVE_BUTTON = 5;

// Turns page offsets into a screen rectangle with inclusive edges: with tabX 539, x 62 and w 44
// give left 601 and right 644. buttonCount becomes the highest index placed plus one, so indexes
// skipped below it stay in the table as the blank rectangles LayoutPartyTab wrote.
void Place(int index, int x, int y, int w, int h, const char* image) {
    sPARTY_TAB_PAGE& t = PartyTabPage;
    if (index < 0 || index >= PARTY_TAB_BUTTONS) return;
    const int left = PartyPanel.tabX + x, top = PARTY_TAB_Y + y;
    t.buttons[index] = sPARTY_BUTTON{left, top, left + w - 1, top + h - 1, image};
    if (index + 1 > t.buttonCount) t.buttonCount = index + 1;
}

bool ClanPageAllowed() {
    return cldata.myPos == 100 || cldata.myPos == 101 || cldata.myPos == 104;
}

// Headers 0 to 2 have the same index on each tab that calls this, but the clan header takes
// whatever index the tab has free: 8 for members, 24 for friends, and -1 leaves it out. The click
// handlers test for these same numbers.
void PlaceTabHeaders(int clanIndex) {
    Place(0, LEFT, 4, 44, 16, "bt_quest");
    Place(1, LEFT + 46, 4, 44, 16, "bt_party");
    Place(2, LEFT + 92, 4, 52, 16, "bt_friends");
    if (clanIndex >= 0 && ClanPageAllowed()) Place(clanIndex, LEFT + 146, 4, 26, 16, "bt_clan");
}

// The indexes here are the case numbers of ClickQuestTab, so both change together. Quest rows
// start at 9 and must end before 15, where the text arrows begin.
void LayoutQuestTab() {
    PlaceTabHeaders(-1);
    Place(3, CLOSE_X, 28, 14, 14, "bt_up");
    Place(4, CLOSE_X, 110, 14, 14, "bt_down");
    Place(5, LEFT, 26, 54, 16, "bt_running");
    Place(6, LEFT + 112, 26, 54, 16, "bt_giveup");
    Place(7, LEFT + 56, 26, 54, 16, "bt_finished");
    Place(8, CLOSE_X, 4, 16, 16, "bt_close");
    for (int k = 0; k < PARTY_QUEST_ROWS; ++k)
        Place(9 + k, LEFT, QUEST_ROW_Y + QUEST_ROW_GAP * k, 170, 18, nullptr);
    Place(15, CLOSE_X, 134, 14, 14, "bt_up");
    Place(16, CLOSE_X, 214, 14, 14, "bt_down");
    Place(17, LEFT, 232, 16, 16, "bt_help");
}

// The first four icons stand 30 apart at the bottom, and the fifth sits in the corner where the
// other tabs have their close button; ClickMemberTab treats it as the close button too.
void LayoutMemberTab() {
    PlaceTabHeaders(8);
    static const char* const Icons[5] = {"icon_p1", "icon_p2", "icon_p3", "icon_p4", "icon_p5"};
    for (int k = 0; k < 4; ++k)
        Place(3 + k, LEFT + 30 * k, 226, 24, 20, Icons[k]);
    Place(7, CLOSE_X, 4, 16, 16, Icons[4]);
}

// Marks start at 3 and names at 10, which leaves room for seven visible rows in each run before
// the indexes collide. Indexes 21 and 22 change meaning with listShown, and ClickFriendsTab tests
// the same field to tell them apart.
void LayoutFriendsTab() {
    PlaceTabHeaders(24);
    for (int k = 0; k < PARTY_LIST_VISIBLE; ++k) {
        Place(3 + k, LEFT, LIST_ROW_Y + LIST_ROW_GAP * k, 14, 14, nullptr);
        Place(10 + k, LEFT + 18, LIST_ROW_Y + LIST_ROW_GAP * k - 1, 150, 16, nullptr);
    }
    Place(17, LEFT, 24, 54, 16, "bt_recent");
    Place(18, LEFT + 56, 24, 54, 16, "bt_friendlist");
    Place(19, LEFT + 112, 24, 54, 16, "bt_deny");
    if (PartyPanel.listShown == PARTY_LIST_RECENT) {
        Place(21, LEFT, 190, 80, 16, "bt_tofriends");
        Place(22, LEFT + 84, 190, 70, 16, "bt_todeny");
    } else {
        Place(20, CLOSE_X, 44, 14, 14, "bt_up");
        Place(21, CLOSE_X, 164, 14, 14, "bt_down");
        Place(22, LEFT, 190, 70, 16, "bt_delete");
    }
    Place(23, CLOSE_X, 4, 16, 16, "bt_close");
}

// Any page value other than the finished one shows the running list, including the 0 the page
// starts with.
sQUEST_LIST& ShownQuestList() {
    return PartyTabWindow::page == PAGE_FINISHED ? PartyTabWindow::finished : PartyTabWindow::running;
}
int QuestCount(const sQUEST_LIST& list) {
    return list.count < 0 ? 0 : list.count > QUEST_LIST_MAX ? QUEST_LIST_MAX : list.count;
}
int& ShownQuestScroll() {
    return PartyTabPage.questScroll[PartyTabWindow::page == PAGE_FINISHED ? 1 : 0];
}

// Moves a first-shown index by a step, never below 0 nor past the last item.
void Scroll(int& first, int step, int count) {
    // A step down that would pass the end is refused whole, not shortened: with 10 items and a
    // step of 4, first goes 0, 4, 8 and stays at 8. A step up is cut to 0, so 2 also goes back to
    // 0.
    if (step < 0) {
        first = first + step < 0 ? 0 : first + step;
    } else if (first + step < count) {
        first += step;
    }
}

// The selection is an index into the list on show, so it is dropped here; kept, it would point at
// an unrelated quest of the other list.
void ShowQuestList(int page) {
    PartyTabWindow::page = page;
    PartyTabPage.questSelected = -1;
}

// Returns 0 when the click did nothing and 1 when it was taken. PARTY_SLIDE_OUT asks the caller to
// close the window; the slide state itself is changed in PartyTabWindow::Main.
int ClickQuestTab(int button) {
    sPARTY_TAB_PAGE& t = PartyTabPage;
    sQUEST_LIST& list = ShownQuestList();
    switch (button) {
    case 1:
    case 2:
        SelectPartyWindowTab(button);
        return 1;
    case 3:
    case 4:
        Scroll(ShownQuestScroll(), button == 3 ? -PARTY_QUEST_SCROLL_STEP : PARTY_QUEST_SCROLL_STEP,
               QuestCount(list));
        return 1;
    case 5:
        ShowQuestList(PAGE_RUNNING);
        return 1;
    case 6:
        // Only running quests can be given up, so the button does nothing on the finished page.
        if (PartyTabWindow::page == PAGE_FINISHED) return 0;
        MessageBoxWindow::OpenConfirmBox(CONFIRM_GIVE_UP_QUEST,
                                         t.questSelected >= 0 ? list.entries[t.questSelected].title : "");
        return 1;
    case 7:
        ShowQuestList(PAGE_FINISHED);
        return 1;
    case 8:
        return PARTY_SLIDE_OUT;
    case 9:
    case 10:
    case 11:
    case 12: {
        // The visible row is added to the scroll: with a scroll of 4, button 11 is the third row
        // and picks entry 6. A row past the end of the list leaves the selection and the text as
        // they were.
        const int entry = ShownQuestScroll() + button - 9;
        if (entry >= QuestCount(list)) return 0;
        t.questSelected = entry;
        LoadPartyQuestText(list.entries[entry].file);
        return 1;
    }
    case 15:
    case 16:
        Scroll(PartyQuestText.scroll, button == 15 ? -PARTY_QUEST_TEXT_ROWS : PARTY_QUEST_TEXT_ROWS,
               PartyQuestText.count);
        return 1;
    default:
        return 0;
    }
}

// False as long as PlayerInfo is null, so no row counts as the player's before then.
bool IsPlayerName(const char* name) {
    return PlayerInfo && std::strncmp(PlayerInfo->szName, name, PARTY_NAME_SIZE) == 0;
}

// The row must come from GetPartyMemberAt, which keeps it inside the member table. The selection
// set here is what LeaveOrRemove later reads as the member to remove.
int ClickMember(int row) {
    const PartyMember& m = PartyMemberRows[row];
    PartyPanel.selected = row;
    ShowModelPortrait(m.name, m.bodyModel, m.headModel);
    // In whisper mode the member clicked is whispered to; the player has no one to whisper to.
    if (PartyPanel.whisperMode && m.name[0] && !IsPlayerName(m.name)) BeginWhisper(m.name);
    return 1;
}

// The leave button: a leader who chose another member removes him; anyone else, and a leader who
// chose no one else, leaves (the server hands a leaving leader's lead on).
int LeaveOrRemove() {
    const int chosen = PartyPanel.selected;
    // Row 0 is taken as the leader's row. If the player is there and row 2 is selected, the
    // command removes member 2; with row 0 or nothing selected it is sent as a leave with index
    // -1.
    const bool leads = PartyWindow::memberCount > 0 && IsPlayerName(PartyMemberRows[0].name);
    if (leads && chosen > 0 && chosen < PartyWindow::memberCount)
        return SendPartyCommand(chosen, PARTY_COMMAND_REMOVE) ? 1 : 0;
    return SendPartyCommand(-1, PARTY_COMMAND_LEAVE) ? 1 : 0;
}

// Buttons are tried first. The member rows are not in the button table, so an unmatched click,
// with button -1, falls through to a test by coordinates.
int ClickMemberTab(int button, int x, int y) {
    switch (button) {
    case PARTY_LEAVE_BUTTON:
        LeaveOrRemove();
        return 1;
    case PARTY_WHISPER_BUTTON:
        PartyPanel.whisperMode = !PartyPanel.whisperMode;
        return 1;
    case 0:
    case 2:
        SelectPartyWindowTab(button);
        return 1;
    case 8:
        SelectPartyWindowTab(3);
        return 1;
    case 7:
        return PARTY_SLIDE_OUT;
    default:
        break;
    }
    const int row = GetPartyMemberAt(x, y);
    return row >= 0 ? ClickMember(row) : 0;
}

int ListRows(int list) {
    return list == PARTY_LIST_RECENT ? PARTY_RECENT_ROWS : PARTY_LIST_ROWS;
}
// The recent list is not scrolled, so its first row is fixed at 0 and firstRow counts only for
// friends and denied names.
int FirstShownRow(int list) {
    return list == PARTY_LIST_RECENT ? 0 : PartyPanel.firstRow[list];
}
// The list row behind a visible row, -1 when it holds no name.
int NamedRow(int visible) {
    const int list = PartyPanel.listShown;
    const int row = FirstShownRow(list) + visible;
    // The limit is tested before the name is read, because a scrolled page can reach past the last
    // row of the table.
    return row < ListRows(list) && PartyListNames[list][row][0] ? row : -1;
}

// Both fields hold row numbers of the list on show. Once rows move or the page scrolls they would
// point at a different name, so the callers clear them after each such change.
void ClearListChoice() {
    PartyPanel.listRow = -1;
    PartyTabPage.markedRow = -1;
}

void RemoveRecentName(int row) {
    char(*recent)[PARTY_NAME_SIZE] = PartyListNames[PARTY_LIST_RECENT];
    // Rows below the removed one move up by one and the last is blanked, so the names stay without
    // gaps. Nothing is written to disk, as the recent list has no section in the file.
    for (int i = row; i < PARTY_RECENT_ROWS - 1; ++i)
        std::memcpy(recent[i], recent[i + 1], PARTY_NAME_SIZE);
    std::memset(recent[PARTY_RECENT_ROWS - 1], 0, PARTY_NAME_SIZE);
}

// The row an action works on: the marked one, else the selected one.
int ChosenRow() {
    // With row 3 marked and row 5 selected, row 3 is used. The name is checked again because the
    // list may have changed since the click, and an emptied row must give -1.
    const int row = PartyTabPage.markedRow >= 0 ? PartyTabPage.markedRow : PartyPanel.listRow;
    const int list = PartyPanel.listShown;
    return row >= 0 && row < ListRows(list) && PartyListNames[list][row][0] ? row : -1;
}

// Reads the row from the recent list, so it may be called only while that list is shown;
// ClickFriendsTab checks this before both calls.
int MoveRecentName(int toList) {
    const int row = ChosenRow();
    if (row < 0) return 0;
    char name[PARTY_NAME_SIZE];
    std::memcpy(name, PartyListNames[PARTY_LIST_RECENT][row], PARTY_NAME_SIZE);
    AddPartyListName(toList, name);
    RemoveRecentName(row);
    ClearListChoice();
    return 1;
}

int ClickFriendsTab(int button) {
    sPARTY_TAB_PAGE& t = PartyTabPage;
    const int list = PartyPanel.listShown;
    if (button == 0 || button == 1 || button == 24) {
        // While a row is marked the tab headers do not respond; the mark has to be cleared first,
        // for example by clicking it again.
        if (t.markedRow >= 0) return 0;
        SelectPartyWindowTab(button == 24 ? 3 : button);
        return 1;
    }
    if (button >= 3 && button <= 9) {
        const int row = NamedRow(button - 3);
        if (row < 0) return 0;
        t.markedRow = t.markedRow == row ? -1 : row;
        return 1;
    }
    if (button >= 10 && button <= 16) {
        const int row = NamedRow(button - 10);
        if (row < 0) return 0;
        // The first click on a name only selects it; a click on the name already selected goes on
        // to the whisper below.
        if (PartyPanel.listRow != row) {
            PartyPanel.listRow = row;
            return 1;
        }
        // The second click acts: friends and recent partners are whispered to; denied names
        // are only listed.
        if (list != PARTY_LIST_DENY) BeginWhisper(PartyListNames[list][row]);
        return 1;
    }
    switch (button) {
    case 17:
    case 18:
    case 19:
        // Buttons 17, 18 and 19 become lists 0, 1 and 2. MarkWhisperList resets only the selected
        // row, so the mark is cleared separately.
        MarkWhisperList(button - 17);
        t.markedRow = -1;
        return 1;
    case 20:
        if (list == PARTY_LIST_RECENT) return 0;
        Scroll(PartyPanel.firstRow[list], -PARTY_LIST_VISIBLE, PartyPanel.listCount[list]);
        ClearListChoice();
        return 1;
    case 21:
        if (list == PARTY_LIST_RECENT) return MoveRecentName(PARTY_LIST_FRIENDS);
        Scroll(PartyPanel.firstRow[list], PARTY_LIST_VISIBLE, PartyPanel.listCount[list]);
        ClearListChoice();
        return 1;
    case 22: {
        if (list == PARTY_LIST_RECENT) return MoveRecentName(PARTY_LIST_DENY);
        const int row = ChosenRow();
        if (row < 0) return 0;
        DeletePartyListName(list, row);
        ClearListChoice();
        return 1;
    }
    case 23:
        return PARTY_SLIDE_OUT;
    default:
        return 0;
    }
}

// Both edges are inclusive, to match the minus one in Place. The blank rectangle runs from 0 to -1
// and therefore holds no point.
bool Holds(const sPARTY_BUTTON& b, int x, int y) {
    return b.right >= b.left && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

} // namespace

int LayoutPartyTab() {
    sPARTY_TAB_PAGE& t = PartyTabPage;
    // All buttons are blanked first because the tabs use different indexes; otherwise a button
    // left from the previous tab could still be hit.
    for (sPARTY_BUTTON& b : t.buttons)
        b = sPARTY_BUTTON{0, 0, -1, -1, nullptr};
    t.buttonCount = 0;
    switch (PartyWindow::tab) {
    case 0:
        LayoutQuestTab();
        break;
    case 1:
        LayoutMemberTab();
        break;
    case 2:
        LayoutFriendsTab();
        break;
    default:
        break; // the clan page lays out its own
    }
    return 1;
}

// Where rectangles overlap, the lowest index wins. Returns -1 when no button is hit.
int GetPartyTabButtonAt(int x, int y) {
    const sPARTY_TAB_PAGE& t = PartyTabPage;
    for (int i = 0; i < t.buttonCount && i < PARTY_TAB_BUTTONS; ++i)
        if (Holds(t.buttons[i], x, y)) return i;
    return -1;
}

int GetPartyMemberAt(int x, int y) {
    const int count = PartyWindow::memberCount < 0                  ? 0
                      : PartyWindow::memberCount > PARTY_MEMBER_MAX ? PARTY_MEMBER_MAX
                                                                    : PartyWindow::memberCount;
    // Each member's area is 110 wide and reaches from 10 above its base line to 17 below it. With
    // tabX 539 it covers x 619 to 728.
    const int baseX = PartyPanel.tabX + 80, baseY = PARTY_TAB_Y + 38;
    for (int i = 0; i < count; ++i) {
        const int mx = x - baseX, my = y - (baseY + i * PARTY_MEMBER_ROW_GAP);
        if (mx >= 0 && mx <= 109 && my >= -10 && my <= 17) return i;
    }
    return -1;
}

int PartyTabWindow::LButtonDown(int x, int y) {
    if (PartyWindow::slideState != PARTY_SLIDE_SHOWN) return 0;
    // The layout is rebuilt before the hit test, so the indexes match the tab and the list shown
    // at this moment even when the caller has not run Main first.
    LayoutPartyTab();
    const int button = GetPartyTabButtonAt(x, y);
    switch (PartyWindow::tab) {
    case 0:
        return ClickQuestTab(button);
    case 1:
        return ClickMemberTab(button, x, y);
    case 2:
        return ClickFriendsTab(button);
    default:
        return 0; // the clan page takes its own clicks
    }
}

int PartyTabWindow::Main() {
    sPARTY_TAB_PAGE& t = PartyTabPage;
    // A press counts only in the step where the button goes down, so holding it does not repeat
    // the action. wasHeld is updated before any return, so a button already held when the window
    // finishes sliding in is not taken for a new press.
    const bool press = LeftButtonHeld && !t.wasHeld;
    t.wasHeld = LeftButtonHeld ? 1 : 0;
    const int x = MousePosX, y = MousePosY;
    // The invite comes before the slide test because it can be answered while the window is
    // hidden. A click it takes ends the step and does not reach the tab page as well.
    if (press && PartyWindow::inviteShown && ClickPartyInvite(x, y)) return 1;
    t.hoveredButton = t.tooltip = -1;
    if (PartyWindow::slideState != PARTY_SLIDE_SHOWN) return 0;
    if (PartyWindow::tab == 3) {
        // The clan page reports its own clicks: 1 and 2 are the tab to change to, 3 closes the
        // window.
        const int ask = RunClanChatList();
        if (ask == 1 || ask == 2) SelectPartyWindowTab(ask);
        if (ask == 3) PartyWindow::slideState = PARTY_SLIDE_OUT;
        return 1;
    }
    LayoutPartyTab();
    t.hoveredButton = GetPartyTabButtonAt(x, y);
    const int b = t.hoveredButton;
    // Only the quest tab's help button and the member tab's five icons have a tip; elsewhere the
    // tooltip stays -1.
    if ((PartyWindow::tab == 0 && b == 17) || (PartyWindow::tab == 1 && b >= 3 && b <= 7)) t.tooltip = b;
    if (press && LButtonDown(x, y) == PARTY_SLIDE_OUT) PartyWindow::slideState = PARTY_SLIDE_OUT;
    return 1;
}

int UpdateChatLayout(int width, int height) {
    // At 800 by 600 this is 736 - 50 - 180 = 506, and the line below gives 60 - 50 = 10. Each
    // product is cut to a whole number before it is halved, so regrouping the terms can shift the
    // result by a pixel.
    PartyChatLayout[0] =
        static_cast<int>(width * 0.92) - (static_cast<int>(height * 1.34 * 0.125) >> 1) - 180;
    PartyChatLayout[1] = static_cast<int>(height * 0.1) - (static_cast<int>(height / 6.0) >> 1);
    return 1;
}
