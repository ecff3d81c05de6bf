// The chief's menu: the clan's members and flags read, the notices the chief has not seen yet and
// their acknowledgements, then banishing, breaking up, handing the clan over, the sub-chief and the
// help text. Every action is one request to the clan web service; its refusal shows the error box.
#include "base/input_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "clan/clan_web_step.h"
#include "clan/web/web_text_helpers.h"
#include "d3d9.h"
#include "interface/interface_states.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Runs the dialog as a state machine: Main looks at C_menuN and calls one handler, and GoTo
// changes that state together with the layout. Inside a state C_menuN2 is the step of a web
// request: one value queues it, the next waits for webResult to leave -1, and -1 means idle.
// Opening reads the clan, then the notices lead through their acknowledgements to the menu, from
// which the actions branch off and mostly return. Handlers share cldata, memberMarks and the
// window's fields, while kflagStage remembers which of two successive sub-chief notices is on
// screen. A handler must leave C_menuN2 at the value the next state expects.
int kflagStage = 0;
// Scratch space for one "clwonN=name" pair while BuildBanishList joins the pairs in clwonList.
char clwonItem[CLAN_BANISH_ITEM_SIZE] = {};
char clwonList[CLAN_BANISH_LIST_SIZE] = {};
// Number of the next pair. BuildBanishList counts it up but does not reset it, so entering the
// list from the menu and ClearBanishment both put it back to 1.
int clwonCounter = 1;

namespace chip_menu {

constexpr char HELP_FILE[] = "image\\clanImage\\Help\\Help.msg";

// These values go into C_menuN and also to SetMenuLayout, so a number changed here changes the
// layout asked for as well. The WAIT states are loading screens that return to the state they came
// from.
enum ChipState {
    OPENING = 8,
    MENU = 20,
    BANISH_LIST = 27,
    BREAK_UP_ASK = 28,
    DAYS_LEFT = 30,
    HELP = 31,
    BANISHED_LATE = 32,
    BREAK_UP_CONFIRM = 33,
    BROKEN_UP = 34,
    BANISH_CONFIRM = 35,
    BREAK_UP_WAIT = 36,
    BANISH_WAIT = 37,
    BANISH_LIST_WAIT = 38,
    BANISHED = 39,
    COMPLETED = 70,
    COMPLETED_SEEN = 1006,
    RELEASED = 1023,
    RELEASED_NOTICE = 1024,
    RELEASED_SEEN = 1025,
    NEW_CHIEF_LIST = 1033,
    NO_MONEY = 1034,
    HANDED_OVER = 1035,
    HAND_OVER_ASK = 1036,
    HAND_OVER_CONFIRM = 1037,
    NO_LEVEL = 1038,
    HAND_OVER = 1039,
    NO_HAND_OVER = 1040,
    HAND_OVER_FLAG = 1041,
    HANDED_NOTICE = 1042,
    HANDED_SEEN = 1044,
    SUB_LIST = 1047,
    APPOINT_ASK = 1048,
    APPOINTED = 1049,
    RELEASE_ASK = 1050,
    RELEASED_SUB = 1051,
    APPOINT = 1052,
    RELEASE_SUB = 1053,
    APPOINTED_NOTICE = 1054,
    RELEASED_SUB_NOTICE = 1055,
    SUB_SEEN = 1060,
    SUB_READ = 1063,
    NO_SUB = 1064,
};

constexpr int OK = 0, CANCEL = 1;
// Button numbers belong to the screen being shown: 5 is the help entry in the menu but the scroll
// bar on the help screen. Menu also relies on 3 to 6 being consecutive for its hover test.
constexpr int MENU_BANISH = 3, MENU_BREAK_UP = 4, MENU_HELP = 5, MENU_CLOSE = 6, MENU_LEAVE = 18,
              MENU_SUB = 19;
// Eight icon rectangles, 4 to 11, stand for the visible rows. The names of the same rows start at
// a different number in the banish list than in the lists with one choice, hence the two constants
// below.
constexpr int FIRST_ICON = 4, LAST_ICON = 11, LIST_BAR = 12;
constexpr int BANISH_FIRST_NAME = 14, CHOICE_FIRST_NAME = 15;
constexpr int HELP_BAR = 5;
// A banishment that leaves fewer members than this warns first.
constexpr int ENOUGH_MEMBERS = 5;

bool Is(const char* field, const char* value) {
    return std::strcmp(field, value) == 0;
}

// Leaves C_menuN2 alone, so the caller sets the step the new state starts with. The new state's
// handler first runs on the next call of Main.
void GoTo(CLANEntity_chip& window, int state) {
    C_menuN = state;
    window.SetMenuLayout(state);
}

// The common way back to the menu: it also drops the request step and turns off the scroll bar
// that the lists and the help text use.
void OpenMenu(CLANEntity_chip& window) {
    C_menuN2 = -1;
    ClanListScroll.Enable(0);
    GoTo(window, MENU);
}

void CloseDialog(CLANEntity_chip& window) {
    C_menuN2 = -1;
    GoTo(window, CLAN_STATE_CLOSE);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A percent-encoded name back to its bytes, in place; a "%" without two hex digits stays as it is.
void PercentDecodeInPlace(char* text) {
    // Writing over the source works because out is never ahead of p: a decoded triple takes three
    // bytes and writes one.
    char* out = text;
    for (const char* p = text; *p; ++p) {
        // The second digit is looked at only if the first is a hex digit, so a "%" at the very end
        // does not read beyond the terminator.
        const int high = p[1] ? HexDigit(p[1]) : -1;
        const int low = high >= 0 && p[2] ? HexDigit(p[2]) : -1;
        // For "%41" the digits are 4 and 1, giving 4 * 16 + 1 = 65, the letter A. The extra step
        // of 2 skips the digits, and the loop's own step passes the "%".
        if (*p == '%' && high >= 0 && low >= 0) {
            *out++ = static_cast<char>(high * 16 + low);
            p += 2;
        } else {
            *out++ = *p;
        }
    }
    *out = 0;
}

// The marked names read back from the fragment into the split fields, each decoded before it is
// cut to its field: encoded, a name takes three times its bytes, more than a field holds.
void SplitBanishNames(const char* fragment) {
    // The general split fills the fields first, then the loop overwrites them with decoded names.
    // With "clwon1=Bob&clwon2=A%26B" the fields end up as "Bob" and "A&B", since the cut at "&"
    // happens before the decoding.
    SplitClanWebParams(fragment);
    int field = 0;
    for (const char* pair = fragment; *pair && field < CLAN_WEB_PARAM_COUNT; ++field) {
        const char* end = std::strchr(pair, '&');
        if (!end) end = pair + std::strlen(pair);
        if (const void* equals = std::memchr(pair, '=', static_cast<size_t>(end - pair))) {
            const char* value = static_cast<const char*>(equals) + 1;
            char name[CLAN_BANISH_ITEM_SIZE];
            CopyClanText(name, sizeof name, value, static_cast<size_t>(end - value));
            PercentDecodeInPlace(name);
            CopyClanText(ClanWebParams[field], CLAN_WEB_PARAM_SIZE, name, sizeof name);
        }
        // The last pair ends at the terminator, and stepping beyond it would read outside the
        // fragment.
        if (!*end) break;
        pair = end + 1;
    }
}

struct ResultError {
    int result, number;
};
// The error number of a request's result by the table, else other.
int ErrorFor(int result, std::initializer_list<ResultError> table, int other) {
    for (const ResultError& entry : table)
        if (entry.result == result) return entry.number;
    return other;
}

// One button step: the hovered rectangle marked, the click taken; -1 without one.
int Click() {
    return CLANEntity::TakeButtonClick();
}

// The waiting step of a request: the worker is suspended once its result is in.
bool ResultIn(int waitStep) {
    // Neither webResult nor C_menuN2 is changed here, so the caller has to move the step on, or
    // the same result would be taken again at the next call.
    if (C_menuN2 != waitStep || webResult == -1) return false;
    ClanAuthWorker.Suspend();
    return true;
}

// Queues the request (at queueStep) with the worker woken: C_menuN2 moves one on.
template <typename Queue> void Send(Queue queue, int queueStep = 0) {
    // Cleared before the worker wakes, so that the result of an earlier request cannot be taken
    // for the answer to this one.
    webResult = -1;
    ClanAuthWorker.Resume();
    queue();
    // From step 0 the wait is at 1, from step 1 it is at 2. The handler's ResultIn must name that
    // same number.
    C_menuN2 = queueStep + 1;
}

void QueueKFlag(const char* value, const char* kind) {
    Send([&] {
        ClanAuthWorker.QueueCheckKFlag(cldata.szID, cldata.name, cldata.ChaName, cldata.gserver, value, kind);
    });
}

// On the last day the hours and minutes are shown, otherwise the days. Both wordings are laid out
// under the MSG6 key, so the one screen DAYS_LEFT serves for either.
void DaysLeftNotice(CLANEntity_chip& window) {
    if (cldata.lastDay == 1)
        FormatClanText(window.noticeText, sizeof window.noticeText, CLAN_TEXT_MSG7, cldata.hoursLeft,
                       cldata.minutesLeft);
    else
        FormatClanText(window.noticeText, sizeof window.noticeText, CLAN_TEXT_MSG6, cldata.daysLeft);
    LayoutClanTextAs(CLAN_TEXT_MSG6, window.noticeText);
    GoTo(window, DAYS_LEFT);
}

void RegistrationNotices(CLANEntity_chip& window) {
    C_menuN2 = -1;
    // Complete means exactly "1" here, while the menu counts whatever is not "0" as complete.
    const bool complete = Is(cldata.stats, "1");
    if (Is(cldata.stats, "0") && Is(cldata.PFlag, "0")) {
        DaysLeftNotice(window);
    } else if (complete && Is(cldata.PFlag, "0")) {
        // Set before the notice is shown, because CompletedSeen sends this field as the
        // acknowledged value. It also keeps the completion notice from being chosen again from
        // this record.
        CopyClanText(cldata.PFlag, "2");
        FormatClanText(window.noticeText, sizeof window.noticeText, CLAN_TEXT_MAKE_FINISH_CLAN, cldata.name);
        LayoutClanTextAs(CLAN_TEXT_MAKE_FINISH_CLAN, window.noticeText);
        GoTo(window, COMPLETED);
    } else if (complete && Is(cldata.PFlag, "2") && memberListCount < ENOUGH_MEMBERS) {
        DaysLeftNotice(window);
    } else {
        GoTo(window, MENU);
    }
}

// The KFlag notice's state, or the registration notices.
void ShowKFlagNotice(CLANEntity_chip& window, KFlagNotice notice) {
    switch (notice) {
    case KFLAG_HANDED:
        GoTo(window, HANDED_NOTICE);
        return;
    case KFLAG_APPOINTED:
        GoTo(window, APPOINTED_NOTICE);
        return;
    case KFLAG_RELEASED:
        GoTo(window, RELEASED_SUB_NOTICE);
        return;
    default:
        RegistrationNotices(window);
        return;
    }
}

void Opening(CLANEntity_chip& window) {
    // While the step has no result to give, the handler returns and is simply called again.
    if (!ClanWebStep([] { ClanAuthWorker.QueueReadClanData(cldata.szID, cldata.gserver, cldata.clanZang); }))
        return;
    switch (webResult) {
    case 1:
        ParseClanMemberList(webReply);
        // Set after a finished banishment, which rereads the clan through this state. It is used
        // up once, so a later opening shows its notices again.
        if (window.skipNotices) {
            window.skipNotices = 0;
            OpenMenu(window);
            return;
        }
        ShowKFlagNotice(window, FirstKFlagNotice(cldata.KFlagValue, window.subReleaseFirst));
        return;
    default:
        if (const int error = ErrorFor(webResult, {{0, 31}, {100, 32}, {1004, 33}}, 0))
            ShowClanErrorBox(&window, error);
        else
            CloseDialog(window);
        return;
    }
}

// The acknowledgement of the hand-over notice.
void HandedSeen(CLANEntity_chip& window) {
    // The flag is not altered by the acknowledgement, so the same value afterwards picks the
    // following notice. Flag 5, for example, sends "2" and then leads to the appointment notice.
    const int flag = cldata.KFlagValue;
    if (C_menuN2 == 0) {
        if ((flag == 1 || flag == 5 || flag == 17 || flag == 21) && kflagStage == 1) {
            QueueKFlag("2", "0");
        } else {
            // Nothing to acknowledge: nothing is sent, and the next step reads the result that
            // brought the window here as it stands: no answer is awaited.
            C_menuN2 = 1;
        }
        return;
    }
    if (!ResultIn(1)) return;
    if (webResult == 0) {
        ShowClanErrorBox(&window, 86);
        return;
    }
    if (webResult != 1) {
        ShowClanErrorBox(&window, 87);
        return;
    }
    // The step goes idle first, since the notice that follows waits for its button and sets step 0
    // itself.
    C_menuN2 = -1;
    ShowKFlagNotice(window, NoticeAfterHandOver(flag, window.subReleaseFirst));
}

// The acknowledgement of a sub-chief notice.
void SubSeen(CLANEntity_chip& window) {
    const int flag = cldata.KFlagValue;
    if (C_menuN2 == 0) {
        if (const char* value = KFlagSeenValue(flag, kflagStage, window.subReleaseFirst)) {
            QueueKFlag(value, "0");
        } else {
            C_menuN2 = 1; // as above: nothing sent, nothing awaited
        }
        return;
    }
    if (!ResultIn(1)) return;
    if (webResult == 0) {
        ShowClanErrorBox(&window, 86);
        return;
    }
    if (webResult != 1) {
        ShowClanErrorBox(&window, 87);
        return;
    }
    C_menuN2 = -1;
    switch (flag) {
    case 4:
    case 5:
    case 7:
    case 16:
    case 17:
    case 19:
    case 52:
    case 55:
        kflagStage = 0;
        RegistrationNotices(window);
        return;
    case 20:
    case 21:
        if (kflagStage == 1) {
            // With flag 20 and subReleaseFirst 1, stage 1 acknowledged the release with "32".
            // Stage 2 now shows the appointment, whose acknowledgement is "8". With
            // subReleaseFirst 0 the two come the other way round.
            kflagStage = 2;
            GoTo(window, window.subReleaseFirst ? APPOINTED_NOTICE : RELEASED_SUB_NOTICE);
            return;
        }
        RegistrationNotices(window);
        return;
    case 23:
        if (kflagStage == 1) {
            // Flag 23 has a fixed order, release and then appointment, whatever subReleaseFirst
            // says.
            kflagStage = 2;
            GoTo(window, APPOINTED_NOTICE);
            return;
        }
        RegistrationNotices(window);
        return;
    default:
        RegistrationNotices(window);
        return;
    }
}

// Sends the PFlag that RegistrationNotices has just set to "2". A result of 1 opens the menu; 0
// and other results have separate error numbers.
void CompletedSeen(CLANEntity_chip& window) {
    if (!ClanWebStep([] {
            ClanAuthWorker.QueueIsPFlag(cldata.szID, cldata.name, cldata.ChaName, cldata.gserver,
                                        cldata.PFlag, "0");
        }))
        return;
    if (webResult == 1)
        OpenMenu(window);
    else
        ShowClanErrorBox(&window, webResult == 0 ? 29 : 30);
}

// Works like CompletedSeen, but sends the fixed value "100" and closes the dialog on success
// instead of opening the menu.
void ReleasedSeen(CLANEntity_chip& window) {
    if (!ClanWebStep([] {
            ClanAuthWorker.QueueIsPFlag(cldata.szID, cldata.name, cldata.ChaName, cldata.gserver, "100", "0");
        }))
        return;
    if (webResult == 1)
        CloseDialog(window);
    else
        ShowClanErrorBox(&window, webResult == 0 ? 27 : 28);
}

void Menu(CLANEntity_chip& window) {
    const int hovered = CLANEntity::HitTest();
    const bool complete = !Is(cldata.stats, "0");
    // The marks are rebuilt at each call, so an entry loses its highlight as soon as the pointer
    // leaves it. Handing over and the sub-chief light up only for a complete clan, though a click
    // on them is still answered with a notice.
    for (int& mark : hover)
        mark = -1;
    if ((hovered >= MENU_BANISH && hovered <= MENU_CLOSE) ||
        ((hovered == MENU_LEAVE || hovered == MENU_SUB) && complete))
        hover[hovered] = 1;
    if (!leftClickPending) return;
    // Taken before the switch, so that one click cannot also act on the screen it opens.
    leftClickPending = 0;
    switch (hovered) {
    case MENU_BANISH:
        // Marks and pairs of an earlier visit are wiped, otherwise members chosen then would be in
        // the next request.
        std::memset(memberMarks, 0, sizeof memberMarks);
        std::memset(clwonItem, 0, sizeof clwonItem);
        std::memset(clwonList, 0, sizeof clwonList);
        clwonCounter = 1;
        GoTo(window, BANISH_LIST);
        // Idle, not 0: BanishList at step 0 would send a request before anyone has been marked.
        C_menuN2 = -1;
        return;
    case MENU_BREAK_UP:
        C_menuN2 = -1;
        GoTo(window, BREAK_UP_ASK);
        return;
    case MENU_HELP:
        C_menuN2 = -1;
        ReadClanTextLines(HELP_FILE);
        GoTo(window, HELP);
        return;
    case MENU_CLOSE:
        CloseDialog(window);
        return;
    case MENU_LEAVE:
        GoTo(window, complete ? HAND_OVER_ASK : NO_HAND_OVER);
        return;
    case MENU_SUB:
        if (complete) {
            GoTo(window, SUB_READ);
            // Step 0 makes SubRead queue its request at its first call, so the list is built from
            // freshly read data.
            C_menuN2 = 0;
        } else {
            GoTo(window, NO_SUB);
        }
        return;
    default:
        return;
    }
}

// The list's wheel and thumb; true when a click on the bar was taken (and kept pending, so that a
// held button drags the thumb).
bool ScrollList(int& firstRow, int& thumbY, int bar) {
    if (!ClanListScroll.active) return false;
    if (wheelDelta) {
        thumbY = ClanListScroll.Wheel(wheelDelta, thumbY);
        firstRow = ClanListScroll.FirstLine(thumbY);
        // The wheel movement is used up here, or the list would go on scrolling at the next call.
        wheelDelta = 0;
    }
    if (!leftClickPending || CLANEntity::HitTest() != bar) return false;
    firstRow = ClanListScroll.FirstLine(MousePosY);
    // The thumb is placed 8 above the pointer, while the first row is worked out from the pointer
    // itself.
    thumbY = MousePosY - 8;
    return true;
}

// The member row of a click on an icon or a name, -1 for any other rectangle or an empty row.
int ClickedRow(const CLANEntity_chip& window, int button, int firstName) {
    int row = -1;
    // With firstRow 10, icon 6 gives row 10 + 6 - 4 = 12. In the banish list, name rectangle 16
    // gives 10 + 16 - 14 = 12, the same member.
    if (button >= FIRST_ICON && button <= LAST_ICON)
        row = window.firstRow + button - FIRST_ICON;
    else if (button >= firstName && button < firstName + CLAN_LIST_ROWS)
        row = window.firstRow + button - firstName;
    // Rows below the last member and a button of -1 both end as -1, so callers can use the row as
    // an index into memberMarks.
    return row >= 0 && row < memberListCount && row < CLAN_MEMBER_MAX ? row : -1;
}

// The banish list's step: the marks, the scroll and a request still pending when Cancel left the
// confirmation.
void BanishList(CLANEntity_chip& window) {
    if (C_menuN2 == 0) {
        Send([&] {
            ClanAuthWorker.QueueBanishiment(cldata.szID, cldata.gserver, cldata.clanZang, cldata.name,
                                            window.banishList);
        });
        return;
    }
    if (C_menuN2 == 1) {
        if (webResult == -1) {
            // Without an answer the loading screen takes over. It returns here with the step still
            // at 1, and the result is then handled below.
            GoTo(window, BANISH_LIST_WAIT);
            return;
        }
        ClanAuthWorker.Suspend();
        if (webResult == 1 || webResult == 3) {
            SendClanMemberNotice();
            // Step 0 is for OPENING, which the notice leads to and which then reads the clan
            // again.
            C_menuN2 = 0;
            GoTo(window, BANISHED_LATE);
        } else {
            ShowClanErrorBox(&window, ErrorFor(webResult, {{0, 12}, {2, 13}, {100, 14}, {1004, 15}}, 16));
        }
        return;
    }
    // A click taken by the bar ends the step here, before the pending click could be used as a
    // button or a row.
    if (ScrollList(window.firstRow, window.thumbY, LIST_BAR)) return;
    const int button = Click();
    if (button == OK) {
        // OK with no usable mark counts as leaving the list.
        if (window.BuildBanishList() == 0) {
            OpenMenu(window);
            return;
        }
        // The fragment just built is split into ClanWebParams before the confirmation opens.
        SplitBanishNames(window.banishList);
        // With 6 members and 2 marked, 4 would remain, which is below 5, so enoughLeft is 0. With
        // 7 members it would be 1.
        window.enoughLeft = memberListCount - window.markedCount >= ENOUGH_MEMBERS ? 1 : 0;
        GoTo(window, BANISH_CONFIRM);
        return;
    }
    if (button == CANCEL) {
        OpenMenu(window);
        return;
    }
    const int row = ClickedRow(window, button, BANISH_FIRST_NAME);
    if (row < 0) return;
    if (memberMarks[row]) {
        memberMarks[row] = 0;
        --window.markedCount;
    } else if (window.markedCount < CLAN_BANISH_MAX) {
        memberMarks[row] = 1;
        ++window.markedCount;
    }
}

void ClearBanishment(CLANEntity_chip& window) {
    std::memset(clwonItem, 0, sizeof clwonItem);
    std::memset(clwonList, 0, sizeof clwonList);
    std::memset(memberMarks, 0, sizeof memberMarks);
    std::memset(window.banishList, 0, sizeof window.banishList);
    std::memset(ClanWebParams, 0, sizeof ClanWebParams);
    clwonCounter = 1;
}

// Entered with the step at -1, so nothing is sent until OK sets it to 0 and the next call queues
// the request. The answer is taken at step 1, directly or after the loading screen.
void BanishConfirm(CLANEntity_chip& window) {
    if (C_menuN2 == 0) {
        Send([&] {
            ClanAuthWorker.QueueBanishiment(cldata.szID, cldata.gserver, cldata.clanZang, cldata.name,
                                            window.banishList);
        });
    } else if (C_menuN2 == 1 && webResult == -1) {
        GoTo(window, BANISH_WAIT);
    } else if (ResultIn(1)) {
        if (webResult == 1 || webResult == 3) {
            C_menuN2 = 0;
            SendClanMemberNotice();
            // The local count is lowered by the number marked, so that it is already right before
            // the clan is read again.
            if (window.markedCount > 0) cldata.nCurrentClanWon_Num -= window.markedCount;
            GoTo(window, BANISHED);
        } else {
            ShowClanErrorBox(&window, ErrorFor(webResult, {{0, 17}, {2, 18}, {100, 19}, {1004, 20}}, 21));
        }
        return;
    }
    // The buttons still answer in the step that went to the loading screen: Cancel then leaves the
    // request to the list, which completes it.
    const int button = Click();
    if (button == OK) {
        C_menuN2 = 0;
    } else if (button == CANCEL) {
        ClearBanishment(window);
        GoTo(window, BANISH_LIST);
    }
}

// Back to the state that waits once the result is in.
void Loading(CLANEntity_chip& window, int back) {
    // The result and the step are left untouched, because the state returned to still has to take
    // them.
    if (webResult != -1) GoTo(window, back);
}

void EmptyClanRecord() {
    cldata.name[0] = 0;
    cldata.note[0] = 0;
    cldata.clanZang[0] = 0;
    cldata.markNumText[0] = 0;
    cldata.PFlag[0] = 0;
    cldata.markNum = 0;
    std::memset(chatDisplayList, 0, sizeof chatDisplayList);
    // Both images are released and their pointers cleared, so that neither can be drawn or
    // released a second time through this record.
    for (IDirect3DTexture9** image : {&cldata.markImage, &cldata.markImage16}) {
        if (*image) (*image)->Release();
        *image = nullptr;
    }
}

// Here the button is read before the step, so Yes queues the request in the same call. The state
// must be entered with C_menuN2 at -1, which the menu takes care of, since 0 would send the
// request without a Yes.
void BreakUpConfirm(CLANEntity_chip& window) {
    const int button = Click();
    if (button == OK) {
        C_menuN2 = 0;
    } else if (button == CANCEL) {
        OpenMenu(window);
        return;
    }
    if (C_menuN2 == 0) {
        Send([] { ClanAuthWorker.BreakUP_Clan(cldata.szID, cldata.gserver, cldata.clanZang, cldata.name); });
        return;
    }
    if (C_menuN2 == 1 && webResult == -1) {
        GoTo(window, BREAK_UP_WAIT);
        return;
    }
    if (!ResultIn(1)) return;
    if (webResult != 1) {
        ShowClanErrorBox(&window, ErrorFor(webResult, {{0, 22}, {2, 23}, {100, 24}, {1004, 25}}, 26));
        return;
    }
    C_menuN2 = 0;
    cldata.myPos = CLAN_POS_NONE;
    GoTo(window, BROKEN_UP);
    // The notice goes out while the record still holds the clan; EmptyClanRecord then wipes name,
    // note, mark and chat list.
    SendClanMemberNotice();
    EmptyClanRecord();
    ReportClanToVoiceChat(nullptr, 0);
}

// The one-choice lists of the new chief and the sub-chief: a click chooses that member alone, a
// click on the chosen one clears his mark but keeps him chosen.
int ChoiceList(CLANEntity_chip& window) {
    // A click used by the bar or by a member row is reported as -1, so callers see just the
    // remaining buttons, such as OK and Cancel.
    if (ScrollList(window.firstRow, window.thumbY, LIST_BAR)) return -1;
    const int button = Click();
    const int row = ClickedRow(window, button, CHOICE_FIRST_NAME);
    if (row < 0) return button;
    if (memberMarks[row]) {
        memberMarks[row] = 0;
    } else {
        // Clearing the whole array first is what keeps the choice to a single member.
        std::memset(memberMarks, 0, sizeof memberMarks);
        memberMarks[row] = 1;
    }
    window.chosenMember = row;
    return -1;
}

const char* ChosenName(const CLANEntity_chip& window) {
    const int row = window.chosenMember;
    // No choice, or a row outside the array, gives an empty name, so callers need not test the
    // index themselves.
    return row >= 0 && row < CLAN_MEMBER_MAX ? cldata.clanWon[row] : "";
}

// An error of a request whose box also leaves the step at 0, except when the page was not reached.
void RequestError(CLANEntity_chip& window, int number) {
    // Read before the box is opened, so that the test below concerns the request's own result
    // whatever that call does.
    const bool unreachable = webResult == 1004;
    ShowClanErrorBox(&window, number);
    if (!unreachable) C_menuN2 = 0;
}

// Starts at step 1, set by the confirmation, and waits at 2. Step 0 does nothing here, which is
// how RequestError leaves it idle after a refusal.
void HandOver(CLANEntity_chip& window) {
    if (C_menuN2 == 1) {
        char chosen[CLAN_MEMBER_NAME_SIZE];
        CopyClanText(chosen, ChosenName(window));
        Send([&] { ClanAuthWorker.QueueLeaveClan(cldata.name, chosen, cldata.gserver); }, 1);
        return;
    }
    if (!ResultIn(2)) return;
    switch (webResult) {
    case 1:
        // The gold goes only once the service has made the member chief.
        C_menuN2 = 0;
        SpendMoney(CLAN_HAND_OVER_COST, 0);
        // The handing over takes two requests: with the step at 0, HandOverFlag sends the second
        // one at its first call.
        GoTo(window, HAND_OVER_FLAG);
        return;
    case 4:
    case 6:
        C_menuN2 = 0;
        GoTo(window, NO_LEVEL);
        return;
    default:
        RequestError(window, ErrorFor(webResult, {{2, 83}, {3, 82}, {5, 80}, {100, 76}, {1004, 77}}, 78));
        return;
    }
}

void HandOverFlag(CLANEntity_chip& window) {
    if (C_menuN2 == 0) {
        // Unlike the acknowledgements, which pass "0" as the kind, this request passes "1".
        QueueKFlag("200", "1");
        return;
    }
    if (!ResultIn(1)) return;
    if (webResult == 1) {
        C_menuN2 = -1;
        // This notice closes the dialog rather than going back to the menu.
        GoTo(window, HANDED_OVER);
    } else {
        ShowClanErrorBox(&window, webResult == 0 ? 88 : 89);
    }
}

// Does the same read as Opening, but skips the notices and goes to the sub-chief list. The error
// numbers are its own.
void SubRead(CLANEntity_chip& window) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueReadClanData(cldata.szID, cldata.gserver, cldata.clanZang); }))
        return;
    if (webResult == 1) {
        ParseClanMemberList(webReply);
        GoTo(window, SUB_LIST);
    } else if (const int error = ErrorFor(webResult, {{0, 101}, {100, 102}, {1004, 103}}, 0)) {
        ShowClanErrorBox(&window, error);
    } else {
        CloseDialog(window);
    }
}

void SubList(CLANEntity_chip& window) {
    const int button = ChoiceList(window);
    if (button == CANCEL) {
        OpenMenu(window);
        return;
    }
    if (button != OK) return;
    C_menuN2 = 0;
    if (window.chosenMember < 0) {
        OpenMenu(window);
        return;
    }
    const char* chosen = ChosenName(window);
    // Three cases: choosing the present sub-chief releases him, choosing another while there is
    // one releases first and then appoints, and with no sub-chief the appointment is asked for
    // directly. replaceSubChip is set in both release cases, so a value from an earlier choice
    // cannot linger.
    if (Is(chosen, cldata.subChip)) {
        window.replaceSubChip = 0;
        GoTo(window, RELEASE_ASK);
    } else if (chosen[0] && cldata.subChip[0]) {
        window.replaceSubChip = 1;
        GoTo(window, RELEASE_ASK);
    } else {
        GoTo(window, APPOINT_ASK);
    }
}

void Appoint(CLANEntity_chip& window) {
    char chosen[CLAN_MEMBER_NAME_SIZE];
    // Looked up at each call, since the name is needed for sending and again when the answer
    // arrives. chosenMember must therefore stay unchanged until then.
    CopyClanText(chosen, ChosenName(window));
    if (C_menuN2 == 1) {
        Send(
            [&] {
                ClanAuthWorker.QueueAppointSubChip(cldata.szID, cldata.ChaName, cldata.name, cldata.gserver,
                                                   chosen);
            },
            1);
        return;
    }
    if (!ResultIn(2)) return;
    if (webResult != 1) {
        RequestError(window, ErrorFor(webResult, {{0, 90}, {2, 91}, {3, 100}, {100, 92}, {1004, 93}}, 94));
        return;
    }
    C_menuN2 = 0;
    // The record is updated only after the service has agreed, and before the members' notice is
    // sent.
    CopyClanText(cldata.subChip, chosen);
    GoTo(window, APPOINTED);
    SendClanMemberNotice();
}

void ReleaseSub(CLANEntity_chip& window) {
    if (C_menuN2 == 1) {
        Send(
            [] {
                ClanAuthWorker.QueueReleaseSubChip(cldata.szID, cldata.ChaName, cldata.name, cldata.gserver,
                                                   cldata.subChip);
            },
            1);
        return;
    }
    if (!ResultIn(2)) return;
    if (webResult != 1) {
        RequestError(window, ErrorFor(webResult, {{0, 95}, {2, 96}, {100, 97}, {1004, 98}}, 99));
        return;
    }
    C_menuN2 = 0;
    GoTo(window, RELEASED_SUB);
    SendClanMemberNotice();
    // A new sub-chief was chosen: his appointment follows at once.
    if (window.replaceSubChip) GoTo(window, APPOINT_ASK);
}

void Help(CLANEntity_chip& window) {
    if (ScrollList(window.firstRow, window.thumbY, HELP_BAR)) return;
    if (Click() == OK) OpenMenu(window);
}

// A screen whose only button leads on: to the state, with the step given (unchanged for -2).
void Notice(CLANEntity_chip& window, int next, int step) {
    if (Click() != OK) return;
    if (step != -2) C_menuN2 = step;
    // Going to the menu passes through OpenMenu, which also turns the scroll bar off and sets the
    // step to -1 whatever step was given.
    if (next == MENU)
        OpenMenu(window);
    else
        GoTo(window, next);
}

// A question: Yes leads on, No opens the menu.
int Question(CLANEntity_chip& window) {
    const int button = Click();
    if (button == CANCEL) OpenMenu(window);
    return button;
}

} // namespace chip_menu

// Lays out a finished text in the place of the key's own. The text is swapped into the record for
// the layout and then put back, so the format with its conversions is still there for the next
// FormatClanText. The static buffer means calls must not overlap.
void LayoutClanTextAs(int key, const char* text) {
    static char saved[CLAN_TEXT_SIZE];
    if (key < 0 || key >= CLAN_TEXT_KEY_COUNT) return;
    ClanText& record = ClanTexts[key];
    std::memcpy(saved, record.text, sizeof saved);
    CopyClanText(record.text, text);
    LayoutClanText(record);
    std::memcpy(record.text, saved, sizeof saved);
}

// Picks the first notice for a flag and sets kflagStage to 1 when there is one. A hand-over comes
// before a sub-chief notice, which NoticeAfterHandOver adds afterwards. subReleaseFirst is written
// for flag 20 only, so other flags leave it as it was.
KFlagNotice FirstKFlagNotice(int kflag, int& subReleaseFirst) {
    switch (kflag) {
    case 1:
    case 5:
    case 17:
    case 21:
        kflagStage = 1;
        return KFLAG_HANDED;
    case 4:
    case 7:
    case 52:
    case 55:
        kflagStage = 1;
        return KFLAG_APPOINTED;
    case 16:
    case 19:
    case 23:
    case 28:
        kflagStage = 1;
        return KFLAG_RELEASED;
    case 20:
        kflagStage = 1;
        // The release notice first while there is a sub-chief, else the appointment notice.
        subReleaseFirst = cldata.subChip[0] ? 1 : 0;
        return subReleaseFirst ? KFLAG_RELEASED : KFLAG_APPOINTED;
    default:
        return KFLAG_NO_NOTICE;
    }
}

// Once the hand-over is acknowledged, flags 5, 17 and 21 continue as 4, 16 and 20 would from the
// start. Flag 1 has nothing further, so its stage returns to 0.
KFlagNotice NoticeAfterHandOver(int kflag, int& subReleaseFirst) {
    switch (kflag) {
    case 1:
        if (kflagStage == 1) kflagStage = 0;
        return KFLAG_NO_NOTICE;
    case 5:
        kflagStage = 1;
        return KFLAG_APPOINTED;
    case 17:
        kflagStage = 1;
        return KFLAG_RELEASED;
    case 21:
        return FirstKFlagNotice(20, subReleaseFirst);
    default:
        return KFLAG_NO_NOTICE;
    }
}

// The value that acknowledges the notice on screen: "8" goes with an appointment, "32" with a
// release. Null tells SubSeen to send nothing. Flag 23 gives "32" at stage 1 and "8" at stage 2.
const char* KFlagSeenValue(int kflag, int stage, int subReleaseFirst) {
    if (stage < 0 || stage > 2) return nullptr;
    switch (kflag) {
    case 4:
    case 5:
    case 52:
    case 55:
        return "8";
    case 7:
        return stage == 0 ? nullptr : "8";
    case 16:
    case 28:
        return "32";
    case 17:
    case 19:
        return stage == 1 ? "32" : nullptr;
    case 20:
    case 21:
        if (stage == 1) return subReleaseFirst ? "32" : "8";
        if (stage == 2) return subReleaseFirst ? "8" : "32";
        return nullptr;
    case 23:
        return stage == 1 ? "32" : stage == 2 ? "8" : nullptr;
    default:
        return nullptr;
    }
}

void FormatClanText(char* out, size_t size, int key, ...) {
    if (!out || size == 0) return;
    // Emptied first, so a bad key or an unfit text leaves an empty string instead of old contents.
    out[0] = 0;
    if (key < 0 || key >= CLAN_TEXT_KEY_COUNT) return;
    const char* format = ClanTexts[key].text;
    // The texts serve as printf formats, and a conversion that does not match the arguments passed
    // would be undefined behaviour. The text is therefore checked against the conversions listed
    // for its key.
    if (!ClanTextFitsConversions(format, ClanTextKeys[key].conversions)) return;
    va_list args;
    va_start(args, key);
    std::vsnprintf(out, size, format, args);
    va_end(args);
}

CLANEntity_chip::CLANEntity_chip() {
    enoughLeft = 0;
}

int CLANEntity_chip::Clear() {
    return 1;
}

int CLANEntity_chip::Activate(int flag) {
    ready = flag;
    subReleaseFirst = 0;
    replaceSubChip = 0;
    return 1;
}

// Joins the marked members into one fragment and returns how many pairs went in, which can be
// fewer than were marked. Bob and "A&B" with the counter at 1 give "clwon1=Bob&clwon2=A%26B" and a
// return of 2.
int CLANEntity_chip::BuildBanishList() {
    std::memset(banishList, 0, sizeof banishList);
    std::memset(clwonList, 0, sizeof clwonList);
    int pairs = 0;
    for (int i = 0; i < memberListCount && i < CLAN_MEMBER_MAX && pairs < CLAN_BANISH_MAX; ++i) {
        if (!memberMarks[i]) continue;
        // Mend: names go percent-encoded. Raw, a name holding "&" or "=" split the fragment, and the
        // confirmation listed pieces of names in place of the marked members.
        char encoded[CLAN_BANISH_ITEM_SIZE];
        // A name that cannot be encoded is left out without using up a number, as the counter
        // moves only after a pair has been added.
        if (!PercentEncode(cldata.clanWon[i], encoded, sizeof encoded)) continue;
        const int length = std::snprintf(clwonItem, sizeof clwonItem, "clwon%d=%s", clwonCounter, encoded);
        if (length < 0 || length >= static_cast<int>(sizeof clwonItem)) continue;
        const size_t used = std::strlen(clwonList);
        // In the example the first pair takes 10 bytes and the second 12, so 10 + 1 + 12 = 23 are
        // needed. The list must be larger than that to leave room for the terminator.
        const size_t needed = used + (pairs ? 1 : 0) + static_cast<size_t>(length);
        if (needed >= sizeof clwonList) break;
        // The "&" replaces the old terminator, and the copy below brings a new one with its extra
        // byte.
        if (pairs) clwonList[used] = '&';
        std::memcpy(clwonList + used + (pairs ? 1 : 0), clwonItem, static_cast<size_t>(length) + 1);
        ++pairs;
        ++clwonCounter;
    }
    CopyClanText(banishList, clwonList);
    return pairs;
}

void CLANEntity_chip::PrepareNotice(int key) {
    LayoutClanTextAs(key, noticeText);
}

int CLANEntity_chip::Main() {
    using namespace chip_menu;
    // One handler runs per call, and a state without a case here is left alone. The return value
    // is 1 in either case.
    switch (C_menuN) {
    case OPENING:
        Opening(*this);
        break;
    case HANDED_NOTICE:
        Notice(*this, HANDED_SEEN, 0);
        break;
    case HANDED_SEEN:
        HandedSeen(*this);
        break;
    case APPOINTED_NOTICE:
    case RELEASED_SUB_NOTICE:
        Notice(*this, SUB_SEEN, 0);
        break;
    case SUB_SEEN:
        SubSeen(*this);
        break;
    case DAYS_LEFT:
        Notice(*this, MENU, -1);
        break;
    case COMPLETED:
        Notice(*this, COMPLETED_SEEN, 0);
        break;
    case COMPLETED_SEEN:
        CompletedSeen(*this);
        break;
    case MENU:
        Menu(*this);
        break;
    case BANISH_LIST:
        BanishList(*this);
        break;
    case BANISH_CONFIRM:
        BanishConfirm(*this);
        break;
    case BANISH_WAIT:
        Loading(*this, BANISH_CONFIRM);
        break;
    case BANISH_LIST_WAIT:
        Loading(*this, BANISH_LIST);
        break;
    case BANISHED:
        if (Click() == OK) {
            // The clan is read again for the new member list, but the player goes straight to the
            // menu without seeing the opening notices again.
            skipNotices = 1;
            C_menuN2 = 0;
            GoTo(*this, OPENING);
        }
        break;
    case BANISHED_LATE:
        Notice(*this, OPENING, 0);
        break;
    case BREAK_UP_ASK:
        if (Question(*this) == OK) {
            // The wording depends on whether the clan is still unregistered, with stats "0", and
            // is fixed before the confirmation screen is laid out.
            CopyClanText(breakUpText, ClanTexts[Is(cldata.stats, "0") ? CLAN_TEXT_NO_RECORD_RELEASE_MSG
                                                                      : CLAN_TEXT_RE_CONF_RELEASE_MSG]
                                          .text);
            GoTo(*this, BREAK_UP_CONFIRM);
        }
        break;
    case BREAK_UP_CONFIRM:
        BreakUpConfirm(*this);
        break;
    case BREAK_UP_WAIT:
        Loading(*this, BREAK_UP_CONFIRM);
        break;
    case BROKEN_UP:
        if (Click() == OK) GoTo(*this, CLAN_STATE_CLOSE);
        break;
    case HAND_OVER_ASK:
        if (Question(*this) == OK)
            GoTo(*this, cldata.money < CLAN_HAND_OVER_COST ? NO_MONEY : NEW_CHIEF_LIST);
        break;
    case NEW_CHIEF_LIST: {
        const int button = ChoiceList(*this);
        // OK without a chosen member is treated like Cancel.
        if (button == CANCEL || (button == OK && chosenMember < 0)) {
            OpenMenu(*this);
        } else if (button == OK) {
            C_menuN2 = 0;
            GoTo(*this, HAND_OVER_CONFIRM);
        }
        break;
    }
    case HAND_OVER_CONFIRM:
        if (Question(*this) == OK) {
            // HandOver queues at step 1; with 0 it would neither send nor wait. Appoint and
            // ReleaseSub are started in the same way.
            C_menuN2 = 1;
            GoTo(*this, HAND_OVER);
        }
        break;
    case HAND_OVER:
        HandOver(*this);
        break;
    case HAND_OVER_FLAG:
        HandOverFlag(*this);
        break;
    case HANDED_OVER:
        Notice(*this, CLAN_STATE_CLOSE, -1);
        break;
    case NO_MONEY:
    case NO_LEVEL:
    case NO_HAND_OVER:
    case NO_SUB:
        Notice(*this, MENU, -1);
        break;
    case SUB_READ:
        SubRead(*this);
        break;
    case SUB_LIST:
        SubList(*this);
        break;
    case APPOINT_ASK:
        if (Question(*this) == OK) {
            C_menuN2 = 1;
            GoTo(*this, APPOINT);
        }
        break;
    case APPOINT:
        Appoint(*this);
        break;
    case APPOINTED:
        Notice(*this, MENU, -1);
        break;
    case RELEASE_ASK:
        if (Question(*this) == OK) {
            C_menuN2 = 1;
            GoTo(*this, RELEASE_SUB);
        }
        break;
    case RELEASE_SUB:
        ReleaseSub(*this);
        break;
    case RELEASED_SUB:
        if (Click() == OK) {
            cldata.subChip[0] = 0;
            OpenMenu(*this);
        }
        break;
    case RELEASED:
        // Passes straight on to the notice, whose OK then starts the acknowledgement at step 0.
        GoTo(*this, RELEASED_NOTICE);
        break;
    case RELEASED_NOTICE:
        Notice(*this, RELEASED_SEEN, 0);
        break;
    case RELEASED_SEEN:
        ReleasedSeen(*this);
        break;
    case HELP:
        Help(*this);
        break;
    default:
        break;
    }
    return 1;
}
