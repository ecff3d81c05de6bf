// The party window's state: the quest lists of its tab page, the party members, the recent
// whisper names, the friend and deny lists with their file, the panel's slide and the invite popup.
#include "interface/party_window.h"

#include "base/string_utils.h"
#include "clan/clan_services.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "messages/skill_requests.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

sQUEST_LIST PartyTabWindow::running = {};
sQUEST_LIST PartyTabWindow::finished = {};
int PartyTabWindow::page = 0;
int PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
// Tab 2, the friends page, is the starting tab, and the window returns to it whenever it has slid
// out.
int PartyWindow::tab = 2;
int PartyWindow::memberCount = 0;
uint32_t PartyWindow::memberId[PARTY_MEMBER_MAX] = {};
int PartyWindow::inviteShown = 0;
char PartyWindow::inviteName[PARTY_INVITE_NAME_SIZE] = {};
int PartyWindow::inviteId = 0;

PartyMember PartyMemberRows[PARTY_MEMBER_MAX] = {};
char PartyListNames[3][PARTY_LIST_ROWS][PARTY_NAME_SIZE] = {};
int32_t FirstWhisperNoticed = 0;
sPARTY_PANEL PartyPanel;
// Path of the lists now loaded, set by LoadPartyLists. While it is empty SaveList writes nothing,
// so changes stay in memory only.
char PartyListFile[PARTY_LIST_FILE_SIZE] = {};
sPARTY_QUEST_TEXT PartyQuestText = {};

namespace {

// The panel covers 251 pixels in steps of 15 and arrives on the 17th step. The tab page covers 261
// in steps of 20, arrives on the 14th and is held at its end until the panel has caught up.
constexpr int PANEL_SHOWN_X = 549, PANEL_HIDDEN_X = 800, PANEL_STEP = 15;
constexpr int TAB_SHOWN_X = 539, TAB_STEP = 20;
constexpr int SECOND_X_OFFSET = 102;
// Counted in calls of PartyWindow::Main, not in time, so the popup's life depends on how often the
// window is stepped.
constexpr int INVITE_STEPS = 1400;
constexpr const char* PARTY_SAVE_DIR = ".\\savedata";
// Indexed by list number. The recent list has no section because it is neither loaded nor saved.
constexpr const char* ListSections[3] = {"", "FRIEND", "DENY"};

bool IsMemberIndex(int index) {
    return index >= 0 && index < PARTY_MEMBER_MAX;
}
bool IsSavedList(int list) {
    return list == PARTY_LIST_FRIENDS || list == PARTY_LIST_DENY;
}

// The whole row is zeroed first, so the name is terminated and no bytes of an earlier name stay
// behind it. The cut leaves one byte for the terminator.
void CopyName(char* out, const char* name) {
    std::memset(out, 0, PARTY_NAME_SIZE);
    const size_t n = Utf8CutLength(name, std::strlen(name), PARTY_NAME_SIZE - 1);
    std::memcpy(out, name, n);
}

int AddQuest(sQUEST_LIST& list, const char* title, const char* file) {
    if (!title || !file || list.count < 0 || list.count >= QUEST_LIST_MAX) return 0;
    sQUEST_LIST_ENTRY& e = list.entries[list.count++];
    // A text that fills the copy gets no terminator from strncpy. The last byte is already zero
    // because the lists start zeroed, are cleared whole, and entries are only appended.
    std::strncpy(e.title, title, QUEST_TEXT_SIZE - 1);
    std::strncpy(e.file, file, QUEST_TEXT_SIZE - 1);
    return 1;
}

// Counts up to the first empty row, which is the full number of names only while the list has no
// gaps. Deleting closes the gap and adding fills the first empty row, which keeps this true.
int CountLeadingNames(int list) {
    int n = 0;
    while (n < PARTY_LIST_ROWS && PartyListNames[list][n][0])
        ++n;
    return n;
}

void SaveList(int list) {
    if (!PartyListFile[0]) return;
    char key[8];
    // Every row is written, also the empty ones, so that the key of a deleted name is overwritten
    // and the name does not come back at the next load.
    for (int i = 0; i < PARTY_LIST_ROWS; ++i) {
        std::snprintf(key, sizeof key, "ID%02d", i);
        WritePrivateProfileStringA(ListSections[list], key, PartyListNames[list][i], PartyListFile);
    }
}

void LoadList(int list) {
    std::memset(PartyListNames[list], 0, sizeof PartyListNames[list]);
    char key[8], value[129];
    int n = 0;
    for (; n < PARTY_LIST_ROWS; ++n) {
        std::snprintf(key, sizeof key, "ID%02d", n);
        value[0] = 0;
        GetPrivateProfileStringA(ListSections[list], key, "", value, sizeof value, PartyListFile);
        // The first empty value ends the list; names stored after a gap in the file are not
        // loaded.
        if (!value[0]) break;
        // The value buffer is separate from the row, and CopyName cuts a long entry from the file
        // to the row's size.
        CopyName(PartyListNames[list][n], value);
    }
    PartyPanel.listCount[list] = n;
    PartyPanel.firstRow[list] = 0;
}

} // namespace

// --- Quest lists of the tab page ---

int ClearRunningQuests() {
    std::memset(&PartyTabWindow::running, 0, sizeof PartyTabWindow::running);
    return 1;
}
int AddRunningQuest(const char* title, const char* file) {
    return AddQuest(PartyTabWindow::running, title, file);
}
int ClearFinishedQuests() {
    std::memset(&PartyTabWindow::finished, 0, sizeof PartyTabWindow::finished);
    return 1;
}
int AddFinishedQuest(const char* title, const char* file) {
    return AddQuest(PartyTabWindow::finished, title, file);
}
int ShowRunningQuestList() {
    // The same value as PAGE_RUNNING in the tab page's input code; the two must stay equal.
    PartyTabWindow::page = 5;
    return 1;
}

// Fills the line table from a quest's file and returns the number of lines. The scroll is cleared
// along with the old text, so a new quest is shown from its top.
int LoadPartyQuestText(const char* file) {
    std::memset(&PartyQuestText, 0, sizeof PartyQuestText);
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, ".\\image\\party\\party_DATA\\%s", file ? file : "");
    FILE* f = file && file[0] ? win_fopen(path, "rb") : nullptr;
    // The fallback file is used both for a missing name and for a file that cannot be opened. If
    // it fails too, the text stays blank and 0 is returned.
    if (!f) f = win_fopen(".\\image\\party\\party_DATA\\quest_imsi.txt", "rb");
    if (!f) return 0;
    char text[PARTY_QUEST_TEXT_BYTES + 1] = {};
    const size_t n = std::fread(text, 1, PARTY_QUEST_TEXT_BYTES, f);
    std::fclose(f);
    int line = 0, column = 0;
    for (size_t i = 0; i < n && line < PARTY_QUEST_LINES; ++i) {
        // Only CR LF ends a line; a CR or LF on its own is stored as an ordinary character. An
        // empty line still takes up a row.
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
            ++i;
            ++line;
            column = 0;
            continue;
        }
        // A line longer than its row is cut; the rest of it waits for the next CR LF.
        if (column < PARTY_QUEST_LINE_SIZE - 1) PartyQuestText.lines[line][column++] = text[i];
    }
    PartyQuestText.count = line < PARTY_QUEST_LINES && column > 0 ? line + 1 : line;
    return PartyQuestText.count;
}

int SelectPartyWindowTab(int tab) {
    if (tab < 0 || tab > 3) return 0;
    const int before = PartyWindow::tab;
    PartyWindow::tab = tab;
    // Only the tab page is put in place; the panel keeps its own slide.
    PartyPanel.tabX = TAB_SHOWN_X;
    PartyTabPage.markedRow = -1;
    // Clan chat input is switched off only on a real change of tab, so choosing the current tab
    // again does not interrupt typing.
    if (tab != before) SetClanChatInputOn(0);
    // The list is opened only on entering the clan page, since it may already be open when that
    // tab is chosen again.
    if (tab == 3 && before != 3) OpenClanChatList(1);
    LayoutPartyTab();
    return 1;
}
int MarkWhisperList(int list) {
    if (list < PARTY_LIST_RECENT || list > PARTY_LIST_DENY) return 0;
    PartyPanel.listShown = list;
    // The selected row belongs to the list shown before and would mark an unrelated name in the
    // new one.
    PartyPanel.listRow = -1;
    return 1;
}

// --- Members ---

int SetPartyMember(const PartyMember* record, int index) {
    if (!record || !IsMemberIndex(index)) return 0;
    PartyMemberRows[index] = *record;
    // The record is copied as it came, so its three texts are terminated here before other code
    // reads them as strings.
    PartyMemberRows[index].name[PARTY_NAME_SIZE - 1] = 0;
    PartyMemberRows[index].bodyModel[PARTY_MODEL_FILE_SIZE - 1] = 0;
    PartyMemberRows[index].headModel[PARTY_MODEL_FILE_SIZE - 1] = 0;
    PartyWindow::memberId[index] = static_cast<uint32_t>(record->id);
    return 1;
}
int UpdatePartyMember(const PartyMember* record, int index) {
    // The id must match the row's, so an update meant for a member no longer in this row is
    // ignored. Only life and values are taken over; name and models stay as SetPartyMember stored
    // them.
    if (!record || !IsMemberIndex(index) || PartyMemberRows[index].id != record->id) return 0;
    PartyMember& row = PartyMemberRows[index];
    row.lifePercent = record->lifePercent;
    std::memcpy(row.values, record->values, sizeof row.values);
    return 1;
}
int SetPartyMemberCount(int count) {
    // The count comes from a server message: the window has six rows.
    PartyWindow::memberCount = count < 0 ? 0 : count > PARTY_MEMBER_MAX ? PARTY_MEMBER_MAX : count;
    // With the count falling to 3, a selected row 3 is dropped while row 2 stays selected.
    if (PartyPanel.selected >= PartyWindow::memberCount) PartyPanel.selected = -1;
    return 1;
}
int LeaveParty() {
    PartyWindow::memberCount = 0;
    std::memset(PartyWindow::memberId, 0, sizeof PartyWindow::memberId);
    std::memset(PartyMemberRows, 0, sizeof PartyMemberRows);
    PartyPanel.selected = -1;
    if (PartyWindow::slideState == PARTY_SLIDE_SHOWN) PartyWindow::slideState = PARTY_SLIDE_OUT;
    return 1;
}

int ClearPartyWindow() {
    // Only what the panel shows is reset: the tabs' hot keys call this on every press, so the
    // party, the slide and the character's lists stay.
    PartyPanel.selected = -1;
    PartyPanel.hovered = -1;
    PartyPanel.listRow = -1;
    PartyPanel.whisperMode = 0;
    PartyTabPage.markedRow = -1;
    PartyTabPage.tooltip = -1;
    SetClanChatInputOn(0);
    return 1;
}

// --- Recent whisper names, friends and deny list ---

int PartyWindow::AddWhisperName(const char* name) {
    if (!name || !name[0]) return 0;
    char kept[PARTY_NAME_SIZE];
    // The name is cut before it is compared, since the stored names were cut the same way; an
    // overlong name would otherwise never match its own row.
    CopyName(kept, name);
    char(*recent)[PARTY_NAME_SIZE] = PartyListNames[PARTY_LIST_RECENT];
    int last = PARTY_RECENT_ROWS - 1;
    for (int i = 0; i < PARTY_RECENT_ROWS; ++i) {
        if (std::strcmp(recent[i], kept) == 0) {
            last = i; // the equal name leaves its row; the rows above it move down into it
            break;
        }
    }
    // Copying from the bottom up keeps each name until it has been moved. With A, B, C stored,
    // adding C stops at row 2 and gives C, A, B; a new name starts from the last row, and the name
    // there drops out.
    for (int i = last; i > 0; --i)
        std::memcpy(recent[i], recent[i - 1], PARTY_NAME_SIZE);
    std::memcpy(recent[0], kept, PARTY_NAME_SIZE);
    return 1;
}

int PartyTabWindow::AddListName(int list, const char* name) {
    if (list == PARTY_LIST_RECENT) return PartyWindow::AddWhisperName(name);
    // Other lists (the chat's whisper list) are not kept by the window.
    if (!IsSavedList(list)) return 0;
    return AddPartyListName(list, name);
}

// The buffer must hold PARTY_NAME_SIZE bytes, as the whole row is copied. When 0 is returned it
// has not been written.
int GetPartyListName(int list, int index, char* out) {
    if (!out || list < 0 || list > PARTY_LIST_DENY || index < 0) return 0;
    if (index >= (list == PARTY_LIST_RECENT ? PARTY_RECENT_ROWS : PARTY_LIST_ROWS)) return 0;
    const char* name = PartyListNames[list][index];
    if (!name[0]) return 0;
    std::memcpy(out, name, PARTY_NAME_SIZE);
    out[PARTY_NAME_SIZE - 1] = '\0';
    return 1;
}

// Tells whether a name can be one part of a path: no dot folders, separators, colon or control
// bytes. Bytes from 0x80 up pass, which needs the unsigned pointer. An empty name passes too, so
// callers test for that themselves.
bool IsSafePartyFileName(const char* name) {
    if (!name) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == '/' || *p == '\\' || *p == ':') return false;
    return true;
}

// Account "a" and name "b" give .\savedata\a\b.ini; without an account it is .\savedata\b.ini.
// Once the buffer has been accepted, each failure leaves it as an empty string.
bool PartyListFilePath(const char* account, const char* name, char* out, int size) {
    if (!out || size <= 0) return false;
    out[0] = 0;
    if (!name || !name[0] || !IsSafePartyFileName(name)) return false;
    if (!account) account = "";
    if (account[0] && !IsSafePartyFileName(account)) return false;
    const int n = account[0] ? std::snprintf(out, size, "%s\\%s\\%s.ini", PARTY_SAVE_DIR, account, name)
                             : std::snprintf(out, size, "%s\\%s.ini", PARTY_SAVE_DIR, name);
    // snprintf returns the length it needed, so a value of size or more means the path was cut. A
    // cut path could name a different file, so it is dropped.
    if (n < 0 || n >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

int CreatePartyListFile(const char* account, const char* name) {
    // The crash dumps and the update note live in this folder too: it is made whatever the name.
    CreateDirectoryA(PARTY_SAVE_DIR, nullptr);
    char path[MAX_PATH];
    if (!PartyListFilePath(account, name, path, sizeof path)) return 0;
    // An existing file is left alone, because writing the empty template over it would wipe the
    // saved names.
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return 1;
    if (account && account[0]) {
        char folder[MAX_PATH];
        std::snprintf(folder, sizeof folder, "%s\\%s", PARTY_SAVE_DIR, account);
        // The account folder must exist before the file is opened. The result is not checked,
        // since the folder may already be there; a real failure shows when the file does not open.
        CreateDirectoryA(folder, nullptr);
    }
    FILE* f = win_fopen(path, "wb");
    if (!f) return 0;
    for (int list = PARTY_LIST_FRIENDS; list <= PARTY_LIST_DENY; ++list) {
        std::fprintf(f, "[%s]\r\n", ListSections[list]);
        for (int i = 0; i <= PARTY_LIST_ROWS; ++i)
            std::fprintf(f, "ID%02d=\r\n", i);
    }
    std::fclose(f);
    return 1;
}

int LoadPartyLists(const char* account, const char* name) {
    // The lists are emptied before the path is built, so a rejected name cannot leave the previous
    // character's names on show. PartyListFile is then empty as well, which stops saving.
    std::memset(PartyListNames[PARTY_LIST_FRIENDS], 0, sizeof PartyListNames[PARTY_LIST_FRIENDS]);
    std::memset(PartyListNames[PARTY_LIST_DENY], 0, sizeof PartyListNames[PARTY_LIST_DENY]);
    PartyPanel.listCount[PARTY_LIST_FRIENDS] = PartyPanel.listCount[PARTY_LIST_DENY] = 0;
    if (!PartyListFilePath(account, name, PartyListFile, sizeof PartyListFile)) return 0;
    LoadList(PARTY_LIST_FRIENDS);
    LoadList(PARTY_LIST_DENY);
    return 1;
}

int AddPartyListName(int list, const char* name) {
    if (!IsSavedList(list) || !name || !name[0]) return 0;
    char kept[PARTY_NAME_SIZE];
    CopyName(kept, name);
    int empty = -1;
    // The scan goes on after an empty row is found, so that an equal name further down is still
    // noticed and refused.
    for (int i = 0; i < PARTY_LIST_ROWS; ++i) {
        if (std::strcmp(PartyListNames[list][i], kept) == 0) return 0;
        if (empty < 0 && !PartyListNames[list][i][0]) empty = i;
    }
    if (empty < 0) return 0; // a full list ignores further names
    std::memcpy(PartyListNames[list][empty], kept, PARTY_NAME_SIZE);
    PartyPanel.listCount[list] = CountLeadingNames(list);
    SaveList(list);
    return 1;
}

int DeletePartyListName(int list, int index) {
    if (!IsSavedList(list) || index < 0 || index >= PARTY_LIST_ROWS) return 0;
    char(*names)[PARTY_NAME_SIZE] = PartyListNames[list];
    // Moves the rows after the deleted one up by one. For the last row the size is 0, so nothing
    // beyond the list is read.
    std::memmove(names[index], names[index + 1],
                 static_cast<size_t>(PARTY_LIST_ROWS - 1 - index) * PARTY_NAME_SIZE);
    std::memset(names[PARTY_LIST_ROWS - 1], 0, PARTY_NAME_SIZE);
    PartyPanel.listCount[list] = CountLeadingNames(list);
    int& first = PartyPanel.firstRow[list];
    // When the deleted name was the only one on the last page, the view goes back one page instead
    // of showing empty rows.
    if (first > 0 && first >= PartyPanel.listCount[list]) first -= PARTY_LIST_VISIBLE;
    if (first < 0) first = 0;
    SaveList(list);
    return 1;
}

int AddFriend(const char* name) {
    return AddPartyListName(PARTY_LIST_FRIENDS, name);
}

// --- Slide and invite popup ---

int PartyWindow::Main() {
    sPARTY_PANEL& p = PartyPanel;
    if (slideState == PARTY_SLIDE_IN) {
        p.x -= PANEL_STEP;
        p.tabX -= TAB_STEP;
        if (p.tabX < TAB_SHOWN_X) p.tabX = TAB_SHOWN_X;
        // The panel's arrival ends the slide, and both positions are set exactly, since steps of
        // 15 do not land on 549.
        if (p.x <= PANEL_SHOWN_X) {
            p.x = PANEL_SHOWN_X;
            p.tabX = TAB_SHOWN_X;
            slideState = PARTY_SLIDE_SHOWN;
        }
    } else if (slideState == PARTY_SLIDE_OUT) {
        p.x += PANEL_STEP;
        p.tabX += TAB_STEP;
        if (p.tabX > PANEL_HIDDEN_X) p.tabX = PANEL_HIDDEN_X;
        if (p.x >= PANEL_HIDDEN_X) {
            p.x = p.tabX = PANEL_HIDDEN_X;
            // The clan page's list closes on every arrival: it stays open when another tab was
            // chosen over the clan page, and an open list cannot be opened again.
            CloseClanChatList();
            // Runs before the tab is reset below, because it depends on the clan page still being
            // the current one.
            if (tab == 3) ClearClanChatTarget();
            tab = 2;
            p.selected = p.hovered = -1;
            p.whisperMode = 0;
            slideState = PARTY_SLIDE_HIDDEN;
        }
    }
    p.secondX = p.x + SECOND_X_OFFSET;
    if (inviteShown) {
        // An invite that runs out is only hidden; no answer is sent.
        if (++p.inviteSteps >= INVITE_STEPS) inviteShown = 0;
    } else {
        p.inviteSteps = 0;
    }
    return 1;
}

// The slide moves first, so in the step where the window arrives the tab page already accepts
// input. The result is the tab page's alone.
int StepPartyWindow() {
    PartyWindow::Main();
    return PartyTabWindow::Main();
}

int SlidePartyWindowIn() {
    // Only a window fully in place can start to leave; one that is hidden or still moving is left
    // as it is, and 0 is returned.
    if (PartyWindow::slideState != PARTY_SLIDE_SHOWN) return 0;
    PartyWindow::slideState = PARTY_SLIDE_OUT;
    return 1;
}

int ClickPartyInvite(int x, int y) {
    if (!PartyWindow::inviteShown) return 0;
    const int boxX = PARTY_INVITE_X, boxY = PARTY_INVITE_Y;
    // The accept area is 23 by 23 pixels, with the right and bottom edges excluded. The window
    // then slides in with the member tab chosen.
    if (x >= boxX + 140 && x < boxX + 163 && y >= boxY + 11 && y < boxY + 34) {
        SendPromptAccept(PartyWindow::inviteId);
        PartyWindow::inviteShown = 0;
        SelectPartyWindowTab(1);
        PartyWindow::slideState = PARTY_SLIDE_IN;
        return 1;
    }
    // The smaller 15 by 15 area closes the popup without sending anything. It returns 2, which
    // PartyTabWindow::Main treats like 1, as a click already used.
    if (x >= boxX + 144 && x < boxX + 159 && y >= boxY + 37 && y < boxY + 52) {
        PartyWindow::inviteShown = 0;
        return 2;
    }
    return 0;
}
