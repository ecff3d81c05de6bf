// The clan module's shared state: the one clan dialog every clan window acts on, the clan box and
// its buttons, the web request's outcome and the notice pages. All of it lives on the main
// thread, except where a comment says otherwise.
#pragma once

constexpr int WEB_REPLY_TEXT_SIZE = 2048;
constexpr int NOTICE_URL_SIZE = 255;
constexpr int CLAN_HIT_RECT_COUNT = 30;
constexpr int CLAN_MARK_RING_SIZE = 10;
// The notice pages the notice window holds: noticeIndex runs from -1 (none) to this less one.
constexpr int CLAN_NOTICE_PAGES = 5;

// The clan box's origin, set again on every reset, and the squares that keep world clicks.
constexpr int CLAN_BOX_X = 101;
constexpr int CLAN_BOX_Y = 114;
constexpr int CLAN_MAIN_BOX_SIZE = 320;
constexpr int CLAN_SIDE_BOX_X = 600;
constexpr int CLAN_SIDE_BOX_Y = 147;
constexpr int CLAN_SIDE_BOX_SIZE = 256;

// Dialog states the module itself opens or closes.
constexpr int CLAN_STATE_MAIN_MENU = 11;
constexpr int CLAN_STATE_JOIN_QUESTION = 60;
constexpr int CLAN_STATE_REGISTER_MEMBER = 63;
constexpr int CLAN_STATE_MEMBERSHIP = 66;
constexpr int CLAN_STATE_INVITE = 100;
constexpr int CLAN_STATE_CLOSE = 255;
constexpr int CLAN_STATE_CHAT_LIST_OPEN = 906;
constexpr int CLAN_STATE_CHAT_LIST_CLOSED = 908;
constexpr int CLAN_STATE_NO_SERVICE = 1010;
constexpr int CLAN_STATE_NOTICE_FETCH = 1030;
constexpr int CLAN_STATE_NOTICE_SHOWN = 1031;
constexpr int CLAN_STATE_NOTICE_CLOSE = 1032;

// RunClanMenus: the first steps run only the background work.
constexpr int CLAN_RUN_BACKGROUND = 1000;
constexpr int CLAN_RUN_WINDOWS = 2000;
constexpr int CLAN_RUN_QUIET = 3000; // as CLAN_RUN_BACKGROUND

// A button or text rectangle of the current layout, bounds included.
struct ClanRect {
    int left, top, right, bottom;
};

// The clan dialog: its state (0 none), the step inside it (0 queue the web request, 1 or 2 wait
// for it, -1 nothing pending), the open flag and the detail handed from one state to the next.
extern int C_menuN;
extern int C_menuN2;
extern int menuOpen;
extern int menuSubKind;
// 1 while the main box (320 x 320 at boxX, boxY) or the side box (256 x 256 at 600, 147) is up:
// the game ignores world clicks inside it.
extern int mainBoxCapture;
extern int sideBoxCapture;
extern int boxX, boxY;
// Set by every frame-box drawing, cleared when a dialog closes; the help boxes yield to it.
extern int boxShown;

// Result code of the last clan web request the module waits on; -1 while it is pending.
extern int webResult;
// Reply text of that request, for the results whose completion hands one on.
extern char webReply[WEB_REPLY_TEXT_SIZE];
// 1 once the clan web service was started with its hosts.
extern int clanServiceEnabled;
// 1 when the service was started without a clan web host: only the notice window runs then.
extern int clanHostMissing;
// ClanModuleMain calls since the process started (never reset).
extern int mainFrameCount;

// The buttons of the current layout, set by the windows' SetMenuLayout, and their hover marks.
extern int hitCount;
extern ClanRect hitRects[CLAN_HIT_RECT_COUNT];
extern int hover[CLAN_HIT_RECT_COUNT];
// 1 while the guide list is shown.
extern int guideShown;
// The last ten clan-mark numbers asked for; markRingIndex starts at -1.
extern int markRing[CLAN_MARK_RING_SIZE];
extern int markRingIndex;
// The clan notice page's address that the game server handed over. The worker thread reads it
// while a notice request runs; the module writes it only while none is pending.
extern char noticeUrl[NOTICE_URL_SIZE];
extern int noticePending;
// The address handed over, until its page opens: the worker thread reads noticeUrl while a page
// is fetched, so noticeUrl changes only when a page opens.
extern char PendingNoticeUrl[NOTICE_URL_SIZE];
// The newest notice page the notice window holds: -1 none, up to CLAN_NOTICE_PAGES - 1.
extern int noticeIndex;
// The line count of each notice page: -1 for the first page and 0 for the others until one is read.
extern int pageLines[CLAN_NOTICE_PAGES];
// 1 when the page trace "DDD2.txt" was present when the clan module started.
extern int webTraceOn;
// 1 once the module asked the windows to report the player's membership to the voice-chat bridge.
extern int voiceClanReport;

struct smUNITINFO;
struct smUNIT;

// Steps the windows: the web completions, a pending notice, the notice, hint and guide windows,
// then (mode CLAN_RUN_WINDOWS, while a dialog runs) the clan windows. 1 when they ran.
int RunClanMenus(int mode);
// Draws the main menu, chip, user, creation, report and join windows.
int DrawClanWindows();
// Lays out the membership-check, creation, chip, user, member-list and join windows for a state.
int SetMenuLayoutAll(int state);

// The openers of the clan dialogs: 1 when the dialog was opened.
int StartClanMembershipCheck();
int InviteToClan(smUNIT* unit);
int OpenPendingNotice();
// The dialog ends: the closed state, the box flags down, the member list idle, the wheel cleared.
int CloseClanDialog();

// The address of a clan notice page the game server announces (at most 254 characters kept).
int SetClanNoticeUrl(const char* text);
// The level-up hint for the player's level when the guide's hints are on.
int ShowLevelUpGuide();
// The help window shows the level-up guide's list, or resets the guide windows.
int OpenGuideList();
int ResetGuideWindows();

// The record's identity: the account, the character (from its unit information), the server,
// the gold and the ability value.
int SetClanIdentity(const char* userId, const smUNITINFO* unitInfo, const char* server, int money,
                    int ability);
int SetClanIds(const char* userId, const char* chaName, const char* server);
int SetClanInvitation(const char* clanName, const char* inviterName);
// The clan interface reset and the identity set again (only with the service).
int ResetClanData();
// "savedata", "savedata\clanDATA" and the server's folder under it, each made when missing.
int CreateClanDataFolders();
// webTraceOn = 1 when "DDD2.txt" opens in the working folder.
int DetectWebTraceFile();
