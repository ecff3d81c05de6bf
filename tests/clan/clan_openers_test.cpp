// The ways into the clan dialogs: which opener opens what, with or without the service and while
// another dialog runs; the notice pages; the window procedure's input; the member list's entries.
#include "clan_module_fixture.h"

#include "clan/clan_services.h"
#include "units/unit.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace clan_test;

// Calls the openers directly and checks the shared state they leave, mostly without a window step
// in between. The dialog openers meet at one gate: while menuOpen is set they start nothing,
// otherwise they write the state to C_menuN, put C_menuN2 to 0 and capture the main or the side
// box. Notices wait in a pending flag until a page is free, and the member list keeps a state of
// its own in chatListState, chatListStep and chatListOpen. Input messages only set flags that the
// windows read later.
class ClanOpenersTest : public ClanModuleFixture {};

// Shared by the remembered invitation and the acceptances handed in later, so that both speak of
// the same character.
constexpr int INVITED_ID = 4242;

// This client's invitation to the character INVITED_ID, "Corvin", just sent.
void PendInvitation() {
    smUNIT invited{};
    // The server id and the name are what ties this invitation to a later acceptance, which brings
    // both along.
    invited.serverId = INVITED_ID;
    std::strcpy(invited.smCharInfo.szName, "Corvin");
    RememberClanInvitation(&invited);
}

// One call of an opener: the situation before it, its return value and the state it leaves. The
// return value and the state are checked apart because they do not always agree.
struct OpenerCase {
    const char* what;
    int service;
    int runningState; // 0: no dialog runs
    int myPos;
    std::function<int()> open;
    int result;
    int state; // C_menuN afterwards
    int mainBox, sideBox;
};

TEST_F(ClanOpenersTest, EachOpenerOpensItsStateOnlyWhenNoDialogRuns) {
    smUNIT target{};
    // Two rows return 0 although they change the state: the menu asked for over the shown member
    // list turns 906 into 908, and the invite opens state 100. An accepted join opens 63 for the
    // positions 101 and 104, but not for 100. The invitation is the one dialog here that captures
    // the side box.
    const OpenerCase cases[] = {
        {"menu", 1, 0, 0, [] { return OpenClanMenu(); }, 1, 11, 1, 0},
        {"menu without the service", 0, 0, 0, [] { return OpenClanMenu(); }, 1, 1010, 1, 0},
        {"menu over the member list", 1, 906, 0, [] { return OpenClanMenu(); }, 0, 908, 0, 0},
        {"menu over a check", 1, 66, 0, [] { return OpenClanMenu(); }, 0, 66, 0, 0},
        {"membership check", 1, 0, 0, [] { return StartClanMembershipCheck(); }, 1, 66, 1, 0},
        {"membership check over a dialog", 1, 11, 0, [] { return StartClanMembershipCheck(); }, 0, 11, 0, 0},
        {"invitation", 1, 0, 102, [] { return OnClanInvitation("Harbor Watch", "Brindle"); }, 1, 60, 0, 1},
        {"invitation over a dialog", 1, 11, 102, [] { return OnClanInvitation("Harbor Watch", "Brindle"); },
         0, 11, 0, 0},
        {"join seen by the chief", 1, 0, 101,
         [] { return OnClanJoinAccepted(INVITED_ID, "corvin02", "Corvin", 3, 44); }, 1, 63, 1, 0},
        {"join seen by the sub-chief", 1, 0, 104,
         [] { return OnClanJoinAccepted(INVITED_ID, "corvin02", "Corvin", 3, 44); }, 1, 63, 1, 0},
        {"join seen by a member", 1, 0, 100,
         [] { return OnClanJoinAccepted(INVITED_ID, "corvin02", "Corvin", 3, 44); }, 0, 0, 0, 0},
        {"join over a dialog", 1, 11, 101,
         [] { return OnClanJoinAccepted(INVITED_ID, "corvin02", "Corvin", 3, 44); }, 0, 11, 0, 0},
        {"invite", 1, 0, 101, [&] { return InviteToClan(&target); }, 0, 100, 1, 0},
        {"invite over a dialog", 1, 60, 101, [&] { return InviteToClan(&target); }, 0, 60, 0, 0},
    };
    for (const OpenerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Remembered anew for each case, so that none depends on what an earlier acceptance did
        // with it.
        PendInvitation();
        clanServiceEnabled = c.service;
        cldata = sCLAN_DATA{};
        cldata.myPos = c.myPos;
        C_menuN = c.runningState;
        menuOpen = c.runningState ? 1 : 0;
        // Neither starting value is 0, so a 0 afterwards proves that the opener started a dialog.
        // The 7 in menuSubKind is a marker in the same way.
        C_menuN2 = c.runningState ? 1 : -1;
        mainBoxCapture = sideBoxCapture = 0;
        menuSubKind = 7;
        EXPECT_EQ(c.open(), c.result);
        EXPECT_EQ(C_menuN, c.state);
        EXPECT_EQ(mainBoxCapture, c.mainBox);
        EXPECT_EQ(sideBoxCapture, c.sideBox);
        // The join seen by an ordinary member ends in state 0 and so goes to the other branch,
        // where C_menuN2 must still be -1.
        if (c.runningState == 0 && c.state != 0) {
            EXPECT_EQ(menuOpen, 1);
            EXPECT_EQ(C_menuN2, 0);
            // The invitation keeps the detail value; every other opening clears it.
            EXPECT_EQ(menuSubKind, c.state == 60 ? 7 : 0);
        } else {
            EXPECT_EQ(C_menuN2, c.runningState ? 1 : -1) << "nothing opened";
        }
    }
}

TEST_F(ClanOpenersTest, TheOpenersKeepWhatTheyAreHanded) {
    clanServiceEnabled = 1;
    cldata.myPos = 101;
    PendInvitation();
    EXPECT_EQ(OnClanJoinAccepted(INVITED_ID, "corvin02", "Corvin", 3, 44), 1);
    EXPECT_STREQ(cldata.joinUserId, "corvin02");
    EXPECT_STREQ(cldata.joinChaName, "Corvin");
    EXPECT_EQ(cldata.joinChaClass, 3);
    EXPECT_EQ(cldata.joinChaLevel, 44);

    // Without this the join dialog would still be running and the next opener would change
    // nothing.
    CloseClanDialog();
    smUNIT target{};
    InviteToClan(&target);
    // The record keeps the pointer itself, not a copy, so the unit has to outlive the dialog; here
    // it lives until the end of the test.
    EXPECT_EQ(cldata.inviteTarget, &target);

    // A check reports the membership to the voice-chat bridge from then on; without the service
    // the player's position is undetermined and nothing opens.
    CloseClanDialog();
    EXPECT_EQ(StartClanMembershipCheck(), 1);
    EXPECT_EQ(voiceClanReport, 1);
    CloseClanDialog();
    clanServiceEnabled = 0;
    EXPECT_EQ(StartClanMembershipCheck(), 0);
    EXPECT_EQ(cldata.myPos, CLAN_POS_UNKNOWN);
    EXPECT_EQ(menuOpen, 0);
}

TEST_F(ClanOpenersTest, AnInvitationDuringADialogIsKeptButNeverShown) {
    clanServiceEnabled = 1;
    cldata.myPos = CLAN_POS_NONE;
    OpenClanMenu();
    // The names reach the record even though the opener returns 0, so a refused invitation still
    // replaces the names kept before.
    EXPECT_EQ(OnClanInvitation("Harbor Watch", "Brindle"), 0);
    EXPECT_STREQ(cldata.inviteClanName, "Harbor Watch");
    EXPECT_STREQ(cldata.inviterName, "Brindle");
    CloseClanDialog();
    EXPECT_EQ(OpenClanMenu(), 1);
    EXPECT_EQ(C_menuN, CLAN_STATE_MAIN_MENU) << "the next opener shows its own dialog";
}

TEST_F(ClanOpenersTest, NoticePagesStopAtTheFifthAndAFurtherAddressWaits) {
    for (int page = 0; page < CLAN_NOTICE_PAGES; ++page) {
        const std::string url = "http://notice.example/page" + std::to_string(page);
        // The address is only noted here; noticeUrl changes when OpenPendingNotice hands it over.
        // An earlier page's address therefore stays valid while a new one waits.
        SetClanNoticeUrl(url.c_str());
        EXPECT_EQ(noticePending, 1);
        ASSERT_EQ(OpenPendingNotice(), 1) << page;
        EXPECT_EQ(C_menuN, CLAN_STATE_NOTICE_FETCH);
        EXPECT_EQ(noticeIndex, page);
        EXPECT_EQ(noticePending, 0);
        EXPECT_EQ(std::string(noticeUrl), url) << "the page's address is handed over when it opens";
        menuOpen = 0; // the notice window lets other dialogs run once its page has arrived
    }
    SetClanNoticeUrl("http://notice.example/sixth");
    EXPECT_EQ(OpenPendingNotice(), 0);
    EXPECT_EQ(noticeIndex, 4);
    EXPECT_EQ(noticePending, 1) << "the sixth address stays pending";
    EXPECT_EQ(std::string(noticeUrl), "http://notice.example/page4");

    // A page closes: the waiting one opens.
    noticeIndex = 3;
    EXPECT_EQ(OpenPendingNotice(), 1);
    EXPECT_EQ(std::string(noticeUrl), "http://notice.example/sixth");

    // While a dialog runs, nothing opens.
    menuOpen = 1;
    // All pages are free now, so the running dialog is the one thing that can hold this notice
    // back.
    noticeIndex = -1;
    SetClanNoticeUrl("http://notice.example/later");
    EXPECT_EQ(OpenPendingNotice(), 0);
}

TEST_F(ClanOpenersTest, ANoticeAddressIsCutToItsFieldOnACharacter) {
    std::string url = "http://notice.example/";
    // The loop stops at 253 bytes. The first two-byte character would take bytes 254 and 255, so
    // the limit of 254 falls in its middle; the cut goes back to 253 instead of leaving half a
    // character.
    while (url.size() < 253)
        url += 'a';
    url += "\xC3\xA9\xC3\xA9"; // two two-byte characters across the 254-byte limit
    SetClanNoticeUrl(url.c_str());
    ASSERT_EQ(OpenPendingNotice(), 1);
    EXPECT_EQ(std::strlen(noticeUrl), 253u);
    EXPECT_EQ(std::string(noticeUrl), url.substr(0, 253));
}

// The flags start all alike, so an expected value equal to before means the message leaves that
// flag alone, and a different one means it writes it.
struct InputCase {
    const char* what;
    UINT message;
    int key;
    int before; // every flag set (1) or clear (0) beforehand
    int mouseDown, guide, guide2, up, down, drag;
};

TEST_F(ClanOpenersTest, InputMessagesSetTheFlagsTheWindowsRead) {
    // A left press sets the mouse flag and both guide flags and drops the arrows, but leaves a
    // drag running; the release clears all six. An arrow key raises guideInput and its own flag
    // and drops the opposite one, so up and down are not held together. Releasing either arrow
    // clears both.
    const InputCase cases[] = {
        {"left down", WM_LBUTTONDOWN, 0, 0, 1, 1, 1, 0, 0, 0},
        {"left down clears the arrows", WM_LBUTTONDOWN, 0, 1, 1, 1, 1, 0, 0, 1},
        {"left up", WM_LBUTTONUP, 0, 1, 0, 0, 0, 0, 0, 0},
        {"up pressed", WM_KEYDOWN, VK_UP, 0, 0, 1, 0, 1, 0, 0},
        {"down pressed", WM_KEYDOWN, VK_DOWN, 0, 0, 1, 0, 0, 1, 0},
        {"down pressed after up", WM_KEYDOWN, VK_DOWN, 1, 1, 1, 1, 0, 1, 1},
        {"up released", WM_KEYUP, VK_UP, 1, 1, 0, 1, 0, 0, 1},
        {"down released", WM_KEYUP, VK_DOWN, 1, 1, 0, 1, 0, 0, 1},
        {"another key", WM_KEYDOWN, 'A', 1, 1, 1, 1, 1, 1, 1},
        {"another key up", WM_KEYUP, 'A', 0, 0, 0, 0, 0, 0, 0},
        {"the right button", WM_RBUTTONDOWN, 0, 0, 0, 0, 0, 0, 0, 0},
        {"the middle button", WM_MBUTTONUP, 0, 1, 1, 1, 1, 1, 1, 1},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        clanMouseDown = guideInput = guideInput2 = upHeld = downHeld = guideDrag = c.before;
        ClanInputMessage(c.message, c.key);
        EXPECT_EQ(clanMouseDown, c.mouseDown);
        EXPECT_EQ(guideInput, c.guide);
        EXPECT_EQ(guideInput2, c.guide2);
        EXPECT_EQ(upHeld, c.up);
        EXPECT_EQ(downHeld, c.down);
        EXPECT_EQ(guideDrag, c.drag);
    }
}

TEST_F(ClanOpenersTest, EscapeClosesTheGuideAndTheHint) {
    // The guide and the hint are both put into a shown state, so that a single key press has to
    // return each of them to its idle value of -1.
    ClanGuideWindow.mode = 1;
    ClanGuideWindow.visible = 1;
    guideShown = boxShown = 1;
    ClanLevelHint.state = 0;
    ClanInputMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(ClanGuideWindow.mode, -1);
    EXPECT_EQ(ClanGuideWindow.visible, 0);
    EXPECT_EQ(guideShown, 0);
    EXPECT_EQ(ClanLevelHint.state, -1);
}

TEST_F(ClanOpenersTest, TheWheelIsTakenOnlyWhileABarIsOn) {
    EXPECT_EQ(ClanTakeMouseWheel(120), 0);
    EXPECT_EQ(wheelDelta, 0);
    // One active bar is enough, whichever it is. Each is switched off again before the next, so
    // the turn is taken on account of the bar under test alone.
    for (ClanScrollBar* bar : {&ClanListScroll, &ChatListScroll, &GuideScroll}) {
        bar->Setup(0, 100, 20, 8);
        EXPECT_EQ(ClanTakeMouseWheel(0), 0) << "no turn";
        EXPECT_EQ(ClanTakeMouseWheel(-120), 1);
        EXPECT_EQ(wheelDelta, -120);
        bar->Enable(0);
        wheelDelta = 0;
    }
    ClanListScroll.Setup(0, 100, 20, 8);
    ClanTakeMouseWheel(120);
    // Clearing the wheel drops the turn not yet used and also switches the list's bar off, so
    // later turns are no longer taken for it. ClearGuideWheel does the same for the guide's bar.
    ClearClanWheel();
    EXPECT_EQ(wheelDelta, 0);
    EXPECT_EQ(ClanListScroll.active, 0);
    GuideScroll.Setup(0, 100, 20, 8);
    ClanTakeMouseWheel(120);
    ClearGuideWheel();
    EXPECT_EQ(wheelDelta, 0);
    EXPECT_EQ(GuideScroll.active, 0);
}

TEST_F(ClanOpenersTest, TheMemberListOpensOnceWithTheServiceAndNoDialog) {
    // The refusal is not one fixed value: kind 1 gives 0 and kind 0 gives -1, so a caller cannot
    // test for zero alone.
    EXPECT_EQ(OpenClanChatList(1), 0) << "without the service: kind - 1";
    EXPECT_EQ(OpenClanChatList(0), -1);
    clanServiceEnabled = 1;
    menuOpen = 1;
    EXPECT_EQ(OpenClanChatList(1), 0) << "a clan dialog runs";
    menuOpen = 0;
    // A marker: the opener has to set the step back to 0, whatever an earlier run left there.
    chatListStep = -1;
    EXPECT_EQ(OpenClanChatList(1), 1);
    EXPECT_EQ(chatListState, 906) << "shown at once";
    EXPECT_EQ(chatListStep, 0);
    EXPECT_EQ(chatListOpen, 1);
    // Cleared by hand so that a second opening would show; the open flag alone has to refuse it.
    chatListState = 0;
    EXPECT_EQ(OpenClanChatList(1), 0) << "already open";
    EXPECT_EQ(chatListState, 0);

    ChatListScroll.Setup(0, 100, 20, 8);
    wheelDelta = 5;
    // Closing also drops an unused wheel turn, here 5, which another window could otherwise take
    // for its own.
    EXPECT_EQ(CloseClanChatList(), 1);
    EXPECT_EQ(chatListOpen, 0);
    EXPECT_EQ(ChatListScroll.active, 0);
    EXPECT_EQ(wheelDelta, 0);

    // Kind 0 starts by reading the list in state 903. Once chatListFetched is set it goes to 904
    // instead, without another read.
    EXPECT_EQ(OpenClanChatList(0), 1);
    EXPECT_EQ(chatListState, 903) << "the list is read first";
    chatListFetched = 1;
    chatListOpen = 0;
    EXPECT_EQ(OpenClanChatList(0), 1);
    EXPECT_EQ(chatListState, 904) << "read before: it slides in";

    // A request left over from an earlier step must not be answered again: the 3 is not what this
    // step returns.
    partyTabRequest = 3;
    EXPECT_EQ(RunClanChatList(), 0) << "the list answers what it asks this step";
}

} // namespace
