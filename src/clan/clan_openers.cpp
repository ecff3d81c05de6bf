// The ways into the clan dialogs: the server's clan messages, the player menu's invitation, the
// notice pages, the member list of the party window; and the window procedure's input.
#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_services.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_windows.h"

#include "base/string_utils.h"

#include <cstring>

namespace {

constexpr int CHAT_LIST_READING = 903;
constexpr int CHAT_LIST_SLIDING = 904;

// Opens a dialog in its first state.
void OpenDialog(int state) {
    C_menuN = state;
    C_menuN2 = 0;
    menuOpen = 1;
}

} // namespace

int OpenClanMenu() {
    if (menuOpen == 1) {
        if (C_menuN == CLAN_STATE_CHAT_LIST_OPEN) C_menuN = CLAN_STATE_CHAT_LIST_CLOSED;
        return 0;
    }
    OpenDialog(clanServiceEnabled ? CLAN_STATE_MAIN_MENU : CLAN_STATE_NO_SERVICE);
    menuSubKind = 0;
    mainBoxCapture = 1;
    return 1;
}

int StartClanMembershipCheck() {
    if (!clanServiceEnabled) {
        cldata.myPos = CLAN_POS_UNKNOWN;
        return 0;
    }
    if (menuOpen == 1) return 0;
    OpenDialog(CLAN_STATE_MEMBERSHIP);
    menuSubKind = 0;
    SetMenuLayoutAll(CLAN_STATE_MEMBERSHIP);
    mainBoxCapture = 1;
    voiceClanReport = 1;
    return 1;
}

int OnClanInvitation(const char* clanName, const char* inviterName) {
    SetClanInvitation(clanName, inviterName);
    if (menuOpen == 1) return 0;
    OpenDialog(CLAN_STATE_JOIN_QUESTION);
    sideBoxCapture = 1;
    return 1;
}

int OnClanJoinAccepted(int senderId, const char* userId, const char*, int chaClass, int chaLevel) {
    if (menuOpen == 1) return 0;
    if (cldata.myPos != CLAN_POS_CHIEF && cldata.myPos != CLAN_POS_SUB_CHIEF) return 0;
    // Mend: any client may send an answer, and a forged one had the chief register a character
    // nobody invited. Only the character this client invited, and only in time, is registered,
    // under the name the invitation went to. The user id stays the answer's claim, which the clan
    // web service checks against the character.
    char invitedName[sizeof ClanPendingInvite.name];
    if (!TakeClanInvitationAnswer(senderId, invitedName, sizeof invitedName)) return 0;
    CopyClanText(cldata.joinUserId, userId);
    CopyClanText(cldata.joinChaName, invitedName);
    cldata.joinChaClass = chaClass;
    cldata.joinChaLevel = chaLevel;
    OpenDialog(CLAN_STATE_REGISTER_MEMBER);
    menuSubKind = 0;
    mainBoxCapture = 1;
    return 1;
}

int InviteToClan(smUNIT* unit) {
    if (menuOpen == 1) return 0;
    cldata.inviteTarget = unit;
    OpenDialog(CLAN_STATE_INVITE);
    menuSubKind = 0;
    mainBoxCapture = 1;
    return 0;
}

int RefreshClanData() {
    return CUpdateCldata::Refresh();
}

int SetClanNoticeUrl(const char* text) {
    noticePending = 0;
    CopyClanText(PendingNoticeUrl, text);
    noticePending = 1;
    return 1;
}

int OpenPendingNotice() {
    if (menuOpen == 1 || noticePending != 1 || noticeIndex >= CLAN_NOTICE_PAGES - 1) return 0;
    std::memcpy(noticeUrl, PendingNoticeUrl, sizeof noticeUrl);
    OpenDialog(CLAN_STATE_NOTICE_FETCH);
    noticePending = 0;
    ++noticeIndex;
    return 1;
}

int ClanInputMessage(UINT message, int key) {
    switch (message) {
    case WM_LBUTTONDOWN:
        clanMouseDown = guideInput = guideInput2 = 1;
        upHeld = downHeld = 0;
        break;
    case WM_LBUTTONUP:
        clanMouseDown = upHeld = downHeld = guideDrag = guideInput = guideInput2 = 0;
        break;
    case WM_KEYDOWN:
        if (key == VK_ESCAPE) {
            ClanGuideWindow.Close();
            ClanLevelHint.Close();
        } else if (key == VK_UP) {
            guideInput = upHeld = 1;
            downHeld = 0;
        } else if (key == VK_DOWN) {
            guideInput = downHeld = 1;
            upHeld = 0;
        }
        break;
    case WM_KEYUP:
        if (key == VK_UP || key == VK_DOWN) upHeld = downHeld = guideInput = 0;
        break;
    default:
        break;
    }
    return 1;
}

int ClanTakeMouseWheel(int delta) {
    if (!delta || !AnyClanScrollActive()) return 0;
    wheelDelta = delta;
    return 1;
}

int OpenClanChatList(int kind) {
    if (!clanServiceEnabled || menuOpen == 1 || chatListOpen) return kind - 1;
    chatListStep = 0;
    if (kind == 1) {
        ClanChatWindow.SkipSlide();
        chatListState = CLAN_STATE_CHAT_LIST_OPEN;
    } else {
        ClanChatWindow.ResetSlide();
        chatListState = chatListFetched ? CHAT_LIST_SLIDING : CHAT_LIST_READING;
    }
    ClanChatWindow.SetMenuLayout(chatListState);
    return 1;
}

int DrawClanChatList() {
    return ClanChatWindow.Draw();
}

int RunClanChatList() {
    ClanChatWindow.Main();
    return partyTabRequest;
}

int CloseClanChatList() {
    wheelDelta = 0;
    ChatListScroll.Enable(0);
    return ClearClanChatListOpen();
}
