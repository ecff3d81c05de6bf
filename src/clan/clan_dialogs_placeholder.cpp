#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_windows.h"

CLANEntity_IsClanMember ClanMembershipWindow;
CLANEntity_report ClanReportWindow;
CLANEntity_make ClanMakeWindow;
CLANEntity_chip ClanChipWindow;
CLANEntity_user ClanUserWindow;
CLANEntity_JOIN ClanJoinWindow;
CLANEntity_Notice ClanNoticeWindow;
CLANEntity_chatting ClanChatWindow;

int chatListState = 0;
int chatListStep = 0;
int chatListOpen = 0;
int chatListFetched = 0;
int partyTabRequest = 0;

namespace {

// The states the built windows serve: the main clan menu's, the membership check's, the message
// box's and the notice pages'.
bool IsServedState(int state) {
    switch (state) {
    case 0:
    case CLAN_STATE_MAIN_MENU:
    case 201:
    case CLAN_STATE_MEMBERSHIP:
    case CLAN_STATE_CLOSE:
    case 1000:
    case 1009:
    case CLAN_STATE_NO_SERVICE:
    case 1021:
    case 1022:
    case 1029:
        return true;
    default:
        return state >= CLAN_STATE_NOTICE_FETCH && state <= CLAN_STATE_NOTICE_CLOSE;
    }
}

// PLACEHOLDER: waits for the clan creation, chief's, member's and join windows: a dialog handed
// to one of them closes through the main clan menu.
void HandBackUnservedDialog() {
    if (menuOpen != 1 || IsServedState(C_menuN)) return;
    C_menuN = CLAN_STATE_CLOSE;
    C_menuN2 = -1;
}

} // namespace

// PLACEHOLDER: waits for the clan creation window.
int CLANEntity_make::Clear() {
    return 1;
}
int CLANEntity_make::Main() {
    HandBackUnservedDialog();
    return 1;
}
int CLANEntity_make::Draw() {
    return 1;
}
int CLANEntity_make::SetMenuLayout(int) {
    return 1;
}

// PLACEHOLDER: waits for the chief's menu.
int CLANEntity_chip::Clear() {
    return 1;
}
int CLANEntity_chip::Main() {
    HandBackUnservedDialog();
    return 1;
}
int CLANEntity_chip::Draw() {
    return 1;
}
int CLANEntity_chip::SetMenuLayout(int) {
    return 1;
}
int CLANEntity_chip::Activate(int flag) {
    ready = flag;
    return 1;
}

// PLACEHOLDER: waits for the member's menu.
int CLANEntity_user::Clear() {
    return 1;
}
int CLANEntity_user::Main() {
    HandBackUnservedDialog();
    return 1;
}
int CLANEntity_user::Draw() {
    return 1;
}
int CLANEntity_user::SetMenuLayout(int) {
    return 1;
}
int CLANEntity_user::Activate(int flag) {
    ready = flag;
    return 1;
}

// PLACEHOLDER: waits for the join window.
int CLANEntity_JOIN::Clear() {
    return 1;
}
int CLANEntity_JOIN::Main() {
    HandBackUnservedDialog();
    return 1;
}
int CLANEntity_JOIN::Draw() {
    return 1;
}
int CLANEntity_JOIN::SetMenuLayout(int) {
    return 1;
}

// PLACEHOLDER: waits for the notice window: a page is never fetched, so each closes at once as a
// failed fetch does, and the pages before it with it.
int CLANEntity_Notice::Clear() {
    return 1;
}
int CLANEntity_Notice::Main() {
    if (C_menuN < CLAN_STATE_NOTICE_FETCH || C_menuN > CLAN_STATE_NOTICE_CLOSE) return 1;
    menuOpen = 0;
    noticeIndex = -1;
    C_menuN = 0;
    C_menuN2 = 0;
    mainBoxCapture = sideBoxCapture = 0;
    ClearClanWheel();
    boxShown = 0;
    return 1;
}
int CLANEntity_Notice::Draw() {
    return 1;
}
int CLANEntity_Notice::SetMenuLayout(int) {
    return 1;
}

// PLACEHOLDER: waits for the clan member list; it draws nothing and asks nothing of the party
// window.
int CLANEntity_chatting::Main() {
    partyTabRequest = 0;
    return 1;
}
int CLANEntity_chatting::Draw() {
    return 1;
}
int CLANEntity_chatting::SetMenuLayout(int) {
    return 1;
}
int CLANEntity_chatting::Release() {
    return CLANEntity::Release();
}
int CLANEntity_chatting::Activate(int flag) {
    ready = flag;
    return ResetSlide();
}
int CLANEntity_chatting::ResetSlide() {
    return 1;
}
int CLANEntity_chatting::SkipSlide() {
    chatListOpen = 1;
    return 1;
}
int CLANEntity_chatting::LoadImages() {
    return 1;
}
int CLANEntity_chatting::RegisterPanelImages() {
    return 1;
}
int ClearClanChatListOpen() {
    chatListOpen = 0;
    return 1;
}
