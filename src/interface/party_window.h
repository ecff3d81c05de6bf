// The party window: its member rows, the recent whisper names and the friend and deny lists kept
// in a small INI file per character, the slide of the panel and the invite popup.
#pragma once

#include "interface/quest_services.h"

#include <cstdint>

constexpr int PARTY_NAME_SIZE = 32;
constexpr int PARTY_MODEL_FILE_SIZE = 64;
constexpr int PARTY_MEMBER_RECORD_SIZE = 412;

// One member of the party as the window keeps it.
struct PartyMember {
    char name[PARTY_NAME_SIZE];
    char bodyModel[PARTY_MODEL_FILE_SIZE];
    char headModel[PARTY_MODEL_FILE_SIZE];
    int32_t id;
    int32_t lifePercent;
    int32_t values[3]; // the server's values of the member, in the order it sends them (PARTY_VALUE_*)
    int32_t leader;    // the first member of the list
    uint8_t reserved[PARTY_MEMBER_RECORD_SIZE - 2 * PARTY_MODEL_FILE_SIZE - PARTY_NAME_SIZE - 24];
};
static_assert(sizeof(PartyMember) == PARTY_MEMBER_RECORD_SIZE);
// A member's values: his level, and where he stands (x and z, in 1/256 units as units hold them).
constexpr int PARTY_VALUE_LEVEL = 0, PARTY_VALUE_X = 1, PARTY_VALUE_Z = 2;

// Sets member index 0..5: 1, or 0 for another index.
int SetPartyMember(const PartyMember* record, int index);
// Updates the life and values of member index when the record's id is that member's: 1, else 0.
int UpdatePartyMember(const PartyMember* record, int index);
int SetPartyMemberCount(int count);
// The party ended: no members, no selection, the panel slides out when shown.
int LeaveParty();

// The name lists: 0 the recent whisper names, 1 the friends, 2 the deny list.
constexpr int PARTY_LIST_RECENT = 0;
constexpr int PARTY_LIST_FRIENDS = 1;
constexpr int PARTY_LIST_DENY = 2;
constexpr int PARTY_LIST_ROWS = 100;
// Copies name index of the list into out (PARTY_NAME_SIZE bytes) when it is not empty: 1, else 0.
int GetPartyListName(int list, int index, char* out);

constexpr int PARTY_RECENT_ROWS = 7;
// The invite popup's box on the 800 x 600 screen.
constexpr int PARTY_INVITE_X = 513, PARTY_INVITE_Y = 3;
constexpr int PARTY_LIST_VISIBLE = 7;

// The member rows of the party (PartyWindow::memberCount of them are in use).
extern PartyMember PartyMemberRows[PARTY_MEMBER_MAX];
// The three name lists; the recent list uses its first PARTY_RECENT_ROWS rows, newest first.
extern char PartyListNames[3][PARTY_LIST_ROWS][PARTY_NAME_SIZE];
// Set once the first whisper of the session has been announced with its sound.
extern int32_t FirstWhisperNoticed;

// The panel's positions and the tab page's list view, beside PartyWindow's shared fields.
struct sPARTY_PANEL {
    int x = 800;       // 549 shown
    int secondX = 902; // x + 102
    int tabX = 800;    // 539 shown
    int selected = -1;
    int hovered = -1;
    int inviteSteps = 0;
    int inviteFrames = 0;               // frames the popup was drawn since it showed: its blink
    int listShown = PARTY_LIST_FRIENDS; // the friends tab's sub-list
    int listRow = -1;                   // its selected row
    int firstRow[3] = {0, 0, 0};        // first visible row of each list
    int listCount[3] = {0, 0, 0};       // leading names held by each list
    int whisperMode = 0;                // 1: a click on a member row whispers to him
};
extern sPARTY_PANEL PartyPanel;
// The character's list file once known (empty: the lists are kept in memory only).
constexpr int PARTY_LIST_FILE_SIZE = 260;
extern char PartyListFile[PARTY_LIST_FILE_SIZE];

// True when a name may become part of a file path: not ".", "..", and no "/", "\\" or control
// character. Names in other scripts (bytes of 0x80 and above) stay valid.
bool IsSafePartyFileName(const char* name);
// The friend and deny file of the character: ".\\savedata\\<account>\\<name>.ini", or without the
// account folder when the account name is empty. False (and no path) for a refused name.
bool PartyListFilePath(const char* account, const char* name, char* out, int size);
// Game start: creates ".\\savedata" always (other files live there too), then the character's list
// file with empty FRIEND and DENY sections when it is missing. 0 when the name was refused.
int CreatePartyListFile(const char* account, const char* name);
// Reads both lists from the character's file; 0 when the name was refused (the lists stay empty).
int LoadPartyLists(const char* account, const char* name);
// Adds a name to the friend (1) or deny (2) list and saves the file: 1 when added.
int AddPartyListName(int list, const char* name);
// Deletes row index of the friend or deny list and saves the file.
int DeletePartyListName(int list, int index);
int AddFriend(const char* name);

// The quest tab's text of the selected entry: up to 3200 bytes of
// ".\\image\\party\\party_DATA\\<file>" ("quest_imsi.txt" when missing), one line per CR LF.
constexpr int PARTY_QUEST_TEXT_BYTES = 3200;
constexpr int PARTY_QUEST_LINES = 64;
constexpr int PARTY_QUEST_LINE_SIZE = 128;
struct sPARTY_QUEST_TEXT {
    char lines[PARTY_QUEST_LINES][PARTY_QUEST_LINE_SIZE];
    int count;
    int scroll;
};
extern sPARTY_QUEST_TEXT PartyQuestText;
// Reads and lays out the text; the number of lines.
int LoadPartyQuestText(const char* file);

// The invite popup's OK (1) or X (2) button at the mouse, else 0; OK accepts, X dismisses.
int ClickPartyInvite(int x, int y);

// The tab page's buttons as laid out for the tab shown (rectangles inclusive; an unused index has
// an empty one) and what its input keeps between steps.
constexpr int PARTY_TAB_Y = 155;
constexpr int PARTY_TAB_BUTTONS = 25;
constexpr int PARTY_QUEST_ROWS = 4; // entries shown
// Mend: a press of the list's arrows moves by the entries shown: a step of eight over four rows
// passed over entries that could then never be seen or chosen (the fifth of five running quests).
constexpr int PARTY_QUEST_SCROLL_STEP = PARTY_QUEST_ROWS;
constexpr int PARTY_QUEST_TEXT_ROWS = 8; // text lines shown, and the text's scroll step
constexpr int PARTY_MEMBER_ROW_GAP = 30;
// The party tab's whisper button: it turns the whisper mode on and off (lit while on).
constexpr int PARTY_WHISPER_BUTTON = 6;
struct sPARTY_BUTTON {
    int left, top, right, bottom;
    // Its picture under "image\\party\\" without "_" (plain) and ".bmp"; nullptr: no picture
    // (a row the page draws itself).
    const char* image;
};
struct sPARTY_TAB_PAGE {
    sPARTY_BUTTON buttons[PARTY_TAB_BUTTONS] = {};
    int buttonCount = 0;         // indices laid out: 0 .. buttonCount - 1
    int hoveredButton = -1;      // the first button holding the mouse
    int tooltip = -1;            // the button whose tooltip shows
    int questScroll[2] = {0, 0}; // first entry shown of the running and finished lists
    int questSelected = -1;      // entry whose text is shown
    int markedRow = -1;          // the friends tab's marked row (tabs stay while one is)
    int wasHeld = 0;             // the left button in the last step: a press acts once
};
extern sPARTY_TAB_PAGE PartyTabPage;
// The panel's, the tab page's and the popup's registered images (image list indices, -1 none).
constexpr int PARTY_BUTTON_IMAGES = 22;
struct sPARTY_IMAGES {
    int back = -1, popup = -1;
    int ok[2] = {-1, -1}, cancel[2] = {-1, -1}; // plain, lit
    int lifeBar[2] = {-1, -1};                  // the back (red), the life (blue)
    int mark[2] = {-1, -1};                     // a name row's mark box, empty and marked
    int leader = -1, member = -1;               // the member pictures
    int tips[6] = {-1, -1, -1, -1, -1, -1};     // the party tab's buttons 3..7, the quest help
    int buttons[PARTY_BUTTON_IMAGES][2] = {};   // by PartyButtonImageNames: plain, lit
};
extern sPARTY_IMAGES PartyImages;
extern const char* const PartyButtonImageNames[PARTY_BUTTON_IMAGES];
// The image of a laid-out button (plain or lit), -1 when it has none.
int PartyButtonImage(const sPARTY_BUTTON& button, bool lit);

// Lays out the buttons of the tab shown from the tab page's position.
int LayoutPartyTab();
// The index of the laid-out button holding the point, else -1.
int GetPartyTabButtonAt(int x, int y);
// The member row (0..count-1) whose name area holds the point, else -1.
int GetPartyMemberAt(int x, int y);
// The two layout values the window procedure sets from the window size (the character portrait's
// place beside the panel).
extern int32_t PartyChatLayout[2];
int UpdateChatLayout(int width, int height);
