// The member's menu: the clan's members and flags read, the notices the member has not seen yet
// and their acknowledgements, then leaving the clan and the help text; and the notice of a clan
// released or a member removed. What each state draws and where its buttons lie is here too.
#include "base/input_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_draw.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "clan/clan_web_step.h"
#include "d3d9.h"
#include "engine/draw_2d.h"

#include <cstdlib>
#include <cstring>

namespace user_menu {

constexpr char HELP_FILE[] = "image\\clanImage\\Help\\clanuser_help.msg";

// The values of C_menuN that Main, SetMenuLayout and Draw switch on. A normal opening runs from
// OPEN through READ to any notices and then MENU; each SEEN state reports the notice before it,
// and GONE picks one of the three notices that end in closing the window.
enum UserState {
    MENU = 40,
    LEAVE_ASK = 42,
    NOT_COMPLETE = 45,
    HELP = 46,
    LEAVE_CONFIRM = 47,
    LEFT = 48,
    OPEN = 50,
    READ = 51,
    LEAVE_WAIT = 52,
    RELEASED = 53,
    GONE_SEEN = 55,
    COMPLETED = 73,
    FEW_MEMBERS = 74,
    COMPLETED_SEEN = 1005,
    REMOVED = 1019,
    RELEASED_BY_CHIEF = 1020,
    GONE = 1026,
    HANDED_NOTICE = 1043,
    HANDED_SEEN = 1045,
    APPOINTED_NOTICE = 1056,
    RELEASED_SUB_NOTICE = 1057,
    SUB_SEEN = 1061,
};

// The menu's buttons; the question boxes' OK and Cancel; the notices' OK and the help bar.
constexpr int MENU_LEAVE = 2, MENU_HELP = 3, MENU_CLOSE = 4;
// Button numbers are indices into hitRects and hover, so one number means different buttons in
// different states: 3 is help in the menu, Cancel in a question and OK after leaving.
constexpr int ASK_OK = 2, ASK_CANCEL = 3, LEFT_OK = 3, NOTICE_OK = 0, HELP_BAR = 5;
constexpr int MENU_RECTS = 13, ASK_RECTS = 4, LEFT_RECTS = 6, HELP_RECTS = 13, NOTICE_RECTS = 3;
constexpr int HELP_LINES = 8, LINE_SPACING = 20;
constexpr int ENOUGH_MEMBERS = 5;
constexpr int TEXT_Y = 130;
// ClearRects writes this into every slot a layout covers, so an index the layout leaves out does
// not keep the last state's rectangle.
constexpr ClanRect NO_RECT = {-1, -1, -1, -1};

bool Is(const char* field, const char* value) {
    return std::strcmp(field, value) == 0;
}

// Turns offsets from the clan box into screen coordinates. The draw functions below repeat the
// offsets as their own numbers, so moving a button means changing both its rectangle and its
// image.
ClanRect Span(int x0, int y0, int x1, int y1) {
    return {boxX + x0, boxY + y0, boxX + x1, boxY + y1};
}
// Both corners are the same point: it marks where an image lies and has no width or height.
ClanRect At(int x, int y) {
    return {boxX + x, boxY + y, boxX + x, boxY + y};
}

// Changes the state and its rectangles together. READ and LEAVE_WAIT are entered by setting
// C_menuN alone, which keeps the rectangles that are already there.
void GoTo(CLANEntity_user& window, int state) {
    C_menuN = state;
    window.SetMenuLayout(state);
}

// Step -1 means that no request is wanted or awaited; 0 asks for one to be sent and 1 waits for
// its result.
void OpenMenu(CLANEntity_user& window) {
    C_menuN2 = -1;
    GoTo(window, MENU);
}

void CloseDialog(CLANEntity_user& window) {
    C_menuN2 = -1;
    GoTo(window, CLAN_STATE_CLOSE);
}

// True once a request is out (step 1) and webResult has left -1. The worker is suspended at that
// point, so the caller must handle the result in the same call.
bool ResultIn() {
    if (C_menuN2 != 1 || webResult == -1) return false;
    ClanAuthWorker.Suspend();
    return true;
}

// Reports a notice as seen. With no value nothing is sent, and the next step reads the result that
// brought the window here as it stands: no answer is awaited.
void SendSeen(const char* value) {
    // The result is reset before the request is queued; otherwise ResultIn would take the previous
    // result for the answer to this report.
    if (value) {
        webResult = -1;
        ClanAuthWorker.Resume();
        ClanAuthWorker.QueueCheckKFlag(cldata.szID, cldata.name, cldata.ChaName, cldata.gserver, value, "1");
    }
    C_menuN2 = 1;
}

// Chooses the last notice before the menu from stats and PFlag. Stats "0" with PFlag "0" gives
// NOT_COMPLETE, "1" with "0" gives COMPLETED, and "1" with "2" gives FEW_MEMBERS while the list
// holds fewer than five; all else opens the menu.
void RegistrationNotices(CLANEntity_user& window) {
    C_menuN2 = -1;
    const bool complete = Is(cldata.stats, "1");
    if (Is(cldata.stats, "0") && Is(cldata.PFlag, "0")) {
        GoTo(window, NOT_COMPLETE);
    } else if (complete && Is(cldata.PFlag, "0")) {
        // The flag is changed here, before the notice shows, because COMPLETED_SEEN sends
        // cldata.PFlag: the value reported to the service is this "2".
        CopyClanText(cldata.PFlag, "2");
        FormatClanText(window.promptText, sizeof window.promptText, CLAN_TEXT_MAKE_FINISH_CLAN_WON,
                       cldata.name);
        // The record's place is worked out again from the filled text, since the clan's name
        // changes the length of the line.
        LayoutClanTextAs(CLAN_TEXT_MAKE_FINISH_CLAN_WON, window.promptText);
        GoTo(window, COMPLETED);
    } else if (complete && Is(cldata.PFlag, "2") && memberListCount < ENOUGH_MEMBERS) {
        GoTo(window, FEW_MEMBERS);
    } else {
        GoTo(window, MENU);
    }
}

// Notices of a handed-over or changed post come first; only when none is left does the
// registration state get its turn.
void ShowKFlagNotice(CLANEntity_user& window, KFlagNotice notice) {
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

// Entered on each Main call while the state is READ, and leaves early until ClanWebStep has a
// result to act on.
void Read(CLANEntity_user& window) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueReadClanData(cldata.szID, cldata.gserver, cldata.clanZang); }))
        return;
    switch (webResult) {
    case 1:
        // The reply is parsed before a notice is chosen, because the choice rests on the clan's
        // flags and the member count.
        ParseClanMemberList(webReply);
        ShowKFlagNotice(window, FirstKFlagNotice(cldata.KFlagValue, window.subReleaseFirst));
        return;
    case 0:
        ShowClanErrorBox(&window, 44);
        return;
    case 100:
        ShowClanErrorBox(&window, 45);
        return;
    case 1004:
        ShowClanErrorBox(&window, 46);
        return;
    default:
        CloseDialog(window);
        return;
    }
}

// The seen report's result: false when it was an error (the box is up).
bool SeenAccepted(CLANEntity_user& window) {
    if (webResult == 1) {
        // Only an accepted report ends the step, so the next state starts with nothing awaited.
        C_menuN2 = -1;
        return true;
    }
    ShowClanErrorBox(&window, webResult == 0 ? 84 : 85);
    return false;
}

// Runs in two passes: step 0 sends the report and a later call reads its result. Just the flags 1,
// 5, 17 and 21 at stage 1 send "2"; with others the step goes on without a request.
void HandedSeen(CLANEntity_user& window) {
    const int flag = cldata.KFlagValue;
    if (C_menuN2 == 0) {
        const bool handed = flag == 1 || flag == 5 || flag == 17 || flag == 21;
        SendSeen(handed && kflagStage == 1 ? "2" : nullptr);
        return;
    }
    // The order of the tests matters: SeenAccepted treats every result but 1 as an error, so it
    // must not run while webResult is still -1.
    if (!ResultIn() || !SeenAccepted(window)) return;
    ShowKFlagNotice(window, NoticeAfterHandOver(flag, window.subReleaseFirst));
}

// Reports the notice of a sub-chief post and shows the second one where the flag holds two. With
// flag 21 and subReleaseFirst set, the first OK moves kflagStage from 1 to 2 and shows
// APPOINTED_NOTICE; the second OK clears the stage and goes on to RegistrationNotices.
void SubSeen(CLANEntity_user& window) {
    const int flag = cldata.KFlagValue;
    if (C_menuN2 == 0) {
        SendSeen(KFlagSeenValue(flag, kflagStage, window.subReleaseFirst));
        return;
    }
    if (!ResultIn() || !SeenAccepted(window)) return;
    if ((flag == 20 || flag == 21) && kflagStage == 1) {
        kflagStage = 2;
        // The second notice is the one not yet shown, so the choice is the reverse of the first:
        // release first means appointment now.
        GoTo(window, window.subReleaseFirst ? APPOINTED_NOTICE : RELEASED_SUB_NOTICE);
        return;
    }
    if (flag == 23 && kflagStage == 1) {
        kflagStage = 2;
        GoTo(window, APPOINTED_NOTICE);
        return;
    }
    switch (flag) {
    case 21:
    case 23:
        if (kflagStage == 2) kflagStage = 0;
        break;
    case 4:
    case 5:
    case 7:
    case 16:
    case 17:
    case 19:
    case 52:
    case 55:
        kflagStage = 0;
        break;
    default:
        break;
    }
    RegistrationNotices(window);
}

// Reports the flag and then closes the window or opens the menu. The numbers refused and other are
// error boxes: the first for result 0, the second for any other result but 1.
void FlagSeen(CLANEntity_user& window, const char* flag, int refused, int other, bool close) {
    if (!ClanWebStep([flag] {
            ClanAuthWorker.QueueIsPFlag(cldata.szID, cldata.name, cldata.ChaName, cldata.gserver, flag, "1");
        }))
        return;
    if (webResult != 1) {
        ShowClanErrorBox(&window, webResult == 0 ? refused : other);
    } else if (close) {
        CloseDialog(window);
    } else {
        OpenMenu(window);
    }
}

// Fields such as szID, ChaName and gserver keep their values, because they belong to the player
// and the requests above still carry them.
void EmptyClanRecord() {
    // The clan's own fields by name: the record's layout is no business of this window.
    cldata.name[0] = 0;
    cldata.note[0] = 0;
    cldata.clanZang[0] = 0;
    cldata.markNumText[0] = 0;
    cldata.markNum = 0;
    cldata.PFlag[0] = 0;
    cldata.KFlag[0] = 0;
    std::memset(chatDisplayList, 0, sizeof chatDisplayList);
    for (IDirect3DTexture9** image : {&cldata.markImage, &cldata.markImage16}) {
        // The pointer is set to null after the release, so a later draw or a second call cannot
        // reach the freed texture.
        if (*image) (*image)->Release();
        *image = nullptr;
    }
}

// Handles the second question and the request it starts. The step is -1 on arrival, so nothing is
// sent until OK sets it to 0; the state then swaps to LEAVE_WAIT while the answer is out and comes
// back here to read it.
void LeaveConfirm(CLANEntity_user& window) {
    // Mend: while the leave request is out its buttons do nothing. A second OK (a double click
    // landing in the step its answer is read) sent the leave again and showed the second answer's
    // error over a leave the service had made; a Cancel there dropped the answer.
    int button = CLANEntity::TakeButtonClick();
    if (C_menuN2 == 1) button = -1;
    if (button == ASK_OK) {
        C_menuN2 = 0;
    } else if (button == ASK_CANCEL) {
        OpenMenu(window);
        return;
    }
    if (!ClanWebStep([] {
            ClanAuthWorker.QueueSecession(cldata.szID, cldata.gserver, cldata.ChaName, cldata.name);
        })) {
        // The layout stays as it is while the loading text shows.
        if (C_menuN2 == 1 && webResult == -1) C_menuN = LEAVE_WAIT;
        return;
    }
    switch (webResult) {
    case 1:
    case 3:
        cldata.myPos = CLAN_POS_NONE;
        // The text is filled now, while the clan's name is still in the record. The record itself
        // is emptied at the OK of LEFT, since that screen still draws the name and the mark.
        FormatClanText(window.noticeText, sizeof window.noticeText, CLAN_TEXT_FINISH_SECESSION_MSG,
                       cldata.name, cldata.ChaName);
        GoTo(window, LEFT);
        C_menuN2 = -1;
        SendClanMemberNotice();
        ReportClanToVoiceChat(nullptr, 0);
        return;
    case 0:
        ShowClanErrorBox(&window, 34);
        return;
    case 2:
        ShowClanErrorBox(&window, 35);
        return;
    case 4:
        ShowClanErrorBox(&window, 36);
        return;
    case 100:
        ShowClanErrorBox(&window, 37);
        return;
    case 1004:
        ShowClanErrorBox(&window, 38);
        return;
    default:
        ShowClanErrorBox(&window, 39);
        return;
    }
}

// The scroll input is handled only for a list longer than the page, which is when SetMenuLayout
// sets the bar up; the OK button works either way.
void Help(CLANEntity_user& window) {
    if (ClanListScroll.active) {
        if (wheelDelta) {
            // The thumb moves first and the first line follows from its place, so the two cannot
            // drift apart.
            window.thumbY = ClanListScroll.Wheel(wheelDelta, window.thumbY);
            window.firstLine = ClanListScroll.FirstLine(window.thumbY);
            // The wheel turn is used up here, or the next call would scroll by it again.
            wheelDelta = 0;
        }
        if (leftClickPending && CLANEntity::HitTest() == HELP_BAR) {
            // The click stays pending: a held button drags the thumb.
            window.firstLine = ClanListScroll.FirstLine(MousePosY);
            // The thumb is 16 pixels high, so 8 less than the pointer centres it on the pointer.
            window.thumbY = MousePosY - 8;
            return;
        }
    }
    if (CLANEntity::TakeButtonClick() == NOTICE_OK) {
        ClanListScroll.Enable(0);
        OpenMenu(window);
    }
}

// Picks the notice from PFlag: 101 and 102 name the clan that was released, 110 is a removal, and
// anything else, an empty flag included, gives the plain release text.
void Gone(CLANEntity_user& window) {
    const int flag = std::atoi(cldata.PFlag);
    if (flag == 101 || flag == 102) {
        // DrawNotice does not format the text of RELEASED_BY_CHIEF, so it has to be ready in
        // noticeText before the state begins.
        FormatClanText(window.noticeText, sizeof window.noticeText, CLAN_TEXT_CLAN_USER_RELEASE_MSG,
                       cldata.name);
        GoTo(window, RELEASED_BY_CHIEF);
    } else if (flag == 110) {
        GoTo(window, REMOVED);
    } else {
        GoTo(window, RELEASED);
    }
}

// A screen whose OK leads to the state, with the step given.
void Notice(CLANEntity_user& window, int button, int next, int step) {
    if (CLANEntity::TakeButtonClick() != button) return;
    // The menu goes through OpenMenu, which sets the step to -1 itself; the step argument counts
    // only for other targets.
    if (next == MENU) {
        OpenMenu(window);
        return;
    }
    GoTo(window, next);
    C_menuN2 = step;
}

// The formatted text a state draws (into promptText or noticeText), laid out at its record; -1
// when the state's text is not formatted when drawn.
int FormatStateText(CLANEntity_user& window, int state) {
    int key = -1;
    switch (state) {
    case LEAVE_ASK:
        key = CLAN_TEXT_SECESSION;
        // The only case without a new layout: DrawAsk takes x from the record and the fixed
        // TEXT_Y.
        FormatClanText(window.promptText, sizeof window.promptText, key, cldata.name);
        return key;
    case NOT_COMPLETE:
        key = CLAN_TEXT_CLAN_USER_NO_MAKE_MSG;
        FormatClanText(window.noticeText, sizeof window.noticeText, key, cldata.name);
        LayoutClanTextAs(key, window.noticeText);
        return key;
    case REMOVED:
        key = CLAN_TEXT_CLAN_USER_REMOVE;
        FormatClanText(window.noticeText, sizeof window.noticeText, key, cldata.name, cldata.ChaName);
        LayoutClanTextAs(key, window.noticeText);
        return key;
    case HANDED_NOTICE:
        key = CLAN_TEXT_LEAVE_CLAN_MESSAGE;
        // The two names must follow the order of the "ss" fields in the file's text: the old
        // chief, then the present one.
        FormatClanText(window.noticeText, sizeof window.noticeText, key, cldata.oldChipName, cldata.clanZang);
        LayoutClanTextAs(key, window.noticeText);
        return key;
    case APPOINTED_NOTICE:
        key = CLAN_TEXT_SUB_CHIP_APPOINT_END;
        // When no sub-chief is recorded at present, the notice names the old one instead of
        // leaving a gap.
        FormatClanText(window.noticeText, sizeof window.noticeText, key,
                       cldata.subChip[0] ? cldata.subChip : cldata.oldSubChipName);
        LayoutClanTextAs(key, window.noticeText);
        return key;
    case RELEASED_SUB_NOTICE:
        key = CLAN_TEXT_SUB_CHIP_RELESE_END;
        FormatClanText(window.noticeText, sizeof window.noticeText, key, cldata.oldSubChipName);
        LayoutClanTextAs(key, window.noticeText);
        return key;
    default:
        return -1;
    }
}

void DrawClanHeader(const CLANEntity_user& window) {
    CLANEntity::DrawImage(window.images[CLAN_IMG_TITLE_PLATE], boxX + 54, boxY + 12, 152, 28);
    CLANEntity::DrawImage(window.images[CLAN_IMG_MARK_BOX], boxX + 93, boxY + 47, 69, 59);
    CLANEntity::DrawImage(cldata.markImage, boxX + 111, boxY + 60, 32, 32);
    DrawClanText(cldata.name, ClanNameX(cldata.name), boxY + 20, CLAN_TEXT_SHADOW);
}

// The button is the hit rectangle whose hover lights the image: 0 for the notices and the help, 3
// for the screen after leaving. The image's place is the same for both.
void DrawOkBox(const CLANEntity_user& window, int button) {
    CLANEntity::DrawImage(window.images[CLAN_IMG_BUTTON_PLATE], boxX + 104, boxY + 222, CLAN_PLATE_WIDTH,
                          CLAN_PLATE_HEIGHT);
    CLANEntity::DrawImage(window.images[hover[button] >= 1 ? CLAN_IMG_OK_LIT : CLAN_IMG_OK], boxX + 113,
                          boxY + 226, CLAN_BUTTON_WIDTH, CLAN_BUTTON_HEIGHT);
}

void DrawMenu(const CLANEntity_user& window) {
    DrawClanHeader(window);
    DrawIndexedImage(window.scrollImages[CLAN_BOX_LINE], boxX + 9, boxY + 109, 240, 10, 255, 0);
    CLANEntity::DrawImage(
        window.images[hover[MENU_LEAVE] >= 1 ? CLAN_IMG_CAPTION_OUT_LIT : CLAN_IMG_CAPTION_OUT], boxX + 64,
        boxY + 127, 120, 30);
    CLANEntity::DrawImage(window.images[hover[MENU_HELP] >= 1 ? CLAN_IMG_CAPTION_H_LIT : CLAN_IMG_CAPTION_H],
                          boxX + 64, boxY + 167, 120, 30);
    CLANEntity::DrawImage(window.images[CLAN_IMG_BUTTON_PLATE], boxX + 104, boxY + 222, CLAN_PLATE_WIDTH,
                          CLAN_PLATE_HEIGHT);
    CLANEntity::DrawImage(window.images[hover[MENU_CLOSE] >= 1 ? CLAN_IMG_SMALL_C_LIT : CLAN_IMG_SMALL_C],
                          boxX + 113, boxY + 226, CLAN_BUTTON_WIDTH, CLAN_BUTTON_HEIGHT);
}

// Both leave questions share the header and the buttons. The first is filled with the clan's name
// on each draw; the second is shown as it was read from the file.
void DrawAsk(CLANEntity_user& window, int state) {
    DrawClanHeader(window);
    window.DrawPlateButton(ASK_OK, 0, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
    window.DrawPlateButton(ASK_CANCEL, 1, CLAN_IMG_CANCEL, CLAN_IMG_CANCEL_LIT);
    if (state == LEAVE_ASK) {
        FormatStateText(window, state);
        DrawClanText(window.promptText, boxX + ClanTexts[CLAN_TEXT_SECESSION].x, boxY + TEXT_Y,
                     CLAN_TEXT_PLAIN);
    } else {
        const ClanText& text = ClanTexts[CLAN_TEXT_SECESSION_MSG];
        DrawClanText(text.text, boxX + text.x, boxY + TEXT_Y, CLAN_TEXT_PLAIN);
    }
}

void DrawHelp(const CLANEntity_user& window) {
    CLANEntity::DrawImage(window.images[CLAN_IMG_HELP_BUTTON], boxX + 14, boxY + 12, 30, 30);
    CLANEntity::DrawImage(window.images[CLAN_IMG_CAPTION_H], boxX + 68, boxY + 12, 109, 30);
    DrawIndexedImage(window.scrollImages[CLAN_BOX_LINE], boxX + 9, boxY + 45, 240, 10, 255, 0);
    for (int i = 0; i < HELP_LINES; ++i) {
        const int line = window.firstLine + i;
        if (line < 0 || line >= ClanTextLineCount) break;
        DrawClanText(ClanTextLines[line], boxX + 19, boxY + 56 + LINE_SPACING * i, CLAN_TEXT_PLAIN);
    }
    // The same test as in SetMenuLayout, so the bar is drawn exactly when it has a rectangle to be
    // dragged by; eight lines or fewer show none.
    if (ClanTextLineCount > HELP_LINES) {
        CLANEntity::DrawImage(window.images[CLAN_IMG_LIST_SCROLL_BAR], boxX + 236, boxY + 54, 8, 160);
        DrawIndexedImage(window.scrollImages[CLAN_SCROLL_ICON], window.thumbX, window.thumbY, 16, 16, 255, 0);
    }
    DrawOkBox(window, NOTICE_OK);
}

// The notices with one OK button at rectangle 0: their text and where it goes.
void DrawNotice(CLANEntity_user& window, int state) {
    DrawOkBox(window, NOTICE_OK);
    const char* text = "";
    int x = 0, y = 0;
    const auto at = [&](int key) {
        x = ClanTexts[key].x;
        y = ClanTexts[key].y;
    };
    switch (state) {
    case RELEASED:
        text = ClanTexts[CLAN_TEXT_CLAN_USER_RELEASE].text;
        x = 55;
        y = 70;
        break;
    case COMPLETED:
        // This text was filled and placed once in RegistrationNotices and lies in promptText,
        // unlike the other filled notices.
        at(CLAN_TEXT_MAKE_FINISH_CLAN_WON);
        text = window.promptText;
        break;
    case FEW_MEMBERS:
        text = ClanTexts[CLAN_TEXT_CLAN_WON_6_DOWN].text;
        x = 45;
        y = 60;
        break;
    case RELEASED_BY_CHIEF:
        text = window.noticeText;
        x = 55;
        y = 70;
        break;
    default:
        // The returned key is used as an index into ClanTexts, so a state that comes here needs
        // its own case in FormatStateText; the -1 it gives for others is no valid record.
        at(FormatStateText(window, state));
        text = window.noticeText;
        break;
    }
    DrawClanText(text, boxX + x, boxY + y, CLAN_TEXT_PLAIN);
}

// The limit on the array's size keeps a larger count from writing past hitRects.
void ClearRects(int count) {
    for (int i = 0; i < count && i < CLAN_HIT_RECT_COUNT; ++i)
        hitRects[i] = NO_RECT;
}

} // namespace user_menu

int CLANEntity_user::Clear() {
    return 1;
}

// A new activation forgets the order of the sub-chief notices and the last notice text. It does
// not choose a state; C_menuN is left alone.
int CLANEntity_user::Activate(int flag) {
    ready = flag;
    subReleaseFirst = 0;
    noticeText[0] = 0;
    return 1;
}

// Runs one step of the current state per call. A handler that changes C_menuN has its new state
// handled on the next call, and a state without a case does nothing.
int CLANEntity_user::Main() {
    using namespace user_menu;
    switch (C_menuN) {
    case OPEN:
        C_menuN = READ;
        // Step 0 makes the next call send the read request.
        C_menuN2 = 0;
        break;
    case READ:
        Read(*this);
        break;
    case HANDED_NOTICE:
        // Step 0 lets HANDED_SEEN send its report first; any other value would skip the sending
        // branch.
        Notice(*this, NOTICE_OK, HANDED_SEEN, 0);
        break;
    case HANDED_SEEN:
        HandedSeen(*this);
        break;
    case APPOINTED_NOTICE:
    case RELEASED_SUB_NOTICE:
        Notice(*this, NOTICE_OK, SUB_SEEN, 0);
        break;
    case SUB_SEEN:
        SubSeen(*this);
        break;
    case NOT_COMPLETE:
    case FEW_MEMBERS:
        Notice(*this, NOTICE_OK, MENU, -1);
        break;
    case COMPLETED:
        Notice(*this, NOTICE_OK, COMPLETED_SEEN, 0);
        break;
    case COMPLETED_SEEN:
        FlagSeen(*this, cldata.PFlag, 42, 43, false);
        break;
    case MENU: {
        const int button = TakeButtonClick();
        if (button == MENU_LEAVE) {
            GoTo(*this, LEAVE_ASK);
            // Stays -1 through both questions, so LEAVE_CONFIRM sends nothing before its own OK.
            C_menuN2 = -1;
        } else if (button == MENU_HELP) {
            // The file is read before the state changes, because the layout of HELP uses the line
            // count to decide on the scroll bar.
            ReadClanTextLines(HELP_FILE);
            GoTo(*this, HELP);
        } else if (button == MENU_CLOSE) {
            CloseDialog(*this);
        }
        break;
    }
    case LEAVE_ASK: {
        const int button = TakeButtonClick();
        if (button == ASK_OK)
            GoTo(*this, LEAVE_CONFIRM);
        else if (button == ASK_CANCEL)
            OpenMenu(*this);
        break;
    }
    case LEAVE_CONFIRM:
        LeaveConfirm(*this);
        break;
    case LEAVE_WAIT:
        // Only the state goes back; the step is still 1, so LeaveConfirm reads the answer and does
        // not send the request again.
        if (webResult != -1) C_menuN = LEAVE_CONFIRM;
        break;
    case LEFT:
        if (TakeButtonClick() == LEFT_OK) {
            cldata.myPos = CLAN_POS_NONE;
            // Done at the OK and not earlier, because the screen of LEFT draws the name and the
            // mark from this record.
            EmptyClanRecord();
            GoTo(*this, CLAN_STATE_CLOSE);
        }
        break;
    case HELP:
        Help(*this);
        break;
    case GONE:
        Gone(*this);
        break;
    case RELEASED:
    case REMOVED:
    case RELEASED_BY_CHIEF:
        Notice(*this, NOTICE_OK, GONE_SEEN, 0);
        break;
    case GONE_SEEN:
        // The clan is gone for this player, so an accepted report closes the window and does not
        // open the menu.
        FlagSeen(*this, "100", 40, 41, true);
        break;
    default:
        break;
    }
    return 1;
}

// Sets the hit rectangles and their count for a state. Each case clears its slots first and then
// fills some of them; a state without a case keeps the rectangles of the one before.
int CLANEntity_user::SetMenuLayout(int state) {
    using namespace user_menu;
    switch (state) {
    case MENU:
        ClearRects(MENU_RECTS);
        hitRects[0] = At(54, 12);
        hitRects[1] = At(93, 47);
        hitRects[MENU_LEAVE] = Span(64, 127, 184, 157);
        hitRects[MENU_HELP] = Span(64, 167, 184, 197);
        hitRects[MENU_CLOSE] = Span(113, 226, 145, 242);
        hitRects[5] = At(111, 60);
        hitRects[6] = At(128, 20);
        hitRects[7] = At(9, 109);
        hitRects[8] = At(104, 222);
        hitCount = MENU_RECTS;
        return 1;
    case LEAVE_ASK:
    case LEAVE_CONFIRM:
        ClearRects(ASK_RECTS);
        hitRects[0] = At(69, 221);
        hitRects[1] = At(139, 221);
        hitRects[ASK_OK] = Span(78, 225, 110, 241);
        hitRects[ASK_CANCEL] = Span(148, 225, 180, 241);
        hitCount = ASK_RECTS;
        return 1;
    case LEFT:
        ClearRects(LEFT_RECTS);
        hitRects[0] = At(104, 222);
        hitRects[LEFT_OK] = Span(113, 226, 145, 242);
        hitCount = LEFT_RECTS;
        return 1;
    case HELP:
        ClearRects(HELP_RECTS);
        hitRects[NOTICE_OK] = Span(113, 226, 177, 242);
        hitRects[1] = At(104, 222);
        firstLine = 0;
        if (ClanTextLineCount > HELP_LINES) {
            hitRects[HELP_BAR] = Span(236, 54, 244, 214);
            // The bar is 160 pixels high, the height of the eight rows of 20, and its range is
            // handed to the scroll bar in screen coordinates.
            ClanListScroll.Setup(boxY + 54, boxY + 214, ClanTextLineCount, HELP_LINES);
            thumbX = boxX + 231;
            // Eight pixels above the bar's top, the same offset Help uses when the pointer is at
            // the top of the bar.
            thumbY = boxY + 46;
        } else {
            ClanListScroll.Enable(0);
        }
        hitCount = HELP_RECTS;
        return 1;
    case NOT_COMPLETE:
    case RELEASED:
    case COMPLETED:
    case FEW_MEMBERS:
    case REMOVED:
    case RELEASED_BY_CHIEF:
    case HANDED_NOTICE:
    case APPOINTED_NOTICE:
    case RELEASED_SUB_NOTICE: {
        // The click area of OK is 64 pixels wide in these four states and 32 in the other five.
        const bool wide =
            state == NOT_COMPLETE || state == RELEASED || state == COMPLETED || state == FEW_MEMBERS;
        ClearRects(NOTICE_RECTS);
        hitRects[NOTICE_OK] = Span(113, 226, wide ? 177 : 145, 242);
        hitRects[1] = At(104, 222);
        hitCount = NOTICE_RECTS;
        return 1;
    }
    default:
        return 1;
    }
}

// Draws by C_menuN alone and changes no state. States without a case, such as HANDED_SEEN and
// GONE_SEEN, draw nothing here while their report is out.
int CLANEntity_user::Draw() {
    using namespace user_menu;
    switch (C_menuN) {
    case MENU:
        DrawMenu(*this);
        return 1;
    case LEAVE_ASK:
    case LEAVE_CONFIRM:
        DrawAsk(*this, C_menuN);
        return 1;
    case LEFT:
        DrawClanHeader(*this);
        DrawOkBox(*this, LEFT_OK);
        // LeaveConfirm filled this text once; x comes from the record and the height is the one
        // the questions use.
        DrawClanText(noticeText, boxX + ClanTexts[CLAN_TEXT_FINISH_SECESSION_MSG].x, boxY + TEXT_Y,
                     CLAN_TEXT_PLAIN);
        return 1;
    case HELP:
        DrawHelp(*this);
        return 1;
    case NOT_COMPLETE:
    case RELEASED:
    case COMPLETED:
    case FEW_MEMBERS:
    case REMOVED:
    case RELEASED_BY_CHIEF:
    case HANDED_NOTICE:
    case APPOINTED_NOTICE:
    case RELEASED_SUB_NOTICE:
        DrawNotice(*this, C_menuN);
        return 1;
    case READ:
    case LEAVE_WAIT:
    case COMPLETED_SEEN:
    case SUB_SEEN: {
        // These states wait for the web service and show the loading text in place of buttons.
        const ClanText& loading = ClanTexts[CLAN_TEXT_LOADING];
        DrawClanText(loading.text, boxX + loading.x, boxY + loading.y, CLAN_TEXT_PLAIN);
        return 1;
    }
    default:
        return 1;
    }
}
