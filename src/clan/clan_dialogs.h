// The clan windows the module steps, draws and resets, each one instance for the process; the
// level-up guide and hint box it runs beside them come with them.
#pragma once

#include "clan/clan_entity.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_texts.h"
#include "clan/level_up_guide.h"

#include <cstddef>
#include <cstdint>

struct smUNIT;

// The membership check (state 66): asks the clan web service for the character's place in a
// clan and fills the clan record; it draws nothing.
class CLANEntity_IsClanMember : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int SetMenuLayout(int state) override;
    int Activate(int flag);
};

constexpr int CLAN_REPORT_TEXT_SIZE = 512;
constexpr int CLAN_STATE_REPORT = 1000;

// The clan message box (state 1000): one text and its OK button, which ends the clan dialog.
class CLANEntity_report : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetText(const char* text);
    // Lays the box out for state 1000 with its text at (x, y) from the box origin; any other
    // state changes nothing.
    int Open(int state, int x, int y);
    int Activate(int flag);

    char boxText[CLAN_REPORT_TEXT_SIZE] = {};
};

// The error box of a clan window: its message "<error text> (<number>)" shown in the message box,
// the dialog in state 1000 with nothing pending.
int ShowClanErrorBox(CLANEntity* window, int number);
// The message box shows the text at (x, y) from the box origin: the dialog in state 1000.
int ShowClanReport(const char* text, int x, int y);

// The clan creation window: the chief check, the questions, the clan name typed into the borrowed
// chat edit control, the name check, the creation and its charge, the new clan's record and mark.
constexpr int CLAN_NAME_CHARS = 12;
class CLANEntity_make : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    // ready = flag; the message text cleared.
    int Activate(int flag);
    // Takes the chat edit control for the clan name (once): emptied, its limit kept and set.
    void HoldChatEdit();
    // Gives the control back: its old limit, no edit taking keys, the input method closed.
    void ReleaseChatEdit();
    // Cuts the edit control's text at its first character that may not stand in a clan name, at
    // the CLAN_NAME_CHARS-th character and where the name field would overflow; the cut text goes
    // back into the control with the caret at its end. Only while the window holds the control.
    void FilterName();

    char makeText[CLAN_WINDOW_TEXT_SIZE] = {};
    // Set while the window has borrowed the chat edit control for the clan name: the main bar
    // then leaves the chat line to it, and no chat line goes out.
    int holdsChatEdit = 0;
    int oldLimit = 0;
    // Set by the error box of a refused clan name: closing the box brings the name entry back.
    int backToName = 0;
};

// The clan name as far as it may stand: letters and digits of the Latin alphabet and any other
// well-formed character of more than one byte, at most CLAN_NAME_CHARS characters and at most
// limit bytes; cut at the first character that breaks a rule (a malformed sequence too). Its length
// in bytes.
size_t ClanNameLength(const char* text, size_t limit);

// The chief's menu: the pending notices, then banishing, breaking up, handing the clan over and the
// sub-chief, each one request to the clan web service.
constexpr int CLAN_BANISH_MAX = 5;
constexpr int CLAN_BANISH_LIST_SIZE = 500;
// One "clwon<n>=<name>" pair, the name percent-encoded: room for the longest member name.
constexpr int CLAN_BANISH_ITEM_SIZE = 100;
constexpr int CLAN_LIST_ROWS = 8;
// The gold a hand-over costs.
constexpr int CLAN_HAND_OVER_COST = 300000;
class CLANEntity_chip : public CLANEntity {
  public:
    CLANEntity_chip();
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    int Activate(int flag);
    // Builds banishList from the marked members, in list order: the number of pairs.
    int BuildBanishList();
    // The text of a notice formatted into noticeText and laid out at its record's position.
    void PrepareNotice(int key);

    int markedCount = 0;
    int subReleaseFirst = 0;
    int firstRow = 0;
    int thumbX = 0, thumbY = 0;
    char banishList[CLAN_BANISH_LIST_SIZE] = {};
    char breakUpText[CLAN_TEXT_SIZE] = {};
    int skipNotices = 0;
    char noticeText[CLAN_TEXT_SIZE] = {};
    int enoughLeft = 0;
    int replaceSubChip = 0;
    int chosenMember = -1;
};

// The member's menu: the pending notices, leaving the clan and the help text.
constexpr int CLAN_USER_TEXT_SIZE = 256;
class CLANEntity_user : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    int Activate(int flag);

    int firstLine = 0;
    int thumbX = 0, thumbY = 0;
    char noticeText[CLAN_USER_TEXT_SIZE] = {};
    char promptText[CLAN_USER_TEXT_SIZE] = {};
    int subReleaseFirst = 0;
};

// Which KFlag notice the chief's and member's menus show (0 none yet, 1 the first, 2 the second).
extern int kflagStage;
// The banish list under construction: one pair, the pairs so far and the next pair's number.
extern char clwonItem[CLAN_BANISH_ITEM_SIZE];
extern char clwonList[CLAN_BANISH_LIST_SIZE];
extern int clwonCounter;
// The KFlag notices of the chief's and member's menus: the first one a flag brings (kflagStage then
// 1; for flag 20 the release notice first while there is a sub-chief), and the one that follows
// the acknowledged hand-over notice; none: the registration notices come next.
enum KFlagNotice { KFLAG_NO_NOTICE, KFLAG_HANDED, KFLAG_APPOINTED, KFLAG_RELEASED };
KFlagNotice FirstKFlagNotice(int kflag, int& subReleaseFirst);
KFlagNotice NoticeAfterHandOver(int kflag, int& subReleaseFirst);
// The value a KFlag notice is acknowledged with for the flag and stage, null when none is sent.
const char* KFlagSeenValue(int kflag, int stage, int subReleaseFirst);
// A clan text formatted with the values, only when its conversions are the ones its key takes
// (else empty): into out (size bytes).
void FormatClanText(char* out, size_t size, int key, ...);
// Lays the text out in the key's record: the record takes the text, is placed, and gets its own
// text back, so that its position fits the text.
void LayoutClanTextAs(int key, const char* text);
// The x at which the chief's and member's menus draw the clan name.
int ClanNameX(const char* name);

// The join window: the invitation check, the invited side's question, the new member's
// registration by the inviter.
constexpr int CLAN_JOIN_TEXT_SIZE = 256;
constexpr int CLAN_RESULT_TEXT_SIZE = 1024;
class CLANEntity_JOIN : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    // ready = flag; the join message cleared.
    int Activate(int flag);

    int accepted = 0;
    char joinText[CLAN_JOIN_TEXT_SIZE] = {};
    char resultText[CLAN_RESULT_TEXT_SIZE] = {};
    char savedErrorText[CLAN_RESULT_TEXT_SIZE] = {};
};

// The invitation this client sent last: an answer registers a member only from the character it
// went to, and only within CLAN_INVITE_ANSWER_MS of GameClock after it was sent.
constexpr unsigned CLAN_INVITE_ANSWER_MS = 60000;
struct sCLAN_PENDING_INVITE {
    int pending;
    int targetId;  // the invited character's server id
    char name[32]; // his name as this client knew it
    unsigned sentAt;
};
extern sCLAN_PENDING_INVITE ClanPendingInvite;
// Notes an invitation sent to the unit.
int RememberClanInvitation(const smUNIT* target);
// 1 when senderId answers this client's pending invitation in time: the invitation is taken and
// the name it went to copied into name; 0 otherwise (an expired one is forgotten).
int TakeClanInvitationAnswer(int senderId, char* name, size_t size);

// The notice pages (states 1030 to 1032): up to CLAN_NOTICE_PAGES fetched pages, the newest shown.
constexpr int NOTICE_PAGE_LINES = 52;
// A line breaks when its width reaches this many columns.
constexpr int NOTICE_LINE_WIDTH = 58;
// A line holds its 58 characters whatever their script: each is one UTF-8 sequence of up to four
// bytes (a tab is stored as four spaces), and the line keeps its terminator.
constexpr int NOTICE_LINE_SIZE = NOTICE_LINE_WIDTH * 4 + 1;
constexpr int NOTICE_VISIBLE_LINES = 14;
class CLANEntity_Notice : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    int Activate(int flag);
    // Breaks the text of a notice reply (after its first "Txt=") into the page's lines and sets
    // pageLines[page]: the line count. A page out of range takes nothing (-1).
    int ParseNoticeText(const char* reply, int page);

    char pages[CLAN_NOTICE_PAGES][NOTICE_PAGE_LINES][NOTICE_LINE_SIZE] = {};
    int thumbX = 0, thumbY = 0;
    int firstLine = 0;
};

// The clan member list, the party window's clan page: the other members eight rows at a time,
// a whisper target picked among them, the clan chat switch and the voice-chat options panel.
constexpr int CHAT_LIST_RECT_COUNT = 30;
constexpr int CHAT_LIST_ROWS = 8;
constexpr int CHAT_LIST_IMAGE_COUNT = 20;
constexpr int CHAT_LIST_PANEL_IMAGES = 3;
constexpr int CHAT_LIST_MARK_PATH_SIZE = 128;
// A row is stored as its display index plus this (0: none).
constexpr int CHAT_ROW_BASE = 4;
class CLANEntity_chatting : public CLANEntity {
  public:
    CLANEntity_chatting();
    ~CLANEntity_chatting() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    int Release() override;
    int Activate(int flag);
    int ResetSlide();
    int SkipSlide();
    int LoadImages();
    int RegisterPanelImages();
    // The first live rectangle that holds the mouse (bounds included), -1 none.
    int HitTest() const;
    // A click on a member icon (row + CHAT_ROW_BASE): a pending row becomes the whisper target,
    // else the row becomes pending.
    int ClickMemberIcon(int row);
    // A double click on a name: the pending row becomes the target and the whisper starts; when it
    // already is the target, the target is cleared.
    int PickMemberName(int row);
    // One step of the open list: hover, wheel, the click and a double click on a name.
    int RunOpenList();
    // The panel's frame at panelX (and the voice panel's while it is open).
    void DrawPanel();
    // Loads the mark of the record's mark number when its file changed: false when the file could
    // not be loaded (the window then downloads it, state 910).
    bool CheckMarkFile();

    char markPath[CHAT_LIST_MARK_PATH_SIZE] = {};
    IDirect3DTexture9* markTexture = nullptr;
    IDirect3DTexture9* panelTextures[CHAT_LIST_IMAGE_COUNT] = {};
    int panelImages[CHAT_LIST_PANEL_IMAGES] = {};
    int firstRow = 0;
    int thumbX = 0, thumbY = 0;
    int slideStep = 0;
    int panelX = 800;
    ClanRect rects[CHAT_LIST_RECT_COUNT] = {};
    int rectCount = 0;
    int clanChatInput = 0;
    int volumeLevel = 0;
};

// The member list's state (0 idle, 901 closing, 903 reading the list, 904 sliding in, 906 open,
// 910 downloading the mark, 254 web error, 1000 page not reachable), the step of its web request,
// whether it is open and whether the list was ever read; and what it asks of the party window (1
// or 2 that page, 3 close).
extern int chatListState;
extern int chatListStep;
extern int chatListOpen;
extern int chatListFetched;
extern int partyTabRequest;
// The voice-chat options panel is shown.
extern int voicePanelOpen;
// The selected row and the whisper target's row, each display index + CHAT_ROW_BASE (0 none).
extern int pendingRow;
extern int chatTargetRow;
// One mark per member-list entry (the chief's menu shares them).
extern int memberMarks[CLAN_MEMBER_MAX];
// The names the list shows, in order: rebuilt from the clan record's member list.
extern char chatDisplayList[CLAN_MEMBER_MAX][CLAN_MEMBER_NAME_SIZE];
int BuildClanChatDisplayList();
int ClearClanChatListOpen();

extern CLANEntity_IsClanMember ClanMembershipWindow;
extern CLANEntity_report ClanReportWindow;
extern CLANEntity_make ClanMakeWindow;
extern CLANEntity_chip ClanChipWindow;
extern CLANEntity_user ClanUserWindow;
extern CLANEntity_JOIN ClanJoinWindow;
extern CLANEntity_Notice ClanNoticeWindow;
extern CLANEntity_chatting ClanChatWindow;
