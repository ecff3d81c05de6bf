/*
 * Holds the one definition of each variable the clan windows share, with its start value: no
 * dialog open, no notice page held, no web result in. Those without an initializer start zeroed,
 * as static storage does.
 */
#include "clan/char_clan_checks.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"

int C_menuN = 0;
int C_menuN2 = 0;
int menuOpen = 0;
int menuSubKind = 0;
int mainBoxCapture = 0;
int sideBoxCapture = 0;
int boxX = CLAN_BOX_X, boxY = CLAN_BOX_Y;
int boxShown = 0;

int webResult = -1;
char webReply[WEB_REPLY_TEXT_SIZE];
int clanServiceEnabled = 0;
int clanHostMissing = 0;
// ClanModuleMain raises this before comparing it with 10, so its calls 1 to 9 run the background
// work only and the tenth is the first to reach the windows.
int mainFrameCount = 0;

int hitCount = 0;
ClanRect hitRects[CLAN_HIT_RECT_COUNT];
int hover[CLAN_HIT_RECT_COUNT];
int guideShown = 0;
int markRing[CLAN_MARK_RING_SIZE];
int markRingIndex = -1;
char noticeUrl[NOTICE_URL_SIZE];
char PendingNoticeUrl[NOTICE_URL_SIZE];
int noticePending = 0;
int noticeIndex = -1;
int pageLines[CLAN_NOTICE_PAGES] = {-1, 0, 0, 0, 0};
int webTraceOn = 0;
int voiceClanReport = 0;

sCLAN_DATA cldata = {};
int memberListCount = 0;
int creationCost = 0;
int NFlagCopy = 0;

CharClanCheck charCheckQueue[CHAR_CHECK_QUEUE_SIZE];
int charCheckCount = 0;
int charCheckDone = 0;
sCLAN_DATA charClanCache[CHAR_CLAN_CACHE_SIZE];
int cacheCopyPending = 0;

int guideInput = 0;
int guideInput2 = 0;
int upHeld = 0;
int downHeld = 0;
int clanMouseDown = 0;
int guideDrag = 0;
int wheelDelta = 0;
int clanNameConfirm = 0;
